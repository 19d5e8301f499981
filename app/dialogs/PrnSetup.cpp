/*
 * Lets the user pick printer, paper, source and orientation, and writes them to the shared
 * Printer() only after OK. RunPrinterSetupDialog calls Fill(), runs the dialog and then calls
 * Apply(). Meanwhile PrinterChange() lists another printer's papers and sources by index without
 * selecting it, so Cancel has nothing to undo. The paper and source items carry the printer's own
 * numbers as item data, and those numbers are what Apply() sets.
 */
#include "app/dialogs/PrnSetup.h"

#include "app/services/DialogKit.h"
#include "app/services/myutils.h"
#include "platform/graphics/Printer.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/foundation/wzPrinterUtils.h"
#include "wzreport/engine/wzEngineUtils.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>

namespace tabulix {

namespace prnsetup {

constexpr int kWidth = 440;
constexpr int kHeight = 214;
constexpr int kBoxLeft = 104;
constexpr int kBoxWidth = 190;

QComboBox *box(QWidget *parent, const char *name, int top)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setGeometry(kBoxLeft, top, kBoxWidth, 23);
    return combo;
}

// The item holding the number, or -1.
int indexOfNumber(const QComboBox *combo, int number)
{
    // Setting a combo box to index -1 leaves it without a selection, and Apply() then skips that
    // setting.
    return combo->findData(number);
}

} // namespace prnsetup

TPrnSetupFrm::TPrnSetupFrm(QWidget *owner) : QDialog(VisibleOwner(owner), kDialogFlags)
{
    setModal(true);
    setWindowTitle(QStringLiteral("Printer Setup"));
    setFixedSize(prnsetup::kWidth, prnsetup::kHeight);

    // One row for each labelled combo box, with the addresses of the members to fill.
    const struct {
        QLabel **label;
        QComboBox **combo;
        const char *name;
        int id;
        const char *text;
        int top;
    } rows[] = {
        {&Label1, &PrinterCombo, "PrinterCombo", 40004, "Printer", 12},
        {&Label2, &PaperCombo, "PaperCombo", 40041, "Paper size", 44},
        {&Label3, &SourceCombo, "SourceCombo", 40014, "Paper source", 76},
    };
    int number = 1;
    for (const auto &row : rows) {
        *row.combo = prnsetup::box(this, row.name, row.top);
        *row.label = MakeLabel(this, GetLngText(row.id, QString::fromLatin1(row.text)) + u':', 8, row.top + 4);
        (*row.label)->setObjectName(QStringLiteral("Label%1").arg(number++));
        (*row.label)->setBuddy(*row.combo);
    }
    // activated comes only from the user's choice, unlike currentIndexChanged, so the
    // setCurrentIndex() in Fill() does not start PrinterChange().
    connect(PrinterCombo, &QComboBox::activated, this, [this](int) { CallHandler([this] { PrinterChange(); }); });

    OrientationGrp = new QGroupBox(GetLngText(40039, QStringLiteral("Orientation")), this);
    OrientationGrp->setObjectName(QStringLiteral("OrientationGrp"));
    // Starts at 104 + 190 + 12 = 306 and is 440 - 104 - 190 - 20 = 126 wide, so it ends at 432, 8
    // pixels from the right edge.
    OrientationGrp->setGeometry(prnsetup::kBoxLeft + prnsetup::kBoxWidth + 12, 8,
                                prnsetup::kWidth - prnsetup::kBoxLeft - prnsetup::kBoxWidth - 20, 91);
    // Both radio buttons have the group box as parent, which makes them exclude each other.
    PortraitBtn = new QRadioButton(GetLngText(40084, QStringLiteral("Portrait")), OrientationGrp);
    PortraitBtn->setObjectName(QStringLiteral("PortraitBtn"));
    PortraitBtn->setGeometry(10, 26, OrientationGrp->width() - 16, 20);
    LandscapeBtn = new QRadioButton(GetLngText(40085, QStringLiteral("Landscape")), OrientationGrp);
    LandscapeBtn->setObjectName(QStringLiteral("LandscapeBtn"));
    LandscapeBtn->setGeometry(10, 56, OrientationGrp->width() - 16, 20);
    PortraitBtn->setChecked(true);

    const int buttonTop = prnsetup::kHeight - 8 - 28;
    OKBtn = MakeDialogButton(this, QStringLiteral("OK"), mrOk, prnsetup::kWidth - 2 * (88 + 8), buttonTop);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = MakeDialogButton(this, GetLngText(1, QStringLiteral("Cancel")), mrCancel, prnsetup::kWidth - 88 - 8,
                                 buttonTop);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->SetCancel(true);

    setTabOrder(PrinterCombo, PaperCombo);
    setTabOrder(PaperCombo, SourceCombo);
    setTabOrder(SourceCombo, PortraitBtn);
    setTabOrder(PortraitBtn, LandscapeBtn);
    setTabOrder(LandscapeBtn, OKBtn);
    setTabOrder(OKBtn, CancelBtn);
    ApplyFormStyle(this);
}

