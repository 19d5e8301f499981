/*
 * Shows a report as a tree: a fixed skeleton with thirteen band nodes, and a node for each object
 * below the page or its band. Nodes keep no pointer to their object; the two are matched by
 * position, through DisplayOrder and the row count of forEachObjectRow. UpdateTree therefore has
 * to run after objects were added, removed or reordered, before nodes and objects are translated
 * into each other. Keys, clicks on the state picture and focus changes leave through callbacks,
 * which may be unset.
 */
#include "app/designer/RepTree.h"

#include "app/designer/RepDockPanel.h"
#include "wzreport/engine/wzBand.h"
#include "wzreport/engine/wzImage.h"
#include "wzreport/engine/wzPrintable.h"
#include "wzreport/engine/wzReport.h"

#include <QHash>
#include <QItemSelection>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <optional>

namespace tabulix {

// Gives the index in Bands for a position in the tree: position 4 shows band 9 and position 6
// shows band 4. It must stay a permutation of 0 to 12, as each band is shown once and the way back
// is found by scanning it.
const int TTreeFrm::DisplayOrder[13] = {0, 1, 2, 3, 9, 10, 4, 12, 11, 5, 6, 7, 8};

namespace reptree {

// The picture of a node kind: a coloured square with the kind's letter.
QIcon kindIcon(const QString &letter, QColor colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.fillRect(1, 1, 14, 14, colour);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    // Two letters, as in DI, get the smaller font so that they fit the 14 pixel square.
    font.setPixelSize(letter.size() > 1 ? 8 : 10);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, letter);
    return QIcon(pixmap);
}

struct NodeImageEntry {
    const char *letter;
    // Written as 0xRRGGBB with a zero alpha byte, which QColor::fromRgb ignores, so the squares
    // come out opaque.
    QRgb colour;
};
// Node images 0 to 16: report, data source, page, (unused), band, label,
// database text, expression, image, database image, shape, check box,
// database check box, barcode, file text, file image, file icon.
constexpr NodeImageEntry nodeImages[] = {{"R", 0x004080},  {"Q", 0x408000},  {"P", 0x606060}, {"", 0x000000},
                                         {"B", 0x006060},  {"A", 0x202020},  {"D", 0x006080}, {"E", 0x804000},
                                         {"I", 0x800020},  {"DI", 0x802060}, {"S", 0x008040}, {"C", 0x600060},
                                         {"DC", 0x602080}, {"|", 0x000000},  {"T", 0x404080}, {"FI", 0xA04000},
                                         {"Fi", 0x806000}};

// The tree draws a node's state picture left of its own picture.
class StateDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // A node that never got a state has no data for the role, which reads as 0, and is drawn
        // in the ordinary way.
        const int state = index.data(TTreeFrm::StateIndexRole).toInt();
        if (state <= 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // Centred in the row: a height of 20 puts the picture 2 pixels down. StateRect repeats
        // this arithmetic to test clicks, so the two must change together.
        const QRect stateRect(option.rect.left(), option.rect.top() + (option.rect.height() - 16) / 2,
                              TTreeFrm::StateImageWidth, 16);
        painter->drawPixmap(stateRect.topLeft(), TTreeFrm::StateImage(state));
        QStyleOptionViewItem rest = option;
        rest.rect.setLeft(option.rect.left() + TTreeFrm::StateImageWidth + 2);
        QStyledItemDelegate::paint(painter, rest, index);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Asks for the same extra width that paint takes away on the left, or the names would be
        // cut short.
        if (index.data(TTreeFrm::StateIndexRole).toInt() > 0)
            size.rwidth() += TTreeFrm::StateImageWidth + 2;
        return size;
    }
};

QTreeWidgetItem *addObjectNode(QTreeWidgetItem *parent, TWZPrintable *object)
{
    // The constructor appends the node as the parent's last child, so the order of the calls
    // becomes the row order by which objects are found again.
    auto *node = new QTreeWidgetItem(parent, QStringList(object->Name()));
    const int image = TTreeFrm::ImageIndexOf(object);
    node->setData(0, TTreeFrm::ImageIndexRole, image);
    if (image >= 0)
        node->setIcon(0, TTreeFrm::NodeImage(image));
    // State 2 stands for visible and 1 for hidden; 0 means that the node has no state picture.
    TTreeFrm::SetStateIndex(node, object->Visible() ? 2 : 1);
    return node;
}

} // namespace reptree


