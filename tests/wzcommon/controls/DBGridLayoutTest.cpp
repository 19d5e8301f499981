/*
 * Checks how the data grid keeps, fits, saves and restores its column layout, against a two-record
 * SQLite table. Tests set up columns through the fixture's grid, then reopen the query, load a
 * file, copy to another grid or send keys, and compare the resulting order, widths, visibility and
 * counts. The query starts closed, so a test decides whether columns exist before the first open
 * or come from the fields. Column indexes count hidden columns and follow the current order, so a
 * move changes which field an index means. The layout file tests share one byte layout: two 32-bit
 * numbers, the columns, then two counts.
 */
#include "wzcommon/controls/wzDBGrid.h"

#include "platform/data/SqlConnection.h"
#include "platform/data/SqlDataSet.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/wzcommon/controls/ControlsFixtures.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QWheelEvent>
#include <QtEndian>
#include <QFontMetrics>
#include <QTemporaryDir>

#include <memory>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// A SQLite query over four columns of goods, shown in a grid.
struct GoodsDb {
    // Declared first so that it is destroyed last: the source, the query and the connection are
    // gone before the directory with the database file is removed.
    QTemporaryDir dir;
    QString path;
    TSQLConnection conn;
    TSQLQuery query;
    TDataSource source;
    // Leaves the query closed. A test can then add its own columns before the first open, or open
    // it and get one column for each of the four fields.
    GoodsDb()
    {
        path = openSqliteFile(conn, dir.path(), QStringLiteral("goods.sqlite"));
        // The query below leaves out qty, which gives the reopening test a further field to
        // select.
        conn.ExecSQL(QStringLiteral("create table goods (id integer primary key, name varchar(30), price real, "
                                    "notes text, qty integer)"));
        conn.ExecSQL(QStringLiteral("insert into goods values (1, 'Bolt', 1.5, 'short', 10)"));
        // The widest name is in the second record, not the current one, so fitting a column has to
        // look beyond the current record.
        conn.ExecSQL(QStringLiteral("insert into goods values (2, 'A much longer product name', 22.25, 'n', 3)"));
        query.SetConnection(&conn);
        query.SetSQL(QStringLiteral("select id, name, price, notes from goods"));
        source.SetDataSet(&query);
    }
};

// The grid is shown while its query is still closed, so a test opens it itself. The grid holds a
// pointer to the source in db, hence db is declared first and outlives it.
class DBGridLayoutGui : public GuiTest {
protected:
    void SetUp() override
    {
        grid = std::make_unique<TWZDBGrid>();
        grid->resize(640, 260);
        grid->SetDataSource(&db.source);
        showActive(grid.get());
    }
    // Destroys the grid while the fixture, with the data source it points to, is still whole.
    void TearDown() override { grid.reset(); }

    // Names in the current column order, hidden columns included: a hidden notes column still
    // appears in the list.
    QStringList columnNames() const
    {
        QStringList names;
        for (int i = 0; i < grid->ColumnCount(); ++i)
            names << grid->Columns(i)->FieldName();
        return names;
    }
    // Closes and opens the query again, with new SQL if some is given; without it the fields stay
    // the same. It also serves as a first open, as closing a query that is not open does nothing
    // here. Pending events are handled before the caller looks at the grid.
    void reopen(const QString &sql = {})
    {
        db.query.Close();
        if (!sql.isEmpty())
            db.query.SetSQL(sql);
        db.query.Open();
        QApplication::processEvents();
    }

    GoodsDb db;
    std::unique_ptr<TWZDBGrid> grid;
};

} // namespace

