/*
 * Lets toolbars be dragged within docks at the sides of a window, torn off into float windows and
 * docked again. Mouse events of a toolbar or its grip reach BarMouseDown and BarMouseMove, which
 * turn the distance into a call of MoveTo; that shifts the toolbar and lets the dock fit its rows,
 * or starts floating through BeginFloat and FloatAt. DockAtPoint and DockTo lead back. The
 * toolbar's parent, m_isFloat and m_window describe one state together, so the two directions
 * change them in a fixed order. The functions at the end keep places and sizes in the settings.
 */
#include "wzcommon/controls/wzDock.h"

#include "platform/graphics/Colors.h"
#include "wzcommon/controls/wzFloatWindow.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QSettings>

#include <algorithm>
#include <vector>

namespace tabulix {

namespace {

std::vector<QWidget *> childControls(const QWidget *parent)
{
    std::vector<QWidget *> result;
    // Windows among the children, such as float windows, take no room in their parent and are left
    // out.
    for (QObject *o : parent->children())
        if (auto *w = qobject_cast<QWidget *>(o); w && !w->isWindow())
            result.push_back(w);
    return result;
}

std::vector<QWidget *> visibleChildControls(const QWidget *parent)
{
    std::vector<QWidget *> result = childControls(parent);
    // isHidden asks whether the control itself was hidden, so controls count even before their
    // window is first shown.
    std::erase_if(result, [](QWidget *w) { return w->isHidden(); });
    return result;
}

bool isVerticalAlign(TAlign align)
{
    return align == alLeft || align == alRight;
}

} // namespace

// --- TwzDock -----------------------------------------------------------------

TwzDock::TwzDock(QWidget *parent)
    : QWidget(parent)
{
    SetBackgroundColor(this, clBtnFace);
}

void TwzDock::SetRowSize(int size)
{
    // AdjustBounds and BarMouseMove divide by the row size, so it must not be 0.
    m_rowSize = std::max(1, size);
}

bool TwzDock::IsHorizontal() const
{
    // A dock without an alignment counts as horizontal too.
    return !isVerticalAlign(Align());
}

int TwzDock::Extent() const
{
    return IsHorizontal() ? height() : width();
}

void TwzDock::Loaded()
{
    AdjustBounds();
}

void TwzDock::setExtent(int extent, bool grow)
{
    // A bottom or right dock that grows is moved back by the growth first, so that its outer edge
    // stays where it is. Going from 27 to 53, a bottom dock moves up by 26. When shrinking it is
    // not moved here.
    const int growth = extent - Extent();
    switch (Align()) {
    case alBottom:
        if (grow)
            move(x(), y() - growth);
        resize(width(), extent);
        break;
    case alRight:
        if (grow)
            move(x() - growth, y());
        resize(extent, height());
        break;
    case alLeft:
        resize(extent, height());
        break;
    default:
        resize(width(), extent);
        break;
    }
    AlignControls(parentWidget());
}

// Fits the dock to its toolbars in three steps: empty rows are closed, room is made for a toolbar
// placed beyond the inner edge, and the result is limited by the number of rows and toolbars.
// Toolbars may be moved on the way, so callers must read positions again afterwards.
void TwzDock::AdjustBounds()
{
    const std::vector<QWidget *> all = childControls(this);
    if (all.empty()) {
        // An empty dock keeps one pixel, so DockAtPoint can still find it.
        setExtent(1, 1 > Extent());
        return;
    }
    const TAlign align = Align();
    const bool vertical = isVerticalAlign(align);
    // Rows are counted from the outer edge: the window border.
    const bool fromFar = align == alBottom || align == alRight;
    const int R = m_rowSize;
    const auto lo = [vertical](const QWidget *w) { return vertical ? w->x() : w->y(); };
    const auto len = [vertical](const QWidget *w) { return vertical ? w->width() : w->height(); };
    const auto shift = [vertical](QWidget *w, int by) {
        vertical ? w->move(w->x() + by, w->y()) : w->move(w->x(), w->y() + by);
    };
    const std::vector<QWidget *> visible = visibleChildControls(this);

    // With rows of 26 an extent of 53 holds 2 rows; C keeps one pixel more than the rows need.
    int N = Extent() / R;
    const int N0 = N;
    int C = N * R + 1;

    // p is the outer edge of the row under test and walks inward from there.
    int p = fromFar ? Extent() : 0;
    const int step = fromFar ? -R : R;
    int examined = 0;
    while (examined < N) {
        // A row is taken if a toolbar begins at its outer edge, or began in an earlier row and
        // reaches across that edge.
        const bool occupied = std::any_of(visible.begin(), visible.end(), [&](const QWidget *w) {
            const int start = lo(w);
            const int end = start + len(w);
            return (fromFar ? end == p : start == p) || (start < p && p < end);
        });
        if (occupied) {
            ++examined;
            p += step;
            continue;
        }
        // An empty row: the rows beyond it close up.
        for (QWidget *w : visible)
            if (fromFar ? lo(w) + len(w) > p : lo(w) > p)
                shift(w, -R);
        --N;
        C -= R;
        // From the near side the next row has just slid to p, so p stays. From the far side the
        // toolbars nearer the window border were shifted instead, and the next row still stands
        // one step further in.
        if (fromFar)
            p += step;
    }

    // One toolbar beyond the edge is enough to settle the new extent. In a top dock of 27 with
    // rows of 26, a toolbar 26 high placed at 26 ends at 52, so C becomes 53.
    for (QWidget *w : visible) {
        if (fromFar && lo(w) < 0) {
            // A toolbar placed before the inner edge: the dock grows inward.
            const int s = 1 - lo(w);
            // All toolbars move by the same distance and keep their rows. In a bottom dock of 27 a
            // new toolbar at -25 gives s = 26: it lands at 1, the old one goes from 1 to 27, and C
            // becomes 53.
            for (QWidget *other : visible)
                shift(other, s);
            C += s;
            break;
        }
        if (!fromFar && lo(w) + len(w) > C) {
            C = lo(w) + len(w) + 1;
            break;
        }
    }
    // Positions count from the inner edge here, so the dock must reach the end of its outermost
    // toolbar.
    if (fromFar)
        for (QWidget *w : visible)
            C = std::max(C, lo(w) + len(w));
    // N is now the number of taken rows. The dock gets at most one row more than that, and no more
    // rows than it has toolbars, hidden ones included.
    C = std::min({C, (N + 1) * R + 1, int(all.size()) * R + 1});

    setExtent(C, C > Extent());
    // The handler hears of a changed number of rows, not of a few pixels more or less.
    if (Extent() / R != N0 && OnSizeChanged)
        CallHandler([this] { OnSizeChanged(this); });
}

void TwzDock::BarAddedOrRemoved(bool Adding, TwzToolBar *Bar)
{
    // The dock is fitted first, so the handler already sees its new extent.
    AdjustBounds();
    if (OnAddRemoveBar)
        CallHandler([&] { OnAddRemoveBar(this, Adding, Bar); });
}

// --- TwzDragBox --------------------------------------------------------------

TwzDragBox::TwzDragBox(TwzToolBar *toolBar)
    : QWidget(toolBar)
    , m_toolBar(toolBar)
{
    resize(7, 7);
    setCursor(Qt::SizeAllCursor);
}

void TwzDragBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ColorToQColor(clBtnFace));
    // FloatAt hides the grip, and GetDockAlign would give alNone here, so there is no direction to
    // draw lines in.
    if (m_toolBar->IsFloat())
        return;
    p.setPen(ColorToQColor(clGrayText));
    // Bottom docks are reported as alTop and right docks as alLeft, so two cases cover the four
    // sides.
    const TAlign align = m_toolBar->GetDockAlign();
    // Lines end one pixel before their end point, as a pen drawn to it does.
    if (align == alTop && height() >= 4) {
        for (int y = 2; y <= height() - 2; y += 2)
            p.drawLine(1, y, width() - 4, y);
    } else if (align == alLeft && width() >= 4) {
        for (int x = 2; x <= width() - 2; x += 2)
            p.drawLine(x, 1, x, height() - 4);
    }
}

