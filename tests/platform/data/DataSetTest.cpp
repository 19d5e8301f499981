/*
 * Checks dataset behaviour that needs no database server, on in-memory records and on SQLite
 * databases held in memory. Many tests start from the six records of people() and describe results
 * as lists of ids, which ids() collects by walking the current view, moving the cursor as it goes.
 * Data links and sources are attached to see which notifications an edit or a move sends. The
 * later parts cover the scanning and binding of SQL parameters, forward-only reading, and the
 * conversion of driver values to their stored form.
 */
#include "platform/data/DataSet.h"
#include "platform/data/FieldTypeInfo.h"
#include "platform/data/MemDataSet.h"
#include "platform/data/Params.h"
#include "platform/data/SqlDataSet.h"

#include <gtest/gtest.h>

#include <QDate>

#include <algorithm>
#include <utility>

namespace tabulix {
namespace {

// id, name, amount, born; names repeat so that sorts must be stable.
std::unique_ptr<TMemDataSet> people()
{
    auto ds = std::make_unique<TMemDataSet>();
    // The last argument makes id required, which is what lets a Post without an id fail in the
    // editing test.
    ds->AddFieldDef(QStringLiteral("id"), ftInteger, 0, true);
    ds->AddFieldDef(QStringLiteral("name"), ftWideString, 20);
    ds->AddFieldDef(QStringLiteral("amount"), ftFloat);
    ds->AddFieldDef(QStringLiteral("born"), ftDate);
    // The fields must be defined before this call, and the records appended after it.
    ds->CreateDataSet();
    struct Row {
        int id;
        const char *name;
        QVariant amount;
        QDate born;
    };
    // The expected id lists below depend on these values. Records 1 and 5 share amount and birth
    // date, for ties; record 2 has no amount and record 3 no birth date, for nulls; "Olga" and
    // "olga", "bob" and "Bob" differ in case alone; "Zoe's" has a quote to escape in filters.
    const Row rows[] = {
        {1, "Olga", 10.5, QDate(1980, 5, 1)},
        {2, "bob", QVariant(), QDate(1975, 1, 2)},
        {3, "Anna", 3.0, QDate()},
        {4, "olga", 7.25, QDate(1990, 12, 31)},
        {5, "Bob", 10.5, QDate(1980, 5, 1)},
        {6, "Zoe's", -1.0, QDate(2001, 2, 3)},
    };
    for (const Row &r : rows) {
        ds->Append();
        ds->FieldByName(QStringLiteral("id"))->SetAsInteger(r.id);
        ds->FieldByName(QStringLiteral("name"))->SetAsString(QString::fromUtf8(r.name));
        ds->FieldByName(QStringLiteral("amount"))->SetValue(r.amount);
        // An invalid QDate stands for no date: the field is not touched and stays null.
        if (r.born.isValid())
            ds->FieldByName(QStringLiteral("born"))->SetValue(r.born);
        ds->Post();
    }
    // Appending leaves the cursor on the last record, and the tests expect to start on the first.
    ds->First();
    return ds;
}

// Returns the ids in view order, so filter and sort both show in the result. The cursor is left at
// the end, and a caller that needs a certain record must move there again.
QList<int> ids(TDataSet &ds)
{
    QList<int> out;
    for (ds.First(); !ds.Eof(); ds.Next())
        out << ds.FieldByName(QStringLiteral("id"))->AsInteger();
    return out;
}

TEST(DataSet, NavigationFlagsAndRecNo)
{
    auto ds = people();
    EXPECT_TRUE(ds->Bof());
    EXPECT_FALSE(ds->Eof());
    EXPECT_EQ(ds->RecNo(), 1);
    ds->Prior();
    EXPECT_TRUE(ds->Bof());
    // MoveBy returns the distance really moved. From record 1, 3 steps reach record 4; from there
    // 10 are asked but 2 are left, so it returns 2 and sets Eof; from record 6, -100 gives -5 and
    // Bof.
    EXPECT_EQ(ds->MoveBy(3), 3);
    EXPECT_EQ(ds->RecNo(), 4);
    EXPECT_EQ(ds->MoveBy(10), 2);
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(ds->MoveBy(-100), -5);
    EXPECT_TRUE(ds->Bof());
    ds->Last();
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(ds->RecNo(), 6);
    EXPECT_EQ(ds->RecordCount(), 6);

    // With no records the cursor is at both ends at once, RecNo is 0 and fields read as null,
    // while deleting is an error.
    TMemDataSet empty;
    empty.AddFieldDef(QStringLiteral("x"), ftInteger);
    empty.CreateDataSet();
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_TRUE(empty.Bof() && empty.Eof());
    EXPECT_EQ(empty.RecNo(), 0);
    EXPECT_TRUE(empty.Fields(0)->IsNull());
    EXPECT_THROW(empty.Delete(), EDatabaseError);
}

TEST(DataSet, FieldsByNameIgnoreCaseAndUnknownNamesRaise)
{
    auto ds = people();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Olga"));
    // The two lookups differ on an unknown name: FindField returns null, FieldByName throws.
    EXPECT_EQ(ds->FindField(QStringLiteral("nope")), nullptr);
    EXPECT_THROW(ds->FieldByName(QStringLiteral("nope")), EDatabaseError);
    // The index counts from 0, so born, the fourth field, is 3.
    EXPECT_EQ(ds->FieldDefs().IndexOf(QStringLiteral("Born")), 3);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("amount"))->Alignment(), taRightJustify);

