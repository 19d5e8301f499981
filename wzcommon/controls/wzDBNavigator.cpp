/*
 * Shows a row of ten buttons that move through, edit and refresh a dataset. A click goes from the
 * button through ButtonClicked to BtnClick, which calls the dataset and then the host's handler.
 * In the other direction, the data link forwards dataset changes to the navigator, which enables
 * or disables the buttons to suit. Hints, glyph names, the visibility mask and the button array
 * share one index order from 0 to 9, so they must change together. The buttons have to exist
 * before hints, states or layout are applied, as these use the array without checking it.
 */
#include "wzcommon/controls/wzDBNavigator.h"

#include "platform/os/UserPrompt.h"
#include "wzcommon/controls/wzAlign.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

namespace tabulix {

namespace {

// Entry i belongs to button i, so this order must follow the values of TwzNavigateBtn.
const char *const defaultHints[10] = {"First record", "Prior record", "Next record", "Last record",
                                      "Insert record", "Delete record", "Edit record", "Post edit",
                                      "Cancel edit",   "Refresh data"};

// Bit i stands for button i: a set with the value 5 holds buttons 0 and 2.
bool hasButton(TwzButtonSet set, int index)
{
    return set & (1u << unsigned(index));
}

} // namespace

// A hint may hold two texts divided by the first bar: "Save|Saves the record" gives "Save".
// Without a bar the whole hint serves as both texts.
QString GetShortHint(const QString &hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.left(bar);
}

QString GetLongHint(const QString &hint)
{
    // Only the first bar divides, so later ones stay in the long text: "a|b|c" gives "b|c".
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

// --- buttons -----------------------------------------------------------------------

TwzNavButton::TwzNavButton(TwzDBNavigator *navigator)
    : TwzSoftButton(navigator)
    , m_navigator(navigator)
{
}

void TwzNavButton::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos, QPoint globalPos)
{
    TwzSoftButton::MouseDown(button, shift, pos, globalPos);
    if (button != Qt::LeftButton || !isEnabled() || !(m_navStyle & nsAllowTimer))
        return;
    // The timer is made at the first press that needs it and belongs to the button, which deletes
    // it as its child.
    if (!m_repeatTimer) {
        m_repeatTimer = new QTimer(this);
        connect(m_repeatTimer, &QTimer::timeout, this, &TwzNavButton::TimerExpired);
    }
    // Set at each press, because repeating shortens the interval to 100 and the next press must
    // wait the longer time again.
    m_repeatTimer->setInterval(400);
    m_repeatTimer->start();
}

void TwzNavButton::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos, QPoint globalPos)
{
    TwzSoftButton::MouseUp(button, shift, pos, globalPos);
    // Buttons that do not repeat have no timer, hence the test.
    if (m_repeatTimer)
        m_repeatTimer->stop();
}

void TwzNavButton::TimerExpired()
{
    // The first tick comes after 400 ms and the following ones every 100 ms.
    if (m_repeatTimer)
        m_repeatTimer->setInterval(100);
    // The timer is not stopped here, so repeating goes on if the button returns to its pressed
    // state while still held.
    if (m_state != bsDown || !m_dragging)
        return;
    // Cleared before each click, so the test afterwards sees only a failure of this one.
    // ButtonClicked sets the mark through NoteClickFailed.
    m_clickFailed = false;
    Click();
    // A click that failed (its message shown already) ends the repeating.
    if (m_clickFailed && m_repeatTimer)
        m_repeatTimer->stop();
}