void TwzDragBox::mousePressEvent(QMouseEvent *event)
{
    // The toolbar's handlers expect its own coordinates, not those of the grip. They are called
    // directly, so dragging by the grip works even where OnMouseDown and its companions have been
    // replaced.
    const QPoint pos = mapTo(m_toolBar, event->position().toPoint());
    m_toolBar->NoteCursorPos(event->globalPosition().toPoint());
    m_toolBar->BarMouseDown(m_toolBar, event->button(), event->modifiers(), pos.x(), pos.y());
}

void TwzDragBox::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = mapTo(m_toolBar, event->position().toPoint());
    // The position is noted before the move is handled, as the move may tear the toolbar off and
    // BeginFloat then asks CursorPos.
    m_toolBar->NoteCursorPos(event->globalPosition().toPoint());
    m_toolBar->BarMouseMove(m_toolBar, event->modifiers(), pos.x(), pos.y());
}

void TwzDragBox::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = mapTo(m_toolBar, event->position().toPoint());
    m_toolBar->NoteCursorPos(event->globalPosition().toPoint());
    m_toolBar->BarMouseUp(m_toolBar, event->button(), event->modifiers(), pos.x(), pos.y());
}

// --- TwzToolBar --------------------------------------------------------------

TwzToolBar::TwzToolBar(QWidget *parent)
    : QWidget(parent)
{
    setContentsMargins(1, 1, 1, 1);
    resize(185, 26);
    m_dragBox = new TwzDragBox(this);
    SetControlAlign(m_dragBox, alLeft);
    // Dragging hangs on these handlers: whoever replaces one must call the matching Bar method to
    // keep it. OnResize leads to PlaceGrip, so the grip has to exist by then.
    OnMouseDown = [this](QObject *s, Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
        BarMouseDown(s, b, m, x, y);
    };
    OnMouseMove = [this](QObject *s, Qt::KeyboardModifiers m, int x, int y) { BarMouseMove(s, m, x, y); };
    OnMouseUp = [this](QObject *s, Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
        BarMouseUp(s, b, m, x, y);
    };
    OnResize = [this](QObject *s) { BarResize(s); };
}

