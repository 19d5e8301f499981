#pragma once

// The preview window: formats the one report component into its pages and
// shows them one at a time at a zoom factor, inside the main window's
// Preview page or as a modal window of its own. The user pages through the
// report, zooms, searches the page, follows links, copies the page as a
// picture and shows the printer's non-printable area.

#include "app/preview/PreviewHost.h"
#include "wzreport/engine/wzPreviewImage.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/export/wzReportExportTypes.h"
#include "wzreport/export/wzReportPdfPipeline.h"

#include <QDialog>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class QScrollArea;
class QTemporaryDir;

namespace tabulix {

class TCanvas;
class TFindDialog;
class TwzPanel;
class TwzPopupButton;
class TwzPopupMenu;
class TwzSoftButton;
class TPreviewStatusBar;
class TWZButton;

// Opens a link clicked in the preview; only http, https and mailto links
// ever reach it. Tests install their own; an empty one puts back the
// desktop's.
using THyperlinkOpener = std::function<bool(const QUrl &url)>;
THyperlinkOpener SetHyperlinkOpener(THyperlinkOpener opener);
// The link as an address that may be opened; invalid for any other scheme.
QUrl OpenableHyperlink(const QString &text);
// Hands an address to the opener; false when it was not opened.
bool OpenHyperlink(const QUrl &url);

// The variables' start values given on the command line: the first
// "/varnames=" and "/varvalues=" arguments (or their "-" forms), cut in step at each "%#%".
// Each pair is "name=value", kept when the name is a valid variable name
// not listed before.
QStringList CommandLineVariableValues(const QStringList &arguments);

// Zoom steps of the Zoom In and Zoom Out commands and of Ctrl with the
// mouse wheel (wheel down when `down`).
int ZoomInStep(int zoom);
int ZoomOutStep(int zoom);
int WheelZoomStep(int zoom, bool down);

// What the print dialog is asked and answers: the printer, the page range
// within its bounds (a range only when PageNumbers), the copies and the
// orientation, and a file name when the job is printed to a file.
struct TPrintRequest {
    QString PrinterName;
    int MinPage = 1;
    int MaxPage = 1;
    bool PageNumbers = false;
    int FromPage = 1;
    int ToPage = 1;
    int Copies = 1;
    short Orientation = 1;
    QString OutputFileName;
};
// A handler answers the print dialog in its place (tests): true for OK with
// the request filled in, false for Cancel, nothing to leave it to the
// dialog. Returns the previous handler.
using TPrintRequestHandler = std::function<std::optional<bool>(TPrintRequest &request)>;
TPrintRequestHandler SetPrintRequestHandler(TPrintRequestHandler handler);

// Sends data unchanged to a print queue as one raw job with a title; an
// empty text on success, else the print system's message.
QString SendRawPrintJob(const QString &PrinterName, const QString &Title, const QByteArray &Data);

// Opens an exported file with the desktop's program for it. Tests install
// their own; an empty one puts back the desktop's.
using TFileOpener = std::function<bool(const QString &fileName)>;
TFileOpener SetExportFileOpener(TFileOpener opener);

// A page image of the preview: the engine draws into its picture, the
// control shows it where the picture's bounds put it.
class TPreviewPageImage : public QWidget {
    Q_OBJECT
public:
    explicit TPreviewPageImage(QWidget *parent);

    TPreviewImage &Image() { return m_image; }
    // Places and sizes the control as the picture's bounds say, shows it
    // when the picture is visible and repaints.
    void Sync();

    std::function<void(QMouseEvent *)> OnClick;
    std::function<void(QMouseEvent *)> OnMouseMove;
    std::function<void()> OnMouseLeave;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    TPreviewImage m_image;
};

// The commands of the navigation buttons and menu items.
enum class TPageMove { First, Previous, Next, Last };
// The commands of the print button and its menu: at once on the current
// printer, through the print dialog, or a printer file sent unchanged.
enum class TPrintCommand { Quick, Dialog, PrinterFile };

class TPreviewFrm : public QDialog {
    Q_OBJECT
public:
    // The host outlives the window.
    TPreviewFrm(TPreviewHost &host, TWZReport *report, QWidget *owner = nullptr);
    ~TPreviewFrm() override;

