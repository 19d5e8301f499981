/*
 * Draws a list box row by row through an owner-draw delegate and adds a type-ahead editor, a
 * wildcard filter, a hover row and a hint for rows too wide to read. The rows live in the
 * QListWidget; an adapter shows them as TStrings, with each row's object pointer kept as item
 * data. While a filter is on, m_allItems holds copies of all lines and the rows are rebuilt from
 * it. Changes of the current row meet in CheckChange, which compares with the last reported index
 * before it calls OnChange. Keys go through HandleKey first, then open the editor or fall to
 * QListWidget.
 */
#include "wzcommon/controls/wzListBox.h"

#include "wzcommon/controls/wzHints.h"
#include "wzcommon/controls/wzOwnerDrawDelegate.h"
#include "wzcommon/foundation/wzGraphicUtils.h"
#include "wzcommon/foundation/wzMiscUtils.h"

#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

namespace tabulix {

namespace {

// The item data role that holds the object pointer as a quintptr. Reading and writing must agree
// on that type.
constexpr int kObjectRole = Qt::UserRole;
// The hover item's background: red 220, green 230, blue 250.
constexpr TColor kAlterColor = RGB(220, 230, 250);

} // namespace

// Deletes the attribute objects of a list but keeps its lines. Each non-null object is cast to
// TDBObjectAttrs unchecked, so the list may hold no other kind of object. Call it before clearing
// a list whose objects nobody else frees.
void FreeDBObjectAttrs(TStrings &list)
{
    // A string list that owns its objects is left alone, since deleting them here as well would
    // free them twice.
    if (auto *owner = dynamic_cast<TStringList *>(&list); owner && owner->OwnsObjects())
        return;
    for (qsizetype i = 0; i < list.Count(); ++i) {
        if (auto *attrs = static_cast<TDBObjectAttrs *>(list.Objects(i))) {
            delete attrs;
            // The emptied slot lets a second call pass over the line instead of deleting the same
            // object again.
            list.SetObjects(i, nullptr);
        }
    }
}

namespace {

// A new copy of a line's attribute object; none without one.
TDBObjectAttrs *CopiedAttrs(const TStrings &list, qsizetype index)
{
    const auto *attrs = static_cast<const TDBObjectAttrs *>(list.Objects(index));
    if (!attrs)
        return nullptr;
    auto *copy = new TDBObjectAttrs();
    copy->Assign(*attrs);
    return copy;
}

} // namespace

// Gives the target its own copies, so each list can later be freed without touching the other.
// Source and target must be different lists, because the target is emptied before the source is
// read.
void CopyDBObjectAttrsList(const TStrings &source, TStrings &target)
{
    FreeDBObjectAttrs(target);
    target.Clear();
    for (qsizetype i = 0; i < source.Count(); ++i)
        target.AddObject(source.Strings(i), CopiedAttrs(source, i));
}

int FontTextHeight(const QFont &font)
{
    return QFontMetrics(font).height();
}

// The list's items as a string list: each item's text and object.
class TWZListBox::ItemStrings : public TStrings {
public:
    explicit ItemStrings(TWZListBox *list)
        : m_list(list)
    {
    }

    qsizetype Count() const override { return m_list->count(); }
    // The index must name an existing row: QListWidget::item returns null outside the range, and
    // the accessors here use its result unchecked.
    QString Strings(qsizetype index) const override { return m_list->item(int(index))->text(); }
    void SetStrings(qsizetype index, const QString &s) override { m_list->item(int(index))->setText(s); }
    void *Objects(qsizetype index) const override
    {
        // An item that never got the role yields an empty variant, which reads as 0 and so as a
        // null object.
        return reinterpret_cast<void *>(m_list->item(int(index))->data(kObjectRole).value<quintptr>());
    }
    void SetObjects(qsizetype index, void *object) override
    {
        m_list->item(int(index))->setData(kObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(object)));
    }
    void InsertObject(qsizetype index, const QString &s, void *object) override
    {
        auto *item = new QListWidgetItem(s);
        item->setData(kObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(object)));
        m_list->insertItem(int(index), item);
    }
    // takeItem passes ownership of the item to the caller, hence the delete. The object behind the
    // item's pointer is not freed.
    void Delete(qsizetype index) override { delete m_list->takeItem(int(index)); }
    void Clear() override
    {
        m_list->QListWidget::clear();
        // The hover index goes too, as it would name a row that no longer exists.
        m_list->ResetItemHeight();
    }