TwzToolBar::~TwzToolBar()
{
    // Resize events can still arrive while the toolbar is taken apart; the flag keeps them from
    // using the grip deleted next.
    m_destroying = true;
    delete m_dragBox;
    m_dragBox = nullptr;
    if (TwzFloatWindow *w = m_window.data()) {
        m_window = nullptr;
        w->SetToolBar(nullptr);
        // The toolbar leaves the float window before that is deleted, or the window would delete
        // its child a second time.
        setParent(nullptr);
        w->hide();
        delete w;
    }
}

TwzDock *TwzToolBar::ParentDock() const
{
    return qobject_cast<TwzDock *>(parentWidget());
}

QPoint TwzToolBar::CursorPos() const
{
    // The position noted from the event in hand goes before the system pointer, which may have
    // moved on since.
    return m_cursorPos.value_or(QCursor::pos());
}

QWidget *TwzToolBar::FloatWindow() const
{
    return m_window.data();
}

bool TwzToolBar::IsVisible() const
{
    // While floating, the window is what the user sees or misses; the toolbar inside it stays
    // shown. SetIsVisible follows the same rule.
    if (m_isFloat && m_window)
        return !m_window->isHidden();
    return !isHidden();
}

void TwzToolBar::SetIsVisible(bool visible)
{
    if (m_isFloat && m_window)
        m_window->setVisible(visible);
    else
        setVisible(visible);
}

// Tells the direction of the dock rather than its side: alTop for horizontal docks, alLeft for
// vertical ones, and alNone while floating or without a parent.
TAlign TwzToolBar::GetDockAlign() const
{
    const QWidget *parent = parentWidget();
    if (!parent || m_isFloat)
        return alNone;
    switch (ControlAlign(parent)) {
    case alTop:
    case alBottom: return alTop;
    case alLeft:
    case alRight: return alLeft;
    default: return alNone;
    }
}

void TwzToolBar::SetSize(QSize size)
{
    const QSize old = this->size();
    if (size == old)
        return;
    resize(size);
    // A hidden widget hears of its new size only when shown; the grip and
    // the controls must follow now.
    if (!isVisible()) {
        QResizeEvent event(size, old);
        QCoreApplication::sendEvent(this, &event);
        // The event has just been delivered, so showing the widget need not send it again.
        setAttribute(Qt::WA_PendingResizeEvent, false);
    }
}

void TwzToolBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_destroying)
        return;
    if (OnResize)
        CallHandler([this] { OnResize(this); });
    // This follows the handler, as PlaceGrip may have changed the grip's alignment.
    AlignControls(this);
}

void TwzToolBar::BarResize(QObject *)
{
    if (!m_destroying)
        PlaceGrip();
}

void TwzToolBar::PlaceGrip()
{
    m_dragBox->setGeometry(0, 0, 7, 7);
    // In a horizontal dock the grip stands at the left end; in a vertical one, and outside any
    // dock, it lies across the top.
    SetControlAlign(m_dragBox, GetDockAlign() == alTop ? alLeft : alTop);
    AlignControls(this);
}

void TwzToolBar::Loaded()
{
    AdjustBounds();
}