    // Names equal but for case: any spelling finds the first of them, as a
    // query's result with both "Code" and "code" has it.
    TSQLConnection conn;
    // The connection is not opened here by hand; opening the query is enough.
    conn.SetDriverName(QStringLiteral("QSQLITE"));
    conn.DatabaseName = QStringLiteral(":memory:");
    TSQLQuery twins;
    twins.SetConnection(&conn);
    twins.SetSQL(QStringLiteral("select 1 as id, 2 as Code, 3 as code, 4 as CODE2"));
    twins.Open();
    // "CODE" matches neither column exactly and "code" matches the third one, yet all three
    // spellings give the field at index 1.
    for (const char *name : {"Code", "code", "CODE"})
        EXPECT_EQ(twins.FindField(QString::fromLatin1(name)), twins.Fields(1)) << name;
    EXPECT_EQ(twins.FindField(QStringLiteral("code2")), twins.Fields(3));
    // A name must match in full: "cod" does not find "code".
    EXPECT_EQ(twins.FindField(QStringLiteral("cod")), nullptr);
}

TEST(DataSet, ValueConversions)
{
    auto ds = people();
    TField *amount = ds->FieldByName(QStringLiteral("amount"));
    TField *born = ds->FieldByName(QStringLiteral("born"));
    EXPECT_EQ(amount->AsString(), QStringLiteral("10.5"));
    // A TDateTime counts days from 1899-12-30. 1970-01-01 is 25569, and 1980-05-01 lies 3773 days
    // later, which gives 29342.
    EXPECT_DOUBLE_EQ(born->AsDateTime(), 29342.0); // 1980-05-01
    ds->Edit();
    amount->SetAsString(QStringLiteral("2.5e1"));
    EXPECT_DOUBLE_EQ(amount->AsFloat(), 25.0);
    EXPECT_THROW(amount->SetAsString(QStringLiteral("ten")), EConvertError);
    // Day 45000 is 2023-03-15; the .75 would be 18:00, which a date field has no place for.
    born->SetAsDateTime(45000.75); // the time part is dropped for a date
    EXPECT_EQ(born->AsVariant().toDate(), QDate(2023, 3, 15));
    // An empty text makes a number field null, and null reads as 0.0, so only IsNull can tell it
    // from a real zero.
    amount->SetAsString(QString());
    EXPECT_TRUE(amount->IsNull());
    EXPECT_EQ(amount->AsFloat(), 0.0);
    // Cancel brings back 10.5, the value from before Edit. After it the record is in browse state,
    // where writing a field is refused.
    ds->Cancel();
    EXPECT_DOUBLE_EQ(amount->AsFloat(), 10.5);
    EXPECT_THROW(amount->SetAsFloat(1), EDatabaseError) << "not in edit mode";
}

TEST(DataSet, BookmarksSurviveSortingAndDieWithTheirRecord)
{
    auto ds = people();
    ds->SetRecNo(4);
    const TBookmark olga = ds->GetBookmark();
    // The key is a number for the same record as the bookmark; it is kept to be tried again after
    // the record is gone.
    const int olgaKey = ds->BookmarkKey();
    ds->SetRecNo(2);
    const TBookmark bob = ds->GetBookmark();
    // In the order of adding, record 4 comes after record 2. The descending sort by name puts
    // "olga" before "bob" and turns the sign round.
    EXPECT_GT(ds->CompareBookmarks(olga, bob), 0);
    ds->SetSort(QStringLiteral("name DESC"));
    EXPECT_LT(ds->CompareBookmarks(olga, bob), 0) << "bookmarks compare in the current order";
    ds->GotoBookmark(olga);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("id"))->AsInteger(), 4);
    ds->Delete();
    EXPECT_FALSE(ds->BookmarkValid(olga));
    EXPECT_THROW(ds->GotoBookmark(olga), EDatabaseError);
    EXPECT_TRUE(ds->BookmarkValid(bob));
    // Bytes that are no bookmark are reported as invalid without an exception.
    EXPECT_FALSE(ds->BookmarkValid(QByteArray("junk")));

    // The same by numbers: a gone record is no move.
    ds->GotoBookmark(bob);
    const int bobKey = ds->BookmarkKey();
    EXPECT_EQ(ds->BookmarkOfKey(bobKey), bob);
    ASSERT_TRUE(ds->Locate(QStringLiteral("id"), 6));
    // A deleted record's key, a negative key and one far beyond the records (1048576) all return
    // false and leave the cursor on id 6. GotoBookmark throws for a deleted record instead.
    for (const int gone : {olgaKey, -1, 1 << 20}) {
        EXPECT_FALSE(ds->GotoBookmarkKey(gone)) << gone;
        EXPECT_EQ(ds->FieldByName(QStringLiteral("id"))->AsInteger(), 6) << gone;
    }
    // An edit under way is posted before the move.
    ds->Edit();
    ds->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("Zed"));
    EXPECT_TRUE(ds->GotoBookmarkKey(bobKey));
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("id"))->AsInteger(), 2);
    // Finding "Zed" proves that the move wrote the edit and did not drop it.
    EXPECT_TRUE(ds->Locate(QStringLiteral("name"), QStringLiteral("Zed")));
    // FreeBookmark empties the variable it is given, so it gets a copy; bob is const.
    TBookmark b = bob;
    ds->FreeBookmark(b);
    EXPECT_TRUE(b.isEmpty());
}