// Builds the skeleton once. UpdateTree later replaces the object nodes only, so pointers to the
// skeleton's nodes stay valid as long as the tree.
TTreeFrm::TTreeFrm(QWidget *owner) : TDesignerToolWindow(owner), FTree(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("TreeFrm"));
    setWindowTitle(QStringLiteral("Report Tree"));
    setMinimumSize(140, 160);
    resize(207, 215);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Grip());
    Grip()->SetCaption(windowTitle());
    FTree->setObjectName(QStringLiteral("Tree"));
    FTree->setHeaderHidden(true);
    FTree->setIndentation(19);
    FTree->setRootIsDecorated(false);
    FTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTree->setItemDelegate(new reptree::StateDelegate(FTree));
    layout->addWidget(FTree);

    auto *root = new QTreeWidgetItem(FTree, QStringList(QStringLiteral("Report")));
    // The order of these three children is fixed, because PageNode() reads child 1 of the root and
    // BandsNode() child 2.
    auto *data = new QTreeWidgetItem(root, QStringList(QStringLiteral("Data source")));
    auto *page = new QTreeWidgetItem(root, QStringList(QStringLiteral("Page")));
    auto *bands = new QTreeWidgetItem(root, QStringList(QStringLiteral("Bands")));
    for (int i = 0; i < 13; ++i)
        new QTreeWidgetItem(bands, QStringList(QStringLiteral("Band")));
    const QList<std::pair<QTreeWidgetItem *, int>> images = {{root, 0}, {data, 1}, {page, 2}, {bands, 4}};
    for (const auto &[node, image] : images) {
        node->setIcon(0, NodeImage(image));
        node->setData(0, ImageIndexRole, image);
    }
    for (int i = 0; i < 13; ++i) {
        bands->child(i)->setIcon(0, NodeImage(4));
        bands->child(i)->setData(0, ImageIndexRole, 4);
    }
    // At this point Nodes() holds just the skeleton, 1 + 3 + 13 = 17 nodes. These become bold,
    // while object nodes added later keep the plain font.
    for (QTreeWidgetItem *node : Nodes()) {
        QFont font = node->font(0);
        font.setBold(true);
        node->setFont(0, font);
    }
    root->setExpanded(true);
    // Two filters are needed, since Qt sends keys and focus changes to the tree itself but mouse
    // presses to its viewport.
    FTree->installEventFilter(this);
    FTree->viewport()->installEventFilter(this);
}

QIcon TTreeFrm::NodeImage(int index)
{
    static QHash<int, QIcon> cache;
    // Indexes outside the table, such as the -1 of ImageIndexOf, and entries without a letter give
    // an empty icon.
    if (index < 0 || index >= int(std::size(reptree::nodeImages)) || !*reptree::nodeImages[index].letter)
        return QIcon();
    auto it = cache.find(index);
    // Each icon is drawn once and then shared by all nodes of its kind.
    if (it == cache.end())
        it = cache.insert(index, reptree::kindIcon(QString::fromLatin1(reptree::nodeImages[index].letter),
                                                   QColor::fromRgb(reptree::nodeImages[index].colour)));
    return *it;
}

QPixmap TTreeFrm::StateImage(int index)
{
    // An open eye for a visible item, a struck-out grey one for a hidden one.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = index == 2 ? QColor(0x00, 0x60, 0x00) : QColor(0x90, 0x90, 0x90);
    painter.setPen(QPen(colour, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(1.5, 4.5, 13, 7));
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(5.5, 5.5, 5, 5));
    if (index != 2) {
        painter.setPen(QPen(QColor(0xC0, 0x00, 0x00), 1.5));
        painter.drawLine(QPointF(2, 14), QPointF(14, 2));
    }
    return pixmap;
}

int TTreeFrm::ImageIndexOf(const TWZPrintable *object)
{
    if (!object)
        return -1;
    // inherits() also accepts classes derived from the named one, so the first match wins and a
    // derived class has to be tested before its base. The names are plain strings with the
    // namespace: renaming a class breaks its test without a compile error.
    auto is = [object](const char *cls) { return object->inherits(cls); };
    if (is("tabulix::TWZExpression"))
        return 7;
    if (is("tabulix::TWZDBText"))
        return 6;
    if (is("tabulix::TWZFileText"))
        return 14;
    if (is("tabulix::TWZLabel"))
        return 5;
    if (is("tabulix::TWZFileIcon"))
        return 16;
    if (is("tabulix::TWZFileImage"))
        return 15;
    // File icons and file images have already returned above, so only the source type is left to
    // decide between the database picture and the plain one.
    if (const auto *image = qobject_cast<const TWZImage *>(object))
        return image->SourceType() == 1 ? 9 : 8;
    if (is("tabulix::TWZShape"))
        return 10;
    if (is("tabulix::TWZDBCheckbox"))
        return 12;
    if (is("tabulix::TWZCheckbox"))
        return 11;
    if (is("tabulix::TWZBarcode"))
        return 13;
    // An unknown kind is still listed; addObjectNode just gives it no icon.
    return -1;
}