    // Makes the window a borderless child filling the panel (the main
    // window's Preview page); the start message is then left unhandled and
    // the main window formats the report itself.
    void MakeIntegrated(QWidget *panel);
    bool Integrated() const { return m_integrated; }

    // Formats the report and shows the first page.
    void FormatReport();
    // A new, empty page image.
    void InitImage();
    void CloseReport(bool NeedUnload);
    // Shows the page at the zoom in percent.
    void Zoom(int sz);
    void NFindNextClick();
    void FindBtnClick();
    void MoveToPage(TPageMove move);
    // Shows a page (from 1), as far as the pages formatted go.
    void ShowPage(int page);
    void CopyPage(bool shift);
    void ToggleEdge();
    void ShowReportInfo();
    void EditReport();
    void ShowHelp();
    // Prints pages startp to endp (from 1) on the current printer, drawn on
    // it or, with aStretchPrint, as a picture stretched to the page.
    void PrintReport(int startp, int endp, bool aStretchPrint);
    // Exports the formatted report as a type into a file; false when that
    // failed (the user was told why).
    bool ExportReport(TwzReportExportType FileType, const QString &FileName);
    // Sends a printer file unchanged to the printer of an index.
    void PrintPrnFile(const QString &FileName, int PrinterIndex);
    void PrintBtnClick(TPrintCommand command);
    // Asks the export options of a type and exports into the file chosen.
    void NTextClick(TwzReportExportType type);
    // The print and export asked for by the command line or the main
    // window, right after a successful formatting.
    bool RunAfterFormatActions();
    // The keys of the window; true when one was used.
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // Ctrl (exactly) with the wheel zooms, else the page scrolls.
    void MouseWheel(int delta, Qt::KeyboardModifiers modifiers);
    // The main window ends the preview: at once, or once a running
    // formatting has returned.
    void Release();

    TWZReport *Report() const { return m_report; }
    TPreviewHost &Host() const { return m_host; }

    // State of the preview.
    bool FPrinterChanged = false;
    QRect FFoundRect;
    QRect FMouseRect;
    quint32 PrepareTime = 0;
    TPreviewPageImage *Image1 = nullptr;
    TPreviewPageImage *Image2 = nullptr;
    int CurPage = 1;
    quint16 ProgressValue = 0;
    qint16 PrevProgress = 0;
    bool ShowEdge = false;
    bool Formatting = true;
    int ZoomFactor = 100;
    TwzReportExportType ExternalExpType = retNone;
    QString ExternalExpFileName;
    // The preview runs for a report asked for on the command line: its
    // first formatting takes the variables' start values of the arguments.
    bool CommandLinePreview = false;
    QStringList Arguments;
    // Asked by the report-builder command of the integrated preview.
    std::function<void()> OnDesignRequest;
    // An export has ended, written or not, before its result is told.
    std::function<void()> OnExportEnded;

    // Controls.
    TwzPanel *ToolPanel = nullptr;
    TwzSoftButton *FirstBtn = nullptr;
    TwzSoftButton *PrevBtn = nullptr;
    TwzSoftButton *NextBtn = nullptr;
    TwzSoftButton *LastBtn = nullptr;
    TwzPopupButton *SaveBtn = nullptr;
    TwzSoftButton *CopyBtn = nullptr;
    TwzPopupButton *PrintBtn = nullptr;
    TwzPopupButton *SizeBtn = nullptr;
    TwzSoftButton *EdgeBtn = nullptr;
    TwzSoftButton *InfoBtn = nullptr;
    TwzSoftButton *FindBtn = nullptr;
    TwzSoftButton *RepBuilderBtn = nullptr;
    TwzSoftButton *HelpBtn = nullptr;
    QScrollArea *ScrollBox1 = nullptr;
    TPreviewStatusBar *StatusBar = nullptr;
    // At the status bar's right end while an export runs: stops it as Esc
    // does.
    TWZButton *CancelExportBtn = nullptr;
    TwzPopupMenu *PopupMenu = nullptr;
    TwzPopupMenu *FileTypePopup = nullptr;
    TwzPopupMenu *SizePopup = nullptr;
    TwzPopupMenu *PrintPopup = nullptr;