// Bookmarks taken once must keep finding their records while the view is
// sorted, filtered and grown between the visits.
TEST(DataSet, BookmarksFollowEveryChangeOfTheView)
{
    auto ds = people();
    QList<TBookmark> marks;
    // The records are visited in the order of adding, so marks[i] belongs to id i + 1; the checks
    // below rely on that.
    for (int recNo = 1; recNo <= 6; ++recNo) {
        ds->SetRecNo(recNo);
        marks << ds->GetBookmark();
    }
    // Both helpers move the cursor, so a step that needs a certain record has to go there itself
    // afterwards.
    const auto idAt = [&](const TBookmark &mark) {
        ds->GotoBookmark(mark);
        return ds->FieldByName(QStringLiteral("id"))->AsInteger();
    };
    const auto expectAll = [&](const char *step) {
        for (int i = 0; i < marks.size(); ++i)
            EXPECT_EQ(idAt(marks.at(i)), i + 1) << step;
    };
    expectAll("as added");
    ds->SetSort(QStringLiteral("name DESC"));
    expectAll("sorted");
    EXPECT_LT(ds->CompareBookmarks(marks.at(5), marks.at(0)), 0) << "Zoe's before Olga";

    ds->SetFilter(QStringLiteral("id > 3"));
    ds->SetFiltered(true);
    // Under the filter the marks of ids 4, 5 and 6 are valid and the others are not. Hidden
    // records keep their bookmarks, which work again once the filter is off.
    for (int i = 0; i < marks.size(); ++i)
        EXPECT_EQ(ds->BookmarkValid(marks.at(i)), i + 1 > 3) << "filtered, id " << i + 1;
    EXPECT_EQ(idAt(marks.at(4)), 5);
    EXPECT_THROW(ds->GotoBookmark(marks.at(0)), EDatabaseError);
    ds->SetFiltered(false);

    // The sort by name is still in force when the record is added, so the view changes around the
    // bookmarked records.
    ds->First();
    ds->Insert();
    ds->FieldByName(QStringLiteral("id"))->SetAsInteger(7);
    ds->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("Ida"));
    ds->Post();
    expectAll("after an insert");
    ds->GotoBookmark(marks.at(2));
    ds->Delete();
    EXPECT_FALSE(ds->BookmarkValid(marks.at(2)));
    marks.removeAt(2);
    // The mark of id 3 was taken out at index 2. Indexes 0 and 1 still give ids 1 and 2, while
    // index 2 now gives id 4, hence i + 2 from there on.
    for (int i = 0; i < marks.size(); ++i)
        EXPECT_EQ(idAt(marks.at(i)), i < 2 ? i + 1 : i + 2) << "after a delete";
}

TEST(DataSet, LocateOptions)
{
    auto ds = people();
    struct Case {
        const char *fields;
        QVariant values;
        TLocateOptions options;
        int id; // 0: not found
    };
    // The first match in the view wins: "OLGA" without case finds record 1 and not 4, and the pair
    // 10.5 with 1980-05-01 fits records 1 and 5 but gives 1. "ol" as a partial key passes over
    // "Olga", since case still counts. A date key may be given as text.
    const Case cases[] = {
        {"name", QStringLiteral("olga"), 0, 4},
        {"name", QStringLiteral("OLGA"), loCaseInsensitive, 1},
        {"name", QStringLiteral("Ol"), loPartialKey, 1},
        {"name", QStringLiteral("ol"), loPartialKey, 4},
        {"name", QStringLiteral("bo"), loPartialKey | loCaseInsensitive, 2},
        {"name;amount", QVariantList{QStringLiteral("Bob"), 10.5}, 0, 5},
        {"amount;born", QVariantList{10.5, QDate(1980, 5, 1)}, 0, 1},
        {"amount", QVariant(), 0, 2}, // a null key finds a null value
        {"born", QStringLiteral("2001-02-03"), 0, 6},
        {"name", QStringLiteral("Olg"), 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fields);
        // No case expects record 3, so a success always shows as a move and a failure as staying
        // there. Records 1 and 2 lie before the cursor, so finding them also shows that the search
        // starts from the top.
        ds->SetRecNo(3);
        EXPECT_EQ(ds->Locate(QString::fromLatin1(c.fields), c.values, c.options), c.id != 0);
        EXPECT_EQ(ds->FieldByName(QStringLiteral("id"))->AsInteger(), c.id ? c.id : 3);
    }
    EXPECT_THROW(ds->Locate(QStringLiteral("nope"), 1), EDatabaseError);
    // Two key fields need two values; a single one is an error, not a failed search.
    EXPECT_THROW(ds->Locate(QStringLiteral("id;name"), 1), EDatabaseError);
}

TEST(DataSet, FilterExpressions)
{
    struct Case {
        const char *filter;
        TFilterOptions options;
        QList<int> ids;
    };
    // A comparison with a null does not match: record 2 is missing from "amount > 5" and comes in
    // through "is null". A star at the end of a text compares just the start, unless
    // foNoPartialCompare makes it an ordinary character, and then nothing matches. In LIKE an
    // underscore stands for one character, so '_o%' covers bob, Bob and Zoe's, and its negation
    // leaves 1, 3 and 4. A doubled quote is one quote, and an empty filter lets all records
    // through.
    const Case cases[] = {
        {"amount > 5", 0, {1, 4, 5}},
        {"amount >= 10.5 and name <> 'Bob'", 0, {1}},
        {"not (amount > 5) or amount is null", 0, {2, 3, 6}},
        {"amount is not null and (name = 'Anna' or name = 'bob')", 0, {3}},
        {"name = 'o*'", 0, {4}},
        {"name = 'o*'", foCaseInsensitive, {1, 4}},
        {"name = 'o*'", foNoPartialCompare, {}},
        {"name like '%o%'", 0, {2, 4, 5, 6}},
        {"name like '%o%'", foCaseInsensitive, {1, 2, 4, 5, 6}},
        {"name not like '_o%'", 0, {1, 3, 4}},
        {"name = 'Zoe''s'", 0, {6}},
        {"born < '1985-01-01'", 0, {1, 2, 5}},
        {"[born] is null", 0, {3}},
        {"amount = -1", 0, {6}},
        {"", 0, {1, 2, 3, 4, 5, 6}},
    };
    auto ds = people();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter);
        // The filter is switched off first, so that new options are not combined with the text of
        // the case before.
        ds->SetFiltered(false);
        ds->SetFilterOptions(c.options);
        ds->SetFilter(QString::fromLatin1(c.filter));
        ds->SetFiltered(true);
        EXPECT_EQ(ids(*ds), c.ids);
    }
    // These fail for different reasons: a missing operand, an open parenthesis or quote, an
    // unknown field, a text where amount needs a number, no field at all, and an unknown operator.
    const char *bad[] = {"amount >",  "amount > 5 and", "(amount > 5", "nope = 1",
                         "name = 'x", "amount = 'abc'", "5 = 5",       "amount ? 1"};
    for (const char *b : bad) {
        SCOPED_TRACE(b);
        EXPECT_THROW(ds->SetFilter(QString::fromLatin1(b)), EDatabaseError);
        // The last accepted filter was the empty one, so all 6 records must still show.
        EXPECT_EQ(ds->RecordCount(), 6) << "a rejected filter leaves the last one in force";
    }
}

