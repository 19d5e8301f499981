/*
 * Checks the collection of attributes that describes one database connection: its templates,
 * validation, lists, text and XML forms, and the care of its password. Initialize lays out the
 * attributes for an engine, driver and location kind, SetParamValue fills them in or adds others,
 * and the results are read back through the various forms. In memory the password is held in a
 * protected form. For saving, PreparePasswordForSerializing writes it to a separate sealed key
 * attribute, and PreparePasswordAfterDeSerializing has to run after loading to turn that key back
 * into a password.
 */
#include "wzcommon/dataaccess/wzDBConnection.h"

#include "DataAccessTestSupport.h"
#include "platform/classes/PropertyTable.h"
#include "platform/os/SecretStore.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dataaccess/wzADOUtils.h"
#include "wzcommon/dataaccess/wzCrypt.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace tabulix;

namespace {

class ConnectionAttrsTest : public test::TempSettingsTest {};

// One attribute as "Key/flags=value[possible](default){template}", flags r
// required, h hidden, c custom, o read-only.
QString describe(const TConnectionAttrs &attrs)
{
    // Flags come in the fixed order r, h, c, o, and empty parts leave out their brackets. So
    // "Port/r=5432(5432)" is a required port whose value and default are both 5432. The order of
    // the attributes is part of the text and is therefore tested with it.
    QStringList out;
    for (int i = 0; i < attrs.Count(); ++i) {
        const TConnectionAttr *a = attrs.GetItem(i);
        QString s = ConnectionParameterToName(a->Parameter()) + QLatin1Char('/');
        if (a->Required())
            s += QLatin1Char('r');
        if (a->Hidden())
            s += QLatin1Char('h');
        if (a->IsCustom())
            s += QLatin1Char('c');
        if (a->ReadOnly())
            s += QLatin1Char('o');
        s += QLatin1Char('=') + a->Value();
        if (!a->PossibleValues().isEmpty())
            s += QLatin1Char('[') + a->PossibleValues() + QLatin1Char(']');
        if (!a->DefaultValue().isEmpty())
            s += QLatin1Char('(') + a->DefaultValue() + QLatin1Char(')');
        if (!a->ValueTemplate().isEmpty())
            s += QLatin1Char('{') + a->ValueTemplate() + QLatin1Char('}');
        out << s;
    }
    return out.join(QStringLiteral(" | "));
}

// A machine with client libraries in known places.
class ScopedLibraries {
public:
    // SetClientLibraryLookup installs the new functions and returns the ones they replace, which
    // go into m_previous. The three give the Oracle homes, the path of a driver's library and its
    // default file name. Fixed answers make the templates independent of what is installed on the
    // machine.
    ScopedLibraries()
        : m_previous(SetClientLibraryLookup(
            {[] {
                 return QStringList{QStringLiteral("/opt/ora1"), QStringLiteral("/opt/ora2")};
             },
             [](TDBDrv d) -> QString { return QStringLiteral("/lib/") + DBDrvToCode(d); },
             [](TDBDrv d) -> QString { return QStringLiteral("lib") + DBDrvToCode(d) + QStringLiteral(".so"); }}))
    {
    }
    // The lookup is shared by the whole process, so the old one has to be put back or later tests
    // would see these invented paths.
    ~ScopedLibraries() { SetClientLibraryLookup(m_previous); }

private:
    TClientLibraryLookup m_previous;
};

} // namespace

