/*
 * Keeps tool windows docked in a panel as a tree whose leaves are the windows and whose inner
 * nodes are splitters, and lets the user drag windows in and out by a caption grip. Docking splits
 * a zone or extends a splitter, and removing a window folds a splitter that is left with one zone.
 * The tree can be written to a byte stream and is rebuilt from one only after the whole stream has
 * been checked. During a drag the grip asks the panel's hooks whether the pointer is over a
 * docking place, and on release it drops the window there or lets it float. Windows must be
 * registered before they can be docked, and their object names identify them in a saved layout.
 */
#include "app/designer/RepDockPanel.h"

#include "wzcommon/controls/wzFloatWindow.h"

#include <QDataStream>
#include <QHash>
#include <QIODevice>
#include <QMouseEvent>
#include <QPainter>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace tabulix {

namespace repdockpanel {

constexpr quint32 LayoutMagic = 0x4C445854; // "TXDL" read as little-endian bytes
constexpr quint16 LayoutVersion = 1;
constexpr quint8 ZoneEmpty = 0;
constexpr quint8 ZoneClient = 1;
constexpr quint8 ZoneSplit = 2;
// A stream from elsewhere must not make the panel build without end.
constexpr int MaxDepth = 8;
// Bounds the children of one split, so a damaged count is refused before any list is filled from
// it.
constexpr quint32 MaxChildren = 16;

// A zone as read from a stream, before anything is changed.
struct ZoneSpec {
    quint8 Kind = ZoneEmpty;
    QString Name;
    Qt::Orientation Orientation = Qt::Vertical;
    QList<int> Sizes;
    std::vector<ZoneSpec> Children;
};

// Reads one zone and, for a split, its children. The order must match writeZone: kind,
// orientation, count, all the sizes, then the child zones. An empty zone is refused here, since
// LoadLayout accepts it only as the whole layout.
bool readZone(QDataStream &in, ZoneSpec &zone, int depth)
{
    // The root has depth 0, so a window inside eight nested splits is still read and one level
    // more is refused.
    if (depth > MaxDepth)
        return false;
    in >> zone.Kind;
    if (zone.Kind == ZoneClient) {
        in >> zone.Name;
        return in.status() == QDataStream::Ok && !zone.Name.isEmpty();
    }
    if (zone.Kind != ZoneSplit)
        return false;
    quint8 orientation = 0;
    quint32 count = 0;
    in >> orientation >> count;
    // A split needs at least two zones, because the panel folds a split of one.
    if (in.status() != QDataStream::Ok || (orientation != Qt::Horizontal && orientation != Qt::Vertical) || count < 2
        || count > MaxChildren)
        return false;
    zone.Orientation = Qt::Orientation(orientation);
    for (quint32 i = 0; i < count; ++i) {
        qint32 size = 0;
        in >> size;
        // Negative sizes become 0, so the splitter gets no value below zero.
        zone.Sizes << qMax(0, int(size));
    }
    zone.Children.resize(count);
    for (ZoneSpec &child : zone.Children)
        if (!readZone(in, child, depth + 1))
            return false;
    return in.status() == QDataStream::Ok;
}

void zoneNames(const ZoneSpec &zone, QStringList &names)
{
    if (zone.Kind == ZoneClient)
        names << zone.Name;
    for (const ZoneSpec &child : zone.Children)
        zoneNames(child, names);
}

// Writes the tree depth first in the layout that readZone expects. A split of two windows gives
// its kind, orientation, the count 2, two sizes and then two entries of kind and name.
void writeZone(QDataStream &out, const QWidget *zone)
{
    if (!zone) {
        out << ZoneEmpty;
        return;
    }
    if (const auto *split = qobject_cast<const QSplitter *>(zone)) {
        out << ZoneSplit << quint8(split->orientation()) << quint32(split->count());
        for (int size : split->sizes())
            out << qint32(size);
        for (int i = 0; i < split->count(); ++i)
            writeZone(out, split->widget(i));
        return;
    }
    out << ZoneClient << zone->objectName();
}

QSplitter *newSplit(Qt::Orientation orientation)
{
    auto *split = new QSplitter(orientation);
    split->setObjectName(QStringLiteral("DockZone"));
    split->setChildrenCollapsible(false);
    split->setHandleWidth(4);
    return split;
}

// Hidden by a call, not merely never shown yet.
bool explicitlyHidden(const QWidget *widget)
{
    return widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

// Moves a widget into a split at an index; reparenting hides a widget, so
// its visibility is given back.
void insertKeepingVisibility(QSplitter *split, int index, QWidget *widget)
{
    // Must be read before the insert, which changes the widget's hidden state.
    const bool hidden = explicitlyHidden(widget);
    split->insertWidget(index, widget);
    widget->setHidden(hidden);
}

void collectClients(const QWidget *zone, QList<QWidget *> &clients)
{
    if (!zone)
        return;
    if (const auto *split = qobject_cast<const QSplitter *>(zone)) {
        for (int i = 0; i < split->count(); ++i)
            collectClients(split->widget(i), clients);
        return;
    }
    clients << const_cast<QWidget *>(zone);
}

Qt::Orientation sideOrientation(TDockSide side)
{
    // Client has no direction of its own. It counts as vertical here and as after in sideAfter, so
    // a drop in the middle docks the window below, as Bottom does.
    return side == TDockSide::Left || side == TDockSide::Right ? Qt::Horizontal : Qt::Vertical;
}

bool sideAfter(TDockSide side)
{
    return side == TDockSide::Right || side == TDockSide::Bottom || side == TDockSide::Client;
}

} // namespace repdockpanel


TRepDockPanel::TRepDockPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LeftDockPanel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The splitter beside the panel sizes it, not the windows docked in it.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
}

