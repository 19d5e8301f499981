#include "tests/wzcommon/controls/DBGridFixtures.h"

#include "wzcommon/controls/wzHints.h"

#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>

using namespace tabulix;
using namespace tabulix::test;

namespace {

class DBGridInputGui : public DBGridRecordsGui {
protected:
    QWidget *view() const { return grid->viewport(); }
    // A move of the mouse with buttons held, as the window system sends it
    // while a press lasts.
    void moveTo(QPoint pos, Qt::MouseButtons buttons = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {})
    {
        QMouseEvent move(QEvent::MouseMove, pos, view()->mapToGlobal(pos), Qt::NoButton, buttons, modifiers);
        QApplication::sendEvent(view(), &move);
    }
    void wheel(int delta, Qt::KeyboardModifiers modifiers = {})
    {
        const QPoint pos = at(col("name"), 2);
        QWheelEvent event(pos, view()->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view(), &event);
    }
    int recNo() const { return db.table.RecNo(); }
    QString flagOfRecord(int id) const
    {
        return db.sqlite(QStringLiteral("select coalesce(flag, 'null') from t where id = %1").arg(id));
    }
    // The title cell's right border, as the sizing zone finds it.
    int rightBorder(int gridCol) const
    {
        const QRect r = grid->GetCellRect(gridCol, 0);
        return r.left() + r.width();
    }
};

} // namespace