    // Commands of the context menu.
    QAction *NFirstPage = nullptr;
    QAction *NPrevPage = nullptr;
    QAction *NNextPage = nullptr;
    QAction *NLastPage = nullptr;
    QMenu *NExport = nullptr;
    QAction *NCopy = nullptr;
    QMenu *NPopupPrint = nullptr;
    QMenu *NZoom = nullptr;
    QList<QAction *> ZoomItems;
    QAction *NZoomIn = nullptr;
    QAction *NZoomOut = nullptr;
    QAction *NNonprintableArea = nullptr;
    QAction *NInfo = nullptr;
    QAction *NFind = nullptr;
    QAction *NEdit = nullptr;
    QAction *NHelp = nullptr;
    QAction *NPrintQuick = nullptr;
    QAction *NPrint = nullptr;
    QAction *NPrintFromFile = nullptr;
    QAction *NCheckPrnSettings = nullptr;
    QAction *NSTT = nullptr;
    QAction *NPDF = nullptr;
    QAction *NXLSX = nullptr;
    QAction *NHTML = nullptr;
    QAction *NXLS = nullptr;
    QAction *NText = nullptr;
    QAction *NBMP = nullptr;
    QAction *NPNG = nullptr;
    QAction *NJPG = nullptr;
    QAction *NGIF = nullptr;
    QAction *NEMF = nullptr;

    // The text of a status panel (0 to 3).
    QString PanelText(int index) const;

protected:
    bool event(QEvent *event) override;
    // The last page that can be shown now.
    int LastShownPage() const;
    // Moves the find dialog off the highlighted text.
    void KeepFindDialogOffHit(TFindDialog &dialog);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void done(int r) override;

private:
    void BuildControls();
    void BuildMenus();
    void ApplyTexts();
    void ReadPlacement();
    void WritePlacement();
    void WMStartFormat();
    void ReportAfterFormatPage(qint32 PageCount, bool &NeedAbort);
    void ReportFormatProgress(qint32 RecCount);
    void ShowPageNumber();
    void UpdateNavigation();
    void UpdateZoomCommands();
    void ShowDropDown(TwzPopupButton *button, QMenu *source, TwzPopupMenu *target);
    void DrawEdge();
    void ImageMouseMove(QPoint pos);
    void RemoveMouseFrame();
    void ImageClick(QPoint pos);
    bool LinksActive() const;
    void HighlightFound();
    void ScrollToRect(const QRect &rect);
    void SyncImages();
    void SetPanel(int index, const QString &text);
    // Runs a command: a failure is shown in the message box.
    void Guarded(const std::function<void()> &command);
    void AfterFormatting();
    void BuildPrintExportMenus();
    // The quick-print caption and the print button's hint name the printer.
    void UpdatePrintCaptions();
    // The separate window keeps above the program's other windows only while
    // it is the active window: a message or dialog it opens comes in front of
    // it, and another program the user switches to is not covered by it.
    void FollowActivation();

    TPreviewHost &m_host;
    // The main window may free its report before its children.
    QPointer<TWZReport> m_report;
    bool m_integrated = false;
    bool m_startHandled = false;
    // Inside FormatReport; a close or release asked for now waits for it.
    bool m_inFormat = false;
    // The PDF asked for on the command line, written while the pages are
    // formatted; finished by ExportReport.
    std::unique_ptr<TwzReportPdfPipeline> m_pdfPipeline;
    void StartExternalPdfExport();
    // The spool of the command line's print written while formatting.
    std::unique_ptr<QTemporaryDir> m_printSpool;
    // Sends that print once formatted; true when it reached the queue.
    bool PrintFormattedJob();
    // The exporter ExportReport runs for a file type, set up from the
    // settings, for pages PageStart to PageEnd (-1 and -1: all).
    std::unique_ptr<TwzReportExport> CreateExport(TwzReportExportType FileType, const QString &FileName, int PageStart,
                                                  int PageEnd, const TReportExportAfterWritePageEvent &progress) const;
    // Inside ExportReport; Esc stops the export and leaves the window open.
    bool m_exporting = false;
    // Sizes the status bar's panels and places its Cancel button.
    void ArrangeStatusBar();
    bool m_closePending = false;
    bool m_releasePending = false;
    int m_pendingResult = Rejected;
    std::unique_ptr<QImage> m_formCanvasImage;
    std::unique_ptr<TCanvas> m_formCanvas;
    QWidget *m_pageHost = nullptr;
};

// The preview window while one exists; a released window no longer counts.
TPreviewFrm *PreviewFrm();

} // namespace tabulix
