// What the designer window does when the user works on the surface: a
// double click opens the object's editor or the page's properties, a move
// or resize shows the new place in the inspector, a placed object shows its
// main row with its editor, and a click in a page margin shows that margin.

#include "app/designer/RepSurfaceEvents.h"
#include "app/designer/editors/RepProp.h"
#include "app/services/myutils.h"
#include "tests/app/designer/DesignerWindowSupport.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "tests/support/TestSupport.h"
#include "wzcommon/controls/wzStringGridEx.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace tabulix::test {
namespace {

class SurfaceEventsGui : public DesignerWindowTest {
protected:
    void SetUp() override
    {
        DesignerWindowTest::SetUp();
        openForEditing();
        // The mouse of the surface fixture works on the designer's surface.
        box = surface();
    }
    TwzStringGridEx *grid() const { return frm->InspFrm->Grid; }
    TPropertyId currentRow() const { return frm->InspFrm->RowId(grid()->Row()); }
    QString rowText(TPropertyId id) const
    {
        const int row = frm->Inspector->GetRow(id);
        return row < 0 ? QStringLiteral("<no row>") : grid()->Cells(1, row);
    }
    // The texts the inspector shows for the rows, and what a fresh read of
    // the selection gives.
    QStringList placeRows() const
    {
        QStringList texts;
        for (TPropertyId id : {TPropertyId::Left, TPropertyId::Top, TPropertyId::Width, TPropertyId::Height})
            texts << rowText(id);
        return texts;
    }
    QStringList freshPlaceRows()
    {
        frm->Inspector->UpdateInspector();
        return placeRows();
    }
    // A point on the page below every band, and one in the left margin.
    QPoint belowTheBands() const
    {
        const QRect footer = surface()->BandRectOnScreen(bPageFooter);
        return QPoint(footer.center().x(), footer.bottom() + 40);
    }
    QPoint inTheLeftMargin() const
    {
        return QPoint(surface()->BandRectOnScreen(bPageFooter).left() - 8, belowTheBands().y());
    }
    void doubleClick(QPoint at)
    {
        QTest::mouseDClick(vp(), Qt::LeftButton, Qt::NoModifier, at);
        QCoreApplication::processEvents();
    }

    QStringList dialogs;
    TScopedPromptHandler handler{[this](const TPromptRequest &request) -> std::optional<int> {
        dialogs << request.Dialog;
        return IDCANCEL;
    }};
};

// A double click on a label or an expression opens its own editor from its
// inspector row; on a database text it opens nothing.
TEST_F(SurfaceEventsGui, DoubleClickOpensTheObjectsOwnEditor)
{
    struct Case {
        TWZPrintable *object;
        TPropertyId row;
        const char *dialog;
    };
    const Case cases[] = {{heads[1], TPropertyId::Text, "PropEdit"},
                          {sums[0], TPropertyId::Expression, "ExpressionBuilder"},
                          {texts[2], TPropertyId::None, ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.object->Name().toStdString());
        dialogs.clear();
        select({title});
        doubleClick(centre(c.object));
        ASSERT_EQ(surface()->SelectedObject(), c.object);
        if (c.row == TPropertyId::None) {
            EXPECT_TRUE(dialogs.isEmpty());
            continue;
        }
        EXPECT_EQ(currentRow(), c.row);
        EXPECT_EQ(dialogs, QStringList{QString::fromLatin1(c.dialog)});
    }
    EXPECT_EQ(undoSteps(), 0);
}

// A double click on the empty page opens Page Properties.
TEST_F(SurfaceEventsGui, DoubleClickOnThePageOpensPageProperties)
{
    bool pageFace = false;
    whenShown<TRepPropFrm>([&pageFace](TRepPropFrm *dialog) {
        pageFace = dialog->PagePanel->isVisible() && !dialog->ReportPanel->isVisible();
        dialog->reject();
    });
    doubleClick(belowTheBands());
    EXPECT_TRUE(pageFace);
    EXPECT_TRUE(dialogs.isEmpty());
}

// After a drag and after a key move or resize the inspector shows the
// object's new place, as a fresh read of the selection does.
TEST_F(SurfaceEventsGui, MovesAndResizesShowTheNewPlaceInTheInspector)
{
    select({heads[0]});
    const QStringList before = placeRows();
    ASSERT_EQ(before, freshPlaceRows());
    const QPoint from = centre(heads[0]);
    drag(from, from + QPoint(40, 0));
    QCoreApplication::processEvents();
    const QStringList dragged = placeRows();
    EXPECT_NE(dragged[0], before[0]) << "Left after the drag";
    EXPECT_EQ(dragged, freshPlaceRows());

    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int changed;
    };
    const Key keys[] = {{Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier, 1},
                        {Qt::Key_Right, Qt::ShiftModifier, 2}};
    for (const Key &k : keys) {
        SCOPED_TRACE(k.changed);
        const QStringList shown = placeRows();
        surface()->setFocus();
        QTest::keyClick(vp(), k.key, k.mods);
        QCoreApplication::processEvents();
        const QStringList now = placeRows();
        EXPECT_NE(now[k.changed], shown[k.changed]);
        EXPECT_EQ(now, freshPlaceRows());
    }
}

