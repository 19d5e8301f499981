// The data grid with its single-record view, on a SQLite table of 29 fields
// shown in 30 columns (one hidden, one without a field); what the view
// writes is read back with sqlite3.

#include "tests/wzcommon/controls/DBGridFixtures.h"

#include "platform/graphics/Printer.h"
#include "platform/os/Clipboard.h"
#include "tests/platform/graphics/FakePrinterBackend.h"
#include "wzcommon/controls/wzDBGridEx.h"
#include "wzcommon/controls/wzDBNavigator.h"
#include "wzcommon/controls/wzGridEdit.h"
#include "wzcommon/controls/wzHints.h"

#include <QCalendarWidget>
#include <QHelpEvent>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// A table that can be made read-only.
class LockableTable : public TSQLTable {
public:
    bool locked = false;
    bool CanModify() const override { return !locked && TSQLTable::CanModify(); }
};

// 29 fields: id, name, three integers, two texts, a date, a PNG picture, a
// memo and 19 short texts; three records.
struct WideDb {
    QTemporaryDir dir;
    QString path;
    TSQLConnection conn;
    LockableTable table;
    TDataSource source;
    static constexpr int fillers = 19;
    WideDb()
    {
        path = openSqliteFile(conn, dir.path(), QStringLiteral("wide.sqlite"));
        QString columns = QStringLiteral("id integer primary key, name varchar(20), n1 int, n2 int, n3 int, "
                                         "t1 varchar(20), t2 varchar(20), day date, pic blob, memo text");
        for (int i = 1; i <= fillers; ++i)
            columns += QStringLiteral(", f%1 varchar(10)").arg(i);
        conn.ExecSQL(QStringLiteral("create table t (%1)").arg(columns));
        for (int n = 1; n <= 3; ++n) {
            QVariantList values{n,
                                QStringLiteral("rec%1").arg(n),
                                n * 10,
                                n * 20,
                                n * 30,
                                QStringLiteral("alpha%1").arg(n),
                                QStringLiteral("beta%1").arg(n),
                                QStringLiteral("2024-03-0%1").arg(n),
                                n == 1 ? QVariant(pngOf(QSize(30, 20), Qt::red)) : QVariant(),
                                QStringLiteral("memo %1").arg(n)};
            QString marks = QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?, ?, ?");
            for (int i = 1; i <= fillers; ++i) {
                values << QStringLiteral("v%1.%2").arg(n).arg(i);
                marks += QStringLiteral(", ?");
            }
            conn.ExecSQL(QStringLiteral("insert into t values (%1)").arg(marks), values);
        }
        table.SetConnection(&conn);
        table.SetTableName(QStringLiteral("t"));
        source.SetDataSet(&table);
    }
    QString sqlite(const QString &sql) const { return sqliteRead(path, sql); }
};

class DBGridExGui : public GuiTest {
protected:
    void SetUp() override
    {
        host = std::make_unique<QWidget>();
        host->resize(900, 420);
        auto *layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        grid = new TwzDBGridEx(host.get());
        layout->addWidget(grid);
        grid->SetDataSource(&db.source);
        db.table.Open();
        buildColumns();
        showActive(host.get());
        grid->setFocus();
        QApplication::processEvents();
        previousHandler = SetControlErrorHandler([this](const QString &message) { errors << message; });
    }
    void TearDown() override
    {
        SetControlErrorHandler(previousHandler);
        host.reset();
    }

    // One column per field, "f19" hidden, and a last column without a field
    // whose title is the name of another field.
    void buildColumns()
    {
        for (int i = 0; i < db.table.FieldCount(); ++i) {
            TColumn *column = grid->AddColumn();
            column->SetFieldName(db.table.Fields(i)->FieldName());
            column->SetWidth(60);
        }
        grid->Columns(grid->ColIndexByName(QStringLiteral("f19")))->SetVisible(false);
        TColumn *loose = grid->AddColumn();
        loose->Title().SetCaption(QStringLiteral("t1"));
        loose->SetWidth(60);
    }

    TwzStringDBGrid *view() const { return grid->SingleRecordViewGrid(); }
    // The view row of a field.
    int rowOf(const char *field) const { return grid->ColIndexByName(QString::fromLatin1(field)) + 1; }
    int looseRow() const { return grid->ColumnCount(); }
    void selectRow(int row)
    {
        view()->setFocus();
        view()->FocusCell(1, row, true);
        QApplication::processEvents();
    }
    // Clicks the button the open editor of the view draws at its right end.
    void clickEditorButton()
    {
        TwzGridEdit *editor = view()->GridEditor();
        ASSERT_TRUE(editor && editor->isVisible()) << "the row's editor is open";
        QTest::mouseClick(editor, Qt::LeftButton, {}, editor->GetButtonRect(false).center());
    }
    void switchOn()
    {
        grid->SetSingleRecordView(true);
        QApplication::processEvents();
    }

    WideDb db;
    std::unique_ptr<QWidget> host;
    TwzDBGridEx *grid = nullptr;
    QStringList errors;
    TControlErrorHandler previousHandler;
};

} // namespace

