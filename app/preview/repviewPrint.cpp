// Printing and exporting from the preview: the print and export menus, a
// page range printed on the current printer, the print dialog with its
// check for a changed printer, printer files sent unchanged, exports with
// the options dialog, and what the command line asks for after formatting.
#include "app/dialogs/GetFile.h"
#include "app/preview/repview.h"

#include "app/dialogs/ExpOptions.h"
#include "app/dialogs/PrnPrompt.h"
#include "app/dialogs/PrnSettings.h"
#include "app/preview/DesktopOpener.h"
#include "app/preview/PreviewStatusBar.h"
#include "app/services/CommandLine.h"
#include "app/services/MainSettings.h"
#include "app/services/myutils.h"
#include "platform/graphics/Printer.h"
#include "platform/rtl/DiskFloor.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzMenus.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/controls/wzSplitter.h"
#include "wzcommon/foundation/wzPrinterUtils.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/engine/wzReportRepository.h"
#include "wzreport/export/wzReportExportPdf.h"
#include "wzreport/export/wzReportPrintPdf.h"

#include <cups/cups.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QPageSize>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <algorithm>

namespace tabulix {

namespace {

QString lng(int id, const char *english)
{
    return GetLngText(id, QString::fromUtf8(english));
}

// The caption before any "|" of a text.
QString captionOf(int id, const char *english)
{
    // A text such as "Print|Prints the report" gives "Print"; one without a bar comes back whole.
    return lng(id, english).section(QLatin1Char('|'), 0, 0);
}

// The progress of an export: on the task bar and in the status bar's
// progress, in percent of the pages written.
TReportExportAfterWritePageEvent exportProgress(TPreviewStatusBar *bar)
{
    // The status bar may be null, and a total of 0 would divide by zero; the task bar is told in
    // either case. 3 of 8 pages give 37 percent.
    return [bar](QObject *, int Done, int Total) {
        SetTaskbarProgress(Done, Total);
        if (bar && Total > 0)
            bar->SetProgress(std::clamp(Done * 100 / Total, 0, 100));
    };
}

// The same for an export the user waits on: between the pages the windows
// repaint and take their input, and an export stopped meanwhile (Esc)
// ends before its next page, its file never written.
TReportExportAfterWritePageEvent steppedExportProgress(TPreviewStatusBar *bar, const bool &running)
{
    // The flag is held by reference and read after the events were handled, so an Esc pressed
    // during this page counts at once. The flag must outlive the callback.
    return [shown = exportProgress(bar), &running](QObject *Sender, int Done, int Total) {
        shown(Sender, Done, Total);
        QCoreApplication::processEvents();
        // After the last page a stop comes too late and is ignored, so the finished export is
        // kept.
        if (!running && Done < Total)
            throw EAbort();
    };
}

// A local static is built on first use, so the handler can be set from any place without depending
// on the order in which globals are initialised.
TPrintRequestHandler &printRequestHandler()
{
    static TPrintRequestHandler handler;
    return handler;
}

TFileOpener &exportFileOpener()
{
    static TFileOpener opener;
    return opener;
}

// The export items: object name, caption and type.
struct TExportItem {
    // Becomes the object name of the menu action, by which it can be looked up.
    const char *name;
    int textId;
    const char *english;
    TwzReportExportType type;
};
// The order here is the order in the menu. A new entry also needs its case in
// BuildPrintExportMenus if a member is to point at its action.
constexpr TExportItem exportItems[] = {
    {"NSTT", 41001, "Static report (STT)", retStt},
    {"NPDF", 41002, "PDF", retPdf},
    {"NXLSX", 41003, "XLSX", retXlsx},
    {"NHTML", 41004, "HTML", retHtml},
    {"NXLS", 41005, "XLS", retXls},
    {"NText", 41006, "Text", RetText},
    {"NBMP", 41011, "Bitmap", retBmp},
    {"NPNG", 41012, "PNG", retPng},
    {"NJPG", 41013, "JPEG", retJpeg},
    {"NGIF", 41014, "GIF", retGif},
    {"NEMF", 41015, "Metafile", retEmf},
};

// The platform's print dialog, which tells whether its page settings were
// opened. Left closed, they are not the user's choice: on OK the dialog
// puts the queue's default paper and orientation into the printer, and the
// paper would seem changed by a dialog the user left as it was.
class TPlatformPrintDialog final : public QPrintDialog {
public:
    using QPrintDialog::QPrintDialog;
    // Meaningful once exec has returned; runPrintDialog uses it to decide whether orientation and
    // paper are taken over.
    bool PageSettingsOpened() const { return m_pageSettingsOpened; }
    void accept() override
    {
        // The page settings are a dialog of their own inside this one,
        // made when the user first opens them.
        const QList<QDialog *> inner = findChildren<QDialog *>();
        m_pageSettingsOpened = std::any_of(inner.begin(), inner.end(), [this](QDialog *d) { return d != this; });
        QPrintDialog::accept();
    }

private:
    // Set by accept alone, so it stays false after Cancel.
    bool m_pageSettingsOpened = false;
};

// Makes the paper of the printer's page layout the current printer's paper,
// when the printer is the current one and lists a paper of that size.
void takeDialogPaper(const QPrinter &printer, const QString &printerName)
{
    // Millimetres on this side, tenths of a millimetre in the printer's list: a paper of 2100 x
    // 2970 is compared as 210 x 297. Both sides must agree to within less than 1 mm, which absorbs
    // rounding in the two sources.
    const QSizeF size = printer.pageLayout().pageSize().size(QPageSize::Millimeter);
    for (const TPrinterPaper &paper : Printer().Papers(Printer().Printers().indexOf(printerName))) {
        if (std::abs(paper.size.width() / 10.0 - size.width()) >= 1
            || std::abs(paper.size.height() / 10.0 - size.height()) >= 1)
            continue;
        // The device mode belongs to the current printer, so a paper chosen for another one is not
        // written into it. An equal number is skipped too, which avoids setting the mode for
        // nothing.
        if (const TDeviceMode *mode = Printer().DeviceMode();
            mode && Printer().PrinterName() == printerName && mode->dmPaperSize != paper.number) {
            TDeviceMode changed = *mode;
            changed.dmPaperSize = short(paper.number);
            // The field bit marks the paper number as a value that was set.
            changed.dmFields |= DM_PAPERSIZE;
            Printer().SetDeviceMode(changed);
        }
        // The first paper of matching size ends the search, whether or not it had to be set.
        return;
    }
}

// The dialog's printer starts as the request's, on the current paper.
void preparePrinter(QPrinter &printer, const TPrintRequest &request)
{
    printer.setPrinterName(request.PrinterName);
    printer.setCopyCount(request.Copies);
    // Any orientation other than landscape starts the dialog as portrait.
    printer.setPageOrientation(request.Orientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape
                                                                         : QPageLayout::Portrait);
    if (const std::optional<TPrinterPaper> paper = Printer().CurrentPaper())
        printer.setPageSize(QPageSize(QSizeF(paper->size.width() / 10.0, paper->size.height() / 10.0),
                                      QPageSize::Millimeter, paper->name));
}

// Asks the platform's print dialog; false on Cancel.
bool runPrintDialog(QWidget *owner, TPrintRequest &request)
{
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer, request);
    printer.setFromTo(request.FromPage, request.ToPage);
    TPlatformPrintDialog dialog(&printer, owner);
    // This replaces the whole set of options, so printing to a file and a page range are offered,
    // but not a selection or the current page.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange);
    dialog.setMinMax(request.MinPage, request.MaxPage);
    // The request is written to only below this point, so after Cancel it still holds what the
    // caller put in.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Without a range the page numbers in the request keep their old values; the caller must look
    // at PageNumbers before using them.
    request.PageNumbers = printer.printRange() == QPrinter::PageRange;
    if (request.PageNumbers) {
        request.FromPage = printer.fromPage();
        request.ToPage = printer.toPage();
    }
    request.Copies = printer.copyCount();
    if (dialog.PageSettingsOpened())
        request.Orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE
                                                                                           : DMORIENT_PORTRAIT;
    // Printing to a PDF file is told by the format together with a file name. The request then
    // keeps its printer name, so the choice of a file does not count as a change of printer.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        request.OutputFileName = printer.outputFileName();
    } else {
        request.PrinterName = printer.printerName();
        if (dialog.PageSettingsOpened())
            takeDialogPaper(printer, request.PrinterName);
    }
    return true;
}

