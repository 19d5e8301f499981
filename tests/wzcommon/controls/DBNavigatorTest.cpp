/*
 * Drives the database navigator with mouse clicks and keys and checks the result on its buttons,
 * on the dataset it is bound to and in the SQLite file itself. The fixture gives each test a fresh
 * table and an unbound navigator; a test that needs records binds the data source and opens the
 * table. Writes are checked by reading the file by its path, so a change that stayed in the
 * dataset's memory would not pass. Delete questions and error messages go to handlers set inside
 * the tests, which record what was asked or shown.
 */
#include "wzcommon/controls/wzDBNavigator.h"

#include "platform/data/SqlConnection.h"
#include "platform/data/SqlDataSet.h"
#include "platform/os/UserPrompt.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/wzcommon/controls/ControlsFixtures.h"
#include "wzcommon/controls/wzAlign.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// A SQLite table of three people the tests change through the navigator,
// read back with the sqlite3 program.
struct NavigatorPeopleDb {
    // Members are destroyed in reverse order, so the source and the table go before the connection
    // they use, and the folder is removed last, after the connection has let go of the file.
    QTemporaryDir dir;
    QString path;
    TSQLConnection conn;
    TSQLTable table;
    TDataSource source;
    NavigatorPeopleDb()
    {
        path = openSqliteFile(conn, dir.path(), QStringLiteral("people.sqlite"));
        conn.ExecSQL(QStringLiteral("create table people (id integer primary key, name varchar(20))"));
        // Ids run from 1 to 3 with names "person 1" to "person 3"; the tests count on exactly
        // these ids and on three rows.
        for (int i = 1; i <= 3; ++i)
            conn.ExecSQL(QStringLiteral("insert into people values (?, ?)"),
                         QVariantList{i, QStringLiteral("person %1").arg(i)});
        table.SetConnection(&conn);
        table.SetTableName(QStringLiteral("people"));
        source.SetDataSet(&table);
    }
    // Works on the file and not through conn, so it sees only what has been written. The refresh
    // test also uses it to change rows behind the dataset's back.
    QString sqlite(const QString &sql) const { return sqliteRead(path, sql); }
};

// The place in the returned list is the enum value, so the expected lists below read first, prior,
// next, last, insert, delete, edit, post, cancel, refresh for 0 to 9. A reordered enum would shift
// each of them.
QList<bool> enabledStates(const TwzDBNavigator &nav)
{
    QList<bool> states;
    for (int i = 0; i < 10; ++i)
        states << nav.Buttons(TwzNavigateBtn(i))->isEnabled();
    return states;
}

// Clicks one of the navigator's buttons as the user does, the navigator
// shown.
void press(TwzDBNavigator &nav, TwzNavigateBtn button)
{
    if (!nav.isVisible())
        nav.show();
    clickButton(nav.Buttons(button));
}

class DBNavigatorGui : public GuiTest {
protected:
    // Declared before the navigator, so that the navigator is destroyed first, while the data
    // source it points to still exists.
    NavigatorPeopleDb db;
    TwzDBNavigator nav;
};

} // namespace

TEST_F(DBNavigatorGui, ButtonWidthsFollowTheWidth)
{
    nav.show();
    nav.SetVisibleButtons(navButton(nbFirst) | navButton(nbPrior) | navButton(nbNext) | navButton(nbLast)
                          | navButton(nbRefresh));
    // Five visible buttons share 135 pixels evenly: 135 / 5 = 27.
    nav.resize(135, 25);
    EXPECT_EQ(nav.ButtonWidth(), 27);
    for (TwzNavigateBtn b : {nbFirst, nbPrior, nbNext, nbLast, nbRefresh})
        EXPECT_EQ(nav.Buttons(b)->width(), 27) << b;
    // Refresh is the last enum value but the fifth visible button, so four widths lie before it: x
    // = 108.
    EXPECT_EQ(nav.Buttons(nbRefresh)->x(), 4 * 27);
    EXPECT_GT(nav.Buttons(nbInsert)->x(), nav.width()); // hidden ones lie outside
    // 137 / 5 is 27 with 2 left over. Without an alignment the navigator gives up the remainder
    // and shrinks itself to 5 * 27 = 135.
    nav.resize(137, 25);
    EXPECT_EQ(nav.width(), 135);

    // Aligned, the width stays and the remainder goes to one button.
    QWidget parent;
    parent.resize(100, 60);
    parent.show();
    auto *aligned = new TwzDBNavigator(&parent);
    aligned->SetVisibleButtons(navButton(nbFirst) | navButton(nbNext) | navButton(nbLast));
    aligned->show();
    SetControlAlign(aligned, alTop);
    EXPECT_EQ(aligned->width(), 100);
    // 100 / 3 is 33 with 1 left over. The alignment fixes the width at 100, so the spare pixel
    // goes to the middle button: 33 + 34 + 33.
    EXPECT_EQ(aligned->ButtonWidth(), 33);
    QList<int> widths;
    for (TwzNavigateBtn b : {nbFirst, nbNext, nbLast})
        widths << aligned->Buttons(b)->width();
    EXPECT_EQ(widths, (QList<int>{33, 34, 33}));
}