void TPrnSetupFrm::Fill()
{
    THourglass hourglass;
    TPrinter &printer = Printer();
    // The lists are cleared before filling, so a repeated call does not double the items.
    PrinterCombo->clear();
    PrinterCombo->addItems(printer.Printers());
    // Items stand in the order of Printers(), so a combo index is also a printer index;
    // PrinterChange() and Apply() rely on this, and sorting the list would break them.
    PrinterCombo->setCurrentIndex(printer.PrinterIndex());
    PaperCombo->clear();
    for (const TPrinterPaper &paper : printer.Papers())
        PaperCombo->addItem(paper.name, paper.number);
    // If the current paper is not in the list, nothing is selected.
    PaperCombo->setCurrentIndex(prnsetup::indexOfNumber(PaperCombo, GetPrinterPaperSize()));
    SourceCombo->clear();
    for (const TPrinterBin &bin : printer.Bins())
        SourceCombo->addItem(bin.name, bin.number);
    SourceCombo->setCurrentIndex(prnsetup::indexOfNumber(SourceCombo, GetPrinterBin()));
    SourceCombo->setEnabled(SourceCombo->count() > 0);
    // Without a device mode Portrait is checked.
    const TDeviceMode *mode = printer.DeviceMode();
    (mode && mode->dmOrientation == DMORIENT_LANDSCAPE ? LandscapeBtn : PortraitBtn)->setChecked(true);
}

void TPrnSetupFrm::PrinterChange()
{
    const int index = PrinterCombo->currentIndex();
    if (index < 0)
        return;
    THourglass hourglass;
    TPrinter &printer = Printer();
    // Both names must be read before the lists are cleared, or there would be nothing left to
    // match.
    const QString paperName = PaperCombo->currentText();
    const QString sourceName = SourceCombo->currentText();
    // Asked by name from the backend, because this printer is not the current one yet.
    const TDeviceMode defaults = printer.backend().defaultDeviceMode(printer.Printers().at(index));
    PaperCombo->clear();
    for (const TPrinterPaper &paper : printer.Papers(index))
        PaperCombo->addItem(paper.name, paper.number);
    // Matched by name, since two printers can give the same paper different numbers. If "A4" was
    // chosen and the new printer lists an "A4", that item is selected whatever its number;
    // otherwise the new printer's default paper is. The source below works the same way, and the
    // orientation is left as chosen.
    const int paper = PaperCombo->findText(paperName);
    PaperCombo->setCurrentIndex(paper >= 0 ? paper : prnsetup::indexOfNumber(PaperCombo, defaults.dmPaperSize));
    SourceCombo->clear();
    for (const TPrinterBin &bin : printer.Bins(index))
        SourceCombo->addItem(bin.name, bin.number);
    const int source = SourceCombo->findText(sourceName);
    SourceCombo->setCurrentIndex(source >= 0 ? source : prnsetup::indexOfNumber(SourceCombo, defaults.dmDefaultSource));
    // A printer that reports no sources leaves the list empty and disabled.
    SourceCombo->setEnabled(SourceCombo->count() > 0);
}

void TPrnSetupFrm::Apply() const
{
    TPrinter &printer = Printer();
    const int index = PrinterCombo->currentIndex();
    // The printer is switched first, since all settings below go to the current printer. One that
    // is already current is not selected again.
    if (index >= 0 && index != printer.PrinterIndex())
        printer.SetPrinterIndex(index);
    // Without a device mode only the choice of printer takes effect.
    if (!printer.DeviceMode())
        return;
    if (PaperCombo->currentIndex() >= 0) {
        SetPrinterPaperSize(PaperCombo->currentData().toInt());
        // Reports that name no paper print on this one from now on.
        printer.SetChosenPaper(PaperCombo->currentData().toInt());
    }
    if (SourceCombo->currentIndex() >= 0)
        SetPrinterBin(SourceCombo->currentData().toInt());
    // Copied only after paper and source are set. The whole mode is written back below, so an
    // earlier copy would bring their old values back.
    TDeviceMode mode = *printer.DeviceMode();
    mode.dmOrientation = LandscapeBtn->isChecked() ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    // Marks the orientation member as set in the mode.
    mode.dmFields |= DM_ORIENTATION;
    printer.SetDeviceMode(mode);
}

bool RunPrinterSetupDialog(QWidget *Owner)
{
    if (Printer().Printers().isEmpty()) {
        ShowErrorMessage(GetLngText(78, QStringLiteral("There is no printer currently selected.")));
        return false;
    }
    QPointer<TPrnSetupFrm> dialog = new TPrnSetupFrm(Owner);
    TDialogDeleter guard(dialog);
    dialog->Fill();
    CenterFormOnOwner(dialog);
    // exec() must run before the pointer is tested, because the dialog can be destroyed while it
    // is open.
    if (dialog->exec() != mrOk || !dialog)
        return false;
    dialog->Apply();
    return true;
}

} // namespace tabulix
