#include "app/designer/RepTree.h"

#include "wzreport/engine/wzBand.h"
#include "wzreport/engine/wzPrintable.h"
#include "wzreport/engine/wzReport.h"

#include <QPainter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tabulix {

const int TTreeFrm::DisplayOrder[13] = {0, 1, 2, 3, 9, 10, 4, 12, 11, 5, 6, 7, 8};

namespace {

// The picture of a node kind: a coloured square with the kind's letter.
QIcon KindIcon(const QString &letter, QColor colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.fillRect(1, 1, 14, 14, colour);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, letter);
    return QIcon(pixmap);
}

QIcon ObjectIcon(const QObject *object)
{
    auto is = [object](const char *cls) { return object->inherits(cls); };
    if (is("tabulix::TWZExpression"))
        return KindIcon(QStringLiteral("E"), QColor(0x80, 0x40, 0x00));
    if (is("tabulix::TWZFileText"))
        return KindIcon(QStringLiteral("T"), QColor(0x40, 0x40, 0x80));
    if (is("tabulix::TWZDBText"))
        return KindIcon(QStringLiteral("D"), QColor(0x00, 0x60, 0x80));
    if (is("tabulix::TWZLabel"))
        return KindIcon(QStringLiteral("A"), QColor(0x20, 0x20, 0x20));
    if (is("tabulix::TWZShape"))
        return KindIcon(QStringLiteral("S"), QColor(0x00, 0x80, 0x40));
    if (is("tabulix::TWZDBCheckbox") || is("tabulix::TWZCheckbox"))
        return KindIcon(QStringLiteral("C"), QColor(0x60, 0x00, 0x60));
    if (is("tabulix::TWZBarcode"))
        return KindIcon(QStringLiteral("|"), QColor(0x00, 0x00, 0x00));
    if (is("tabulix::TWZImage") || is("tabulix::TWZFileImage") || is("tabulix::TWZFileIcon"))
        return KindIcon(QStringLiteral("I"), QColor(0x80, 0x00, 0x20));
    return QIcon();
}

QTreeWidgetItem *AddObjectNode(QTreeWidgetItem *parent, TWZPrintable *object)
{
    auto *node = new QTreeWidgetItem(parent, QStringList(object->Name()));
    node->setIcon(0, ObjectIcon(object));
    // Hidden objects are greyed, as the surface shows them.
    if (!object->Visible())
        node->setForeground(0, QBrush(Qt::gray));
    return node;
}

} // namespace

TTreeFrm::TTreeFrm(QWidget *parent) : QWidget(parent), FTree(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("TreeFrm"));
    setMinimumSize(140, 160);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FTree->setObjectName(QStringLiteral("Tree"));
    FTree->setHeaderHidden(true);
    FTree->setIndentation(19);
    FTree->setRootIsDecorated(false);
    FTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(FTree);

    auto *root = new QTreeWidgetItem(FTree, QStringList(QStringLiteral("Report")));
    root->setIcon(0, KindIcon(QStringLiteral("R"), QColor(0x00, 0x40, 0x80)));
    auto *data = new QTreeWidgetItem(root, QStringList(QStringLiteral("Data source")));
    data->setIcon(0, KindIcon(QStringLiteral("Q"), QColor(0x40, 0x80, 0x00)));
    auto *page = new QTreeWidgetItem(root, QStringList(QStringLiteral("Page")));
    page->setIcon(0, KindIcon(QStringLiteral("P"), QColor(0x60, 0x60, 0x60)));
    auto *bands = new QTreeWidgetItem(root, QStringList(QStringLiteral("Bands")));
    const QIcon bandIcon = KindIcon(QStringLiteral("B"), QColor(0x00, 0x60, 0x60));
    bands->setIcon(0, bandIcon);
    for (int i = 0; i < 13; ++i)
        (new QTreeWidgetItem(bands, QStringList(QStringLiteral("Band"))))->setIcon(0, bandIcon);
    for (QTreeWidgetItem *node : Nodes()) {
        QFont font = node->font(0);
        font.setBold(true);
        node->setFont(0, font);
    }
    root->setExpanded(true);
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
    const QSignalBlocker blocker(FTree);
    qDeleteAll(PageNode()->takeChildren());
    for (int i = 0; i < 13; ++i)
        qDeleteAll(BandNode(i)->takeChildren());
    if (FReport) {
        for (int position = 0; position < 13; ++position) {
            TWZBand *band = FReport->Bands[DisplayOrder[position]];
            QTreeWidgetItem *bandNode = BandNode(position);
            bandNode->setForeground(0, band->Visible() ? QBrush() : QBrush(Qt::gray));
            for (int i = 0; i < band->ComponentCount(); ++i)
                if (auto *object = qobject_cast<TWZPrintable *>(band->Components(i)))
                    AddObjectNode(bandNode, object);
        }
        for (int i = 0; i < FReport->ComponentCount(); ++i) {
            auto *object = qobject_cast<TWZPrintable *>(FReport->Components(i));
            if (object && !qobject_cast<TWZBand *>(object))
                AddObjectNode(PageNode(), object);
        }
    }
    FTree->setUpdatesEnabled(true);
}

QList<QTreeWidgetItem *> TTreeFrm::Nodes() const
{
    QList<QTreeWidgetItem *> nodes;
    for (QTreeWidgetItemIterator it(FTree); *it; ++it)
        nodes << *it;
    return nodes;
}

QTreeWidgetItem *TTreeFrm::FindNodeByName(const QString &Name) const
{
    for (QTreeWidgetItemIterator it(FTree); *it; ++it)
        if ((*it)->text(0) == Name)
            return *it;
    return nullptr;
}

} // namespace tabulix