private:
    TWZListBox *m_list;
};

// --- TSearchEdit ---------------------------------------------------------------

TSearchEdit::TSearchEdit(TWZListBox *list)
    : QLineEdit(list)
    , m_list(list)
{
    setFocusPolicy(Qt::ClickFocus);
    setFrame(true);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // textChanged also fires for setText, so the completion made inside Change comes back here;
    // m_completing stops that round.
    connect(this, &QLineEdit::textChanged, this, [this] { CallHandler([this] { Change(); }); });
}

// Closes the editor in two steps: it disappears at once, and a zero timer then has the list drop
// it. The delay matters because this runs inside the editor's own key and focus handlers. Until
// the timer fires, m_editorVisible stays true. Hiding a focused widget raises a focus-out event
// that calls Hide again, which m_hiding turns away.
void TSearchEdit::Hide()
{
    if (!isVisible() || m_hiding)
        return;
    m_hiding = true;
    // Read before hide(), which takes the focus away.
    const bool hadFocus = hasFocus();
    m_list->viewport()->update();
    hide();
    resize(0, 0);
    if (hadFocus)
        m_list->setFocus(Qt::OtherFocusReason);
    m_hiding = false;
    // The list lets the editor go once this call has returned.
    QPointer<TWZListBox> list(m_list);
    QPointer<TSearchEdit> self(this);
    // Either widget may be gone when the timer fires, so both are held by QPointer. The comparison
    // with Editor() keeps a late timer from closing a newer editor.
    QTimer::singleShot(0, m_list, [list, self] {
        if (list && self && list->Editor() == self)
            list->SetEditorVisible(false);
    });
}

void TSearchEdit::Deselect()
{
    deselect();
    setCursorPosition(int(text().size()));
}

bool TSearchEdit::event(QEvent *event)
{
    // Tab belongs to the list, not to the focus chain.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The result of HandleKey is not used: the key counts as handled either way, so Tab does
        // not move the focus out of the editor. With Alt held it takes the normal path.
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && !(key->modifiers() & Qt::AltModifier)) {
            m_list->HandleKey(key);
            return true;
        }
    }
    return QLineEdit::event(event);
}

void TSearchEdit::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        Hide();
        return;
    // F2 accepts a completion: the proposed part loses its selection and typing goes on behind it.
    case Qt::Key_F2:
        Deselect();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        CallHandler([this] { Enter(); });
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void TSearchEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    Hide();
}

// Goes to the row for the typed text. With multiple selection the whole line must match, otherwise
// the beginning is enough; case is ignored in both. The editor closes after a move to another row
// and stays open when nothing matches or the row was already chosen.
void TSearchEdit::Enter()
{
    const int length = int(text().size());
    // Enter switches the selection of the text. In "alpha" with "pha" selected, start is 2, so all
    // is selected; on another Enter start is 0 and the end is 5, the full length, so the selection
    // is dropped and the caret goes to the end.
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    if (start > 0) {
        selectAll();
    } else if (hasSelectedText() && selectionEnd() >= length) {
        Deselect();
    } else {
        selectAll();
    }
    const QString typed = text();
    if (m_list->MultiSelect()) {
        int found = -1;
        for (int i = 0; i < m_list->count(); ++i) {
            if (m_list->item(i)->text().compare(typed, Qt::CaseInsensitive) == 0) {
                found = i;
                break;
            }
        }
        if (found < 0)
            return;
        const QList<QListWidgetItem *> selected = m_list->selectedItems();
        if (selected.size() == 1 && selected.front() == m_list->item(found))
            return;
        m_list->clearSelection();
        m_list->setCurrentRow(found, QItemSelectionModel::ClearAndSelect);
        // Does nothing if the currentRowChanged signal has already reported this row, since
        // CheckChange remembers the last index.
        m_list->CheckChange();
        if (m_list->OnClick)
            m_list->OnClick(m_list);
        Hide();
        return;
    }
    // The first matching row wins. An empty text is the beginning of every line and so finds row
    // 0.
    int found = -1;
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->text().startsWith(typed, Qt::CaseInsensitive)) {
            found = i;
            break;
        }
    }
    if (found < 0)
        return;
    const int before = m_list->ItemIndex();
    m_list->SetItemIndex(found);
    if (m_list->ItemIndex() != before) {
        if (m_list->OnClick)
            m_list->OnClick(m_list);
        Hide();
    }
}