TEST_F(ConnectionAttrsTest, InitializeGivesEachEngineAndDriverItsTemplate)
{
    // Has to live until the loop is done, as Initialize asks the lookup for each template.
    ScopedLibraries libraries;
    const QString head = QStringLiteral("Name/rc= | DatabaseEngine/rhco=FD | ");
    const QString login = QStringLiteral(" | User_Name/= | Password/= | ");
    const QString app = QStringLiteral("ApplicationName/=%AppName% %AppVersion%[%AppName% %AppVersion%]");
    const QString osAuth = QStringLiteral("OSAuthent/r=No[No;Yes](No)");
    const QString semi = QStringLiteral("ScriptSeparator/c=;(;)");
    const QString stringFormat = QStringLiteral("StringFormat/=Choose[Choose;Unicode;ANSI](Choose)");
    // Each row gives the full template for an engine, driver and kind. Oracle is the case with a
    // choice of homes: the value is the first one found and the possible values list them all,
    // while the other drivers with a client library get a single VendorLib path. The script
    // separator also depends on the driver, for instance ^ for ddIB and ddFB, but its default in
    // the template stays a semicolon.
    const struct {
        TDbEngine engine;
        TDBDrv drv;
        TDbKind kind;
        QString expected;
    } cases[] = {
        {grwFireDAC, ddUnknown, dntAlias, head + QStringLiteral("DriverID/rh=ODBC | DataSource/r= | ") + semi},
        {grwFireDAC, ddUnknown, dntFile, head + QStringLiteral("DatabaseType/rco= | ") + semi},
        {grwFireDAC, ddACCESS, dntFile,
         head
             + QStringLiteral("DatabaseType/rco=ACCESS | DriverID/rh=MSAcc | Database/r= | SystemDB/= | "
                              "ReadOnly/=False[False;True](False) | ")
             + stringFormat + QStringLiteral(" | Password/= | ") + semi},
        {grwFireDAC, ddIB, dntFile,
         head
             + QStringLiteral("DatabaseType/rco=INTERBASE | VendorLib/c=/lib/INTERBASE{libINTERBASE.so} | "
                              "DriverID/rh=IB | Server/= | Port/= | Database/r= | CharacterSet/=UTF8")
             + login + QStringLiteral("ScriptSeparator/c=^(;)")},
        {grwFireDAC, ddFB, dntFile,
         head
             + QStringLiteral("DatabaseType/rco=FIREBIRD | VendorLib/c=/lib/FIREBIRD{libFIREBIRD.so} | "
                              "DriverID/rh=FB | Server/= | Port/=3050(3050) | Database/r= | "
                              "Protocol/=TCPIP[Local;TCPIP](TCPIP) | CharacterSet/r=UTF8")
             + login + QStringLiteral("ScriptSeparator/c=^(;)")},
        {grwFireDAC, ddPGSQL, dntAlias,
         head
             + QStringLiteral("DatabaseType/rco=POSTGRESQL | VendorLib/c=/lib/POSTGRESQL{libPOSTGRESQL.so} | "
                              "DriverID/rh=PG | Server/r= | Port/r=5432(5432) | Database/= | "
                              "UnknownFormat/rh=BYTEA[BYTEA;Error](BYTEA) | ")
             + app + QStringLiteral(" | CharacterSet/=UTF8") + login + semi},
        {grwFireDAC, ddRedshift, dntAlias,
         head
             + QStringLiteral("DatabaseType/rco=REDSHIFT | VendorLib/c=/lib/REDSHIFT{libREDSHIFT.so} | "
                              "DriverID/rh=PG | Server/r= | Port/r=5432(5432) | Database/= | "
                              "UnknownFormat/rh=BYTEA[BYTEA;Error](BYTEA) | ")
             + app + QStringLiteral(" | CharacterSet/=UTF8") + login + semi},
        {grwFireDAC, ddORA, dntAlias,
         head
             + QStringLiteral(
                 "DatabaseType/rco=ORACLE | VendorHomePath/c=/opt/ora1[/opt/ora1;/opt/ora2]{libORACLE.so} | "
                 "DriverID/rh=Ora | Database/r= | ")
             + osAuth
             + QStringLiteral(" | AuthMode/r=Normal[Normal;SysDBA;SysOper;SysASM;SysBackup;SysDG;SysKM](Normal) | ")
             + app + QStringLiteral(" | CharacterSet/=") + login + QStringLiteral("ScriptSeparator/c=<sqlplus>(;)")},
        {grwFireDAC, ddMSSQL, dntAlias,
         head
             + QStringLiteral("DatabaseType/rco=SQLSERVER | VendorLib/c=/lib/SQLSERVER{libSQLSERVER.so} | "
                              "DriverID/rh=MSSQL | Server/r= | Database/= | ")
             + osAuth + QStringLiteral(" | ") + app + login + QStringLiteral("ScriptSeparator/c=<mssqlgo>(;)")},
        {grwFireDAC, ddMYSQL, dntAlias,
         head
             + QStringLiteral("DatabaseType/rco=MYSQL | VendorLib/c=/lib/MYSQL{libMYSQL.so} | DriverID/rh=MySQL | "
                              "Server/r= | Port/r=3306(3306) | Database/= | Compress/=False[False;True](False) | "
                              "CharacterSet/=UTF8")
             + login + semi},
        {grwFireDAC, ddINFORMIX, dntAlias,
         head
             + QStringLiteral("DatabaseType/rco=INFORMIX | VendorLib/c=/lib/INFORMIX{libINFORMIX.so} | "
                              "DriverID/rh=Infx | Server/r= | Database/r= | CharacterSet/=(en_US.CP1252) | ")
             + stringFormat + login + semi},
        {grwFireDAC, ddDB2, dntAlias,
         head
             + QStringLiteral("DatabaseType/rco=DB2 | VendorLib/c=/lib/DB2{libDB2.so} | DriverID/rh=DB2 | "
                              "Server/r= | Port/r= | Database/r= | Protocol/r=TCPIP(TCPIP)")
             + login + semi},
        {grwFireDAC, ddSQLite, dntFile,
         head
             + QStringLiteral("DatabaseType/rco=SQLITE | VendorLib/c=/lib/SQLITE{libSQLITE.so} | DriverID/rh=SQLite | "
                              "Database/r= | OpenMode/=ReadWrite[ReadWrite;ReadOnly](ReadWrite) | "
                              "ForeignKeys/=On[On;Off](On) | Password/= | ")
             + semi},
        {grwFireDAC, ddSQLAnywhere, dntAlias,
         head
             + QStringLiteral("DatabaseType/rco=SQLANYWHERE | VendorLib/c=/lib/SQLANYWHERE{libSQLANYWHERE.so} | "
                              "DriverID/rh=ASA | Server/r= | Database/= | ")
             + osAuth + QStringLiteral(" | Compress/=False[False;True](False)") + login + semi},
        {grwFireDAC, ddAdvantageDB, dntAlias,
         head
             + QStringLiteral("DatabaseType/rco=ADVANTAGE | VendorLib/c=/lib/ADVANTAGE{libADVANTAGE.so} | "
                              "DriverID/rh=ADS | Server/r= | Port/r= | Database/r= | "
                              "Protocol/=TCPIP[IPX;TCPIP;TLS;UDP](TCPIP)")
             + login + semi},
        {grwFireDAC, ddSYBASE, dntAlias,
         head + QStringLiteral("DatabaseType/rco=SYBASE | VendorLib/c=/lib/SYBASE{libSYBASE.so}") + login + semi},
        {grwIB, ddFB, dntFile,
         QStringLiteral("Name/rc= | DatabaseEngine/rhco=Interbase | DatabaseType/rco=FIREBIRD | Server/r= | "
                        "Database/r= | CharacterSet/=UTF8")
             + login + QStringLiteral("ScriptSeparator/c=^(;)")},
        {grwFileSystem, ddUnknown, dntFolder,
         QStringLiteral("Name/rc= | DatabaseEngine/rhco=FileSystem | Database/r= | ") + semi},
        {grwADO, ddACCESS, dntFile,
         QStringLiteral("Name/rc= | DatabaseEngine/rhco=ADO | DatabaseType/rco=ACCESS | Database/r= | "
                        "DatabaseKind/= | Password/= | ")
             + semi},
        {grwADO, ddMSSQL, dntConString,
         QStringLiteral("Name/rc= | DatabaseEngine/rhco=ADO | DatabaseType/rco=SQLSERVER | Database/r= | "
                        "DatabaseKind/=")
             + login + QStringLiteral("ScriptSeparator/c=<mssqlgo>(;)")},
        {grwBDE, ddBdeStd, dntAlias,
         QStringLiteral("Name/rc= | DatabaseEngine/rhco=BDE | DatabaseType/rco=DBSTD | Database/r= | "
                        "DatabaseKind/= | ")
             + semi},
        {grwUnknown, ddCSV, dntFile,
         QStringLiteral("Name/rc= | DatabaseEngine/rhco= | DatabaseType/rco=CSV | Database/r= | DatabaseKind/= | ")
             + semi},
    };
    for (const auto &c : cases) {
        TConnectionAttrs attrs;
        // A value set beforehand shows that Initialize starts afresh: Server must come back empty
        // where the template has it and be gone where it does not, as for SQLite.
        attrs.SetParamValue(cprServer, QStringLiteral("left over"));
        attrs.Initialize(c.engine, c.drv, c.kind);
        EXPECT_EQ(describe(attrs), c.expected)
            << DbEngineToName(c.engine).toStdString() << " " << DBDrvToCode(c.drv).toStdString();
        // Laying out a template counts as a change even though the user has entered nothing yet.
        EXPECT_TRUE(attrs.Modified());
    }
}

