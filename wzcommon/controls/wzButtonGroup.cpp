/*
 * Builds a row, column or grid of soft buttons from a list of item texts and keeps one of them
 * down as the selection. Item and look changes run through UpdateButtons, which matches the number
 * of buttons to the items, restyles them, marks the selected one and has ArrangeButtons place
 * them. Clicks and arrow keys meet in ButtonClick, which moves the selection with SetItemIndex and
 * then reports it, while SetItemIndex called by the program reports nothing. The button list is
 * shared with the buttons themselves: they enter it when constructed and leave it when destroyed.
 */
#include "wzcommon/controls/wzButtonGroup.h"

#include <QFontMetrics>
#include <QKeyEvent>

#include <algorithm>

namespace tabulix {

TwzGroupButton::TwzGroupButton(TwzCustomButtonGroup *group)
    : TwzSoftButton(group)
    , m_group(group)
{
    // Joining the list here is what ends the creation loop in UpdateButtons, which counts the list
    // and appends nothing itself.
    group->m_buttons.append(this);
    setEnabled(group->isEnabled());
    // All buttons share group index 1. They start with all-up allowed, since a group without a
    // selection has no button down; selecting a button takes that permission from it.
    SetGroupIndex(1);
    SetAllowAllUp(true);
    OnClick = [group](QObject *sender) { group->ButtonClick(sender); };
}

TwzGroupButton::~TwzGroupButton()
{
    // Leaving the list here lets UpdateButtons shrink the group by just deleting the last button.
    if (m_group)
        m_group->ForgetButton(this);
}

TwzCustomButtonGroup::TwzCustomButtonGroup(QWidget *parent)
    : QGroupBox(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

TwzCustomButtonGroup::~TwzCustomButtonGroup()
{
    // The buttons go while the list member still exists, because their destructors call
    // ForgetButton. Clearing the list first makes those calls find nothing, and walking a copy
    // keeps the iteration apart from the list they touch.
    const QList<TwzGroupButton *> buttons = m_buttons;
    m_buttons.clear();
    qDeleteAll(buttons);
}

void TwzCustomButtonGroup::SetItems(const QStringList &items)
{
    m_items = items;
    ItemsChanged();
}

void TwzCustomButtonGroup::ItemsChanged()
{
    // A selection past the end moves to the last item: index 4 with three items left becomes 2,
    // and with no items it becomes -1, which means no selection.
    if (m_itemIndex >= m_items.size())
        m_itemIndex = int(m_items.size()) - 1;
    UpdateButtons();
}

void TwzCustomButtonGroup::SetColumns(int columns)
{
    // Clamped before the comparison, so asking for 20 columns when 16 are set changes nothing.
    columns = std::clamp(columns, 1, 16);
    if (columns == m_columns)
        return;
    m_columns = columns;
    ArrangeButtons();
    update();
}

void TwzCustomButtonGroup::SetFlat(bool on)
{
    if (on == m_flat)
        return;
    m_flat = on;
    UpdateButtons();
}

void TwzCustomButtonGroup::SetUseColumns(bool on)
{
    if (on == m_useColumns)
        return;
    m_useColumns = on;
    UpdateButtons();
}

void TwzCustomButtonGroup::SetSelectedIsBold(bool on)
{
    if (on == m_selectedIsBold)
        return;
    m_selectedIsBold = on;
    UpdateButtons();
}

void TwzCustomButtonGroup::SetButtonHeight(int height)
{
    if (height == m_buttonHeight)
        return;
    m_buttonHeight = height;
    UpdateButtons();
}

void TwzCustomButtonGroup::SetButtonWidth(int width)
{
    if (width == m_buttonWidth)
        return;
    m_buttonWidth = width;
    UpdateButtons();
}

void TwzCustomButtonGroup::SetLayout(TwzButtonGroupLayout layout)
{
    if (layout == m_layout)
        return;
    m_layout = layout;
    ArrangeButtons();
    update();
}

void TwzCustomButtonGroup::SetButtonAutoSize(bool on)
{
    if (on == m_buttonAutoSize)
        return;
    m_buttonAutoSize = on;
    ArrangeButtons();
    update();
}

void TwzCustomButtonGroup::SetButtonEdgeType(TwzControlEdgeType edge)
{
    if (edge == m_buttonEdgeType)
        return;
    m_buttonEdgeType = edge;
    ApplyEdgeTypes();
}

bool TwzCustomButtonGroup::IsRowLayout() const
{
    return m_layout == bglLeft || m_layout == bglRight || IsCentredRowLayout();
}

bool TwzCustomButtonGroup::IsCentredRowLayout() const
{
    return m_layout == bglCenterHorz || m_layout == bglCenterTopHorz || m_layout == bglCenterBottomHorz;
}

bool TwzCustomButtonGroup::IsCentredColumnLayout() const
{
    return m_layout == bglCenterVert || m_layout == bglCenterLeftVert || m_layout == bglCenterRightVert;
}

int TwzCustomButtonGroup::CaptionLetterHeight() const
{
    // The height a canvas gives the text "I": the font's line height.
    return QFontMetrics(font()).height();
}

// With a round edge and several buttons, only the outer ends are rounded so that the strip looks
// like one piece: the first and last get the half-round types and those between are plain
// rectangles. A single button, or another edge type, takes the set type unchanged.
void TwzCustomButtonGroup::ApplyEdgeTypes()
{
    const int n = ButtonCount();
    for (int i = 0; i < n; ++i) {
        TwzControlEdgeType edge = m_buttonEdgeType;
        if (m_buttonEdgeType == efRoundRect && n > 1) {
            if (i == 0)
                edge = IsRowLayout() ? efRoundRectLeft : efRoundRectTop;
            else if (i == n - 1)
                edge = IsRowLayout() ? efRoundRectRight : efRoundRectBottom;
            else
                edge = efRect;
        }
        m_buttons[i]->SetEdgeType(edge);
    }
    update();
}

// Brings the buttons in line with the items and settings. It can be called repeatedly, since
// existing buttons are reused and only the difference in number is created or deleted.
void TwzCustomButtonGroup::UpdateButtons()
{
    // While this is set, ButtonClick leaves the selection alone and reports nothing.
    m_updating = true;
    while (ButtonCount() < m_items.size())
        new TwzGroupButton(this);
    // The destructor takes the button out of the list, so the count falls with each pass and the
    // loop ends.
    while (ButtonCount() > m_items.size())
        delete m_buttons.last();
    ApplyEdgeTypes();
    for (int i = 0; i < ButtonCount(); ++i) {
        TwzGroupButton *button = m_buttons[i];
        button->SetCaption(m_items[i]);
        button->SetFlat(m_flat);
        // In column mode ArrangeButtons gives the size together with the place, so the fixed size
        // matters only for the other layouts.
        if (!m_useColumns)
            button->resize(m_buttonWidth, m_buttonHeight);
    }
    if (m_itemIndex >= 0 && m_itemIndex < ButtonCount()) {
        TwzGroupButton *selected = m_buttons[m_itemIndex];
        selected->SetDown(true);
        selected->SetAllowAllUp(false);
        QFont bold = selected->font();
        // Set in both directions, so that turning SelectedIsBold off also takes the bold face from
        // the selected button.
        bold.setBold(m_selectedIsBold);
        selected->setFont(bold);
    }
    const QPoint end = ArrangeButtons();
    // In a centred row the last button takes up what the whole-number division in resizeEvent left
    // over. With width 100 and three buttons of 32, the row starts at 2, the last button stands at
    // 66 and is widened to 33. Column mode returns (0, 0) and so skips this.
    if (end.x() > 0 && m_buttonAutoSize && !m_buttons.isEmpty()) {
        TwzGroupButton *last = m_buttons.last();
        if (IsCentredRowLayout())
            last->resize(width() - last->x() - 1, last->height());
        else if (IsCentredColumnLayout())
            last->resize(last->width(), height() - last->y() - 1);
    }
    m_updating = false;
    update();
}

QPoint TwzCustomButtonGroup::ArrangeButtons()
{
    const int n = ButtonCount();
    if (n == 0)
        return QPoint(0, 0);
    const int w = m_buttonWidth, h = m_buttonHeight;
    const int cw = width(), ch = height();
    int x = 0, y = 0;
    if (m_useColumns) {
        const int t = QFontMetrics(font()).height();
        // Rounded up: 7 buttons in 3 columns need 3 rows. The grid fills downwards, so buttons 0
        // to 2 form the first column, 3 to 5 the second, and button 6 stands alone in the third.
        const int rows = (n + m_columns - 1) / m_columns;
        const int cellWidth = (cw - 10) / m_columns;
        const int rest = ch - t - 5;
        const int cellHeight = rest / rows;
        // Half of the height lost to rounding goes above the first row. With height 100 and line
        // height 15, rest is 80; three rows get 26 each, and the margin is 1 + 15 + 1 = 17.
        const int topMargin = (rest % rows) / 2 + t + 1;
        for (int i = 0; i < n; ++i) {
            int left = (i / rows) * cellWidth + 8;
            // Mirrors the cell about the middle of the box, so the first column stands at the
            // right.
            if (layoutDirection() == Qt::RightToLeft)
                left = cw - left - cellWidth;
            TwzGroupButton *button = m_buttons[i];
            button->setGeometry(left, (i % rows) * cellHeight + topMargin, cellWidth, cellHeight);
            button->setLayoutDirection(layoutDirection());
            button->show();
        }
        return QPoint(x, y);
    }
    const int letter = CaptionLetterHeight();
    switch (m_layout) {
    case bglLeft:
        for (TwzGroupButton *button : m_buttons) {
            button->move(x, ch / 2 - h / 2);
            x += w;
        }
        break;
    case bglRight:
        // Placed from the last button back to the first, so the row ends one pixel short of the
        // right edge and still reads in item order.
        x = cw - 1;
        for (int i = n - 1; i >= 0; --i) {
            m_buttons[i]->move(x - w, ch / 2 - h / 2);
            x -= w;
        }
        break;
    case bglTop:
        for (TwzGroupButton *button : m_buttons) {
            button->move(cw / 2 - w / 2, y);
            y += h;
        }
        break;
    case bglBottom:
        y = ch - 1;
        for (int i = n - 1; i >= 0; --i) {
            m_buttons[i]->move(cw / 2 - w / 2, y - h);
            y -= h;
        }
        break;
    case bglCenterHorz:
    case bglCenterTopHorz:
    case bglCenterBottomHorz: {
        x = cw / 2 - (n * w) / 2;
        int top = ch / 2 - h / 2;
        if (m_layout == bglCenterTopHorz)
            top = letter + 1;
        else if (m_layout == bglCenterBottomHorz)
            top = ch - h - 1;
        for (TwzGroupButton *button : m_buttons) {
            button->move(x, top);
            x += w;
        }
        break;
    }
    case bglCenterVert:
    case bglCenterLeftVert:
    case bglCenterRightVert: {
        y = ch / 2 - (n * h) / 2;
        int left = cw / 2 - w / 2;
        if (m_layout == bglCenterLeftVert)
            left = 1;
        else if (m_layout == bglCenterRightVert)
            left = cw - w - 1;
        for (TwzGroupButton *button : m_buttons) {
            button->move(left, y);
            y += h;
        }
        break;
    }
    }
    // A child widget created after its parent became visible stays hidden until it is shown.
    for (TwzGroupButton *button : m_buttons)
        button->show();
    return QPoint(x, y);
}

// Moves the selection without emitting Changed or calling OnClick. The index is clamped, so with
// three items 7 selects item 2, and anything below zero clears the selection.
void TwzCustomButtonGroup::SetItemIndex(int index)
{
    const int n = ButtonCount();
    index = std::clamp(index, -1, n - 1);
    if (index == m_itemIndex)
        return;
    if (m_itemIndex >= 0 && m_itemIndex < n) {
        TwzGroupButton *old = m_buttons[m_itemIndex];
        // Allowed up first: a down button whose group keeps one down would
        // refuse, and with no new selection it would stay down.
        old->SetAllowAllUp(true);
        old->SetDown(false);
        if (m_selectedIsBold) {
            QFont plain = old->font();
            plain.setBold(false);
            old->setFont(plain);
        }
        old->SetShowFocus(false);
    }
    m_itemIndex = index;
    if (index < 0)
        return;
    TwzGroupButton *selected = m_buttons[index];
    selected->SetDown(true);
    // The selected button may no longer come up by itself, so a second click on it leaves it down.
    selected->SetAllowAllUp(false);
    if (m_selectedIsBold) {
        QFont bold = selected->font();
        bold.setBold(true);
        selected->setFont(bold);
    }
    selected->SetShowFocus(hasFocus());
}

void TwzCustomButtonGroup::ButtonClick(QObject *sender)
{
    // Focus is taken before the selection moves, because SetItemIndex asks hasFocus() to decide
    // whether the new button shows the focus mark.
    if (focusPolicy() != Qt::NoFocus)
        setFocus(Qt::MouseFocusReason);
    if (m_updating)
        return;
    auto *button = qobject_cast<TwzGroupButton *>(sender);
    const int index = int(m_buttons.indexOf(button));
    if (index < 0)
        return;
    SetItemIndex(index);
    // Sent even when the clicked button was already selected, in which case SetItemIndex did
    // nothing.
    Q_EMIT Changed();
    if (OnClick)
        CallHandler([this] { OnClick(this); });
}

void TwzCustomButtonGroup::keyPressEvent(QKeyEvent *event)
{
    if (CanModify()) {
        const int key = event->key();
        // The neighbour is clicked, not just selected, so a key reports the change as the mouse
        // does. The key is accepted even at the ends, which keeps it from moving focus out of the
        // group. With no selection, right or down clicks item 0 and left or up does nothing.
        if ((key == Qt::Key_Left || key == Qt::Key_Up)) {
            if (m_itemIndex >= 1)
                m_buttons[m_itemIndex - 1]->Click();
            event->accept();
            return;
        }
        if (key == Qt::Key_Right || key == Qt::Key_Down) {
            if (m_itemIndex < ButtonCount() - 1)
                m_buttons[m_itemIndex + 1]->Click();
            event->accept();
            return;
        }
    }
    QGroupBox::keyPressEvent(event);
}

void TwzCustomButtonGroup::resizeEvent(QResizeEvent *event)
{
    QGroupBox::resizeEvent(event);
    const int n = ButtonCount();
    if (m_buttonAutoSize && n > 0) {
        if (IsCentredRowLayout()) {
            m_buttonWidth = (width() - 2) / n;
        } else if (IsCentredColumnLayout()) {
            // The title's line is kept free above the column; without a title the buttons share
            // the full height less two pixels.
            const int letter = title().isEmpty() ? 0 : CaptionLetterHeight();
            m_buttonHeight = (height() - letter - 2) / n;
        }
    }
    UpdateButtons();
}

void TwzCustomButtonGroup::focusInEvent(QFocusEvent *event)
{
    QGroupBox::focusInEvent(event);
    if (m_itemIndex >= 0 && m_itemIndex < ButtonCount())
        m_buttons[m_itemIndex]->SetShowFocus(true);
}

void TwzCustomButtonGroup::focusOutEvent(QFocusEvent *event)
{
    QGroupBox::focusOutEvent(event);
    if (m_itemIndex >= 0 && m_itemIndex < ButtonCount())
        m_buttons[m_itemIndex]->SetShowFocus(false);
}

// Child buttons hold their own enabled state, which is copied from the group here as in their
// constructor. A new font changes the title's line height, on which the grid's rows and the
// top-centred row depend, so the buttons are placed again.
void TwzCustomButtonGroup::changeEvent(QEvent *event)
{
    QGroupBox::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        for (TwzGroupButton *button : m_buttons)
            button->setEnabled(isEnabled());
    } else if (event->type() == QEvent::FontChange) {
        ArrangeButtons();
    }
}

} // namespace tabulix

// The meta-object code of this file's classes, compiled with it.
#include "moc_wzButtonGroup.cpp"
