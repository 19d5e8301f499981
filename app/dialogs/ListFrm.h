#pragma once

// The list editor: a list of text lines to pick one line from (collapsed,
// without its tool bar) or to edit (add, change, delete, reorder, add lines
// from the clipboard, copy them all). In its variables mode the lines are
// report variables, a name, "=" and a value, whose names are checked.

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QListWidget;
class QToolBar;
class QToolButton;

namespace tabulix {

class TStrings;
class TWZButton;

class TListFrm : public QDialog {
    Q_OBJECT
public:
    explicit TListFrm(QWidget *owner = nullptr);

    // Shows or hides the tool bar; the window grows or shrinks by its
    // height. Setting the current value changes nothing.
    void SetExpanded(bool Value);
    bool Expanded() const { return FExpanded; }
    // Variables mode: set by the caller before showing.
    bool IsVariables = false;

    QStringList Lines() const;
    void SetLines(const QStringList &Lines);

    // Adds a line (empty ItemText) or changes the highlighted one through
    // the input dialog.
    void ChangeItem(const QString &ItemText);
    void AddFromClipboard();
    void DeleteItem();
    void MoveItem(int Delta);
    void CopyItems();

    QLabel *Label1 = nullptr;
    QListWidget *ListBox1 = nullptr;
    QToolBar *ToolBar = nullptr;
    QToolButton *AddBtn = nullptr;
    QToolButton *AddFieldBtn = nullptr;
    QToolButton *DelBtn = nullptr;
    QToolButton *UpBtn = nullptr;
    QToolButton *DownBtn = nullptr;
    QToolButton *CopyBtn = nullptr;
    TWZButton *OkBtn = nullptr;
    TWZButton *CancelBtn = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The list's lines, the highlighted one left out when Except is set.
    void linesInto(TStrings &List, int Except = -1) const;
    // The message for a variable line's name, empty for a valid one.
    QString checkVariableName(const QString &Line, int Except) const;
    void updateButtons();
    void lineClicked();

    bool FExpanded = true;
};

// Shows the list editor with the lines of List; on OK the edited lines
// replace those of List and the result is true. With Variables the lines
// are the report's variables: new lines start as a free VARn= and names are
// checked. The prompt seam answers as "ListDialog" in the editor's place
// (IDOK keeps List as it came).
bool ShowListDialog(QWidget *Owner, const QString &Caption, const QString &LabelText, bool Expanded, TStrings &List,
                    bool Variables = false);

} // namespace tabulix