TEST_F(DBGridExGui, TheViewTakesTheGridsPlaceAndShowsEveryColumn)
{
    QStringList fired;
    grid->OnColEnter = [&](QObject *) { fired << QStringLiteral("col"); };
    grid->OnRecordViewChange = [&](QObject *) { fired << QStringLiteral("view"); };
    EXPECT_EQ(grid->CornerButtonStyle(), cbsSingleRecordView);
    EXPECT_TRUE(grid->EnableCornerButton());
    grid->SetSelectedIndex(grid->ColIndexByName(QStringLiteral("t2")));
    fired.clear();
    const QRect corner = grid->GetCellRect(0, 0);
    const QImage offPicture = grabImage(grid->viewport()).copy(corner);

    // The corner button switches the view on, and shows the other picture.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    QApplication::processEvents();
    ASSERT_TRUE(grid->SingleRecordView());
    EXPECT_EQ(fired, (QStringList{QStringLiteral("col"), QStringLiteral("view")}));
    EXPECT_EQ(grid->CornerButtonStyle(), cbsMultiRecordView);
    EXPECT_GT(differingPixels(offPicture, grabImage(grid->viewport()).copy(corner)), 0);

    // The container stands in the host's layout where the grid stood; the
    // grid fills it left of the splitter, and the view is at the right edge.
    TwzDBGridPanel *panel = grid->GridContainer();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(host->layout()->indexOf(panel), 0);
    EXPECT_EQ(host->layout()->indexOf(grid), -1);
    EXPECT_EQ(grid->parentWidget(), panel);
    EXPECT_EQ(panel->geometry(), host->rect());
    EXPECT_EQ(view()->geometry().right(), panel->width() - 1);
    EXPECT_EQ(grid->Splitter()->geometry().right() + 1, view()->x());
    EXPECT_EQ(grid->geometry().right() + 1, grid->Splitter()->x());
    EXPECT_EQ(grid->x(), 0);

    // 30 columns give 31 rows; the hidden column keeps its row, the column
    // without a field shows its title and no value.
    ASSERT_EQ(view()->RowCount(), 31);
    EXPECT_EQ(view()->Cells(0, 0), QStringLiteral("Field"));
    EXPECT_EQ(view()->Cells(1, 0), QStringLiteral("Value"));
    EXPECT_EQ(view()->Cells(0, rowOf("name")), QStringLiteral("name"));
    EXPECT_EQ(view()->Cells(1, rowOf("name")), QStringLiteral("rec1"));
    EXPECT_EQ(view()->Cells(1, rowOf("n2")), QStringLiteral("20"));
    EXPECT_EQ(view()->Cells(0, rowOf("f19")), QStringLiteral("f19"));
    EXPECT_EQ(view()->Cells(1, rowOf("f19")), QStringLiteral("v1.19"));
    EXPECT_EQ(view()->Cells(0, looseRow()), QStringLiteral("t1"));
    EXPECT_EQ(view()->Cells(1, looseRow()), QString());
    EXPECT_EQ(grid->FieldNames().size(), 30);
    // The selected field's value is the current cell.
    EXPECT_EQ(view()->Row(), rowOf("t2"));
    EXPECT_EQ(view()->Col(), 1);
    // The value column is between one and four default widths wide.
    EXPECT_GE(view()->ColWidths(1), view()->DefaultColWidth());
    EXPECT_LE(view()->ColWidths(1), 4 * view()->DefaultColWidth());
    keepArtefact(grabImage(host.get()), QStringLiteral("dbgrid-ex"), QStringLiteral("record-view"));

    // Captions: set ones show at once, empty ones fall back.
    grid->SetFieldNameColumnCaption(QStringLiteral("Feld"));
    grid->SetFieldValueColumnCaption(QStringLiteral("Wert"));
    EXPECT_EQ(view()->Cells(0, 0), QStringLiteral("Feld"));
    EXPECT_EQ(view()->Cells(1, 0), QStringLiteral("Wert"));
    grid->SetFieldNameColumnCaption(QString());
    EXPECT_EQ(view()->Cells(0, 0), QStringLiteral("Field"));

    // The view takes the grid's enabled state and its look.
    grid->setEnabled(false);
    EXPECT_FALSE(view()->isEnabled());
    grid->setEnabled(true);
    EXPECT_TRUE(view()->isEnabled());
    grid->SetFlat(false);
    EXPECT_FALSE(view()->Flat());

    // The view follows the record.
    db.table.Next();
    QApplication::processEvents();
    EXPECT_EQ(view()->Cells(1, rowOf("name")), QStringLiteral("rec2"));

    // The same state again fires nothing; off hides the view, on brings it
    // back.
    fired.clear();
    grid->SetSingleRecordView(true);
    EXPECT_TRUE(fired.isEmpty());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_FALSE(grid->SingleRecordView());
    EXPECT_EQ(fired, (QStringList{QStringLiteral("col"), QStringLiteral("view")}));
    EXPECT_FALSE(view()->isVisible());
    EXPECT_TRUE(grid->FieldNames().isEmpty());
    EXPECT_EQ(view()->RowCount(), 2);
    EXPECT_EQ(grid->CornerButtonStyle(), cbsSingleRecordView);
    EXPECT_EQ(grid->width(), panel->width());
}