void TwzNavButton::paintEvent(QPaintEvent *event)
{
    // The button is painted first so that the dotted focus frame lies on top of it.
    TwzSoftButton::paintEvent(event);
    if (!m_navigator->hasFocus() || m_navigator->FocusedButton() != m_index)
        return;
    QRect r = rect().adjusted(3, 3, -3, -3);
    // The frame moves by one pixel while the button is pressed.
    if (m_state == bsDown)
        r.translate(1, 1);
    QPainter painter(this);
    painter.setPen(QPen(ColorToQColor(clBtnShadow), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    // An outline drawn with a one-pixel pen reaches one pixel beyond the rectangle's width and
    // height, so both are reduced by one.
    painter.drawRect(r.adjusted(0, 0, -1, -1));
}

// --- data link ---------------------------------------------------------------------

TwzNavDataLink::~TwzNavDataLink()
{
    // The notification methods below test this pointer and do nothing once it is null.
    m_navigator = nullptr;
}

void TwzNavDataLink::ActiveChanged()
{
    if (m_navigator)
        m_navigator->ActiveChanged();
}

void TwzNavDataLink::DataSetChanged()
{
    if (m_navigator)
        m_navigator->DataChanged();
}

// The distance scrolled does not matter; only whether the dataset now stands at its beginning or
// end does.
void TwzNavDataLink::DataSetScrolled(int)
{
    if (m_navigator)
        m_navigator->DataChanged();
}

void TwzNavDataLink::EditingChanged()
{
    if (m_navigator)
        m_navigator->EditingChanged();
}

// --- navigator ---------------------------------------------------------------------

TwzDBNavigator::TwzDBNavigator(QWidget *parent)
    : QWidget(parent)
    , m_dataLink(this)
{
    setFocusPolicy(Qt::NoFocus); // not a tab stop until asked
    // This must come first: ApplyHints and ActiveChanged both go through the button array.
    CreateButtons();
    ApplyHints();
    resize(241, 25);
    ActiveChanged();
}

TwzDBNavigator::~TwzDBNavigator()
{
    // The link is detached while the buttons that its notices reach still exist.
    m_dataLink.SetDataSource(nullptr);
}

// Builds all ten buttons, including those not visible, so the array has no gaps and showing a
// button later needs no creation. The positions set here are provisional; LayoutButtons computes
// the real ones.
void TwzDBNavigator::CreateButtons()
{
    int x = 0;
    for (int i = 0; i < 10; ++i) {
        auto *button = new TwzNavButton(this);
        button->SetFlat(m_flat);
        button->SetIndex(TwzNavigateBtn(i));
        button->setVisible(hasButton(m_visibleButtons, i));
        button->setGeometry(x, 0, m_minBtnSize.width(), m_minBtnSize.height());
        x += m_minBtnSize.width();
        button->SetGlyph(LoadResourceBitmap(QStringLiteral("DBG_%1").arg(i)));
        button->SetNumGlyphs(2);
        button->OnClick = [this, button](QObject *) { ButtonClicked(button); };
        button->OnMouseDown = [this, button](QObject *, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
            ButtonMouseDown(button);
        };
        // Only these two repeat while held down; the other buttons act once for each click.
        if (i == nbPrior || i == nbNext)
            button->SetNavStyle(button->NavStyle() | nsAllowTimer);
        m_buttons[size_t(i)] = button;
    }
}

QStringList TwzDBNavigator::DefaultHints() const
{
    QStringList hints;
    for (const char *hint : defaultHints)
        hints << QString::fromLatin1(hint);
    return hints;
}

QStringList TwzDBNavigator::Hints() const
{
    return m_hints;
}

void TwzDBNavigator::SetHints(const QStringList &hints)
{
    // The defaults are not kept as the user's own, so a translation of the
    // defaults still reaches a navigator whose hints were never changed.
    if (hints.join(QLatin1Char('\n')) == DefaultHints().join(QLatin1Char('\n')))
        m_hints.clear();
    else
        m_hints = hints;
    ApplyHints();
}

void TwzDBNavigator::ApplyHints()
{
    const QStringList defaults = DefaultHints();
    for (int i = 0; i < 10; ++i) {
        QString hint = defaults.at(i);
        // A missing or empty entry falls back to the default, so a list of two hints changes only
        // the first two buttons.
        if (i < m_hints.size() && !m_hints.at(i).isEmpty())
            hint = m_hints.at(i);
        m_buttons[size_t(i)]->setToolTip(GetShortHint(hint));
        m_buttons[size_t(i)]->setStatusTip(GetLongHint(hint));
    }
}

void TwzDBNavigator::SetDataSource(TDataSource *source)
{
    m_dataLink.SetDataSource(source);
    // Called directly so that the buttons fit the new source whether or not the link sends a
    // notice.
    ActiveChanged();
}

void TwzDBNavigator::SetVisibleButtons(TwzButtonSet buttons)
{
    // Bits that belong to none of the buttons are dropped.
    m_visibleButtons = buttons & allNavButtons;
    for (int i = 0; i < 10; ++i)
        m_buttons[size_t(i)]->setVisible(hasButton(m_visibleButtons, i));
    // A real change of size brings the layout through resizeEvent. If the size stays the same no
    // such event comes, so the layout is called directly.
    const QSize fitted = MinSize(size());
    if (fitted != size())
        resize(fitted);
    else
        LayoutButtons();
    update();
}

void TwzDBNavigator::SetFlat(bool value)
{
    if (value == m_flat)
        return;
    m_flat = value;
    for (TwzNavButton *b : m_buttons)
        b->SetFlat(value);
}

void TwzDBNavigator::SetShadowed(bool value)
{
    if (value == m_shadowed)
        return;
    m_shadowed = value;
    for (TwzNavButton *b : m_buttons)
        b->SetShadowed(value);
}

void TwzDBNavigator::SetEdgeType(TwzControlEdgeType value)
{
    if (value == m_edgeType)
        return;
    m_edgeType = value;
    for (TwzNavButton *b : m_buttons)
        b->SetEdgeType(value);
}

void TwzDBNavigator::SetHilightMode(TwzButtonHilightMode value)
{
    if (value == m_hilightMode)
        return;
    m_hilightMode = value;
    for (TwzNavButton *b : m_buttons)
        b->SetHilightMode(value);
}

void TwzDBNavigator::SetTransparent(bool value)
{
    if (value == m_transparent)
        return;
    m_transparent = value;
    // An opaque navigator lets Qt fill its background; a transparent one must not, so that what
    // lies behind shows through.
    setAutoFillBackground(!value);
    for (TwzNavButton *b : m_buttons)
        b->SetTransparent(value);
}

int TwzDBNavigator::VisibleCount() const
{
    int count = 0;
    for (int i = 0; i < 10; ++i)
        if (hasButton(m_visibleButtons, i))
            ++count;
    // At least 1 even when no button is visible, because MinSize and LayoutButtons divide by this
    // count.
    return std::max(1, count);
}

bool TwzDBNavigator::Aligned() const
{
    return ControlAlign(this) != alNone;
}

// Raises the size to the minimum. A navigator that is not aligned is also narrowed to a multiple
// of the button count: with ten buttons, 241 becomes 240 if the minimum allows. Rounding cannot
// fall below the minimum width, which is itself such a multiple.
QSize TwzDBNavigator::MinSize(QSize size) const
{
    const int count = VisibleCount();
    int w = std::max(size.width(), count * m_minBtnSize.width());
    const int h = std::max(size.height(), m_minBtnSize.height());
    if (!Aligned())
        w = w / count * count;
    return {w, h};
}

void TwzDBNavigator::LayoutButtons()
{
    // The resize below can lead back here through resizeEvent; the flag ends that inner call.
    if (m_layingOut)
        return;
    m_layingOut = true;
    const QSize fitted = MinSize(size());
    const int count = VisibleCount();
    m_buttonWidth = fitted.width() / count;
    int width = fitted.width();
    if (!Aligned())
        width = count * m_buttonWidth;
    if (QSize(width, fitted.height()) != size())
        resize(width, fitted.height());
    // Pixels are left over only when aligned, since otherwise the width was just made a multiple
    // of the count. They are always fewer than the visible buttons, so each gets at most one.
    const int remain = width - count * m_buttonWidth;
    int term = count / 2;
    int x = 0;
    for (int i = 0; i < 10; ++i) {
        TwzNavButton *button = m_buttons[size_t(i)];
        if (!hasButton(m_visibleButtons, i)) {
            // Buttons not in the set are parked just beyond the right edge and take no share of
            // the width.
            button->setGeometry(width + 1, 0, m_buttonWidth, height());
            continue;
        }
        int extra = 0;
        // Spreads the leftover pixels evenly. With 4 buttons and 2 pixels, term starts at 2 and
        // goes 0, -2 (raised to 2), 0, -2, so the second and fourth buttons become one pixel
        // wider.
        if (remain != 0) {
            term -= remain;
            if (term < 0) {
                term += count;
                extra = 1;
            }
        }
        button->setGeometry(x, 0, m_buttonWidth + extra, height());
        x += m_buttonWidth + extra;
    }
    m_layingOut = false;
}

void TwzDBNavigator::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LayoutButtons();
}

// Marks the failure so that TimerExpired stops repeating, then passes the error on.
void TwzDBNavigator::ButtonClicked(TwzNavButton *button)
{
    try {
        BtnClick(button->Index());
    } catch (...) {
        button->NoteClickFailed();
        throw;
    }
}

// BeforeAction runs only with an active dataset, and an exception from it prevents the action.
// OnClick runs even without a dataset, but not after an action that threw.
void TwzDBNavigator::BtnClick(TwzNavigateBtn index)
{
    TDataSet *ds = m_dataLink.DataSet();
    if (ds && m_dataLink.Active()) {
        if (BeforeAction)
            BeforeAction(this, index);
        switch (index) {
        case nbFirst: ds->First(); break;
        case nbPrior: ds->Prior(); break;
        case nbNext: ds->Next(); break;
        case nbLast: ds->Last(); break;
        case nbInsert: ds->Insert(); break;
        case nbEdit: ds->Edit(); break;
        case nbPost: ds->Post(); break;
        case nbCancel: ds->Cancel(); break;
        case nbRefresh: ds->Refresh(); break;
        // Declining the question skips only the deletion; OnClick is still called afterwards.
        case nbDelete:
            if (!m_confirmDelete || askConfirmation(QStringLiteral("Delete record?")))
                ds->Delete();
            break;
        }
    }
    if (OnClick)
        OnClick(this, index);
}

void TwzDBNavigator::ButtonMouseDown(TwzNavButton *button)
{
    const TwzNavigateBtn old = m_focusedButton;
    // Remembered even when the navigator does not take the focus, so the arrow keys later start
    // from the button last pressed.
    m_focusedButton = button->Index();
    // A click takes the focus only if the navigator is a tab stop. Gaining it repaints the button
    // through focusInEvent, so nothing more is needed in that case.
    if (focusPolicy() & Qt::TabFocus) {
        if (!hasFocus()) {
            setFocus(Qt::MouseFocusReason);
            return;
        }
    }
    // With the focus already here, the frame moves between two buttons and both must be redrawn.
    if (hasFocus() && old != m_focusedButton) {
        m_buttons[size_t(old)]->update();
        button->update();
    }
}

// Sets the four movement buttons and Delete, which depend on the position in the data.
// EditingChanged sets the other five.
void TwzDBNavigator::DataChanged()
{
    const bool active = isEnabled() && m_dataLink.Active();
    TDataSet *ds = m_dataLink.DataSet();
    // No dataset counts as being at both ends, which turns movement off.
    const bool bof = !ds || ds->Bof(), eof = !ds || ds->Eof();
    const bool canModify = ds && ds->CanModify();
    m_buttons[nbFirst]->setEnabled(active && !bof);
    m_buttons[nbPrior]->setEnabled(active && !bof);
    m_buttons[nbNext]->setEnabled(active && !eof);
    m_buttons[nbLast]->setEnabled(active && !eof);
    // Being at the beginning and the end at once is taken as having no record to delete.
    m_buttons[nbDelete]->setEnabled(active && canModify && !(bof && eof));
}

void TwzDBNavigator::EditingChanged()
{
    const bool active = isEnabled() && m_dataLink.Active();
    TDataSet *ds = m_dataLink.DataSet();
    const bool canModify = ds && ds->CanModify();
    // Insert stays available during an edit, while Edit gives way to Post and Cancel.
    const bool editing = ds && (ds->State() == dsEdit || ds->State() == dsInsert);
    m_buttons[nbInsert]->setEnabled(active && canModify);
    m_buttons[nbEdit]->setEnabled(active && canModify && !editing);
    m_buttons[nbPost]->setEnabled(active && canModify && editing);
    m_buttons[nbCancel]->setEnabled(active && canModify && editing);
    m_buttons[nbRefresh]->setEnabled(active);
}

void TwzDBNavigator::ActiveChanged()
{
    // Without an active dataset all buttons go off at once; otherwise the two calls below cover
    // all ten between them.
    if (!isEnabled() || !m_dataLink.Active()) {
        for (TwzNavButton *b : m_buttons)
            b->setEnabled(false);
        return;
    }
    DataChanged();
    EditingChanged();
}

void TwzDBNavigator::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The navigator's own enabled state is part of each button's condition, so a change of it
    // needs a new evaluation.
    if (event->type() == QEvent::EnabledChange)
        ActiveChanged();
}

