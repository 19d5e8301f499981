#pragma once

// The report tree: the report, its data source, the page with the
// page-level objects and the thirteen bands in display order with their
// objects. Object nodes carry their object's component name, which links a
// node back to its object. Band and object nodes show a state picture left
// of the node's picture: visible or hidden, and a click on it switches the
// visibility. The window is a tool window of the designer that stays on top
// of it, floating or docked in the designer's left panel.

#include <QIcon>
#include <QPixmap>
#include <QPointer>

#include "app/designer/DesignerCommands.h"
#include "app/designer/DesignerToolWindow.h"

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

namespace tabulix {

class TDockGrip;
class TWZPrintable;
class TWZReport;

class TTreeFrm : public TDesignerToolWindow {
    Q_OBJECT
public:
    // Roles of a node's data: its state picture (0 none, 1 hidden,
    // 2 visible) and its node picture's index.
    static constexpr int StateIndexRole = Qt::UserRole + 1;
    static constexpr int ImageIndexRole = Qt::UserRole + 2;
    // The width of the state picture left of the node's picture.
    static constexpr int StateImageWidth = 16;

    explicit TTreeFrm(QWidget *owner = nullptr);

    QTreeWidget *Tree() const { return FTree; }
    void SetReport(TWZReport *report) { FReport = report; }
    // Rebuilds the object nodes below the page and the bands.
    void UpdateTree();
    // The first node in tree order whose text is Name; null when none.
    QTreeWidgetItem *FindNodeByName(const QString &Name) const;
    // Every node in tree order: the absolute index is the place in it.
    QList<QTreeWidgetItem *> Nodes() const;
    // A node's place in Nodes(), counted without listing them; -1 for none.
    int NodeIndex(const QTreeWidgetItem *node) const;
    QTreeWidgetItem *PageNode() const;
    QTreeWidgetItem *BandsNode() const;
    // The node of the band at a display position (0 to 12).
    QTreeWidgetItem *BandNode(int displayPosition) const;
    // The node of a printable object (a band or a band's or the page's
    // object), and the object of a node; null for the report, data source,
    // page and bands nodes.
    QTreeWidgetItem *GetNodeFromObject(const TWZPrintable *Obj) const;
    TWZPrintable *GetObjectFromNode(const QTreeWidgetItem *Node) const;
    // Selects the nodes of the objects (bands and objects) for which
    // Selected holds, and no others; Otherwise when there is none. Runs of
    // neighbouring nodes are selected as one range each, so that the tree's
    // selection of thousands of nodes stays quick to draw and to change.
    void SelectNodes(const std::function<bool(const TWZPrintable *)> &Selected, QTreeWidgetItem *Otherwise);
    // The state picture of a node (0 none, 1 hidden, 2 visible).
    static int StateIndex(const QTreeWidgetItem *node);
    static void SetStateIndex(QTreeWidgetItem *node, int index);
    // The node picture of a printable object's kind; -1 for none.
    static int ImageIndexOf(const TWZPrintable *object);
    // The pictures of the node images 0 to 16 and of the state images.
    static QIcon NodeImage(int index);
    static QPixmap StateImage(int index);
    // Where a node's state picture is drawn, in the viewport.
    QRect StateRect(const QTreeWidgetItem *node) const;


    // What the designer window does for the tree.
    std::function<void(QTreeWidgetItem *node)> OnStateClick;
    // Runs one of the designer's commands when it is enabled.
    std::function<void(TCommandId command)> OnCommand;
    std::function<void(const QString &topic)> OnHelp;
    // Entering and leaving the tree, activating and deactivating the window.
    std::function<void()> OnEnter;
    std::function<void()> OnLeave;

    // The band index shown at each display position.
    static const int DisplayOrder[13];

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    bool TreeKey(int key, Qt::KeyboardModifiers modifiers, bool run);

    QTreeWidget *FTree;
    QPointer<TWZReport> FReport;
};

} // namespace tabulix