TRepDockPanel::~TRepDockPanel() = default;

void TRepDockPanel::AddDockable(QWidget *toolWindow)
{
    m_dockables << toolWindow;
}

bool TRepDockPanel::CanDock(const QWidget *control) const
{
    // The list holds guarded pointers that turn null when a window is deleted. The null test of
    // the argument comes first, so such an entry cannot match.
    return control && std::any_of(m_dockables.begin(), m_dockables.end(), [control](const QPointer<QWidget> &w) {
               return w == control;
           });
}

QList<QWidget *> TRepDockPanel::DockClients() const
{
    QList<QWidget *> clients;
    repdockpanel::collectClients(m_root, clients);
    return clients;
}

int TRepDockPanel::VisibleDockClientCount() const
{
    int count = 0;
    // Asks for the hidden flag and not for visibility, so the count is also right while the panel
    // itself is not on screen.
    for (QWidget *client : DockClients())
        if (!client->isHidden())
            ++count;
    return count;
}

bool TRepDockPanel::IsDocked(const QWidget *control) const
{
    return control && DockClients().contains(const_cast<QWidget *>(control));
}

// Puts one widget, a window or a splitter, in place as the whole content. The old root only leaves
// the layout; it is not deleted and stays a child until the caller moves it.
void TRepDockPanel::SetRoot(QWidget *root)
{
    if (m_root)
        layout()->removeWidget(m_root);
    m_root = root;
    if (root) {
        const bool hidden = repdockpanel::explicitlyHidden(root);
        root->setParent(this);
        layout()->addWidget(root);
        root->setHidden(hidden);
    }
}