void TwzDBNavigator::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The focus frame is drawn by the button itself, so only that button needs repainting.
    m_buttons[size_t(m_focusedButton)]->update();
}

void TwzDBNavigator::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    m_buttons[size_t(m_focusedButton)]->update();
}

void TwzDBNavigator::keyPressEvent(QKeyEvent *event)
{
    const TwzNavigateBtn old = m_focusedButton;
    switch (event->key()) {
    // Space on a disabled button does nothing, but the key still counts as handled.
    case Qt::Key_Space:
        if (m_buttons[size_t(m_focusedButton)]->isEnabled())
            m_buttons[size_t(m_focusedButton)]->Click();
        return;
    // The arrows skip buttons that are not visible and do not wrap around: at the last visible
    // one, the focus stays where it is. They may land on a disabled button.
    case Qt::Key_Left:
        for (int i = int(m_focusedButton) - 1; i >= 0; --i)
            if (hasButton(m_visibleButtons, i)) {
                m_focusedButton = TwzNavigateBtn(i);
                break;
            }
        break;
    case Qt::Key_Right:
        for (int i = int(m_focusedButton) + 1; i < 10; ++i)
            if (hasButton(m_visibleButtons, i)) {
                m_focusedButton = TwzNavigateBtn(i);
                break;
            }
        break;
    default:
        // Other keys go to QWidget, which leaves them unhandled for the parent to take.
        QWidget::keyPressEvent(event);
        return;
    }
    if (old != m_focusedButton) {
        m_buttons[size_t(old)]->update();
        m_buttons[size_t(m_focusedButton)]->update();
    }
}

} // namespace tabulix

// The meta-object code of this file's classes, compiled with it.
#include "moc_wzDBNavigator.cpp"