TEST_F(DBGridExGui, ThePickedRowAndTheValueWidthFollowTheRules)
{
    // No selected field among the columns: row 1.
    grid->SetSelectedIndex(grid->ColumnCount() - 1);
    switchOn();
    EXPECT_EQ(view()->Row(), 1);

    // A very long value stops at four default widths, a short one gets one.
    grid->SetSingleRecordView(false);
    db.table.Edit();
    db.table.FieldByName(QStringLiteral("memo"))->SetAsString(QString(300, QLatin1Char('m')));
    db.table.Post();
    switchOn();
    EXPECT_EQ(view()->ColWidths(1), 4 * view()->DefaultColWidth());
}

TEST_F(DBGridExGui, AFailingPendingEditStillFiresTheSwitchEvents)
{
    switchOn();
    QStringList fired;
    grid->OnColEnter = [&](QObject *) { fired << QStringLiteral("col"); };
    grid->OnRecordViewChange = [&](QObject *) { fired << QStringLiteral("view"); };
    selectRow(rowOf("n1"));
    db.table.Edit();
    view()->SetCells(1, rowOf("n1"), QStringLiteral("not a number"));
    EXPECT_ANY_THROW(grid->SetSingleRecordView(false));
    // The grid moved to the view's column on the way, then the switch's own
    // two events came.
    ASSERT_GE(fired.size(), 2);
    EXPECT_EQ(fired.mid(fired.size() - 2), (QStringList{QStringLiteral("col"), QStringLiteral("view")}));
    EXPECT_TRUE(grid->SingleRecordView()) << "the flag stays";
    EXPECT_EQ(view()->Cells(1, rowOf("n1")), QStringLiteral("10")) << "the field's value is back";
    db.table.Cancel();
}

TEST_F(DBGridExGui, AnEmptyDatasetShowsEmptyValuesOnTheInactiveColour)
{
    db.conn.ExecSQL(QStringLiteral("delete from t"));
    db.table.Close();
    db.table.Open();
    switchOn();
    ASSERT_EQ(view()->RowCount(), 31);
    EXPECT_EQ(view()->Cells(1, rowOf("name")), QString());
    const QImage picture = grabImage(view()->viewport());
    const QRect cell = view()->CellRect(1, rowOf("n1"));
    EXPECT_EQ(picture.pixel(cell.left() + 3, cell.center().y()) | 0xFF000000u, rgbOf(clInactiveBorder) | 0xFF000000u);
    keepArtefact(grabImage(view()), QStringLiteral("dbgrid-ex"), QStringLiteral("empty-dataset"));
}

TEST_F(DBGridExGui, ASplitterWidthStaysUntilTheDatasetIsReopenedWithTheViewOff)
{
    switchOn();
    const int automatic = view()->width();
    TwzSplitter *splitter = grid->Splitter();
    const QPoint middle(splitter->width() / 2, splitter->height() / 2);
    QTest::mousePress(splitter, Qt::LeftButton, {}, middle);
    QTest::mouseMove(splitter, middle - QPoint(60, 0));
    QTest::mouseRelease(splitter, Qt::LeftButton, {}, middle - QPoint(60, 0));
    QApplication::processEvents();
    const int chosen = view()->width();
    ASSERT_EQ(chosen, automatic + 60);
    EXPECT_EQ(grid->StringGridWidth(), chosen);
    // Refills keep it, also across switching.
    grid->SetSingleRecordView(false);
    switchOn();
    EXPECT_EQ(view()->width(), chosen);
    db.table.Close();
    db.table.Open();
    QApplication::processEvents();
    EXPECT_EQ(view()->width(), chosen) << "reopened with the view on";
    // Reopened with the view off: automatic again.
    grid->SetSingleRecordView(false);
    db.table.Close();
    db.table.Open();
    switchOn();
    EXPECT_EQ(grid->StringGridWidth(), 0);
    EXPECT_EQ(view()->width(), automatic);
}

TEST_F(DBGridExGui, MovedColumnsKeepEveryRowOnItsField)
{
    switchOn();
    const int from = grid->GridColumnOf(grid->ColIndexByName(QStringLiteral("name")));
    const int to = grid->GridColumnOf(grid->ColIndexByName(QStringLiteral("t2")));
    grid->MoveColumn(from, to);
    QApplication::processEvents();
    EXPECT_EQ(grid->Columns(6)->FieldName(), QStringLiteral("name"));
    for (int row = 1; row < view()->RowCount(); ++row) {
        TColumn *column = grid->Columns(row - 1);
        EXPECT_EQ(view()->Cells(0, row), column->Title().Caption()) << row;
        EXPECT_EQ(grid->FieldNames().at(row - 1), column->Title().Caption()) << row;
        if (TField *field = column->Field()) {
            EXPECT_EQ(view()->Cells(1, row), grid->RecordValueText(field)) << row;
        }
    }
    EXPECT_EQ(view()->Cells(1, 7), QStringLiteral("rec1"));
}

