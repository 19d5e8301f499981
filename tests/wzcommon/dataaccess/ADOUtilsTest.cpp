/*
 * Checks the helpers that take apart, build and classify ADO connection strings, mostly through
 * tables of cases whose loops name the failing row with SCOPED_TRACE. Expected strings are
 * compared exactly, so key order, quoting and the closing semicolon are part of what is pinned
 * down. Provider versions and ISAM formats come from a registry shared by the whole process, so
 * tests that depend on it install their own through a guard object, and tests that depend on ODBC
 * drivers create a private ODBC configuration first. Where an answer depends on a file being
 * there, the test creates one in a temporary folder.
 */
#include "wzcommon/dataaccess/wzADOUtils.h"

#include "platform/data/AdoConnection.h"
#include "platform/data/AdoConnectionString.h"
#include "platform/data/AdoTranslator.h"

#include "OdbcTestSupport.h"
#include "QStringPrinting.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tabulix;

namespace {

// Copies the list into a type that EXPECT_EQ can compare in one go, so a wrong order, a missing
// entry and an extra entry all fail the same check.
QStringList toList(const TStrings &list)
{
    QStringList out;
    for (qsizetype i = 0; i < list.Count(); ++i)
        out << list[i];
    return out;
}

// Installs a provider registry for one test and puts the previous one back.
class ScopedRegistry {
public:
    // SetAdoProviderRegistry returns the registry it replaces, so this one call both installs the
    // new one and saves the old one. Guards that overlap must end in reverse order, which block
    // scope ensures; otherwise an outer registry would be put back too early.
    explicit ScopedRegistry(const TAdoProviderRegistry &r) : m_previous(SetAdoProviderRegistry(r)) {}
    ~ScopedRegistry() { SetAdoProviderRegistry(m_previous); }

private:
    TAdoProviderRegistry m_previous;
};

// A sample machine whose entries are unsorted and mixed with names that are not versions, so the
// lookups have to filter and order them. Several tests rely on these exact contents, so a changed
// entry also changes expected names, orders and counts elsewhere.
TAdoProviderRegistry officeMachine()
{
    TAdoProviderRegistry r;
    r.DataAccessVersion = QStringLiteral("6.1.7601");
    r.JetVersions = {QStringLiteral("3.5"), QStringLiteral("4.0")};
    // Formats are stored per engine version, and Jet 3.5 has none here. The six names are counted
    // in the registry test, and "Lotus WK3" appears in this list but not in the ACE one, which
    // exercises the fallback from ACE to Jet.
    r.JetIsamFormats[QStringLiteral("4.0")] = {QStringLiteral("dBase 5.0"), QStringLiteral("dBase IV"),
                                               QStringLiteral("Excel 8.0"), QStringLiteral("HTML Import"),
                                               QStringLiteral("Lotus WK3"), QStringLiteral("Text")};
    // "Common" and "x.1" must be skipped: compared as plain text, both would rank above "16.0".
    // Version 12.0 is left out here although the version list is still expected to contain it.
    r.AceVersions = {QStringLiteral("15.0"), QStringLiteral("16.0"), QStringLiteral("Common"), QStringLiteral("x.1")};
    // "Excel 8.0" and "Excel 14.0" are both present because text order and number order disagree
    // about which comes last. "Excelsior" and "HTML Export" are near misses that a loose prefix
    // match would pick up.
    r.AceIsamFormats[QStringLiteral("16.0")] = {
        QStringLiteral("Excel 12.0"),   QStringLiteral("Excel 12.0 Xml"), QStringLiteral("Excel 8.0"),
        QStringLiteral("Excel 14.0"),   QStringLiteral("Excelsior"),      QStringLiteral("HTML Export"),
        QStringLiteral("HTML Import"),  QStringLiteral("dBase IV"),       QStringLiteral("Text")};
    // The expected list is "4.0", "3.5": the leading "v" goes, "v4.0.8876" is cut to its first two
    // parts, and "Tools" is dropped.
    r.SqlCeVersions = {QStringLiteral("v3.5"), QStringLiteral("v4.0.8876"), QStringLiteral("Tools")};
    return r;
}

// Creates a one-byte file and returns its path. The QFile closes when the function returns, so the
// file is complete on disk before a caller uses it; its content plays no part in the tests.
QString tempFile(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("x");
    return path;
}

} // namespace

