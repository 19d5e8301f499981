// The preview run: the report's data opened, a prepared report's password
// asked once per run, the printer and paper of the report or of the command
// line applied, and the preview window shown inside the Preview page or as
// a window of its own.
#include "app/main/Unit1Preview.h"
#include "app/dialogs/ExpOptions.h"
#include "app/dialogs/GetFile.h"
#include "app/dialogs/Password.h"

#include "app/main/MainDataSheet.h"
#include "app/main/Unit1.h"
#include "app/preview/PreviewStatusBar.h"
#include "app/preview/repview.h"
#include "app/services/CommandLine.h"
#include "app/services/myutils.h"
#include "platform/graphics/Printer.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/foundation/wzPrinterUtils.h"
#include "wzreport/engine/wzReportOptions.h"

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>

namespace tabulix {

namespace {

// A count outside what a job may ask for is never cut to 16 bits: it
// prints once. An unattended print refuses it before it goes out.
int copiesToApply(int Copies)
{
    return PrinterCopiesInRange(Copies) ? Copies : 1;
}

} // namespace

// --- the preview's host ---------------------------------------------------------------

TMainPreview::TMainPreview(TForm1 &main) : m_main(main)
{
}

TMainPreview::~TMainPreview()
{
    for (const QPointer<TPreviewFrm> &window : std::as_const(m_made))
        delete window.data();
}

bool &TMainPreview::RunFlag()
{
    return m_main.PreviewRunning;
}

TWarningDescrs &TMainPreview::ReportWarnings()
{
    return m_main.ReportWarnings();
}

TCommandLineState &TMainPreview::CommandLine()
{
    return CommandLineState();
}

QString TMainPreview::UnattendedPrintRefusal(int reportCopies)
{
    return ::tabulix::UnattendedPrintRefusal(reportCopies);
}

void TMainPreview::ApplyPrinterOptions()
{
    m_main.ApplyPrinterOptions();
}

void TMainPreview::CloseHost()
{
    m_main.close();
}

QWidget *TMainPreview::HostWindow() const
{
    return &m_main;
}

const TwzReportRepository *TMainPreview::Repository() const
{
    return m_main.CurrentRepository();
}

void TMainPreview::RefreshRepository()
{
    m_main.RefreshBtnClick(nullptr);
}

QList<QImage> TMainPreview::ExportTypeImages() const
{
    return m_main.ExportTypeImages;
}

bool TMainPreview::CloseReportData(TWZReport *report)
{
    if (report != m_main.Report())
        return false;
    m_main.DataSheet().Close();
    return true;
}

// --- the window -------------------------------------------------------------------------

namespace {

bool executeWindow(TPreviewFrm *preview)
{
    if (!preview)
        return false;
    if (!preview->Integrated())
        return preview->exec() == QDialog::Accepted;
    // A window made to export formats out of sight: the user stays where
    // they were.
    if (preview->ExternalExpType == retNone || preview->ExternalExpFileName.isEmpty()) {
        preview->show();
        preview->setFocus();
    }
    preview->FormatReport();
    bool &running = preview->Host().RunFlag();
    const bool formatted = running;
    running = false;
    return formatted;
}

void freeWindow(TPreviewFrm *preview)
{
    if (!preview)
        return;
    try {
        preview->Release();
        // Ignored: freeing the preview never stops the main window.
    } catch (...) {
    }
}

} // namespace

bool TMainPreview::CreateWindow(bool integrated, bool builderEnabled, const QString &printCaption,
                                TwzReportExportType expType, const QString &expFileName)
{
    freeWindow(PreviewFrm());
    m_made.removeAll(nullptr);
    auto *preview = new TPreviewFrm(*this, m_main.Report(), &m_main);
    m_made << preview;
    preview->ExternalExpType = expType;
    preview->ExternalExpFileName = expFileName;
    preview->PrintBtn->setToolTip(printCaption);
    if (integrated) {
        preview->MakeIntegrated(m_main.PreviewPanel);
        preview->RepBuilderBtn->setEnabled(builderEnabled);
        // The report builder closes the preview and opens the design of
        // the report.
        preview->OnDesignRequest = [this] {
            m_main.Guarded([this] {
                m_main.ClosePreview();
                if (m_main.DesignTab() == TDesignTab::ReportBuilder)
                    m_main.DesignPagesChange();
                else
                    m_main.SetDesignTab(TDesignTab::ReportBuilder);
            });
        };
    }
    return true;
}

bool CreateMainPreview(TForm1 &main, bool integrated, bool builderEnabled, const QString &printCaption,
                       TwzReportExportType expType, const QString &expFileName)
{
    return main.MainPreview().CreateWindow(integrated, builderEnabled, printCaption, expType, expFileName);
}

bool ExecuteMainPreview()
{
    return executeWindow(PreviewFrm());
}

void FreeMainPreview()
{
    freeWindow(PreviewFrm());
}

// --- the preview run ------------------------------------------------------------------

void TForm1::RunPreview(TwzReportExportType ExpType, const QString &ExpFileName)
{
    m_mainPreview.Run(ExpType, ExpFileName);
}

void TForm1::ClosePreview()
{
    m_mainPreview.Close();
}

void TMainPreview::Run(TwzReportExportType ExpType, const QString &ExpFileName)
{
    // One run at a time. Its data opens and its pages are formatted with
    // the event loop running, so another request (the Preview page chosen
    // again, the preview command) can arrive inside it. Run there, that one
    // stopped the formatting under way, then refused to format while the
    // stopped one had not returned, and both ended on the Design page with
    // no preview at all. The run under way goes on and shows the report.
    if (m_running)
        return;
    m_running = true;
    const auto endRun = qScopeGuard([this] { m_running = false; });
    TWZReport *report = m_main.Report();
    // An export from the Export page formats the report out of sight: the
    // user stays on the page, which shows the progress.
    const bool exportRun = ExpType != retNone && !ExpFileName.isEmpty();
    // A report that failed to load is not shown in its place: neither an
    // empty one nor what was read of it.
    if (!m_main.FailedReport().isEmpty()) {
        CommandLine().Print = false;
        {
            const QSignalBlocker blocker(m_main.Pages);
            m_main.Pages->setCurrentWidget(m_main.DesignSheet);
        }
        ShowErrorMessage(QStringLiteral("The report was not loaded: \"%1\"").arg(m_main.FailedReport()));
        return;
    }
    const bool isTemplate = !report->Static();
    if (isTemplate) {
        if (!m_main.DataSheet().IsOpen())
            m_main.DataSheet().Open();
        if (!m_main.DataSheet().IsOpen()) {
            CommandLine().Print = false;
            return;
        }
    }
    Close();

    if (!isTemplate && !report->CheckStaticPassword(QString())) {
        bool known = false;
        for (const QString &password : m_main.KnownPreparedReportPasswords)
            if (report->CheckStaticPassword(password)) {
                known = true;
                break;
            }
        if (!known) {
            QString password;
            if (!m_main.AskPreparedReportPassword(
                    [report](const QString &entered) { return report->CheckStaticPassword(entered); }, password)) {
                CommandLine().Print = false;
                return;
            }
            m_main.AddStaticPassword(password);
        }
    }

    if (!exportRun) {
        // Showing the page here is not a request for another run. The
        // separate preview is a window of its own: the main window stays on
        // its Design page instead of an empty Preview page behind it.
        const QSignalBlocker blocker(m_main.Pages);
        m_main.Pages->setCurrentWidget(m_main.Settings.IntegratedPreview ? m_main.PreviewSheet : m_main.DesignSheet);
    }
    TForm1::TPreviewRequest request;
    // Out of sight, inside the Preview page that is not shown.
    request.Integrated = exportRun || m_main.Settings.IntegratedPreview;
    request.BuilderEnabled = isTemplate;
    request.PrintCaption = GetLngText(40736, QStringLiteral("Print"));
    if (!Printer().Printers().isEmpty())
        request.PrintCaption += QStringLiteral(" (") + Printer().PrinterName() + QLatin1Char(')');
    request.ExpType = ExpType;
    request.ExpFileName = ExpFileName;
    m_main.ApplyPageOptions();
    if (const TDeviceMode *mode = Printer().DeviceMode()) {
        TDeviceMode copies = *mode;
        copies.dmCopies = short(copiesToApply(report->ReportOptions()->PrinterCopies()));
        Printer().SetDeviceMode(copies);
    }
    UpdatePrinterPageMetrics();
    if (!m_main.CreatePreviewWindow(request)) {
        CommandLine().Print = false;
        if (!exportRun) {
            const QSignalBlocker blocker(m_main.Pages);
            m_main.Pages->setCurrentWidget(m_main.DesignSheet);
        }
        return;
    }
    if (exportRun) {
        ExportOutOfSight();
        return;
    }

    if (request.Integrated) {
        bool formatted = false;
        try {
            formatted = m_main.ExecutePreviewWindow();
        } catch (...) {
            m_main.PreviewRunning = false;
            m_main.FreePreviewWindow();
            const QSignalBlocker blocker(m_main.Pages);
            m_main.Pages->setCurrentWidget(m_main.DesignSheet);
            throw;
        }
        if (formatted) {
            m_main.PreviewRunning = false;
            m_main.FPreviewFormatted = true;
        } else {
            m_main.PreviewRunning = false;
            m_main.FreePreviewWindow();
            m_main.Pages->setCurrentWidget(m_main.DesignSheet);
        }
        CommandLine().Print = false;
        return;
    }

    bool builder = false;
    try {
        builder = m_main.ExecutePreviewWindow();
    } catch (...) {
        m_main.FreePreviewWindow();
        CommandLine().Print = false;
        throw;
    }
    m_main.FreePreviewWindow();
    CommandLine().Print = false;
    if (builder) {
        m_main.Pages->setCurrentWidget(m_main.DesignSheet);
        m_main.SetDesignTab(TDesignTab::ReportBuilder);
    }
}

void TMainPreview::ExportOutOfSight()
{
    const auto end = qScopeGuard([this] {
        m_main.PreviewRunning = false;
        m_main.FreePreviewWindow();
        CommandLine().Print = false;
    });
    const QPointer<TExpOptionsFrm> page = EmbeddedExportOptions();
    if (TPreviewFrm *preview = PreviewFrm(); preview && page) {
        preview->StatusBar->OnProgressChange = [page](const QString &text, int percent) {
            if (page)
                page->ShowExportProgress(text, percent);
        };
        page->ShowExportProgress(preview->PanelText(0), 0);
        preview->OnExportEnded = [page] {
            if (page)
                page->ExportEnded();
        };
    }
    // Formatted and exported once formatted (RunAfterFormatActions); the
    // result is told in the message box over the main window.
    m_main.ExecutePreviewWindow();
}

void TMainPreview::Close()
{
    m_main.FPreviewFormatted = false;
    if (!m_main.Settings.IntegratedPreview || !m_main.PreviewWindowExists())
        return;
    m_main.PreviewRunning = false;
    m_main.FreePreviewWindow();
    if (m_main.Pages->currentWidget() == m_main.PreviewSheet)
        m_main.Pages->setCurrentWidget(m_main.DesignSheet);
}

bool TForm1::FindStaticPassword(const QString &Password) const
{
    return KnownPreparedReportPasswords.contains(Password);
}

void TForm1::AddStaticPassword(const QString &Password)
{
    if (!FindStaticPassword(Password))
        KnownPreparedReportPasswords << Password;
}

bool TForm1::AskPreparedReportPassword(const std::function<bool(const QString &)> &Check, QString &Password)
{
    // Said above the field, and written by an unattended run in the
    // dialog's place.
    const TWZReport *report = Report();
    const QString file = report ? QFileInfo(report->TemplateFileName()).fileName() : QString();
    QString explanation = QStringLiteral("The prepared report \"%1\" is protected by a password").arg(file);
    explanation += KnownPreparedReportPasswords.isEmpty()
                       ? QStringLiteral(".")
                       : QStringLiteral("; the password given (with /staticpassword= or before) does not open it.");
    return ShowPasswordDialog(Check, Password, explanation, this);
}

// --- printer and paper -------------------------------------------------------------

bool TForm1::SelectPrinter()
{
    TWZReport *report = Report();
    TCommandLineState &commandLine = CommandLineState();
    const bool commandLinePrinter = commandLine.PreviewRunning && !commandLine.PrinterName.isEmpty();
    if (!report->ReportOptions()->SelectPrinter() && !commandLinePrinter)
        return true;
    const QString wanted = commandLinePrinter ? commandLine.PrinterName : report->ReportOptions()->PrinterName();
    int index = -1;
    const bool useDefault = IsDefaultPrinterName(wanted);
    bool chosen = true;
    if (!useDefault) {
        const QStringList printers = Printer().Printers();
        index = int(printers.indexOf(wanted));
        if (index < 0 && commandLinePrinter && UnattendedPrintPending()) {
            // Nobody is there to pick another: the print is refused before
            // it goes out (UnattendedPrintRefusal).
            chosen = false;
        } else if (index < 0) {
            const QString message = GetLngText(59, QStringLiteral("Printer %s not found."))
                                        .replace(QLatin1String("%s"), wanted)
                                    + QLatin1Char(' ')
                                    + GetLngText(60, QStringLiteral("Select the printer from the list:"));
            chosen = ShowPrinterPickList(GetLngText(20451, QStringLiteral("Parameter Request")), message, printers,
                                         index)
                     && index >= 0 && index < printers.size();
        }
    }
    if (chosen)
        Printer().SetPrinterIndex(index);
    if (!commandLine.Print)
        commandLine.PrinterName.clear();
    return chosen;
}

bool TForm1::ShowPrinterPickList(const QString &Caption, const QString &Message, const QStringList &Printers,
                                 int &Index)
{
    QString picked;
    return ShowGetFileDialog(picked, Index, Caption, QString(), Message, this, &Printers);
}

void TForm1::ApplyPrinterOptions()
{
    SelectPrinter();
    TWZReport *report = Report();
    TCommandLineState &commandLine = CommandLineState();
    const bool running = commandLine.PreviewRunning;
    const int copies = CommandLineCopiesOr(report->ReportOptions()->PrinterCopies());
    if (const TDeviceMode *mode = Printer().DeviceMode()) {
        TDeviceMode changed = *mode;
        changed.dmCopies = short(copiesToApply(copies));
        Printer().SetDeviceMode(changed);
    }
    const QString paperSource = running ? commandLine.PaperSource : QString();
    const int duplex = running && commandLine.DuplexMode >= 1 ? commandLine.DuplexMode : -1;
    report->ApplyPrinterSettings(duplex, paperSource);
    commandLine.DuplexMode = 0;
    commandLine.PaperSource.clear();
}

bool TForm1::ApplyPageOptions()
{
    const bool chosen = SelectPrinter();
    TCommandLineState &commandLine = CommandLineState();
    // The printer is shared: a report that names no paper must not print on
    // the paper the report before it set.
    SetUsersPrinterPaper();
    Report()->ApplyPageSettings(commandLine.PreviewRunning ? commandLine.PaperSize : QString());
    commandLine.PaperSize.clear();
    return chosen;
}

} // namespace tabulix
