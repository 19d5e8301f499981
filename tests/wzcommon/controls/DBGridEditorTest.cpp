/*
 * Drives the data grid's in-place editor with real key and mouse events and checks what the user
 * would see and what ends up in the dataset. Tests pick a cell by field name, open the editor,
 * then press its button, the calendar or the pick list, and compare the field, the editor or the
 * database afterwards. Most work on the fixture's shared table, where an edit reaches the database
 * through Post. Two show a memory dataset of their own, which has to be taken off the grid before
 * the test returns.
 */
#include "tests/wzcommon/controls/DBGridFixtures.h"

#include "platform/data/MemDataSet.h"
#include "platform/rtl/DateTime.h"
#include "wzcommon/foundation/wzGraphicUtils.h"

#include <QCalendarWidget>
#include <QTableView>
#include <QTest>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// A memory dataset that can start turning edits down.
class RefusingDataSet : public TMemDataSet {
public:
    bool refuse = false;
    // The base class is still asked, so clearing the flag gives back its normal answer and does
    // not force the dataset to be modifiable.
    bool CanModify() const override { return !refuse && TMemDataSet::CanModify(); }
};

// Moves the grid to a cell and reaches its editor for the tests below. Events are processed after
// each step, so that the grid has handled posted work before a test looks at it.
class DBGridEditorGui : public DBGridRecordsGui {
protected:
    // Makes the cell of a field in the first record current.
    void focusField(const char *field, int record = 1)
    {
        // Records count from 1: for record 3 the table goes to the first one and then moves by 2.
        db.table.First();
        db.table.MoveBy(record - 1);
        grid->SetSelectedIndex(grid->ColIndexByName(QString::fromLatin1(field)));
        QApplication::processEvents();
    }
    // Shows a dataset of its own in the grid, with its own columns.
    void show(TDataSource &source)
    {
        // The grid outlives a source that is local to a test, so the callers end with
        // SetDataSource(nullptr).
        grid->SetDataSource(&source);
        grid->RebuildDefaultColumns();
        QApplication::processEvents();
    }
    // Null when the grid has no editor or one of another class, so it is used after ShowEditor has
    // opened one.
    TwzDBGridInplaceEdit *editor() const { return qobject_cast<TwzDBGridInplaceEdit *>(grid->InplaceEditor()); }
    // Presses and releases the editor's button.
    void clickButton()
    {
        const QPoint centre = editor()->ButtonRect().center();
        QTest::mouseClick(editor(), Qt::LeftButton, {}, centre);
        QApplication::processEvents();
    }
};

// Clicks a day of the calendar as the user does, the day first brought
// to the view as the arrow keys would.
void clickDay(QCalendarWidget *calendar, QDate day)
{
    // Selecting the date turns the calendar to its month and makes the day the view's current
    // index, but it is not a click: the pick itself comes from the mouse event below.
    calendar->setSelectedDate(day);
    // This is the object name Qt gives the day table inside QCalendarWidget. It is not part of the
    // documented interface, hence the null check.
    auto *view = calendar->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isVisible());
    ASSERT_TRUE(view->currentIndex().isValid());
    // visualRect answers in viewport coordinates, so the click goes to the viewport and not to the
    // view.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->currentIndex()).center());
}

} // namespace