TEST_F(DBNavigatorGui, ButtonsFollowTheDatasetState)
{
    nav.SetDataSource(&db.source);
    EXPECT_EQ(enabledStates(nav), QList<bool>(10, false)); // closed

    // Opening puts the cursor on the first of three records, so the two backward buttons are off.
    // Post and cancel stay off until an edit begins.
    db.table.Open();
    //                  first  prior  next  last  insert delete edit   post   cancel refresh
    EXPECT_EQ(enabledStates(nav), (QList<bool>{false, false, true, true, true, true, true, false, false, true}));
    db.table.Last();
    EXPECT_EQ(enabledStates(nav), (QList<bool>{true, true, false, false, true, true, true, false, false, true}));
    // While editing, edit itself goes off and post and cancel come on; the moving buttons keep the
    // states they had on the last record.
    db.table.Edit();
    EXPECT_EQ(enabledStates(nav), (QList<bool>{true, true, false, false, true, true, false, true, true, true}));
    db.table.Cancel();

    // A read-only query: nothing that writes, refresh still there.
    TSQLQuery query;
    query.SetConnection(&db.conn);
    query.SetSQL(QStringLiteral("select id, name from people order by id"));
    TDataSource querySource;
    querySource.SetDataSet(&query);
    // Bound while the query is still closed, so the states checked next must come from the
    // navigator noticing that the dataset opened.
    nav.SetDataSource(&querySource);
    query.Open();
    EXPECT_EQ(enabledStates(nav), (QList<bool>{false, false, true, true, false, false, false, false, false, true}));

    // An empty dataset: no moving, no deleting.
    db.conn.ExecSQL(QStringLiteral("delete from people"));
    nav.SetDataSource(&db.source);
    // The rows were deleted through the connection, so the table is closed and opened again to
    // read the now empty table.
    db.table.Close();
    db.table.Open();
    // On an empty dataset insert, edit and refresh stay enabled, while delete goes off with the
    // four moving buttons.
    EXPECT_EQ(enabledStates(nav), (QList<bool>{false, false, false, false, true, false, true, false, false, true}));

    // Disabling the whole navigator wins over the dataset state, which alone would leave three
    // buttons enabled.
    nav.setEnabled(false);
    EXPECT_EQ(enabledStates(nav), QList<bool>(10, false));
}