TEST_F(DBGridLayoutGui, ReopeningKeepsMovedResizedAndHiddenColumnsWhileTheFieldsStayTheSame)
{
    db.query.Open();
    // The order is now price, id, name, notes, so the width and caption below go to id and the
    // hiding to notes.
    grid->MoveColumnTo(2, 0); // price first
    grid->Columns(1)->SetWidth(123);
    grid->Columns(1)->Title().SetCaption(QStringLiteral("Key"));
    grid->Columns(3)->SetVisible(false);
    grid->SetSelectedIndex(2);

    reopen();
    EXPECT_EQ(columnNames(), (QStringList{"price", "id", "name", "notes"}));
    EXPECT_EQ(grid->Columns(1)->Width(), 123);
    EXPECT_EQ(grid->Columns(1)->Title().Caption(), "Key");
    EXPECT_FALSE(grid->Columns(3)->Visible());
    EXPECT_EQ(grid->GetVisibleColCount(), 3);
    EXPECT_TRUE(grid->ColumnDefs().isEmpty());

    // One more field, or a field whose type changed, gives default columns.
    struct Case {
        const char *sql;
        QStringList names;
    } cases[] = {
        {"select id, name, price, notes, qty from goods", {"id", "name", "price", "notes", "qty"}},
        {"select id, name, cast(price as text) as price, notes from goods", {"id", "name", "price", "notes"}},
    };
    for (const Case &c : cases) {
        // Back to the four fields, so that the case's SQL is what changes them. In the first round
        // the fields are unchanged and the layout from above stays, with notes hidden; the move
        // gives notes, price, id, name, and id gets width 99. The second round comes from five
        // fields, so it starts with default columns and 99 goes to name.
        reopen(QStringLiteral("select id, name, price, notes from goods"));
        grid->MoveColumnTo(3, 0);
        grid->Columns(2)->SetWidth(99);
        reopen(QString::fromLatin1(c.sql));
        // The second case keeps the field names and changes only the type of price, so comparing
        // names alone would not notice it.
        EXPECT_EQ(columnNames(), c.names) << c.sql;
        for (int i = 0; i < grid->ColumnCount(); ++i) {
            EXPECT_NE(grid->Columns(i)->Width(), 99) << c.sql;
            EXPECT_TRUE(grid->Columns(i)->Visible()) << c.sql;
        }
    }
}

TEST_F(DBGridLayoutGui, WithoutAKeptLayoutWideColumnsAreCutAndNarrowMemosWiden)
{
    grid->SetShowMemo(true);
    const char *fields[] = {"id", "name", "notes"};
    const int widths[] = {600, 50, 64};
    for (int i = 0; i < 3; ++i) {
        // Added before the first open, so the widths are adjusted on opening: 600 is cut to 400,
        // and the memo's 64 grows to 140. The name column is narrower still at 50 but is no memo,
        // so it keeps its width.
        TColumn *column = grid->AddColumn();
        column->SetFieldName(QString::fromLatin1(fields[i]));
        column->SetWidth(widths[i]);
    }
    db.query.Open();
    EXPECT_EQ(grid->Columns(0)->Width(), 400);
    EXPECT_EQ(grid->Columns(1)->Width(), 50);
    EXPECT_EQ(grid->Columns(2)->Width(), 140);
}

TEST_F(DBGridLayoutGui, FrozenColumnsLeaveAtLeastOneColumnFree)
{
    // The expected limit is two less than the number of columns, and not below 0: 5 asked of four
    // columns gives 2, and 5 asked of one gives 0. A negative count becomes 0.
    struct Case {
        const char *sql;
        int asked, frozen;
    } cases[] = {
        {"select id, name, price, notes from goods", 5, 2},
        {"select id, name, price, notes from goods", 1, 1},
        {"select id, name, price, notes from goods", -3, 0},
        {"select id from goods", 5, 0},
    };
    for (const Case &c : cases) {
        // The count survives a reopen, as checked further down, so the previous case's count is
        // cleared first.
        grid->SetFixedColumns(0);
        reopen(QString::fromLatin1(c.sql));
        grid->SetFixedColumns(c.asked);
        EXPECT_EQ(grid->FixedColumns(), c.frozen) << c.sql << " " << c.asked;
        // FixedCols also counts the indicator column in front of the data columns; FixedColumns
        // does not.
        EXPECT_EQ(grid->FixedCols(), grid->IndicatorOffset() + c.frozen) << c.sql << " " << c.asked;
    }
    // The count survives a reopen.
    reopen(QStringLiteral("select id, name, price, notes from goods"));
    grid->SetFixedColumns(2);
    reopen();
    EXPECT_EQ(grid->FixedColumns(), 2);
    EXPECT_EQ(grid->FixedCols(), grid->IndicatorOffset() + 2);
}

