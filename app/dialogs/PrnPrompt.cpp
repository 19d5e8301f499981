/*
 * Asks whether a changed printer may reformat the report, and undoes the change when the answer is
 * no. A TPrinterChoice taken with Current() before the change is the undo record: Changed()
 * compares it with the shared Printer(), and ConfirmPrinterChange writes it back through Restore()
 * on any answer but IDOK. The warnings are worked out against whichever printer is current, so
 * they have to be collected while the new one is still selected. The box starts with only the
 * question and is laid out again by FitToContent whenever its parts change.
 */
#include "app/dialogs/PrnPrompt.h"

#include "app/services/DialogKit.h"
#include "app/services/myutils.h"
#include "platform/graphics/Colors.h"
#include "wzcommon/controls/wzButton.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportOptions.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>

namespace tabulix {

namespace {

constexpr int kWidth = 440;
// Only a starting height; FitToContent replaces it with one worked out from what is shown.
constexpr int kHeight = 189;
// Used both to size the labels and to measure their wrapped text; the two must agree or lines get
// cut off.
constexpr int kLabelWidth = 425;
constexpr int kLabelHeight = 41;
// Between the lines of content and above the buttons.
constexpr int kGap = 8;

} // namespace

TPrnPromptFrm::TPrnPromptFrm(QWidget *owner) : QDialog(VisibleOwner(owner), kDialogFlags)
{
    setModal(true);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setAutoFillBackground(true);
    SetBackgroundColor(this, clBtnHighlight);
    setWindowTitle(GetLngText(40800, QStringLiteral("Printer was changed")));
    setFixedSize(kWidth, kHeight);

    Label1 = MakeMessageLabel(this, QStringLiteral("Label1"));
    Label1->setGeometry(8, 8, kLabelWidth, kLabelHeight);
    Label1->setText(
        GetLngText(58,
                   QStringLiteral("Changing printer or its properties will cause the report reformatting. Continue?")));

    ChkApplySettings = new QCheckBox(GetLngText(40776, QStringLiteral("Apply report settings to the new printer")),
                                     this);
    ChkApplySettings->setObjectName(QStringLiteral("ChkApplySettings"));
    ChkApplySettings->move(8, 56);
    ChkApplySettings->adjustSize();
    // Hidden explicitly, as is Label2 below, because FitToContent gives no room to parts that are
    // hidden.
    ChkApplySettings->hide();

    Label2 = MakeMessageLabel(this, QStringLiteral("Label2"));
    Label2->setGeometry(7, 80, kLabelWidth, kLabelHeight);
    Label2->hide();

    // 189 - 8 - 28 = 153, kept until FitToContent moves the buttons. Their x stays as set here:
    // 248 for OK and 344 for Cancel.
    const int buttonTop = kHeight - 8 - 28;
    OKBtn = MakeDialogButton(this, QStringLiteral("OK"), mrOk, kWidth - 2 * (88 + 8), buttonTop);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = MakeDialogButton(this, GetLngText(1, QStringLiteral("Cancel")), mrCancel, kWidth - 88 - 8, buttonTop);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->SetCancel(true);

    setTabOrder(ChkApplySettings, OKBtn);
    setTabOrder(OKBtn, CancelBtn);
    ApplyFormStyle(this);
    FitToContent();
}

void TPrnPromptFrm::ShowWarnings(const QString &Lines)
{
    // Replaces the earlier text, so a second call shows only its own lines.
    Label2->setText(GetLngText(157, QStringLiteral("Warning:")) + u'\n' + Lines);
    Label2->show();
    FitToContent();
}

void TPrnPromptFrm::FitToContent()
{
    // The box is as tall as what it shows: the question, the check box and
    // the warnings when they are shown, and the buttons; every line stays
    // readable and no empty band is left above the buttons.
    const auto textHeight = [](QLabel *label) {
        // Qt gives -1 when a widget's height does not depend on its width, so one line of the font
        // is the least height used.
        return std::max(label->heightForWidth(kLabelWidth), label->fontMetrics().height());
    };
    Label1->resize(kLabelWidth, textHeight(Label1));
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. A label at 8 that is 26
    // high has bottom 33, and the next part starts at 33 + 1 + 8 = 42.
    int top = Label1->geometry().bottom() + 1 + kGap;
    // isHidden() and not isVisible(): before the dialog is on screen no child is visible, but only
    // those hidden by a call count as hidden.
    if (!ChkApplySettings->isHidden()) {
        ChkApplySettings->move(8, top);
        top = ChkApplySettings->geometry().bottom() + 1 + kGap;
    }
    if (!Label2->isHidden()) {
        Label2->setGeometry(7, top, kLabelWidth, textHeight(Label2));
        top = Label2->geometry().bottom() + 1 + kGap;
    }
    // top already includes one gap, so the buttons stand two gaps, 16 pixels, below the last part.
    const int buttonTop = top + kGap;
    OKBtn->move(OKBtn->x(), buttonTop);
    CancelBtn->move(CancelBtn->x(), buttonTop);
    setFixedSize(kWidth, buttonTop + OKBtn->height() + 8);
}

void TPrnPromptFrm::showEvent(QShowEvent *event)
{
    // The caller shows the check box and the warnings after creation.
    FitToContent();
    QDialog::showEvent(event);
}

TPrinterChoice TPrinterChoice::Current()
{
    // Without a device mode the defaults stay: portrait, one copy and HasMode false.
    TPrinterChoice choice;
    TPrinter &printer = Printer();
    choice.Name = printer.PrinterName();
    choice.PageWidth = printer.PageWidth();
    choice.PageHeight = printer.PageHeight();
    if (const TDeviceMode *mode = printer.DeviceMode()) {
        choice.Mode = *mode;
        choice.HasMode = true;
        choice.Orientation = mode->dmOrientation;
        choice.Copies = mode->dmCopies;
    }
    return choice;
}

bool TPrinterChoice::Changed() const
{
    // Copies are not compared, so a different number of copies alone does not count as a change.
    const TPrinterChoice now = Current();
    return now.Name != Name || now.PageHeight != PageHeight || now.PageWidth != PageWidth
           || now.Orientation != Orientation;
}

void TPrinterChoice::Restore() const
{
    TPrinter &printer = Printer();
    // Looked up by name because the saved choice holds no index; -1 leaves the current printer
    // alone.
    const int index = printer.Printers().indexOf(Name);
    if (index < 0)
        return;
    // Selected first, so that the device mode tested and set below is the one of this printer.
    printer.SetPrinterIndex(index);
    if (!HasMode || !printer.DeviceMode())
        return;
    // The whole job setting comes back, so the pages already formatted for
    // this printer still fit its paper; copies and orientation are part of it.
    TDeviceMode mode = Mode;
    // Copies and Orientation are laid over the saved mode. Their dmFields bits mark both members
    // as set; a driver may ignore a member whose bit is missing.
    mode.dmCopies = Copies;
    mode.dmOrientation = Orientation;
    mode.dmFields |= DM_COPIES | DM_ORIENTATION;
    printer.SetDeviceMode(mode);
}

QString PrinterSettingsWarnings(const QString &PaperSizeName, const QString &PaperSourceName, TDuplexMode DuplexMode)
{
    QStringList lines;
    // Receives the number found by the lookups; only whether they succeed matters here.
    int number = 0;
    if (!PaperSizeName.isEmpty() && !FindPrinterPaperByName(PaperSizeName, number))
        lines << GetLngText(40798, QStringLiteral("Paper size '%s' is not supported by the printer"))
                     .replace(QLatin1String("%s"), PaperSizeName);
    if (!PaperSourceName.isEmpty() && !FindPrinterBinByName(PaperSourceName, number))
        lines << GetLngText(40799, QStringLiteral("Paper source '%s' is not supported by the printer"))
                     .replace(QLatin1String("%s"), PaperSourceName);
    if (DuplexMode != dpmNone && !PrinterSupportsDuplex())
        lines << GetLngText(40013, QStringLiteral("Duplex mode")) + QStringLiteral(": ")
                     + GetLngText(40797, QStringLiteral("This function is not supported by the printer"));
    // Each line becomes, for example, "  Paper size 'A4' is not supported by the printer." With no
    // lines the join gives an empty string, which ConfirmPrinterChange takes as nothing to warn
    // about.
    for (QString &line : lines)
        line = QStringLiteral("  ") + line + u'.';
    return lines.join(u'\n');
}

QString ReportPrinterWarnings(const TWZReport &Report)
{
    return PrinterSettingsWarnings(Report.PageOptions()->PaperSizeName(), Report.ReportOptions()->PaperSourceName(),
                                   Report.ReportOptions()->DuplexMode());
}

bool ConfirmPrinterChange(QWidget *Owner, const TPrinterChoice &Previous, const TWZReport *Report, bool &ApplySettings)
{
    // Decided by name alone: a new page size or orientation on the same printer brings the
    // question without check box or warnings.
    const bool otherPrinter = Printer().PrinterName() != Previous.Name;
    // A handler answering in the dialog's place leaves the check box as it
    // starts: checked for another printer.
    ApplySettings = otherPrinter;
    const int answer = ExecuteDialog(QStringLiteral("PrinterChange"), [&] {
        // Turns null if the dialog is destroyed while exec() runs, which is why it is tested
        // before the check box is read.
        QPointer<TPrnPromptFrm> dialog = new TPrnPromptFrm(Owner);
        TDialogDeleter guard(dialog);
        if (otherPrinter) {
            dialog->ChkApplySettings->setChecked(true);
            dialog->ChkApplySettings->show();
            if (Report) {
                QString warnings;
                {
                    // The inner block ends the hourglass before the dialog waits for the user.
                    THourglass hourglass;
                    warnings = ReportPrinterWarnings(*Report);
                }
                if (!warnings.isEmpty())
                    dialog->ShowWarnings(warnings);
            }
        }
        CenterFormOnOwner(dialog);
        const int result = dialog->exec();
        if (!dialog || result != mrOk)
            return int(IDCANCEL);
        ApplySettings = otherPrinter && dialog->ChkApplySettings->isChecked();
        return int(IDOK);
    });
    // Covers an answer given in the dialog's place as well, so the starting value of ApplySettings
    // is cleared again here.
    if (answer != IDOK) {
        ApplySettings = false;
        Previous.Restore();
        return false;
    }
    return true;
}

} // namespace tabulix