TEST_F(DBGridExGui, CopyingTakesTheWholeViewOnlyWhileItIsOn)
{
    setClipboardText(QStringLiteral("before"));
    grid->CopyToClipboard();
    EXPECT_EQ(clipboardText(), QStringLiteral("before")) << "view off: nothing";
    switchOn();
    grid->CopyToClipboard();
    const QStringList lines = clipboardText().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 32) << "31 lines, each ended";
    EXPECT_EQ(lines.at(0), QStringLiteral("Field\tValue"));
    EXPECT_EQ(lines.at(rowOf("name")), QStringLiteral("name\trec1"));
    EXPECT_EQ(lines.at(looseRow()), QStringLiteral("t1\t"));
    EXPECT_TRUE(lines.last().isEmpty());
}

TEST_F(DBGridExGui, ValuesEditedInTheViewAreWrittenToTheRecord)
{
    switchOn();
    // Typing puts the record into edit state; leaving the row writes it.
    selectRow(rowOf("name"));
    view()->ShowEditor();
    ASSERT_TRUE(view()->EditorMode());
    EXPECT_EQ(view()->InplaceEditor()->maxLength(), 20) << "the field's size";
    QTest::keyClicks(view()->InplaceEditor(), QStringLiteral("edited"));
    EXPECT_EQ(db.table.State(), dsEdit);
    QTest::keyClick(view()->InplaceEditor(), Qt::Key_Down);
    EXPECT_EQ(view()->Row(), rowOf("name") + 1);
    EXPECT_EQ(db.table.FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("edited"));
    db.table.Post();
    EXPECT_EQ(db.sqlite(QStringLiteral("select name from t where id = 1")), QStringLiteral("edited"));

    // A record posted by the navigator takes the focused view's value
    // first, and so does one the navigator moves away from.
    TwzDBNavigator navigator(host.get());
    navigator.SetDataSource(&db.source);
    host->layout()->addWidget(&navigator);
    navigator.show();
    QApplication::processEvents();
    selectRow(rowOf("t2"));
    view()->ShowEditor();
    QTest::keyClicks(view()->InplaceEditor(), QStringLiteral("posted"));
    EXPECT_EQ(db.table.FieldByName(QStringLiteral("t2"))->AsString(), QStringLiteral("beta1"));
    clickButton(navigator.Buttons(nbPost));
    EXPECT_EQ(db.table.State(), dsBrowse);
    EXPECT_EQ(db.sqlite(QStringLiteral("select t2 from t where id = 1")), QStringLiteral("posted"));
    view()->ShowEditor();
    QTest::keyClicks(view()->InplaceEditor(), QStringLiteral("next"));
    clickButton(navigator.Buttons(nbNext));
    EXPECT_EQ(db.sqlite(QStringLiteral("select t2 from t where id = 1")), QStringLiteral("next"));
    EXPECT_EQ(view()->Cells(1, rowOf("t2")), QStringLiteral("beta2"));
    db.table.First();

    // A typed value is written before the grid moves to another record,
    // which writes the record.
    selectRow(rowOf("t1"));
    view()->ShowEditor();
    QTest::keyClicks(view()->InplaceEditor(), QStringLiteral("moved"));
    QTest::keyClick(view()->InplaceEditor(), Qt::Key_Return);
    const int name = grid->GridColumnOf(grid->ColIndexByName(QStringLiteral("name")));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->GetCellRect(name, 2).center());
    EXPECT_EQ(db.table.RecNo(), 2);
    EXPECT_EQ(db.sqlite(QStringLiteral("select t1 from t where id = 1")), QStringLiteral("moved"));
    db.table.First();

    // Rows that cannot be edited: the column without a field, the picture,
    // a read-only column.
    grid->Columns(grid->ColIndexByName(QStringLiteral("t1")))->SetReadOnly(true);
    for (int row : {looseRow(), rowOf("pic"), rowOf("t1")}) {
        selectRow(row);
        view()->ShowEditor();
        ASSERT_TRUE(view()->EditorMode()) << row;
        EXPECT_TRUE(view()->InplaceEditor()->isReadOnly()) << row;
        view()->HideEditor();
    }
    // A pick list is offered.
    TColumn *f1 = grid->Columns(grid->ColIndexByName(QStringLiteral("f1")));
    f1->SetPickList({QStringLiteral("one"), QStringLiteral("two")});
    selectRow(rowOf("f1"));
    view()->ShowEditor();
    ASSERT_NE(view()->GridEditor(), nullptr);
    EXPECT_EQ(view()->GridEditor()->EditStyle(), ibAuto);
    view()->HideEditor();
}