// Docks a window beside a target, or beside the whole content if the target is missing or not
// docked. A window that is docked already is taken out first, so this also serves to move it.
void TRepDockPanel::DockClient(QWidget *control, QWidget *Target, TDockSide side)
{
    if (!CanDock(control) || control == Target)
        return;
    if (IsDocked(control))
        RemoveClient(control);
    const bool hidden = repdockpanel::explicitlyHidden(control);
    control->setParent(this, Qt::Widget);
    control->setHidden(hidden);
    if (!m_root) {
        SetRoot(control);
        return;
    }
    // Chosen only after the window was removed above, since that may have folded a split and
    // changed the root.
    QWidget *node = Target && IsDocked(Target) ? Target : m_root.data();
    const Qt::Orientation orientation = repdockpanel::sideOrientation(side);
    auto *parentSplit = qobject_cast<QSplitter *>(node->parentWidget());
    // The neighbour's splitter already runs the right way, so the window becomes one more zone in
    // it and no nesting is added. Docking to the right of index 1 inserts at index 2.
    if (parentSplit && parentSplit->orientation() == orientation) {
        repdockpanel::insertKeepingVisibility(parentSplit,
                                              parentSplit->indexOf(node) + (repdockpanel::sideAfter(side) ? 1 : 0),
                                              control);
        return;
    }
    // The node's zone splits in two: the node and the new window side by side.
    QSplitter *split = repdockpanel::newSplit(orientation);
    if (parentSplit) {
        const int index = parentSplit->indexOf(node);
        // The new split takes the node's place, so the number of zones is the same again once the
        // node has moved into it, and the old sizes still fit.
        const QList<int> sizes = parentSplit->sizes();
        parentSplit->insertWidget(index, split);
        repdockpanel::insertKeepingVisibility(split, 0, node);
        parentSplit->setSizes(sizes);
    } else {
        SetRoot(split);
        repdockpanel::insertKeepingVisibility(split, 0, node);
    }
    repdockpanel::insertKeepingVisibility(split, repdockpanel::sideAfter(side) ? 1 : 0, control);
    split->show();
}

// Takes a window out of the tree and leaves it without a parent. The caller decides what becomes
// of it, such as docking it again or letting it float.
void TRepDockPanel::RemoveClient(QWidget *control)
{
    if (!IsDocked(control))
        return;
    if (control == m_root) {
        layout()->removeWidget(control);
        m_root = nullptr;
        control->setParent(nullptr);
        return;
    }
    auto *split = qobject_cast<QSplitter *>(control->parentWidget());
    // Losing its parent also takes the window out of the splitter, so the count below is the
    // number of zones that remain.
    control->setParent(nullptr);
    if (!split || split->count() != 1)
        return;
    // A split of one is no split: its last zone takes its place.
    QWidget *last = split->widget(0);
    if (split == m_root) {
        SetRoot(last);
    } else if (auto *outer = qobject_cast<QSplitter *>(split->parentWidget())) {
        // The remaining zone goes in just before the split it leaves, and so takes over its
        // position once the split is detached.
        repdockpanel::insertKeepingVisibility(outer, outer->indexOf(split), last);
    }
    split->deleteLater();
    // Deletion waits for the event loop, so the empty split is detached now. Otherwise it would
    // still count as a zone of the outer splitter or be found by ResetBounds.
    split->setParent(nullptr);
}

void TRepDockPanel::ResetBounds()
{
    for (QSplitter *split : findChildren<QSplitter *>()) {
        const int extent = split->orientation() == Qt::Horizontal ? split->width() : split->height();
        // Shares the extent evenly: 300 pixels among three zones give 100 each. The lower limits
        // avoid a division by zero and sizes of 0 in a panel that has no extent yet.
        split->setSizes(QList<int>(split->count(), qMax(1, extent / qMax(1, split->count()))));
    }
}

// The byte order and the stream version are fixed so that the bytes do not depend on the platform
// or on the Qt in use. LoadLayout must set the same two values.
QByteArray TRepDockPanel::SaveLayout() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.setVersion(QDataStream::Qt_6_0);
    out << repdockpanel::LayoutMagic << repdockpanel::LayoutVersion;
    repdockpanel::writeZone(out, m_root);
    return bytes;
}