TEST(DataSet, ClientSortIsStableAndAcceptsBothForms)
{
    auto ds = people();
    ds->SetIndexFieldNames(QStringLiteral("amount"));
    // The amounts run null, -1, 3, 7.25, 10.5, 10.5. Records 1 and 5 tie, and 1 stays ahead
    // because it was added first.
    EXPECT_EQ(ids(*ds), (QList<int>{2, 6, 3, 4, 1, 5})) << "nulls first, ties keep their order";
    ds->SetIndexFieldNames(QString());
    ds->SetSort(QStringLiteral("amount DESC, id DESC"));
    // Descending puts the null last, and the second key, id DESC, now places 5 before 1.
    EXPECT_EQ(ids(*ds), (QList<int>{5, 1, 4, 3, 6, 2}));
    ds->SetSort(QStringLiteral("born, [name] desc"));
    // Record 3 has no birth date and comes first. Records 1 and 5 share theirs, and by descending
    // name "Olga" precedes "Bob".
    EXPECT_EQ(ids(*ds), (QList<int>{3, 2, 1, 5, 4, 6}));
    EXPECT_THROW(ds->SetSort(QStringLiteral("nope")), EDatabaseError);
    // A sort naming an unknown field is refused as a whole; the former text and order both stay.
    EXPECT_EQ(ds->Sort(), QStringLiteral("born, [name] desc"));
    EXPECT_EQ(ids(*ds), (QList<int>{3, 2, 1, 5, 4, 6}));
}

TEST(DataSet, EditingStatesAndRequiredFields)
{
    auto ds = people();
    std::vector<TDataSetState> states;
    TDataSource source;
    source.SetDataSet(ds.get());
    // The handler writes to states, which is declared before source and so outlives it, as does
    // ds.
    source.OnStateChange = [&](TDataSource *s) { states.push_back(s->State()); };

    ds->SetRecNo(2);
    ds->Insert();
    EXPECT_EQ(ds->State(), dsInsert);
    ds->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("no id"));
    // The missing id stops the Post, but the record stays in insert state, so it can be completed
    // and posted again.
    EXPECT_THROW(ds->Post(), EDatabaseError);
    EXPECT_EQ(ds->State(), dsInsert);
    ds->FieldByName(QStringLiteral("id"))->SetAsInteger(7);
    ds->Post();
    EXPECT_EQ(ds->RecNo(), 2) << "Insert puts the record before the current one";
    EXPECT_EQ(ids(*ds), (QList<int>{1, 7, 2, 3, 4, 5, 6}));

    ds->SetRecNo(1);
    ds->Edit();
    ds->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("changed"));
    ds->Next(); // moving posts the edit
    EXPECT_EQ(ds->State(), dsBrowse);
    ds->First();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("changed"));

    ds->Append();
    ds->Cancel();
    // Cancelling an appended record leaves the count at 7: the six first ones and the inserted id
    // 7.
    EXPECT_EQ(ds->RecordCount(), 7);
    ds->Last();
    ds->Delete();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("id"))->AsInteger(), 5)
        << "the last record deleted: the new last is current";
    // Three rounds are certain, each entering and leaving an editing state: insert and post, edit
    // and the move that posts it, append and cancel. The deletion may add more, hence a lower
    // bound.
    EXPECT_GE(states.size(), 6u);
    EXPECT_EQ(states.front(), dsInsert);
}

// Counts what a link is told. Distances are added up and not counted, so scrolled is the net shift
// of the window.
class WindowLink : public TDataLink {
public:
    int changed = 0;
    int scrolled = 0;
    int active = 0;

protected:
    void ActiveChanged() override { ++active; }
    void DataSetChanged() override { ++changed; }
    void DataSetScrolled(int distance) override { scrolled += distance; }
};

TEST(DataSet, DataLinkWindowAndDisableControlsNesting)
{
    auto ds = people();
    TDataSource source;
    source.SetDataSet(ds.get());
    WindowLink link;
    link.SetDataSource(&source);
    // The link shows a window of 3 of the 6 records, and ActiveRecord is the cursor's row within
    // it, counted from 0.
    link.SetBufferCount(3);
    EXPECT_EQ(link.active, 1);
    EXPECT_EQ(link.RecordCount(), 3);
    // Record 5 lies below the window of records 1 to 3, which shifts by just enough, 2, to show 3
    // to 5. The cursor is then on its last row, index 2.
    ds->SetRecNo(5);
    EXPECT_EQ(link.ActiveRecord(), 2);
    EXPECT_EQ(link.WindowRecord(2).at(0).toInt(), 5);
    EXPECT_EQ(link.WindowRecord(0).at(0).toInt(), 3);
    EXPECT_EQ(link.scrolled, 2);
    ds->First();
    EXPECT_EQ(link.ActiveRecord(), 0);

    // The calls nest, so two disables need two enables. The move and the filter made in between
    // reach the link as one change.
    ds->DisableControls();
    ds->DisableControls();
    const int before = link.changed;
    ds->Last();
    ds->SetFilter(QStringLiteral("id > 2"));
    ds->SetFiltered(true);
    ds->EnableControls();
    EXPECT_EQ(link.changed, before) << "still disabled once";
    ds->EnableControls();
    EXPECT_EQ(link.changed, before + 1);
    // Four records pass "id > 2", so the window of 3 is still full.
    EXPECT_EQ(link.RecordCount(), 3);
    ds->Close();
    // ActiveChanged came once on attaching and once more on closing.
    EXPECT_EQ(link.active, 2);
    EXPECT_FALSE(link.Active());
}