// Makes the request's printer, copies and orientation the current ones.
void applyPrintRequest(const TPrintRequest &request)
{
    TPrinter &printer = Printer();
    const int index = printer.Printers().indexOf(request.PrinterName);
    // A name that is not in the list gives -1 and leaves the current printer selected. The switch
    // comes before the device mode is read, because the mode below has to be the new printer's.
    if (index >= 0 && index != printer.PrinterIndex())
        printer.SetPrinterIndex(index);
    if (const TDeviceMode *mode = printer.DeviceMode()) {
        TDeviceMode changed = *mode;
        // The count is clamped before it is narrowed to short: 0 copies become 1, and a count
        // above the limit becomes MaxPrinterCopies.
        changed.dmCopies = short(std::clamp(request.Copies, 1, MaxPrinterCopies));
        changed.dmOrientation = request.Orientation;
        changed.dmFields |= DM_COPIES | DM_ORIENTATION;
        printer.SetDeviceMode(changed);
    }
}

} // namespace

// Hands back the handler that was set before, so a caller can put it back later. With an empty
// handler PrintBtnClick asks the platform's dialog.
TPrintRequestHandler SetPrintRequestHandler(TPrintRequestHandler handler)
{
    TPrintRequestHandler previous = std::move(printRequestHandler());
    printRequestHandler() = std::move(handler);
    return previous;
}

