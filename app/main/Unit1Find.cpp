// The main window's searches (the report list and the code editors, through
// the find and replace dialogs) and the way back and forward through the
// registered repositories.
#include "app/main/Unit1.h"

#include "app/designer/Rep.h"
#include "app/preview/FindDialog.h"
#include "app/preview/repview.h"
#include "app/services/myutils.h"
#include "wzcommon/controls/wzMenus.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzcommon/foundation/WZStrUtils.h"
#include "wzcommon/foundation/wzFileUtils.h"
#include "wzreport/engine/wzReportRepository.h"

#include <QAction>
#include <QApplication>
#include <QPointer>

namespace tabulix {

namespace unit1find {

// UpBtnClick takes these tags and plain repository indexes in the same parameter, so the tags must
// stay above any index in use.
constexpr int kBackTag = 1000;
constexpr int kForwardTag = 2000;
// The pictures of the drop-down items: a folder of files, a database.
constexpr int kFolderImage = 38;
constexpr int kDatabaseImage = 23;

void showNotFound(const QString &Text)
{
    // The text is put in by plain replacement and not as a format string, so percent signs in what
    // the user searched for do no harm.
    PromptMessage(GetLngText(108, QStringLiteral("String '%s' not found.")).replace(QLatin1String("%s"), Text),
                  QString(), MB_OK, MB_ICONINFORMATION);
}

// The selection's text when it is a part of one line; else the last search.
QString initialFindText(const TwzSynEdit *Memo, const QString &Last)
{
    if (Memo) {
        const QString selected = Memo->selectedText();
        if (!selected.isEmpty() && !selected.contains(u'\r') && !selected.contains(u'\n'))
            return selected;
    }
    return Last;
}

// Searches the editor from its selection on in the direction of the
// options, without wrapping; a match is selected.
bool searchMemo(TwzSynEdit *Memo, const QString &Text, const TFindOptions &Options)
{
    // Without a selection all four values come back as -1. The caret then serves as an empty
    // selection, with the same start and end.
    int lineFrom = -1, indexFrom = -1, lineTo = -1, indexTo = -1;
    Memo->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    if (lineFrom < 0) {
        Memo->getCursorPosition(&lineFrom, &indexFrom);
        lineTo = lineFrom;
        indexTo = indexFrom;
    }
    // Starts at the far side of the selection, so the current match is not found again. With
    // columns 4 to 7 selected, a search down starts at 7 and a search up at 4.
    const int line = Options.Down ? lineTo : lineFrom;
    const int index = Options.Down ? indexTo : indexFrom;
    // The first false means plain text and not a regular expression, the second turns wrapping
    // off, and the last true scrolls the match into view.
    return Memo->findFirst(Text, false, Options.MatchCase, Options.WholeWord, false, Options.Down, line, index, true);
}

// Replaces the selection and puts the caret past the replacement in the
// direction of the search, so that the next search never meets it again.
void replaceSelection(TwzSynEdit *Memo, const QString &Replacement, bool Down)
{
    // Taken before the replacement, which leaves the caret behind the new text. That suits a
    // search down; going up the caret must return to the start. Replacing "ab" at 10 by "xabx"
    // puts it back at 10, and the next search looks before the new "ab".
    const long start = Memo->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
    Memo->replaceSelectedText(Replacement);
    if (!Down)
        Memo->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, start);
}

// Whole words are left to SearchTextBuf. Otherwise any part of the cell counts, and without
// MatchCase both sides are lowered first: "sale" is found in "Sales 2020".
bool cellMatches(const QString &Cell, const QString &Text, bool MatchCase, bool WholeWord)
{
    if (WholeWord)
        return SearchTextBuf(Cell, Text, MatchCase, true);
    return MatchCase ? Cell.contains(Text) : Cell.toLower().contains(Text.toLower());
}

} // namespace unit1find

using namespace unit1find;