TEST_F(DBGridLayoutGui, ZoomStepsUpToEightTimesTheBaseHeightAndKeepsTheTitleRow)
{
    db.query.Open();
    const int base = grid->InitRowHeight();
    const int title = grid->RowHeights(0);
    for (int i = 0; i < 7; ++i)
        grid->Zoom(true);
    // A row is (factor + 1) times the base height, so factor 7 gives 8 * base. That is the limit,
    // and the next zoom changes nothing.
    EXPECT_EQ(grid->RowHeightFactor(), 7);
    EXPECT_EQ(grid->RowHeights(1), 8 * base);
    grid->Zoom(true);
    EXPECT_EQ(grid->RowHeightFactor(), 7);
    EXPECT_EQ(grid->RowHeights(1), 8 * base);
    EXPECT_EQ(grid->RowHeights(0), title);
    // A far jump still moves one step.
    grid->SetRowHeightFactor(0);
    // Asked for 0 while at 7, the grid goes to 6. Code that wants a distant factor has to call the
    // setter repeatedly.
    EXPECT_EQ(grid->RowHeightFactor(), 6);

    // The picture: the second data row starts below the zoomed first one.
    grid->resize(640, 400);
    QApplication::processEvents();
    const QImage image = grabImage(grid.get());
    keepArtefact(image, QStringLiteral("dbgrid-layout"), QStringLiteral("zoomed"));
    const QRect first = grid->GetCellRect(1, 1);
    EXPECT_EQ(first.height(), 7 * base);
    // QRect's bottom() is the last pixel row inside the cell, hence the 1 before the grid line's
    // width is added.
    EXPECT_EQ(grid->GetCellRect(1, 2).top(), first.bottom() + 1 + grid->GridLineWidth());
}

TEST_F(DBGridLayoutGui, HidingStopsAtTheLastVisibleColumnAndSparesFrozenOnes)
{
    db.query.Open();
    grid->SetSelectedIndex(1);
    // Hiding the selected column moves the selection: first to a showing column after it, else to
    // one before it.
    grid->HideColumn(1);
    EXPECT_FALSE(grid->Columns(1)->Visible());
    EXPECT_EQ(grid->SelectedIndex(), 2); // the next showing column
    grid->SetSelectedIndex(3);
    grid->HideColumn(3);
    EXPECT_EQ(grid->SelectedIndex(), 2); // none after it: the nearest before
    grid->HideColumn(2);
    EXPECT_EQ(grid->GetVisibleColCount(), 1);
    grid->HideColumn(0);
    EXPECT_TRUE(grid->Columns(0)->Visible()); // the last one stays

    QStringList hidden;
    grid->GetHiddenColumns(hidden);
    // Listed in column order, not in the order of hiding, which was 1, 3, 2.
    EXPECT_EQ(hidden, (QStringList{"name", "price", "notes"}));
    grid->ShowHiddenColumns();
    EXPECT_EQ(grid->GetVisibleColCount(), 4);

    grid->SetFixedColumns(1);
    // All four columns show again, so it is the freezing that keeps this one, not the rule about
    // the last column.
    grid->HideColumn(0);
    EXPECT_TRUE(grid->Columns(0)->Visible());
    grid->SetCanHideColumns(false);
    grid->HideColumn(2);
    EXPECT_TRUE(grid->Columns(2)->Visible());
}

TEST_F(DBGridLayoutGui, ShowingAFieldWithoutAColumnAddsOneAndKeepsTheOthers)
{
    // A column added before opening stops the grid from making one for each field. The fields left
    // without a column then count as hidden.
    TColumn *only = grid->AddColumn();
    only->SetFieldName(QStringLiteral("name"));
    db.query.Open();
    QStringList hidden;
    grid->GetHiddenColumns(hidden);
    EXPECT_EQ(hidden, (QStringList{"id", "price", "notes"}));
    // The field is found whatever the case of the name. The new column keeps the spelling it was
    // given, goes to the end and becomes the selected one.
    grid->ShowColumn(QStringLiteral("PRICE"));
    EXPECT_EQ(columnNames(), (QStringList{"name", "PRICE"}));
    EXPECT_EQ(grid->SelectedIndex(), 1);
    ASSERT_TRUE(grid->Columns(1)->Field());
    EXPECT_EQ(grid->Columns(1)->Field()->FieldName(), "price");
}

