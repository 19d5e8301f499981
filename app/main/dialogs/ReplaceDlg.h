#pragma once

// The main window's replace dialog: the searched text and its replacement,
// match case, whole word and the direction, with Find Next, Replace and
// Replace All, shown without blocking. The options of a search travel as
// TFindOptions, for the find dialog's searches too.

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tabulix {

class TFindDialog;

// The options of a search as the find and replace dialogs give them.
struct TFindOptions {
    bool Down = true;
    bool MatchCase = false;
    bool WholeWord = false;
    // Set by Replace All, clear for every other button.
    bool ReplaceAll = false;
    bool operator==(const TFindOptions &) const = default;
};

// The options the find dialog shows now.
TFindOptions FindDialogOptions(const TFindDialog &dialog);

class TReplaceDialog : public QDialog {
    Q_OBJECT
public:
    explicit TReplaceDialog(QWidget *parent = nullptr);

    QString FindText() const;
    void SetFindText(const QString &text);
    QString ReplaceText() const;
    void SetReplaceText(const QString &text);
    // The options shown; ReplaceAll tells which button was pressed last.
    TFindOptions Options() const;

    // Find Next (or Enter in a text); Replace and Replace All.
    std::function<void()> OnFind;
    std::function<void()> OnReplace;
    void Find();
    void Replace(bool All);

    QLineEdit *FindEdit = nullptr;
    QLineEdit *ReplaceEdit = nullptr;
    QCheckBox *MatchCaseBox = nullptr;
    QCheckBox *WholeWordBox = nullptr;
    QRadioButton *UpBtn = nullptr;
    QRadioButton *DownBtn = nullptr;
    QPushButton *FindNextBtn = nullptr;
    QPushButton *ReplaceBtn = nullptr;
    QPushButton *ReplaceAllBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

private:
    // Runs a handler; a failure is shown and the dialog stays.
    void Run(const std::function<void()> &handler);
    bool m_replaceAll = false;
};

} // namespace tabulix