// Runs both readers on the same input to show where they differ: one undoes the quoting and the
// other returns the text as it was written. With Password="a;b""c" the first gives a;b"c and the
// second keeps the outer quotes and the doubled one. Both ignore the case of the key, return an
// empty string for an absent key, and look inside a quoted Extended Properties value.
TEST(ADOUtils, KeyValues)
{
    struct Case {
        const char *cs;
        const char *key;
        const char *value; // GetConnectionStringValue
        const char *raw;   // ExtractConnectionStringItem
    } cases[] = {
        {"Driver={X};DBQ=/data/a.mdb;", "DBQ=", "/data/a.mdb", "/data/a.mdb"},
        {"Driver={X};DBQ=/data/a.mdb;", "dbq=", "/data/a.mdb", "/data/a.mdb"},
        {"Driver={X};DBQ=/data/a.mdb;", "UID=", "", ""},
        // a final value without ";" is still the value
        {"DSN=Sales", "DSN=", "Sales", "Sales"},
        // a key is an item's name, not any text that ends the same way
        {"GUID=abc;UID=bob;", "UID=", "bob", "bob"},
        {"Provider=X;Password=\"a;b\"\"c\";User ID=u;", "Password=", "a;b\"c", "\"a;b\"\"c\""},
        {"DSN=s;PWD={p;}}q};", "PWD=", "p;}q", "{p;}}q}"},
        {"Provider=MSDASQL;Extended Properties=\"DSN=Sales;UID=ann\";", "DSN=", "Sales", "Sales"},
        {"Provider=MSDASQL;Extended Properties=\"DSN=Sales;UID=ann\";", "UID=", "ann", "ann"},
        {"DSN=s;DB=/a/b.fdb;", ";DB=", "/a/b.fdb", "/a/b.fdb"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.cs) + " / " + c.key);
        EXPECT_EQ(GetConnectionStringValue(QString::fromUtf8(c.cs), QString::fromUtf8(c.key)), QString::fromUtf8(c.value));
        EXPECT_EQ(ExtractConnectionStringItem(QString::fromUtf8(c.cs), QString::fromUtf8(c.key)), QString::fromUtf8(c.raw));
    }
    // The long key wins over the short one even when it comes later in the string: "User ID" gives
    // u2 although UID=u1 stands first. The short key is used only if the long one is absent, and
    // passwords follow the same rule.
    EXPECT_EQ(ExtractUserId(QStringLiteral("UID=u1;User ID=u2;")), QStringLiteral("u2"));
    EXPECT_EQ(ExtractUserId(QStringLiteral("DSN=x;UID=u1;")), QStringLiteral("u1"));
    EXPECT_EQ(ExtractPassword(QStringLiteral("PWD=p1;Password=p2;")), QStringLiteral("p2"));
    EXPECT_EQ(ExtractPassword(QStringLiteral("DSN=x;PWD=p1")), QStringLiteral("p1"));
}

// The presence of a provider that is not the ODBC bridge decides both key names and quoting. ODBC
// strings get UID and PWD in braces with "}" doubled, so se;cr}et becomes {se;cr}}et}. OLE DB
// strings get USER ID and PASSWORD in double quotes with the quote doubled, so p"w becomes "p""w".
TEST(ADOUtils, CredentialsAreWrittenQuoted)
{
    struct Case {
        const char *cs;
        const char *user;
        const char *password;
        // A cleared flag means the key is not written at all. A set flag with an empty value still
        // acts on an existing key: UID=old becomes "UID=" and keeps its place.
        bool setPassword, setUser;
        const char *want;
    } cases[] = {
        {"", "u", "p", true, true, ""},
        {"DSN=Sales", "bob", "", false, true, "DSN=Sales;UID={bob};"},
        {"DSN=Sales;", "bob", "se;cr}et", true, true, "DSN=Sales;UID={bob};PWD={se;cr}}et};"},
        {"Provider=SQLOLEDB;Data Source=srv;", "sa", "p\"w", true, true,
         "Provider=SQLOLEDB;Data Source=srv;USER ID=\"sa\";PASSWORD=\"p\"\"w\";"},
        // an existing key keeps its place and gets the new value
        {"Driver={PostgreSQL ANSI};UID=old;PWD=x;Server=h;", "new", "y", true, true,
         "Driver={PostgreSQL ANSI};UID={new};PWD={y};Server=h;"},
        {"DSN=a;UID=old;", "", "", false, true, "DSN=a;UID=;"},
        // Access without a workgroup file: no user, the database password key
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/a.mdb", "u", "pw", true, true,
         "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/a.mdb;Jet OLEDB:Database Password=\"pw\";"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/a.mdb;Jet OLEDB:System database=/d/s.mdw;", "u", "pw",
         true, true,
         "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/a.mdb;Jet OLEDB:System database=/d/s.mdw;USER ID=\"u\";"
         "PASSWORD=\"pw\";"},
        // a string ending in a quote gets the keys inside the quoted value
        {"Provider=MSDASQL;Extended Properties=\"DSN=x;\"", "u", "", false, true,
         "Provider=MSDASQL;Extended Properties=\"DSN=x;UID={u};\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cs);
        QString result;
        SetConnectionStringCredentials(QString::fromUtf8(c.cs), QString::fromUtf8(c.user), QString::fromUtf8(c.password),
                                       result, c.setPassword, c.setUser);
        EXPECT_EQ(result, QString::fromUtf8(c.want));
        // Reads the password back to prove that the quoting can be undone. Rows without a written
        // password have nothing to read, and neither does the row with an empty input string,
        // which stays empty. Rows mentioning "Jet OLEDB" are left out because the database
        // password sits under a key that ExtractPassword is not asked about here.
        if (c.setPassword && *c.password && *c.want && !QString::fromUtf8(c.want).contains(QLatin1String("Jet OLEDB"))) {
            EXPECT_EQ(ExtractPassword(result), QString::fromUtf8(c.password));
        }
    }
    QString result;
    // A line break in a value is refused with an exception instead of being quoted, so the text
    // after it cannot turn into an item of its own.
    EXPECT_THROW(SetConnectionStringCredentials(QStringLiteral("DSN=a;"), QStringLiteral("u"),
                                                QStringLiteral("p\r\nDSN=b"), result, true, true),
                 EConvertError);
}