TEST_F(DBGridLayoutGui, AutosizingFitsTitlesAndTheWidestTextOfAllRecords)
{
    db.query.Open();
    TColumn *name = grid->Columns(1);
    const QFontMetrics text(name->Font().toQFont(96));
    const QFontMetrics title(name->Title().Font().toQFont(96));
    grid->AutosizeColumns(name);
    // The text's width in the column's own font plus 6 pixels. The text is in record 2, so fitting
    // has to visit other records and come back, which the next check confirms.
    EXPECT_EQ(name->Width(), text.horizontalAdvance(QStringLiteral("A much longer product name")) + 6);
    EXPECT_EQ(db.query.FieldByName(QStringLiteral("id"))->AsInteger(), 1); // the position is kept

    // An empty dataset: the title, with room for the sort marker when sorted.
    reopen(QStringLiteral("select id, name, price, notes from goods where id < 0"));
    grid->AutosizeColumns();
    EXPECT_EQ(grid->Columns(3)->Width(), title.horizontalAdvance(QStringLiteral("notes")) + 6);
    // Marks notes as sorted, which adds 12 pixels to the title's width on top of the usual 6.
    grid->UpdateNotApplySortedFieldNames(QStringLiteral("notes"));
    grid->AutosizeColumns(grid->Columns(3));
    EXPECT_EQ(grid->Columns(3)->Width(), title.horizontalAdvance(QStringLiteral("notes")) + 12 + 6);

    bool asked = false;
    // The handler can refuse the fitting of a column by clearing enable; the width of 77 then
    // stays.
    grid->OnAutosizeColumn = [&](QObject *, TColumn *, bool &enable) {
        asked = true;
        enable = false;
    };
    grid->Columns(0)->SetWidth(77);
    grid->AutosizeColumns();
    EXPECT_TRUE(asked);
    EXPECT_EQ(grid->Columns(0)->Width(), 77);
}

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Returns nothing because ASSERT_TRUE needs a void function; a failed open ends this helper, not
// the calling test. Truncating matters when a shorter file replaces a longer one.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The four bytes of a number, lowest first, as the layout file stores it on any machine: 40
// becomes 28 00 00 00 in hex.
QByteArray int32Bytes(qint32 value)
{
    const qint32 le = qToLittleEndian(value);
    return QByteArray(reinterpret_cast<const char *>(&le), 4);
}

} // namespace