TEST_F(DBGridExGui, TypingIntoAnEmptyDatasetInsertsARecord)
{
    db.conn.ExecSQL(QStringLiteral("delete from t"));
    db.table.Close();
    db.table.Open();
    switchOn();
    selectRow(rowOf("id"));
    view()->ShowEditor();
    QTest::keyClicks(view()->InplaceEditor(), QStringLiteral("7"));
    EXPECT_EQ(db.table.State(), dsInsert);
    QTest::keyClick(view()->InplaceEditor(), Qt::Key_Down);
    view()->ShowEditor();
    QTest::keyClicks(view()->InplaceEditor(), QStringLiteral("seven"));
    QTest::keyClick(view()->InplaceEditor(), Qt::Key_Up);
    db.table.Post();
    EXPECT_EQ(db.sqlite(QStringLiteral("select id, name from t")), QStringLiteral("7|seven"));
}

TEST_F(DBGridExGui, ADateRowsButtonOpensTheCalendarAndWritesThePickedDay)
{
    grid->Columns(grid->ColIndexByName(QStringLiteral("day")))->SetButtonStyle(TColumnButtonStyle::cbsEllipsis);
    // The grid's selected column is another one: the day goes to the row's
    // field all the same.
    grid->SetSelectedIndex(grid->ColIndexByName(QStringLiteral("name")));
    switchOn();
    selectRow(rowOf("day"));
    view()->ShowEditor();
    ASSERT_NE(view()->GridEditor(), nullptr);
    EXPECT_EQ(view()->GridEditor()->EditStyle(), ibPseudoAuto);
    ASSERT_NO_FATAL_FAILURE(clickEditorButton());
    TwzDBGridCalendar *calendar = grid->Calendar();
    ASSERT_NE(calendar, nullptr);
    ASSERT_TRUE(calendar->isVisible());
    // In the view's window, wholly visible, below the day's cell.
    EXPECT_EQ(calendar->parentWidget(), host.get());
    EXPECT_TRUE(host->rect().contains(calendar->geometry()));
    const QRect cell = view()->CellRect(1, rowOf("day"));
    EXPECT_EQ(calendar->y(), view()->viewport()->mapTo(host.get(), cell.bottomLeft()).y() + 1);
    EXPECT_EQ(calendar->Date(), QDate(2024, 3, 1));
    keepArtefact(grabImage(host.get()), QStringLiteral("dbgrid-ex"), QStringLiteral("calendar"));
    // The day is clicked in the month the calendar turned to.
    calendar->Calendar()->setSelectedDate(QDate(2024, 7, 9));
    auto *days = calendar->Calendar()->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
    ASSERT_NE(days, nullptr);
    const QRect day = days->visualRect(days->currentIndex());
    ASSERT_EQ(days->model()->data(days->currentIndex()).toInt(), 9);
    QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, day.center());
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_TRUE(view()->isAncestorOf(QApplication::focusWidget())) << "the focus goes back to the view";
    EXPECT_EQ(view()->Cells(1, rowOf("day")), db.table.FieldByName(QStringLiteral("day"))->DisplayText());
    db.table.Post();
    EXPECT_EQ(db.sqlite(QStringLiteral("select day, name from t where id = 1")), QStringLiteral("2024-07-09|rec1"));
}

TEST_F(DBGridExGui, EscapeClosesTheCalendarThenCancelsAndInsertAddsARecord)
{
    grid->Columns(grid->ColIndexByName(QStringLiteral("day")))->SetButtonStyle(TColumnButtonStyle::cbsEllipsis);
    switchOn();
    selectRow(rowOf("name"));
    view()->ShowEditor();
    QTest::keyClicks(view()->InplaceEditor(), QStringLiteral("changed"));
    QTest::keyClick(view()->InplaceEditor(), Qt::Key_Return);
    selectRow(rowOf("day"));
    ASSERT_EQ(db.table.State(), dsEdit);
    EXPECT_EQ(db.table.FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("changed"));
    view()->ShowEditor();
    ASSERT_NO_FATAL_FAILURE(clickEditorButton());
    ASSERT_TRUE(grid->Calendar()->isVisible());
    view()->HideEditor();
    ASSERT_TRUE(grid->Calendar()->isVisible());
    // The first Escape only closes the calendar.
    QTest::keyClick(view(), Qt::Key_Escape);
    EXPECT_FALSE(grid->Calendar()->isVisible());
    EXPECT_EQ(db.table.State(), dsEdit);
    // The second cancels the record's edit; the view shows what is stored.
    QTest::keyClick(view(), Qt::Key_Escape);
    EXPECT_EQ(db.table.State(), dsBrowse);
    EXPECT_EQ(view()->Cells(1, rowOf("name")), QStringLiteral("rec1"));
    // Escape in browse state does nothing more.
    QTest::keyClick(view(), Qt::Key_Escape);
    EXPECT_EQ(db.table.State(), dsBrowse);

    // Insert adds a record through the grid; the view shows it.
    QTest::keyClick(view(), Qt::Key_Insert);
    EXPECT_EQ(db.table.State(), dsInsert);
    EXPECT_EQ(view()->Cells(1, rowOf("name")), QString());
    EXPECT_TRUE(grid->updatesEnabled());
    QTest::keyClick(view(), Qt::Key_Escape);
    EXPECT_EQ(db.table.State(), dsBrowse);
    EXPECT_EQ(view()->Cells(1, rowOf("name")), QStringLiteral("rec1"));
    // With a dataset that cannot be modified, or a grid that does not edit,
    // Insert does nothing.
    db.table.locked = true;
    QTest::keyClick(view(), Qt::Key_Insert);
    EXPECT_EQ(db.table.State(), dsBrowse);
    db.table.locked = false;
    grid->SetReadOnly(true);
    QTest::keyClick(view(), Qt::Key_Insert);
    EXPECT_EQ(db.table.State(), dsBrowse);
    EXPECT_EQ(db.sqlite(QStringLiteral("select count(*) from t")), QStringLiteral("3"));
}

