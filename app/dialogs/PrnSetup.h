#pragma once

// Printer setup: which printer the reports go to, its paper size and
// source, and the orientation. Nothing is printed here; OK makes the
// choice the current printer's settings.

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;

namespace tabulix {

class TWZButton;

class TPrnSetupFrm : public QDialog {
    Q_OBJECT
public:
    explicit TPrnSetupFrm(QWidget *owner = nullptr);

    // Shows the current printer with its paper, source and orientation.
    void Fill();
    // Makes the choice the current printer's settings.
    void Apply() const;

    QLabel *Label1 = nullptr;
    QComboBox *PrinterCombo = nullptr;
    QLabel *Label2 = nullptr;
    QComboBox *PaperCombo = nullptr;
    QLabel *Label3 = nullptr;
    QComboBox *SourceCombo = nullptr;
    QGroupBox *OrientationGrp = nullptr;
    QRadioButton *PortraitBtn = nullptr;
    QRadioButton *LandscapeBtn = nullptr;
    TWZButton *OKBtn = nullptr;
    TWZButton *CancelBtn = nullptr;

private:
    // Lists the papers and sources of the printer chosen, keeping the paper
    // and source of those names where it has them, else its own defaults.
    void PrinterChange();
};

// Printer setup over the owner; true when the user chose with OK. Without
// an installed printer the user is told there is none instead.
bool RunPrinterSetupDialog(QWidget *Owner);

} // namespace tabulix
