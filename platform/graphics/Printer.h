#pragma once

// The process-wide printer: the installed printers and the current one, its
// papers and bins, the settings of the next job (a device mode, the record
// templates and the print dialogs read and write) and the job itself drawn
// through a canvas. Paper numbers are the classic paper numbers (9 for A4);
// sizes are in tenths of a millimetre. Printing to a file writes PDF and
// needs no installed printer.

#include "platform/rtl/Exceptions.h"

#include <QByteArray>
#include <QHash>
#include <QMarginsF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QPrinter;
class QTemporaryDir;

namespace tabulix {

class TCanvas;

// Field bits of a device mode: a field is in force only with its bit set.
constexpr quint32 DM_ORIENTATION = 0x00000001;
constexpr quint32 DM_PAPERSIZE = 0x00000002;
constexpr quint32 DM_PAPERLENGTH = 0x00000004;
constexpr quint32 DM_PAPERWIDTH = 0x00000008;
constexpr quint32 DM_COPIES = 0x00000100;
constexpr quint32 DM_DEFAULTSOURCE = 0x00000200;
constexpr quint32 DM_DUPLEX = 0x00001000;
constexpr quint32 DM_COLLATE = 0x00008000;

constexpr short DMORIENT_PORTRAIT = 1;
constexpr short DMORIENT_LANDSCAPE = 2;
constexpr short DMDUP_SIMPLEX = 1;
constexpr short DMDUP_VERTICAL = 2;   // long edge
constexpr short DMDUP_HORIZONTAL = 3; // short edge
constexpr short DMCOLLATE_FALSE = 0;
constexpr short DMCOLLATE_TRUE = 1;

// Paper and bin numbers at and above this are the printer's own.
constexpr int DMPAPER_USER = 256;
constexpr int DMBIN_USER = 256;

struct TDeviceMode {
    quint32 dmFields = 0;
    short dmOrientation = DMORIENT_PORTRAIT;
    short dmPaperSize = 0;
    short dmPaperLength = 0; // tenths of a millimetre
    short dmPaperWidth = 0;  // tenths of a millimetre
    short dmCopies = 1;
    short dmDefaultSource = 0;
    short dmDuplex = DMDUP_SIMPLEX;
    short dmCollate = DMCOLLATE_FALSE;

    bool operator==(const TDeviceMode &) const = default;
};

struct TPrinterPaper {
    QString name;
    int number = 0;
    QSize size;  // width and length in tenths of a millimetre
    QString key; // the queue's own keyword
};

struct TPrinterBin {
    QString name;
    int number = 0;
    QString key;
};

// What the printer object asks of the printing system. The default backend
// asks Qt and CUPS; tests install their own.
class TPrinterBackend {
public:
    virtual ~TPrinterBackend() = default;
    virtual QStringList printerNames() = 0;
    // Empty when there is no default printer.
    virtual QString defaultPrinterName() = 0;
    virtual std::vector<TPrinterPaper> papers(const QString &printer) = 0;
    virtual std::vector<TPrinterBin> bins(const QString &printer) = 0;
    // Whether the driver selects a paper it lists by its number; one that
    // does not takes the paper by width and length only.
    virtual bool takesPaperNumber(const QString &printer, int number)
    {
        (void)printer;
        (void)number;
        return true;
    }
    virtual bool supportsDuplex(const QString &printer) = 0;
    // The driver's defaults for a new job.
    virtual TDeviceMode defaultDeviceMode(const QString &printer) = 0;
    // Pixels per inch the printer draws at.
    virtual int resolution(const QString &printer) = 0;
    // Unprintable margins in millimetres, portrait.
    virtual QMarginsF minimumMargins(const QString &printer) = 0;
    // Hands the job's settings to a Qt printer set up for `printer`.
    virtual void configure(QPrinter &qprinter, const QString &printer, const TDeviceMode &mode,
                           const TPrinterPaper *paper, const TPrinterBin *bin) = 0;
    // The newest job of this user on `printer`'s queue, 0 for none; taken
    // when a job starts, so that a stopped job can be told apart later.
    virtual int newestJob(const QString &printer) = 0;
    // Withdraws this user's unfinished jobs on `printer`'s queue that are
    // newer than `after` and carry `title`.
    virtual void cancelJobs(const QString &printer, int after, const QString &title) = 0;
    // Whether `printer`'s queue takes a PDF document as a job.
    virtual bool takesPdf(const QString &printer)
    {
        (void)printer;
        return false;
    }
    // Queues the PDF document `file` on `printer` as a job titled `title`
    // with the job options given (name and value pairs); returns the job's
    // number or raises EPrinterError with the queue's reason.
    virtual int submitPdf(const QString &printer, const QString &title, const QString &file,
                          const std::vector<std::pair<QByteArray, QByteArray>> &options);
    // The job option that picks a bin of `printer` by its key.
    virtual QByteArray binOption(const QString &printer)
    {
        (void)printer;
        return QByteArrayLiteral("InputSlot");
    }
};

// A job the printing system refused.
class EPrinterError : public Exception {
public:
    using Exception::Exception;
};

std::unique_ptr<TPrinterBackend> createSystemPrinterBackend();

class TPrinter {
public:
    explicit TPrinter(std::unique_ptr<TPrinterBackend> backend);
    ~TPrinter();
    TPrinter(const TPrinter &) = delete;
    TPrinter &operator=(const TPrinter &) = delete;

