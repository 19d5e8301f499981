// The string grid's side of in-place editing: the editor it makes, the
// button style, read-only, secret and limited cells, and the veto on showing
// the editor.

#include "wzcommon/controls/wzStringGrid.h"

#include "wzcommon/controls/wzGridEdit.h"

#include <QKeyEvent>
#include <QSignalBlocker>

namespace tabulix {

// Null when no editor has been made yet or it is of another class, so callers test the result
// before using it.
TwzGridEdit *TwzStringGrid::GridEditor() const
{
    return qobject_cast<TwzGridEdit *>(InplaceEditor());
}

QLineEdit *TwzStringGrid::CreateEditor()
{
    auto *editor = new TwzGridEdit(this, viewport());
    editor->setReadOnly(m_readOnly);
    // Both connections take the grid as context, so Qt drops them when either the grid or the
    // editor is destroyed.
    connect(editor, &QLineEdit::textChanged, this, [this] { DoEditChange(); });
    connect(editor, &QLineEdit::selectionChanged, this, [this] { DoSelectionChange(); });
    return editor;
}

TInplaceButtonStyle TwzStringGrid::GetEditButtonStyle(int col, int row)
{
    TInplaceButtonStyle style = ibNone;
    if (OnGetEditButtonStyle)
        CallHandler([&] { OnGetEditButtonStyle(this, col, row, style); });
    return style;
}

void TwzStringGrid::DoEditButtonClick()
{
    if (OnEditButtonClick)
        CallHandler([this] { OnEditButtonClick(this); });
}

void TwzStringGrid::DoGetPicklist(int col, int row, QStringList &pickList)
{
    if (OnGetPicklist)
        CallHandler([&] { OnGetPicklist(this, col, row, pickList); });
}

void TwzStringGrid::DoSelectionChange()
{
    if (OnSelectionChange)
        CallHandler([this] { OnSelectionChange(this); });
}

// The handler is asked only after the base has agreed, so it can withdraw the editor but cannot
// force one the base refused.
bool TwzStringGrid::CanEditShow()
{
    bool can = TStringGrid::CanEditShow();
    if (can && OnShowEditor) {
        CallHandler([&] { OnShowEditor(this, Col(), Row(), can); });
        if (!can)
            HideEditor();
    }
    return can;
}

// Password echo changes only what is displayed; the editor's text stays the real cell value and is
// stored as such.
void TwzStringGrid::ApplyEditProtection(int col, int row)
{
    if (TwzGridEdit *editor = GridEditor())
        editor->setEchoMode(IsCellProtected(col, row) ? QLineEdit::Password : QLineEdit::Normal);
}

// Fills m_cellParams, which PrepareCellParams and ShowCellHint use too. The reference is good only
// until the next fill, so copy what must last, as GetEditLimit does with the font.
const TCellParams &TwzStringGrid::EditorCellParams()
{
    TCellParams &p = m_cellParams;
    p.Font = FontFromQFont(font(), FontColor());
    p.TextOffset = 2;
    p.Text = Cells(Col(), Row());
    p.NoteStyle = cnsNone;
    if (OnGetCellParams)
        CallHandler([&] { OnGetCellParams(this, Col(), Row(), p); });
    p.Bitmap.reset();
    return p;
}

// Redraws the current cell with the strip as both cell rectangle and clip; the saved state keeps
// that clip from affecting later painting.
void TwzStringGrid::DrawEditorStrip(TCanvas &canvas, const QRect &rect)
{
    canvas.SaveDC();
    canvas.painter().setClipRect(rect);
    DrawCell(canvas, Col(), Row(), rect, 0);
    canvas.RestoreDC();
}

// Besides finding the limit, this dresses the editor for the current cell: font, text colour,
// read-only state and echo mode. The limit stays 0 when the grid is read-only or has no handler.
int TwzStringGrid::GetEditLimit()
{
    int limit = 0;
    if (TwzGridEdit *editor = GridEditor()) {
        TFont cellFont = FontFromQFont(font(), FontColor());
        if (OnGetCellParams)
            cellFont = EditorCellParams().Font;
        editor->setFont(cellFont.toQFont(96));
        QPalette palette = editor->palette();
        palette.setColor(QPalette::Text, ColorToQColor(clWindowText));
        editor->setPalette(palette);
        editor->setReadOnly(m_readOnly || IsCellReadOnly(Col(), Row()));
        ApplyEditProtection(Col(), Row());
    }
    if (!m_readOnly && OnGetEditLimit)
        CallHandler([&] { OnGetEditLimit(this, limit); });
    return limit;
}

// The button style is set before the text is loaded, and the editor is told of its bounds after
// both.
void TwzStringGrid::UpdateContents()
{
    TwzGridEdit *editor = GridEditor();
    if (editor)
        editor->SetEditStyle(GetEditButtonStyle(Col(), Row()));
    {
        // Loading the cell is no change of the user's.
        const QSignalBlocker quiet(InplaceEditor());
        TStringGrid::UpdateContents();
    }
    if (editor)
        editor->BoundsChanged();
    // The blocker held back the editor's own selection signal as well, so the handler is told once
    // here.
    DoSelectionChange();
}

// Writes to the cell that is current at the time of the call, so it has to run before the current
// cell moves.
void TwzStringGrid::StoreEditText(const QString &text)
{
    TStringGrid::SetEditText(Col(), Row(), text);
    EditorTextStored();
}

void TwzStringGrid::Undo()
{
    if (EditorMode())
        InplaceEditor()->undo();
}

// A key that PreviewKey takes ends here: neither the editor nor the base's filter sees it.
bool TwzStringGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == InplaceEditor() && event->type() == QEvent::KeyPress) {
        TwzGridEdit *editor = GridEditor();
        if (editor && editor->PreviewKey(static_cast<QKeyEvent *>(event)))
            return true;
    }
    return TStringGrid::eventFilter(watched, event);
}

} // namespace tabulix