// The object passed as sender decides where a search goes: NFindRep and NFindRepNext stand for the
// report list, SearchBtn for the active editor.
void TForm1::BuildFindCommands()
{
    BindCommand(TCommand::NFindRep, [this] { FindBtnClick(Command(TCommand::NFindRep)); });
    BindCommand(TCommand::NFindRepNext, [this] { EFindNextClick(Command(TCommand::NFindRepNext)); });
    BindCommand(TCommand::NBack, [this] { UpBtnClick(kBackTag); });
    BindCommand(TCommand::NForward, [this] { UpBtnClick(kForwardTag); });
    // The editors' search commands search the active editor.
    FindInMemo = [this] { FindBtnClick(Command(TCommand::SearchBtn)); };
    ReplaceInMemo = [this] { ReplaceBtnClick(); };
    FindInMemoNext = [this] { EFindNextClick(Command(TCommand::SearchBtn)); };

    // Both buttons share this one menu, so it is filled anew for the button's direction each time
    // it is about to open.
    m_foldersPopup = new TwzPopupMenu(this);
    m_foldersPopup->setObjectName(QStringLiteral("FoldersPopup"));
    m_foldersPopup->setStyle(MenuStyle());
    const struct {
        const char *name;
        bool back;
    } buttons[] = {{"BackBtn", true}, {"ForwardBtn", false}};
    for (const auto &b : buttons) {
        auto *button = qobject_cast<TwzPopupButton *>(m_buttons.value(QString::fromLatin1(b.name)));
        if (!button)
            continue;
        // A click goes back or forward; only the arrow opens the list.
        button->SetSeparateDropDown(true);
        button->SetDropDownComponent(m_foldersPopup);
        // Copied, because the callback runs long after the loop and its array are gone.
        const bool back = b.back;
        button->OnPopup = [this, back](QObject *, bool &) { back ? BackBtnPopup() : ForwardBtnPopup(); };
    }
    // Leaving the report list for another control of this window sends the
    // searches to the editors again; a dialog of its own does not.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        // The focus may be on the grid or its viewport, and moving between the two is not leaving.
        // When the whole program loses the focus, now is null and the searches stay with the list.
        if (old && (old == Grid || old == Grid->viewport()) && now && now != Grid && now != Grid->viewport()
            && now->window() == this)
            GridExit();
    });
}

TFindDialog *TForm1::FindDlg()
{
    TFindDialog *dialog = SharedFindDialog(this);
    // Find Next goes through this window while it exists; the dialog can
    // outlive it as the child of a separate preview.
    dialog->OnFind = [main = QPointer<TForm1>(this), dialog] {
        // The QPointer becomes null when the main window is destroyed; only then does the search
        // fall through to the preview.
        if (main) {
            main->Guarded([&] { main->FindDlgFind(dialog); });
            return;
        }
        TPreviewFrm *preview = PreviewFrm();
        if (preview && preview->isVisible())
            preview->NFindNextClick();
    };
    return dialog;
}

// Created on first use as a child of this window. It cannot outlive the window, so its callbacks
// may hold a plain this, unlike those of FindDlg.
TReplaceDialog *TForm1::ReplaceDlg()
{
    if (!m_replaceDlg) {
        m_replaceDlg = new TReplaceDialog(this);
        m_replaceDlg->OnFind = [this] { Guarded([this] { FindDlgFind(m_replaceDlg); }); };
        m_replaceDlg->OnReplace = [this] { Guarded([this] { ReplaceDlgReplace(); }); };
    }
    return m_replaceDlg;
}

void TForm1::FindRepBtnClick()
{
    FindBtnClick(Command(TCommand::NFindRep));
}

void TForm1::EFindNextClick()
{
    EFindNextClick(Command(TCommand::NFindRepNext));
}

