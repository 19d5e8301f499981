#pragma once

// The main window's searches: the report list and the active code editor,
// through the find and the replace dialogs, with Find in Repository and
// Search Again. The window gives it the list, the editor shown and whether
// the designer (whose own search the dialog then drives) is open.

#include "app/main/ReplaceDlg.h"

#include <QPointer>
#include <QString>

#include <functional>

class QObject;
class QWidget;

namespace tabulix {

class MainCommands;
class TwzStringGrid;
class TwzSynEdit;

class MainFind {
public:
    struct THost {
        QWidget *Window = nullptr;
        TwzStringGrid *Grid = nullptr;
        // The list's find button, which searches the list like the command.
        QWidget *FindRepButton = nullptr;
        // The editor of the shown design tab; null on the builder tab.
        std::function<TwzSynEdit *()> ActiveEditor;
        // Whether the designer window shows.
        std::function<bool()> DesignerShowing;
    };
    MainFind(MainCommands &commands, THost host);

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
    // The designer window's Find Next while it shows.
    std::function<void()> DesignerFindNext;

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

    THost m_host;
    bool FSearchInGrid = false;
    QPointer<TReplaceDialog> m_replaceDlg;
};

} // namespace tabulix
