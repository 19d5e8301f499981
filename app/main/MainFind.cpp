#include "app/main/MainFind.h"

#include "app/main/MainCommands.h"
#include "app/preview/repview.h"
#include "app/services/myutils.h"
#include "wzcommon/controls/wzControlKit.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzcommon/foundation/WZStrUtils.h"

#include <QAction>

namespace tabulix {

namespace {

void showNotFound(const QString &Text)
{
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
    int lineFrom = -1, indexFrom = -1, lineTo = -1, indexTo = -1;
    Memo->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    if (lineFrom < 0) {
        Memo->getCursorPosition(&lineFrom, &indexFrom);
        lineTo = lineFrom;
        indexTo = indexFrom;
    }
    const int line = Options.Down ? lineTo : lineFrom;
    const int index = Options.Down ? indexTo : indexFrom;
    return Memo->findFirst(Text, false, Options.MatchCase, Options.WholeWord, false, Options.Down, line, index, true);
}

// Replaces the selection and puts the caret past the replacement in the
// direction of the search, so that the next search never meets it again.
void replaceSelection(TwzSynEdit *Memo, const QString &Replacement, bool Down)
{
    const long start = Memo->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
    Memo->replaceSelectedText(Replacement);
    if (!Down)
        Memo->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, start);
}

bool cellMatches(const QString &Cell, const QString &Text, bool MatchCase, bool WholeWord)
{
    if (WholeWord)
        return SearchTextBuf(Cell, Text, MatchCase, true);
    return MatchCase ? Cell.contains(Text) : Cell.toLower().contains(Text.toLower());
}

// The shown find dialog moves off the match, so that the user sees it.
void keepDialogOff(TFindDialog *dialog, QWidget *Where, const QRect &Match)
{
    if (dialog->isVisible())
        dialog->KeepOff(QRect(Where->mapToGlobal(Match.topLeft()), Match.size()));
}

} // namespace

MainFind::MainFind(MainCommands &commands, IFindWindow &window, QWidget *Window, TwzStringGrid *Grid)
    : m_window(window), m_owner(Window), m_grid(Grid)
{
    using C = MainCommands::TCommand;
    commands.Bind(C::NFindRep, [this] { FindRepBtnClick(); });
    commands.Bind(C::NFindRepNext, [this] { EFindNextClick(); });
}

TFindDialog *MainFind::FindDlg()
{
    TFindDialog *dialog = SharedFindDialog(m_owner);
    // Find Next goes through this window while it exists; the dialog can
    // outlive it as the child of a separate preview.
    dialog->OnFind = [this, window = QPointer<QWidget>(m_owner), dialog] {
        if (window) {
            CallHandler([&] { FindDlgFind(dialog); });
            return;
        }
        TPreviewFrm *preview = PreviewFrm();
        if (preview && preview->isVisible())
            preview->NFindNextClick();
    };
    return dialog;
}

TReplaceDialog *MainFind::ReplaceDlg()
{
    if (!m_replaceDlg) {
        m_replaceDlg = new TReplaceDialog(m_owner);
        m_replaceDlg->OnFind = [this] { CallHandler([this] { FindDlgFind(m_replaceDlg); }); };
        m_replaceDlg->OnReplace = [this] { CallHandler([this] { ReplaceDlgReplace(); }); };
    }
    return m_replaceDlg;
}

void MainFind::HideReplaceDialog()
{
    if (m_replaceDlg)
        m_replaceDlg->hide();
}

void MainFind::FindRepBtnClick()
{
    FindBtnClick(true);
}

void MainFind::EFindNextClick()
{
    EFindNextClick(true);
}

void MainFind::FindInMemo()
{
    FindBtnClick(false);
}

void MainFind::FindInMemoNext()
{
    EFindNextClick(false);
}

void MainFind::FindBtnClick(bool inGrid)
{
    TwzSynEdit *memo = inGrid ? nullptr : m_window.ShownEditor();
    if (inGrid)
        m_grid->setFocus();
    else if (memo)
        memo->setFocus();
    FSearchInGrid = inGrid;
    if (m_replaceDlg)
        m_replaceDlg->hide();
    TFindDialog *dialog = FindDlg();
    if (!dialog->isVisible())
        dialog->SetFindText(initialFindText(memo, FLastFindText));
    dialog->SetDirectionEnabled(true);
    dialog->Present();
}