TEST_F(DBGridEditorGui, TheEditorOpensByTheRulesWithItsText)
{
    // Counts the handler's calls, which tells a refusal by the handler from one made before it is
    // asked.
    int asked = 0;
    bool allow = true;
    grid->OnShowEditor = [&](QObject *, TField *, bool &allowEdit) {
        ++asked;
        allowEdit = allow;
    };
    grid->SetTrimTrailingSpaces(true);
    focusField("name");
    grid->ShowEditor();
    ASSERT_TRUE(grid->EditorMode());
    EXPECT_EQ(grid->InplaceEditor()->text(), QStringLiteral("r1")) << "trimmed";
    EXPECT_EQ(editor()->EditStyle(), esSimple);
    grid->HideEditor();

    // The handler's refusal, a zoomed row height: no editor.
    allow = false;
    grid->ShowEditor();
    EXPECT_FALSE(grid->EditorMode());
    // One call for the editor that opened and one for the refused one.
    EXPECT_EQ(asked, 2);
    allow = true;
    grid->SetRowHeightFactor(1);
    grid->ShowEditor();
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(asked, 2) << "decided before the handler";
    // Back to 0, or the remaining editors of this test would not open either.
    grid->SetRowHeightFactor(0);

    // A memo starts with its whole text when memos are shown.
    focusField("memo", 3);
    grid->ShowEditor();
    EXPECT_EQ(grid->InplaceEditor()->text(), QStringLiteral("memo 3"));
    grid->HideEditor();

    // A press on the current Boolean cell's box turns it over without an
    // editor; a press elsewhere in the cell opens the editor.
    focusField("flag", 1);
    // The flag has to start as true, so that false after the click proves the change.
    ASSERT_TRUE(db.table.FieldByName(QStringLiteral("flag"))->AsBoolean());
    const QRect box = grid->CheckBoxRect(grid->Col(), grid->Row());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_FALSE(db.table.FieldByName(QStringLiteral("flag"))->AsBoolean());
    EXPECT_FALSE(grid->EditorMode());
    const QRect cell = grid->GetCellRect(grid->Col(), grid->Row());
    // Three pixels from the cell's left edge is inside the cell but off the box. The cell is
    // already current, so this press opens the editor.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 3, cell.center().y()));
    EXPECT_TRUE(grid->EditorMode());
    grid->HideEditor();
    db.table.Post();
    // 0 also shows that the second press did not turn the value over again.
    EXPECT_EQ(db.sqlite(QStringLiteral("select flag from t where id = 1")), QStringLiteral("0"));
}

TEST_F(DBGridEditorGui, PictureFieldsOpenNoEditor)
{
    TMemDataSet memory;
    memory.AddFieldDef(QStringLiteral("name"), ftString, 20);
    memory.AddFieldDef(QStringLiteral("photo"), ftGraphic);
    memory.CreateDataSet();
    memory.Append();
    memory.FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("one"));
    memory.FieldByName(QStringLiteral("photo"))->SetAsBytes(pngOf(QSize(4, 4), Qt::blue));
    memory.Post();
    TDataSource source;
    source.SetDataSet(&memory);
    show(source);
    // Column 1 is the photo, the second field defined; the checks below confirm it.
    grid->SetSelectedIndex(1);
    ASSERT_NE(grid->SelectedField(), nullptr);
    EXPECT_EQ(grid->SelectedField()->FieldName(), QStringLiteral("photo"));
    EXPECT_EQ(grid->SelectedField()->DataType(), ftGraphic);
    grid->ShowEditor();
    EXPECT_FALSE(grid->EditorMode()) << "pictures are drawn";
    grid->SetDrawGraphic(false);
    grid->ShowEditor();
    EXPECT_TRUE(grid->EditorMode());
    grid->HideEditor();
    // The source and the dataset are destroyed when this function ends, before the fixture's grid,
    // so the grid lets go of them first.
    grid->SetDataSource(nullptr);
}

