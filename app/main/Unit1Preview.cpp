// The preview run: the report's data opened, a prepared report's password
// asked once per run, the printer and paper of the report or of the command
// line applied, and the preview window shown inside the Preview page or as
// a window of its own.
#include "app/main/Unit1.h"

#include "app/main/cmdline/CommandLine.h"
#include "app/main/myutils.h"
#include "platform/graphics/Printer.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/foundation/wzPrinterUtils.h"
#include "wzreport/engine/wzReportOptions.h"

#include <QAction>
#include <QInputDialog>
#include <QLineEdit>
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

void TForm1::RunPreview(TwzReportExportType ExpType, const QString &ExpFileName)
{
    TWZReport *report = Report();
    const bool isTemplate = !report->Static();
    if (isTemplate) {
        if (!IsDataOpen())
            OpenDS();
        if (!IsDataOpen()) {
            CommandLineState().Print = false;
            return;
        }
    }
    ClosePreview();

    if (!isTemplate && !report->CheckStaticPassword(QString())) {
        bool known = false;
        for (const QString &password : KnownPreparedReportPasswords)
            if (report->CheckStaticPassword(password)) {
                known = true;
                break;
            }
        if (!known) {
            QString password;
            if (!AskPreparedReportPassword(
                    [report](const QString &entered) { return report->CheckStaticPassword(entered); }, password)) {
                CommandLineState().Print = false;
                return;
            }
            AddStaticPassword(password);
        }
    }

    {
        // Showing the page here is not a request for another run.
        const QSignalBlocker blocker(Pages);
        Pages->setCurrentWidget(PreviewSheet);
    }
    TPreviewRequest request;
    request.Integrated = Settings.IntegratedPreview;
    request.BuilderEnabled = isTemplate;
    request.PrintCaption = GetLngText(40736, QStringLiteral("Print"));
    if (!Printer().Printers().isEmpty())
        request.PrintCaption += QStringLiteral(" (") + Printer().PrinterName() + QLatin1Char(')');
    request.ExpType = ExpType;
    request.ExpFileName = ExpFileName;
    ApplyPageOptions();
    if (const TDeviceMode *mode = Printer().DeviceMode()) {
        TDeviceMode copies = *mode;
        copies.dmCopies = short(copiesToApply(report->ReportOptions()->PrinterCopies()));
        Printer().SetDeviceMode(copies);
    }
    UpdatePrinterPageMetrics();
    if (!CreatePreviewWindow(request)) {
        CommandLineState().Print = false;
        const QSignalBlocker blocker(Pages);
        Pages->setCurrentWidget(DesignSheet);
        return;
    }

    if (request.Integrated) {
        bool formatted = false;
        try {
            formatted = ExecutePreviewWindow();
        } catch (...) {
            PreviewRunning = false;
            FreePreviewWindow();
            const QSignalBlocker blocker(Pages);
            Pages->setCurrentWidget(DesignSheet);
            throw;
        }
        if (formatted) {
            PreviewRunning = false;
            FPreviewFormatted = true;
        } else {
            PreviewRunning = false;
            FreePreviewWindow();
            Pages->setCurrentWidget(DesignSheet);
        }
        CommandLineState().Print = false;
        return;
    }

    bool builder = false;
    try {
        builder = ExecutePreviewWindow();
    } catch (...) {
        FreePreviewWindow();
        CommandLineState().Print = false;
        throw;
    }
    FreePreviewWindow();
    CommandLineState().Print = false;
    if (builder) {
        Pages->setCurrentWidget(DesignSheet);
        SetDesignTab(3);
    }
}

void TForm1::ClosePreview()
{
    FPreviewFormatted = false;
    if (!Settings.IntegratedPreview || !PreviewWindowExists())
        return;
    PreviewRunning = false;
    FreePreviewWindow();
    if (Pages->currentWidget() == PreviewSheet)
        Pages->setCurrentWidget(DesignSheet);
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
    QString typed;
    const QString question = GetLngText(20004, QStringLiteral("Password:"));
    const int answer = ExecuteDialog(QStringLiteral("Password"), [&] {
        for (;;) {
            bool ok = false;
            typed = QInputDialog::getText(this, GetLngText(20007, QStringLiteral("Password")),
                                          question, QLineEdit::Password,
                                          QString(), &ok);
            if (!ok)
                return IDCANCEL;
            if (Check(typed))
                return IDOK;
            ShowErrorMessage(GetLngText(171, QStringLiteral("Incorrect password.")));
        }
    }, question);
    // An answer without a typed password (an unattended run) opens nothing.
    if (answer != IDOK || !Check(typed))
        return false;
    Password = typed;
    return true;
}

// --- printer and paper -------------------------------------------------------------

void TForm1::SelectPrinter()
{
    TWZReport *report = Report();
    TCommandLineState &commandLine = CommandLineState();
    const bool commandLinePrinter = commandLine.PreviewRunning && !commandLine.PrinterName.isEmpty();
    if (!report->ReportOptions()->SelectPrinter() && !commandLinePrinter)
        return;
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
            const QString message =
                GetLngText(59, QStringLiteral("Printer %s not found.")).replace(QLatin1String("%s"), wanted)
                + QLatin1Char(' ') + GetLngText(60, QStringLiteral("Select the printer from the list:"));
            chosen = ShowPrinterPickList(GetLngText(20451, QStringLiteral("Parameter Request")), message, printers,
                                         index)
                     && index >= 0 && index < printers.size();
        }
    }
    if (chosen)
        Printer().SetPrinterIndex(index);
    if (!commandLine.Print)
        commandLine.PrinterName.clear();
}

bool TForm1::ShowPrinterPickList(const QString &Caption, const QString &Message, const QStringList &Printers,
                                 int &Index)
{
    QString picked;
    const int answer = ExecuteDialog(QStringLiteral("PickList"), [&] {
        bool ok = false;
        picked = QInputDialog::getItem(this, Caption, Message, Printers, 0, false, &ok);
        return ok ? IDOK : IDCANCEL;
    }, Message);
    if (answer != IDOK || !Printers.contains(picked))
        return false;
    Index = int(Printers.indexOf(picked));
    return true;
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

void TForm1::ApplyPageOptions()
{
    SelectPrinter();
    TCommandLineState &commandLine = CommandLineState();
    Report()->ApplyPageSettings(commandLine.PreviewRunning ? commandLine.PaperSize : QString());
    commandLine.PaperSize.clear();
}

} // namespace tabulix
