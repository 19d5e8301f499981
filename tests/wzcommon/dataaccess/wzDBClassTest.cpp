/*
 * Checks how a connection list of the older kind is filled, streamed, trimmed and converted to the
 * current kind. Entries go into a TwzDBInfoList, in one test through its binary stream and back,
 * and TDBConnectionInfoList::Assign then turns them into connections described by attributes.
 * Along the way the stored forms are searched for the clear password, while Password() must still
 * return it. The trimming test follows the order of the entries, because it decides which of them
 * are dropped.
 */
#include "wzcommon/dataaccess/wzDBClass.h"

#include "DataAccessTestSupport.h"
#include "platform/classes/StreamForm.h"
#include "platform/rtl/DateTime.h"
#include "tests/support/StreamBytes.h"
#include "wzcommon/foundation/wzMiscUtils.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace tabulix;

namespace {

class LegacyConnectionListTest : public test::TempSettingsTest {};

} // namespace

TEST_F(LegacyConnectionListTest, OlderWorkspaceConvertsWithDuplicatesMergedAndPasswordsProtected)
{
    TwzDBInfoList legacy;
    // The blanks around the path are part of the input, and the file ending matters too: with the
    // same engine, .FDB makes the entry ddFB and .gdb makes it ddIB.
    TwzDBInfo *sales = legacy.AddItem(QStringLiteral(" /data/Sales.FDB "), QString(), QStringLiteral("sysdba"),
                                      QStringLiteral("masterkey"), QString(), dntFile, grwIB);
    TwzSQLListWrapper *history = static_cast<TwzSQLListWrapper *>(sales->SQLLists()->Add());
    history->SQLList()->AddItem(QStringLiteral("select 1 from rdb$database"), 8);
    history->SetFileName(QStringLiteral("/data/sales.sql"));
    // This is the same file as the first entry but for letter case, with another user. The older
    // list keeps both; the conversion is what merges them.
    legacy.AddItem(QStringLiteral("/DATA/sales.fdb"), QString(), QStringLiteral("other"), QStringLiteral("x"),
                   QString(), dntFile, grwIB);
    legacy.AddItem(QStringLiteral("/data/old.gdb"), QString(), QString(), QString(), QString(), dntFile, grwIB);
    // The password occurs in the connection string as well as on its own, so both places have to
    // be clear of it after the conversion.
    legacy.AddItem(QStringLiteral("Provider=SQLOLEDB;Data Source=srv"),
                   QStringLiteral("Provider=SQLOLEDB;User ID=ann;Password=adopw;Data Source=srv"),
                   QStringLiteral("ann"), QStringLiteral("adopw"), QStringLiteral("SQL Server"), dntConString, grwADO);

    EXPECT_EQ(legacy.GetItem(0)->Name(), QStringLiteral("/data/Sales.FDB")); // blanks trimmed
    EXPECT_EQ(legacy.GetItem(0)->DBDrv(), ddFB);
    EXPECT_EQ(legacy.GetItem(2)->DBDrv(), ddIB);
    EXPECT_EQ(legacy.GetItem(3)->DBDrv(), ddMSSQL); // from the provider
    EXPECT_EQ(legacy.GetItem(3)->UserID(), QStringLiteral("ann"));
    EXPECT_EQ(legacy.GetItem(3)->Password(), QStringLiteral("adopw"));

    // The stream keeps the scrambled form, as older workspaces hold it.
    const QByteArray bytes = test::savedBytes(legacy);
    const QString text = ObjectBinaryToText(bytes);
    EXPECT_FALSE(text.contains(QStringLiteral("masterkey")));
    EXPECT_TRUE(text.contains(QStringLiteral("DBDrv = ddFB")));
    EXPECT_TRUE(text.contains(QStringLiteral("BaseType = grwIB")));

    TwzDBInfoList read;
    test::loadBytes(read, bytes);
    // Four entries survive the stream, which shows that the merging has not happened yet at this
    // point.
    ASSERT_EQ(read.Count(), 4);
    EXPECT_EQ(read.GetItem(0)->Password(), QStringLiteral("masterkey"));

    TDBConnectionInfoList list;
    list.Assign(&read);
    // The two spellings of the sales path became one entry, which leaves 3 of the 4.
    ASSERT_EQ(list.Count(), 3);
    const TDBConnectionInfo *c = list.GetItem(0);
    EXPECT_EQ(c->Name(), QStringLiteral("/data/Sales.FDB"));
    EXPECT_EQ(c->User_Name(), QStringLiteral("sysdba")); // the first of the duplicates
    EXPECT_EQ(c->Password(), QStringLiteral("masterkey"));
    EXPECT_FALSE(c->ConnectionAttrs()->AttrByParam(cprPassword)->StoredValue().contains(QStringLiteral("masterkey")));
    // Each attribute ends with a carriage return, and the password is left out entirely, even its
    // name. No character set is listed at this stage either; it appears after the list has been
    // saved and loaded.
    EXPECT_EQ(c->ConnectionAttrs()->AsString(),
              QStringLiteral("DatabaseType=FIREBIRD\rDatabaseEngine=Interbase\rName=/data/Sales.FDB\r"
                             "DatabaseKind=File\rDatabase=/data/Sales.FDB\rUser_Name=sysdba\r"));
    EXPECT_TRUE(c->TransactionSupport());
    EXPECT_TRUE(c->UseDDLTransactions);
    EXPECT_EQ(c->LastAccessed(), 0);
    // The time unit is a day, so 1.0 / 24 allows a difference of one hour.
    EXPECT_NEAR(c->Created(), Now(), 1.0 / 24);
    ASSERT_EQ(c->SQLLists()->Count(), 1);
    const TSQLList *h = c->SQLLists()->GetItem(0)->SQLList();
    EXPECT_EQ(h->FileName(), QStringLiteral("/data/sales.sql"));
    EXPECT_EQ(h->GetItem(0)->Text(), QStringLiteral("select 1 from rdb$database"));
    EXPECT_EQ(h->Count(), 2);

    EXPECT_EQ(list.GetItem(1)->ConnectionAttrs()->AttrByParam(cprPassword), nullptr); // no password, no attribute
    const TDBConnectionInfo *ado = list.GetItem(2);
    // The password is still available from the connection, though its connection string no longer
    // contains it.
    EXPECT_EQ(ado->Password(), QStringLiteral("adopw"));
    EXPECT_FALSE(ado->ConnectionString().contains(QStringLiteral("adopw")));

    // Saved once in the current form, the entries come back templated.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    list.SaveToStream(buffer);
    EXPECT_FALSE(buffer.data().contains("masterkey"));
    // The buffer stands at its end after saving, so it has to be rewound before it is read.
    buffer.seek(0);
    TDBConnectionInfoList reloaded;
    reloaded.LoadFromStream(buffer);
    EXPECT_EQ(reloaded.GetItem(0)->Password(), QStringLiteral("masterkey"));
    EXPECT_EQ(reloaded.GetItem(0)->ConnectionAttrs()->GetParamValue(cprCharSet), QStringLiteral("UTF8"));
}