TEST_F(DBGridLayoutGui, ALayoutFileRoundTripsAndItsHeaderIsWhereReadersExpectIt)
{
    db.query.Open();
    // The order becomes notes, id, name, price; the settings below belong to the fields in that
    // order.
    grid->MoveColumnTo(3, 0);
    grid->Columns(0)->SetWidth(91);
    grid->Columns(1)->Title().SetCaption(QStringLiteral("Number"));
    TFont bold = grid->Columns(2)->Font();
    bold.Style = {fsBold};
    grid->Columns(2)->SetFont(bold);
    grid->Columns(2)->SetAlignment(taCenter);
    grid->Columns(3)->SetVisible(false);
    grid->SetFixedColumns(2);
    grid->SetSelectedIndex(2);
    const QString path = db.dir.filePath(QStringLiteral("layout.grd"));
    grid->SaveColumns(path);

    // Reads the file without the grid's own code, so a matching mistake in saving and loading
    // would still show. The header holds a number and the offset where the columns end; the
    // columns start at byte 8 with TPF0. At the end offset stand the frozen count and the selected
    // index, 8 bytes that finish the file.
    const ProgramRun python = runWithTimeLimit(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"), QStringLiteral("import struct,sys\n"
                                              "b=open(sys.argv[1],'rb').read()\n"
                                              "f,e=struct.unpack_from('<ii',b,0)\n"
                                              "x,s=struct.unpack_from('<ii',b,e)\n"
                                              "print(f,e==len(b)-8,b[8:12].decode(),x,s)"),
         path},
        30000);
    ASSERT_TRUE(python.succeeded()) << python.err.toStdString();
    EXPECT_EQ(python.out.trimmed(), "10 True TPF0 2 2");

    TWZDBGrid other;
    other.resize(640, 260);
    other.SetDataSource(&db.source);
    other.LoadColumns(path);
    ASSERT_EQ(other.ColumnCount(), 4);
    const QStringList names{"notes", "id", "name", "price"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(other.Columns(i)->FieldName(), names[i]);
    EXPECT_EQ(other.Columns(0)->Width(), 91);
    EXPECT_EQ(other.Columns(1)->Title().Caption(), "Number");
    EXPECT_TRUE(other.Columns(2)->Font().Style.contains(fsBold));
    EXPECT_EQ(other.Columns(2)->Alignment(), taCenter);
    EXPECT_FALSE(other.Columns(3)->Visible());
    EXPECT_EQ(other.FixedColumns(), 2);
    EXPECT_EQ(other.SelectedIndex(), 2);

    // The older form: no end offset, the two counts right after the columns.
    const QByteArray bytes = fileBytes(path);
    const qint32 end = qFromLittleEndian<qint32>(bytes.constData() + 4);
    const QString old = db.dir.filePath(QStringLiteral("old.grd"));
    // Drops the 4-byte end offset and starts with 40 where the newer form has 10. Without the
    // offset, the counts can be found only by reading the columns through to their end.
    writeBytes(old, int32Bytes(40) + bytes.mid(8, end - 8) + bytes.mid(end));
    TWZDBGrid third;
    third.SetDataSource(&db.source);
    third.LoadColumns(old);
    EXPECT_EQ(third.ColumnCount(), 4);
    EXPECT_EQ(third.Columns(0)->Width(), 91);
    EXPECT_EQ(third.FixedColumns(), 2);
}

TEST_F(DBGridLayoutGui, LoadedCountsAreFittedToTheColumnsAndFieldlessColumnsGo)
{
    db.query.Open();
    const QString path = db.dir.filePath(QStringLiteral("layout.grd"));
    grid->SaveColumns(path);
    QByteArray bytes = fileBytes(path);
    const qint32 end = qFromLittleEndian<qint32>(bytes.constData() + 4);
    // Overwrites the two counts after the columns with 3 frozen and a selected index of 9, neither
    // of which fits the columns that will remain.
    bytes.replace(end, 8, QByteArray(int32Bytes(3) + int32Bytes(9)));
    writeBytes(path, bytes);

    // Three of the saved fields are left: 3 frozen columns give 1, and the
    // selected index 9 the last column.
    reopen(QStringLiteral("select id, name, price from goods"));
    // The file has four columns, but notes no longer has a field and is dropped. The counts are
    // fitted to the three that are left, not to the four saved.
    grid->LoadColumns(path);
    EXPECT_EQ(grid->ColumnCount(), 3);
    EXPECT_EQ(grid->FixedColumns(), 1);
    EXPECT_EQ(grid->SelectedIndex(), 2);
}

TEST_F(DBGridLayoutGui, ADamagedLayoutFileGivesAClearErrorAndTheColumnsStay)
{
    db.query.Open();
    grid->Columns(1)->SetWidth(55);
    const QString path = db.dir.filePath(QStringLiteral("layout.grd"));
    grid->SaveColumns(path);
    const QByteArray good = fileBytes(path);
    const qint32 end = qFromLittleEndian<qint32>(good.constData() + 4);

    // Each entry spoils one thing. In the third, 12 bytes of columns from byte 8 end at 20, which
    // is the stated end offset, and the counts follow there. Header and counts thus agree, and
    // only reading the columns can fail.
    struct Case {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"end beyond the file", good.left(4) + int32Bytes(good.size() + 100) + good.mid(8)},
        {"end before the columns", good.left(4) + int32Bytes(2) + good.mid(8)},
        {"columns cut short", good.left(4) + int32Bytes(20) + good.mid(8, 12) + good.mid(end)},
        {"too short for a header", good.left(6)},
    };
    for (const Case &c : cases) {
        writeBytes(path, c.bytes);
        try {
            grid->LoadColumns(path);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const EStreamError &e) {
            EXPECT_FALSE(e.message().isEmpty()) << c.what;
        }
        // A failed load must leave the present columns alone, not clear them first. The same grid
        // goes through all the cases, so damage from one would show in the next as well.
        EXPECT_EQ(grid->ColumnCount(), 4) << c.what;
        EXPECT_EQ(grid->Columns(1)->Width(), 55) << c.what;
    }
    EXPECT_THROW(grid->LoadColumns(db.dir.filePath(QStringLiteral("missing.grd"))), EFOpenError);

}