// A control that holds a typed text until the record is written.
class PendingTextLink : public TDataLink {
public:
    QString pending;
    int updates = 0;
    int dataChanges = 0;
    void UpdateData() override
    {
        ++updates;
        // std::exchange empties pending before the field is set, so a call to UpdateData made
        // during the assignment finds nothing to write again. The text is handed over just once.
        if (!pending.isEmpty())
            DataSet()->FieldByName(QStringLiteral("name"))->SetAsString(std::exchange(pending, QString()));
    }
};

TEST(DataSet, EveryPostTakesWhatLinksStillHold)
{
    auto ds = people();
    TDataSource source;
    source.SetDataSet(ds.get());
    PendingTextLink link;
    link.SetDataSource(&source);
    source.OnDataChange = [&](TDataSource *, TField *) { ++link.dataChanges; };

    // Posting directly, moving away and inserting all write the record, and
    // each takes the control's text first.
    ds->SetRecNo(2);
    ds->Edit();
    link.pending = QStringLiteral("typed");
    ds->Post();
    ds->SetRecNo(3);
    ds->Edit();
    link.pending = QStringLiteral("moved away");
    ds->Next();
    // Insert during an edit first posts record 4 and then starts a new record. Cancel drops the
    // new one alone, so the names are looked up by unchanged record numbers.
    ds->SetRecNo(4);
    ds->Edit();
    link.pending = QStringLiteral("then inserted");
    ds->Insert();
    ds->Cancel();
    for (const auto &[recNo, name] : {std::pair{2, "typed"}, {3, "moved away"}, {4, "then inserted"}}) {
        ds->SetRecNo(recNo);
        EXPECT_EQ(ds->FieldByName(QStringLiteral("name"))->AsString(), QString::fromLatin1(name)) << recNo;
    }
    // Three posts made three requests; cancelling the inserted record made none.
    EXPECT_EQ(link.updates, 3);

    // Browsing asks nothing; the request itself is no data change.
    const int changes = link.dataChanges;
    // In browse state there is nothing to write, so neither Post nor Next asks the links.
    ds->Post();
    ds->Next();
    EXPECT_EQ(link.updates, 3);
    // The counter is read again after Edit, as entering edit may itself report a change. The check
    // after Post then covers the post alone.
    ds->Edit();
    const int editChanges = link.dataChanges;
    ds->Post();
    EXPECT_EQ(link.updates, 4);
    EXPECT_GE(editChanges, changes);
    EXPECT_EQ(link.dataChanges, editChanges + 1) << "only the post's own change";
}

TEST(DataSet, OpenAndCloseEventsInOrder)
{
    TMemDataSet ds;
    ds.AddFieldDef(QStringLiteral("x"), ftInteger);
    QStringList log;
    // The flag prints as 0 or 1 and shows the state at the moment of the event: still closed
    // before opening, still active before closing.
    ds.BeforeOpen = [&](TDataSet *d) { log << QStringLiteral("before open %1").arg(d->Active()); };
    ds.AfterOpen = [&](TDataSet *d) { log << QStringLiteral("after open %1").arg(d->Active()); };
    ds.BeforeClose = [&](TDataSet *d) { log << QStringLiteral("before close %1").arg(d->Active()); };
    ds.AfterClose = [&](TDataSet *d) { log << QStringLiteral("after close %1").arg(d->Active()); };
    ds.Open();
    // Opening an open dataset does nothing and fires no events, so the log holds just one pair for
    // opening.
    ds.Open();
    ds.Close();
    EXPECT_EQ(log, (QStringList{"before open 0", "after open 1", "before close 1", "after close 0"}));
}

TEST(Params, ScannerSkipsLiteralsCommentsAndCasts)
{
    struct Case {
        const char *sql;
        QStringList names;
    };
    // A colon counts only before a name and outside quotes, comments and dollar-quoted text, so
    // "::int", ":=" and a lone ":" give nothing. In the fifth case the SQL reads 'a\':no', where
    // the backslash keeps the string open past ":no". A repeated name is returned once for each
    // place, with its case as written.
    const Case cases[] = {
        {"select * from t where a = :a and b = :B_2", {"a", "B_2"}},
        {"select ':x', \":y\", `:z` from t where c = :c", {"c"}},
        {"select 'it''s :no' from t -- :no\n where d = :d /* :no */", {"d"}},
        {"select x::int, y := 1, $$ :no $$, $tag$ :no $tag$ from t where e = :e", {"e"}},
        {"select 'a\\':no' from t where f=:f", {"f"}},
        {"select * from t where g = :g or h = :g", {"g", "g"}},
        {"select 1 :", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        QStringList got;
        for (const TSQLParamRef &r : ScanSQLParams(QString::fromLatin1(c.sql)))
            got << r.name;
        EXPECT_EQ(got, c.names);
    }
}

TEST(Params, BindingRewritesMarkersInOrder)
{
    TParams params;
    const QString sql = QStringLiteral("select * from t where a = :a and b = ':a' and c = :b or d = :A");
    params.ParseSQL(sql);
    // ":a" and ":A" are one parameter and the quoted ':a' is none, so two remain: a and b.
    ASSERT_EQ(params.Count(), 2);
    params.ParamByName(QStringLiteral("a"))->SetValue(QStringLiteral("12"));
    // The text "12" was set before the type; binding has to deliver it as the integer 12.
    params.ParamByName(QStringLiteral("a"))->SetDataType(ftInteger);
    params.ParamByName(QStringLiteral("b"))->Clear();
    QVariantList values;
    // Each marker becomes a question mark and adds one value in its order, so a is given twice,
    // with the null of b between.
    EXPECT_EQ(BindSQLParams(sql, params, ScanSQLParams, values),
              QStringLiteral("select * from t where a = ? and b = ':a' and c = ? or d = ?"));
    EXPECT_EQ(values, (QVariantList{qlonglong(12), QVariant(), qlonglong(12)}));
    EXPECT_THROW(params.ParamByName(QStringLiteral("zz")), EDatabaseError);
    TParams empty;
    // A marker without a matching parameter is an error, not a silent null.
    EXPECT_THROW(BindSQLParams(sql, empty, ScanSQLParams, values), EDatabaseError);
}

} // namespace
} // namespace tabulix

