#pragma once

// The main window's searches: the report list and the active code editor,
// through the find and the replace dialogs, with Find in Repository and
// Search Again. The window gives it the list and answers for the editor
// shown and the designer, whose own search the dialog drives while it shows.

#include "app/main/ReplaceDlg.h"

#include <QPointer>
#include <QString>

class QObject;
class QWidget;

namespace tabulix {

class MainCommands;
class TwzStringGrid;
class TwzSynEdit;

// What the searches need of the window.
class IFindWindow {
public:
    // The editor of the shown design tab; null on the builder tab.
    virtual TwzSynEdit *ShownEditor() const = 0;
    // Whether the designer window shows; Find Next then searches its
    // report.
    virtual bool DesignerShowing() const = 0;
    virtual void DesignerFindNext() = 0;

protected:
    ~IFindWindow() = default;
};

class MainFind {
public:
    // Window owns the dialogs; Grid is its report list.
    MainFind(MainCommands &commands, IFindWindow &window, QWidget *Window, TwzStringGrid *Grid);

    // Find in Repository and Search Again of the report list.
    void FindRepBtnClick();
    void EFindNextClick();
    // Find, Replace and Search Again in the active editor.
    void FindInMemo();
    void ReplaceInMemo();
    void FindInMemoNext();
    // The searches go to the editors again once the list was left.
    void LeaveList() { FSearchInGrid = false; }
    bool SearchInGrid() const { return FSearchInGrid; }

    // The find dialog the main window shares with the preview and the
    // designer, and the replace dialog; made on first use.
    TFindDialog *FindDlg();
    TReplaceDialog *ReplaceDlg();
    void HideReplaceDialog();

    // The last search: its options, text and replacement.
    TFindOptions FLastFindOptions;
    QString FLastFindText;
    QString FLastReplaceText;

private:
    // Opens the find dialog for the report list or the active editor.
    void FindBtnClick(bool InGrid);
    // Search Again; before any search it opens the find dialog.
    void EFindNextClick(bool InGrid);
    // Find Next of the find or the replace dialog (Sender).
    void FindDlgFind(QObject *Sender);
    void ReplaceDlgReplace();
    // The next match of the last search in the report list or the editor;
    // false (after the message) when there is none.
    bool FindNext();

    IFindWindow &m_window;
    QWidget *m_owner;
    TwzStringGrid *m_grid;
    bool FSearchInGrid = false;
    QPointer<TReplaceDialog> m_replaceDlg;
};

} // namespace tabulix