int TTreeFrm::StateIndex(const QTreeWidgetItem *node)
{
    return node ? node->data(0, StateIndexRole).toInt() : 0;
}

void TTreeFrm::SetStateIndex(QTreeWidgetItem *node, int index)
{
    if (node)
        node->setData(0, StateIndexRole, index);
}

QRect TTreeFrm::StateRect(const QTreeWidgetItem *node) const
{
    // The empty rectangle contains no point, so a press on a node without a state picture is not
    // taken for a click on one.
    if (StateIndex(node) <= 0)
        return {};
    // visualItemRect answers in viewport coordinates, the same as the mouse positions the event
    // filter compares with it.
    const QRect item = FTree->visualItemRect(node);
    return {item.left(), item.top() + (item.height() - 16) / 2, StateImageWidth, 16};
}

QTreeWidgetItem *TTreeFrm::PageNode() const
{
    return FTree->topLevelItem(0)->child(1);
}

QTreeWidgetItem *TTreeFrm::BandsNode() const
{
    return FTree->topLevelItem(0)->child(2);
}

QTreeWidgetItem *TTreeFrm::BandNode(int displayPosition) const
{
    return BandsNode()->child(displayPosition);
}

void TTreeFrm::UpdateTree()
{
    FTree->setUpdatesEnabled(false);
    // Keeps the tree's own signals back until the method returns, so listeners do not hear of a
    // selection change while the nodes are being replaced.
    const QSignalBlocker blocker(FTree);
    // takeChildren only detaches the nodes and leaves their deletion to the caller. Pointers to
    // object nodes from before this call are dangling afterwards.
    qDeleteAll(PageNode()->takeChildren());
    for (int i = 0; i < 13; ++i)
        qDeleteAll(BandNode(i)->takeChildren());
    if (FReport) {
        for (int position = 0; position < 13; ++position) {
            // All thirteen bands have to exist here, as they are used without a null test.
            TWZBand *band = FReport->Bands[DisplayOrder[position]];
            QTreeWidgetItem *bandNode = BandNode(position);
            SetStateIndex(bandNode, band->Visible() ? 2 : 1);
            for (int i = 0; i < band->ComponentCount(); ++i)
                if (auto *object = qobject_cast<TWZPrintable *>(band->Components(i)))
                    reptree::addObjectNode(bandNode, object);
        }
        for (int i = 0; i < FReport->ComponentCount(); ++i) {
            auto *object = qobject_cast<TWZPrintable *>(FReport->Components(i));
            // Bands have their own fixed nodes, so a band among the report's components is not
            // listed below the page.
            if (object && !qobject_cast<TWZBand *>(object))
                reptree::addObjectNode(PageNode(), object);
        }
    }
    FTree->setUpdatesEnabled(true);
}

namespace {

// The objects listed below a page or band node, in component order: the
// node's row of each.
template <typename Visit>
void forEachObjectRow(const TComponent *owner, Visit visit)
{
    // Counts listed objects, not components: for a band, an object, some other component and an
    // object, the two objects get rows 0 and 1.
    int row = 0;
    for (int i = 0; i < owner->ComponentCount(); ++i) {
        auto *object = qobject_cast<TWZPrintable *>(owner->Components(i));
        if (!object || qobject_cast<TWZBand *>(object))
            continue;
        // A visitor that has found its object returns false to end the walk.
        if (!visit(object, row++))
            return;
    }
}

} // namespace