namespace tabulix {
namespace {

// An SQLite query over `rows` numbered rows, with date texts as SQLite keeps them.
struct NumberedRows {
    explicit NumberedRows(int rows)
    {
        conn.SetDriverName(QStringLiteral("QSQLITE"));
        conn.DatabaseName = QStringLiteral(":memory:");
        conn.Open();
        conn.ExecSQL(QStringLiteral("create table n(id integer, born date, seen timestamp)"));
        conn.StartTransaction();
        for (int i = 1; i <= rows; ++i) {
            // The day is i % 28 + 1 and the seconds are i % 60, both padded to two digits: row 1
            // gives '2020-01-02' and '2021-03-04 05:06:01.5'. Days run from 1 to 28 and so are
            // always real dates.
            conn.ExecSQL(QStringLiteral("insert into n values (%1, '2020-01-%2', '2021-03-04 05:06:%3.5')")
                             .arg(i)
                             .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                             .arg(i % 60, 2, 10, QLatin1Char('0')));
        }
        conn.Commit();
        query.SetConnection(&conn);
        query.SetSQL(QStringLiteral("select id, born, seen from n order by id"));
    }
    // The connection is declared before the query, so it is destroyed after it; the query holds a
    // pointer to it.
    TSQLConnection conn;
    TSQLQuery query;
};

TEST(DataSet, ForwardOnlyReadsOnePassAndRefusesToGoBack)
{
    NumberedRows fixture(1000);
    TSQLQuery &q = fixture.query;
    q.SetUniDirectional(true);
    q.Open();
    // The reading mode can be changed only while the query is closed.
    EXPECT_THROW(q.SetUniDirectional(false), EDatabaseError);
    int expected = 0;
    // First is allowed here because the cursor has not yet left the first record. After the pass
    // the same call throws.
    for (q.First(); !q.Eof(); q.Next()) {
        ++expected;
        ASSERT_EQ(q.FieldByName(QStringLiteral("id"))->AsInteger(), expected);
        ASSERT_EQ(q.RecNo(), expected);
    }
    EXPECT_EQ(expected, 1000);
    EXPECT_THROW(q.Prior(), EDatabaseError);
    EXPECT_THROW(q.First(), EDatabaseError);

    // Reopened, it starts again; Last walks to the end.
    q.Close();
    q.Open();
    // Opening already stands on record 1, so 600 steps lead to 601.
    q.MoveBy(600);
    EXPECT_EQ(q.FieldByName(QStringLiteral("id"))->AsInteger(), 601);
    q.Last();
    EXPECT_EQ(q.FieldByName(QStringLiteral("id"))->AsInteger(), 1000);
    EXPECT_EQ(q.RecNo(), 1000);
    EXPECT_TRUE(q.Eof());
    q.Close();
    q.SetUniDirectional(false);
    q.Open();
    // With the forward-only mode off, going to the end and back to the first record works.
    q.Last();
    q.First();
    EXPECT_EQ(q.RecNo(), 1);
}

// A forward-only pass that steps back one record, as a report does for the
// footer of a group: across fetch batches, and with a filter that skips rows,
// so that the kept record is the previous visible one.
TEST(DataSet, ForwardOnlyLookBackKeepsThePreviousRecords)
{
    struct Case {
        const char *filter;
        int lookBack;
        QList<int> ids; // the visible ids, in order
    };
    QList<int> all, late;
    for (int i = 1; i <= 1000; ++i) {
        all << i;
        // Rows 14 to 27 have the days 15 to 28 and are kept; row 28 begins again at day 1, so each
        // run of 14 is followed by one that is skipped.
        if (i % 28 + 1 > 14) // born after the 14th: runs of 14 kept and 14 skipped
            late << i;
    }
    const Case cases[] = {{"", 1, all}, {"born > '2020-01-14'", 1, late}, {"", 3, all}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter);
        NumberedRows fixture(1000);
        TSQLQuery &q = fixture.query;
        q.SetUniDirectional(true);
        // Both settings are made before Open, as the records to keep are chosen during the
        // reading.
        q.SetLookBack(c.lookBack);
        if (*c.filter) {
            q.SetFilter(QString::fromLatin1(c.filter));
            q.SetFiltered(true);
        }
        q.Open();
        const auto id = [&q] { return q.FieldByName(QStringLiteral("id"))->AsInteger(); };
        int n = 0;
        for (q.First(); !q.Eof(); q.Next()) {
            ASSERT_EQ(id(), c.ids.at(n));
            ASSERT_EQ(q.RecNo(), n + 1);
            // Near the start there are fewer records behind than the look-back allows: none at the
            // first, one at the second.
            const int back = std::min(n, c.lookBack);
            if (back > 0) {
                // With a look-back of 3 and n = 10 the cursor is on id 11, record 11. Going back
                // gives id 8 and record 8, and the same distance forward returns to id 11, so no
                // record is lost or read twice.
                ASSERT_EQ(q.MoveBy(-back), -back);
                ASSERT_EQ(id(), c.ids.at(n - back));
                ASSERT_EQ(q.RecNo(), n - back + 1);
                ASSERT_FALSE(q.Bof());
                ASSERT_EQ(q.MoveBy(back), back);
                ASSERT_EQ(id(), c.ids.at(n));
            }
            ++n;
        }
        EXPECT_EQ(n, c.ids.size());
        // At the end the look-back still holds, but no further: the records
        // before it were let go.
        q.MoveBy(-c.lookBack);
        // At the end the cursor is on the last record, index n - 1. With 1000 records and a
        // look-back of 3 this lands on index 996, id 997.
        EXPECT_EQ(id(), c.ids.at(n - 1 - c.lookBack));
        EXPECT_THROW(q.Prior(), EDatabaseError);
        EXPECT_THROW(q.First(), EDatabaseError);
        // The refused moves must not shift the cursor.
        EXPECT_EQ(id(), c.ids.at(n - 1 - c.lookBack));
    }
}

TEST(DataSet, DateTextsOfTheServerRead)
{
    NumberedRows fixture(3);
    TSQLQuery &q = fixture.query;
    q.Open();
    // SQLite stores these values as text; the type comes from the column's declaration.
    ASSERT_EQ(q.FieldByName(QStringLiteral("born"))->DataType(), ftDate);
    EXPECT_EQ(q.FieldByName(QStringLiteral("born"))->AsVariant().toDate(), QDate(2020, 1, 2));
    EXPECT_EQ(q.FieldByName(QStringLiteral("seen"))->AsVariant().toDateTime(),
              QDateTime(QDate(2021, 3, 4), QTime(5, 6, 1, 500), Qt::UTC));

    struct Case {
        TFieldType type;
        const char *text;
        QVariant value;
    };
    // A space or a T may part date and time, seconds may be missing, spaces around are dropped,
    // and a fraction is read as a decimal, so ".12" means 120 ms and not 12. Results are in UTC,
    // and a date field discards the time part.
    const Case cases[] = {
        {ftDateTime, "2021-03-04T05:06", QDateTime(QDate(2021, 3, 4), QTime(5, 6), Qt::UTC)},
        {ftDateTime, "2021-03-04 05:06:07.12", QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7, 120), Qt::UTC)},
        {ftDateTime, " 2021-03-04 05:06:07 ", QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC)},
        {ftDate, "2021-02-28", QDate(2021, 2, 28)},
        {ftDateTime, "2021-03-04T05:06:07.250Z", QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7, 250), Qt::UTC)},
        {ftDate, "2021-03-04T05:06:07Z", QDate(2021, 3, 4)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NormalizeFieldValue(c.type, QString::fromLatin1(c.text)), c.value) << c.text;
    // Impossible days are refused for both types, and a date field refuses month 13 even though a
    // time follows it.
    for (TFieldType type : {ftDateTime, ftDate}) {
        for (const char *bad : {"2021-02-30", "2021-13-01 05:06"})
            EXPECT_THROW(NormalizeFieldValue(type, QString::fromLatin1(bad)), EConvertError) << bad;
    }
}