// Works like SetPrintRequestHandler: the old opener is returned, and with an empty one
// ExportReport opens the file through the desktop.
TFileOpener SetExportFileOpener(TFileOpener opener)
{
    TFileOpener previous = std::move(exportFileOpener());
    exportFileOpener() = std::move(opener);
    return previous;
}

// Returns an empty string on success and otherwise a message for the user. The job is created, its
// one document opened, the bytes written and the document finished, in the order CUPS requires.
QString SendRawPrintJob(const QString &PrinterName, const QString &Title, const QByteArray &Data)
{
    const QByteArray name = PrinterName.toUtf8();
    const QByteArray title = Title.toUtf8();
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), title.constData(), 0, nullptr);
    if (job <= 0)
        return QString::fromUtf8(cupsLastErrorString());
    // The raw format asks CUPS to pass the data on unfiltered, since a printer file is already in
    // the printer's own language. The final 1 says that no further document follows in this job.
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job, title.constData(), CUPS_FORMAT_RAW, 1)
        != HTTP_STATUS_CONTINUE) {
        // The message is fetched before the job is cancelled, because the cancel is a CUPS request
        // of its own and would replace the last error.
        const QString message = QString::fromUtf8(cupsLastErrorString());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        return message;
    }
    const bool written = cupsWriteRequestData(CUPS_HTTP_DEFAULT, Data.constData(), size_t(Data.size()))
                         == HTTP_STATUS_CONTINUE;
    // The document is finished even after a failed write, since that ends the open request and
    // collects the server's answer.
    const ipp_status_t finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData());
    // IPP success codes run up to this one, so a job accepted with ignored or substituted
    // attributes still counts as sent.
    if (!written || finished > IPP_STATUS_OK_CONFLICTING) {
        const QString message = QString::fromUtf8(cupsLastErrorString());
        if (!written)
            cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        return message.isEmpty() ? QStringLiteral("The print job could not be sent.") : message;
    }
    return QString();
}

// --- menus ----------------------------------------------------------------------------------

void TPreviewFrm::BuildPrintExportMenus()
{
    // Builds the export items from the table and the print items by hand. It connects handlers and
    // adds entries, so running it twice would double the menu.
    const QList<QImage> images = m_host.ExportTypeImages();
    for (const TExportItem &entry : exportItems) {
        QAction *action = NExport->addAction(captionOf(entry.textId, entry.english)
                                             + (entry.type == retPdf ? QStringLiteral(" (Beta)") : QString()));
        action->setObjectName(QString::fromLatin1(entry.name));
        // The lambda takes the type by value, since it runs long after this loop has ended.
        const TwzReportExportType type = entry.type;
        connect(action, &QAction::triggered, this, [this, type] { Guarded([this, type] { NTextClick(type); }); });
        // Points at the member that is to hold this action; it stays null for a type without one,
        // and the action then lives in the menu alone.
        QAction **field = nullptr;
        switch (entry.type) {
        case retStt: field = &NSTT; break;
        case retPdf: field = &NPDF; break;
        case retXlsx: field = &NXLSX; break;
        case retHtml: field = &NHTML; break;
        case retXls: field = &NXLS; break;
        case RetText: field = &NText; break;
        case retBmp: field = &NBMP; break;
        case retPng: field = &NPNG; break;
        case retJpeg: field = &NJPG; break;
        case retGif: field = &NGIF; break;
        case retEmf: field = &NEMF; break;
        default: break;
        }
        if (field)
            *field = action;
        // The main window's picture of the file type, where it has one.
        if (const qsizetype at = qsizetype(entry.type) - 1; at >= 0 && at < images.size() && !images[at].isNull())
            action->setIcon(QIcon(QPixmap::fromImage(images[at])));
        // Sets the static report apart at the top and splits the document formats from the image
        // formats.
        if (entry.type == retStt || entry.type == RetText)
            NExport->addSeparator();
    }
    // The action exists, so code that uses the member keeps working, but the user is not offered
    // it.
    NEMF->setVisible(false);

    // The items are made without text; the captions are set further down, and that of the quick
    // print in UpdatePrintCaptions because it contains the printer's name.
    const auto printItem = [this](const char *name, TPrintCommand command) {
        QAction *action = NPopupPrint->addAction(QString());
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this,
                [this, command] { Guarded([this, command] { PrintBtnClick(command); }); });
        return action;
    };
    NPrintQuick = printItem("NPrintQuick", TPrintCommand::Quick);
    NPopupPrint->setDefaultAction(NPrintQuick);
    NPrint = printItem("NPrint", TPrintCommand::Dialog);
    NPrintFromFile = printItem("NPrintFromFile", TPrintCommand::PrinterFile);
    NCheckPrnSettings = NPopupPrint->addAction(QString());
    NCheckPrnSettings->setObjectName(QStringLiteral("NCheckPrnSettings"));
    connect(NCheckPrnSettings, &QAction::triggered, this, [this] {
        Guarded([this] {
            // The window gives up staying on top while the settings dialog is open, so it cannot
            // cover it; FollowActivation comes after the dialog has closed.
            SetWindowNoTopMost(this);
            ShowPrinterSettings(this);
            FollowActivation();
        });
    });
    NPrint->setText(lng(40736, "Print") + QStringLiteral("..."));
    NPrintFromFile->setText(lng(40773, "Print from PRN file..."));
    NCheckPrnSettings->setText(lng(40772, "View Current Printer Settings..."));
    PrintBtn->OnClick = [this](QObject *) { Guarded([this] { PrintBtnClick(TPrintCommand::Quick); }); };
    UpdatePrintCaptions();
}