// Completes the typed text from the first line that begins with it. For "al" and the line "Alpha"
// the text becomes "alpha" with "pha" selected, so the next key overwrites the proposal.
void TSearchEdit::Change()
{
    if (m_completing)
        return;
    const QString whole = text();
    const int trimmedLength = int(whole.trimmed().size());
    // Completion needs a text that grew. Deleting the selected "pha" from "alpha" leaves 2
    // characters against a noted 5, so the proposal is not put straight back.
    if (trimmedLength > m_prevLength && !hasSelectedText()) {
        const int caret = cursorPosition();
        const QString beforeCaret = whole.left(caret);
        // Leading spaces are ignored for the search but stay in the edit, because the completed
        // text is built from beforeCaret.
        int lead = 0;
        while (lead < beforeCaret.size() && beforeCaret[lead].isSpace())
            ++lead;
        const QString typed = beforeCaret.mid(lead);
        if (!typed.isEmpty() && !typed.back().isSpace()) {
            int exact = -1;
            for (int i = 0; i < m_list->count(); ++i) {
                if (m_list->item(i)->text().compare(typed, Qt::CaseInsensitive) == 0) {
                    exact = i;
                    break;
                }
            }
            if (exact >= 0) {
                // A fully typed line needs no completion. If it is not the current row, the text
                // is selected, so the next key starts a new one.
                if (exact != m_list->ItemIndex())
                    selectAll();
            } else {
                // A line that the edit already holds in full is skipped, even when the caret
                // stands in the middle of it.
                QString wholeText = whole;
                while (!wholeText.isEmpty() && wholeText.front().isSpace())
                    wholeText.remove(0, 1);
                for (int i = 0; i < m_list->count(); ++i) {
                    const QString item = m_list->item(i)->text();
                    if (!item.startsWith(typed, Qt::CaseInsensitive) ||
                        wholeText.startsWith(item, Qt::CaseInsensitive))
                        continue;
                    // Text behind the caret is dropped here; the rest of the line takes its place
                    // in lower case.
                    const QString completed = beforeCaret + item.mid(typed.size()).toLower();
                    m_completing = true;
                    setText(completed);
                    m_completing = false;
                    // The completed part is selected and the caret stays after the typed text.
                    const int end = std::min(caret + int(item.size() - typed.size()) + 1, int(completed.size()));
                    // The negative length puts the anchor at the end and the caret in front. For
                    // "al" and "Alpha", end is min(2 + 3 + 1, 5) = 5 and the length -3, so the
                    // caret stays at 2. QLineEdit refuses a start beyond its text, hence the
                    // limit.
                    setSelection(end, caret - end);
                    break;
                }
            }
        }
    }
    m_prevLength = int(text().trimmed().size());
}

// --- TWZListBox ----------------------------------------------------------------