// A label placed from the palette has its Text row current and its editor
// opens once the click is released; a shape shows its Shape row and opens
// no editor.
TEST_F(SurfaceEventsGui, APlacedObjectShowsItsMainRowAndOpensItsEditor)
{
    frm->InspFrm->show();
    struct Case {
        TDesignKind kind;
        TPropertyId row;
        QStringList dialogs;
    };
    const Case cases[] = {{TDesignKind::Label, TPropertyId::Text, {QStringLiteral("PropEdit")}},
                          {TDesignKind::Expression, TPropertyId::Expression, {QStringLiteral("ExpressionBuilder")}},
                          {TDesignKind::DBText, TPropertyId::DatabaseField, {}},
                          {TDesignKind::Shape, TPropertyId::Shape, {}}};
    int x = 380;
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.kind));
        dialogs.clear();
        QTest::mouseClick(frm->PaletteButton(c.kind), Qt::LeftButton);
        const QPoint at = surface()->BandRectOnScreen(bTotals).topLeft() + QPoint(x, 4);
        x += 60;
        press(at);
        EXPECT_TRUE(dialogs.isEmpty()) << "the editor opens before the button is released";
        release(at);
        QCoreApplication::processEvents();
        ASSERT_NE(surface()->SelectedObject(), nullptr);
        EXPECT_EQ(currentRow(), c.row);
        EXPECT_EQ(dialogs, c.dialogs);
        EXPECT_TRUE(grid()->hasFocus() || grid()->isAncestorOf(QApplication::focusWidget()));
    }
}

// A click in a page margin opens the margins group with that margin's row
// current.
TEST_F(SurfaceEventsGui, AClickInAMarginShowsThatMarginsRow)
{
    frm->InspFrm->MarginsExpanded = false;
    const QRect footer = surface()->BandRectOnScreen(bPageFooter);
    struct Case {
        QPoint at;
        TPropertyId row;
    };
    const Case cases[] = {{inTheLeftMargin(), TPropertyId::LeftMargin},
                          {QPoint(footer.right() + 8, belowTheBands().y()), TPropertyId::RightMargin},
                          {QPoint(footer.center().x(), surface()->BandRectOnScreen(bPageHeader).top() - 8),
                           TPropertyId::TopMargin}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.row));
        QTest::mouseClick(vp(), Qt::LeftButton, Qt::NoModifier, c.at);
        QCoreApplication::processEvents();
        EXPECT_TRUE(frm->InspFrm->MarginsExpanded);
        EXPECT_GE(frm->Inspector->GetRow(c.row), 0);
        EXPECT_EQ(currentRow(), c.row);
    }
    keep(QStringLiteral("margin-clicked"));
}