// Turns the toolbar to suit its parent. The controls are sorted by position, width and height are
// exchanged if they fit the other direction, and controls aligned for the other direction are
// realigned. A parent aligned neither left nor right gives a horizontal toolbar, as does having no
// parent.
void TwzToolBar::ArrangeControls()
{
    const TAlign parentAlign = parentWidget() ? ControlAlign(parentWidget()) : alNone;
    const bool vertical = isVerticalAlign(parentAlign);
    std::vector<QWidget *> kids = childControls(this);
    // Bubble sort by position, as the controls stand.
    for (size_t i = 0; i + 1 < kids.size(); ++i) {
        for (size_t j = 0; j + 1 < kids.size() - i; ++j) {
            QWidget *a = kids[j];
            QWidget *b = kids[j + 1];
            bool swap = false;
            if (vertical) {
                const auto stacked = [](QWidget *w) { return ControlAlign(w) == alTop || ControlAlign(w) == alBottom; };
                // Controls not yet stacked keep their order, as their y says nothing about their
                // place in the row they come from.
                swap = stacked(a) && stacked(b) && a->y() > b->y();
            } else {
                swap = a->x() > b->x();
            }
            if (swap)
                std::swap(kids[j], kids[j + 1]);
        }
    }
    TAlignGuard guard(this);
    // The child order follows, so controls at one place keep their order.
    for (QWidget *w : kids)
        w->raise();
    if (!vertical) {
        // A toolbar of 26 by 185 from a side dock becomes 185 by 26.
        if (width() < height())
            SetSize(QSize(height(), width()));
        for (QWidget *w : kids) {
            const TAlign a = ControlAlign(w);
            if (a == alLeft || a == alRight)
                continue;
            // A control held at the far end stays there: bottom turns into right, and right into
            // bottom in the other branch.
            if (a == alBottom) {
                SetControlAlign(w, alRight);
            } else {
                // The distance from the top becomes the distance from the left, so a control at y
                // 40 goes to x 40 and the order survives the turn.
                w->move(w->y(), w->y());
                SetControlAlign(w, alLeft);
            }
        }
    } else {
        if (height() < width())
            SetSize(QSize(height(), width()));
        for (QWidget *w : kids) {
            const TAlign a = ControlAlign(w);
            if (a == alTop || a == alBottom)
                continue;
            if (a == alRight) {
                SetControlAlign(w, alBottom);
            } else {
                // The same turn the other way: x gives the new y.
                w->move(w->x(), w->x());
                SetControlAlign(w, alTop);
            }
        }
    }
}

void TwzToolBar::AdjustBounds()
{
    ArrangeControls();
    const bool vertical = parentWidget() && isVerticalAlign(ControlAlign(parentWidget()));
    // Hidden controls take no room, and neither does the grip while floating. A grip of 7 and
    // three buttons of 23 give 4 + 7 + 69 = 80. The size across the toolbar is kept.
    int sum = 4;
    for (QWidget *w : visibleChildControls(this))
        sum += vertical ? w->height() : w->width();
    SetSize(vertical ? QSize(width(), sum) : QSize(sum, height()));
    AlignControls(this);
}

namespace {

// The toolbar's size once arranged for a dock: stacked controls make it
// taller than wide, controls side by side wider than tall.
QSize arrangedSize(const QWidget *bar, bool vertical)
{
    const int small = std::min(bar->width(), bar->height());
    const int large = std::max(bar->width(), bar->height());
    return vertical ? QSize(small, large) : QSize(large, small);
}

} // namespace

void TwzToolBar::AddToDock(TwzDock *Dock)
{
    // One pixel inside the inner edge, so that fitting the dock opens a new
    // row; a right or bottom dock measures the toolbar as it will stand.
    const QSize size = arrangedSize(this, !Dock->IsHorizontal());
    switch (Dock->Align()) {
    case alTop: DockTo(Dock, 0, Dock->height() - 1); break;
    case alBottom: DockTo(Dock, 0, 1 - size.height()); break;
    case alLeft: DockTo(Dock, Dock->width() - 1, 0); break;
    case alRight: DockTo(Dock, 1 - size.width(), 0); break;
    default: DockTo(Dock, 0, 0); break;
    }
}

// Puts the toolbar into dock D at X, Y, whether it comes from a float window, another dock or
// elsewhere. The order matters: the new parent first, then the old dock is told, then the toolbar
// is turned and shown, and D fits itself last.
void TwzToolBar::DockTo(TwzDock *D, int X, int Y)
{
    hide();
    TwzDock *oldDock = ParentDock();
    if (TwzFloatWindow *w = m_window.data()) {
        m_window = nullptr;
        w->SetToolBar(nullptr);
        // The toolbar changes parents before the window goes, or it would be destroyed with it.
        // deleteLater lets an event of that window which may have led here finish first.
        setParent(D);
        w->hide();
        w->deleteLater();
    } else {
        setParent(D);
    }
    // A dock left for another one no longer has the toolbar among its children, so it can close
    // the empty row.
    if (oldDock)
        oldDock->BarAddedOrRemoved(false, this);
    // This precedes PlaceGrip, as GetDockAlign gives alNone while the flag is set.
    m_isFloat = false;
    m_dragBox->show();
    ArrangeControls();
    move(X, Y);
    show();
    // The grip may have lain across a toolbar outside any dock; a docked
    // toolbar always has it at its start.
    PlaceGrip();
    // The dock counts visible toolbars, so this has to follow show.
    D->BarAddedOrRemoved(true, this);
}