    TPrinterBackend &backend() { return *m_backend; }

    // Installed printers, read again by Refresh.
    const QStringList &Printers() const { return m_printers; }
    void Refresh();
    // The current printer; -1 selects the default printer (the first one
    // when there is no default) and reads -1 only when none is installed.
    int PrinterIndex() const { return m_index; }
    // Selecting another printer loads its driver defaults; selecting the
    // current one again keeps its settings.
    void SetPrinterIndex(int index);
    QString PrinterName() const;

    // The current printer's device mode; null when no printer is installed.
    const TDeviceMode *DeviceMode() const { return m_mode ? &*m_mode : nullptr; }
    // Takes settings for the current printer. A paper number the printer
    // does not offer is ignored unless width and length are given.
    void SetDeviceMode(const TDeviceMode &mode);
    // Back to the driver's defaults.
    void ResetDeviceMode();
    // The paper the user chose for the current printer (a paper number; 0
    // for none), kept per printer while the printer object lives.
    void SetChosenPaper(int paper);
    int ChosenPaper() const;

    // Capabilities of the printer at `index` (-1 the current one).
    std::vector<TPrinterPaper> Papers(int index = -1);
    std::vector<TPrinterBin> Bins(int index = -1);
    bool SupportsDuplex(int index = -1);

    // Page geometry of the current settings in printer pixels; all 0 without
    // a printer.
    int PixelsPerInchX() const;
    int PixelsPerInchY() const;
    int PhysicalWidth() const;
    int PhysicalHeight() const;
    int PhysicalOffsetX() const;
    int PhysicalOffsetY() const;
    // The printable area.
    int PageWidth() const;
    int PageHeight() const;

    // The paper in force, null for a size given by width and length only.
    std::optional<TPrinterPaper> CurrentPaper() const;

    // A job. With an output file name the job is written there as PDF, at
    // the current paper or A4; otherwise it goes to the current printer.
    QString Title;
    QString OutputFileName;
    void BeginDoc();
    void NewPage();
    void EndDoc();
    // Stops the job; a file being written is removed and nothing of the
    // job is left in the printer's queue.
    void Abort();
    bool Printing() const { return m_printing; }
    bool Aborted() const { return m_aborted; }
    // A job handed over as a finished PDF document instead of drawn page
    // by page, where the job can take one: printing to a file, or to a
    // queue that takes PDF. BeginPdfDoc starts it and names the file the
    // document is to be written to (the output file itself, or a spool
    // file of the job); EndDoc hands it to the queue with the settings of
    // the device mode and `PdfPageRanges` ("2-4,7"; empty for every page);
    // Abort drops it. Such a job has no canvas.
    bool TakesPdf();
    QString BeginPdfDoc();
    QString PdfPageRanges;
    bool PrintingPdf() const { return m_printing && !m_job; }
    // The paper of the current settings in points, turned as the
    // orientation says (A4 without a printer), and its printable area in
    // points from the paper's upper left corner.
    QSizeF PaperSizePoints() const;
    QRectF PrintableRectPoints() const;
    // The job options the device mode gives a queue (copies, collation,
    // sides, paper, bin), and the page ranges when given.
    std::vector<std::pair<QByteArray, QByteArray>> JobOptions();

    // 1-based number of the page being drawn.
    int PageNumber() const { return m_pageNumber; }
    // The canvas of the running job; raises EInvalidOperation outside a job.
    TCanvas &Canvas();

private:
    QString nameAt(int index) const;
    // Paper size in tenths of a millimetre with the orientation applied.
    QSize paperSize() const;

    std::unique_ptr<TPrinterBackend> m_backend;
    QStringList m_printers;
    int m_index = -1;
    std::optional<TDeviceMode> m_mode;
    QHash<QString, int> m_chosenPapers;
    std::optional<TPrinterPaper> m_paper;
    QSize m_customSize;
    int m_resolution = 0;
    QMarginsF m_margins;

    std::unique_ptr<QPrinter> m_job;
    std::unique_ptr<TCanvas> m_canvas;
    bool m_printing = false;
    bool m_aborted = false;
    int m_pageNumber = 0;
    // The queue's newest job before this one; -1 when printing to a file.
    int m_jobsBefore = -1;
    // The document of a PDF job, written by the caller; a spool file of
    // the job's own when it goes to a queue.
    QString m_pdfFile;
    std::unique_ptr<QTemporaryDir> m_spool;
};

// The process-wide printer, created with the system backend on first use.
TPrinter &Printer();
// Replaces the process-wide printer by one on `backend` (tests); null
// goes back to the system backend.
void SetPrinterBackend(std::unique_ptr<TPrinterBackend> backend);

} // namespace tabulix
