#pragma once

// The code editors of the main window's design tabs (description, SQL text
// and template text): their tool bar commands and keys, the shared context
// menu, bookmarks in the gutter, the error line, text files opened, saved
// and dropped, and the look the editor settings give them. The window gives
// it the editors and lexers, the design tab shown, and the steps that carry
// an edit into the report.

#include "app/main/DesignTab.h"
#include "wzcommon/controls/wzSynEdit.h"

#include <QColor>
#include <QPointer>

class QEvent;
class QFont;
class QKeyEvent;
class QMenu;
class QObject;
class QWidget;
class QsciLexer;

namespace tabulix {

class MainCommands;
class MainFind;
class TSQLEdit;
class TWZOpenDialog;
class TWZSaveDialog;
class TwzSQLLexer;
class TComponentTextLexer;
struct TMainSettings;

// What the editors need of the window.
class IEditorsWindow {
public:
    // The design tab shown.
    virtual TDesignTab DesignTab() const = 0;
    // The new-report wizard's SQL editor while the wizard shows, else null.
    virtual TSQLEdit *ShownWizardMemo() const = 0;
    // The window fills the editors itself: what changes then is not an
    // edit.
    virtual bool EditorsLoading() const = 0;
    // An edit carried into the report, and a change of the caret or of the
    // modified state.
    virtual void MemoChange(QObject *Sender) = 0;
    virtual void MemoStatusChange(QObject *Sender, TSynStatusChanges Changes) = 0;
    // The hint of the token at a byte position of an SQL editor.
    virtual QString DSMemoTokenHint(TSQLEdit *Sender, long Position) = 0;
    // The editor options dialog.
    virtual void OpenEditorOptions() = 0;

protected:
    ~IEditorsWindow() = default;
};

class MainEditors {
public:
    // The window, its editors and lexers.
    struct THost {
        QWidget *Window = nullptr;
        TwzSynEdit *DescrMemo = nullptr;
        TSQLEdit *DSMemo = nullptr;
        TwzSynEdit *ReportMemo = nullptr;
        TwzSQLLexer *SqlLexer = nullptr;
        TComponentTextLexer *TemplateLexer = nullptr;
        // The shared file dialogs for text files.
        TWZOpenDialog *OpenDlg = nullptr;
        TWZSaveDialog *SaveDlg = nullptr;
    };
    MainEditors(TMainSettings &settings, MainCommands &commands, MainFind &find, IEditorsWindow &window, THost host);

    // The editor of the shown design tab; null on the builder tab.
    TwzSynEdit *GetActiveMemo() const;
    // The tool bar's commands follow the active editor, its text and its
    // selection.
    void CheckMemoControlsStatus();
    void CheckSelection();
    // The code editors' look from the settings; the editors' font is the
    // given one when there is one.
    void ApplyEditorSettings(const QFont *Font = nullptr);
    // The error line of the SQL or the template editor (1-based, 0 none), in
    // the error-line colours: the settings' colours, or the editor's own.
    void SetErrLine(int ALine, TwzSynEdit *Memo);
    int ErrLineOf(const TwzSynEdit *Memo) const;
    QColor ErrLineColor(bool Foreground) const;
    // Handles the editor keys; true when the key was used up.
    bool MemoKeyDown(QObject *Sender, QKeyEvent *Key);
    // The keys, clicks, drops and focus of the editors; true when used up.
    bool EditorEventFilter(QObject *watched, QEvent *event);
    // The tool bar's clipboard and undo commands on the active editor.
    void CopyBtnClick();
    void UndoBtnClick();
    void RedoBtnClick();
    // The bookmark's line (0-based), -1 when it is not set.
    static int BookmarkLine(const TwzSynEdit *Memo, int Bookmark);
    // Prepares the context menu for the editor that opens it (null: the
    // window's active control), and the command of an item's tag.
    void MemoPopupPopup(QWidget *Opener);
    void NCancelClick(int Tag);
    QMenu *MemoPopup() const { return m_memoPopup; }
    // The wizard's SQL editor gets the context menu, look and hints of the
    // SQL editor.
    void AttachWizardEditor(TSQLEdit *Memo);
    // Loads a file (or the text, without a file name) into the editor:
    // bookmarks cleared, the editor focused.
    void LoadMemoText(TwzSynEdit *AcceptMemo, const QString &FileName, const QString &DSText);
    void MemoDropFiles(TwzSynEdit *Sender, const QStringList &Files);
    // The file questions of text files; empty when cancelled. Saving
    // writes the editor's text and gives the file.
    QString OpenTextFile(bool IsSQL);
    QString SaveTextFile(TwzSynEdit *Memo, bool IsSQL);
    void OpenTextBtnClick();
    void SaveTextBtnClick();

private:
    void SetupEditor(TwzSynEdit *Memo);
    void ShowTokenHints(TSQLEdit *Memo);
    void CutBtnClick();
    void PasteBtnClick();
    void CommentBtnClick();
    // A click at X pixels from the gutter's left edge on a line (0-based).
    void MemoGutterClick(TwzSynEdit *Sender, Qt::MouseButton Button, int X, int Line);
    TwzSynEdit *MemoPopupTarget() const;

    TMainSettings &m_settings;
    MainCommands &m_commands;
    MainFind &m_find;
    IEditorsWindow &m_window;
    THost m_host;
    QMenu *m_memoPopup = nullptr;
    QPointer<QWidget> m_memoPopupTarget;
    int FDSMemoErrLine = 0;
    int FReportMemoErrLine = 0;
};

} // namespace tabulix