// Removal matches whole item names without regard to case and takes out every occurrence. PASSWORD
// therefore leaves "Jet OLEDB:Database Password" alone, and UID does not touch GUID. A braced
// value goes as one piece: in PWD={x;PWD=y} the inner semicolon does not end the item, so no
// "PWD=y}" is left behind.
TEST(ADOUtils, KeyRemovalLeavesNoPassword)
{
    struct Case {
        const char *key;
        const char *cs;
        bool removed;
        const char *want;
    } cases[] = {
        {"PWD", "DSN=a;UID=u;PWD={x;PWD=y};Server=s;", true, "DSN=a;UID=u;Server=s;"},
        {"PASSWORD", "Provider=P;Jet OLEDB:Database Password=j;Data Source=f;", false,
         "Provider=P;Jet OLEDB:Database Password=j;Data Source=f;"},
        {"password", "Password=a;Provider=P;Password=b", true, "Provider=P;"},
        {"UID", "GUID=1;", false, "GUID=1;"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cs);
        // The helper edits its argument in place, so each row works on its own copy. The return
        // value tells whether anything was removed; when it is false the string must be unchanged.
        QString cs = QString::fromUtf8(c.cs);
        EXPECT_EQ(RemoveConnectionStringKey(QString::fromUtf8(c.key), cs), c.removed);
        EXPECT_EQ(cs, QString::fromUtf8(c.want));
    }
    // Unlike the removal of a single key, this covers the different password keys in one call,
    // including a PWD nested in the quoted Extended Properties. The user name stays, and the
    // nested string keeps its quotes.
    EXPECT_EQ(RemoveConnectionStringPasswords(
                  QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=a.accdb;Jet OLEDB:Database Password=\"j\";"
                                 "User ID=u;Password=\"p\";Extended Properties=\"DSN=x;PWD={q}\";")),
              QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=a.accdb;User ID=u;Extended Properties=\"DSN=x;\";"));
}

// Maps driver names, provider names, format names and file paths to a database kind. Some names
// contain the mark of more than one kind, so the order of the checks matters: "SQL Server Compact"
// must give ddMSSQLCE and not ddMSSQL, and "Firebird/InterBase(r) driver" must give ddIB while
// "Firebird ODBC" gives ddFB. Text that matches nothing gives ddBdeStd, and so does the bare Jet
// provider name.
TEST(ADOUtils, ProviderToDatabaseKind)
{
    QTemporaryDir dir;
    // The extension is in capitals to show that its case does not matter. The file must really
    // exist: the row for missing.mdb has a known extension too, yet expects ddBdeStd.
    const QString mdb = tempFile(dir, QStringLiteral("orders.MDB"));
    const QString sdf = tempFile(dir, QStringLiteral("local.sdf"));
    struct Case {
        QString text;
        TDBDrv want;
    } cases[] = {
        {QStringLiteral("MariaDB ODBC 3.1 Driver"), ddMYSQL},
        {QStringLiteral("Microsoft.Jet.OLEDB.4.0"), ddBdeStd},
        {QStringLiteral("SQL Server Native Client 11.0"), ddMSSQL},
        {QStringLiteral("SQLNCLI11"), ddMSSQL},
        {QStringLiteral("Microsoft SQL Server Compact 4.0"), ddMSSQLCE},
        {QStringLiteral("Firebird/InterBase(r) driver"), ddIB},
        {QStringLiteral("Firebird ODBC"), ddFB},
        {QStringLiteral("PostgreSQL Unicode"), ddPGSQL},
        {QStringLiteral("OraOLEDB.Oracle"), ddORA},
        {QStringLiteral("Microsoft Access"), ddACCESS},
        {QStringLiteral("Micorosoft Access"), ddACCESS},
        {QStringLiteral("xlsx"), ddExcelXlsx},
        {QStringLiteral("Microsoft Excel Driver (*.xls)"), ddExcel},
        {QStringLiteral("Microsoft Paradox Driver (*.db )"), ddPDOX},
        {QStringLiteral("Microsoft Text Driver (*.txt; *.csv)"), ddTXT},
        {QStringLiteral("text"), ddTXT},
        {QStringLiteral("Microsoft Visual FoxPro Driver"), ddVFoxPro},
        {QStringLiteral("Microsoft dBase Driver (*.dbf)"), ddDBASE},
        {QStringLiteral("dBase IV"), ddDBASE},
        {QStringLiteral("SQLite3"), ddSQLite},
        {QStringLiteral("Teradata"), ddTeradata},
        {QStringLiteral("something else"), ddBdeStd},
        {mdb, ddACCESS},
        {sdf, ddMSSQLCE},
        {dir.filePath(QStringLiteral("missing.mdb")), ddBdeStd},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(GetDbDriverFromProvider(c.text), c.want);
    }
}