// With a printer called Office the caption reads "Print (Office)", and without any printer just
// "Print". It has to be called again whenever the current printer may have changed.
void TPreviewFrm::UpdatePrintCaptions()
{
    QString caption = lng(40736, "Print");
    if (!Printer().Printers().isEmpty())
        caption += QStringLiteral(" (") + Printer().PrinterName() + QLatin1Char(')');
    NPrintQuick->setText(caption);
    PrintBtn->setToolTip(caption);
}

// --- printing -------------------------------------------------------------------------------

void TPreviewFrm::PrintReport(int startp, int endp, bool aStretchPrint)
{
    TPrinter &printer = Printer();
    // Printing can run inside other work that already holds m_inFormat. The old value is put back
    // at the end, and only the outermost call goes on to AfterFormatting.
    const bool outerBusy = m_inFormat;
    // A close asked for while printing waits until the job has ended.
    m_inFormat = true;
    StatusBar->setEnabled(false);
    ProgressValue = 0;
    // Drawing moves the report's current page, so the preview's place is remembered here and
    // restored in finish.
    const int savedPage = m_report->CurrentPage();
    SetPanel(0, lng(40784, "Printing... (Press Esc to cancel)"));
    SetWindowNoTopMost(this);
    BeginTaskbarProgress();
    // Shared by the normal end, the PDF branch and the exception path, so the window comes back
    // the same way from each. It must run before AfterFormatting, which should find m_inFormat
    // released.
    const auto finish = [&] {
        m_host.RunFlag() = false;
        if (printer.Printing())
            printer.EndDoc();
        EndTaskbarProgress(Qt::ArrowCursor);
        FollowActivation();
        m_report->SetCurrentPage(savedPage);
        StatusBar->setEnabled(true);
        ProgressValue = 0;
        StatusBar->SetProgress(0);
        // The cancel message stays; it is the last word on the job.
        if (!printer.Aborted())
            SetPanel(0, QString());
        m_inFormat = outerBusy;
    };
    try {
        printer.Title = m_report->ReportOptions()->DocumentTitle();
        // Set just before the work starts; Esc clears it, and both branches below read it between
        // pages.
        m_host.RunFlag() = true;
        // Where the printer takes PDF, the pages go as the report's own PDF
        // document; a stretched print is a picture of each page and is drawn.
        if (!aStretchPrint && printer.TakesPdf()) {
            // Percent counts within the range, while the task bar shows real page numbers: for
            // pages 3 to 6 with 2 done, the status bar gets 50 and the task bar 3 + 2 - 1 = 4 of
            // 6.
            const auto progress = [&](int done, int count) {
                ProgressValue = quint16(qRound(double(done) * 100 / count));
                StatusBar->SetProgress(ProgressValue);
                StatusBar->repaint();
                SetTaskbarProgress(startp + done - 1, endp);
                // Esc reaches the window between the pages.
                QCoreApplication::processEvents();
                // A stop is honoured while pages remain. The exception leaves PrintReportAsPdf,
                // passes through the catch below for the clean-up and goes on to the caller.
                if (!m_host.RunFlag() && done < count)
                    throw EAbort();
            };
            PrintReportAsPdf(*m_report, startp, endp, progress);
            finish();
            if (!outerBusy)
                AfterFormatting();
            return;
        }
        printer.BeginDoc();
        for (int p = startp; p <= endp; ++p) {
            // Checked at the top of a page, after the events of the previous one were handled. The
            // job is aborted before leaving the loop, so finish does not close a partial job as if
            // it were complete.
            if (!m_host.RunFlag() && printer.Printing() && !printer.Aborted()) {
                printer.Abort();
                break;
            }
            m_report->SetCurrentPage(p);
            m_report->DrawPage(true, !aStretchPrint, p, 100, nullptr, nullptr, nullptr);
            // Pages 3 to 6 at page 4 give 2 * 100 / 4 = 50 percent.
            ProgressValue = quint16(qRound(double(p - startp + 1) * 100 / (endp - startp + 1)));
            StatusBar->SetProgress(ProgressValue);
            StatusBar->repaint();
            // A new page is begun between pages only; one after the last would add an empty sheet.
            if (p != endp)
                printer.NewPage();
            SetTaskbarProgress(p, endp);
            // Esc reaches the window between the pages.
            QCoreApplication::processEvents();
        }
    } catch (...) {
        // Aborting first matters, since finish would otherwise end the document and send the pages
        // drawn so far.
        if (printer.Printing())
            printer.Abort();
        finish();
        if (!outerBusy)
            AfterFormatting();
        throw;
    }
    finish();
    if (!outerBusy)
        AfterFormatting();
}

