/*
 * Exercises the SQL history list through its public calls, comparing the resulting texts in order.
 * After an add, the list holds the statements from oldest to newest plus one empty editing slot at
 * the end, so counts and expected lists run one higher than the number of statements. The later
 * tests cover the state tied to a file name, then a round trip through a memory stream and copies
 * made through a list of lists.
 */
#include "wzcommon/dataaccess/wzDBConnection.h"

#include "platform/rtl/DateTime.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tabulix;

namespace {

// Includes the empty editing slot, so callers must expect a trailing empty string.
QStringList texts(const TSQLList &list)
{
    QStringList out;
    for (int i = 0; i < list.Count(); ++i)
        out << list.GetItem(i)->Text();
    return out;
}

// Both ends are inclusive: numbered(3, 10) yields the eight texts q3 to q10.
QStringList numbered(int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QStringLiteral("q%1").arg(i);
    return out;
}

} // namespace

TEST(SQLHistoryTest, AppendMovesRepeatsToTheEndAndKeepsTheNewest)
{
    // Trailing blanks don't make a text different, yet the newest spelling is kept: "a" then "a  "
    // leaves only "a  ". The limit counts statements without the slot, so 70 adds with max 100 are
    // held to 60 and leave q11 to q70.
    const struct {
        QStringList added;
        int max;
        QStringList expected; // without the editing slot
    } cases[] = {
        {{}, 8, {}},
        {{QStringLiteral("a")}, 8, {QStringLiteral("a")}},
        {{QStringLiteral("a"), QStringLiteral("a  ")}, 8, {QStringLiteral("a  ")}},
        {{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")}, 8, {QStringLiteral("b"), QStringLiteral("a")}},
        {{QStringLiteral(" a"), QStringLiteral("a")}, 8, {QStringLiteral(" a"), QStringLiteral("a")}}, // leading blanks count
        {{QStringLiteral("A"), QStringLiteral("a")}, 8, {QStringLiteral("A"), QStringLiteral("a")}},   // case counts
        {numbered(1, 10), 8, numbered(3, 10)},
        {numbered(1, 10), 3, numbered(3, 10)},   // below 8 counts as 8
        {numbered(1, 70), 100, numbered(11, 70)}, // above 60 counts as 60
        {numbered(1, 12), 10, numbered(3, 12)},
    };
    for (const auto &c : cases) {
        TSQLList list;
        TSQL *slot = nullptr;
        for (const QString &t : c.added)
            slot = list.Add(t, c.max);
        QStringList expected = c.expected;
        expected << QString();
        EXPECT_EQ(texts(list), expected) << c.added.join(QLatin1Char(',')).toStdString();
        // Stays null for the case that adds nothing; otherwise the last Add must have returned the
        // trailing slot, not the item holding the added text.
        if (slot) {
            EXPECT_EQ(slot, list.GetItem(list.Count() - 1));
        }
    }
}

TEST(SQLHistoryTest, RepeatedTextLeavesOnlyOneEarlierCopy)
{
    TSQLList list;
    list.Add(QStringLiteral("x"), 8);
    list.Add(QStringLiteral("y"), 8);
    // Turns x, y, slot into x, x, slot, a duplicate that Add alone would not leave. The next Add
    // removes just one of them before appending its own, so two remain.
    list.GetItem(1)->SetText(QStringLiteral("x")); // edited in place
    list.Add(QStringLiteral("x"), 8);
    EXPECT_EQ(texts(list), (QStringList{QStringLiteral("x"), QStringLiteral("x"), QString()}));
}

TEST(SQLHistoryTest, FileNameSetsTheDateAndTheCheckFlag)
{
    QTemporaryDir dir;
    TSQLList list;
    list.SetFileName(dir.filePath(QStringLiteral("missing.sql")));
    EXPECT_EQ(list.FileDate(), 0);
    // The flag follows the name being non-empty, not the file existing.
    EXPECT_TRUE(list.CheckFileDate());

    QFile file(dir.filePath(QStringLiteral("there.sql")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    list.SetFileName(file.fileName());
    // Dates count in days, so 1.0 / 24 allows one hour of difference.
    EXPECT_NEAR(list.FileDate(), Now(), 1.0 / 24);
    list.SetFileName(QString());
    EXPECT_FALSE(list.CheckFileDate());
    EXPECT_EQ(list.FileDate(), 0);
}

TEST(SQLHistoryTest, ListStreamsItsItemsAndCopiesCarryTheListFields)
{
    TSQLList list;
    list.Add(QStringLiteral("select 1"), 8);
    TSQL *first = list.GetItem(0);
    first->SetStartDateTime(EncodeDateTime(2024, 5, 6, 7, 8, 9, 0));
    first->SetExecTime(125);
    first->SetRowsAffected(QStringLiteral("3"));
    first->SetRowsRetrieved(QStringLiteral("1"));
    first->SetStat(QStringLiteral("not copied"));
    list.SetTag(7);
    list.SetModified(true);

    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    list.SaveToStream(buffer);
    EXPECT_TRUE(buffer.data().startsWith("TPF0"));
    // Writing leaves the position at the end, so reading must start again from zero.
    buffer.seek(0);
    TSQLList read;
    read.LoadFromStream(buffer);
    ASSERT_EQ(read.Count(), 2);
    const TSQL *r = read.GetItem(0);
    EXPECT_EQ(r->Text(), QStringLiteral("select 1"));
    EXPECT_EQ(r->StartDateTime(), first->StartDateTime());
    EXPECT_EQ(r->StartDate(), EncodeDate(2024, 5, 6));
    EXPECT_NEAR(r->StartTime(), EncodeTime(7, 8, 9, 0), 1e-9);
    EXPECT_EQ(r->ExecTime(), 125);
    EXPECT_EQ(r->RowsAffected(), QStringLiteral("3"));
    EXPECT_EQ(r->RowsRetrieved(), QStringLiteral("1"));
    // Stat was set before saving but is not streamed, so it comes back empty.
    EXPECT_EQ(r->Stat(), QString());
    EXPECT_EQ(read.GetItem(1)->Text(), QString());
    EXPECT_EQ(read.ItemIndex(), -1);

    TSQLLists lists;
    lists.Add(list, 3);
    TSQLLists copy;
    copy.Assign(&lists);
    ASSERT_EQ(copy.Count(), 1);
    // The tag passed to Add replaces the source list's 7, while the modified flag carries through
    // both copies.
    EXPECT_EQ(copy.GetItem(0)->SQLList()->Tag(), 3);
    EXPECT_TRUE(copy.GetItem(0)->SQLList()->Modified());
    EXPECT_EQ(texts(*copy.GetItem(0)->SQLList()), texts(list));
}
