#pragma once

// The report tree: the report, its data source, the page with the
// page-level objects and the thirteen bands in display order with their
// objects. Object nodes carry their object's component name, which links a
// node back to its object.

#include <QPointer>
#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;

namespace tabulix {

class TWZReport;

class TTreeFrm : public QWidget {
    Q_OBJECT
public:
    explicit TTreeFrm(QWidget *parent = nullptr);

    QTreeWidget *Tree() const { return FTree; }
    void SetReport(TWZReport *report) { FReport = report; }
    // Rebuilds the object nodes below the page and the bands.
    void UpdateTree();
    // The first node in tree order whose text is Name; null when none.
    QTreeWidgetItem *FindNodeByName(const QString &Name) const;
    // Every node in tree order: the absolute index is the place in it.
    QList<QTreeWidgetItem *> Nodes() const;
    QTreeWidgetItem *PageNode() const;
    QTreeWidgetItem *BandsNode() const;
    // The node of the band at a display position (0 to 12).
    QTreeWidgetItem *BandNode(int displayPosition) const;

    // The band index shown at each display position.
    static const int DisplayOrder[13];

private:
    QTreeWidget *FTree;
    QPointer<TWZReport> FReport;
};

} // namespace tabulix