TEST_F(DBNavigatorGui, ActionsChangeTheTable)
{
    nav.SetDataSource(&db.source);
    db.table.Open();
    QStringList events;
    // Both handlers write to one list, so a single comparison at the end checks which buttons
    // reported and that "before" comes ahead of "click" for each press.
    nav.BeforeAction = [&](QObject *, TwzNavigateBtn b) { events << QStringLiteral("before %1").arg(b); };
    nav.OnClick = [&](QObject *, TwzNavigateBtn b) { events << QStringLiteral("click %1").arg(b); };

    press(nav, nbEdit);
    // Changes only the record being edited; the post that follows brings the new name into the
    // file.
    db.table.FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("renamed"));
    press(nav, nbPost);
    EXPECT_EQ(db.sqlite(QStringLiteral("select name from people where id = 1;")), QStringLiteral("renamed"));

    press(nav, nbInsert);
    db.table.FieldByName(QStringLiteral("id"))->SetAsInteger(9);
    db.table.FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("new"));
    press(nav, nbPost);
    EXPECT_EQ(db.sqlite(QStringLiteral("select count(*) from people;")), QStringLiteral("4"));

    // Which record is current after the insert does not matter here, as the check looks for the
    // name "dropped" in any row.
    press(nav, nbEdit);
    db.table.FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("dropped"));
    press(nav, nbCancel);
    EXPECT_EQ(db.sqlite(QStringLiteral("select count(*) from people where name = 'dropped';")), QStringLiteral("0"));

    // The numbers are enum values: 6 edit, 7 post, 4 insert, 8 cancel. Six presses give twelve
    // entries, and changing a field in between adds none.
    EXPECT_EQ(events, (QStringList{QStringLiteral("before 6"), QStringLiteral("click 6"), QStringLiteral("before 7"),
                                   QStringLiteral("click 7"), QStringLiteral("before 4"), QStringLiteral("click 4"),
                                   QStringLiteral("before 7"), QStringLiteral("click 7"), QStringLiteral("before 6"),
                                   QStringLiteral("click 6"), QStringLiteral("before 8"), QStringLiteral("click 8")}));

    // Without a data source the buttons are off and a click does nothing.
    events.clear();
    TwzDBNavigator bare;
    // The same handlers, so any action of this second navigator would show up in the list just
    // cleared.
    bare.BeforeAction = nav.BeforeAction;
    bare.OnClick = nav.OnClick;
    bare.show();
    EXPECT_FALSE(bare.Buttons(nbNext)->isEnabled());
    QTest::mouseClick(bare.Buttons(nbNext), Qt::LeftButton, {}, bare.Buttons(nbNext)->rect().center());
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(DBNavigatorGui, DeleteAsksFirstAndCancelKeepsTheRecord)
{
    nav.SetDataSource(&db.source);
    db.table.Open();
    QStringList questions;
    // The handler holds this by reference, so changing it later changes the reply to the next
    // question.
    bool answer = false;
    ScopedConfirmHandler handler([&](const QString &q) {
        questions << q;
        return answer;
    });
    press(nav, nbDelete);
    EXPECT_EQ(questions, QStringList{QStringLiteral("Delete record?")});
    EXPECT_EQ(db.sqlite(QStringLiteral("select count(*) from people;")), QStringLiteral("3"));
    answer = true;
    // The refused delete left the cursor on the first record, so the confirmed one removes id 1.
    press(nav, nbDelete);
    EXPECT_EQ(db.sqlite(QStringLiteral("select count(*) from people where id = 1;")), QStringLiteral("0"));
    // With confirming off the handler is not called: the count of questions stays at 2 although a
    // second row goes, leaving 3 - 2 = 1.
    nav.SetConfirmDelete(false);
    press(nav, nbDelete);
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(db.sqlite(QStringLiteral("select count(*) from people;")), QStringLiteral("1"));
}

TEST_F(DBNavigatorGui, RefreshShowsOutsideChangesAndKeepsTheRecord)
{
    nav.SetDataSource(&db.source);
    db.table.Open();
    db.table.Locate(QStringLiteral("id"), 2);
    // In SQLite changes() reports the rows touched by the last finished statement, here the
    // delete, so "1" proves that the outside change took place before the refresh is tried.
    ASSERT_EQ(db.sqlite(QStringLiteral("update people set name = 'changed' where id = 2; "
                                       "delete from people where id = 1; select changes();")),
              QStringLiteral("1"));
    // The refresh follows the record and not its position: with id 1 gone, id 2 is still current
    // but its RecNo drops from 2 to 1.
    press(nav, nbRefresh);
    EXPECT_EQ(db.table.FieldByName(QStringLiteral("id"))->AsInteger(), 2);
    EXPECT_EQ(db.table.FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("changed"));
    EXPECT_EQ(db.table.RecNo(), 1);

    // The current record deleted meanwhile: the same position stays.
    db.table.Last(); // id 3, position 2
    db.sqlite(QStringLiteral("delete from people where id = 3;"));
    // Only id 2 is left, so position 2 no longer exists and the cursor ends on the last remaining
    // row.
    press(nav, nbRefresh);
    EXPECT_EQ(db.table.FieldByName(QStringLiteral("id"))->AsInteger(), 2);
}