TEST_F(ConnectionAttrsTest, WithoutClientLibrariesTheLibraryAttributeIsEmpty)
{
    // Without ScopedLibraries no Oracle home is found. The attribute must still be there, with
    // neither a value nor a choice, so that it can be filled in by hand.
    TConnectionAttrs attrs;
    attrs.Initialize(grwFireDAC, ddORA, dntAlias);
    const TConnectionAttr *home = attrs.AttrByParam(cprVendorHomePath);
    // An assertion that ends the test, since the pointer is used right after it.
    ASSERT_TRUE(home);
    EXPECT_EQ(home->Value(), QString());
    EXPECT_EQ(home->PossibleValues(), QString());
}

TEST_F(ConnectionAttrsTest, CheckFindsMissingAndInvalidValues)
{
    // Initialize has to come before the values, because it replaces whatever attributes the
    // collection held.
    const auto filled = [](TDbEngine e, TDBDrv d, TDbKind k,
                           const QList<QPair<TConnectionParameter, QString>> &values) {
        auto attrs = std::make_unique<TConnectionAttrs>();
        attrs->Initialize(e, d, k);
        for (const auto &[p, v] : values)
            attrs->SetParamValue(p, v);
        return attrs;
    };
    // Check looks at the attributes only and not at the file system, so this path is accepted once
    // the location kind is set.
    const QString missing = QStringLiteral("/no/such/place/x.mdb");
    // The index is the position in the template, counted from 0. For Oracle the order is Name,
    // DatabaseEngine, DatabaseType, VendorHomePath, DriverID, Database, OSAuthent, which puts
    // OSAuthent at 6. The ADO rows show that an empty DatabaseKind is reported though the template
    // does not flag it as required. A value is compared with the possible ones regardless of
    // letter case, so "yes" passes and "maybe" does not.
    const struct {
        std::unique_ptr<TConnectionAttrs> attrs;
        int index;
        const char *name;
        TConnectionAttrsCheckResult result;
    } cases[] = {
        {filled(grwFireDAC, ddUnknown, dntAlias,
                {{cprName, QStringLiteral("n")}, {cprDataSource, QStringLiteral("dsn")}}),
         -1, "", chrOk},
        {filled(grwFireDAC, ddUnknown, dntAlias, {{cprName, QStringLiteral("n")}}), 3, "DataSource", chrMissingValue},
        {filled(grwADO, ddACCESS, dntFile, {{cprName, QStringLiteral("n")}, {cprDatabase, missing}}), 4, "DatabaseKind",
         chrMissingValue},
        {filled(grwADO, ddACCESS, dntFile,
                {{cprName, QStringLiteral("n")}, {cprDatabase, missing}, {cprDbKind, QStringLiteral("File")}}),
         -1, "", chrOk},
        {filled(grwFireDAC, ddFB, dntFile, {{cprName, QStringLiteral("n")}, {cprDatabase, QStringLiteral("db")}}), -1,
         "", chrOk},
        {filled(grwFireDAC, ddORA, dntAlias,
                {{cprName, QStringLiteral("n")},
                 {cprDatabase, QStringLiteral("db")},
                 {cprOSAuthent, QStringLiteral("yes")}}),
         -1, "", chrOk},
        {filled(grwFireDAC, ddORA, dntAlias,
                {{cprName, QStringLiteral("n")},
                 {cprDatabase, QStringLiteral("db")},
                 {cprOSAuthent, QStringLiteral("maybe")}}),
         6, "OSAuthent", chrInvalidValue},
        {filled(grwFireDAC, ddFB, dntFile, {{cprDatabase, QStringLiteral("db")}}), 0, "Name", chrMissingValue},
    };
    for (const auto &c : cases) {
        const TConnectionAttrsCheckResultInd r = c.attrs->Check();
        EXPECT_EQ(r.Result, c.result) << c.name;
        EXPECT_EQ(r.AttrIndex, c.index) << c.name;
        EXPECT_EQ(r.AttrName, QString::fromLatin1(c.name));
        // A result without a finding has index -1, and then there is no attribute to compare with.
        if (c.index >= 0) {
            EXPECT_EQ(r.Parameter, c.attrs->GetItem(c.index)->Parameter());
        }
    }
}

TEST_F(ConnectionAttrsTest, LocationTagSetsTheKindAndIsHiddenFromReaders)
{
    QTemporaryDir folder;
    TConnectionAttrs attrs;
    // The kind starts as unknown, so the value found in cprDbKind below can come only from the
    // tag.
    attrs.Initialize(grwADO, ddDBASE, dntUnknown);
    // The tag in front of the location is recognised in small letters as well. DBName gives the
    // path without it, while AsString still writes it, so the kind is not lost in the text form.
    attrs.SetParamValue(cprDatabase, QStringLiteral("<folder>") + folder.path());
    EXPECT_EQ(attrs.GetParamValue(cprDbKind), QStringLiteral("Folder"));
    EXPECT_EQ(attrs.DBName(), folder.path());
    EXPECT_EQ(attrs.DBKind(), dntFolder);
    EXPECT_TRUE(attrs.AsString().contains(QStringLiteral("Database=<folder>") + folder.path() + QLatin1Char('\r')));

    // Without a kind attribute the kind comes from the engine or the file system.
    TConnectionAttrs fd;
    fd.Initialize(grwFireDAC, ddPGSQL, dntAlias);
    // This template has no location kind attribute, and the tag does not add one. It is still cut
    // from the name, but the kind stays dntAlias, although the tag says file.
    fd.SetParamValue(cprDatabase, QStringLiteral("<FILE>x"));
    EXPECT_EQ(fd.AttrByParam(cprDbKind), nullptr);
    EXPECT_EQ(fd.DBKind(), dntAlias);
    EXPECT_EQ(fd.DBName(), QStringLiteral("x"));
}