// A server's date of a year before our era or past 9999 is kept and shown as
// the server writes it: the years TDateTime spans cannot hold it.
TEST(DataSet, DatesBeyondTheYearsOfDateTimeShowAsTheServerWritesThem)
{
    TMemDataSet ds;
    ds.AddFieldDef(QStringLiteral("day"), ftDate);
    ds.AddFieldDef(QStringLiteral("at"), ftDateTime);
    ds.CreateDataSet();
    // QDate has no year 0, so year -1 is 1 BC and -44 is 44 BC. A fraction is shown only when
    // there is one: 12.500 keeps it and 23:59 does not. Years past 9999 take five digits.
    const struct {
        QDate day;
        QDateTime at;
        const char *dayText;
        const char *atText;
    } cases[] = {
        {QDate(-44, 3, 15), QDateTime(QDate(-44, 3, 15), QTime(10, 11, 12, 500), Qt::UTC), "0044-03-15 BC",
         "0044-03-15 10:11:12.500 BC"},
        {QDate(-1, 12, 31), QDateTime(QDate(-1, 12, 31), QTime(23, 59), Qt::UTC), "0001-12-31 BC",
         "0001-12-31 23:59:00 BC"},
        {QDate(12345, 6, 7), QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC), "12345-06-07",
         "10000-01-01 00:00:00"},
    };
    for (const auto &c : cases) {
        ds.Append();
        ds.FieldByName(QStringLiteral("day"))->SetValue(c.day);
        ds.FieldByName(QStringLiteral("at"))->SetValue(c.at);
        ds.Post();
        // The stored value is still the QDate itself; it is the text that gets the BC form.
        EXPECT_EQ(ds.FieldByName(QStringLiteral("day"))->AsVariant(), QVariant(c.day));
        EXPECT_EQ(ds.FieldByName(QStringLiteral("day"))->DisplayText(), QString::fromLatin1(c.dayText));
        EXPECT_EQ(ds.FieldByName(QStringLiteral("at"))->DisplayText(), QString::fromLatin1(c.atText));
        // Where a calculation needs the TDateTime, it says it cannot have it.
        EXPECT_THROW(ds.FieldByName(QStringLiteral("day"))->AsDateTime(), EConvertError);
    }
}