// Docks the toolbar if Q, in the coordinates of F, lies on a visible dock whose direction the
// toolbar accepts. False leaves it as it was.
bool TwzToolBar::DockAtPoint(QWidget *F, QPoint Q)
{
    TwzDock *target = nullptr;
    QPoint dockPos;
    for (TwzDock *dock : F->findChildren<TwzDock *>()) {
        if (dock->isHidden())
            continue;
        const QPoint at = dock->mapTo(F, QPoint(0, 0));
        // Both edges count as inside, which makes the single pixel of an empty dock easier to hit.
        if (Q.x() >= at.x() && Q.x() <= at.x() + dock->width() && Q.y() >= at.y() &&
            Q.y() <= at.y() + dock->height()) {
            target = dock;
            dockPos = at;
            break;
        }
    }
    if (!target)
        return false;
    const bool horizontal = target->IsHorizontal();
    if ((m_orientation == doHorz && !horizontal) || (m_orientation == doVert && horizontal))
        return false;

    const QSize size = arrangedSize(this, !horizontal);
    int X = 0;
    int Y = 0;
    if (horizontal) {
        // The toolbar is kept within the dock: 185 wide in a dock of 400, a point at 300 gives
        // 215. Taking the maximum last lets a toolbar longer than the dock start at 0.
        X = std::max(0, std::min(Q.x() - dockPos.x(), target->width() - size.width()));
        Y = target->Align() == alBottom ? 1 - size.height() : target->height() - 1;
    } else {
        Y = std::max(0, std::min(Q.y() - dockPos.y(), target->height() - size.height()));
        X = target->Align() == alRight ? 1 - size.width() : target->width() - 1;
    }
    DockTo(target, X, Y);
    // The drag goes on without a new press. The toolbar takes the mouse over, and the press made
    // up here gives BarMouseMove a fresh starting point; mouseReleaseEvent ends the grab.
    grabMouse();
    const QPoint local = mapFromGlobal(CursorPos());
    BarMouseDown(this, Qt::LeftButton, Qt::NoModifier, local.x(), local.y());
    return true;
}

// Tries to bring a toolbar to X, Y in its dock, pushing it clear of the dock's ends and of its
// neighbours, and lets it float when it is pulled out. False means that the move was refused and
// the toolbar has not moved.
bool TwzToolBar::MoveTo(int X, int Y)
{
    if (m_isFloat)
        return true;
    TwzDock *D = ParentDock();
    if (!D)
        return false;
    // "Along" runs with the rows, "across" over them.
    const bool horz = D->IsHorizontal();
    int along = horz ? X : Y;
    int across = horz ? Y : X;
    const int lenAlong = horz ? width() : height();
    const int lenAcross = horz ? height() : width();
    const int dockAlong = horz ? D->width() : D->height();
    const auto alongOf = [horz](const QWidget *w) { return horz ? w->x() : w->y(); };
    const auto acrossOf = [horz](const QWidget *w) { return horz ? w->y() : w->x(); };
    const auto alongLen = [horz](const QWidget *w) { return horz ? w->width() : w->height(); };
    const auto acrossLen = [horz](const QWidget *w) { return horz ? w->height() : w->width(); };

    bool tearOff = false;
    int passes = 0;
    // Pushing the toolbar away from one obstacle can bring it onto another, so the checks repeat
    // until a pass changes nothing.
    for (int pass = 1; pass <= 4; ++pass) {
        passes = pass;
        bool changed = false;
        // Pulled more than 20 pixels past the start of the dock, the toolbar comes off. This must
        // be tested before the next step sets the position to 0.
        if (along < -20)
            tearOff = true;
        if (along < 0) {
            along = 0;
            changed = true;
        }
        if (along + lenAlong > dockAlong) {
            along = dockAlong - lenAlong;
            changed = true;
        }
        if (!tearOff) {
            for (QWidget *other : visibleChildControls(D)) {
                if (other == this)
                    continue;
                const int oA = alongOf(other);
                const int oC = acrossOf(other);
                const bool sharesRows = (oC <= across && across < oC + acrossLen(other)) ||
                                        (across <= oC && oC < across + lenAcross);
                if (!sharesRows)
                    continue;
                // A toolbar starting inside a neighbour goes behind it, one reaching into a
                // neighbour goes before it. With a neighbour from 100 to 200 and a length of 50,
                // 150 becomes 200 and 80 becomes 50.
                if (oA <= along && along < oA + alongLen(other)) {
                    along = oA + alongLen(other);
                    changed = true;
                }
                if (along < oA && oA < along + lenAlong) {
                    along = oA - lenAlong;
                    changed = true;
                }
            }
        }
        if (!changed || tearOff)
            break;
    }
    if (!m_canFloat)
        tearOff = false;
    if (tearOff) {
        BeginFloat();
        return true;
    }
    // One correcting pass and one quiet pass are accepted. Needing more means that there is no
    // room nearby.
    if (passes >= 3)
        return false;

    const bool outside = across + lenAcross > D->Extent() || across < 0;
    // E remembers the extent for a toolbar that sticks out across the rows. Otherwise it is 0,
    // which AdjustBounds does not set, so the test below fails.
    const int E = outside ? D->Extent() : 0;
    // Without floating, the toolbar never leaves the dock's start.
    if (!m_canFloat) {
        if (along < 0)
            along = horz ? x() : y();
        if (across < 0)
            across = horz ? y() : x();
    }
    move(horz ? QPoint(along, across) : QPoint(across, along));
    D->AdjustBounds();
    // The dock did not grow for the toolbar, so it is pulled off. With rows of 26, the sole
    // toolbar of a top dock of 27 moved to y 26 is shifted back to 0 and the extent stays 27: it
    // floats. With a second toolbar left in the first row the dock grows to 53 and both stay
    // docked.
    if (m_canFloat && E == D->Extent())
        BeginFloat();
    return true;
}