TEST_F(ConnectionAttrsTest, AsStringRoundTripsEverythingButThePassword)
{
    TConnectionAttrs attrs;
    attrs.Initialize(grwFireDAC, ddFB, dntFile);
    attrs.SetParamValue(cprName, QStringLiteral("Sales"));
    attrs.SetParamValue(cprDatabase, QStringLiteral("/data/sales.fdb"));
    attrs.SetParamValue(cprUserName, QStringLiteral("sysdba"));
    attrs.SetParamValue(cprPassword, QStringLiteral("masterkey"));
    // Besides the password text, the name of the attribute has to be absent too, and lines end
    // with a carriage return alone.
    const QString text = attrs.AsString();
    EXPECT_FALSE(text.contains(QStringLiteral("masterkey")));
    EXPECT_FALSE(text.contains(QStringLiteral("Password")));
    EXPECT_FALSE(text.contains(QLatin1Char('\n')));
    EXPECT_TRUE(text.endsWith(QStringLiteral("ScriptSeparator=^\r")));

    TConnectionAttrs copy;
    copy.SetAsString(text);
    TConnectionAttrDiffs diffs;
    // The third argument leaves the password out of the comparison. It is the one value that the
    // text does not carry, so the copy cannot have it.
    attrs.GetDifferences(copy, true, false, true, true, true, diffs);
    EXPECT_TRUE(diffs.isEmpty());
    EXPECT_EQ(TConnectionAttrs::GetParamValueFromList(cprDatabase, text), QStringLiteral("/data/sales.fdb"));
    // The port was never set by the test; 3050 comes from the Firebird template and is written out
    // like an entered value.
    EXPECT_EQ(TConnectionAttrs::GetParamValueFromList(cprPort, text), QStringLiteral("3050"));
    EXPECT_EQ(TConnectionAttrs::GetParamValueFromList(cprPassword, text), QString());

    TConnectionAttrs small;
    // Only the first equals sign separates name and value, so the database is "b=c". Of two lines
    // with the same name the first wins, and a last line without a carriage return is read as
    // well, though it is written back with one.
    small.SetAsString(QStringLiteral("Name=a\rDatabase=b=c\rName=second"));
    EXPECT_EQ(small.AsString(), QStringLiteral("Name=a\rDatabase=b=c\r"));
}

TEST_F(ConnectionAttrsTest, GetDifferencesListsChangedAndMissingValues)
{
    // No Initialize here: the collection holds just the attributes that are set, so one that the
    // other side lacks can be tested.
    const auto make = [](const QList<QPair<TConnectionParameter, QString>> &values) {
        auto attrs = std::make_unique<TConnectionAttrs>();
        for (const auto &[p, v] : values)
            attrs->SetParamValue(p, v);
        return attrs;
    };
    const auto port = make({{cprPort, QStringLiteral("3050")}});
    // The expected text is name, own value and other value with colons between them. An attribute
    // that one side lacks counts as empty there, so a lone port gives "Port:3050:" or, the other
    // way round, "Port::3050". Values are compared with letter case, as h and H show. With these
    // flags a different Name is not reported, and a password only on request.
    const struct {
        std::unique_ptr<TConnectionAttrs> mine;
        std::unique_ptr<TConnectionAttrs> other;
        bool includePassword;
        QString expected;
    } cases[] = {
        {make({{cprPort, QStringLiteral("3050")}}), make({}), false, QStringLiteral("Port:3050:")},
        {make({}), make({{cprPort, QStringLiteral("3050")}}), false, QStringLiteral("Port::3050")},
        {make({{cprPort, QStringLiteral("3050")}}), make({{cprPort, QStringLiteral("3050")}}), false, QString()},
        {make({{cprPassword, QStringLiteral("a")}}), make({{cprPassword, QStringLiteral("b")}}), false, QString()},
        {make({{cprPassword, QStringLiteral("a")}}), make({{cprPassword, QStringLiteral("b")}}), true,
         QStringLiteral("Password:a:b")},
        {make({{cprName, QStringLiteral("x")}, {cprServer, QStringLiteral("h")}}),
         make({{cprName, QStringLiteral("y")}, {cprServer, QStringLiteral("H")}}), false, QStringLiteral("Server:h:H")},
    };
    for (const auto &c : cases) {
        TConnectionAttrDiffs diffs;
        // An entry left in the list must be gone afterwards, which shows that GetDifferences
        // clears the list before it fills it.
        diffs.append({cprUnknown, QStringLiteral("stale"), QString()});
        c.mine->GetDifferences(*c.other, false, c.includePassword, false, false, false, diffs);
        QStringList out;
        for (const TConnectionAttrDiff &d : diffs)
            out << ConnectionParameterToName(d.Parameter) + QLatin1Char(':') + d.Value1 + QLatin1Char(':') + d.Value2;
        EXPECT_EQ(out.join(QLatin1Char(',')), c.expected);
    }
}

TEST_F(ConnectionAttrsTest, ModifiedTurnsOnWithARealChangeOnly)
{
    TConnectionAttrs attrs;
    TConnectionAttr *a = attrs.Add();
    // Choosing which parameter an attribute stands for is not a change of a value and leaves the
    // flag off.
    a->SetParameter(cprServer);
    EXPECT_FALSE(attrs.Modified());
    // Writing an empty value over an empty one changes nothing, so the flag has to stay off here
    // as well.
    a->SetValue(QString());
    EXPECT_FALSE(attrs.Modified());
    a->SetValue(QStringLiteral("h"));
    EXPECT_TRUE(attrs.Modified());
    attrs.SetModified(false);
    // The flag was reset and the value is the same as before, so it must not come on again.
    a->SetValue(QStringLiteral("h"));
    EXPECT_FALSE(attrs.Modified());
}