TEST_F(DBGridEditorGui, ButtonsHoverAndStayUsableInReadOnlyGrids)
{
    int clicks = 0;
    grid->OnEditButtonClick = [&](QObject *) { ++clicks; };
    grid->Columns(grid->ColIndexByName(QStringLiteral("memo")))->SetButtonStyle(TColumnButtonStyle::cbsEllipsis);
    grid->Columns(grid->ColIndexByName(QStringLiteral("day")))->SetButtonStyle(TColumnButtonStyle::cbsEllipsis);
    grid->SetReadOnly(true);

    focusField("memo");
    grid->ShowEditor();
    ASSERT_TRUE(grid->EditorMode());
    EXPECT_TRUE(editor()->isReadOnly());
    EXPECT_EQ(editor()->EditStyle(), esEllipsis);
    EXPECT_TRUE(editor()->ButtonEnabled());
    clickButton();
    EXPECT_EQ(clicks, 1) << "a read-only memo still asks its host";

    // The hover look, probed against the button drawn on its own.
    const QRect button = editor()->ButtonRect();
    // Draws the button alone at its real size, hot or not, as the reference for a pixel by pixel
    // comparison with the editor's own picture.
    auto drawn = [&](bool hot) {
        QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, so it needs a fill before anything is compared.
        image.fill(Qt::white);
        TCanvas canvas(&image);
        DrawInplaceEditButton(canvas, QRect(QPoint(0, 0), button.size()), 1, hot, false, true);
        return image;
    };
    QMouseEvent move(QEvent::MouseMove, button.center(), editor()->mapToGlobal(button.center()), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers the move at once, without depending on where the real mouse pointer is.
    QApplication::sendEvent(editor(), &move);
    EXPECT_TRUE(editor()->MouseHoverButton());
    const QImage hot = grabImage(editor()).copy(button);
    keepArtefact(grabImage(editor()), QStringLiteral("dbgrid"), QStringLiteral("editor-hot-button"));
    EXPECT_EQ(differingPixels(hot, drawn(true)), 0);
    sendLeave(editor());
    EXPECT_FALSE(editor()->MouseHoverButton());
    EXPECT_EQ(differingPixels(grabImage(editor()).copy(button), drawn(false)), 0);
    grid->HideEditor();

    focusField("day");
    grid->ShowEditor();
    ASSERT_TRUE(grid->EditorMode());
    EXPECT_FALSE(editor()->ButtonEnabled()) << "a read-only date takes no picked day";
    clickButton();
    // The calendar may not have been created at all, so the pointer is tested before its
    // visibility.
    EXPECT_TRUE(grid->Calendar() == nullptr || !grid->Calendar()->isVisible());
    // Still the one click of the memo: the disabled button does not reach the handler.
    EXPECT_EQ(clicks, 1);
    grid->HideEditor();
}

TEST_F(DBGridEditorGui, DateButtonsOpenTheCalendarAndWriteThePickedDay)
{
    for (const char *field : {"day", "stamp"})
        grid->Columns(grid->ColIndexByName(QString::fromLatin1(field)))
            ->SetButtonStyle(TColumnButtonStyle::cbsEllipsis);

    focusField("day");
    grid->ShowEditor();
    ASSERT_TRUE(grid->EditorMode());
    clickButton();
    TwzDBGridCalendar *calendar = grid->Calendar();
    ASSERT_NE(calendar, nullptr);
    ASSERT_TRUE(calendar->isVisible());
    const QRect cell = grid->GetCellRect(grid->Col(), grid->Row());
    // The cell's rectangle is in viewport coordinates and the calendar's position in the grid's,
    // so the corner is mapped before they are compared.
    const QPoint cellInGrid = grid->viewport()->mapTo(grid.get(), cell.topLeft());
    EXPECT_EQ(calendar->y(), cellInGrid.y() + cell.height()) << "below the cell";
    // The right edges line up unless that would put the calendar left of the grid. With a cell at
    // 50, 80 wide, and a calendar 200 wide, 50 + 80 - 200 = -70 becomes 0; a cell at 300 gives
    // 180.
    EXPECT_EQ(calendar->x(), std::max(cellInGrid.x() + cell.width() - calendar->width(), 0));
    EXPECT_EQ(calendar->Date(), QDate(2024, 1, 2));
    keepArtefact(grabImage(grid.get()), QStringLiteral("dbgrid"), QStringLiteral("calendar"));
    clickButton();
    EXPECT_FALSE(calendar->isVisible()) << "a second click closes it";

    // A picked day is written as the date of a date field ...
    clickButton();
    clickDay(calendar->Calendar(), QDate(2024, 5, 17));
    EXPECT_FALSE(calendar->isVisible());
    db.table.Post();
    EXPECT_EQ(db.sqlite(QStringLiteral("select strftime('%Y-%m-%d', day) from t where id = 1")),
              QStringLiteral("2024-05-17"));

    // ... and with the kept time of a date-time field.
    grid->HideEditor();
    focusField("stamp");
    grid->ShowEditor();
    clickButton();
    clickDay(calendar->Calendar(), QDate(2024, 6, 3));
    db.table.Post();
    // Only the date part changes; 10:01 is the time the field held before the pick.
    EXPECT_EQ(db.sqlite(QStringLiteral("select strftime('%Y-%m-%d %H:%M', stamp) from t where id = 1")),
              QStringLiteral("2024-06-03 10:01"));
    grid->HideEditor();

    // Near the grid's bottom it opens above the cell.
    db.table.Last();
    // focusField would go back to the first record, so the column is selected directly to stay on
    // the last one.
    grid->SetSelectedIndex(grid->ColIndexByName(QStringLiteral("day")));
    QApplication::processEvents();
    grid->ShowEditor();
    clickButton();
    ASSERT_TRUE(calendar->isVisible());
    const QRect low = grid->GetCellRect(grid->Col(), grid->Row());
    const QPoint lowInGrid = grid->viewport()->mapTo(grid.get(), low.topLeft());
    // The calendar's lower edge meets the cell's top, so its own height is subtracted.
    EXPECT_EQ(calendar->y(), lowInGrid.y() - calendar->height()) << "above the cell";
    keepArtefact(grabImage(grid.get()), QStringLiteral("dbgrid"), QStringLiteral("calendar-above"));
    clickButton();
    grid->HideEditor();
}

TEST_F(DBGridEditorGui, EmptyDatesOpenOnTodayAndRefusedEditsKeepTheCalendar)
{
    grid->Columns(grid->ColIndexByName(QStringLiteral("day")))->SetButtonStyle(TColumnButtonStyle::cbsEllipsis);
    db.conn.ExecSQL(QStringLiteral("update t set day = null where id = 5"));
    // The null was written by SQL past the open table, which has to read its records again to show
    // it.
    db.table.Refresh();
    focusField("day", 5);
    grid->ShowEditor();
    clickButton();
    ASSERT_TRUE(grid->Calendar()->isVisible());
    EXPECT_EQ(grid->Calendar()->Date(), QDate::currentDate());
    clickButton();
    grid->HideEditor();

    // A dataset that turns the edit down: its message, and the picker stays.
    RefusingDataSet memory;
    memory.AddFieldDef(QStringLiteral("due"), ftDate);
    memory.CreateDataSet();
    memory.Append();
    memory.FieldByName(QStringLiteral("due"))->SetAsDateTime(EncodeDate(2024, 2, 2));
    // Posting ends the insert, so the later pick has to start an edit of its own, which is what
    // gets refused.
    memory.Post();
    TDataSource source;
    source.SetDataSet(&memory);
    show(source);
    grid->Columns(0)->SetButtonStyle(TColumnButtonStyle::cbsEllipsis);
    grid->SetSelectedIndex(0);
    ASSERT_EQ(grid->SelectedField(), memory.FieldByName(QStringLiteral("due")));
    grid->ShowEditor();
    ASSERT_TRUE(grid->EditorMode());
    ASSERT_EQ(editor()->EditStyle(), esEllipsis);
    ASSERT_TRUE(editor()->ButtonEnabled());
    clickButton();
    ASSERT_TRUE(grid->Calendar()->isVisible());
    QStringList errors;
    const TControlErrorHandler previous = SetControlErrorHandler([&](const QString &message) { errors << message; });
    // Set only now: the record had to be filled and the button had to be enabled before the
    // dataset starts refusing.
    memory.refuse = true;
    clickDay(grid->Calendar()->Calendar(), QDate(2024, 7, 1));
    // The handler holds a reference to the local list, so the previous one is put back before the
    // list goes away.
    SetControlErrorHandler(previous);
    EXPECT_EQ(errors, QStringList{QStringLiteral("Cannot modify a read-only dataset")});
    EXPECT_TRUE(grid->Calendar()->isVisible());
    EXPECT_EQ(memory.FieldByName(QStringLiteral("due"))->AsDateTime(), EncodeDate(2024, 2, 2));
    grid->HideEditor();
    grid->SetDataSource(nullptr);
}

TEST_F(DBGridEditorGui, PickListsDropDownAndSetTheEditText)
{
    TColumn *name = grid->Columns(grid->ColIndexByName(QStringLiteral("name")));
    // The list alone gives the editor its drop-down style; no button style is set on the column.
    name->SetPickList({QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")});
    focusField("name");
    grid->ShowEditor();
    ASSERT_EQ(editor()->EditStyle(), esPickList);
    // Alt+Down opens the list. The keys that follow also go to the editor, which passes the
    // movement on to the list.
    QTest::keyClick(editor(), Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(editor()->ListVisible());
    QListWidget *list = editor()->PickList();
    EXPECT_EQ(list->count(), 3);
    keepArtefact(grabImage(list), QStringLiteral("dbgrid"), QStringLiteral("pick-list"));
    QTest::keyClick(editor(), Qt::Key_Down);
    QTest::keyClick(editor(), Qt::Key_Down);
    QTest::keyClick(editor(), Qt::Key_Return);
    EXPECT_FALSE(editor()->ListVisible());
    // Compared with the list's current item and not a fixed word, so the test does not depend on
    // which row the first Down lands on.
    EXPECT_EQ(editor()->text(), list->currentItem()->text());
    // The accepted item is in the field before the editor is hidden or the record posted.
    EXPECT_EQ(db.table.FieldByName(QStringLiteral("name"))->AsString(), list->currentItem()->text());
    grid->HideEditor();
    db.table.Post();
    EXPECT_EQ(db.sqlite(QStringLiteral("select name from t where id = 1")), list->currentItem()->text());
}