void TwzToolBar::BeginFloat()
{
    m_isFloat = true;
    const QPoint p = CursorPos();
    // The window's corner lies 3 pixels up and left of the pointer, which is therefore over the
    // window when Capture hands it the drag.
    FloatAt(p.x() - 3, p.y() - 3);
    if (m_window)
        m_window->Capture(p);
}

void TwzToolBar::FloatAt(int X, int Y)
{
    m_isFloat = true;
    // An existing float window is just moved.
    if (m_window) {
        m_window->move(X, Y);
        return;
    }
    // Dock and form are looked up before the toolbar changes parents; afterwards both calls would
    // lead to the float window.
    TwzDock *oldDock = ParentDock();
    QWidget *form = parentWidget() ? window() : nullptr;
    hide();
    m_dragBox->hide();
    auto *w = new TwzFloatWindow(form);
    w->setWindowTitle(m_caption);
    w->move(X, Y);
    m_window = w;
    setParent(w->ClientArea());
    ArrangeControls();
    // The dock is told after the toolbar has left, so that its row can close.
    if (oldDock)
        oldDock->BarAddedOrRemoved(false, this);
    // The grip is hidden now, so its 7 pixels are taken off the width.
    w->SetClientSize(width() - 7, height());
    w->SetToolBar(this);
    move(0, 0);
    show();
    AlignControls(this);
}

void TwzToolBar::BarMouseDown(QObject *, Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y)
{
    // Screen coordinates are kept because the toolbar moves under the pointer, which would shift
    // its own coordinates during the drag.
    const QPoint p = mapToGlobal(QPoint(X, Y));
    m_lastX = p.x();
    m_lastY = p.y();
    m_down = true;
}

void TwzToolBar::BarMouseMove(QObject *, Qt::KeyboardModifiers, int X, int Y)
{
    // Once the toolbar floats, a drag begun in the dock is over for this method.
    if (m_isFloat) {
        unsetCursor();
        m_down = false;
        return;
    }
    TwzDock *D = ParentDock();
    if (!m_down || !D)
        return;
    const QPoint p = mapToGlobal(QPoint(X, Y));
    const int R = D->RowSize();
    int dx = 0;
    int dy = 0;
    // Across the rows the toolbar moves a whole row at a time.
    if (D->IsHorizontal()) {
        // The division drops part rows in both directions: with rows of 26, 25 pixels give 0 and
        // 30 give 26.
        dy = R * ((p.y() - m_lastY) / R);
        dx = p.x() - m_lastX;
    } else {
        dx = R * ((p.x() - m_lastX) / R);
        dy = p.y() - m_lastY;
    }
    // The starting point advances just for the direction that moved, and not after a refusal.
    // Short distances thus add up until they make a row or get past a neighbour.
    if ((dx != 0 || dy != 0) && MoveTo(x() + dx, y() + dy)) {
        if (dx != 0)
            m_lastX = p.x();
        if (dy != 0)
            m_lastY = p.y();
    }
}