namespace {

// PostgreSQL attributes with a password, read-only set and a display name.
void fillListSample(TConnectionAttrs &attrs)
{
    // The template comes first, since it would replace the values set below.
    attrs.Initialize(grwFireDAC, ddPGSQL, dntAlias);
    attrs.SetParamValue(cprServer, QStringLiteral("db.example"));
    attrs.SetParamValue(cprPassword, QStringLiteral("pw"));
    // The PostgreSQL template has no ReadOnly attribute, so this call adds one behind the others.
    attrs.SetParamValue(cprReadOnly, QStringLiteral("True"));
    // Relies on the template starting with the Name attribute, which then carries this display
    // name.
    attrs.GetItem(0)->SetParameterClientName(QStringLiteral("Connection name"));
    attrs.SetParamValue(cprName, QStringLiteral("n"));
}

} // namespace

TEST_F(ConnectionAttrsTest, ListsLeaveOutWhatTheFlagsExclude)
{
    TConnectionAttrs attrs;
    fillListSample(attrs);
    // Of the seven flags only the first is on, the one for display names. Attributes with an empty
    // value, such as Database and User_Name, are left out, and so are the password, driver,
    // read-only, application and script separator lines. DatabaseEngine still appears although it
    // is a hidden attribute, so hidden ones are not dropped as such.
    EXPECT_EQ(attrs.GetAsList(QStringLiteral(": "), true, false, false, false, false, false, false),
              QStringLiteral("Connection name: n\r\nDatabaseEngine: FD\r\nDatabaseType: POSTGRESQL\r\n"
                             "Server: db.example\r\nPort: 5432\r\nUnknownFormat: BYTEA\r\nCharacterSet: UTF8\r\n"));
    // With all the other flags on and display names off, the first line is "Name" again. VendorLib
    // shows up without a value because no client library lookup is installed here.
    const QString all = attrs.GetAsList(QStringLiteral("="), false, true, true, true, true, true, true);
    for (const char *line : {"Name=n\r\n", "VendorLib=\r\n", "Password=pw\r\n", "DriverID=PG\r\n", "ReadOnly=True\r\n",
                             "ApplicationName=%AppName% %AppVersion%\r\n", "ScriptSeparator=;\r\n"})
        EXPECT_TRUE(all.contains(QString::fromLatin1(line))) << line;

    TStringList visible;
    // Unlike GetAsList, the export with true drops the hidden attributes, and DriverID and
    // DatabaseEngine both go.
    attrs.ExportToList(visible, true);
    EXPECT_EQ(visible.IndexOfName(QStringLiteral("DriverID")), -1);
    EXPECT_EQ(visible.IndexOfName(QStringLiteral("DatabaseEngine")), -1);
    EXPECT_GE(visible.IndexOfName(QStringLiteral("Server")), 0);
}

TEST_F(ConnectionAttrsTest, ListOptionsKeepWhatEachFlagNames)
{
    TConnectionAttrs attrs;
    fillListSample(attrs);
    // The list without options is the base that each option is measured against; it equals the
    // call with all seven flags off.
    const QString plain = attrs.GetAsList(QStringLiteral("="));
    EXPECT_EQ(attrs.GetAsList(QStringLiteral("="), false, false, false, false, false, false, false), plain);
    const auto lines = [](const QString &list) { return list.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts); };
    const struct {
        TAttrListOption option;
        const char *added;   // the line only the option brings
        const char *dropped; // a line the option takes away
    } cases[] = {
        {aloClientNames, "Connection name=n", "Name=n"},
        {aloIncludeBlank, "VendorLib=", nullptr},
        {aloIncludePassword, "Password=pw", nullptr},
        {aloIncludeDriverID, "DriverID=PG", nullptr},
        {aloIncludeReadOnly, "ReadOnly=True", nullptr},
        {aloIncludeApp, "ApplicationName=%AppName% %AppVersion%", nullptr},
        {aloIncludeTechnical, "ScriptSeparator=;", nullptr},
    };
    for (const auto &c : cases) {
        // Lines are compared in both directions, so an option that brings or removes more than the
        // line it names is noticed.
        const QStringList before = lines(plain), after = lines(attrs.GetAsList(QStringLiteral("="), c.option));
        QStringList added, dropped;
        for (const QString &line : after)
            if (!before.contains(line))
                added << line;
        for (const QString &line : before)
            if (!after.contains(line))
                dropped << line;
        // This option brings several lines at once, so just the one for the client library is
        // looked for, and the rest must end with the equals sign to prove that they have no value.
        if (c.option == aloIncludeBlank) {
            // Every attribute without a value, the client library among them.
            EXPECT_TRUE(added.contains(QString::fromLatin1(c.added)));
            for (const QString &line : added)
                EXPECT_TRUE(line.endsWith(u'=')) << line.toStdString();
        } else {
            EXPECT_EQ(added, QStringList{QString::fromLatin1(c.added)}) << c.added;
        }
        // Only the option for display names takes a line away, since "Connection name=n" replaces
        // "Name=n". The other options must leave the lines of the plain list as they are.
        EXPECT_EQ(dropped, c.dropped ? QStringList{QString::fromLatin1(c.dropped)} : QStringList()) << c.added;
    }
    // The options can be combined with |, and all seven together have to give the same list as
    // seven true flags.
    const TAttrListOptions all = aloClientNames | aloIncludeBlank | aloIncludePassword | aloIncludeDriverID
                                 | aloIncludeReadOnly | aloIncludeApp | aloIncludeTechnical;
    EXPECT_EQ(attrs.GetAsList(QStringLiteral(": "), all),
              attrs.GetAsList(QStringLiteral(": "), true, true, true, true, true, true, true));

    // The property list gets the same lines, after what it held.
    TStringList properties;
    properties.Add(QStringLiteral("kept=1"));
    // The password option is passed on to the list, and the entry added before must stay in front.
    attrs.GetProperties(properties, aloIncludePassword);
    EXPECT_EQ(properties.Strings(0), QStringLiteral("kept=1"));
    // Skips the first entry with its line end, so what is left can be compared with the list as a
    // whole.
    EXPECT_EQ(properties.Text().mid(QStringLiteral("kept=1\r\n").size()),
              attrs.GetAsList(QStringLiteral("="), aloIncludePassword));
}

