// A selection built click by click in the designer window on the surface's
// fixture report: after each Shift+click on the surface or in the tree, the
// tree selects exactly the selected objects' nodes, and the inspector's
// rows and the Format toolbar show the value the objects share or nothing
// where they differ, also after a step changed objects already selected.

#include "app/designer/RepTree.h"
#include "app/designer/inspector/Insp.h"
#include "app/services/myutils.h"
#include "tests/app/designer/DesignerWindowSupport.h"
#include "tests/support/TestSupport.h"
#include "wzcommon/controls/wzStringGridEx.h"

#include <QComboBox>
#include <QLabel>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

namespace tabulix::test {
namespace {

class SelectionGui : public DesignerWindowTest {
protected:
    void SetUp() override
    {
        DesignerWindowTest::SetUp();
        // Sizes 10, 10, 12 and 10; none bold.
        for (TWZLabel *label : {heads[0], heads[1], heads[2], title})
            label->SetFontSize(label == heads[2] ? 12 : 10);
        frm->InspFrm->FontExpanded = true;
        openForEditing();
    }
    QTreeWidget *tree() const { return frm->TreeFrm->Tree(); }
    QTreeWidgetItem *node(TWZPrintable *object) const { return frm->TreeFrm->GetNodeFromObject(object); }
    std::string cell(TPropertyId id) const
    {
        const int row = frm->Inspector->GetRow(id);
        return row < 0 ? "<no row>" : frm->InspFrm->Grid->Cells(1, row).toStdString();
    }
    QComboBox *sizeCombo() const
    {
        return frm->ToolBar(TToolBarId::Panel2)->findChild<QComboBox *>(QStringLiteral("FSizeCombo"));
    }
    QAction *boldButton() const
    {
        return frm->findChild<QToolButton *>(QStringLiteral("BoldBtnButton"))->defaultAction();
    }
    void clickOnSurface(TWZPrintable *object, Qt::KeyboardModifiers modifiers)
    {
        QTest::mouseClick(surface()->viewport(), Qt::LeftButton, modifiers, surface()->ItemRect(object).center());
        QCoreApplication::processEvents();
    }
    void clickInTree(TWZPrintable *object, Qt::KeyboardModifiers modifiers)
    {
        QTreeWidgetItem *item = node(object);
        tree()->scrollToItem(item);
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, modifiers, tree()->visualItemRect(item).center());
        QCoreApplication::processEvents();
    }
    // What the window must show for the labels selected, in their order:
    // read from the labels themselves.
    void expectShows(const QList<TWZLabel *> &labels)
    {
        QList<TWZPrintable *> objects(labels.begin(), labels.end());
        ASSERT_EQ(surface()->SelectedObjects(), objects);
        QSet<QTreeWidgetItem *> nodes;
        for (TWZLabel *label : labels)
            nodes << node(label);
        const QList<QTreeWidgetItem *> selectedNodes = tree()->selectedItems();
        EXPECT_EQ(QSet<QTreeWidgetItem *>(selectedNodes.begin(), selectedNodes.end()), nodes);
        EXPECT_EQ(selectedNodes.size(), labels.size());
        EXPECT_EQ(tree()->currentItem(), node(labels.last()));

        const auto shared = [&](auto value) {
            return std::all_of(labels.begin(), labels.end(), [&](TWZLabel *l) { return value(l) == value(labels[0]); });
        };
        const bool sameSize = shared([](TWZLabel *l) { return l->FontSize(); });
        const bool sameBold = shared([](TWZLabel *l) { return l->FontBold(); });
        const std::string size = sameSize ? std::to_string(labels[0]->FontSize()) : std::string();
        EXPECT_EQ(cell(TPropertyId::FontSize), size);
        EXPECT_EQ(cell(TPropertyId::FontBold), sameBold ? BoolToYesNoText(labels[0]->FontBold()).toStdString() : "");
        EXPECT_EQ(sizeCombo()->currentText().toStdString(), size);
        EXPECT_EQ(boldButton()->isChecked(), sameBold && labels[0]->FontBold());
        if (labels.size() > 1) {
            const QString count = QStringLiteral("(%1)").arg(labels.size());
            EXPECT_TRUE(frm->InspFrm->SelectionLabel->text().endsWith(count))
                << frm->InspFrm->SelectionLabel->text().toStdString();
            EXPECT_TRUE(frm->StatusPanel(0)->text().endsWith(count)) << frm->StatusPanel(0)->text().toStdString();
        }
    }
};

TEST_F(SelectionGui, ShiftClicksOnTheSurfaceShowEachStepsCommonValues)
{
    clickOnSurface(heads[0], Qt::NoModifier);
    expectShows({heads[0]});
    clickOnSurface(heads[1], Qt::ShiftModifier);
    expectShows({heads[0], heads[1]});
    // The third differs in size: the size row empties.
    clickOnSurface(heads[2], Qt::ShiftModifier);
    expectShows({heads[0], heads[1], heads[2]});
    // Shift+click on a selected one takes it out: the size is common again.
    clickOnSurface(heads[2], Qt::ShiftModifier);
    expectShows({heads[0], heads[1]});
    clickOnSurface(title, Qt::ShiftModifier);
    expectShows({heads[0], heads[1], title});

    // Ctrl+B makes the three bold in one step; the next one added is not.
    QTest::keyClick(surface()->viewport(), Qt::Key_B, Qt::ControlModifier);
    QCoreApplication::processEvents();
    ASSERT_TRUE(heads[0]->FontBold() && title->FontBold());
    expectShows({heads[0], heads[1], title});
    clickOnSurface(texts[0], Qt::ShiftModifier);
    expectShows({heads[0], heads[1], title, texts[0]});
    // Its undo leaves none bold: the bold row reads no again.
    report->Undo();
    QCoreApplication::processEvents();
    expectShows({heads[0], heads[1], title, texts[0]});

    // A plain click starts a new selection.
    clickOnSurface(heads[2], Qt::NoModifier);
    expectShows({heads[2]});
    clickOnSurface(heads[1], Qt::ShiftModifier);
    expectShows({heads[2], heads[1]});
    keep(QStringLiteral("selection-by-clicks"));
}

TEST_F(SelectionGui, ShiftClicksInTheTreeSelectOnlyTheClickedNodes)
{
    clickInTree(heads[0], Qt::NoModifier);
    expectShows({heads[0]});
    // The tree by itself would select the nodes between as well.
    clickInTree(heads[2], Qt::ShiftModifier);
    expectShows({heads[0], heads[2]});
    clickInTree(title, Qt::ShiftModifier);
    expectShows({heads[0], heads[2], title});
    // Clicks on the surface and in the tree build one selection.
    clickOnSurface(heads[1], Qt::ShiftModifier);
    expectShows({heads[0], heads[2], title, heads[1]});
    clickInTree(texts[0], Qt::ShiftModifier);
    expectShows({heads[0], heads[2], title, heads[1], texts[0]});
    keep(QStringLiteral("selection-by-tree-clicks"));
}

} // namespace
} // namespace tabulix::test
