/*
 * Checks the alias lookup against a small alias file in a temporary directory. The fixture writes
 * the file and registers its name before each test, then clears that name afterwards, because the
 * setting lives outside the fixture. The tests cover finding, naming and creating aliases, and
 * reading their parameters.
 */
#include "wzcommon/dataaccess/wzBDEUtils.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"

#include <QFile>

#include <gtest/gtest.h>
#include <QTemporaryDir>

using namespace tabulix;

namespace {

class BDEUtilsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile f(m_dir.filePath(QStringLiteral("aliases.ini")));
        f.open(QIODevice::WriteOnly);
        f.write("[Shop]\nDRIVER=STANDARD\nPATH=/data/shop\nUSER NAME=clerk\n"
                "[MSAccessDatabase1]\nDRIVER=MSACCESS\nDATABASE NAME=/x/other.mdb\n");
        // Closing flushes the text to disk before the alias code is given the name.
        f.close();
        SetBdeAliasFileName(f.fileName());
    }
    void TearDown() override { SetBdeAliasFileName(QString()); }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(BDEUtilsTest, AliasForFileReusesAndCreates)
{
    TStringList list;
    QString alias;
    GetBdeAliasForFile(QStringLiteral("/Data/Sales.MDB"), &list, alias);
    EXPECT_EQ(alias, QStringLiteral("MSAccessDatabase2")); // 1 is taken by the file
    EXPECT_EQ(list.ToStringList(), QStringList{alias});
    EXPECT_EQ(GetDbAliasDriverName(alias), QStringLiteral("MSACCESS"));

    QString again;
    // Differs from the first path only in letter case, so the entry in the list is reused.
    GetBdeAliasForFile(QStringLiteral("/data/sales.mdb"), &list, again);
    EXPECT_EQ(again, alias);
    EXPECT_EQ(list.Count(), 1);

    QString ib;
    GetBdeAliasForFile(QStringLiteral("/db/emp.fdb"), &list, ib);
    EXPECT_EQ(ib, QStringLiteral("InterBaseDatabase1"));
    EXPECT_EQ(ReadBdeAliasParam(QStringLiteral("username"), ib), QStringLiteral("SYSDBA"));
    EXPECT_EQ(ReadBdeAliasParam(QStringLiteral("server name"), ib), QStringLiteral("/db/emp.fdb"));

    // Without a list every call makes a new alias.
    QString fresh;
    GetBdeAliasForFile(QStringLiteral("/data/sales.mdb"), nullptr, fresh);
    // 1 is in the file and 2 is held by the session, so 3 follows.
    EXPECT_EQ(fresh, QStringLiteral("MSAccessDatabase3"));

    // Session aliases are never written to the alias file.
    ReloadBdeAliases();
    EXPECT_FALSE(IsBdeAlias(alias));
    EXPECT_TRUE(IsBdeAlias(QStringLiteral("shop")));
}

TEST_F(BDEUtilsTest, NamesParamsPathsAndTheAbsentEngine)
{
    const QString base35 = QStringLiteral("A").repeated(35);
    // The base is cut to 29 characters, so that with its digit the name has 30.
    EXPECT_EQ(GetUniqueBdeAliasName(base35), QStringLiteral("A").repeated(29) + QLatin1Char('1'));
    EXPECT_EQ(GetUniqueBdeAliasName(QStringLiteral("Shop")), QStringLiteral("Shop1"));
    // Matches "USER NAME" in the file: neither the space nor letter case counts.
    EXPECT_EQ(ReadBdeAliasParam(QStringLiteral("UserName"), QStringLiteral("SHOP")), QStringLiteral("clerk"));
    EXPECT_EQ(ReadBdeAliasParam(QStringLiteral("LANGDRIVER"), QStringLiteral("Shop")), QString());
    EXPECT_EQ(GetBdeAliasPath(QStringLiteral("shop")), QStringLiteral("/data/shop"));
    // An unknown alias throws, while a missing parameter of a known one reads as empty.
    EXPECT_THROW(GetBdeAliasPath(QStringLiteral("Nowhere")), EInvalidOperation);
    EXPECT_EQ(GetDbAliasDriverName(QStringLiteral("Shop")), QStringLiteral("STANDARD"));
    EXPECT_TRUE(IsBdeStarted());
    EXPECT_EQ(GetBdeDllPath(), QString());
    EXPECT_FALSE(IsBdeVersionAtLeast(4));
    // The literal is split because "\x8E1" would be read as one hex escape.
    EXPECT_EQ(ToOemString(QStringLiteral("Ä1")), QByteArray("\x8E" "1"));
}
