#pragma once

// The main window's replace dialog: the find dialog with the replacement
// below the searched text and the Replace and Replace All buttons, shown
// without blocking. The options of a search travel as TFindOptions, for
// the find dialog's searches too.

#include "app/preview/FindDialog.h"

#include <functional>

class QLineEdit;
class QPushButton;

namespace tabulix {

// The options of a search as the find and replace dialogs give them.
struct TFindOptions {
    bool Down = true;
    bool MatchCase = false;
    bool WholeWord = false;
    // Set by Replace All, clear for every other button.
    bool ReplaceAll = false;
    bool operator==(const TFindOptions &) const = default;
};

// The options the dialog shows now.
TFindOptions FindDialogOptions(const TFindDialog &dialog);

class TReplaceDialog : public TFindDialog {
    Q_OBJECT
public:
    explicit TReplaceDialog(QWidget *parent = nullptr);

    QString ReplaceText() const;
    void SetReplaceText(const QString &text);
    // The options shown; ReplaceAll tells whether Replace All runs.
    TFindOptions Options() const;

    // Replace and Replace All.
    std::function<void()> OnReplace;
    void Replace(bool All);

    QLineEdit *ReplaceEdit = nullptr;
    QPushButton *ReplaceBtn = nullptr;
    QPushButton *ReplaceAllBtn = nullptr;

private:
    bool m_replaceAll = false;
};

} // namespace tabulix