TEST_F(DBGridExGui, OnlyValueCellsBecomeCurrent)
{
    switchOn();
    const QRect name = view()->CellRect(0, rowOf("t1"));
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, name.center());
    EXPECT_EQ(view()->Col(), 1);
    EXPECT_EQ(view()->Row(), rowOf("t1"));
    // Keys never reach the header or the names.
    view()->FocusCell(1, 1, true);
    QTest::keyClick(view(), Qt::Key_Up);
    QTest::keyClick(view(), Qt::Key_Left);
    EXPECT_EQ(view()->Col(), 1);
    EXPECT_EQ(view()->Row(), 1);
}

TEST_F(DBGridExGui, CutValuesAreClearedInTheirFieldsButBlobsStay)
{
    switchOn();
    // t1, t2, day and pic in a row: cut t1 and t2, then t2 to pic.
    ASSERT_EQ(rowOf("t2"), rowOf("t1") + 1);
    view()->CutRectToClipboard(1, rowOf("t1"), 1, rowOf("t2"), false, false);
    EXPECT_EQ(db.table.State(), dsEdit);
    EXPECT_TRUE(db.table.FieldByName(QStringLiteral("t1"))->AsString().isEmpty());
    EXPECT_TRUE(db.table.FieldByName(QStringLiteral("t2"))->AsString().isEmpty());
    EXPECT_EQ(clipboardText(), QStringLiteral("alpha1\r\nbeta1\r\n"));
    db.table.Post();
    EXPECT_EQ(db.sqlite(QStringLiteral("select coalesce(t1, 'null'), coalesce(t2, 'null') from t where id = 1")),
              QStringLiteral("null|null"));

    const QString picText = view()->Cells(1, rowOf("pic"));
    view()->CutRectToClipboard(1, rowOf("day"), 1, rowOf("pic"), false, false);
    EXPECT_EQ(view()->Cells(1, rowOf("pic")), picText);
    db.table.Post();
    EXPECT_EQ(db.sqlite(QStringLiteral("select length(pic), coalesce(day, 'none') from t where id = 1")),
              QStringLiteral("%1|none").arg(pngOf(QSize(30, 20), Qt::red).size()));
}

