/*
 * Lays out child widgets along the edges of their parent, keeping the state in dynamic properties:
 * the alignment on the child, the lock count and the watcher on the parent. SetControlAlign stores
 * an alignment, gives the parent a watcher if needed and arranges at once; later the watcher calls
 * AlignControls on resizes and when children are shown or hidden. While a TAlignGuard holds the
 * lock count above zero, AlignControls returns without moving anything.
 */
#include "wzcommon/controls/wzAlign.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <iterator>
#include <vector>

namespace tabulix {

namespace {

constexpr const char *kAlignProperty = "wzAlign";
constexpr const char *kLockProperty = "wzAlignLock";
constexpr const char *kWatcherProperty = "wzAlignWatcher";

// Arranges a parent's aligned children whenever the parent changes size or
// one of them is shown or hidden.
class ParentWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w)
            return false;
        // The filter also sits on the children, whose own resizes, caused by AlignControls, must
        // not start another round.
        if (event->type() == QEvent::Resize && w == parent())
            AlignControls(w);
        else if ((event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) &&
                 w->parentWidget() == parent())
            AlignControls(w->parentWidget());
        return false;
    }
};

// The watcher is a QObject child of the parent and is remembered in a property, so repeated calls
// share one filter, destroyed with its parent.
ParentWatcher *watcherOf(QWidget *parent)
{
    if (auto *watcher = static_cast<ParentWatcher *>(parent->property(kWatcherProperty).value<QObject *>()))
        return watcher;
    auto *watcher = new ParentWatcher(parent);
    parent->installEventFilter(watcher);
    parent->setProperty(kWatcherProperty, QVariant::fromValue<QObject *>(watcher));
    return watcher;
}

} // namespace

TAlign ControlAlign(const QWidget *control)
{
    return TAlign(control->property(kAlignProperty).toInt());
}

void SetControlAlign(QWidget *control, TAlign align)
{
    if (ControlAlign(control) == align && control->property(kAlignProperty).isValid())
        return;
    control->setProperty(kAlignProperty, int(align));
    if (QWidget *parent = control->parentWidget()) {
        if (align != alNone) {
            ParentWatcher *watcher = watcherOf(parent);
            control->removeEventFilter(watcher);
            control->installEventFilter(watcher);
        }
        AlignControls(parent);
    }
}

void AlignControls(QWidget *parent)
{
    if (!parent || parent->property(kLockProperty).toInt() > 0)
        return;
    const QRect area = parent->contentsRect();
    // right and bottom lie one past the last pixel, unlike QRect::right().
    int left = area.x();
    int top = area.y();
    int right = area.x() + area.width();
    int bottom = area.y() + area.height();

    std::vector<QWidget *> aligned;
    for (QObject *o : parent->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        // isHidden() is false for children of a parent not yet shown, so they are placed before it
        // appears.
        if (w && !w->isWindow() && !w->isHidden() && ControlAlign(w) != alNone)
            aligned.push_back(w);
    }
    // In an area of 200 x 100 at 0,0 a top child 20 high gets 200 x 20, a left child 50 wide then
    // gets 50 x 80 at 0,20, and the client child 150 x 80 at 50,20.
    for (TAlign edge : {alTop, alBottom, alLeft, alRight, alClient}) {
        std::vector<QWidget *> row;
        std::copy_if(aligned.begin(), aligned.end(), std::back_inserter(row),
                     [edge](QWidget *w) { return ControlAlign(w) == edge; });
        for (QWidget *w : row) {
            const int width = w->width();
            const int height = w->height();
            switch (edge) {
            case alTop:
                w->setGeometry(left, top, std::max(0, right - left), height);
                top += height;
                break;
            case alBottom:
                w->setGeometry(left, bottom - height, std::max(0, right - left), height);
                bottom -= height;
                break;
            case alLeft:
                w->setGeometry(left, top, width, std::max(0, bottom - top));
                left += width;
                break;
            case alRight:
                w->setGeometry(right - width, top, width, std::max(0, bottom - top));
                right -= width;
                break;
            default:
                w->setGeometry(left, top, std::max(0, right - left), std::max(0, bottom - top));
                break;
            }
        }
    }
}

TAlignGuard::TAlignGuard(QWidget *parent)
    : m_parent(parent)
{
    m_parent->setProperty(kLockProperty, m_parent->property(kLockProperty).toInt() + 1);
}

TAlignGuard::~TAlignGuard()
{
    const int lock = m_parent->property(kLockProperty).toInt() - 1;
    // Stored before the call below, which would otherwise still find the lock. Two nested guards
    // count 2, 1, 0, and the outer one arranges.
    m_parent->setProperty(kLockProperty, lock);
    if (lock == 0)
        AlignControls(m_parent);
}

} // namespace tabulix