TEST_F(DBGridLayoutGui, AnotherGridTakesTheColumnsAndSettings)
{
    db.query.Open();
    grid->MoveColumnTo(2, 0);
    grid->Columns(0)->SetWidth(111);
    grid->SetFixedColumns(1);
    grid->SetShowMemo(true);
    grid->SetCaption(QStringLiteral("Goods"));
    grid->Zoom(true);

    TWZDBGrid copy;
    copy.resize(640, 260);
    copy.SetDataSource(&db.source);
    copy.SetSelectedIndex(3);
    // Takes the columns and the frozen count but leaves the target's own selected index, set to 3
    // just before.
    copy.AssignColumns(*grid);
    EXPECT_EQ(copy.Columns(0)->FieldName(), "price");
    EXPECT_EQ(copy.Columns(0)->Width(), 111);
    EXPECT_EQ(copy.FixedColumns(), 1);
    EXPECT_EQ(copy.SelectedIndex(), 3);

    TWZDBGrid other;
    // Assign goes further than AssignColumns: it also brings over the memo setting, the caption
    // and the zoom factor.
    other.Assign(*grid);
    EXPECT_EQ(other.ColumnCount(), 4);
    EXPECT_EQ(other.Columns(0)->Width(), 111);
    EXPECT_TRUE(other.ShowMemo());
    EXPECT_EQ(other.Caption(), "Goods");
    EXPECT_EQ(other.FixedColumns(), 1);
    EXPECT_EQ(other.RowHeightFactor(), 1);
}

