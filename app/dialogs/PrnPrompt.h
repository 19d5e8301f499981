#pragma once

// The question asked when the user picked another printer, page size or
// orientation in the print dialog: the report is formatted again for it, or
// the printer chosen before comes back.

#include "wzcommon/foundation/wzPrinterUtils.h"

#include "platform/graphics/Printer.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;

namespace tabulix {

class TWZButton;
class TWZReport;

class TPrnPromptFrm : public QDialog {
    Q_OBJECT
public:
    explicit TPrnPromptFrm(QWidget *owner = nullptr);

    // Shows the warnings under the question as "Warning:" and the lines;
    // the label and the window grow when the lines need more room.
    void ShowWarnings(const QString &Lines);
    // Places what shows one below the other and sizes the box to it.
    void FitToContent();

    QLabel *Label1 = nullptr;
    QCheckBox *ChkApplySettings = nullptr;
    QLabel *Label2 = nullptr;
    TWZButton *OKBtn = nullptr;
    TWZButton *CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};

// The printer as it was before the print dialog: which one, the size of its
// printable page in pixels, its orientation and copies, and the rest of its
// settings for the next job.
struct TPrinterChoice {
    QString Name;
    int PageWidth = 0;
    int PageHeight = 0;
    short Orientation = DMORIENT_PORTRAIT;
    short Copies = 1;
    TDeviceMode Mode;
    bool HasMode = false;

    // The current printer.
    static TPrinterChoice Current();
    // Whether the current printer differs from this one by name, page
    // width or height in pixels, or orientation.
    bool Changed() const;
    // Makes this printer current again, found by name, with the settings
    // it had; nothing happens when it is no longer installed.
    void Restore() const;
};

// The report's printer settings that the current printer cannot take, one
// line each, indented by two blanks and ended with "."; empty when it takes
// them all.
QString PrinterSettingsWarnings(const QString &PaperSizeName, const QString &PaperSourceName, TDuplexMode DuplexMode);
// The same for a report's own page and printer options.
QString ReportPrinterWarnings(const TWZReport &Report);

// Asks whether to go on with the printer now current, which differs from
// Previous. When it is another printer, the check box "Apply report settings
// to the new printer" is shown and checked, and the report's settings that
// it cannot take are listed. On OK ApplySettings tells whether the box was
// checked; on Cancel the previous printer, copies and orientation come back
// and false is returned. The caller keeps its window out of the stay-on-top
// band meanwhile.
bool ConfirmPrinterChange(QWidget *Owner, const TPrinterChoice &Previous, const TWZReport *Report, bool &ApplySettings);

} // namespace tabulix