void TwzToolBar::BarMouseUp(QObject *, Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    m_down = false;
}

void TwzToolBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ColorToQColor(clBtnFace));
    if (!m_isFloat)
        DrawRaisedFrame(p, rect());
}

void TwzToolBar::mousePressEvent(QMouseEvent *event)
{
    NoteCursorPos(event->globalPosition().toPoint());
    const QPoint pos = event->position().toPoint();
    if (OnMouseDown)
        CallHandler([&] { OnMouseDown(this, event->button(), event->modifiers(), pos.x(), pos.y()); });
}

void TwzToolBar::mouseMoveEvent(QMouseEvent *event)
{
    NoteCursorPos(event->globalPosition().toPoint());
    const QPoint pos = event->position().toPoint();
    if (OnMouseMove)
        CallHandler([&] { OnMouseMove(this, event->modifiers(), pos.x(), pos.y()); });
}

void TwzToolBar::mouseReleaseEvent(QMouseEvent *event)
{
    NoteCursorPos(event->globalPosition().toPoint());
    const QPoint pos = event->position().toPoint();
    // Ends the grab DockAtPoint took to carry on a drag.
    if (mouseGrabber() == this)
        releaseMouse();
    if (OnMouseUp)
        CallHandler([&] { OnMouseUp(this, event->button(), event->modifiers(), pos.x(), pos.y()); });
}

// --- TwzSeparator ------------------------------------------------------------

TwzSeparator::TwzSeparator(QWidget *parent)
    : QWidget(parent)
{
    resize(8, 8);
    SetControlAlign(this, alLeft);
    SeparatorAlign();
}

void TwzSeparator::SetBlank(bool blank)
{
    if (blank == m_blank)
        return;
    m_blank = blank;
    update();
}

void TwzSeparator::SeparatorAlign()
{
    // The parent is the toolbar and its parent the dock, whose side decides. Without both the
    // alignment stays as it is.
    const QWidget *parent = parentWidget();
    if (!parent || !parent->parentWidget())
        return;
    SetControlAlign(this, isVerticalAlign(ControlAlign(parent->parentWidget())) ? alTop : alLeft);
}

void TwzSeparator::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // This comes when the separator itself changes parents. When its toolbar changes docks,
    // ArrangeControls turns it instead.
    if (event->type() == QEvent::ParentChange)
        SeparatorAlign();
}

void TwzSeparator::paintEvent(QPaintEvent *)
{
    if (m_blank)
        return;
    QPainter p(this);
    const TAlign align = Align();
    if (align == alTop || align == alBottom) {
        // A dark line beside a light one looks like a groove; at a height of 8 they lie at 3 and
        // 4.
        const int y = height() / 2;
        p.setPen(ColorToQColor(clBtnShadow));
        p.drawLine(0, y - 1, width() - 1, y - 1);
        p.setPen(ColorToQColor(clBtnHighlight));
        p.drawLine(0, y, width() - 1, y);
    } else if (align == alLeft || align == alRight) {
        const int x = width() / 2;
        p.setPen(ColorToQColor(clBtnShadow));
        p.drawLine(x - 1, 0, x - 1, height() - 1);
        p.setPen(ColorToQColor(clBtnHighlight));
        p.drawLine(x, 0, x, height() - 1);
    }
}

void TwzSeparator::mousePressEvent(QMouseEvent *event)
{
    // The press goes on to the toolbar, so a drag can begin on a separator as well.
    event->ignore();
}

// --- layouts in the settings -------------------------------------------------