TEST_F(DBGridLayoutGui, KeysAndTheWheelHideResizeAndZoom)
{
    db.query.Open();
    grid->setFocus();
    // Alt+H hides the selected column, but not a frozen one or the last one.
    grid->SetSelectedIndex(1);
    QTest::keyClick(grid.get(), Qt::Key_H, Qt::AltModifier);
    EXPECT_FALSE(grid->Columns(1)->Visible());
    EXPECT_EQ(grid->SelectedIndex(), 2);
    // The key is used up by the hiding and must not open the cell editor.
    EXPECT_FALSE(grid->EditorMode());
    grid->SetFixedColumns(1);
    grid->SetSelectedIndex(0);
    QTest::keyClick(grid.get(), Qt::Key_H, Qt::AltModifier);
    EXPECT_TRUE(grid->Columns(0)->Visible());
    grid->SetFixedColumns(0);
    // Column 1 is still hidden, so hiding 3 and then 2 leaves only column 0, which a further Alt+H
    // must not hide.
    grid->SetSelectedIndex(3);
    QTest::keyClick(grid.get(), Qt::Key_H, Qt::AltModifier);
    grid->SetSelectedIndex(2);
    QTest::keyClick(grid.get(), Qt::Key_H, Qt::AltModifier);
    EXPECT_EQ(grid->GetVisibleColCount(), 1);
    QTest::keyClick(grid.get(), Qt::Key_H, Qt::AltModifier);
    EXPECT_EQ(grid->GetVisibleColCount(), 1);
    grid->ShowHiddenColumns();

    // Shift with Left or Right: one pixel narrower or wider, never below 2.
    grid->SetSelectedIndex(1);
    grid->Columns(1)->SetWidth(3);
    QTest::keyClick(grid.get(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(grid->Columns(1)->Width(), 4);
    // From 4 the width goes to 3 and 2, and the last two presses change nothing. The selection
    // stays at 1, so with Shift the arrows resize and do not move.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(grid.get(), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(grid->Columns(1)->Width(), 2);
    EXPECT_EQ(grid->SelectedIndex(), 1);

    // Ctrl with the keypad's plus and minus; Shift with the wheel.
    QTest::keyClick(grid.get(), Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(grid->RowHeightFactor(), 1);
    // The same key without the keypad modifier does not zoom, so the factor stays at 1.
    QTest::keyClick(grid.get(), Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(grid->RowHeightFactor(), 1);
    QTest::keyClick(grid.get(), Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(grid->RowHeightFactor(), 0);
    const QPoint at = grid->GetCellRect(1, 1).center();
    // Sends one wheel event straight to the viewport with Shift in the event itself. A notch is
    // 120 units, and a negative delta, toward the user, enlarges the rows.
    auto wheel = [&](int delta) {
        QWheelEvent event(at, grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::ShiftModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid->viewport(), &event);
    };
    wheel(-120); // toward the user
    EXPECT_EQ(grid->RowHeightFactor(), 1);
    wheel(120);
    EXPECT_EQ(grid->RowHeightFactor(), 0);
    grid->SetIntelliZoom(false);
    wheel(-120);
    EXPECT_EQ(grid->RowHeightFactor(), 0);
}

TEST_F(DBGridLayoutGui, ATitleSortKeepsTheLayoutAndTheSelectedColumn)
{
    db.query.Open();
    // The order becomes id, price, notes, name, so the hidden column 1 is price and the sorted
    // column 3 is name.
    grid->MoveColumnTo(1, 3); // name last
    grid->Columns(0)->SetWidth(44);
    grid->Columns(1)->SetVisible(false);
    grid->SetSelectedIndex(3);
    grid->Sort(3, false);
    // With false the sort is ascending: the first record was Bolt before it and is the longer name
    // now.
    EXPECT_EQ(db.query.FieldByName(QStringLiteral("name"))->AsString(), "A much longer product name");
    EXPECT_EQ(columnNames(), (QStringList{"id", "price", "notes", "name"}));
    EXPECT_EQ(grid->Columns(0)->Width(), 44);
    EXPECT_FALSE(grid->Columns(1)->Visible());
    EXPECT_EQ(grid->SelectedIndex(), 3);
}

TEST_F(DBGridLayoutGui, FrozenColumnsStayInViewWhenTheGridScrollsRight)
{
    db.query.Open();
    grid->resize(300, 200);
    for (int i = 0; i < grid->ColumnCount(); ++i)
        grid->Columns(i)->SetWidth(120);
    grid->SetFixedColumns(1);
    // Four columns of 120 pixels need 480, more than the 300-pixel grid has, so selecting the last
    // one makes it scroll.
    grid->SetSelectedIndex(3);
    QApplication::processEvents();
    // The first scrolling column has to be out of view, or the checks below would pass without any
    // scrolling.
    ASSERT_GT(grid->LeftCol(), grid->IndicatorOffset() + 1);
    const QImage image = grabImage(grid.get());
    keepArtefact(image, QStringLiteral("dbgrid-layout"), QStringLiteral("frozen"));
    // The frozen id column still sits right of the indicator, drawn as a
    // fixed cell, and the scrolled columns follow it.
    const QRect frozen = grid->GetCellRect(grid->IndicatorOffset(), 1);
    EXPECT_EQ(frozen.left(), grid->ColWidths(0) + grid->GridLineWidth());
    // A point near the cell's lower left corner, meant to hit background and not text. It is
    // mapped from the viewport to the whole grid, which is what the image shows.
    const QPoint probe = grid->viewport()->mapTo(grid.get(), QPoint(frozen.left() + 3, frozen.bottom() - 2));
    // The mask drops the alpha byte, so only red, green and blue are compared.
    EXPECT_EQ(image.pixel(probe) & 0xFFFFFFu, rgbOf(grid->FixedColor()) & 0xFFFFFFu);
    EXPECT_EQ(grid->GetCellRect(grid->LeftCol(), 1).left(), frozen.right() + 1 + grid->GridLineWidth());
}