// Switching from a label to a band keeps the user on the same property
// where the band has it, else on the first row; "View as form" is offered
// for the page and not for objects.
TEST_F(SurfaceEventsGui, TheCurrentRowFollowsItsPropertyAcrossSelections)
{
    const QRect band = surface()->BandRectOnScreen(bColumnHeader);
    const auto clickAt = [this](QPoint at) {
        QTest::mouseClick(vp(), Qt::LeftButton, Qt::NoModifier, at);
        QCoreApplication::processEvents();
    };
    const QPoint besideTheLabels(band.right() - 10, band.center().y());
    clickAt(centre(heads[0]));
    EXPECT_FALSE(frm->InspFrm->FormBtn->isEnabled());
    const int onLabel = frm->Inspector->GetRow(TPropertyId::Height);
    grid()->SetRow(onLabel);
    clickAt(besideTheLabels);
    ASSERT_EQ(surface()->SelectedObject(), report->Bands[bColumnHeader]);
    EXPECT_EQ(currentRow(), TPropertyId::Height);
    EXPECT_NE(grid()->Row(), onLabel) << "the rows of a band and a label differ";
    EXPECT_FALSE(frm->InspFrm->FormBtn->isEnabled());

    clickAt(centre(heads[0]));
    EXPECT_EQ(currentRow(), TPropertyId::Height);
    grid()->SetRow(frm->Inspector->GetRow(TPropertyId::Text));
    clickAt(besideTheLabels);
    EXPECT_EQ(grid()->Row(), 0) << "a band has no text";

    clickAt(belowTheBands());
    EXPECT_TRUE(frm->InspFrm->FormBtn->isEnabled());
}

// Alt-dragging a column past the last column drops it behind the last one
// in every column band, and Undo gives the template back as it was.
TEST_F(SurfaceEventsGui, AColumnAltDraggedPastTheLastColumnMovesToTheEnd)
{
    // The main window's change handler enables Undo after a change.
    report->OnChange = [this](QObject *) { frm->UpdateReportState(); };
    const QString before = report->AsText();
    const QPoint from = box->ItemRect(texts[0]).center();
    const QPoint beyond(box->ItemRect(texts[2]).right() + 60, from.y());
    press(from, Qt::AltModifier);
    dragTo(QPoint(from.x() + 40, from.y()), Qt::AltModifier);
    dragTo(beyond, Qt::AltModifier);
    // The marker stands behind the last column.
    EXPECT_EQ(box->MoveRect().left(), box->ItemRect(texts[2]).left() + texts[2]->WidthPix());
    release(beyond, Qt::AltModifier);

    // The others close up by the moved width less the shared border; the
    // moved column takes the last one's right end.
    using Row = std::array<TWZPrintable *, 3>;
    for (const Row &column :
         {Row{heads[0], heads[1], heads[2]}, Row{texts[0], texts[1], texts[2]}, Row{sums[0], sums[1], sums[2]}}) {
        EXPECT_EQ(column[0]->LeftPix(), 250) << column[0]->Name().toStdString();
        EXPECT_EQ(column[1]->LeftPix(), 130 - 99) << column[1]->Name().toStdString();
        EXPECT_EQ(column[2]->LeftPix(), 250 - 99) << column[2]->Name().toStdString();
        EXPECT_EQ(column[0]->ComponentIndex(), 2) << column[0]->Name().toStdString();
    }
    EXPECT_EQ(surface()->SelectedObjects(), QList<TWZPrintable *>{sums[0]});
    EXPECT_EQ(rowText(TPropertyId::Left), freshPlaceRows().value(0));
    keep(QStringLiteral("column-moved-to-the-end"));

    ASSERT_TRUE(command("NUndo")->isEnabled());
    QTest::keyClick(vp(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(firstDifferingLine(report->AsText(), before).toStdString(), "");
}

} // namespace
} // namespace tabulix::test