TEST_F(LegacyConnectionListTest, StoredPasswordPropertyIsTheScrambledForm)
{
    TwzDBInfoList legacy;
    legacy.AddItem(QStringLiteral("db"), QString(), QString(), QStringLiteral("pw"), QString(), dntFile, grwIB);
    // The setter takes text that is already scrambled and replaces the "pw" given before; the
    // conversion must unscramble it and not protect it a second time as it is.
    legacy.GetItem(0)->SetStoredPassword(ScramblePassword(QStringLiteral("from file")));
    TDBConnectionInfoList list;
    list.Assign(&legacy);
    EXPECT_EQ(list.GetItem(0)->Password(), QStringLiteral("from file"));
}

TEST_F(LegacyConnectionListTest, LegacyListTrimsFromTheFront)
{
    TwzDBInfoList legacy;
    for (int i = 0; i < 8; ++i)
        legacy.AddItem(QStringLiteral("db%1").arg(i), QString(), QString(), QString(), QString(), dntFile, grwIB);
    // Adding an entry equal to db3 does not make a ninth. The order becomes db0, db1, db2, db4,
    // db5, db6, db7, db3.
    legacy.AddItem(QStringLiteral("db3"), QString(), QString(), QString(), QString(), dntFile, grwIB);
    EXPECT_EQ(legacy.Count(), 8); // the equal entry moved to the end
    EXPECT_EQ(legacy.GetItem(7)->Name(), QStringLiteral("db3"));
    // A limit of 5 on 8 entries drops the first three, db0 to db2, so db4 leads and db3 stays
    // last.
    legacy.SetMaxCount(5);
    ASSERT_EQ(legacy.Count(), 5);
    EXPECT_EQ(legacy.GetItem(0)->Name(), QStringLiteral("db4"));
    EXPECT_EQ(legacy.IndexOf(*legacy.GetItem(2)), 2);
    // A limit of 1 is raised to 4, the value MaxCount reports. That drops one more entry, db4, and
    // leaves db5 in front.
    legacy.SetMaxCount(1);
    EXPECT_EQ(legacy.MaxCount(), 4);
    EXPECT_EQ(legacy.GetItem(0)->Name(), QStringLiteral("db5"));

    TDBConnectionInfoList list;
    list.Assign(&legacy);
    // The conversion carries the limit over and marks it to be kept.
    EXPECT_EQ(list.MaxCount(), 4);
    EXPECT_TRUE(list.KeepMaxCount);
}