// Plain date texts are turned into days by arithmetic of our own; it must
// agree with Qt's calendar on every month of years that test the leap rules,
// and refuse the same days.
TEST(FieldValueTest, PlainDateTextsAgreeWithTheCalendar)
{
    // Years divisible by 4 are leap years, but 100, 1900 and 2100 are not, while 400, 1600 and
    // 2000 are. The loops for month and day run one past each end, so 0, 13 and 32 must be refused
    // as well.
    for (int year : {1, 3, 4, 99, 100, 400, 1582, 1600, 1899, 1900, 1970, 2000, 2023, 2024, 2100, 9999}) {
        for (int month = 0; month <= 13; ++month) {
            for (int day = 0; day <= 32; ++day) {
                const QString text = QStringLiteral("%1-%2-%3")
                                         .arg(year, 4, 10, QLatin1Char('0'))
                                         .arg(month, 2, 10, QLatin1Char('0'))
                                         .arg(day, 2, 10, QLatin1Char('0'));
                const QDate expected(year, month, day);
                if (!expected.isValid()) {
                    EXPECT_THROW(NormalizeFieldValue(ftDate, text), EConvertError) << text.toStdString();
                    continue;
                }
                EXPECT_EQ(NormalizeFieldValue(ftDate, text), QVariant(expected)) << text.toStdString();
                // The time is made from the day, so it varies yet stays in range: day 31 gives
                // 07:37:43.961, and 31 * 31 = 961 keeps the milliseconds below 1000.
                const QTime time(day % 24, (day * 7) % 60, (day * 13) % 60, day * 31);
                const QString stampText = text + QLatin1Char(' ') + time.toString(QStringLiteral("hh:mm:ss.zzz"));
                const QDateTime stamp = NormalizeFieldValue(ftDateTime, stampText).toDateTime();
                EXPECT_EQ(stamp, QDateTime(expected, time, Qt::UTC)) << text.toStdString();
                EXPECT_EQ(stamp.timeSpec(), Qt::UTC);
            }
        }
    }
}

// Each driver sends integers in its own form (PostgreSQL positive bigints
// unsigned, int4 as int, text from text files); all are kept as qlonglong.
TEST(FieldValueTest, IntegersOfEveryDriverFormAreKeptAsLongLong)
{
    // 4000000000 does not fit a signed 32-bit integer, and 9223372036854775807 is the largest
    // qlonglong, so the unsigned forms are tried up to the limit of the target.
    const QList<QPair<QVariant, qlonglong>> cases = {
        {QVariant(int(-7)), -7},
        {QVariant(uint(4000000000u)), 4000000000LL},
        {QVariant(qulonglong(9223372036854775807ULL)), 9223372036854775807LL},
        {QVariant(qlonglong(-9223372036854775807LL)), -9223372036854775807LL},
        {QVariant(QStringLiteral(" 42 ")), 42},
        {QVariant(3.0), 3},
        {QVariant(true), 1},
    };
    for (const auto &[value, expected] : cases) {
        const QVariant normal = NormalizeFieldValue(ftLargeint, value);
        EXPECT_EQ(normal.typeId(), QMetaType::LongLong) << value.toString().toStdString();
        EXPECT_EQ(normal.toLongLong(), expected) << value.toString().toStdString();
    }
    // A fraction is refused and not rounded, and digits followed by a letter are no number.
    EXPECT_THROW(NormalizeFieldValue(ftInteger, 2.5), EConvertError);
    EXPECT_THROW(NormalizeFieldValue(ftInteger, QStringLiteral("12a")), EConvertError);
}

// The row reader keeps a value as it came when it is already in its stored
// form; that shortcut must agree with the conversion for every pairing.
TEST(FieldValueTest, ValuesTakenAsTheyAreNeedNoConversion)
{
    const QDateTime utc(QDate(2021, 3, 4), QTime(5, 6), Qt::UTC);
    // The same clock reading as utc but in local time, to show that the shortcut looks at the time
    // zone and not just at the type.
    const QDateTime local(QDate(2021, 3, 4), QTime(5, 6), Qt::LocalTime);
    const QList<QVariant> values = {
        QVariant(),
        QVariant(QMetaType::fromType<QString>()),
        QString(),
        QStringLiteral("abc "),
        QStringLiteral("12"),
        QStringLiteral("2021-03-04"),
        qlonglong(7),
        7,
        2.5,
        true,
        QDate(2021, 3, 4),
        QTime(5, 6),
        utc,
        local,
        QByteArray("xy"),
    };
    const TFieldType types[] = {ftString,   ftWideString, ftFixedChar, ftMemo,   ftSmallint, ftInteger,
                                ftLargeint, ftFloat,      ftBCD,       ftFMTBcd, ftBoolean,  ftDate,
                                ftTime,     ftDateTime,   ftTimeStamp, ftBlob,   ftBytes};
    for (TFieldType type : types) {
        for (const QVariant &value : values) {
            // Only a yes from the shortcut is checked. A wrong no would cost a needless
            // conversion, while a wrong yes would store a value in the wrong form.
            if (!IsNormalizedFieldValue(type, StoredMetaTypeId(type), value))
                continue;
            const QVariant normal = NormalizeFieldValue(type, value);
            EXPECT_EQ(normal.metaType(), value.metaType()) << int(type) << value.toString().toStdString();
            EXPECT_EQ(normal, value) << int(type) << value.toString().toStdString();
            // QDateTime compares the moment in time, so two equal values can still differ in their
            // time specification.
            if (value.metaType() == QMetaType::fromType<QDateTime>()) {
                EXPECT_EQ(normal.toDateTime().timeSpec(), value.toDateTime().timeSpec());
            }
        }
    }
    // The loop skips each refused pair and would pass if all were refused, so fixed answers are
    // checked too, both ways.
    const auto normalized = [](TFieldType type, const QVariant &value) {
        return IsNormalizedFieldValue(type, StoredMetaTypeId(type), value);
    };
    EXPECT_FALSE(normalized(ftDateTime, local));
    // The trailing space makes the text unfinished for a fixed-width field, while an ordinary
    // string keeps it as part of the value.
    EXPECT_FALSE(normalized(ftFixedChar, QStringLiteral("abc ")));
    // The literal is an int and integers are stored as qlonglong, so it needs converting even
    // though the number is the same.
    EXPECT_FALSE(normalized(ftInteger, 7));
    EXPECT_TRUE(normalized(ftString, QStringLiteral("abc ")));
    EXPECT_TRUE(normalized(ftDateTime, utc));
}

} // namespace
} // namespace tabulix