TEST_F(ConnectionAttrsTest, PasswordIsKeptProtectedAndDamagedFormsReadEmpty)
{
    TConnectionAttrs attrs;
    attrs.SetParamValue(cprPassword, QStringLiteral("s3cret"));
    const TConnectionAttr *pw = attrs.AttrByParam(cprPassword);
    // StoredValue shows what is held, and Value undoes the protection; each has to be checked, as
    // either alone could hide a fault in the other.
    EXPECT_FALSE(pw->StoredValue().contains(QStringLiteral("s3cret")));
    EXPECT_EQ(pw->Value(), QStringLiteral("s3cret"));
    EXPECT_EQ(attrs.Password(), QStringLiteral("s3cret"));
    EXPECT_FALSE(attrs.AsXML().contains(QStringLiteral("s3cret")));

    // An empty password is stored as an empty text and not as the protected form of nothing. The
    // pointer pw stays in use, as the attribute is changed in place.
    attrs.SetParamValue(cprPassword, QString());
    EXPECT_EQ(pw->StoredValue(), QString());

    TStringList raw;
    // A list is taken over as it stands, so this text ends up where a protected form is expected.
    // It cannot be opened, and the password then reads as empty instead of showing the raw text or
    // raising an error.
    raw.Add(QStringLiteral("Password=not a protected form"));
    TConnectionAttrs damaged;
    damaged.Assign(raw);
    EXPECT_EQ(damaged.Password(), QString());
}

TEST_F(ConnectionAttrsTest, PassKeyCarriesTheSealedFormThroughStreaming)
{
    TConnectionAttrs attrs;
    attrs.SetParamValue(cprName, QStringLiteral("n"));
    attrs.PreparePasswordForSerializing();
    EXPECT_EQ(attrs.AttrByParam(cprPassKey), nullptr); // no password, no key

    attrs.SetParamValue(cprPassword, QStringLiteral("pw"));
    attrs.PreparePasswordForSerializing();
    // The second call is intended: preparing twice must replace the key and not add another, which
    // the count below checks.
    attrs.PreparePasswordForSerializing();
    int keys = 0;
    for (int i = 0; i < attrs.Count(); ++i)
        keys += attrs.GetItem(i)->Parameter() == cprPassKey;
    EXPECT_EQ(keys, 1);
    const TConnectionAttr *key = attrs.AttrByParam(cprPassKey);
    EXPECT_TRUE(IsSealedSecret(key->StoredValue())) << key->StoredValue().toStdString();
    EXPECT_TRUE(key->Hidden());
    EXPECT_TRUE(key->IsCustom());

    // The password item streams without properties, the key with them.
    const TPropertyTable &table = TPropertyTable::Of(key);
    // Both attributes exist in the collection at this point, so it is the stored check on the
    // property that keeps the password value out of the stream.
    EXPECT_FALSE(IsStoredProp(attrs.AttrByParam(cprPassword), *table.Find(u"Value")));
    EXPECT_TRUE(IsStoredProp(key, *table.Find(u"Value")));

    TConnectionAttrs read;
    // Imitates loading: the copy is left with the key alone, as a file would provide it, once its
    // password attribute is deleted.
    read.Assign(&attrs);
    read.DeleteParam(cprPassword);
    // Opens the sealed key, puts the password back as an attribute and removes the key, so the
    // collection looks as it did before saving.
    read.PreparePasswordAfterDeSerializing();
    EXPECT_EQ(read.AttrByParam(cprPassKey), nullptr);
    EXPECT_EQ(read.PasswordState(), spsUsable);
    EXPECT_EQ(read.Password(), QStringLiteral("pw"));
    EXPECT_FALSE(IsSealedSecret(read.AttrByParam(cprPassword)->StoredValue())) << "held in the plain form in memory";

    // The writer's own collection is brought back as well. Only the key goes, since the password
    // attribute stayed in place during saving.
    attrs.UnPreparePasswordForSerializing();
    EXPECT_EQ(attrs.AttrByParam(cprPassKey), nullptr);
    EXPECT_EQ(attrs.Password(), QStringLiteral("pw"));
}

namespace {

// A description as a template carries it, with its password written as a
// file holds it.
void describeSavedPgConnection(TConnectionAttrs &attrs)
{
    attrs.Initialize(grwFireDAC, ddPGSQL, dntUnknown);
    attrs.SetParamValue(cprServer, QStringLiteral("db.example"));
    attrs.SetParamValue(cprPort, QStringLiteral("5432"));
    attrs.SetParamValue(cprDatabase, QStringLiteral("shop"));
    attrs.SetParamValue(cprUserName, QStringLiteral("ann"));
    attrs.SetParamValue(cprPassword, QStringLiteral("pw"));
    // Has to come after the server, port, database and user are set, because the seal is bound to
    // them; a change made later would make it unreadable.
    attrs.PreparePasswordForSerializing();
    // Leaves just the sealed key, so a password that is read later can come only from opening it.
    attrs.DeleteParam(cprPassword);
}

} // namespace

