/*
 * Shows the current printer's settings as plain text and changes none of them. ShowPrinterSettings
 * first makes sure a printer exists, then creates the form, has Fill() read the shared Printer()
 * once and runs it modally. The values are a snapshot: they do not follow later changes while the
 * box is open.
 */
#include "app/dialogs/PrnSettings.h"

#include "app/services/DialogKit.h"
#include "app/services/myutils.h"
#include "platform/graphics/Printer.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/foundation/wzPrinterUtils.h"
#include "wzreport/engine/wzEngineUtils.h"

#include <QLabel>
#include <QPointer>

namespace tabulix {

namespace {

constexpr int kWidth = 438;
constexpr int kHeight = 207;
constexpr int kValueLeft = 104;

} // namespace

TPrnSettingsFrm::TPrnSettingsFrm(QWidget *owner) : QDialog(VisibleOwner(owner), kDialogFlags)
{
    setModal(true);
    setWindowTitle(GetLngText(40004, QStringLiteral("Printer")));
    setFixedSize(kWidth, kHeight);

    // Each row holds the addresses of two label members, so one loop creates the caption and the
    // value and stores both.
    const struct {
        QLabel **name;
        QLabel **value;
        int id;
        const char *text;
        int top;
    } rows[] = {
        {&Label1, &Label2, 40004, "Printer", 8},
        {&Label3, &Label4, 40041, "Paper size", 32},
        {&Label5, &Label6, 40039, "Orientation", 48},
        {&Label7, &Label8, 40014, "Paper source", 64},
        {&Label9, &Label10, 40013, "Duplex mode", 80},
    };
    // Counts on twice per row so that object names match the members: the first row gives Label1
    // and Label2, the fifth Label9 and Label10.
    int number = 1;
    for (const auto &row : rows) {
        *row.name = MakeLabel(this, GetLngText(row.id, QString::fromLatin1(row.text)) + u':', 8, row.top);
        (*row.name)->setObjectName(QStringLiteral("Label%1").arg(number++));
        *row.value = MakeLabel(this, QString(), kValueLeft, row.top);
        (*row.value)->setObjectName(QStringLiteral("Label%1").arg(number++));
        (*row.value)->setTextFormat(Qt::PlainText);
        (*row.value)->setFixedWidth(kWidth - kValueLeft - 8);
    }

    // Centred at (438 - 88) / 2 = 175. The only button is both the default and the cancel button,
    // and its result is not read.
    CancelBtn = MakeDialogButton(this, QStringLiteral("OK"), mrCancel, (kWidth - 88) / 2, kHeight - 8 - 28);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setDefault(true);
    CancelBtn->SetCancel(true);
    ApplyFormStyle(this);
}

void TPrnSettingsFrm::Fill()
{
    THourglass hourglass;
    TPrinter &printer = Printer();
    Label2->setText(printer.PrinterName());
    // Reads, for example, "A4 (4960 x 7016 pixels)"; the size depends on the printer's resolution
    // as well as on the paper.
    Label4->setText(GetPrinterPaperName() + QStringLiteral(" (") + QString::number(printer.PageWidth()) +
                    QStringLiteral(" x ") + QString::number(printer.PageHeight()) + QStringLiteral(" pixels)"));
    const TDeviceMode *mode = printer.DeviceMode();
    // A printer without a device mode is shown as Portrait.
    Label6->setText(mode && mode->dmOrientation == DMORIENT_LANDSCAPE
                        ? GetLngText(40085, QStringLiteral("Landscape"))
                        : GetLngText(40084, QStringLiteral("Portrait")));
    Label8->setText(GetPrinterBinName());
    // The duplex mode is read only when the printer supports duplex; otherwise the message takes
    // its place.
    Label10->setText(PrinterSupportsDuplex()
                         ? DuplexModeName(DuplexModeToInt(GetPrinterDuplexMode()))
                         : GetLngText(40797, QStringLiteral("This function is not supported by the printer")));
}

void ShowPrinterSettings(QWidget *Owner)
{
    if (Printer().Printers().isEmpty()) {
        ShowErrorMessage(GetLngText(78, QStringLiteral("There is no printer currently selected.")));
        return;
    }
    ExecuteDialog(QStringLiteral("PrinterSettings"), [&] {
        QPointer<TPrnSettingsFrm> dialog = new TPrnSettingsFrm(Owner);
        TDialogDeleter guard(dialog);
        // The labels are created with empty values, so this has to come before exec().
        dialog->Fill();
        CenterFormOnOwner(dialog);
        dialog->exec();
        // There is nothing to decide, so the answer is the same however the box was closed.
        return int(IDOK);
    });
}

} // namespace tabulix