TWZListBox::TWZListBox(QWidget *parent)
    : QListWidget(parent)
    , m_items(std::make_unique<ItemStrings>(this))
{
    // The height is passed as a function so that the delegate follows later changes of
    // m_itemHeight.
    setItemDelegate(new TwzOwnerDrawDelegate(
        this, [this] { return m_itemHeight; },
        [this](TCanvas &canvas, int row, const QRect &rect, TOwnerDrawState state) {
            // Without focus in the list itself, for example while the search editor has it,
            // DrawItem gets no odFocused and draws no focus frame.
            if (!hasFocus())
                state &= ~TOwnerDrawState(odFocused);
            canvas.Font = FontFromQFont(font(), m_fontColor);
            DrawItem(canvas, row, rect, state);
        }));
    // All rows share m_itemHeight. The hover and scrolling code divides by it, so rows of
    // different heights would break that arithmetic.
    setUniformItemSizes(true);
    // With scrolling by item the scroll bar's value is the number of the top row, which TopIndex
    // and SetTopIndex rely on.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    ResetItemHeight();
    connect(this, &QListWidget::currentRowChanged, this, [this] { CallHandler([this] { CheckChange(); }); });
    auto hideEditor = [this] {
        if (m_editorVisible && m_editor)
            m_editor->Hide();
    };
    // actionTriggered comes from work on the scroll bar and not from setValue, so SetTopIndex
    // leaves the editor open.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, hideEditor);
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, hideEditor);
}

TStrings &TWZListBox::Items()
{
    return *m_items;
}

const TStrings &TWZListBox::Items() const
{
    return *m_items;
}

TWZListBox::~TWZListBox()
{
    // The full list holds copies the list made itself.
    FreeDBObjectAttrs(m_allItems);
}

void TWZListBox::ResetItemHeight()
{
    // The height only grows here: at 20, a font of 16 keeps 20 and a font of 24 raises it to 24.
    // SetItemHeight can lower it.
    m_itemHeight = std::max(m_itemHeight, FontTextHeight(font()));
    m_alterIndex = -1;
}

void TWZListBox::SetItemHeight(int height)
{
    // Zero must never get in, since mouse and key handling divide by the height.
    if (height <= 0 || height == m_itemHeight)
        return;
    m_itemHeight = height;
    doItemsLayout();
}

void TWZListBox::changeEvent(QEvent *event)
{
    QListWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        ResetItemHeight();
        doItemsLayout();
    }
}

