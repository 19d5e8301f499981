#pragma once

// The report's warnings before it is formatted: one line per distinct
// problem, Ignore to go on with the preview, Cancel to stop it. The preview
// shows the same list read-only. Whether the list shows at all is the
// setting the check box below it keeps.

#include "wzreport/engine/wzReport.h"

#include <QDialog>

class QCheckBox;
class QListWidget;

namespace tabulix {

class TWZButton;

class TRepWarnFrm : public QDialog {
    Q_OBJECT
public:
    TRepWarnFrm(const TWarningDescrs &Warnings, QWidget *owner = nullptr);

    // The line a warning gives; empty for a kind that shows none.
    static QString WarningText(const TWarningDescr &Warning);
    // The lines of the warnings in order, each once.
    static QStringList WarningLines(const TWarningDescrs &Warnings);

    // The form the preview shows: nothing to go on with, only to close.
    void MakeReadOnly();

    QListWidget *ListBox1 = nullptr;
    TWZButton *Button1 = nullptr; // "&Cancel preview"
    TWZButton *IgnoreBtn = nullptr;
    TWZButton *HelpBtn = nullptr;
    QCheckBox *ChkShowWarn = nullptr;

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// Shows the warnings over Owner; true when the user chose Ignore. The prompt
// seam answers as "ReportWarnings" in the dialog's place (IDOK goes on).
bool ShowReportWarnings(const TWarningDescrs &Warnings, QWidget *Owner, bool ReadOnly = false);

} // namespace tabulix