// Rebuilds the panel from saved bytes. All checks come before the first change, so a false result
// leaves the present docking untouched.
bool TRepDockPanel::LoadLayout(const QByteArray &stream)
{
    QDataStream in(stream);
    in.setByteOrder(QDataStream::LittleEndian);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint16 version = 0;
    in >> magic >> version;
    if (in.status() != QDataStream::Ok || magic != repdockpanel::LayoutMagic || version != repdockpanel::LayoutVersion)
        return false;
    repdockpanel::ZoneSpec root;
    quint8 kind = 0;
    // An empty panel is a layout too.
    if (!in.atEnd() && stream.at(int(in.device()->pos())) == char(repdockpanel::ZoneEmpty)) {
        in >> kind;
    } else if (!repdockpanel::readZone(in, root, 0)) {
        return false;
    }
    // Bytes left over mean that the stream is not a layout of this form, so it is refused.
    if (!in.atEnd())
        return false;
    QStringList names;
    repdockpanel::zoneNames(root, names);
    QHash<QString, QWidget *> windows;
    for (const QPointer<QWidget> &w : m_dockables)
        if (w)
            windows.insert(w->objectName(), w);
    // Each name must belong to a registered window that still exists and may appear only once,
    // because a window cannot stand in two zones.
    for (const QString &name : names)
        if (!windows.contains(name) || names.count(name) > 1)
            return false;

    // The loop runs over a list made beforehand, so RemoveClient may change the tree meanwhile.
    // Docked windows that the new layout does not name are handed over to float.
    for (QWidget *client : DockClients()) {
        RemoveClient(client);
        if (!names.contains(client->objectName()) && OnFloat)
            OnFloat(client, client->pos());
    }
    // The zones are built from the outside in.
    std::function<QWidget *(const repdockpanel::ZoneSpec &)> build =
        [&](const repdockpanel::ZoneSpec &zone) -> QWidget * {
        if (zone.Kind == repdockpanel::ZoneClient) {
            QWidget *client = windows.value(zone.Name);
            const bool hidden = repdockpanel::explicitlyHidden(client);
            client->setParent(this, Qt::Widget);
            client->setHidden(hidden);
            return client;
        }
        QSplitter *split = repdockpanel::newSplit(zone.Orientation);
        for (const repdockpanel::ZoneSpec &child : zone.Children)
            repdockpanel::insertKeepingVisibility(split, split->count(), build(child));
        // Sizes apply to zones that are already there, so they are set after the children have
        // been added.
        split->setSizes(zone.Sizes);
        return split;
    };
    if (root.Kind != repdockpanel::ZoneEmpty)
        SetRoot(build(root));
    return true;
}

// Finds the docked window under the pointer and the side to dock on. With no window there it
// returns null and the side stays Bottom. The dragged window itself is passed over.
QWidget *TRepDockPanel::DropTarget(QPoint globalPos, const QWidget *dragged, TDockSide &side) const
{
    side = TDockSide::Bottom;
    for (QWidget *client : DockClients()) {
        if (client == dragged || !client->isVisible())
            continue;
        const QPoint p = client->mapFromGlobal(globalPos);
        const int W = client->width();
        const int H = client->height();
        if (!client->rect().contains(p))
            continue;
        // The outer fifths count as sides. In a window 200 wide and 100 high, x below 40 is Left,
        // from 160 on Right, y below 20 Top and from 80 on Bottom. Left and right are tested
        // first, so they win in the corners.
        if (p.x() < W / 5)
            side = TDockSide::Left;
        else if (p.x() >= W * 4 / 5)
            side = TDockSide::Right;
        else if (p.y() < H / 5)
            side = TDockSide::Top;
        else if (p.y() >= H * 4 / 5)
            side = TDockSide::Bottom;
        else
            side = TDockSide::Client;
        return client;
    }
    return nullptr;
}

// --- the caption grip ----------------------------------------------------

TDockGrip::TDockGrip(QWidget *toolWindow, QWidget *parent)
    : QWidget(parent), m_toolWindow(toolWindow), m_close(new QToolButton(this))
{
    setObjectName(QStringLiteral("DockGrip"));
    setFixedHeight(GripHeight);
    setCursor(Qt::SizeAllCursor);
    m_close->setObjectName(QStringLiteral("DockGripClose"));
    m_close->setAutoRaise(true);
    m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_close->setIconSize(QSize(10, 10));
    m_close->setFixedSize(GripHeight - 2, GripHeight - 2);
    m_close->setCursor(Qt::ArrowCursor);
    connect(m_close, &QToolButton::clicked, m_toolWindow, &QWidget::close);
}

