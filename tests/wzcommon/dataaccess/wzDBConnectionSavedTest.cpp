/*
 * Checks how a list of saved database connections behaves in memory and after a trip through its
 * stream form. The sample entries come from fillSample; savedBytes turns a list into bytes and
 * loadBytes fills a second list from them, so a test can compare the two or alter the bytes in
 * between. Passwords get the closest attention: they must not be readable in the stream, must come
 * back under the same configuration folder, and must stay empty when the folder or the entry has
 * changed. The remaining tests cover naming, size limits, reordering, connection strings, derived
 * lists and the search by attributes.
 */
#include "wzcommon/dataaccess/wzDBConnection.h"

#include "DataAccessTestSupport.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "tests/support/StreamBytes.h"
#include "wzcommon/dataaccess/wzADOUtils.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tabulix;

namespace {

// Adds nothing to its base, which supplies the settingsDir that the damaged-stream test uses for
// its files.
class SavedConnectionsTest : public test::TempSettingsTest {};

// Keeps list order, so a single comparison of two results checks the number of entries, their
// names and their positions together.
QStringList names(const TDBConnectionInfoList &list)
{
    QStringList out;
    for (int i = 0; i < list.Count(); ++i)
        out << list.GetItem(i)->Name();
    return out;
}

// Gives the text as two bytes per code unit in the machine's byte order, without a terminator, so
// that a stream can be searched for a wide copy of a password as well as a UTF-8 one.
QByteArray utf16(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// Three entries: two with passwords, one with history.
void fillSample(TDBConnectionInfoList &list)
{
    TDBConnectionInfo *fb = list.Add(QStringLiteral("Sales"), QStringLiteral("sysdba"), QStringLiteral("Fb-Pass#1"),
                                     QString(), ddFB, dntFile, grwFireDAC);
    fb->ConnectionAttrs()->SetParamValue(cprDatabase, QStringLiteral("/data/sales.fdb"));
    // Both times have fractions that a double holds exactly (.5 and .25), so the reload test can
    // compare them with plain equality.
    fb->SetCreated(45000.5);
    fb->SetLastAccessed(45001.25);
    // The password contains a semicolon and an equals sign, the separators of parameter text, so a
    // store that split it there would bring back a different value.
    TDBConnectionInfo *pg = list.Add(QStringLiteral("Stock"), QStringLiteral("app"), QStringLiteral("pg;pass=x"),
                                     QString(), ddPGSQL, dntAlias, grwFireDAC);
    pg->ConnectionAttrs()->SetParamValue(cprServer, QStringLiteral("db.example"));
    TSQLList history;
    history.Add(QStringLiteral("select * from stock"), 8);
    pg->SQLLists()->Add(history, 1);
    list.Add(QStringLiteral("Files"), QString(), QString(), QString(), ddACCESS, dntFile, grwADO)
        ->ConnectionAttrs()
        ->SetParamValue(cprDatabase, QStringLiteral("/data/a.mdb"));
}

} // namespace

TEST_F(SavedConnectionsTest, ListWithPasswordsStreamsAndReloadsEqualWithoutClearPasswords)
{
    TDBConnectionInfoList list;
    fillSample(list);
    // The writing list gets 20 here and the reading list 10 further down, two different limits, so
    // the check after loading can tell which of them survives.
    list.SetMaxCount(20);
    const QByteArray bytes = test::savedBytes(list);

    // Both encodings are searched because a string could have been written in either one; a check
    // of the UTF-8 bytes alone would miss a wide copy.
    for (const QString &pw : {QStringLiteral("Fb-Pass#1"), QStringLiteral("pg;pass=x")}) {
        EXPECT_FALSE(bytes.contains(pw.toUtf8())) << pw.toStdString();
        EXPECT_FALSE(bytes.contains(utf16(pw))) << pw.toStdString();
    }
    // The protected password travels under cprPassKey. The loop after this shows that saving
    // leaves no such attribute behind on the live entries, so it exists in the stream only.
    EXPECT_TRUE(bytes.contains("cprPassKey"));
    for (int i = 0; i < list.Count(); ++i)
        EXPECT_EQ(list.GetItem(i)->ConnectionAttrs()->AttrByParam(cprPassKey), nullptr);

    TDBConnectionInfoList read;
    read.SetMaxCount(10);
    test::loadBytes(read, bytes);
    // Neither 20 from the writer nor 10 from the reader remains: loading ends at 60, the same
    // limit at which a list with no limit set stops growing in the MaxCount test.
    EXPECT_EQ(read.MaxCount(), 60);
    ASSERT_EQ(names(read), names(list));
    for (int i = 0; i < list.Count(); ++i) {
        const TDBConnectionInfo *a = list.GetItem(i);
        const TDBConnectionInfo *b = read.GetItem(i);
        TConnectionAttrDiffs diffs;
        // Differences are collected into diffs, which must stay empty. The attribute counts are
        // compared as well, so an attribute added or lost on the way would also show up.
        a->ConnectionAttrs()->GetDifferences(*b->ConnectionAttrs(), true, true, true, true, true, diffs);
        EXPECT_TRUE(diffs.isEmpty()) << a->Name().toStdString();
        EXPECT_EQ(b->ConnectionAttrs()->Count(), a->ConnectionAttrs()->Count());
        EXPECT_EQ(b->Password(), a->Password());
        // Loading fills TempPassword too, not just the stored password, so a reloaded entry has
        // both without asking the user.
        EXPECT_EQ(b->TempPassword, a->Password());
        EXPECT_EQ(b->Created(), a->Created());
        EXPECT_EQ(b->LastAccessed(), a->LastAccessed());
        EXPECT_EQ(b->SQLLists()->Count(), a->SQLLists()->Count());
        EXPECT_EQ(b->ConnectionAttrs()->AttrByParam(cprPassKey), nullptr);
    }
    EXPECT_EQ(read.GetItem(0)->Password(), QStringLiteral("Fb-Pass#1"));
    // Follows the history down to its text: entry 1, its first list, that list's first statement.
    // The count comparison in the loop would pass even with the text lost.
    EXPECT_EQ(read.GetItem(1)->SQLLists()->GetItem(0)->SQLList()->GetItem(0)->Text(),
              QStringLiteral("select * from stock"));
}

TEST_F(SavedConnectionsTest, PasswordsOfAnotherKeyReadEmptyAndTheRestLoads)
{
    TDBConnectionInfoList list;
    fillSample(list);
    const QByteArray bytes = test::savedBytes(list);

    // The bytes must be made before this point. Changing XDG_CONFIG_HOME to an empty folder means
    // that loading no longer finds the key that saving used, and the variable has to stay changed
    // until loadBytes has run.
    QTemporaryDir otherUser;
    ScopedEnvironmentVariable config(QStringLiteral("XDG_CONFIG_HOME"), otherUser.path());
    TDBConnectionInfoList read;
    test::loadBytes(read, bytes);
    ASSERT_EQ(names(read), names(list));
    for (int i = 0; i < read.Count(); ++i) {
        // A password that cannot be opened becomes an empty string and raises nothing; the
        // database and user name beside it still load. Entry 2 had no password to begin with, so
        // entries 0 and 1 carry this check.
        EXPECT_EQ(read.GetItem(i)->Password(), QString());
        EXPECT_EQ(read.GetItem(i)->DBName(), list.GetItem(i)->DBName());
        EXPECT_EQ(read.GetItem(i)->User_Name(), list.GetItem(i)->User_Name());
    }
}

TEST_F(SavedConnectionsTest, LoadingBringsEntriesToTheCurrentTemplate)
{
    TDBConnectionInfoList list;
    TDBConnectionInfo *emptied = list.Add(QStringLiteral("a"), QString(), QString(), QString(), ddFB, dntFile,
                                          grwFireDAC);
    // An emptied port stands for a value the user never chose. On loading the template fills it
    // with 3050, while the 3051 of the other entry is kept because it is not empty.
    emptied->ConnectionAttrs()->SetParamValue(cprPort, QString());
    TDBConnectionInfo *other = list.Add(QStringLiteral("b"), QString(), QString(), QString(), ddFB, dntFile,
                                        grwFireDAC);
    other->ConnectionAttrs()->SetParamValue(cprPort, QStringLiteral("3051"));
    other->ConnectionAttrs()->SetParamValue(cprTableNames, QStringLiteral("t1"));
    // With the attribute deleted, loading has to add it again together with its default TCPIP and
    // its list of possible values, not just an empty parameter.
    other->ConnectionAttrs()->DeleteParam(cprProtocol); // saved before the template knew it

    TDBConnectionInfoList read;
    test::loadBytes(read, test::savedBytes(list));
    const TConnectionAttrs &a = *read.GetItem(0)->ConnectionAttrs();
    const TConnectionAttrs &b = *read.GetItem(1)->ConnectionAttrs();
    EXPECT_EQ(a.GetParamValue(cprPort), QStringLiteral("3050"));
    EXPECT_EQ(b.GetParamValue(cprPort), QStringLiteral("3051"));
    EXPECT_EQ(b.GetParamValue(cprProtocol), QStringLiteral("TCPIP"));
    EXPECT_EQ(b.AttrByParam(cprProtocol)->PossibleValues(), QStringLiteral("Local;TCPIP"));
    EXPECT_TRUE(b.AttrByParam(cprDriverID)->Hidden());
    // The table names must stay last even though the protocol was put back during loading, so
    // missing attributes cannot simply be appended at the end.
    EXPECT_EQ(b.GetItem(b.Count() - 1)->Parameter(), cprTableNames);
    EXPECT_EQ(b.GetParamValue(cprTableNames), QStringLiteral("t1"));
}

TEST_F(SavedConnectionsTest, DamagedStreamKeepsThePreviousEntries)
{
    TDBConnectionInfoList list;
    fillSample(list);
    QByteArray bytes = test::savedBytes(list);
    TDBConnectionInfoList read;
    // This entry is the witness: after each failed load the list must still hold exactly "kept",
    // which means new entries may replace the old ones only once reading has succeeded.
    read.Add(QStringLiteral("kept"), QString(), QString(), QString(), ddSQLite, dntFile, grwFireDAC);
    // Half of the bytes breaks off within the data, so the failure comes during reading and not on
    // opening, which the missing file below covers.
    EXPECT_THROW(test::loadBytes(read, bytes.left(bytes.size() / 2)), Exception);
    EXPECT_EQ(names(read), QStringList{QStringLiteral("kept")});
    EXPECT_THROW(read.LoadFromFile(settingsDir.filePath(QStringLiteral("missing.workspace"))), EFOpenError);
    EXPECT_EQ(names(read), QStringList{QStringLiteral("kept")});

    const QString file = settingsDir.filePath(QStringLiteral("list.bin"));
    list.SaveToFile(file);
    // A load that succeeds replaces the content and does not add to it: "kept" is gone afterwards
    // and the names equal those of the written list.
    read.LoadFromFile(file);
    EXPECT_EQ(names(read), names(list));
    EXPECT_EQ(read.GetItem(0)->Password(), QStringLiteral("Fb-Pass#1"));
}

TEST_F(SavedConnectionsTest, NamesAreUniqueAndTheListStaysWithinMaxCount)
{
    TDBConnectionInfoList list;
    // With no base name given, the driver supplies one, and a three-digit number starting at 001
    // makes it unique.
    EXPECT_EQ(list.GetUniqueDescr(ddFB, QString()), QStringLiteral("Firebird001"));
    EXPECT_EQ(list.GetUniqueDescr(ddMSSQL, QString()), QStringLiteral("Sqlserver001"));
    EXPECT_EQ(TDBConnectionInfoList::GetBaseDescr(ddPGSQL), QStringLiteral("Postgresql"));
    TConnectionAttrs unnamed;
    unnamed.Initialize(grwFireDAC, ddSQLite, dntFile);
    EXPECT_EQ(list.Add(unnamed)->Name(), QStringLiteral("Db001"));
    list.Add(QStringLiteral("DB002"), QString(), QString(), QString(), ddSQLite, dntFile, grwFireDAC);
    // Db001 and DB002 are both taken, the second in other letter case, so the next free number is
    // 3. Names are therefore compared without regard to case.
    EXPECT_EQ(list.GetUniqueDescr(ddUnknown, QString()), QStringLiteral("Db003"));
    EXPECT_EQ(list.GetUniqueDescr(ddUnknown, QStringLiteral("Mine")), QStringLiteral("Mine001"));

    list.Add(QStringLiteral("x"), QString(), QString(), QString(), ddSQLite, dntFile, grwFireDAC);
    // Adding a name that exists in other case removes the old entry and appends the new one.
    // Db001, DB002, x becomes DB002, x, db001, and not a list of four.
    list.Add(QStringLiteral("db001"), QString(), QString(), QString(), ddSQLite, dntFile, grwFireDAC);
    EXPECT_EQ(names(list), (QStringList{QStringLiteral("DB002"), QStringLiteral("x"), QStringLiteral("db001")}));

    // Limits outside 4 to 254 are pulled to the nearer end: 2 reads back as 4 and 1000 as 254,
    // while 4 and 60 stay as they are.
    const struct {
        int set;
        int read;
    } clamps[] = {{2, 4}, {1000, 254}, {60, 60}, {4, 4}};
    for (const auto &c : clamps) {
        TDBConnectionInfoList l;
        l.SetMaxCount(c.set);
        EXPECT_EQ(l.MaxCount(), c.read);
    }

    TDBConnectionInfoList full;
    // Adding e0 to e60 makes 61 entries, one above the limit of 60, so e0 is dropped from the
    // front and e1 becomes the first.
    for (int i = 0; i < 61; ++i)
        full.Add(QStringLiteral("e%1").arg(i), QString(), QString(), QString(), ddSQLite, dntFile, grwFireDAC);
    EXPECT_EQ(full.Count(), 60);
    EXPECT_EQ(full.GetItem(0)->Name(), QStringLiteral("e1")); // the oldest went
    // The selection is put beyond the coming limit on purpose. Shrinking to 10 keeps e1 to e10 and
    // cuts from the end, so index 55 no longer exists and moves to the last entry, 9.
    full.SetItemIndex(55);
    full.SetMaxCount(10);
    EXPECT_EQ(full.Count(), 10);
    EXPECT_EQ(full.GetItem(9)->Name(), QStringLiteral("e10")); // the newest went
    EXPECT_EQ(full.ItemIndex(), 9);
    // Any negative index is stored as -1, meaning no selection. The example uses -5 to show that
    // the value itself is not kept.
    full.SetItemIndex(-5);
    EXPECT_EQ(full.ItemIndex(), -1);

    TDBConnectionInfoList twice;
    // Both inserts go to position 0, so the MySQL entry pushes the SQLite one to position 1.
    // IndexOfName then finds the later of the two equal names, again ignoring case.
    twice.Insert(0, QStringLiteral("same"), QString(), QString(), QString(), ddSQLite, dntFile, grwFireDAC);
    twice.Insert(0, QStringLiteral("same"), QString(), QString(), QString(), ddMYSQL, dntAlias, grwFireDAC);
    EXPECT_EQ(twice.Count(), 2); // inserting does not replace
    EXPECT_EQ(twice.IndexOfName(QStringLiteral("SAME")), 1);
    EXPECT_EQ(twice.GetItem(1)->DBDriver(), ddSQLite);
    EXPECT_TRUE(twice.AliasExists(QStringLiteral("same")));
    EXPECT_FALSE(twice.AliasExists(QStringLiteral("other")));
}

TEST_F(SavedConnectionsTest, SwapAndMoveKeepTheItemObjects)
{
    TDBConnectionInfoList list;
    for (const char *n : {"a", "b", "c", "d"})
        list.Add(QString::fromLatin1(n), QString(), QString(), QString(), ddSQLite, dntFile, grwFireDAC);
    // The pointer is taken before the swap and compared afterwards: slot 0 must still be the same
    // object although its name is now "d". Swapping exchanges what the entries hold, so a pointer
    // into the list stays with its position.
    TDBConnectionInfo *first = list.GetItem(0);
    list.SwapItems(0, 3);
    EXPECT_EQ(names(list),
              (QStringList{QStringLiteral("d"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a")}));
    EXPECT_EQ(list.GetItem(0), first);
    // The target is the index the entry has after the move. From d, b, c, a, moving 0 to 2 gives
    // b, c, d, a, with "d" at index 2.
    list.MoveItem(0, 2);
    EXPECT_EQ(names(list), (QStringList{"b", "c", "d", "a"}));
    list.MoveItem(3, 0);
    EXPECT_EQ(names(list), (QStringList{"a", "b", "c", "d"}));
    // A target past the end means the last position, so "b" goes to the end. An index below zero
    // in SwapItems, in contrast, leaves the order unchanged.
    list.MoveItem(1, 99);
    EXPECT_EQ(names(list), (QStringList{"a", "c", "d", "b"}));
    list.SwapItems(-3, 1);
    EXPECT_EQ(names(list), (QStringList{"a", "c", "d", "b"}));
}

TEST_F(SavedConnectionsTest, ConnectionStringCredentialsMoveIntoTheirAttributes)
{
    TDBConnectionInfoList list;
    // The user name and password appear twice, as arguments and inside the string, and the
    // string's password is quoted because it contains a semicolon. The argument "given" wins, and
    // "p;w" must be cut out of the string whole.
    TDBConnectionInfo *e = list.Add(QStringLiteral("ado"), QStringLiteral("joe"), QStringLiteral("given"),
                                    QStringLiteral("Provider=SQLOLEDB;User ID='joe';Password=\"p;w\";Data Source=s"),
                                    ddMSSQL, dntConString, grwADO);
    EXPECT_EQ(e->User_Name(), QStringLiteral("joe"));
    EXPECT_EQ(e->Password(), QStringLiteral("given"));
    EXPECT_EQ(e->TempPassword, QStringLiteral("given"));
    EXPECT_FALSE(e->ConnectionString().contains(QStringLiteral("p;w")));
    // The user name stays in the connection string, but the password does not: it is held by the
    // entry alone.
    EXPECT_EQ(GetConnectionStringUserId(e->ConnectionString()), QStringLiteral("joe"));
    EXPECT_EQ(GetConnectionStringPassword(e->ConnectionString()), QString());
    EXPECT_EQ(e->DBKind(), dntConString);

    // The semicolon here must not end the value. Written into the string the name has to be
    // quoted, so that it reads back whole and Data Source keeps its value "s".
    e->SetUser_Name(QStringLiteral("ann;Data Source=evil"));
    EXPECT_EQ(GetConnectionStringUserId(e->ConnectionString()), QStringLiteral("ann;Data Source=evil"));
    EXPECT_EQ(GetConnectionStringValue(e->ConnectionString(), QStringLiteral("Data Source=")), QStringLiteral("s"));

    e->SetName(QStringLiteral("renamed"));
    EXPECT_FALSE(e->Temporary());
    e->SetTemporary(true);
    EXPECT_TRUE(e->Temporary());
    EXPECT_FALSE(e->ReadOnly());
    e->ConnectionAttrs()->SetParamValue(cprReadOnly, QStringLiteral("true"));
    EXPECT_FALSE(e->ReadOnly()); // exact "True" only
    e->ConnectionAttrs()->SetParamValue(cprReadOnly, QStringLiteral("True"));
    EXPECT_TRUE(e->ReadOnly());

    e->SetTransactionSupport(true);
    e->UseDDLTransactions = true;
    // Switching transaction support off also clears UseDDLTransactions, since the second option
    // makes no sense without the first.
    e->SetTransactionSupport(false);
    EXPECT_FALSE(e->UseDDLTransactions);

    list.ClearPasswords();
    EXPECT_EQ(e->Password(), QString());
}

TEST_F(SavedConnectionsTest, ListsOfNamesFilesFoldersAndValues)
{
    QTemporaryDir dir;
    TDBConnectionInfoList list;
    // The server is set only for a non-empty argument, so entries without one keep what the
    // template gave them.
    const auto add = [&](const char *name, TDBDrv d, TDbEngine e, TDbKind k, const QString &db, const char *server) {
        TDBConnectionInfo *i = list.Add(QString::fromLatin1(name), QString(), QString(), QString(), d, k, e);
        i->ConnectionAttrs()->SetParamValue(cprDatabase, db);
        if (*server)
            i->ConnectionAttrs()->SetParamValue(cprServer, QString::fromLatin1(server));
    };
    add("one", ddSQLite, grwFireDAC, dntFile, QStringLiteral("/d/one.sqlite"), "");
    add("two", ddFB, grwFireDAC, dntFile, QStringLiteral("/d/two.fdb"), "h1");
    add("three", ddFB, grwFireDAC, dntFile, QStringLiteral("/d/two.fdb"), "H1");
    add("four", ddDBASE, grwADO, dntFolder, dir.path(), "");
    add("five", ddPGSQL, grwFireDAC, dntAlias, QStringLiteral("sales"), "h2");

    TStringList out;
    list.GetAliasList(out, true);
    // Names come out last entry first. The object beside each name carries the entry's index in
    // the connection list, so "five" at the top has 4.
    EXPECT_EQ(out.ToStringList(), (QStringList{"five", "four", "three", "two", "one"}));
    EXPECT_EQ(quintptr(out.Objects(0)), 4u);
    // The same out is passed to each call, and the names of the previous call are gone afterwards,
    // so each method clears it first. "h1" and "H1" count as one server.
    list.GetParamList(cprServer, out);
    EXPECT_EQ(out.ToStringList(), (QStringList{"h1", "h2"}));
    list.GetParamList(ddPGSQL, cprServer, out);
    EXPECT_EQ(out.ToStringList(), QStringList{"h2"});
    list.GetFolderList(out);
    EXPECT_EQ(out.ToStringList(), QStringList{dir.path()});
    // Two entries share /d/two.fdb, and the path is listed once.
    list.GetFileList(QStringLiteral("*.fdb"), false, out);
    EXPECT_EQ(out.ToStringList(), QStringList{"/d/two.fdb"});
    // An empty mask lets every file entry through, last entry first. The folder entry "four" and
    // the alias entry "five" are left out, as their database value is not a file.
    list.GetFileList(QString(), true, out);
    EXPECT_EQ(out.ToStringList(), (QStringList{"/d/two.fdb", "/d/one.sqlite"}));
    list.GetFileList(ddSQLite, out);
    EXPECT_EQ(out.ToStringList(), QStringList{"/d/one.sqlite"});
    // The one ADO entry is a folder, so the list is empty, which also shows that the path from the
    // call before was removed.
    list.GetFileList(grwADO, out);
    EXPECT_EQ(out.ToStringList(), QStringList{});
}

TEST_F(SavedConnectionsTest, FindByAttrsLooseAndStrict)
{
    TDBConnectionInfoList list;
    const auto add = [&](const char *name, TDBDrv d, const char *server, const char *db, const char *user) {
        TDBConnectionInfo *i = list.Add(QString::fromLatin1(name), QString::fromLatin1(user), QStringLiteral("pw"),
                                        QString(), d, dntAlias, grwFireDAC);
        i->ConnectionAttrs()->SetParamValue(cprServer, QString::fromLatin1(server));
        i->ConnectionAttrs()->SetParamValue(cprDatabase, QString::fromLatin1(db));
    };
    add("pg", ddPGSQL, "h", "/Data/Sales", "app");
    add("fb", ddFB, "h", "/data/sales.fdb", "sysdba");
    add("fb2", ddFB, "h", "/data/sales.fdb", "other");
    add("doc", ddMYSQL, "d", "/shared", "");
    list.GetItem(3)->ConnectionAttrs()->SetOrigin(coDocument);
    QObject live;
    // Only entry 1 has a live connection object, so the search must return it for that entry and
    // null for other matches.
    list.GetItem(1)->ConnectionObjects()->SetConnection(&live);

    const auto given = [](const char *name, TDBDrv d, const char *server, const char *db, const char *user) {
        auto attrs = std::make_unique<TConnectionAttrs>();
        attrs->Initialize(grwFireDAC, d, dntAlias);
        attrs->SetParamValue(cprName, QString::fromLatin1(name));
        attrs->SetParamValue(cprDbKind, QStringLiteral("Alias"));
        attrs->SetParamValue(cprServer, QString::fromLatin1(server));
        attrs->SetParamValue(cprDatabase, QString::fromLatin1(db));
        attrs->SetParamValue(cprUserName, QString::fromLatin1(user));
        // Every stored password is "pw", so a match with "different" proves that passwords play no
        // part in the search.
        attrs->SetParamValue(cprPassword, QStringLiteral("different"));
        return attrs;
    };
    // Each row gives the wanted attributes, strict, checkName and the expected index. Entries 1
    // and 2 share server and file, so without a user the later one is returned, and with SYSDBA
    // entry 1. A known name is enough by itself: "PG" finds entry 0 although driver, server and
    // database all differ.
    const struct {
        std::unique_ptr<TConnectionAttrs> attrs;
        bool strict;
        bool checkName;
        int expected;
    } cases[] = {
        {given("", ddPGSQL, "h", "/data/sales", ""), false, false, 0},        // path in other case
        {given("", ddPGSQL, "other", "/data/sales", ""), false, false, -1},   // server differs
        {given("", ddFB, "h", "/data/sales.fdb", ""), false, false, 2},       // the last match wins
        {given("", ddFB, "h", "/data/sales.fdb", "SYSDBA"), false, false, 1}, // user narrows
        {given("PG", ddMYSQL, "x", "y", ""), false, false, 0},                // the name alone decides
        {given("nobody", ddPGSQL, "h", "/Data/Sales", ""), false, true, -1},  // CheckName: only the name
        {given("nobody", ddPGSQL, "h", "/Data/Sales", ""), false, false, 0},
        {given("nobody", ddPGSQL, "h", "/Data/Sales", "app"), true, true, -1},
        {given("nobody", ddPGSQL, "h", "/Data/Sales", "app"), true, false, 0}, // passwords never compared
        {given("pg", ddPGSQL, "h", "/data/sales", "app"), true, false, 0},     // letter case is ignored
        {given("fb", ddFB, "h", "/data/sales.fdb", "sysdba"), true, true, 1},
        {given("mine", ddMYSQL, "d", "/shared", ""), false, false, -1}, // a document's entry lends no name
        {given("", ddMYSQL, "d", "/shared", ""), false, false, 3},
        {given("DOC", ddMYSQL, "d", "/shared", ""), false, false, 3},
    };
    for (size_t n = 0; n < std::size(cases); ++n) {
        const auto &c = cases[n];
        // The results start with values that no search could produce, so the checks show what was
        // written. A miss sets info to null and index to -1 but leaves ref as it was. The pointers
        // made from 1 are only compared, never followed.
        TDBConnectionInfo *info = reinterpret_cast<TDBConnectionInfo *>(1);
        int index = 99;
        QObject *ref = reinterpret_cast<QObject *>(1);
        list.FindByAttrs(*c.attrs, c.strict, c.checkName, info, index, ref);
        EXPECT_EQ(index, c.expected) << "case " << n;
        if (c.expected < 0) {
            EXPECT_EQ(info, nullptr);
            EXPECT_EQ(ref, reinterpret_cast<QObject *>(1)) << "case " << n;
        } else {
            EXPECT_EQ(info, list.GetItem(c.expected));
            EXPECT_EQ(ref, c.expected == 1 ? &live : nullptr) << "case " << n;
        }
    }
}

namespace {

// The list's stream as a program wrote it before entries carried their
// origin: the property taken out of the binary form (its name as a short
// string, then the Boolean's value type).
QByteArray withoutOriginMarks(QByteArray bytes)
{
    // Both Boolean values have their own type byte, so both patterns are removed. The leading 0c
    // is the length of "FromDocument", 12. The literal is split after it because F is a hex digit
    // and would otherwise be read as part of the escape.
    for (const char *value : {"\x08", "\x09"})
        bytes.replace(QByteArray("\x0c"
                                 "FromDocument")
                          .append(value),
                      QByteArray());
    return bytes;
}

} // namespace

TEST_F(SavedConnectionsTest, EntriesKeepWhereTheyCameFromAndOlderListsCountAsDocuments)
{
    TDBConnectionInfoList list;
    fillSample(list);
    list.GetItem(1)->ConnectionAttrs()->SetOrigin(coDocument);
    const QByteArray bytes = test::savedBytes(list);

    TDBConnectionInfoList read;
    test::loadBytes(read, bytes);
    ASSERT_EQ(read.Count(), 3);
    EXPECT_FALSE(read.GetItem(0)->FromDocument());
    EXPECT_TRUE(read.GetItem(1)->FromDocument());
    EXPECT_FALSE(read.GetItem(2)->FromDocument());
    EXPECT_EQ(read.GetItem(0)->Password(), QStringLiteral("Fb-Pass#1"));

    // Written before the mark: nothing tells what a template registered.
    const QByteArray older = withoutOriginMarks(bytes);
    // Makes sure the mark was really found and removed. Without this, a changed stream layout
    // would leave the bytes as they were and the checks below would test the wrong thing.
    ASSERT_NE(older, bytes);
    TDBConnectionInfoList fromOlder;
    test::loadBytes(fromOlder, older);
    ASSERT_EQ(fromOlder.Count(), 3);
    for (int i = 0; i < fromOlder.Count(); ++i)
        EXPECT_TRUE(fromOlder.GetItem(i)->FromDocument()) << i;
    // The password still opens with the mark removed, so the origin is not among the values its
    // seal depends on.
    EXPECT_EQ(fromOlder.GetItem(0)->Password(), QStringLiteral("Fb-Pass#1"));

    // A copy of an entry's description is checked as the entry is.
    TConnectionAttrs copy;
    copy.Assign(fromOlder.GetItem(1)->ConnectionAttrs());
    EXPECT_EQ(copy.Origin(), coDocument);
}

TEST_F(SavedConnectionsTest, PasswordsAreSealedWithTheirEntryAndOlderFormsWaitForTheOwner)
{
    TDBConnectionInfoList list;
    fillSample(list);
    TDBConnectionInfo *stock = list.GetItem(1);
    // Filled by the template when read back, so sealed against the value
    // as written.
    stock->ConnectionAttrs()->SetParamValue(cprPort, QString());
    const QByteArray bytes = test::savedBytes(list);
    // A new save writes only the $tbx2$ form; the other prefix must not appear for any entry.
    EXPECT_TRUE(bytes.contains("$tbx2$"));
    EXPECT_FALSE(bytes.contains("$tbx1$"));
    TDBConnectionInfoList read;
    test::loadBytes(read, bytes);
    EXPECT_EQ(read.GetItem(1)->Password(), QStringLiteral("pg;pass=x"));
    EXPECT_EQ(read.GetItem(1)->TempPassword, QStringLiteral("pg;pass=x"));

    // The server of an entry changed in the file: its password is refused.
    QByteArray moved = bytes;
    // The replacement has the same length, ten characters, so the length stored before the string
    // stays right. The stream still parses and only the seal can notice the change.
    moved.replace("db.example", "ev.example");
    TDBConnectionInfoList changed;
    test::loadBytes(changed, moved);
    EXPECT_EQ(changed.GetItem(1)->Password(), QString());
    // The state tells a refused password from one that was never set, as both read as empty.
    // Refusal concerns a single entry: entry 0 still opens.
    EXPECT_EQ(changed.GetItem(1)->ConnectionAttrs()->PasswordState(), spsRefused);
    EXPECT_EQ(changed.GetItem(0)->Password(), QStringLiteral("Fb-Pass#1"));

    // A password of the older form is held until the owner of the file
    // says the list is hers; it survives a save in between.
    TDBConnectionInfoList older;
    fillSample(older);
    const QString olderForm = older.GetItem(0)->ConnectionAttrs()->AttrByParam(cprPassword)->StoredValue();
    TDBConnectionInfoList held;
    // Builds by hand what loading an older file would give: name, user and driver as in the
    // sample, with the stored form placed under cprPassKey. The call to
    // PreparePasswordAfterDeSerializing then does the step that follows reading.
    held.Add(QStringLiteral("Sales"), QStringLiteral("sysdba"), QString(), QString(), ddFB, dntFile, grwFireDAC)
        ->ConnectionAttrs()
        ->SetParamValue(cprPassKey, olderForm);
    held.GetItem(0)->ConnectionAttrs()->PreparePasswordAfterDeSerializing();
    EXPECT_EQ(held.GetItem(0)->Password(), QString());
    TDBConnectionInfoList again;
    // A held password reads as empty, so saving could easily lose it. The round trip here and the
    // release after it show that the stored form was carried along.
    test::loadBytes(again, test::savedBytes(held));
    EXPECT_EQ(again.GetItem(0)->Password(), QString());
    again.ReleasePasswordHolds();
    EXPECT_EQ(again.GetItem(0)->Password(), QStringLiteral("Fb-Pass#1"));
    EXPECT_EQ(again.GetItem(0)->TempPassword, QStringLiteral("Fb-Pass#1"));
}