void TPreviewFrm::PrintBtnClick(TPrintCommand command)
{
    // Events are handled while a report is formatted, printed or exported, so a click can arrive
    // in the middle of that work; it is dropped here.
    if (Formatting || m_inFormat)
        return;
    TPrinter &printer = Printer();
    if (printer.Printers().isEmpty() || !printer.DeviceMode()) {
        PromptMessage(lng(78, "There is no printer currently selected."), QString(), MB_OK, MB_ICONSTOP);
        return;
    }
    const int pageCount = m_report->PageCount();
    if (command == TPrintCommand::Quick) {
        // Clears a file name left in the printer, so the quick print goes to the device and not
        // into a file.
        printer.OutputFileName.clear();
        PrintReport(1, pageCount, MainSettings().StretchPrinting);
        return;
    }
    if (command == TPrintCommand::PrinterFile) {
        // Remembered before the dialog opens, so the file goes to the printer that was current
        // when the command was chosen.
        const int index = printer.PrinterIndex();
        QString fileName;
        int unused = -1;
        SetWindowNoTopMost(this);
        const bool chosen = ShowGetFileDialog(fileName, unused, QString(), QString(),
                                              lng(40774, "Specify a PRN file, to which report was printed:"), this);
        FollowActivation();
        if (chosen)
            PrintPrnFile(fileName, index);
        return;
    }

    // The print dialog.
    const TPrinterChoice previous = TPrinterChoice::Current();
    SetWindowNoTopMost(this);
    TPrintRequest request;
    request.PrinterName = previous.Name;
    request.MinPage = 1;
    request.MaxPage = pageCount;
    request.FromPage = 1;
    request.ToPage = pageCount;
    request.Copies = previous.Copies;
    request.Orientation = previous.Orientation;
    // Three states: true and false are the handler's answer, and empty means nobody has answered
    // yet, so the platform's dialog is shown.
    std::optional<bool> accepted;
    if (printRequestHandler())
        accepted = printRequestHandler()(request);
    if (!accepted)
        accepted = ExecuteDialog(QStringLiteral("Print"),
                                 [&] { return runPrintDialog(this, request) ? IDOK : IDCANCEL; })
                   == IDOK;
    if (!*accepted) {
        FollowActivation();
        return;
    }
    int startp = 1;
    int endp = pageCount;
    // The range is cut to the pages there are: 0 to 99 in a report of 5 pages becomes 1 to 5.
    if (request.PageNumbers) {
        startp = std::max(1, request.FromPage);
        endp = std::min(pageCount, request.ToPage);
    }
    applyPrintRequest(request);
    // The name stays in the printer for this one job; the returns further down clear it again so
    // that the next print does not go into the same file.
    printer.OutputFileName = request.OutputFileName;
    // Compared after the request has been applied, because Changed looks for a difference between
    // the remembered choice and the printer's present state.
    FPrinterChanged = previous.Changed();
    if (FPrinterChanged) {
        bool applySettings = false;
        if (!ConfirmPrinterChange(this, previous, m_report, applySettings)) {
            printer.OutputFileName.clear();
            FollowActivation();
            return;
        }
        // The order matters: the old pages are closed, the new settings go into the report, then
        // the metrics and the image are made to fit, and only then is it formatted again.
        CloseReport(true);
        if (applySettings) {
            m_report->ApplyPageSettings(QString());
            m_report->ApplyPrinterSettings(0, QString());
        }
        UpdatePrintCaptions();
        UpdatePageMetrics();
        InitImage();
        FormatReport();
        m_host.RunFlag() = false;
        // Formatting may have been stopped or have produced no page, and then there is nothing to
        // print.
        if (!m_report->InPreview() || m_report->PageCount() < 1) {
            printer.OutputFileName.clear();
            return;
        }
        // Formatted for the new paper, the report may have more pages or
        // fewer: all of them when no range was chosen, else the range as far
        // as the pages go now.
        endp = request.PageNumbers ? std::min(endp, m_report->PageCount()) : m_report->PageCount();
        startp = std::min(startp, endp);
    }
    FollowActivation();
    try {
        // Prints from the dialog are not stretched, whatever the setting for the quick print says.
        PrintReport(startp, endp, false);
    } catch (...) {
        printer.OutputFileName.clear();
        throw;
    }
    printer.OutputFileName.clear();
}