void TWZListBox::SetMultiSelect(bool on)
{
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void TWZListBox::SetColor(TColor color)
{
    m_color = color;
    QPalette pal = palette();
    // The palette colours the area below the last row; the rows themselves are filled by DrawItem.
    pal.setColor(QPalette::Base, ColorToQColor(color));
    setPalette(pal);
    viewport()->update();
}

void TWZListBox::SetFontColor(TColor color)
{
    m_fontColor = color;
    viewport()->update();
}

int TWZListBox::TopIndex() const
{
    return verticalScrollBar()->value();
}

void TWZListBox::SetTopIndex(int index)
{
    verticalScrollBar()->setValue(index);
}

void TWZListBox::SetItemIndex(int value)
{
    setCurrentRow(value, QItemSelectionModel::ClearAndSelect);
    // Any negative value means no current row.
    if (value < 0)
        setCurrentRow(-1);
    // Called directly as well, so that a change is reported even while the widget's signals are
    // blocked.
    CheckChange();
}

void TWZListBox::CheckChange()
{
    if (ItemIndex() == m_oldItemIndex)
        return;
    // Noted before the handler runs, so a handler that moves the index again is compared with the
    // right value and does not loop on the same one.
    m_oldItemIndex = ItemIndex();
    DoChange();
}

void TWZListBox::DoChange()
{
    if (OnChange)
        OnChange(this);
}

void TWZListBox::Clear()
{
    FreeDBObjectAttrs(m_allItems);
    m_allItems.Clear();
    m_items->Clear();
    // An empty filter together with an empty m_allItems is the unfiltered state, so ApplyFilter
    // need not run.
    m_filter.clear();
}

void TWZListBox::ClearSelection()
{
    clearSelection();
    setCurrentRow(-1);
    CheckChange();
}

void TWZListBox::UpdateItem(int index)
{
    // Rows outside the list are ignored, so callers may pass -1 for no row.
    if (index >= 0 && index < count())
        viewport()->update(visualItemRect(item(index)));
}

void TWZListBox::SetShowAlterItem(bool on)
{
    m_showAlterItem = on;
    // Without tracking, move events would come only while a button is held and the hover row would
    // not follow the pointer.
    setMouseTracking(on);
    viewport()->setMouseTracking(on);
}

void TWZListBox::SetAlterIndex(int value)
{
    if (value == m_alterIndex)
        return;
    const int previous = m_alterIndex;
    m_alterIndex = value;
    if (previous >= 0)
        UpdateItem(previous);
    UpdateItem(value);
}

// Builds a new editor for each opening and drops it on closing. It lies over the top of the
// viewport at full width.
void TWZListBox::SetEditorVisible(bool on)
{
    if (on == m_editorVisible)
        return;
    m_editorVisible = on;
    if (on) {
        m_editor = new TSearchEdit(this);
        m_editor->hide();
        const QRect client = viewport()->geometry();
        m_editor->setGeometry(client.left(), client.top(), client.width(), m_editor->sizeHint().height());
        QPalette pal = m_editor->palette();
        pal.setColor(QPalette::Base, ColorToQColor(m_color));
        m_editor->setPalette(pal);
        m_editor->setFont(font());
        m_editor->show();
        m_editor->raise();
        m_editor->setFocus(Qt::OtherFocusReason);
    } else {
        if (m_editor) {
            m_editor->hide();
            m_editor->deleteLater();
            // Cleared at once, although deleteLater keeps the widget alive until the event loop
            // runs, so that nobody reaches the old editor.
            m_editor = nullptr;
        }
        viewport()->update();
    }
}

void TWZListBox::SetFilter(const QString &filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    ApplyFilter();
}

// Rebuilds the rows for the current filter. An empty m_allItems means that no filter was in force.
// The rows' attribute objects are deleted and replaced by copies, so pointers taken from Items()
// do not outlive a rebuild.
void TWZListBox::ApplyFilter()
{
    const int selected = ItemIndex();
    const QString noted = selected >= 0 ? item(selected)->text() : QString();
    // Keeps currentRowChanged quiet, so CheckChange and OnChange do not run while the rows are
    // torn down and refilled.
    const QSignalBlocker blocker(this);
    if (m_filter.isEmpty()) {
        if (m_allItems.Count() > 0) {
            CopyDBObjectAttrsList(m_allItems, *m_items);
            FreeDBObjectAttrs(m_allItems);
            m_allItems.Clear();
        }
    } else {
        // The full copy is taken once, at the first filter. If that one leaves 2 of 5 lines, the
        // next is still tested against all 5.
        if (m_allItems.Count() == 0)
            CopyDBObjectAttrsList(*m_items, m_allItems);
        // Must come before Clear, which deletes the items but not the objects they point to.
        FreeDBObjectAttrs(*m_items);
        m_items->Clear();
        for (qsizetype i = 0; i < m_allItems.Count(); ++i) {
            const QString line = m_allItems.Strings(i);
            if (MatchesWildcard(line, m_filter))
                m_items->AddObject(line, CopiedAttrs(m_allItems, i));
        }
    }
    if (selected >= 0) {
        // Row numbers shift with the filter, so the former row is looked up by its text. If the
        // filter removed it, no row is made current.
        const qsizetype again = m_items->IndexOf(noted);
        if (again >= 0)
            setCurrentRow(int(again), QItemSelectionModel::ClearAndSelect);
    }
    viewport()->update();
}

// Takes the selected rows in multiple selection, else the current row, else the hover row. An
// empty result leaves the clipboard as it was.
void TWZListBox::CopySelectedItems()
{
    QString text;
    const QList<QListWidgetItem *> selected = selectedItems();
    if (MultiSelect() && !selected.isEmpty()) {
        // In list order, each line ended by a line break.
        for (int i = 0; i < count(); ++i) {
            if (item(i)->isSelected())
                text += item(i)->text() + QStringLiteral("\r\n");
        }
        // A single row is copied without its line break; the trimming also takes spaces at both
        // ends of the line.
        if (selected.size() == 1)
            text = text.trimmed();
    } else if (ItemIndex() >= 0) {
        text = item(ItemIndex())->text();
    } else if (m_showAlterItem && m_alterIndex >= 0 && m_alterIndex < count()) {
        text = item(m_alterIndex)->text();
    }
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void TWZListBox::ScrollToView()
{
    const int index = ItemIndex();
    if (index < 0)
        return;
    if (index < TopIndex())
        SetTopIndex(index);
    else if ((index - TopIndex()) * m_itemHeight > viewport()->height())
        SetTopIndex(index - viewport()->height() / m_itemHeight);
}

// Returns true for a key that is used up here. Alt with Up or Down moves the hover row and leaves
// the selection alone; at either end it returns false and the key goes on to QListWidget.
bool TWZListBox::HandleKey(QKeyEvent *event)
{
    const bool alt = event->modifiers() & Qt::AltModifier;
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && alt && !m_editorVisible && m_showAlterItem &&
        !MultiSelect()) {
        const int previous = m_alterIndex;
        if (event->key() == Qt::Key_Up) {
            if (m_alterIndex <= 0)
                return false;
            m_alterIndex = m_alterIndex - 1;
            if (m_alterIndex < TopIndex())
                SetTopIndex(TopIndex() - 1);
        } else {
            // With no hover row the index is -1, so Down starts at row 0, while Up has nowhere to
            // go.
            if (m_alterIndex >= count() - 1)
                return false;
            m_alterIndex = m_alterIndex + 1;
            if (m_alterIndex >= height() / m_itemHeight + TopIndex())
                SetTopIndex(TopIndex() + 1);
        }
        // The selected row is never painted in the hover colour, so it needs no repaint.
        if (previous != ItemIndex())
            UpdateItem(previous);
        if (m_alterIndex != ItemIndex())
            UpdateItem(m_alterIndex);
        return true;
    }
    if (event->key() == Qt::Key_C && (event->modifiers() & Qt::ControlModifier) && !m_editorVisible) {
        CopySelectedItems();
        return true;
    }
    return false;
}

void TWZListBox::keyPressEvent(QKeyEvent *event)
{
    bool consumed = false;
    CallHandler([&] { consumed = HandleKey(event); });
    if (consumed)
        return;
    const QString typed = event->text();
    // A printable character opens the search editor. Space, line ends and control characters stay
    // with the list, and so does anything typed with Ctrl.
    if (!m_editorVisible && m_directSearch && typed.size() == 1 && !(event->modifiers() & Qt::ControlModifier)) {
        const QChar c = typed.front();
        const bool passes = c == QLatin1Char(' ') || c == QChar(0x1B) || c == QLatin1Char('\r') ||
                            c == QLatin1Char('\n') || c == QChar(0x08) || !c.isPrint();
        if (!passes) {
            SetEditorVisible(true);
            QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text());
            // The key is sent on to the new editor, or the first letter of the search would be
            // lost.
            QApplication::sendEvent(m_editor, &copy);
            return;
        }
    }
    QListWidget::keyPressEvent(event);
}