void MainFind::EFindNextClick(bool inGrid)
{
    if (FLastFindText.isEmpty()) {
        FindBtnClick(inGrid);
        return;
    }
    if (inGrid) {
        m_grid->setFocus();
    } else if (TwzSynEdit *memo = m_window.ShownEditor()) {
        memo->setFocus();
    }
    FSearchInGrid = inGrid;
    FindNext();
}

void MainFind::FindDlgFind(QObject *Sender)
{
    if (m_window.DesignerShowing()) {
        m_window.DesignerFindNext();
        return;
    }
    if (TPreviewFrm *preview = PreviewFrm(); preview && preview->isVisible()) {
        preview->NFindNextClick();
        return;
    }
    if (auto *replace = qobject_cast<TReplaceDialog *>(Sender))
        FLastFindOptions = replace->Options();
    else
        FLastFindOptions = FindDialogOptions(*FindDlg());
    FLastFindText = qobject_cast<TFindDialog *>(Sender) ? static_cast<TFindDialog *>(Sender)->FindText()
                                                        : FindDlg()->FindText();
    FindNext();
}

bool MainFind::FindNext()
{
    if (m_window.DesignerShowing() || (PreviewFrm() && PreviewFrm()->isVisible()))
        return false;
    if (FLastFindText.isEmpty())
        return false;
    if (FSearchInGrid) {
        // The find dialog's options as they are now; the titles (row 0) and
        // the kind icons (column 0) are never searched.
        // The rows past the selected one in the direction of the search
        // come first; then the search wraps round to the other end and goes
        // on up to the selected row itself, so a row that matches is found
        // wherever it stands.
        const TFindOptions options = FindDialogOptions(*FindDlg());
        const int first = m_grid->FixedRows();
        const int rows = m_grid->RowCount() - first;
        const int step = options.Down ? 1 : -1;
        for (int i = 1; i <= rows; ++i) {
            const int row = first + ((m_grid->Row() - first + step * i) % rows + rows) % rows;
            for (int col = 1; col < m_grid->ColCount(); ++col)
                if (cellMatches(m_grid->Cells(col, row), FLastFindText, options.MatchCase, options.WholeWord)) {
                    m_grid->SetRow(row);
                    keepDialogOff(FindDlg(), m_grid->viewport(), m_grid->CellRect(col, row));
                    return true;
                }
        }
        showNotFound(FLastFindText);
        return false;
    }
    TwzSynEdit *memo = m_window.ShownEditor();
    if (!memo)
        return false;
    if (searchMemo(memo, FLastFindText, FLastFindOptions)) {
        int line = 0, index = 0;
        memo->getCursorPosition(&line, &index);
        const long pos = memo->positionFromLineIndex(line, index);
        const QPoint caret(int(memo->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0L, pos)),
                           int(memo->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0L, pos)));
        keepDialogOff(FindDlg(), memo->viewport(), QRect(caret, QSize(1, memo->textHeight(line))));
        return true;
    }
    showNotFound(FLastFindText);
    return false;
}

void MainFind::ReplaceInMemo()
{
    TwzSynEdit *memo = m_window.ShownEditor();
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

void MainFind::ReplaceDlgReplace()
{
    TwzSynEdit *memo = m_window.ShownEditor();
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
    if (memo->hasSelectedText() && memo->selectedText().compare(FLastFindText, cs) == 0)
        replaceSelection(memo, FLastReplaceText, options.Down);
    if (!searchMemo(memo, FLastFindText, options)) {
        showNotFound(FLastFindText);
        return;
    }
    if (!options.ReplaceAll)
        return;
    // Every later match once; the search goes on past each replacement and
    // never wraps, so it ends also when the replacement holds the text.
    do
        replaceSelection(memo, FLastReplaceText, options.Down);
    while (searchMemo(memo, FLastFindText, options));
}

} // namespace tabulix