void TPreviewFrm::PrintPrnFile(const QString &FileName, int PrinterIndex)
{
    if (!QFileInfo(FileName).isFile()) {
        PromptMessage(lng(28, "File does not exist:") + QLatin1Char('\n') + QLatin1Char('"') + FileName
                          + QLatin1Char('"'),
                      QString(), MB_OK, MB_ICONSTOP);
        return;
    }
    TPrinter &printer = Printer();
    // An index outside the list, such as -1, leaves the current printer in place. The check is
    // needed because the list may have changed while the file dialog was open.
    if (PrinterIndex >= 0 && PrinterIndex < printer.Printers().size())
        printer.SetPrinterIndex(PrinterIndex);
    const QString name = printer.PrinterName();
    if (name.isEmpty()) {
        PromptMessage(lng(78, "There is no printer currently selected."), QString(), MB_OK, MB_ICONSTOP);
        return;
    }
    // Collects a failure of either step, opening the file or sending it. The message waits until
    // the normal cursor is back.
    QString error;
    {
        SetScreenCursor(Qt::WaitCursor);
        QFile file(FileName);
        if (!file.open(QIODevice::ReadOnly)) {
            error = file.errorString();
        } else {
            // The whole file is held in memory, since SendRawPrintJob takes its data in one piece.
            const QByteArray data = file.readAll();
            error = SendRawPrintJob(name, ProductName() + QStringLiteral(": ") + FileName, data);
        }
        SetScreenCursor(Qt::ArrowCursor);
    }
    if (!error.isEmpty())
        PromptMessage(error, QString(), MB_OK, MB_ICONSTOP);
}

// --- exporting ------------------------------------------------------------------------------

void TPreviewFrm::NTextClick(TwzReportExportType type)
{
    if (Formatting || m_inFormat)
        return;
    SetWindowNoTopMost(this);
    QString fileName;
    const QList<QImage> images = m_host.ExportTypeImages();
    const bool ok = ShowExportOptions(this, type, false, nullptr, fileName, images.isEmpty() ? nullptr : &images,
                                      m_report);
    FollowActivation();
    if (!ok || fileName.trimmed().isEmpty())
        return;
    fileName = fileName.trimmed();
    if (!ExportReport(type, fileName))
        return;
    if (type != retStt)
        return;
    const TwzReportRepository *repository = m_host.Repository();
    if (!repository)
        return;
    // Both folders are brought to one form, cleaned and with a slash at the end, before they are
    // compared: "/data/old/../reports/x.stt" gives "/data/reports/". The comparison is by text, so
    // a folder reached through a symbolic link counts as a different one.
    const QString folder = QDir::cleanPath(QFileInfo(fileName).absolutePath()) + QLatin1Char('/');
    QString current = repository->DirectoryName();
    if (!current.isEmpty() && !current.endsWith(QLatin1Char('/')))
        current += QLatin1Char('/');
    if (!current.isEmpty() && QDir::cleanPath(current) + QLatin1Char('/') == folder)
        m_host.RefreshRepository();
}

// Puts the saved export settings together with what differs from call to call: type, file, page
// range and progress. The export has not run yet when this returns; the caller executes it or
// hands it to the pipeline.
std::unique_ptr<TwzReportExport> TPreviewFrm::CreateExport(TwzReportExportType FileType, const QString &FileName,
                                                           int PageStart, int PageEnd,
                                                           const TReportExportAfterWritePageEvent &progress) const
{
    const TMainSettings &settings = MainSettings();
    const TExportDocumentInfo &info = ExportDocumentInfo();
    std::unique_ptr<TwzReportExport> exporter = CreateReportExport(
        m_report, FileName, FileType, settings.ExportSeparatePages, settings.ExportHorzCellDiff,
        settings.ExportVertCellDiff, info.DocTitle, info.Author, settings.ExportTextSeparator,
        settings.ExportLineSeparator, settings.ExportEncoding, PageStart, PageEnd, settings.ExportSuppressBlankRows,
        settings.ExportSuppressBlankCols, progress, settings.ExportTargetImageFormat, settings.ExportLayout);
    return exporter;
}