void TWZListBox::mousePressEvent(QMouseEvent *event)
{
    if (m_editorVisible && m_editor)
        m_editor->Hide();
    QListWidget::mousePressEvent(event);
}

void TWZListBox::mouseReleaseEvent(QMouseEvent *event)
{
    QListWidget::mouseReleaseEvent(event);
    // Any release of the left button counts as a click, also over the empty area below the rows.
    if (event->button() == Qt::LeftButton && OnClick)
        CallHandler([this] { OnClick(this); });
}

void TWZListBox::mouseMoveEvent(QMouseEvent *event)
{
    QListWidget::mouseMoveEvent(event);
    if (!m_showAlterItem || MultiSelect() || count() == 0)
        return;
    const int y = event->position().toPoint().y();
    if (y < 0 || y >= count() * m_itemHeight)
        return;
    // With a height of 20 and top row 3, y = 45 gives row 2 on screen and index 5. After
    // scrolling, a point below the last row can pass the test above, so the index is checked
    // against count() too.
    const int row = y / m_itemHeight;
    const int index = row + TopIndex();
    if (index == m_alterIndex || index >= count())
        return;
    // The rows under the search editor take no hover.
    if (m_editorVisible && row < 2)
        return;
    const int previous = m_alterIndex;
    if (previous >= 0 && previous != ItemIndex()) {
        UpdateItem(previous);
        if (m_editorVisible && m_editor && previous - TopIndex() < 2)
            m_editor->update();
    }
    m_alterIndex = index;
    if (index != ItemIndex() && viewport()->rect().contains(event->position().toPoint()))
        UpdateItem(index);
}