// The name can come from several places: the Driver key, a DriverId number, the provider, a format
// item without a key, the Extended Properties, the extension of the data source or the Jet engine
// type. In "HDR=Yes;Excel 8.0" the format is found although it is not the first item. A Jet string
// that names only a folder gives an empty result, since nothing in it tells the format.
TEST(ADOUtils, DriverNameOfAConnectionString)
{
    ScopedRegistry reg(officeMachine());
    struct Case {
        const char *cs;
        const char *want;
    } cases[] = {
        {"Provider=MSDASQL;Driver={Microsoft Text Driver (*.txt; *.csv)};DefaultDir=/d;",
         "Microsoft Text Driver (*.txt; *.csv)"},
        {"DriverId=533;DefaultDir=/d;", "Microsoft dBase Driver (*.dbf)"},
        {"DriverId=538;", "Microsoft Paradox Driver (*.db )"},
        {"DriverId=790;", "Microsoft Excel Driver (*.xls)"},
        {"DriverId=281;", "Microsoft Access Driver (*.mdb)"},
        {"DriverId=27;", "text"},
        {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/d/a.accdb;", "Microsoft Access"},
        {"Provider=OraOLEDB.Oracle;Data Source=orcl;", "Oracle"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Text;DATABASE=/d;", "Text"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d;Extended Properties=\"dBase IV;\";", "dBase IV"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/a.xls;Extended Properties=\"HDR=Yes;Excel 8.0\";",
         "Excel 8.0"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/a.mdb;", "Microsoft Access"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d;Jet OLEDB:Engine Type=\"96\";", "text"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d;", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cs);
        EXPECT_EQ(GetConnectionStringDriverName(QString::fromUtf8(c.cs)), QString::fromUtf8(c.want));
    }
}

TEST(ADOUtils, VersionsAndIsamFormatsFromTheRegistry)
{
    {
        // The inner block ends this guard before the next one is created. With nothing registered,
        // versions are empty strings, the version number is 0, and the list functions return false
        // and add nothing.
        ScopedRegistry empty{TAdoProviderRegistry()};
        TStringList list;
        EXPECT_EQ(GetMdacVersion(), QString());
        EXPECT_EQ(GetMdacVersionNumber(), 0.0);
        EXPECT_EQ(GetJetVersion(), QString());
        EXPECT_EQ(GetAceVersion(), QString());
        EXPECT_FALSE(GetAceVersionList(list));
        EXPECT_FALSE(GetSqlCeVersionList(list));
        EXPECT_EQ(GetISAMFormatName(false, QStringLiteral("Text")), QString());
        EXPECT_EQ(list.Count(), 0);
    }
    ScopedRegistry reg(officeMachine());
    // Only the first two parts of the version count: "6.1.7601" becomes 6.1.
    EXPECT_DOUBLE_EQ(GetMdacVersionNumber(), 6.1);
    EXPECT_EQ(GetJetVersion(), QStringLiteral("4.0"));
    EXPECT_EQ(GetAceVersion(), QStringLiteral("16.0"));
    TStringList aces;
    // The entry put in beforehand shows that GetAceVersionList appends to the caller's list and
    // does not clear it.
    aces.Add(QStringLiteral("kept"));
    EXPECT_TRUE(GetAceVersionList(aces));
    // Version 12.0 comes first even though the registry does not list it, followed by the
    // registered versions from newest to oldest.
    EXPECT_EQ(toList(aces), (QStringList{"kept", "12.0", "16.0", "15.0"}));
    TStringList ce;
    EXPECT_TRUE(GetSqlCeVersionList(ce));
    EXPECT_EQ(toList(ce), (QStringList{"4.0", "3.5"}));

    // The three lookups choose differently from the same formats. The names come in descending
    // text order, so "Excel 8.0" precedes "Excel 14.0"; GetISAMFormatName gives the first of them,
    // while the latest is chosen by number and is "Excel 14.0". For "Lotus" only GetISAMFormatName
    // goes on to the Jet list, so the other two find nothing.
    struct Case {
        const char *base;
        const char *name;   // GetISAMFormatName
        const char *latest; // GetLatestISAMFormatName
        QStringList names;  // GetISAMFormatNames
    } cases[] = {
        // "Excelsior" does not begin with the base name followed by a blank
        {"Excel", "Excel 8.0", "Excel 14.0", {"Excel 8.0", "Excel 14.0", "Excel 12.0 Xml", "Excel 12.0"}},
        {"text", "Text", "Text", {"Text"}},
        {"dBase", "dBase IV", "dBase IV", {"dBase IV"}},
        // only in the Jet list
        {"Lotus", "Lotus WK3", "", {}},
        {"Paradox", "", "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.base);
        const QString base = QString::fromUtf8(c.base);
        EXPECT_EQ(GetISAMFormatName(false, base), QString::fromUtf8(c.name));
        EXPECT_EQ(GetLatestISAMFormatName(false, base), QString::fromUtf8(c.latest));
        TStringList names;
        // The return value must agree with the list: true exactly when at least one name was
        // found.
        EXPECT_EQ(GetISAMFormatNames(false, base, names), !c.names.isEmpty());
        EXPECT_EQ(toList(names), c.names);
    }
    TStringList jet;
    GetISAMFormatList(true, true, jet);
    // Six is the size of the Jet 4.0 list; the ACE list has nine entries, so the count shows which
    // one was read.
    EXPECT_EQ(jet.Count(), 6);

    // Replaces the registry inside the life of the guard above. That guard has already saved the
    // one from before the test, so its destructor still restores the right state.
    SetAdoProviderRegistry([] {
        TAdoProviderRegistry r;
        r.DataAccessVersion = QStringLiteral("x.y");
        return r;
    }());
    // A version that is present but not numeric raises an error, whereas a missing one gives 0.
    EXPECT_THROW(GetMdacVersionNumber(), EConvertError);
}

// German writes a decimal comma, so formatting through the default locale would give "2,8" where
// "2.8" is required. Zero and negative numbers stand for an unknown version and give "?".
TEST(ADOUtils, FormatVersionNumberIgnoresTheLocale)
{
    // A default-constructed QLocale holds the current default, which is shared by the whole
    // process and must be put back at the end. The checks in between use EXPECT and not ASSERT, so
    // a failed one does not skip the restoring line.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatVersionNumber(0), QStringLiteral("?"));
    EXPECT_EQ(FormatVersionNumber(-1), QStringLiteral("?"));
    EXPECT_EQ(FormatVersionNumber(2.8), QStringLiteral("2.8"));
    EXPECT_EQ(FormatVersionNumber(6), QStringLiteral("6"));
    QLocale::setDefault(previous);
}

TEST(ADOUtils, ConnectionStringsForFiles)
{
    test::PrivateOdbcConfig cfg; // no ODBC drivers: the built-in names are used
    ScopedRegistry empty{TAdoProviderRegistry()};
    struct Case {
        const char *file;
        // An empty name lets the file extension decide. "ISAM" asks for an installed ISAM format
        // instead of an ODBC driver; with none registered, both the driver and the string come
        // back empty.
        const char *driverIn;
        // The reported name is a separate result and need not match the Driver item in the string:
        // the .accdb row reports "Microsoft Access", and the .xlsx row reports nothing although it
        // gets a full string.
        const char *driver;
        const char *cs;
        QStringList alternatives;
    } cases[] = {
        {"/data/in/sales.csv", "", "Microsoft Text Driver (*.txt; *.csv)",
         "Provider=MSDASQL;Driver={Microsoft Text Driver (*.txt; *.csv)};DefaultDir=/data/in;", {}},
        {"/data/in/sales.csv", "ISAM", "", "", {}},
        {"/data/db/cust.dbf", "", "Microsoft dBase Driver (*.dbf)",
         "Provider=MSDASQL;Driver={Microsoft dBase Driver (*.dbf)};DefaultDir=/data/db;DriverId=277;", {}},
        {"/data/db/cust.db", "", "Microsoft Paradox Driver (*.db )",
         "Provider=MSDASQL;Driver={Microsoft Paradox Driver (*.db )};DefaultDir=/data/db;DriverId=26;", {}},
        {"/data/a.mdb", "", "Microsoft Access Driver (*.mdb)", "Provider=MSDASQL;Driver={Microsoft Access Driver (*.mdb)};DBQ=/data/a.mdb;",
         {"Provider=MSDASQL;Driver={Microsoft Access Driver (*.mdb, *.accdb)};DBQ=/data/a.mdb;",
          "Provider=Microsoft.Jet.OLEDB.;Data Source=/data/a.mdb;"}},
        {"/data/a.accdb", "", "Microsoft Access",
         "Provider=MSDASQL;Driver={Microsoft Access Driver (*.mdb, *.accdb)};DBQ=/data/a.accdb;",
         {"Provider=MSDASQL;Driver={Microsoft Access Driver (*.mdb, *.accdb)};DBQ=/data/a.accdb;"}},
        {"/data/b.xlsx", "", "", "Provider=MSDASQL;Driver={Microsoft Excel Driver (*.xls, *.xlsx, *.xlsm, *.xlsb)};DBQ=/data/b.xlsx;",
         {"Provider=MSDASQL;Driver={Microsoft Excel Driver (*.xls, *.xlsx, *.xlsm, *.xlsb)};DBQ=/data/b.xlsx;"}},
        {"/data/c.sdf", "", "SQL Server CE", "Provider=Microsoft.SQLSERVER.CE.OLEDB.4.0;Data Source=/data/c.sdf;",
         {"Provider=Microsoft.SQLSERVER.CE.OLEDB.4.0;Data Source=/data/c.sdf;",
          "Provider=Microsoft.SQLSERVER.CE.OLEDB.3.5;Data Source=/data/c.sdf;"}},
        {"/data/v.dbc", "", "Microsoft Visual FoxPro Driver",
         "Provider=MSDASQL;Driver={Microsoft Visual FoxPro Driver};SourceType=DBC;SourceDB=/data/v.dbc;", {}},
        {"/data/notes.doc", "", "", "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.driverIn);
        TStringList alternatives;
        // The driver is read as a request and then overwritten with the result, so it has to be
        // set again for each row.
        QString driver = QString::fromUtf8(c.driverIn), cs, password, user;
        GetConnectionStringForFile(QString::fromUtf8(c.file), &alternatives, driver, cs, password, user);
        EXPECT_EQ(driver, QString::fromUtf8(c.driver));
        EXPECT_EQ(cs, QString::fromUtf8(c.cs));
        EXPECT_EQ(toList(alternatives), c.alternatives);
    }
    // without a list the .sdf and .accdb forms are the provider's own
    QString driver, cs, password, user;
    // A null list is allowed and means that no alternatives are collected; the main string is the
    // same as in the table row for this file.
    GetConnectionStringForFile(QStringLiteral("/data/c.sdf"), nullptr, driver, cs, password, user);
    EXPECT_EQ(cs, QStringLiteral("Provider=Microsoft.SQLSERVER.CE.OLEDB.4.0;Data Source=/data/c.sdf;"));
}

TEST(ADOUtils, ConnectionStringsForFilesWithIsamFormatsAndDrivers)
{
    test::PrivateOdbcConfig cfg;
    // The library files do not exist, which does no harm here: building a string uses the driver
    // names and does not load a driver.
    cfg.write(QStringLiteral("odbcinst.ini"), "[Firebird ODBC]\nDriver=/nonexistent/f.so\n"
                                              "[Interbase 6 Driver]\nDriver=/nonexistent/i.so\n"
                                              "[Plain Text Reader (txt)]\nDriver=/nonexistent/t.so\n");
    ScopedRegistry reg(officeMachine());
    TStringList list;
    QString driver = QStringLiteral("ISAM"), cs, password, user;
    GetConnectionStringForFile(QStringLiteral("/data/in/sales.csv"), &list, driver, cs, password, user);
    EXPECT_EQ(driver, QStringLiteral("Text"));
    EXPECT_EQ(cs, QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Text;DATABASE=/data/in;Extensions=asc,csv,tab,txt;"));
    // The alternatives hold the ODBC string as well as the ISAM one. The request for "ISAM" only
    // decides which of them becomes the main string.
    EXPECT_EQ(toList(list), (QStringList{"Provider=MSDASQL;Driver={Plain Text Reader (txt)};DefaultDir=/data/in;", cs}));

    // The previous call left "Text" in the driver, which would count as a request. Cleared, the
    // same kind of file now gets the installed ODBC driver.
    driver.clear();
    list.Clear();
    GetConnectionStringForFile(QStringLiteral("/data/in/sales.txt"), &list, driver, cs, password, user);
    EXPECT_EQ(driver, QStringLiteral("Plain Text Reader (txt)"));

    // a network path names the server, and the share starts the database path
    driver.clear();
    list.Clear();
    GetConnectionStringForFile(QStringLiteral("\\\\dbhost\\fbdata\\acct\\ledger.fdb"), &list, driver, cs, password, user);
    EXPECT_EQ(driver, QStringLiteral("Firebird ODBC"));
    // The first part of the network path becomes the server and the second the share, so
    // \\dbhost\fbdata\acct\ledger.fdb gives Server=dbhost and
    // Database=dbhost:fbdata:\acct\ledger.fdb. The backslashes after the share are kept.
    EXPECT_EQ(cs, QStringLiteral("Provider=MSDASQL;Driver={Firebird ODBC};Server=dbhost;Database=dbhost:fbdata:\\acct\\ledger.fdb;"));
    EXPECT_EQ(list.Count(), 2);
    driver.clear();
    GetConnectionStringForFile(QStringLiteral("/srv/ledger.gdb"), nullptr, driver, cs, password, user);
    // A path without a server gets "localhost" in both places. The .gdb extension selects the
    // InterBase driver, where .fdb selected the Firebird one.
    EXPECT_EQ(cs, QStringLiteral("Provider=MSDASQL;Driver={Interbase 6 Driver};Server=localhost;Database=localhost:/srv/ledger.gdb;"));

    driver.clear();
    list.Clear();
    GetConnectionStringForFile(QStringLiteral("/data/b.xlsx"), &list, driver, cs, password, user);
    EXPECT_EQ(driver, QStringLiteral("Excel 14.0"));
    // The main string pairs the highest registered ACE version with the latest Excel format. The
    // first alternative differs in both: it uses 12.0, which leads the version list, and "Excel
    // 8.0", the name that GetISAMFormatName gives.
    EXPECT_EQ(cs, QStringLiteral("Provider=Microsoft.ACE.OLEDB.16.0;Excel 14.0;DATABASE=/data/b.xlsx;"));
    EXPECT_EQ(list[0], QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Excel 8.0;DATABASE=/data/b.xlsx;"));

    driver.clear();
    list.Clear();
    GetConnectionStringForFile(QStringLiteral("/data/t.html"), &list, driver, cs, password, user);
    // For HTML the Jet string is the main one, although ACE is registered with the same format;
    // the ACE strings are offered only as alternatives ahead of it.
    EXPECT_EQ(cs, QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;HTML Import;DATABASE=/data/t.html;"));
    // three ACE versions with "HTML Import" ("HTML Export" skipped), then the Jet string
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list[0], QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;HTML Import;DATABASE=/data/t.html;"));
    EXPECT_EQ(list[3], cs);
}

// A path is written so that the string reads back to that same path: a ";"
// or "=" in it cannot add or replace a key.
TEST(ADOUtils, PathsInBuiltStringsReadBackWhole)
{
    test::PrivateOdbcConfig cfg;
    ScopedRegistry reg(officeMachine());
    // Each folder has a character that would break or change an unquoted value, apart from the
    // first, which stays bare. The two styles double different characters: "}" is doubled only
    // within braces, and the double quote only within double quotes. So /data/b}x becomes
    // {/data/b}}x} for ODBC but "/data/b}x" for OLE DB.
    struct Case {
        const char *folder;
        const char *odbcValue;  // after DefaultDir= and DBQ=
        const char *oleDbValue; // after DATABASE= and Data Source=
    } cases[] = {
        {"/data/in", "/data/in", "/data/in"},
        {"/data/a;DefaultDir=/etc", "{/data/a;DefaultDir=/etc}", "\"/data/a;DefaultDir=/etc\""},
        {"/data/b}x", "{/data/b}}x}", "\"/data/b}x\""},
        {"/data/{b", "{/data/{b}", "\"/data/{b\""},
        {"/data/q\"x", "{/data/q\"x}", "\"/data/q\"\"x\""},
        {"/data/k=v", "{/data/k=v}", "\"/data/k=v\""},
        {" lead", "{ lead}", "\" lead\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder);
        const QString folder = QString::fromUtf8(c.folder);
        const QString odbc = QString::fromUtf8(c.odbcValue);
        const QString oleDb = QString::fromUtf8(c.oleDbValue);
        QString driver, cs, password, user;
        GetConnectionStringForFile(folder + QStringLiteral("/sales.csv"), nullptr, driver, cs, password, user);
        EXPECT_EQ(cs, QStringLiteral("Provider=MSDASQL;Driver={Microsoft Text Driver (*.txt; *.csv)};DefaultDir=") + odbc
                          + u';');
        // Feeds the built string to the translator, so the test shows that another reader arrives
        // at the same folder and not just that the text looks as expected.
        TAdoTarget t = TranslateAdoConnectionString(cs);
        EXPECT_EQ(t.Kind, atkTextFolder);
        EXPECT_EQ(t.Folder, folder);

        driver = QStringLiteral("ISAM");
        GetConnectionStringForFile(folder + QStringLiteral("/sales.csv"), nullptr, driver, cs, password, user);
        EXPECT_EQ(cs, QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Text;DATABASE=") + oleDb
                          + QStringLiteral(";Extensions=asc,csv,tab,txt;"));
        t = TranslateAdoConnectionString(cs);
        EXPECT_EQ(t.Kind, atkTextFolder);
        EXPECT_EQ(t.Folder, folder);
        EXPECT_EQ(t.Extensions, (QStringList{"asc", "csv", "tab", "txt"}));

        // a file: DBQ for the ODBC driver, Data Source for the provider
        const QString mdb = folder + QStringLiteral("/a.mdb");
        // The quoting has to enclose the whole path, so the file name goes in before the closing
        // mark: {/data/k=v} loses its last character and becomes {/data/k=v/a.mdb}. Appending the
        // name after the mark would leave it outside the value.
        const QString mdbOdbc = odbc.startsWith(u'{') ? odbc.chopped(1) + QStringLiteral("/a.mdb}") : mdb;
        const QString mdbOleDb = oleDb.startsWith(u'"') ? oleDb.chopped(1) + QStringLiteral("/a.mdb\"") : mdb;
        driver.clear();
        TStringList list;
        GetConnectionStringForFile(mdb, &list, driver, cs, password, user);
        EXPECT_EQ(cs, QStringLiteral("Provider=MSDASQL;Driver={Microsoft Access Driver (*.mdb)};DBQ=") + mdbOdbc + u';');
        EXPECT_EQ(GetConnectionStringValue(cs, QStringLiteral("DBQ=")), mdb);
        EXPECT_TRUE(list.IndexOf(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + mdbOleDb + u';') >= 0)
            << toList(list).join(u'|').toStdString();
        // Every alternative has to lead to the same file. Those written for an OLE DB provider
        // carry the path under Data Source, so they are compared after translation, where it
        // appears under DBQ.
        for (qsizetype i = 0; i < list.Count(); ++i) {
            t = TranslateAdoConnectionString(list[i]);
            EXPECT_EQ(t.DbDrv, ddACCESS);
            EXPECT_EQ(GetConnectionStringValue(t.OdbcString, QStringLiteral("DBQ=")), mdb) << list[i].toStdString();
        }
    }

    QString driver, cs, password, user;
    // Quoting cannot carry a line break, so a path with one is refused, whether it is a line feed
    // or, as in the next check, a lone carriage return.
    EXPECT_THROW(GetConnectionStringForFile(QStringLiteral("/data/a\nb/sales.csv"), nullptr, driver, cs, password, user),
                 EConvertError);
    EXPECT_THROW(OleDbValue(QStringLiteral("a\rb")), EConvertError);
}

TEST(ADOUtils, DataLinkFileRoundTrip)
{
    QTemporaryDir dir;
    const QString udl = dir.filePath(QStringLiteral("sales.udl"));
    // The accented letters make the encoding visible: é is U+00E9 and must be stored as the bytes
    // e9 00.
    const QString cs = QStringLiteral("Provider=MSDASQL;Driver={SQLite3};Database=/d/\u00e9t\u00e9.db;UID=ann;");
    // The blanks added around the string must not reach the file; the expected text below holds it
    // trimmed.
    WriteUdlFile(udl, QStringLiteral("  ") + cs + QStringLiteral(" "));
    QFile f(udl);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString expectedText =
        QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n") + cs + QStringLiteral("\r\n");
    // The file starts with the UTF-16 little-endian byte order mark, and the loop then writes the
    // low byte of each character before the high one. Building the bytes by hand keeps the check
    // independent of the encoder being tested.
    QByteArray expected("\xff\xfe", 2);
    for (const QChar c : expectedText) {
        expected.append(char(c.unicode() & 0xff));
        expected.append(char(c.unicode() >> 8));
    }
    EXPECT_EQ(f.readAll(), expected);
    f.close();

    // A "File Name=" item refers to the data link file, and the readers follow it, the user name
    // lookup included. A missing file gives an empty string, while a string without such an item
    // comes back unchanged.
    const QString ref = QStringLiteral("File Name=") + udl + u';';
    EXPECT_EQ(GetConnectionStringFromUdl(ref), cs);
    EXPECT_EQ(GetConnectionStringUserId(ref), QStringLiteral("ann"));
    EXPECT_EQ(GetConnectionStringFromUdl(QStringLiteral("FILE NAME=") + dir.filePath(QStringLiteral("none.udl"))), QString());
    EXPECT_EQ(GetConnectionStringFromUdl(QStringLiteral("DSN=x;")), QStringLiteral("DSN=x;"));

    QString driver, out, password, user;
    // For a .udl file the result is the string stored in it, not one built around its path; the
    // driver and the user name are then taken from that string.
    GetConnectionStringForFile(udl, nullptr, driver, out, password, user);
    EXPECT_EQ(out, cs);
    EXPECT_EQ(driver, QStringLiteral("SQLite3"));
    EXPECT_EQ(user, QStringLiteral("ann"));

    // a password never reaches the file; a line break cannot be written
    WriteUdlFile(udl, QStringLiteral("DSN=x;UID=u;PWD={p};"));
    EXPECT_EQ(GetConnectionStringFromUdl(ref), QStringLiteral("DSN=x;UID=u;"));
    EXPECT_THROW(WriteUdlFile(udl, QStringLiteral("DSN=x;\r\nPWD=p")), EConvertError);
}

TEST(ADOUtils, DatabasePathSchemaEntriesAndFolderTables)
{
    QTemporaryDir dir;
    const QString mdb = tempFile(dir, QStringLiteral("a.mdb"));
    tempFile(dir, QStringLiteral("cust.dbf"));
    tempFile(dir, QStringLiteral("ORDERS.DBF"));
    tempFile(dir, QStringLiteral("sales.csv"));
    // The path is returned only if it exists, and it may be a file or a folder. The last row has a
    // well-formed DBQ value but expects an empty result.
    struct Case {
        QString cs;
        QString want;
    } cases[] = {
        {QStringLiteral("Driver={X};DBQ=") + mdb + u';', mdb},
        {QStringLiteral("Driver={X};DBQ=") + dir.path() + u';', dir.path()},
        {QStringLiteral("Driver={X};DB=") + dir.path() + QStringLiteral(";DefaultDir=") + dir.path() + u';', dir.path()},
        {QStringLiteral("Driver={X};DBQ=/nonexistent/a.mdb;"), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetConnectionStringDatabasePath(c.cs), c.want) << c.cs.toStdString();

    // The file name and the section name differ in case from what the lookup is given, so
    // "schema.INI" has to be found and [SALES.csv] has to match sales.csv.
    QFile ini(dir.filePath(QStringLiteral("schema.INI")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[SALES.csv]\r\nFormat=CSVDelimited\r\n");
    ini.close();
    EXPECT_TRUE(HasSchemaIniEntry(dir.filePath(QStringLiteral("sales.csv"))));
    EXPECT_FALSE(HasSchemaIniEntry(dir.filePath(QStringLiteral("cust.dbf"))));

    TStringList tables;
    // This entry must be gone afterwards: GetADOTableList replaces the contents of the list,
    // unlike GetAceVersionList, which appends.
    tables.Add(QStringLiteral("old"));
    // Without a connection the tables are the files in the folder that match the pattern. The case
    // of the extension is ignored, and the names are returned without it.
    GetADOTableList(nullptr, QStringLiteral("*.dbf"), dir.path(), QString(), false, tables);
    // Sorted first, so the comparison does not depend on the order in which the folder was read.
    tables.Sort();
    EXPECT_EQ(toList(tables), (QStringList{"cust", "ORDERS"}));
}

TEST(ADOUtils, TablesAndDialectOfAConnection)
{
    QTemporaryDir dir;
    tempFile(dir, QStringLiteral("sales.csv"));
    tempFile(dir, QStringLiteral("archive.TXT"));
    TADOConnection conn;
    conn.SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Text;DATABASE=") + dir.path() + u';');
    EXPECT_FALSE(ADOTableExists(&conn, QStringLiteral("sales.csv"), QString())); // not open
    conn.Open();
    TStringList tables;
    GetADOTableList(&conn, QString(), QString(), QString(), false, tables);
    // Over an open text connection the table names keep their extensions, unlike the folder
    // listing without a connection.
    EXPECT_EQ(toList(tables), (QStringList{"archive.TXT", "sales.csv"}));
    struct Case {
        const char *table;
        bool exists;
    } cases[] = {{"SALES.CSV", true}, {"archive.TXT", true}, {"missing.csv", false}, {"../sales.csv", false}};
    // Names match without regard to case, but only as they appear in the connection's folder:
    // "../sales.csv" is not accepted for the table sales.csv.
    for (const Case &c : cases)
        EXPECT_EQ(ADOTableExists(&conn, QString::fromUtf8(c.table), QString()), c.exists) << c.table;

    // An open connection answers for itself, with no text given. With a null connection the text
    // decides, and it may be a full connection string or just a driver name; if that is empty too,
    // the result is ddBdeStd.
    EXPECT_EQ(GetDbDriverFromADOConnection(&conn, QString()), ddTXT);
    EXPECT_EQ(GetDbDriverFromADOConnection(nullptr, QStringLiteral("Provider=OraOLEDB.Oracle;Data Source=x;")), ddORA);
    EXPECT_EQ(GetDbDriverFromADOConnection(nullptr, QStringLiteral("PostgreSQL Unicode")), ddPGSQL);
    EXPECT_EQ(GetDbDriverFromADOConnection(nullptr, QString()), ddBdeStd);
}