TEST_F(DBNavigatorGui, PriorAndNextRepeatWhileHeld)
{
    nav.SetDataSource(&db.source);
    db.table.Open();
    nav.show();
    TwzNavButton *next = nav.Buttons(nbNext);
    // Pressed without a release, which starts the timer but does not move yet: RecNo is still 1
    // until the first expiry takes it to 2.
    QTest::mousePress(next, Qt::LeftButton, Qt::NoModifier, next->rect().center());
    ASSERT_NE(next->RepeatTimer(), nullptr);
    EXPECT_TRUE(next->RepeatTimer()->isActive());
    EXPECT_EQ(next->RepeatTimer()->interval(), 400);
    // Called directly, so the test need not wait out the interval. The first expiry also shortens
    // the delay from 400 to the repeat rate of 100.
    next->TimerExpired();
    EXPECT_EQ(next->RepeatTimer()->interval(), 100);
    EXPECT_EQ(db.table.RecNo(), 2);
    next->TimerExpired();
    EXPECT_EQ(db.table.RecNo(), 3);

    // A click that fails stops the repeating.
    QStringList shown;
    // The handler refers to a local list, so the previous one is put back as soon as the failing
    // step is over.
    const TControlErrorHandler previous = SetControlErrorHandler([&](const QString &m) { shown << m; });
    // Throws before the dataset is touched. The exception must not leave TimerExpired; its message
    // goes to the error handler instead.
    nav.BeforeAction = [](QObject *, TwzNavigateBtn) { throw Exception(QStringLiteral("refused")); };
    next->TimerExpired();
    SetControlErrorHandler(previous);
    EXPECT_FALSE(next->RepeatTimer()->isActive());
    EXPECT_EQ(shown, QStringList{QStringLiteral("refused")});
    QTest::mouseRelease(next, Qt::LeftButton, Qt::NoModifier, next->rect().center());

    // First, last and the others never repeat.
    TwzNavButton *first = nav.Buttons(nbFirst);
    // Removed first, as it would otherwise refuse the click made with this button too.
    nav.BeforeAction = nullptr;
    QTest::mousePress(first, Qt::LeftButton, Qt::NoModifier, first->rect().center());
    EXPECT_EQ(first->RepeatTimer(), nullptr);
    QTest::mouseRelease(first, Qt::LeftButton, Qt::NoModifier, first->rect().center());
}

TEST_F(DBNavigatorGui, HintsAndKeys)
{
    // Setting the default texts counts as having no hints of one's own: the list reads back empty
    // while the buttons keep the default tips.
    nav.SetHints(nav.DefaultHints());
    EXPECT_TRUE(nav.Hints().isEmpty());
    EXPECT_EQ(nav.Buttons(nbRefresh)->toolTip(), QStringLiteral("Refresh data"));
    // The part before the bar becomes the tool tip and the part after it the status tip. The list
    // has one entry, so the prior button falls back to its default.
    nav.SetHints({QStringLiteral("First|First record of the query")});
    EXPECT_EQ(nav.Hints().size(), 1);
    EXPECT_EQ(nav.Buttons(nbFirst)->toolTip(), QStringLiteral("First"));
    EXPECT_EQ(nav.Buttons(nbFirst)->statusTip(), QStringLiteral("First record of the query"));
    EXPECT_EQ(nav.Buttons(nbPrior)->toolTip(), QStringLiteral("Prior record"));

    nav.SetDataSource(&db.source);
    db.table.Open();
    nav.SetVisibleButtons(navButton(nbFirst) | navButton(nbNext) | navButton(nbLast));
    nav.setFocusPolicy(Qt::StrongFocus);
    // Key events need the focus, which Qt gives only to a widget in the active window.
    showActive(&nav);
    nav.setFocus();
    QTest::keyClick(&nav, Qt::Key_Right);
    EXPECT_EQ(nav.FocusedButton(), nbNext); // prior is hidden: skipped
    // Space clicks the focused button, here next, so the cursor goes from record 1 to 2.
    QTest::keyClick(&nav, Qt::Key_Space);
    EXPECT_EQ(db.table.RecNo(), 2);
    // The first key goes from next to last; the second finds no button further right and changes
    // nothing.
    QTest::keyClick(&nav, Qt::Key_Right);
    QTest::keyClick(&nav, Qt::Key_Right);
    EXPECT_EQ(nav.FocusedButton(), nbLast);
    // Two keys lead back over next to first, and the third stays there: the focus does not wrap
    // round.
    QTest::keyClick(&nav, Qt::Key_Left);
    QTest::keyClick(&nav, Qt::Key_Left);
    QTest::keyClick(&nav, Qt::Key_Left);
    EXPECT_EQ(nav.FocusedButton(), nbFirst);

    // The focus mark: a dotted rectangle 3 pixels inside the focused button.
    const QImage image = grabImage(&nav);
    keepArtefact(image, QStringLiteral("navigator"), QStringLiteral("focus"));
    const QRect b = nav.Buttons(nbFirst)->geometry();
    // Looks along the top edge of the mark only, one pixel high. A dotted line colours just some
    // of the pixels, hence a low minimum and no exact count.
    EXPECT_GT(countPixels(image, QRect(b.left() + 3, b.top() + 3, b.width() - 6, 1), rgbOf(clBtnShadow)), 2);
}