void TWZListBox::leaveEvent(QEvent *event)
{
    QListWidget::leaveEvent(event);
    // The real pointer position decides: a leave event with the pointer still inside the viewport
    // keeps the hover row.
    if (m_alterIndex >= 0 && !viewport()->rect().contains(viewport()->mapFromGlobal(QCursor::pos()))) {
        const int previous = m_alterIndex;
        m_alterIndex = -1;
        if (previous != ItemIndex())
            UpdateItem(previous);
    }
    if (m_hintWindow)
        m_hintWindow->hide();
}

void TWZListBox::resizeEvent(QResizeEvent *event)
{
    QListWidget::resizeEvent(event);
    if (m_showAlterItem && m_alterIndex >= 0 && m_alterIndex < count() && m_alterIndex != ItemIndex())
        UpdateItem(m_alterIndex);
    if (m_editorVisible && m_editor)
        m_editor->resize(viewport()->width(), m_editor->height());
}

// Paints one row. OnDrawItem, if set, takes over completely; otherwise OnGetItemParams may change
// font, picture, offset, text and background before the row is filled, then picture, text and
// focus frame follow.
void TWZListBox::DrawItem(TCanvas &canvas, int index, const QRect &rect, TOwnerDrawState state)
{
    if (index < 0 || index >= count())
        return;
    if (OnDrawItem) {
        CallHandler([&] { OnDrawItem(this, canvas, index, rect, state); });
        return;
    }
    const bool selected = state & odSelected;
    // Selection wins over hover, so a row has at most one of the two looks.
    const bool alternate = m_showAlterItem && index == m_alterIndex && !selected;
    int offset = 2;
    QString text = item(index)->text();
    TFont font = canvas.Font;
    const int textHeight = FontTextHeight(font.toQFont(96));
    TColor background = m_color;
    TColor textColor = m_fontColor;
    if (selected) {
        background = clHighlight;
        textColor = clHighlightText;
    } else if (alternate) {
        background = kAlterColor;
        textColor = ContrastTextColor(kAlterColor);
    }
    font.Color = textColor;
    QImage bmp;
    if (OnGetItemParams)
        CallHandler([&] { OnGetItemParams(this, index, state, font, bmp, offset, text, background); });
    // The host may not change the looks of the selected and the hover item.
    textColor = font.Color;
    if (selected) {
        background = clHighlight;
        textColor = clHighlightText;
    } else if (alternate) {
        background = kAlterColor;
        textColor = ContrastTextColor(kAlterColor);
    }
    canvas.Brush.Color = background;
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(rect);
    font.Color = textColor;
    canvas.Font = font;
    const int top = rect.top();
    const int bottom = rect.top() + rect.height();
    if (!bmp.isNull()) {
        // The picture is centred in the strip left of the text, so the handler must raise offset
        // from 2 to make room for it. An offset of 17 and a width of 16 give 8 - 8 = 0, and the
        // step below moves the picture 1 pixel right.
        int x = rect.left() + offset / 2 - bmp.width() / 2;
        int y = (top + bottom) / 2 - bmp.height() / 2;
        if (offset - bmp.width() == 1)
            ++x;
        if (rect.height() - bmp.height() == 1)
            ++y;
        canvas.Draw(x, y, bmp);
    }
    if (!text.isEmpty()) {
        canvas.SetBkMode(TRANSPARENT);
        canvas.TextOut(rect.left() + offset, (top + bottom) / 2 - textHeight / 2, text);
    }
    if (state & odFocused)
        DrawFocusRect(canvas, rect);
}