TEST_F(DBGridExGui, APastedLineThatIsNoNumberStopsThePasteAtItsRow)
{
    switchOn();
    selectRow(rowOf("n1"));
    setClipboardText(QStringLiteral("111\r\nabc\r\n333"));
    int cols = 0, rows = 0;
    try {
        grid->PasteFromClipboard(cols, rows);
        ADD_FAILURE() << "the conversion error must reach the caller";
    } catch (const Exception &e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_EQ(db.table.State(), dsEdit);
    EXPECT_EQ(db.table.FieldByName(QStringLiteral("n1"))->AsString(), QStringLiteral("111"));
    EXPECT_EQ(view()->Cells(1, rowOf("n1")), QStringLiteral("111"));
    EXPECT_EQ(view()->Cells(1, rowOf("n2")), QStringLiteral("20"));
    EXPECT_EQ(view()->Cells(1, rowOf("n3")), QStringLiteral("30"));
    EXPECT_EQ(view()->Row(), rowOf("n2"));
    db.table.Post();
    EXPECT_EQ(db.sqlite(QStringLiteral("select n1, n2, n3 from t where id = 1")), QStringLiteral("111|20|30"));

    // The row without a field is never written, though its title names t1.
    selectRow(looseRow());
    view()->SetReadOnly(false);
    setClipboardText(QStringLiteral("intruder"));
    grid->PasteFromClipboard(cols, rows);
    EXPECT_EQ(view()->Cells(1, looseRow()), QString());
    if (db.table.State() != dsBrowse)
        db.table.Post();
    EXPECT_EQ(db.sqlite(QStringLiteral("select t1 from t where id = 1")), QStringLiteral("alpha1"));

    // A read-only grid pastes nothing.
    grid->SetReadOnly(true);
    selectRow(rowOf("name"));
    grid->PasteFromClipboard(cols, rows);
    EXPECT_EQ(db.table.FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("rec1"));
}

TEST_F(DBGridExGui, NameCellsHintTheirFieldsType)
{
    switchOn();
    auto hintAt = [&](int row) -> QString {
        const QPoint pos = view()->CellRect(0, row).center();
        QHelpEvent tip(QEvent::ToolTip, pos, view()->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(view()->viewport(), &tip);
        TwzHint *window = view()->ColumnHintWindow();
        return window && window->isVisible() ? window->HintText() : QString();
    };
    EXPECT_TRUE(hintAt(rowOf("n1")).isEmpty()) << "column hints off";
    grid->SetColumnHints(true);
    EXPECT_EQ(hintAt(rowOf("n1")), QStringLiteral("n1 : Integer"));
    EXPECT_EQ(view()->ColumnHintWindow()->Separator(), QStringLiteral(" : "));
    keepArtefact(view()->ColumnHintWindow()->Picture(), QStringLiteral("dbgrid-ex"), QStringLiteral("column-hint"));
    EXPECT_EQ(hintAt(rowOf("name")), QStringLiteral("name : WideString(20)"));
    selectRow(looseRow());
    EXPECT_EQ(hintAt(looseRow()), QStringLiteral("t1")) << "a column without a field: its title";
    selectRow(1);
    // With customised titles the hint is the title.
    grid->Columns(grid->ColIndexByName(QStringLiteral("n2")))->Title().SetCaption(QStringLiteral("Second"));
    QApplication::processEvents();
    EXPECT_EQ(hintAt(rowOf("n1")), QStringLiteral("n1"));
    EXPECT_EQ(hintAt(rowOf("n2")), QStringLiteral("Second"));
}

TEST_F(DBGridExGui, ADatasetChangeRefreshesTheViewOnce)
{
    switchOn();
    int entered = 0;
    bool nested = false;
    grid->OnColEnter = [&](QObject *) {
        ++entered;
        if (!nested) {
            // A change told while the link refreshes the view is not
            // handled again.
            nested = true;
            db.table.Refresh();
        }
    };
    db.conn.ExecSQL(QStringLiteral("update t set name = 'outside' where id = 1"));
    db.table.Refresh();
    QApplication::processEvents();
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(view()->Cells(1, rowOf("name")), QStringLiteral("outside"));
    // Scrolling refreshes without the column event.
    db.table.Next();
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(view()->Cells(1, rowOf("name")), QStringLiteral("rec2"));
}

TEST_F(DBGridExGui, APngBlobIsDrawnAsAPicture)
{
    switchOn();
    const int row = rowOf("pic");
    selectRow(rowOf("name"));
    const QImage picture = grabImage(view()->viewport());
    keepArtefact(grabImage(view()), QStringLiteral("dbgrid-ex"), QStringLiteral("picture-row"));
    const QRect cell = view()->CellRect(1, row);
    ASSERT_FALSE(cell.isEmpty());
    // The 30 x 20 picture is shrunk into the row, its proportions kept.
    EXPECT_GT(countPixels(picture, cell, qRgb(255, 0, 0)), 40);
    EXPECT_EQ(countPixels(picture, cell, qRgb(0, 255, 0)), 0);
    // The data grid's cell parameters give the cell its look.
    grid->OnGetCellParams = [](QObject *, TColumn *column, TDBGridCellParams &params) {
        if (column && column->FieldName() == QLatin1String("pic"))
            params.SetBackColor(TColor(0x00FF00));
    };
    view()->viewport()->repaint();
    const QImage coloured = grabImage(view()->viewport());
    EXPECT_GT(countPixels(coloured, cell, qRgb(0, 255, 0)), 40);
    EXPECT_GT(countPixels(coloured, cell, qRgb(255, 0, 0)), 40);
    grid->OnGetCellParams = nullptr;
    // A record without a picture shows no red.
    db.table.Next();
    QApplication::processEvents();
    EXPECT_EQ(countPixels(grabImage(view()->viewport()), cell, qRgb(255, 0, 0)), 0);
}

TEST_F(DBGridExGui, TheGridGoesAloneOrWithItsContainer)
{
    switchOn();
    QPointer<TwzDBGridPanel> panel = grid->GridContainer();
    QPointer<TwzStringDBGrid> shown = view();
    // Freed by its owner's code: the view and the container go with it.
    delete grid;
    grid = nullptr;
    EXPECT_TRUE(panel.isNull());
    EXPECT_TRUE(shown.isNull());
    // Freed with its window through the container: once, with its view.
    grid = new TwzDBGridEx(host.get());
    host->layout()->addWidget(grid);
    grid->SetDataSource(&db.source);
    switchOn();
    panel = grid->GridContainer();
    shown = view();
    QPointer<TwzDBGridEx> alive = grid;
    delete panel.data();
    EXPECT_TRUE(alive.isNull());
    EXPECT_TRUE(shown.isNull());
    grid = nullptr;
}

namespace {

// A table of 80 short fields and three records, shown in a record-view grid,
// printed on a printer of small sheets (2,000 x 2,500 pixels at 254 pixels
// per inch) into PDF files.
class DBGridExPrintInterop : public GuiTest {
protected:
    void SetUp() override
    {
        auto backend = std::make_unique<FakePrinterBackend>();
        FakePrinter printer;
        printer.name = QStringLiteral("Sheets");
        printer.papers = {{QStringLiteral("Sheet"), 256, QSize(2000, 2500), QStringLiteral("Sheet")}};
        printer.defaults.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_COLLATE;
        printer.defaults.dmPaperSize = 256;
        printer.resolution = 254;
        backend->printers = {printer};
        backend->defaultName = printer.name;
        SetPrinterBackend(std::move(backend));

        path = openSqliteFile(conn, dir.path(), QStringLiteral("eighty.sqlite"));
        QStringList columns, marks;
        for (int c = 1; c <= 80; ++c) {
            columns << QStringLiteral("c%1 varchar(12)").arg(c);
            marks << QStringLiteral("?");
        }
        conn.ExecSQL(QStringLiteral("create table t (%1)").arg(columns.join(QStringLiteral(", "))));
        for (int r = 1; r <= 3; ++r) {
            QVariantList values;
            for (int c = 1; c <= 80; ++c)
                values << QStringLiteral("r%1v%2").arg(r).arg(c);
            conn.ExecSQL(QStringLiteral("insert into t values (%1)").arg(marks.join(QStringLiteral(", "))), values);
        }
        table.SetConnection(&conn);
        table.SetTableName(QStringLiteral("t"));
        source.SetDataSet(&table);
        host = std::make_unique<QWidget>();
        host->resize(800, 400);
        auto *layout = new QVBoxLayout(host.get());
        grid = new TwzDBGridEx(host.get());
        layout->addWidget(grid);
        grid->SetDataSource(&source);
        table.Open();
        showActive(host.get());
    }
    void TearDown() override
    {
        host.reset();
        SetPrinterBackend(std::make_unique<FakePrinterBackend>());
    }
    QString print(const QString &name)
    {
        const QString file = dir.filePath(name);
        Printer().OutputFileName = file;
        grid->Print();
        Printer().OutputFileName.clear();
        return file;
    }
    static QString tool(const QString &program, const QStringList &args)
    {
        const ProgramRun run = runWithTimeLimit(program, args, 60000);
        EXPECT_TRUE(run.finished && run.exitCode == 0) << program.toStdString() << ": " << run.err.toStdString();
        return QString::fromUtf8(run.out);
    }
    static int pages(const QString &pdf)
    {
        return QRegularExpression(QStringLiteral("Pages:\\s*(\\d+)"))
            .match(tool(QStringLiteral("pdfinfo"), {pdf}))
            .captured(1)
            .toInt();
    }
    // A page of the file as a picture kept for a person to look at.
    void keepPage(const QString &pdf, int page, const QString &name)
    {
        const QString prefix = dir.filePath(name);
        tool(QStringLiteral("pdftoppm"),
             {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-singlefile"),
              QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page), pdf, prefix});
        keepArtefact(QImage(prefix + QStringLiteral(".png")), QStringLiteral("dbgrid-ex"), name);
    }
    static QString text(const QString &pdf)
    {
        return tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    }

    QTemporaryDir dir;
    QString path;
    TSQLConnection conn;
    TSQLTable table;
    TDataSource source;
    std::unique_ptr<QWidget> host;
    TwzDBGridEx *grid = nullptr;
};

} // namespace

TEST_F(DBGridExPrintInterop, TheRecordViewPrintsEveryPageOfItsRecord)
{
    grid->SetSingleRecordView(true);
    table.Next();
    const QString pdf = print(QStringLiteral("record.pdf"));
    EXPECT_GE(pages(pdf), 2) << "80 rows do not fit one sheet";
    keepPage(pdf, 1, QStringLiteral("printed-record"));
    const QString printed = text(pdf);
    // Every caption beside its value, of the current record only.
    for (int c = 1; c <= 80; ++c)
        EXPECT_TRUE(printed.contains(QRegularExpression(QStringLiteral("\\bc%1\\s+r2v%1\\b").arg(c)))) << c;
    EXPECT_FALSE(printed.contains(QStringLiteral("r1v1")));
    EXPECT_FALSE(printed.contains(QStringLiteral("r3v1")));
    EXPECT_EQ(table.RecNo(), 2) << "the record stays";
}

TEST_F(DBGridExPrintInterop, WithoutTheViewTheRecordsPrintAsATable)
{
    const QString pdf = print(QStringLiteral("table.pdf"));
    keepPage(pdf, 1, QStringLiteral("printed-table"));
    const QString printed = text(pdf);
    // Titles across, one line per record.
    EXPECT_TRUE(printed.contains(QRegularExpression(QStringLiteral("\\bc1\\s+c2\\s+c3\\b"))));
    for (int r = 1; r <= 3; ++r)
        EXPECT_TRUE(printed.contains(QRegularExpression(QStringLiteral("\\br%1v1\\s+r%1v2\\s+r%1v3\\b").arg(r)))) << r;
    // 80 columns go over several bands, each a page of its own.
    EXPECT_GE(pages(pdf), 2);
    EXPECT_TRUE(printed.contains(QStringLiteral("r3v80")));
}