namespace {

// Values that do not read as integers give the default, as a damaged
// settings file must not keep a window from opening.
int readInt(QSettings &ini, const QString &key, int defaultValue)
{
    bool ok = false;
    // The default goes in as text, so a missing key takes the same path as a stored value.
    const int value = ini.value(key, QString::number(defaultValue)).toString().trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

bool readFlag(QSettings &ini, const QString &key, bool defaultValue)
{
    return readInt(ini, key, defaultValue ? 1 : 0) != 0;
}

QString flagText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// The toolbar's place as the layout keeps it: the float window's corner
// while floating, else its place in the dock.
QPoint layoutPos(const TwzToolBar *bar)
{
    if (bar->IsFloat() && bar->FloatWindow())
        return bar->FloatWindow()->pos();
    return bar->pos();
}

// The form the toolbar belongs to, floating or docked.
QWidget *ownerForm(TwzToolBar *bar)
{
    // For a floating toolbar window() would give the float window, not the form that holds the
    // docks.
    if (bar->FloatWindow())
        return bar->FloatWindow()->parentWidget();
    return bar->parentWidget() ? bar->window() : nullptr;
}

} // namespace

void SaveToolBarLayout(TwzToolBar *Bar, QSettings &Ini)
{
    // The object name is the key, so toolbars sharing a settings store need different names.
    Ini.beginGroup(u"ToolBar/" + Bar->objectName());
    const QPoint pos = layoutPos(Bar);
    // The key holds whether the toolbar is floating now, not whether it may.
    Ini.setValue(QStringLiteral("Floatable"), flagText(Bar->IsFloat()));
    Ini.setValue(QStringLiteral("Visible"), flagText(Bar->IsVisible()));
    Ini.setValue(QStringLiteral("X"), QString::number(pos.x()));
    Ini.setValue(QStringLiteral("Y"), QString::number(pos.y()));
    Ini.setValue(QStringLiteral("Width"), QString::number(Bar->width()));
    Ini.setValue(QStringLiteral("Height"), QString::number(Bar->height()));
    // A floating toolbar has no dock as parent and writes no name, so a name stored earlier
    // remains.
    if (const auto *dock = qobject_cast<TwzDock *>(Bar->parentWidget()))
        Ini.setValue(QStringLiteral("Dock"), dock->objectName());
    Ini.endGroup();
}

void LoadToolBarLayout(TwzToolBar *Bar, QSettings &Ini)
{
    // Hidden first, the toolbar is not seen jumping from place to place while its layout is
    // applied.
    Bar->SetIsVisible(false);
    Ini.beginGroup(u"ToolBar/" + Bar->objectName());
    const QPoint pos = layoutPos(Bar);
    const int X = readInt(Ini, QStringLiteral("X"), pos.x());
    const int Y = readInt(Ini, QStringLiteral("Y"), pos.y());
    const int W = readInt(Ini, QStringLiteral("Width"), Bar->width());
    const int H = readInt(Ini, QStringLiteral("Height"), Bar->height());
    // FloatAt takes the window's size from the toolbar, so the size comes first. In a dock
    // AdjustBounds works the length out anew, and of the stored size the thickness remains.
    Bar->resize(W, H);
    if (readFlag(Ini, QStringLiteral("Floatable"), false)) {
        Bar->FloatAt(X, Y);
    } else {
        Bar->move(X, Y);
        const QString current = Bar->parentWidget() ? Bar->parentWidget()->objectName() : QString();
        // Without a stored name the present parent's name is used, which leaves the toolbar where
        // it is.
        const QString dockName = Ini.value(QStringLiteral("Dock"), current).toString();
        QWidget *owner = ownerForm(Bar);
        // A name of something that is not a dock is as good as unknown: the
        // toolbar stays where it is.
        if (owner && !dockName.isEmpty()) {
            auto *dock = qobject_cast<TwzDock *>(owner->findChild<QObject *>(dockName));
            if (dock && dock != Bar->parentWidget())
                Bar->DockTo(dock, X, Y);
        }
        Bar->AdjustBounds();
    }
    // This comes last, as FloatAt and DockTo can show the toolbar, and SetIsVisible must know
    // whether to act on the window or the toolbar.
    Bar->SetIsVisible(readFlag(Ini, QStringLiteral("Visible"), true));
    Ini.endGroup();
}

void SaveToolWindowLayout(QWidget *Form, QSettings &Ini)
{
    Ini.beginGroup(u"Form/" + Form->objectName());
    Ini.setValue(QStringLiteral("Visible"), flagText(Form->isVisible()));
    Ini.setValue(QStringLiteral("X"), QString::number(Form->x()));
    Ini.setValue(QStringLiteral("Y"), QString::number(Form->y()));
    Ini.setValue(QStringLiteral("Width"), QString::number(Form->width()));
    Ini.setValue(QStringLiteral("Height"), QString::number(Form->height()));
    Ini.endGroup();
}

void LoadToolWindowLayout(QWidget *Form, QSettings &Ini, bool &Visible)
{
    // The form stays hidden on return; the stored state goes back through Visible, and showing the
    // form is left to the caller.
    Form->hide();
    Ini.beginGroup(u"Form/" + Form->objectName());
    const int X = readInt(Ini, QStringLiteral("X"), Form->x());
    const int Y = readInt(Ini, QStringLiteral("Y"), Form->y());
    const int W = readInt(Ini, QStringLiteral("Width"), Form->width());
    const int H = readInt(Ini, QStringLiteral("Height"), Form->height());
    Form->move(X, Y);
    Form->resize(W, H);
    Visible = readFlag(Ini, QStringLiteral("Visible"), true);
    Ini.endGroup();
}

} // namespace tabulix

// The meta-object code of this file's classes, compiled with it.
#include "moc_wzDock.cpp"