// Shows the row's full text in a window over the row, but only if it is cut off. Returns false
// when no hint is needed, which leaves the event to the caller.
bool TWZListBox::ShowItemHint(QPoint pos)
{
    if (!m_showHint)
        return false;
    const QModelIndex at = indexAt(pos);
    if (!at.isValid())
        return false;
    const int index = at.row();
    QString text = item(index)->text();
    int offset = 2;
    TFont font = FontFromQFont(this->font(), m_fontColor);
    if (OnGetItemParams) {
        // The handler is asked as for painting, so that the measured text and font are the drawn
        // ones, but with odReserved1 as the state. Its picture and background are thrown away.
        QImage none;
        TColor scratch = m_color;
        CallHandler([&] { OnGetItemParams(this, index, odReserved1, font, none, offset, text, scratch); });
    }
    if (text.isEmpty())
        return false;
    const int width = QFontMetrics(font.toQFont(96)).horizontalAdvance(text);
    // In a viewport of 200 with offset 20, a text of 180 still fits and one of 181 gets a hint.
    if (width <= viewport()->width() - offset)
        return false;
    // Made at the first need, then reused; as a child of the list it is deleted with it.
    if (!m_hintWindow)
        m_hintWindow = new TwzHint(this);
    const QRect itemRect = visualRect(at);
    QRect hintRect = m_hintWindow->CalcHintRect(QGuiApplication::primaryScreen()->availableGeometry().width(), text,
                                                QString());
    // Exactly over the item's text.
    hintRect.moveTopLeft(viewport()->mapToGlobal(QPoint(itemRect.left() + offset - 2, itemRect.top())));
    m_hintWindow->ActivateHint(hintRect, text);
    return true;
}

bool TWZListBox::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        bool shown = false;
        CallHandler([&] { shown = ShowItemHint(static_cast<QHelpEvent *>(event)->pos()); });
        // Returning true keeps Qt from showing a tool tip of its own. Otherwise a hint left over
        // from another row is hidden first.
        if (shown)
            return true;
        if (m_hintWindow)
            m_hintWindow->hide();
    }
    return QListWidget::viewportEvent(event);
}

void TWZListBox::DragAcceptFiles(bool on)
{
    setAcceptDrops(on);
    viewport()->setAcceptDrops(on);
    setDropIndicatorShown(false);
}

void TWZListBox::dragEnterEvent(QDragEnterEvent *event)
{
    // Any drag with URLs is welcomed here; whether they are local files is sorted out in
    // dropEvent.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        QListWidget::dragEnterEvent(event);
}

void TWZListBox::dragMoveEvent(QDragMoveEvent *event)
{
    // Accepted on each move as well, because QListWidget would judge the drag by its own item
    // rules.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        QListWidget::dragMoveEvent(event);
}

void TWZListBox::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasUrls()) {
        QListWidget::dropEvent(event);
        return;
    }
    // The handler gets local paths and a position in viewport pixels. If none of the URLs is
    // local, it is still called, with an empty list.
    if (OnDropFiles) {
        QStringList files;
        for (const QUrl &url : event->mimeData()->urls()) {
            if (url.isLocalFile())
                files << url.toLocalFile();
        }
        const QPoint at = event->position().toPoint();
        CallHandler([&] { OnDropFiles(this, at.x(), at.y(), files); });
    }
    event->acceptProposedAction();
}

} // namespace tabulix

// The meta-object code of this file's classes, compiled with it.
#include "moc_wzListBox.cpp"