TEST_F(ConnectionAttrsTest, ASealedPasswordOpensOnlyForTheConnectionItWasSavedWith)
{
    struct Change {
        const char *what;
        std::function<void(TConnectionAttrs &)> apply;
    };
    // Each row changes a single part of the connection. The data source is not in the PostgreSQL
    // template at all, so that row shows that an added part counts like a changed one.
    const Change changes[] = {
        {"server", [](TConnectionAttrs &a) { a.SetParamValue(cprServer, QStringLiteral("evil.example")); }},
        {"port", [](TConnectionAttrs &a) { a.SetParamValue(cprPort, QStringLiteral("6543")); }},
        {"database", [](TConnectionAttrs &a) { a.SetParamValue(cprDatabase, QStringLiteral("other")); }},
        {"user", [](TConnectionAttrs &a) { a.SetParamValue(cprUserName, QStringLiteral("bob")); }},
        {"driver", [](TConnectionAttrs &a) { a.SetParamValue(cprDbType, DBDrvToCode(ddMYSQL)); }},
        {"engine", [](TConnectionAttrs &a) { a.SetParamValue(cprDbEngine, DbEngineToName(grwADO)); }},
        {"data source", [](TConnectionAttrs &a) { a.SetParamValue(cprDataSource, QStringLiteral("Other")); }},
    };
    for (const Change &c : changes) {
        TConnectionAttrs read;
        // A fresh description for each row keeps the changes from adding up, so a refusal belongs
        // to the one part named in the message.
        describeSavedPgConnection(read);
        c.apply(read);
        read.PreparePasswordAfterDeSerializing();
        EXPECT_EQ(read.PasswordState(), spsRefused) << c.what;
        EXPECT_EQ(read.Password(), QString()) << c.what;
        // A refused password is not offered as held either, so the caller cannot get it by
        // releasing a hold.
        EXPECT_EQ(read.HeldPassword(), QString()) << c.what;
    }
    // The counterpart without a change: it opens, which proves that the refusals above come from
    // the changes and not from the way the sample is built.
    TConnectionAttrs same;
    describeSavedPgConnection(same);
    same.PreparePasswordAfterDeSerializing();
    EXPECT_EQ(same.Password(), QStringLiteral("pw"));
}

TEST_F(ConnectionAttrsTest, APasswordInTheOlderFormIsHeldAndWrittenBackUnchanged)
{
    TConnectionAttrs read;
    describeSavedPgConnection(read);
    // This form knows nothing of the server or user, so it opens for whatever connection it stands
    // in. That is why it is not used without a confirmation.
    const QString older = ProtectString(QStringLiteral("pw"));
    read.SetParamValue(cprPassKey, older);
    read.PreparePasswordAfterDeSerializing();
    // On hold means that Password() gives nothing, so a connection cannot send it by accident,
    // while HeldPassword() still lets a caller get at the text.
    EXPECT_EQ(read.PasswordState(), spsOnHold);
    EXPECT_EQ(read.Password(), QString());
    EXPECT_EQ(read.HeldPassword(), QStringLiteral("pw"));

    // Copies hold it too, and saving does not tie it to the server now named.
    TConnectionAttrs copy;
    copy.Assign(&read);
    EXPECT_EQ(copy.Password(), QString());
    // The server is changed before saving. Were the held password sealed now, it would become
    // valid for the new server, so the older text has to be written back exactly as it was.
    copy.SetParamValue(cprServer, QStringLiteral("evil.example"));
    copy.PreparePasswordForSerializing();
    EXPECT_EQ(copy.AttrByParam(cprPassKey)->StoredValue(), older);
    TConnectionAttrs merged;
    merged.MergeFrom(read);
    EXPECT_EQ(merged.AttrByParam(cprPassword), nullptr) << "a merge does not make it usable";

    // The release is an explicit step by the caller, and the password counts as usable from then
    // on.
    read.ReleasePasswordHold();
    EXPECT_EQ(read.Password(), QStringLiteral("pw"));
    // A password typed anew is the user's.
    copy.SetParamValue(cprPassword, QStringLiteral("typed"));
    EXPECT_EQ(copy.PasswordState(), spsUsable);
    EXPECT_EQ(copy.Password(), QStringLiteral("typed"));
}

TEST_F(ConnectionAttrsTest, ConnectionStringsKeepNoPasswordAndValuesCannotAddKeys)
{
    TConnectionAttrs attrs;
    // The quotes protect the semicolon inside the password, so cutting the text at each semicolon
    // would leave part of the password behind. The whole pair has to go, and the value without its
    // quotes moves to the password attribute.
    attrs.SetParamValue(cprConnectionString, QStringLiteral("Provider=P;User ID=joe;Password=\"a;b\";Data Source=srv"));
    EXPECT_EQ(attrs.ConnectionString(), QStringLiteral("Provider=P;User ID=joe;Data Source=srv"));
    EXPECT_EQ(attrs.Password(), QStringLiteral("a;b"));
    EXPECT_FALSE(attrs.AsXML().contains(QStringLiteral("a;b")));
    // The password is put back only into this result. It has to be quoted again there, or the part
    // after the semicolon would read as a new key.
    const QString live = attrs.ConnectionStringWithPassword();
    EXPECT_EQ(GetConnectionStringPassword(live), QStringLiteral("a;b"));
    EXPECT_EQ(GetConnectionStringValue(live, QStringLiteral("Data Source=")), QStringLiteral("srv"));

    TConnectionAttrs tagged;
    // The tag marks the database value as a connection string, and PWD is recognised as another
    // name for the password. The text before it stays, with its semicolon.
    tagged.SetParamValue(cprDatabase, QStringLiteral("<CONSTR>Provider=P;PWD=x"));
    EXPECT_EQ(tagged.DBName(), QStringLiteral("Provider=P;"));
    EXPECT_EQ(tagged.Password(), QStringLiteral("x"));

    // Without a tag the location kind marks the value, whichever comes first.
    for (const bool kindFirst : {true, false}) {
        // If the kind comes last, the value is already stored with the password in it, so setting
        // the kind has to look at it again. Both orders must end with the same location and the
        // same password.
        TConnectionAttrs byKind;
        byKind.Initialize(grwADO, ddUnknown, dntUnknown);
        if (kindFirst)
            byKind.SetParamValue(cprDbKind, QStringLiteral("ConnectionString"));
        byKind.SetParamValue(cprDatabase, QStringLiteral("Provider=P;Password=x;Data Source=srv"));
        if (!kindFirst)
            byKind.SetParamValue(cprDbKind, QStringLiteral("ConnectionString"));
        EXPECT_EQ(byKind.DBName(), QStringLiteral("Provider=P;Data Source=srv")) << kindFirst;
        EXPECT_EQ(byKind.Password(), QStringLiteral("x")) << kindFirst;
        EXPECT_FALSE(byKind.AsXML().contains(QStringLiteral("Password=x"))) << kindFirst;
    }

    // Each value has characters with a meaning in connection strings: the separator, the equals
    // sign, braces, both kinds of quotes together, and outer blanks that a parser may trim. The
    // password must come back unchanged, and Data Source must still be srv, so nothing in the
    // value was taken as a key.
    const QString hostile[] = {QStringLiteral("x;Data Source=evil"), QStringLiteral("x=y"), QStringLiteral("a}b{c"),
                               QStringLiteral("q\"uote'd"), QStringLiteral(" padded ")};
    for (const QString &value : hostile) {
        TConnectionAttrs a;
        a.SetParamValue(cprConnectionString, QStringLiteral("Provider=P;Data Source=srv"));
        a.SetParamValue(cprPassword, value);
        const QString s = a.ConnectionStringWithPassword();
        EXPECT_EQ(GetConnectionStringPassword(s), value) << s.toStdString();
        EXPECT_EQ(GetConnectionStringValue(s, QStringLiteral("Data Source=")), QStringLiteral("srv"))
            << s.toStdString();
    }
    // A line break cannot be carried safely: refused, not written.
    TConnectionAttrs broken;
    broken.SetParamValue(cprConnectionString, QStringLiteral("Provider=P;Data Source=srv"));
    broken.SetParamValue(cprPassword, QStringLiteral("line\r\nData Source=evil"));
    // It is the building of the string that raises; the attribute itself accepted the value in the
    // line above.
    EXPECT_THROW(broken.ConnectionStringWithPassword(), Exception);
}

