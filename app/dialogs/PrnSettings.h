#pragma once

// What the current printer will print with: its paper and the size of the
// printable page in pixels, orientation, paper source and duplex mode.

#include <QDialog>

class QLabel;

namespace tabulix {

class TWZButton;

class TPrnSettingsFrm : public QDialog {
    Q_OBJECT
public:
    explicit TPrnSettingsFrm(QWidget *owner = nullptr);

    // Fills the values from the current printer.
    void Fill();

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label7 = nullptr;
    QLabel *Label8 = nullptr;
    QLabel *Label9 = nullptr;
    QLabel *Label10 = nullptr;
    TWZButton *CancelBtn = nullptr;
};

// Shows the current printer's settings modally; without an installed
// printer the user is told there is none instead.
void ShowPrinterSettings(QWidget *Owner);

} // namespace tabulix