// Decides before formatting whether the pages can be written while they are made. If neither case
// fits, no pipeline exists, and RunAfterFormatActions prints or exports the finished report in the
// ordinary way.
void TPreviewFrm::StartExternalPdfExport()
{
    // The pipeline goes before the folder, as it may still be writing a file in there.
    m_pdfPipeline.reset();
    m_printSpool.reset();
    // The print the command line asks for, where the printer takes the
    // report's own PDF document: its pages are written while they are
    // formatted, as a PDF export's are, and the document goes to the queue
    // once the checks after formatting have passed.
    const TCommandLineState &commandLine = m_host.CommandLine();
    if (commandLine.Print && !commandLine.StretchPrint && !Printer().Printers().isEmpty() && Printer().DeviceMode()
        && Printer().OutputFileName.isEmpty() && Printer().TakesPdf()) {
        // The folder is deleted together with this object, so it has to be kept until the document
        // has been handed to the queue.
        m_printSpool = std::make_unique<QTemporaryDir>();
        // Without a usable folder the print is not lost: with no pipeline, RunAfterFormatActions
        // falls back to PrintReport.
        if (!m_printSpool->isValid()) {
            m_printSpool.reset();
            return;
        }
        const QString file = m_printSpool->filePath(QStringLiteral("job.pdf"));
        m_pdfPipeline = std::make_unique<TwzReportPdfPipeline>(*m_report, [this, file] {
            auto exporter = std::make_unique<TwzReportExportPdf>(m_report);
            exporter->SetFileName(file);
            Printer().Title = m_report->ReportOptions()->DocumentTitle();
            SetUpPrinterPdfExport(*exporter, *m_report);
            return exporter;
        });
        m_pdfPipeline->Attach();
        return;
    }
    const TMainSettings &settings = MainSettings();
    // Only an export of the whole report can take its pages as they come.
    if (ExternalExpType != retPdf || ExternalExpFileName.isEmpty() || settings.ExportPageStart > 1
        || settings.ExportPageEnd != 0)
        return;
    const QString file = ExternalExpFileName;
    m_pdfPipeline = std::make_unique<TwzReportPdfPipeline>(*m_report, [this, file] {
        // Written by ExportReport once formatted, page by page as the other
        // exports are: Esc or Cancel stops it there too.
        std::unique_ptr<TwzReportExport> made = CreateExport(retPdf, file, -1, -1,
                                                             steppedExportProgress(StatusBar, m_host.RunFlag()));
        // The cast relies on CreateExport giving a TwzReportExportPdf for retPdf; ownership passes
        // over in the same step.
        return std::unique_ptr<TwzReportExportPdf>(static_cast<TwzReportExportPdf *>(made.release()));
    });
    m_pdfPipeline->Attach();
}

// Returns true when the file was written and false when the user stopped it or an error was shown.
// All outcomes run finish before any message, so the window is usable again while the message is
// open.
bool TPreviewFrm::ExportReport(TwzReportExportType FileType, const QString &FileName)
{
    TMainSettings &settings = MainSettings();
    // A close asked for meanwhile waits until the export has ended; the
    // commands that would start other work wait too.
    const bool outerBusy = m_inFormat;
    // Last of all, once the user has been told.
    const auto afterwards = qScopeGuard([this, outerBusy] {
        // As a scope guard this runs on each way out, after the messages, so a close that was
        // waiting does not take the window away beneath them.
        if (!outerBusy)
            AfterFormatting();
    });
    m_inFormat = true;
    // Makes Esc in FormKeyDown clear the run flag without closing the window.
    m_exporting = true;
    // A reference to the host's own flag: the one Esc clears is the one the progress callback
    // reads.
    bool &running = m_host.RunFlag();
    running = true;
    ToolPanel->setEnabled(false);
    SetPanel(0, lng(912, "Exporting data...") + QStringLiteral(" (Press Esc to cancel)"));
    CancelExportBtn->show();
    ArrangeStatusBar();
    // Painted at once, because the first page may take a while before events are handled again.
    repaint();
    BeginTaskbarProgress();
    const TReportExportAfterWritePageEvent progress = steppedExportProgress(StatusBar, running);
    const auto finish = [&] {
        EndTaskbarProgress(Qt::ArrowCursor);
        StatusBar->SetProgress(0);
        SetPanel(0, QString());
        CancelExportBtn->hide();
        ArrangeStatusBar();
        ToolPanel->setEnabled(true);
        running = false;
        m_exporting = false;
        m_inFormat = outerBusy;
        if (OnExportEnded)
            OnExportEnded();
    };
    QStringList warnings;
    try {
        // An end page of 0 means up to the last page, so the number is taken from the report at
        // this moment.
        const int pageEnd = settings.ExportPageEnd == 0 ? m_report->PageCount() : settings.ExportPageEnd;
        // Depends on the image types standing side by side in the enumeration, from retBmp to
        // retEmf.
        if (FileType >= retBmp && FileType <= retEmf) {
            ExportReportToImage(m_report, FileName, FileType, settings.ExportSeparateFiles, false,
                                settings.ExportGrayScale, settings.ExportPageStart, pageEnd, progress);
        } else if (FileType == retStt) {
            // Saves the whole report: neither the page range nor the progress callback is passed,
            // so Esc does not interrupt this branch.
            m_report->SaveStaticReport(FileName);
        } else if (const std::unique_ptr<TwzReportPdfPipeline> pipeline = std::move(m_pdfPipeline);
                   pipeline && FileType == retPdf) {
            if (!pipeline->Finish())
                throw NoPagesToExport(FileName);
            warnings = pipeline->Warnings();
        } else {
            const std::unique_ptr<TwzReportExport> exporter = CreateExport(FileType, FileName, settings.ExportPageStart,
                                                                           pageEnd, progress);
            // No pages is treated as an error, so the user is not told of a file that does not
            // exist.
            if (!exporter->Execute())
                throw NoPagesToExport(FileName);
            warnings = exporter->Warnings();
        }
    } catch (const EAbort &) {
        // Stopped by the user: the file was never written, nothing to say.
        finish();
        return false;
    } catch (const EDiskFloor &e) {
        // Its message names the file and says what to do.
        finish();
        ShowErrorMessage(e.message());
        return false;
    } catch (const Exception &e) {
        finish();
        ShowErrorMessage(lng(27, "Cannot write the file.") + QLatin1Char('\n') + lng(22, "Message:")
                         + QStringLiteral("\n\n") + e.message());
        return false;
    } catch (const std::exception &e) {
        finish();
        ShowErrorMessage(lng(27, "Cannot write the file.") + QLatin1Char('\n') + lng(22, "Message:")
                         + QStringLiteral("\n\n") + QString::fromLocal8Bit(e.what()));
        return false;
    }
    finish();
    QString created = lng(25, "File %s has been created.").replace(QLatin1String("%s"), FileName);
    for (const QString &warning : std::as_const(warnings))
        created += QStringLiteral("\n\n") + warning;
    // Warnings do not make the export fail; they are added to the message and change its icon.
    PromptMessage(created, QString(), MB_OK, warnings.isEmpty() ? MB_ICONINFORMATION : MB_ICONEXCLAMATION);
    // Remembered after success only, so a stopped or failed export does not change the last type.
    settings.LastExportType = FileType;
    if (settings.ExportOpenFile) {
        if (exportFileOpener()) {
            exportFileOpener()(FileName);
        } else {
            // The file stands; the user learns why it did not open instead
            // of a silent nothing.
            OpenWithDesktop(FileName, [FileName](const QString &reason) {
                TellWhenNoMessageIsOpen([FileName, reason] {
                    PromptMessage(QStringLiteral("File %1 could not be opened. %2").arg(FileName, reason), QString(),
                                  MB_OK, MB_ICONEXCLAMATION);
                });
            });
        }
    }
    return true;
}