void TTreeFrm::SelectNodes(const std::function<bool(const TWZPrintable *)> &Selected, QTreeWidgetItem *Otherwise)
{
    // Rows are gathered into ranges and handed to the selection model in one call, so a large
    // selection causes one change instead of one for each node.
    QItemSelection selection;
    QTreeWidgetItem *runParent = nullptr;
    int runFirst = -1, runLast = -1;
    const auto flush = [&] {
        if (runParent)
            selection.select(FTree->indexFromItem(runParent->child(runFirst)),
                             FTree->indexFromItem(runParent->child(runLast)));
        runParent = nullptr;
    };
    const auto take = [&](QTreeWidgetItem *parent, int row) {
        // The report may hold objects that the tree does not list yet; their rows have no node and
        // are left out.
        if (row >= parent->childCount())
            return;
        // Neighbouring rows below one parent lengthen the open run. Rows 2, 3, 4 and 7 thus end as
        // the two ranges 2 to 4 and 7 to 7.
        if (parent == runParent && row == runLast + 1) {
            runLast = row;
            return;
        }
        flush();
        runParent = parent;
        runFirst = runLast = row;
    };
    if (FReport) {
        const auto objectsOf = [&](const TComponent *owner, QTreeWidgetItem *node) {
            forEachObjectRow(owner, [&](const TWZPrintable *object, int row) {
                if (Selected(object))
                    take(node, row);
                return true;
            });
        };
        objectsOf(FReport, PageNode());
        // The band nodes are taken in a loop of their own, before the objects below them, because
        // objects in between would break up a run of neighbouring bands.
        for (int position = 0; position < 13; ++position)
            if (Selected(FReport->Bands[DisplayOrder[position]]))
                take(BandsNode(), position);
        for (int position = 0; position < 13; ++position)
            objectsOf(FReport->Bands[DisplayOrder[position]], BandNode(position));
    }
    // The last run is still open when the loops end.
    flush();
    if (selection.isEmpty() && Otherwise)
        selection.select(FTree->indexFromItem(Otherwise), FTree->indexFromItem(Otherwise));
    // With nothing matched and no Otherwise this clears the selection. The current item does not
    // move, as select() changes the selection alone.
    FTree->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

QTreeWidgetItem *TTreeFrm::GetNodeFromObject(const TWZPrintable *Obj) const
{
    if (!Obj || !FReport)
        return nullptr;
    if (auto *band = qobject_cast<const TWZBand *>(Obj)) {
        for (int i = 0; i < 13; ++i)
            if (FReport->Bands[DisplayOrder[i]] == band)
                return BandNode(i);
        // A band that belongs to another report has no node here.
        return nullptr;
    }
    QTreeWidgetItem *parent = nullptr;
    if (Obj->Owner() == FReport)
        parent = PageNode();
    // The loop is skipped once the page has been found as the parent. An owner that is neither the
    // report nor one of its bands leaves the parent null.
    for (int i = 0; i < 13 && !parent; ++i)
        if (FReport->Bands[DisplayOrder[i]] == Obj->Owner())
            parent = BandNode(i);
    if (!parent)
        return nullptr;
    // Objects are listed in component order below their parent node.
    QTreeWidgetItem *node = nullptr;
    // Stops at the object itself, so the walk is no longer than needed.
    forEachObjectRow(Obj->Owner(), [&](const TWZPrintable *object, int row) {
        if (object == Obj)
            node = parent->child(row);
        return object != Obj;
    });
    return node;
}

TWZPrintable *TTreeFrm::GetObjectFromNode(const QTreeWidgetItem *Node) const
{
    if (!Node || !FReport)
        return nullptr;
    const QTreeWidgetItem *parent = Node->parent();
    // The position goes through DisplayOrder: the fifth band node, position 4, gives Bands[9]. The
    // const_cast is there only because indexOfChild takes a non-const pointer; the node is not
    // changed.
    if (parent == BandsNode())
        return FReport->Bands[DisplayOrder[parent->indexOfChild(const_cast<QTreeWidgetItem *>(Node))]];
    TComponent *owner = nullptr;
    if (parent == PageNode())
        owner = FReport;
    else if (parent && parent->parent() == BandsNode())
        owner = FReport->Bands[DisplayOrder[BandsNode()->indexOfChild(const_cast<QTreeWidgetItem *>(parent))]];
    // The skeleton's nodes other than the bands have no owner to search and end here with null.
    if (!owner)
        return nullptr;
    const int row = parent->indexOfChild(const_cast<QTreeWidgetItem *>(Node));
    TWZPrintable *found = nullptr;
    // Goes on while the count is below the node's row and stops on reaching it. If the report now
    // has fewer objects than the tree shows, the result stays null.
    forEachObjectRow(owner, [&](TWZPrintable *object, int at) {
        if (at == row)
            found = object;
        return at < row;
    });
    return found;
}

QList<QTreeWidgetItem *> TTreeFrm::Nodes() const
{
    QList<QTreeWidgetItem *> nodes;
    // The iterator visits a parent before its children, which is the order NodeIndex counts in, so
    // a node's index is also its place in this list.
    for (QTreeWidgetItemIterator it(FTree); *it; ++it)
        nodes << *it;
    return nodes;
}

namespace {

// A node and every node below it.
int subtreeSize(const QTreeWidgetItem *item)
{
    int count = 1;
    for (int i = 0; i < item->childCount(); ++i)
        count += item->child(i)->childCount() ? subtreeSize(item->child(i)) : 1;
    return count;
}

} // namespace

int TTreeFrm::NodeIndex(const QTreeWidgetItem *node) const
{
    if (!node || node->treeWidget() != FTree)
        return -1;
    // Before a node in tree order: its parent, the parent's earlier
    // children with all below them, and so on up to the top.
    int index = 0;
    // With three objects on the page, the Bands node has the data source (1) and the page with its
    // objects (4) before it, and the root adds 1: its index is 6.
    for (const QTreeWidgetItem *n = node; n; n = n->parent()) {
        const QTreeWidgetItem *parent = n->parent();
        auto *item = const_cast<QTreeWidgetItem *>(n);
        const int row = parent ? parent->indexOfChild(item) : FTree->indexOfTopLevelItem(item);
        for (int i = 0; i < row; ++i) {
            const QTreeWidgetItem *before = parent ? parent->child(i) : FTree->topLevelItem(i);
            index += before->childCount() ? subtreeSize(before) : 1;
        }
        if (parent)
            ++index;
    }
    return index;
}

QTreeWidgetItem *TTreeFrm::FindNodeByName(const QString &Name) const
{
    // The skeleton's nodes are compared too, and the first match in tree order wins, so an object
    // that bears the caption of an earlier node is not reached.
    for (QTreeWidgetItemIterator it(FTree); *it; ++it)
        if ((*it)->text(0) == Name)
            return *it;
    return nullptr;
}

// Tells whether a key belongs to the tree and, with run, also carries it out. The event filter
// calls it both ways, so the keys it claims and the keys it runs come from one list.
bool TTreeFrm::TreeKey(int key, Qt::KeyboardModifiers modifiers, bool run)
{
    // Letters act with Ctrl alone; Ctrl+Shift+S is not Ctrl+S.
    const Qt::KeyboardModifiers mods = modifiers & ~Qt::KeypadModifier;
    std::optional<TCommandId> command;
    // The keypad flag was masked out above, so the Del key of the number pad matches as well.
    if (mods == Qt::NoModifier && key == Qt::Key_Delete)
        command = TCommandId::NDelete1;
    else if (mods == Qt::NoModifier && key == Qt::Key_F11)
        command = TCommandId::NInsp;
    else if (mods == Qt::ControlModifier && key == Qt::Key_A)
        command = TCommandId::NSelectAll;
    else if (mods == Qt::ControlModifier && key == Qt::Key_O)
        command = TCommandId::NLoad1;
    else if (mods == Qt::ControlModifier && key == Qt::Key_P)
        command = TCommandId::NPreview;
    else if (mods == Qt::ControlModifier && key == Qt::Key_S)
        command = TCommandId::NSave1;
    const bool help = mods == Qt::NoModifier && key == Qt::Key_F1;
    if (!help && !command)
        return false;
    // A key whose callback is unset still counts as taken and does not travel on.
    if (run) {
        if (help && OnHelp)
            OnHelp(QStringLiteral("report-objects"));
        else if (command && OnCommand)
            OnCommand(*command);
    }
    return true;
}

bool TTreeFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FTree) {
        switch (event->type()) {
        case QEvent::ShortcutOverride: {
            // The tree's own keys come to it before the designer's shortcuts.
            auto *key = static_cast<QKeyEvent *>(event);
            if (TreeKey(key->key(), key->modifiers(), false)) {
                // Accepting the override makes Qt deliver the key as a KeyPress instead of
                // triggering a shortcut. The command runs there, so it must not run here as well.
                event->accept();
                return true;
            }
            break;
        }
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            if (TreeKey(key->key(), key->modifiers(), true))
                return true;
            // Ctrl with a letter other than the tree's own does nothing.
            if (key->modifiers() & Qt::ControlModifier && key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z)
                return true;
            break;
        }
        case QEvent::FocusIn:
            if (OnEnter)
                OnEnter();
            break;
        case QEvent::FocusOut:
            if (OnLeave)
                OnLeave();
            break;
        default: break;
        }
    } else if (watched == FTree->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        QTreeWidgetItem *node = FTree->itemAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && node && StateRect(node).contains(mouse->position().toPoint())) {
            if (OnStateClick)
                OnStateClick(node);
            // The press is kept from the tree, so a click on the state picture changes neither the
            // selection nor the current node.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool TTreeFrm::event(QEvent *event)
{
    // Activation of the window counts as entering, in addition to the tree's own focus events.
    // Deactivation counts as leaving only while this is a window of its own, not while it sits
    // inside another one.
    if (event->type() == QEvent::WindowActivate && OnEnter)
        OnEnter();
    else if (event->type() == QEvent::WindowDeactivate && OnLeave && isWindow())
        OnLeave();
    return QWidget::event(event);
}

} // namespace tabulix