TEST_F(ConnectionAttrsTest, AsXMLEscapesAndHoldsEveryFlag)
{
    TConnectionAttrs attrs;
    // After the empty display name come required and hidden, then value, default and possible
    // values, then custom and read-only. The flags differ within each pair, so a mix-up of two
    // neighbours would show in the XML.
    attrs.Add(cprServer, QString(), true, false, QStringLiteral("<a&b>"), QStringLiteral("d"), QStringLiteral("x;y"),
              true, false);
    EXPECT_EQ(attrs.AsXML(), QStringLiteral("<name>Server</name><required>1</required><hidden>0</hidden>"
                                            "<iscustom>1</iscustom><readonly>0</readonly><value>&lt;a&amp;b&gt;</value>"
                                            "<defaultvalue>d</defaultvalue><possiblevalues>x;y</possiblevalues>\r\n"));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    attrs.SaveToStream(buffer);
    // The stream starts with the UTF-8 byte order mark, which AsXML itself does not include.
    EXPECT_TRUE(buffer.data().startsWith("\xEF\xBB\xBF<name>Server</name>"));
}

TEST_F(ConnectionAttrsTest, LookupsAndTranslation)
{
    TConnectionAttrs attrs;
    // Gives a name for the server only and clears all others, so both a translated and an
    // untranslated attribute can be looked up below.
    attrs.OnTranslateConnectionAttrName = [](TConnectionParameter p, QString &name) {
        name = p == cprServer ? QStringLiteral("Host") : QString();
    };
    attrs.Initialize(grwFireDAC, ddMYSQL, dntAlias);
    EXPECT_EQ(attrs.AttrByParam(cprServer)->ParameterClientName(), QString()); // only on request
    attrs.TranslateConnectionAttrNames();
    EXPECT_EQ(attrs.AttrByParam(cprServer)->ParameterClientName(), QStringLiteral("Host"));
    EXPECT_EQ(attrs.AttrByClientName(QStringLiteral("host")), attrs.AttrByParam(cprServer));
    // The port has no display name, so the look-up falls back to the name of the parameter, again
    // without regard to letter case.
    EXPECT_EQ(attrs.AttrByClientName(QStringLiteral("PORT")), attrs.AttrByParam(cprPort));
    EXPECT_EQ(attrs.AttrByParam(cprNameAlt), nullptr); // a key without a name finds nothing
    EXPECT_EQ(attrs.GetParamValue(cprTableNames), QString());
    // The index equals the count and is thus one past the last attribute; it raises instead of
    // returning null as the look-ups by key do.
    EXPECT_THROW(attrs.GetItem(attrs.Count()), Exception);

    TConnectionAttrs other;
    other.SetParamValue(cprPort, QStringLiteral("1"));
    other.SetParamValue(cprTemporary, QStringLiteral("True"));
    // A merge only adds: the port keeps its 3306 against the other side's 1, while cprTemporary,
    // which was absent here, is taken over.
    attrs.MergeFrom(other);
    EXPECT_EQ(attrs.GetParamValue(cprPort), QStringLiteral("3306"));
    EXPECT_EQ(attrs.GetParamValue(cprTemporary), QStringLiteral("True"));

    TStringList list;
    list.Add(QStringLiteral("Server=s1"));
    list.Add(QStringLiteral("Database=d1"));
    list.Add(QStringLiteral("SystemDB=x"));
    // With the second argument false just the server gets its value, which the MySQL template
    // marks as required, and the optional database stays empty. With it true the database is
    // filled too. SystemDB is not in the template, and the last call, with both arguments true, is
    // the one that adds it.
    attrs.FillValuesFromList(list, false, true);
    EXPECT_EQ(attrs.GetParamValue(cprServer), QStringLiteral("s1"));
    EXPECT_EQ(attrs.GetParamValue(cprDatabase), QString());
    attrs.FillValuesFromList(list, true, false);
    EXPECT_EQ(attrs.GetParamValue(cprDatabase), QStringLiteral("d1"));
    EXPECT_EQ(attrs.AttrByParam(cprSystemDB), nullptr);
    attrs.FillValuesFromList(list, true, true);
    EXPECT_EQ(attrs.GetParamValue(cprSystemDB), QStringLiteral("x"));

    TStringList possible;
    // The choices are kept as one text with semicolons, "False;True", and are split here into
    // separate entries.
    attrs.AttrByParam(cprCompress)->GetPossibleValues(possible);
    EXPECT_EQ(possible.ToStringList(), (QStringList{QStringLiteral("False"), QStringLiteral("True")}));
    EXPECT_TRUE(attrs.IsUnicodeBased());
}