// Opens the find dialog and remembers in FSearchInGrid where later searches go. The focus moves to
// the target first, so the list or editor is ready when the dialog closes.
void TForm1::FindBtnClick(QObject *Sender)
{
    const bool inGrid = Sender == Grid || Sender == Command(TCommand::NFindRep)
                        || Sender == Command(TCommand::NFindRepNext)
                        || Sender == m_buttons.value(QStringLiteral("FindRepBtn"));
    TwzSynEdit *memo = inGrid ? nullptr : GetActiveMemo();
    if (inGrid)
        Grid->setFocus();
    else if (memo)
        memo->setFocus();
    FSearchInGrid = inGrid;
    // The find and replace dialogs are not shown together; ReplaceBtnClick hides the other one in
    // the same way.
    if (m_replaceDlg)
        m_replaceDlg->hide();
    TFindDialog *dialog = FindDlg();
    // The text is preset only when the dialog was closed, so what the user is typing in an open
    // one is kept. For the list memo is null, which gives the last search text.
    if (!dialog->isVisible())
        dialog->SetFindText(initialFindText(memo, FLastFindText));
    dialog->SetDirectionEnabled(true);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void TForm1::EFindNextClick(QObject *Sender)
{
    // With nothing searched yet there is nothing to repeat. The dialog opens instead, with the
    // same sender and so for the same target.
    if (FLastFindText.isEmpty()) {
        FindBtnClick(Sender);
        return;
    }
    const bool inGrid = Sender == Grid || Sender == Command(TCommand::NFindRep)
                        || Sender == Command(TCommand::NFindRepNext)
                        || Sender == m_buttons.value(QStringLiteral("FindRepBtn"));
    if (inGrid) {
        Grid->setFocus();
    } else if (TwzSynEdit *memo = GetActiveMemo()) {
        memo->setFocus();
    }
    FSearchInGrid = inGrid;
    FindNext();
}

// A visible designer takes the search first, then a visible preview; the list and the editors get
// it when neither is shown. The first two leave the stored text and options untouched.
void TForm1::FindDlgFind(QObject *Sender)
{
    if (m_designer && m_designer->isVisible()) {
        if (DesignerFindNext)
            DesignerFindNext();
        return;
    }
    if (TPreviewFrm *preview = PreviewFrm(); preview && preview->isVisible()) {
        preview->NFindNextClick();
        return;
    }
    // The options come from the dialog that sent the search, and FindNext uses them for the
    // editors.
    if (auto *replace = qobject_cast<TReplaceDialog *>(Sender))
        FLastFindOptions = replace->Options();
    else
        FLastFindOptions = FindDialogOptions(*FindDlg());
    FLastFindText = qobject_cast<TFindDialog *>(Sender) ? static_cast<TFindDialog *>(Sender)->FindText()
                                                        : FindDlg()->FindText();
    FindNext();
}

// Repeats the last search in the list or the active editor and returns true on a match. It shows
// the not-found message itself, so callers need not.
bool TForm1::FindNext()
{
    if ((m_designer && m_designer->isVisible()) || (PreviewFrm() && PreviewFrm()->isVisible()))
        return false;
    if (FLastFindText.isEmpty())
        return false;
    if (FSearchInGrid) {
        // The find dialog's options as they are now; the titles (row 0) and
        // the kind icons (column 0) are never searched.
        const TFindOptions options = FindDialogOptions(*FindDlg());
        // Starts beside the current row and does not wrap. With one title row, ten rows in all and
        // row 3 current, a search down visits 4 to 9 and a search up visits 2 and 1. The first
        // matching cell selects its row.
        const int step = options.Down ? 1 : -1;
        for (int row = Grid->Row() + step; row >= Grid->FixedRows() && row < Grid->RowCount(); row += step)
            for (int col = 1; col < Grid->ColCount(); ++col)
                if (cellMatches(Grid->Cells(col, row), FLastFindText, options.MatchCase, options.WholeWord)) {
                    Grid->SetRow(row);
                    return true;
                }
        showNotFound(FLastFindText);
        return false;
    }
    TwzSynEdit *memo = GetActiveMemo();
    if (!memo)
        return false;
    // Uses the options stored by the last Find or Replace, while the list above reads the dialog's
    // present ones.
    if (searchMemo(memo, FLastFindText, FLastFindOptions))
        return true;
    showNotFound(FLastFindText);
    return false;
}

// Replacing works in the editors only, so without an active one nothing opens, and the search
// target is switched away from the list.
void TForm1::ReplaceBtnClick()
{
    TwzSynEdit *memo = GetActiveMemo();
    if (!memo)
        return;
    memo->setFocus();
    FSearchInGrid = false;
    FindDlg()->hide();
    TReplaceDialog *dialog = ReplaceDlg();
    if (!dialog->isVisible()) {
        dialog->SetFindText(initialFindText(memo, FLastFindText));
        dialog->SetReplaceText(FLastReplaceText);
    }
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

// Replaces the selected match if there is one, then finds the next. On a first press with nothing
// matching selected it therefore only finds, and the second press replaces.
void TForm1::ReplaceDlgReplace()
{
    TwzSynEdit *memo = GetActiveMemo();
    if (!memo)
        return;
    FSearchInGrid = false;
    const TReplaceDialog *dialog = ReplaceDlg();
    FLastFindOptions = dialog->Options();
    FLastFindText = dialog->FindText();
    FLastReplaceText = dialog->ReplaceText();
    const TFindOptions options = FLastFindOptions;
    if (FLastFindText.isEmpty())
        return;

    // Replace All is one step to undo.
    struct UndoGroup {
        TwzSynEdit *memo;
        bool on;
        // The destructor closes the group on every way out, including the return after a text that
        // was not found, so no undo group stays open.
        UndoGroup(TwzSynEdit *m, bool all) : memo(m), on(all)
        {
            if (on)
                memo->beginUndoAction();
        }
        ~UndoGroup()
        {
            if (on)
                memo->endUndoAction();
        }
        UndoGroup(const UndoGroup &) = delete;
        UndoGroup &operator=(const UndoGroup &) = delete;
    } undo(memo, options.ReplaceAll);

    const Qt::CaseSensitivity cs = options.MatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Replaces only a selection that is the searched text as a whole. Searching "abc" with "abcd"
    // selected changes nothing here and goes on to the search.
    if (memo->hasSelectedText() && memo->selectedText().compare(FLastFindText, cs) == 0)
        replaceSelection(memo, FLastReplaceText, options.Down);
    if (!searchMemo(memo, FLastFindText, options)) {
        showNotFound(FLastFindText);
        return;
    }
    // The match just found stays selected for the next press. With Replace All the loop begins by
    // replacing it: going down, "a a" with "a" to "aa" becomes "aa a", then "aa aa", and ends.
    if (!options.ReplaceAll)
        return;
    // Every later match once; the search goes on past each replacement and
    // never wraps, so it ends also when the replacement holds the text.
    do
        replaceSelection(memo, FLastReplaceText, options.Down);
    while (searchMemo(memo, FLastFindText, options));
}

void TForm1::GridExit()
{
    FSearchInGrid = false;
}

// Goes to a neighbouring repository or straight to one from the drop-down list.
void TForm1::UpBtnClick(int Tag)
{
    ClosePreview();
    const int current = m_repositories->ItemIndex();
    // With index 3 current, kBackTag gives 2, kForwardTag gives 4, and a plain 5 stays 5. A target
    // outside the list does nothing beyond closing the preview.
    const int target = Tag == kBackTag ? current - 1 : Tag == kForwardTag ? current + 1 : Tag;
    if (target < 0 || target >= m_repositories->Count())
        return;
    // The selection handler runs only after a successful switch, so that the window follows the
    // report now selected.
    if (SetRepository(m_repositories->GetItem(target)->Name()))
        GridSelectionMove();
}

void TForm1::BackForwardStatus()
{
    const int current = m_repositories->ItemIndex();
    const int last = m_repositories->Count() - 1;
    // A target is a valid index only when its side is enabled, so GetItem is called only then.
    // With one repository at index 0 both 0 > 0 and 0 < 0 are false, and both commands are
    // disabled.
    const struct {
        TCommand command;
        const char *button;
        int textId;
        const char *text;
        bool enabled;
        int target;
    } sides[] = {{TCommand::NBack, "BackBtn", 307, "Back", current > 0, current - 1},
                 {TCommand::NForward, "ForwardBtn", 308, "Forward", current < last, current + 1}};
    for (const auto &side : sides) {
        Command(side.command)->setEnabled(side.enabled);
        QString hint = GetLngText(side.textId, QString::fromLatin1(side.text));
        if (side.enabled) {
            const TwzReportRepository *repo = m_repositories->GetItem(side.target);
            // Adds where the button leads: a repository named Sales on connection Main gives "Back
            // - Sales|Main".
            hint += QStringLiteral(" - ") + repo->Name() + QStringLiteral("|") + repo->DBConnectionInfoName();
        }
        if (TwzSoftButton *button = m_buttons.value(QString::fromLatin1(side.button)))
            SetHint(button, hint);
    }
}

void TForm1::FillFoldersPopup(bool Back)
{
    m_foldersPopup->clear();
    const int current = m_repositories->ItemIndex();
    const int step = Back ? -1 : 1;
    // The nearest repository comes first. With index 3 of 5 current, the back list holds 2, 1, 0
    // and the forward list holds 4.
    for (int i = current + step; i >= 0 && i < m_repositories->Count(); i += step) {
        const TwzReportRepository *repo = m_repositories->GetItem(i);
        auto *item = new TwzMenuItem(RemoveTrailingBackslash(repo->Name()), m_foldersPopup);
        const int image = repo->IsFolder() ? kFolderImage : kDatabaseImage;
        item->SetImageIndex(image);
        item->SetBitmap(ControlImage(image));
        SetHint(item, RemoveTrailingBackslash(repo->DBConnectionInfoName()));
        item->setData(i);
        // The index is copied into the callback and handed to UpBtnClick as its tag. It fits the
        // list as it was when the menu was filled, which happens at each opening.
        connect(item, &QAction::triggered, this, [this, i] { Guarded([this, i] { UpBtnClick(i); }); });
        m_foldersPopup->addAction(item);
    }
}

void TForm1::BackBtnPopup()
{
    FillFoldersPopup(true);
}

void TForm1::ForwardBtnPopup()
{
    FillFoldersPopup(false);
}

} // namespace tabulix