// A grip destroyed during a drag would otherwise leave the outline on the screen.
TDockGrip::~TDockGrip()
{
    if (m_drag)
        m_drag->EraseDragDockImage();
}

void TDockGrip::SetCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

QString TDockGrip::Caption() const
{
    return m_caption;
}

void TDockGrip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_close->move(width() - m_close->width() - 1, 1);
}

void TDockGrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Mid));
    // Two etched lines after the caption mark the grip.
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    // The right margin keeps the caption and the lines clear of the close button.
    const QRect text = rect().adjusted(4, 0, -GripHeight - 2, 0);
    painter.setPen(palette().color(QPalette::BrightText));
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, m_caption);
    // A caption 50 pixels wide lets the lines start at 58. One that fills the space puts the start
    // at the right edge, so the lines do not run backwards.
    const int start = qMin(text.right(), 8 + painter.fontMetrics().horizontalAdvance(m_caption));
    for (int y : {6, 9}) {
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(start, y, text.right(), y);
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(start, y + 1, text.right(), y + 1);
    }
}

// Starts a drag at the pressed point and draws the first outline at once. The start hook runs
// before the drag object exists.
void TDockGrip::BeginDrag(QPoint globalPos)
{
    if (OnStartDock)
        OnStartDock();
    m_drag = std::make_unique<TTransparentDragDockObject>(m_toolWindow);
    // Remembers where the window was gripped. With the window at (100, 50) and a press at (110,
    // 55) the offset is (10, 5), so a pointer at (200, 100) puts the outline at (190, 95).
    m_grabOffset = globalPos - m_toolWindow->mapToGlobal(QPoint(0, 0));
    m_overSite = false;
    DragTo(globalPos);
}

void TDockGrip::DragTo(QPoint globalPos)
{
    if (!m_drag)
        return;
    QRect dockRect;
    // The site's hook both decides and fills in the rectangle. Without a site or a hook the window
    // can only float.
    m_overSite = m_site && m_site->OnDockOver && m_site->OnDockOver(m_toolWindow, globalPos, dockRect);
    // Off the site the outline shows the floating window's place.
    m_dragRect = m_overSite ? dockRect : QRect(globalPos - m_grabOffset, m_toolWindow->size());
    m_drag->DrawDragDockImage(m_dragRect);
}

void TDockGrip::EndDrag(QPoint globalPos)
{
    if (!m_drag)
        return;
    // Works out the target once more for the point of release, which may differ from the last
    // move.
    DragTo(globalPos);
    m_drag->EraseDragDockImage();
    // The drag is over before the hooks below run, so a mouse event that arrives during them does
    // nothing.
    m_drag.reset();
    if (!m_site)
        return;
    if (m_overSite) {
        if (m_site->OnDockDrop)
            m_site->OnDockDrop(m_toolWindow, globalPos);
        return;
    }
    const bool docked = m_site->IsDocked(m_toolWindow);
    if (docked) {
        // The window must leave the dock before it can float. One that floats already skips this
        // and is only given its new place.
        m_site->RemoveClient(m_toolWindow);
        if (m_site->OnUnDock)
            m_site->OnUnDock(m_toolWindow);
    }
    if (m_site->OnFloat)
        m_site->OnFloat(m_toolWindow, m_dragRect.topLeft());
}

void TDockGrip::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        BeginDrag(event->globalPosition().toPoint());
}

void TDockGrip::mouseMoveEvent(QMouseEvent *event)
{
    // Needs no test of the button, since DragTo returns at once when no drag has begun.
    DragTo(event->globalPosition().toPoint());
}

void TDockGrip::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        EndDrag(event->globalPosition().toPoint());
}

} // namespace tabulix