TEST_F(DBGridInputGui, DoubleClicksOnTitleBordersFitTheColumns)
{
    grid->SetExtraOptions(grid->ExtraOptions() | egoColAutosizing);
    const int name = col("name"), amount = col("amount");
    TColumn *nameColumn = grid->Columns(grid->ColumnIndexAt(name));
    TColumn *amountColumn = grid->Columns(grid->ColumnIndexAt(amount));
    // What fitting gives, found with the grid's own fitting.
    nameColumn->SetWidth(20);
    grid->AutosizeColumns(nameColumn);
    const int fittedName = nameColumn->Width();
    ASSERT_NE(fittedName, 20);

    struct Case {
        const char *what;
        std::function<QPoint()> where;
        Qt::KeyboardModifiers modifiers;
        bool nameFitted;
        bool amountFitted;
    };
    const Case cases[] = {
        {"right border of the name title", [&] { return QPoint(rightBorder(name) - 1, 5); }, {}, true, false},
        {"left border of the next title", [&] { return QPoint(grid->GetCellRect(name + 1, 0).left() + 2, 5); }, {},
         true, false},
        {"middle of the title", [&] { return grid->GetCellRect(name, 0).center(); }, {}, false, false},
        {"a data cell", [&] { return at(name, 3); }, {}, false, false},
        {"Ctrl fits every column", [&] { return QPoint(rightBorder(name) - 1, 5); }, Qt::ControlModifier, true,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        nameColumn->SetWidth(20);
        amountColumn->SetWidth(20);
        QApplication::processEvents();
        const QPoint pos = c.where();
        // As the window system sends it: a click, a press, the double
        // click and a release.
        QTest::mouseClick(view(), Qt::LeftButton, c.modifiers, pos);
        QTest::mousePress(view(), Qt::LeftButton, c.modifiers, pos);
        QTest::mouseDClick(view(), Qt::LeftButton, c.modifiers, pos);
        QTest::mouseRelease(view(), Qt::LeftButton, c.modifiers, pos);
        grid->HideEditor();
        EXPECT_EQ(nameColumn->Width() != 20, c.nameFitted);
        if (c.nameFitted) {
            EXPECT_EQ(nameColumn->Width(), fittedName);
        }
        EXPECT_EQ(amountColumn->Width() != 20, c.amountFitted);
        db.table.SetIndexFieldNames(QString());
    }
    // A double click on a cell is the host's.
    int doubleClicks = 0;
    grid->OnDblClick = [&](QObject *) { ++doubleClicks; };
    doubleClick(view(), at(name, 3));
    EXPECT_EQ(doubleClicks, 1);
}

TEST_F(DBGridInputGui, TitlePressesSortOnReleaseOverThemAndDragsMoveColumns)
{
    const int name = col("name"), day = col("day");
    const QPoint title = grid->GetCellRect(name, 0).center();
    // A press looks pressed while the mouse stays over its title.
    QTest::mousePress(view(), Qt::LeftButton, {}, title);
    EXPECT_TRUE(grid->TitleTracking());
    moveTo(title + QPoint(2, 0));
    EXPECT_TRUE(grid->TitleTracking());
    QTest::mouseRelease(view(), Qt::LeftButton, {}, title + QPoint(2, 0));
    EXPECT_FALSE(grid->TitleTracking());
    EXPECT_EQ(db.table.IndexFieldNames(), QStringLiteral("name"));
    db.table.SetIndexFieldNames(QString());
    grid->SetSortedFieldNames(QString());

    // More than 3 pixels: the press becomes a column move, and sorts nothing.
    grid->SetSelfSizingAndMoving(true);
    const QImage plain = grabImage(grid.get());
    QTest::mousePress(view(), Qt::LeftButton, {}, title);
    moveTo(title + QPoint(5, 0));
    EXPECT_FALSE(grid->TitleTracking());
    EXPECT_EQ(grid->GridState(), gsColMoving);
    const QPoint target = grid->GetCellRect(day, 0).center();
    moveTo(target);
    const QImage dragging = grabImage(grid.get());
    keepArtefact(dragging, QStringLiteral("dbgrid-input"), QStringLiteral("column-drag"));
    // The marker: a dotted inverted line at the right edge of the target.
    const int x = rightBorder(day);
    const int height = grid->viewport()->height();
    const QPoint viewAt = grid->viewport()->mapTo(grid.get(), QPoint(0, 0));
    const QRect strip(viewAt.x() + x - 2, viewAt.y() + 20, 5, height - 40);
    EXPECT_GT(differingPixels(plain.copy(strip), dragging.copy(strip)), strip.height() / 3);
    const QRect before(viewAt.x() + 20, viewAt.y() + 20, x - 30, height - 40);
    EXPECT_EQ(differingPixels(plain.copy(before), dragging.copy(before)), 0);
    QTest::mouseRelease(view(), Qt::LeftButton, {}, target);
    EXPECT_EQ(grid->GridState(), gsNormal);
    EXPECT_EQ(grid->ColumnAt(day)->FieldName(), QStringLiteral("name"));
    EXPECT_EQ(grid->ColumnAt(name)->FieldName(), QStringLiteral("amount"));
    EXPECT_TRUE(db.table.IndexFieldNames().isEmpty());
}

TEST_F(DBGridInputGui, TheOwnSizingLineFollowsTheDraggedBorder)
{
    grid->SetSelfSizingAndMoving(true);
    const int name = col("name");
    const int border = rightBorder(name);
    QTest::mousePress(view(), Qt::LeftButton, {}, QPoint(border, 5));
    ASSERT_EQ(grid->GridState(), gsColSizing);
    moveTo(QPoint(border + 30, 5));
    const QImage sizing = grabImage(grid.get());
    keepArtefact(sizing, QStringLiteral("dbgrid-input"), QStringLiteral("sizing-line"));
    QTest::mouseRelease(view(), Qt::LeftButton, {}, QPoint(border + 30, 5));
    const QImage after = grabImage(grid.get());
    EXPECT_EQ(grid->Columns(grid->ColumnIndexAt(name))->Width(), 100);
    // The dotted line runs over the whole height at the new border.
    const QPoint viewAt = grid->viewport()->mapTo(grid.get(), QPoint(0, 0));
    const QRect line(viewAt.x() + border + 30, viewAt.y(), 1, grid->viewport()->height());
    EXPECT_GT(differingPixels(sizing.copy(line), after.copy(line)), line.height() / 3);
    const QRect rest(viewAt.x(), viewAt.y(), border + 28, grid->viewport()->height());
    EXPECT_EQ(differingPixels(sizing.copy(rest), after.copy(rest)), 0);
}

TEST_F(DBGridInputGui, SpaceAndCheckBoxClicksCycleNullTrueFalse)
{
    db.conn.ExecSQL(QStringLiteral("update t set flag = null where id = 3"));
    db.table.Refresh();
    const int flag = col("flag");
    grid->SetSelectedIndex(grid->ColIndexByName(QStringLiteral("flag")));
    db.table.First();
    db.table.MoveBy(2);
    QApplication::processEvents();
    ASSERT_EQ(flagOfRecord(3), QStringLiteral("null"));
    const QPoint box = grid->CheckBoxRect(flag, grid->Row()).center();
    // Each turn is posted and read back from the file.
    const std::pair<std::function<void()>, QString> turns[] = {
        {[&] { QTest::keyClick(grid.get(), Qt::Key_Space); }, QStringLiteral("1")},
        {[&] { QTest::keyClick(grid.get(), Qt::Key_Space); }, QStringLiteral("0")},
        {[&] { QTest::keyClick(grid.get(), Qt::Key_Space); }, QStringLiteral("null")},
        {[&] { QTest::mouseClick(view(), Qt::LeftButton, {}, box); }, QStringLiteral("1")},
        {[&] { QTest::mouseClick(view(), Qt::LeftButton, {}, box); }, QStringLiteral("0")},
    };
    for (const auto &[turn, expected] : turns) {
        turn();
        EXPECT_FALSE(grid->EditorMode());
        db.table.Post();
        EXPECT_EQ(flagOfRecord(3), expected);
    }
    // A press on the box released elsewhere turns nothing over, and a
    // read-only column keeps its value.
    QTest::mousePress(view(), Qt::LeftButton, {}, box);
    QTest::mouseRelease(view(), Qt::LeftButton, {}, box + QPoint(0, 9));
    EXPECT_EQ(db.table.State(), dsBrowse);
    grid->Columns(grid->ColIndexByName(QStringLiteral("flag")))->SetReadOnly(true);
    QTest::keyClick(grid.get(), Qt::Key_Space);
    EXPECT_EQ(db.table.State(), dsBrowse);
    EXPECT_EQ(flagOfRecord(3), QStringLiteral("0"));
}

TEST_F(DBGridInputGui, TheWheelPagesThroughVisibleRowsAndCtrlMovesTenRecords)
{
    int dataChanges = 0;
    db.source.OnDataChange = [&](TDataSource *, TField *) { ++dataChanges; };
    const int lastRow = grid->RowCount() - 1;
    ASSERT_GT(lastRow, 5);
    ASSERT_EQ(recNo(), 1);
    // Away from the last row, a step down goes to the last visible row.
    wheel(-120);
    EXPECT_EQ(grid->Row(), lastRow);
    EXPECT_EQ(recNo(), lastRow);
    const int onLast = recNo();
    wheel(-120);
    EXPECT_EQ(recNo(), onLast + 1);
    wheel(-120, Qt::ControlModifier);
    EXPECT_EQ(recNo(), onLast + 11);
    // Ctrl with another key moves one record only.
    wheel(-120, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(recNo(), onLast + 12);
    // Up: first to the first visible row, then a record or ten back.
    const int top = recNo() - (grid->Row() - grid->TitleOffset());
    wheel(120);
    EXPECT_EQ(grid->Row(), grid->TitleOffset());
    EXPECT_EQ(recNo(), top);
    wheel(120);
    EXPECT_EQ(recNo(), top - 1);
    wheel(120, Qt::ControlModifier);
    EXPECT_EQ(recNo(), top - 11);
    EXPECT_GE(dataChanges, 7);
    // Half a notch waits for the other half.
    wheel(-60);
    EXPECT_EQ(recNo(), top - 11);

    // The selected rows go with a wheel turn; a disabled or closed grid
    // stays where it is.
    grid->SetDBOptions(grid->DBOptions() | dgMultiSelect);
    grid->SetCurrentRowSelected(true);
    wheel(-60);
    EXPECT_EQ(grid->SelectedRowCount(), 0);
    grid->setEnabled(false);
    const int before = recNo();
    wheel(-120);
    EXPECT_EQ(recNo(), before);
    grid->setEnabled(true);
    db.table.Close();
    wheel(-120);
    EXPECT_FALSE(db.table.Active());
}

TEST_F(DBGridInputGui, MiddleButtonPanningMovesByTheDistanceFromTheOrigin)
{
    const QPoint origin(300, 120);
    QTest::mousePress(view(), Qt::MiddleButton, {}, origin);
    ASSERT_TRUE(grid->Panning());
    EXPECT_EQ(grid->PanCursor(), 401);
    QTest::mouseRelease(view(), Qt::MiddleButton, {}, origin);
    EXPECT_TRUE(grid->Panning());
    const QImage mark = grabImage(grid.get());
    keepArtefact(mark, QStringLiteral("dbgrid-input"), QStringLiteral("pan-origin"));
    // The origin mark: its black centre where the origin's 32-pixel square
    // has its middle, its magenta corners left out.
    const QPoint viewAt = grid->viewport()->mapTo(grid.get(), QPoint(0, 0));
    EXPECT_EQ(pixelColor(mark, viewAt.x() + origin.x() + 16, viewAt.y() + origin.y() + 16), TColor(0));
    EXPECT_NE(pixelColor(mark, viewAt.x() + origin.x(), viewAt.y() + origin.y()), TColor(0xFF00FF));

    struct Case {
        const char *what;
        int startRecord;
        int dy;
        int step; // records per tick
        int cursor;
    };
    const Case cases[] = {
        {"100 pixels below", 1, 100, 3, 402},
        {"150 pixels below", 1, 150, 5, 402},
        {"50 pixels above", 40, -50, -2, 405},
        {"120 pixels above", 40, -120, -3, 405},
        {"within the dead zone", 20, 8, 0, 401},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTest::keyClick(grid.get(), Qt::Key_Shift); // a key ends panning
        EXPECT_FALSE(grid->Panning());
        db.table.First();
        db.table.MoveBy(c.startRecord - 1);
        QApplication::processEvents();
        QTest::mousePress(view(), Qt::MiddleButton, {}, origin);
        QTest::mouseRelease(view(), Qt::MiddleButton, {}, origin);
        ASSERT_TRUE(grid->Panning());
        moveTo(origin + QPoint(0, c.dy), Qt::NoButton);
        if (c.step == 0) {
            QTest::qWait(120);
            EXPECT_EQ(recNo(), c.startRecord);
        } else {
            QTRY_VERIFY(recNo() != c.startRecord);
        }
        QTest::keyClick(grid.get(), Qt::Key_Shift);
        const int moved = recNo() - c.startRecord;
        if (c.step != 0) {
            EXPECT_EQ(moved % c.step, 0) << moved;
            EXPECT_GT(moved / c.step, 0);
        }
        EXPECT_EQ(grid->PanCursor(), c.cursor);
    }
    // Sideways with ipBoth moves the current column; a left press ends it.
    grid->SetIntelliPan(ipBoth);
    const int column = grid->Col();
    QTest::mousePress(view(), Qt::MiddleButton, {}, origin);
    moveTo(origin + QPoint(60, -60), Qt::NoButton);
    QTRY_VERIFY(grid->Col() > column);
    EXPECT_EQ(grid->PanCursor(), 406);
    QTest::mousePress(view(), Qt::LeftButton, {}, origin);
    EXPECT_FALSE(grid->Panning());
    QTest::mouseRelease(view(), Qt::LeftButton, {}, origin);
    // Without panning set up, the middle button pans nothing.
    grid->SetIntelliPan(ipNone);
    QTest::mousePress(view(), Qt::MiddleButton, {}, origin);
    EXPECT_FALSE(grid->Panning());
}

TEST_F(DBGridInputGui, HintsShowWideValuesTitlesAndTheCornerButton)
{
    auto hintAt = [&](QPoint pos) -> QString {
        QHelpEvent tip(QEvent::ToolTip, pos, view()->mapToGlobal(pos));
        QApplication::sendEvent(view(), &tip);
        TwzHint *window = grid->HintWindow();
        return window && window->isVisible() ? window->HintText() : QString();
    };
    const int name = col("name"), id = col("id");
    grid->SetDataHints(true);
    // "r5" is wider than an 8-pixel column and fits a 70-pixel one.
    EXPECT_TRUE(hintAt(at(name, 5)).isEmpty());
    grid->Columns(grid->ColumnIndexAt(name))->SetWidth(8);
    QApplication::processEvents();
    EXPECT_EQ(hintAt(at(name, 5)), QStringLiteral("r5   "));
    ASSERT_NE(grid->HintWindow(), nullptr);
    EXPECT_EQ(grid->HintWindow()->geometry().topLeft(), view()->mapToGlobal(grid->GetCellRect(name, 5).topLeft()));
    keepArtefact(grid->HintWindow()->Picture(), QStringLiteral("dbgrid-input"), QStringLiteral("value-hint"));
    grid->SetTrimTrailingSpaces(true);
    EXPECT_EQ(hintAt(at(name, 5)), QStringLiteral("r5"));
    // Pictures and blobs have none; nor has a title without column hints.
    grid->Columns(grid->ColIndexByName(QStringLiteral("raw")))->SetWidth(5);
    QApplication::processEvents();
    EXPECT_TRUE(hintAt(at(col("raw"), 2)).isEmpty());
    EXPECT_TRUE(hintAt(grid->GetCellRect(name, 0).center()).isEmpty());

    grid->SetColumnHints(true);
    EXPECT_EQ(hintAt(grid->GetCellRect(name, 0).center()), QStringLiteral("name : WideString(20)"));
    grid->Columns(grid->ColumnIndexAt(id))->Title().SetCaption(QStringLiteral("Key"));
    EXPECT_EQ(hintAt(grid->GetCellRect(id, 0).center()), QStringLiteral("[Key] id : LargeInt"));
    // Over a sizing border there is none.
    EXPECT_TRUE(hintAt(QPoint(rightBorder(id), 5)).isEmpty());

    grid->SetEnableCornerButton(true);
    grid->SetCornerButtonStyle(cbsSingleRecordView);
    grid->SetCornerButtonHint(QStringLiteral("One record at a time"));
    EXPECT_EQ(hintAt(QPoint(4, 4)), QStringLiteral("One record at a time"));

    // While panning there are no hints.
    QTest::mousePress(view(), Qt::MiddleButton, {}, QPoint(300, 150));
    ASSERT_TRUE(grid->Panning());
    EXPECT_TRUE(hintAt(at(name, 5)).isEmpty());
    QTest::keyClick(grid.get(), Qt::Key_Shift);

    // Inside the grid hints come quickly, and the pointer resting on a wide
    // value brings its hint up without the window system's tool-tip event.
    sendEnter(view(), at(name, 5));
    EXPECT_EQ(HintPause(), 25);
    EXPECT_EQ(HintShortPause(), 5);
    grid->HintWindow()->hide();
    moveTo(at(name, 5), Qt::NoButton);
    QTRY_VERIFY(grid->HintWindow()->isVisible());
    EXPECT_EQ(grid->HintWindow()->HintText(), QStringLiteral("r5"));
    // Moving out of the cell takes it away.
    moveTo(at(col("amount"), 5), Qt::NoButton);
    EXPECT_FALSE(grid->HintWindow()->isVisible());
    sendLeave(view());
    EXPECT_EQ(HintPause(), 500);
    EXPECT_EQ(HintShortPause(), 50);
}

TEST_F(DBGridInputGui, FrozenColumnsRedirectAndRowRangesSelectWithShift)
{
    grid->SetFixedColumns(2);
    QApplication::processEvents();
    ASSERT_EQ(grid->FixedCols(), 3);
    // A press in a frozen column goes to its row and the first free column.
    QTest::mouseClick(view(), Qt::LeftButton, {}, at(1, 6));
    EXPECT_EQ(grid->Col(), 3);
    EXPECT_EQ(recNo(), 6);
    grid->SetFixedColumns(0);

    int presses = 0, notices = 0;
    grid->OnMouseDown = [&](QObject *, Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
        presses += button == Qt::LeftButton;
    };
    grid->OnRowSelectionChanged = [&](QObject *) { ++notices; };
    grid->SetDBOptions(grid->DBOptions() | dgMultiSelect);
    QApplication::processEvents();
    QTest::mouseClick(view(), Qt::LeftButton, {}, at(col("name"), 2));
    QTest::mouseClick(view(), Qt::LeftButton, Qt::ShiftModifier, at(col("name"), 5));
    EXPECT_EQ(grid->SelectedRowCount(), 4);
    EXPECT_EQ(recNo(), 5);
    QTest::mouseClick(view(), Qt::LeftButton, Qt::ControlModifier, at(col("name"), 8));
    EXPECT_EQ(grid->SelectedRowCount(), 5);
    QTest::mouseClick(view(), Qt::LeftButton, {}, at(col("name"), 9));
    EXPECT_EQ(grid->SelectedRowCount(), 0);
    EXPECT_EQ(presses, 4);
    EXPECT_EQ(notices, 4);
}

TEST_F(DBGridInputGui, KeysNoticeRowChangesAndAClosedGridIgnoresThem)
{
    int notices = 0;
    grid->OnRowSelectionChanged = [&](QObject *) { ++notices; };
    db.table.First();
    QTest::keyClick(grid.get(), Qt::Key_Up); // at the start before and after
    EXPECT_EQ(notices, 0);
    QTest::keyClick(grid.get(), Qt::Key_Down);
    EXPECT_EQ(notices, 1);
    QTest::keyClick(grid.get(), Qt::Key_Shift);
    EXPECT_EQ(notices, 1);
    QTest::keyClick(grid.get(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(grid.get(), Qt::Key_Down); // at the end before and after
    EXPECT_EQ(notices, 2);
    QTest::keyClick(grid.get(), Qt::Key_Left); // still at the end
    EXPECT_EQ(notices, 2);
    QTest::keyClick(grid.get(), Qt::Key_Up);
    QTest::keyClick(grid.get(), Qt::Key_Left);
    EXPECT_EQ(notices, 4);

    db.table.Close(); // closing tells the host once
    QApplication::processEvents();
    const int afterClose = notices;
    const int column = grid->Col();
    for (int key : {Qt::Key_Down, Qt::Key_Right, Qt::Key_A, Qt::Key_Space}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_A ? QStringLiteral("a") : QString());
        QApplication::sendEvent(grid.get(), &press);
        EXPECT_FALSE(press.isAccepted());
    }
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(grid->Col(), column);
    EXPECT_EQ(notices, afterClose);
}

TEST_F(DBGridInputGui, LeavingTheGridWritesTheTypedValueAndDropsAnUntouchedNewRecord)
{
    QLineEdit elsewhere;
    auto leave = [&] {
        showActive(&elsewhere);
        elsewhere.setFocus();
        QApplication::processEvents();
    };
    auto back = [&] {
        showActive(grid.get());
        grid->setFocus();
        QApplication::processEvents();
    };
    grid->SetSelectedIndex(grid->ColIndexByName(QStringLiteral("name")));
    db.table.First();
    db.table.MoveBy(3);
    QApplication::processEvents();
    grid->ShowEditor();
    ASSERT_TRUE(grid->EditorMode());
    grid->InplaceEditor()->setText(QStringLiteral("typed"));
    leave();
    EXPECT_EQ(db.table.State(), dsEdit);
    db.table.Post();
    EXPECT_EQ(db.sqlite(QStringLiteral("select name from t where id = 4")), QStringLiteral("typed"));

    back();
    const int records = db.table.RecordCount();
    db.table.Append();
    leave();
    EXPECT_EQ(db.table.State(), dsBrowse);
    EXPECT_EQ(db.table.RecordCount(), records);
    // A new record with a value in it stays; without the option so does an
    // empty one.
    back();
    db.table.Append();
    db.table.FieldByName(QStringLiteral("id"))->SetAsInteger(41);
    leave();
    EXPECT_EQ(db.table.State(), dsInsert);
    db.table.Cancel();
    back();
    grid->SetDBOptions(grid->DBOptions() & ~dgCancelOnExit);
    db.table.Append();
    leave();
    EXPECT_EQ(db.table.State(), dsInsert);
    db.table.Cancel();
}

namespace {

// A grid that counts its corner button's clicks.
class CornerCountingGrid : public TWZDBGrid {
public:
    int cornerClicks = 0;
    void CornerButtonClick() override { ++cornerClicks; }
};

} // namespace

TEST_F(DBGridInputGui, TheCornerButtonClicksOnReleaseOverItAndTrackingStopsWithTheWindow)
{
    auto corner = std::make_unique<CornerCountingGrid>();
    corner->resize(400, 200);
    corner->SetDataSource(&db.source);
    corner->SetEnableCornerButton(true);
    corner->SetCornerButtonStyle(cbsMultiRecordView);
    showActive(corner.get());
    QWidget *cornerView = corner->viewport();
    QTest::mousePress(cornerView, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_TRUE(corner->TitleTracking());
    QTest::mouseRelease(cornerView, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(corner->cornerClicks, 1);
    // Released over a title, it is no click.
    QTest::mousePress(cornerView, Qt::LeftButton, {}, QPoint(4, 4));
    QTest::mouseRelease(cornerView, Qt::LeftButton, {}, corner->GetCellRect(2, 0).center());
    EXPECT_EQ(corner->cornerClicks, 1);

    // Another window coming to the front ends a title press.
    QTest::mousePress(cornerView, Qt::LeftButton, {}, corner->GetCellRect(2, 0).center());
    ASSERT_TRUE(corner->TitleTracking());
    QLineEdit other;
    showActive(&other);
    EXPECT_FALSE(corner->TitleTracking());
}