// --- after formatting -----------------------------------------------------------------------

bool TPreviewFrm::PrintFormattedJob()
{
    // The local variable owns the pipeline from here, so it is gone when this function ends, while
    // the folder stays for the caller to remove.
    const std::unique_ptr<TwzReportPdfPipeline> pipeline = std::move(m_pdfPipeline);
    SetPanel(0, lng(40784, "Printing... (Press Esc to cancel)"));
    BeginTaskbarProgress();
    const auto finish = qScopeGuard([this] {
        EndTaskbarProgress(Qt::ArrowCursor);
        SetPanel(0, QString());
    });
    Printer().Title = m_report->ReportOptions()->DocumentTitle();
    if (!pipeline->Finish())
        return false;
    // The name must match the one StartExternalPdfExport gave the exporter. The file is complete
    // only once Finish has succeeded.
    return PrintPdfDocument(m_printSpool->filePath(QStringLiteral("job.pdf")));
}

// Returns false when the window and its host have been closed, so the caller must not go on with
// the preview. A print takes precedence: with one requested, the export further down is not
// reached.
bool TPreviewFrm::RunAfterFormatActions()
{
    TCommandLineState &state = m_host.CommandLine();
    if (state.Print) {
        bool printed = false;
        try {
            // Checked before the options are applied: a printer that is not
            // there is not asked for, a doubtful count not cut to fit.
            const QString refusal = m_host.UnattendedPrintRefusal(m_report->ReportOptions()->PrinterCopies());
            if (!refusal.isEmpty()) {
                PromptMessage(refusal, QString(), MB_OK, MB_ICONSTOP);
            } else {
                m_host.ApplyPrinterOptions();
                // The options were applied just before, and the job asked for is meant for the
                // printer, so no file name may remain.
                Printer().OutputFileName.clear();
                if (Printer().Printers().isEmpty() || !Printer().DeviceMode()) {
                    PromptMessage(lng(78, "There is no printer currently selected."), QString(), MB_OK, MB_ICONSTOP);
                } else if (m_printSpool && m_pdfPipeline) {
                    printed = PrintFormattedJob();
                } else {
                    PrintReport(1, m_report->PageCount(), state.StretchPrint);
                    printed = !Printer().Aborted();
                }
            }
        } catch (...) {
            // The request is cleared on failure as well, so a later formatting in the same window
            // does not print again by itself.
            m_pdfPipeline.reset();
            m_printSpool.reset();
            state.Print = false;
            state.PrinterName.clear();
            throw;
        }
        m_pdfPipeline.reset();
        m_printSpool.reset();
        state.Print = false;
        state.PrinterName.clear();
        if (printed)
            state.Printed = true;
        if (state.CloseWhenDone) {
            // The preview closes before its host, and false tells the caller that both are going.
            close();
            m_host.CloseHost();
            return false;
        }
        return true;
    }
    if (ExternalExpType != retNone && !ExternalExpFileName.isEmpty()) {
        // Asked for once: a later formatting (another printer) exports no more.
        const TwzReportExportType type = ExternalExpType;
        // Cleared before the export starts, because events are handled while it runs and a second
        // pass must not find the request still standing.
        ExternalExpType = retNone;
        ExportReport(type, ExternalExpFileName);
    }
    return true;
}

} // namespace tabulix
