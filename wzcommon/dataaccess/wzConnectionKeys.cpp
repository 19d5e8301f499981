#include "wzcommon/dataaccess/wzConnectionKeys.h"

#include <QFileInfo>

#include <array>
#include <initializer_list>

namespace tabulix {

namespace {

// Every driver: which driver or data source, who logs in. "Persist Security
// Info" is an OLE DB key the translation of ADO strings passes on; drivers
// ignore it.
constexpr std::array kEveryDriver = {"DRIVER", "DSN", "UID", "PWD", "Persist Security Info"};

struct TFamilyKeys {
    TOdbcDriverFamily family;
    const char *text;
    std::initializer_list<const char *> keys;
};

// Where the data is, who logs in, character set, time-outs, encryption and
// how values are shown; never a key that names a library, a log or trace
// file, a certificate or key file, or a statement run at login.
const TFamilyKeys kFamilies[] = {
    {odfGeneric, "an ODBC driver", {"Server", "Port", "Database", "DBQ", "DefaultDir"}},
    {odfSQLite,
     "the SQLite ODBC driver",
     {"Database", "Timeout", "StepAPI", "NoTXN", "NoWCHAR", "NoCreat", "LongNames", "ShortNames", "FKSupport", "BigInt",
      "JDConv", "OEMCP"}},
    {odfPostgreSQL,
     "the PostgreSQL ODBC driver",
     {"Server",
      "Servername",
      "Port",
      "Database",
      "Username",
      "Password",
      "SSLmode",
      "ReadOnly",
      "Protocol",
      "Fetch",
      "UseDeclareFetch",
      "BoolsAsChar",
      "TextAsLongVarchar",
      "UnknownsAsLongVarchar",
      "MaxVarcharSize",
      "MaxLongVarcharSize",
      "ByteaAsLongVarBinary",
      "UseServerSidePrepare",
      "LowerCaseIdentifier",
      "ShowSystemTables",
      "KeepaliveTime",
      "KeepaliveInterval"}},
    {odfMySQL,
     "the MySQL or MariaDB ODBC driver",
     {"Server", "Port", "Database", "DB", "User", "Password", "Charset", "SSLMode", "SSLVerify", "ForceTLS",
      "TLSVersion", "Conn_Timeout", "Read_Timeout", "Write_Timeout", "ReadTimeout", "WriteTimeout", "No_Prompt"}},
    {odfFirebird,
     "the Firebird ODBC driver",
     {"Dbname", "Database", "User", "Password", "Role", "Charset", "Dialect", "ReadOnly", "NoWait"}},
    {odfFreeTDS,
     "the FreeTDS ODBC driver",
     {"Server", "Servername", "Address", "Port", "Database", "TDS_Version", "ClientCharset", "App", "WSID", "Language",
      "Encryption"}},
    {odfMdbTools, "the MDBTools ODBC driver", {"DBQ", "Database"}},
};

const TFamilyKeys &keysOf(TOdbcDriverFamily family)
{
    for (const TFamilyKeys &f : kFamilies)
        if (f.family == family)
            return f;
    return kFamilies[0];
}

// The family a name or a library file name announces.
TOdbcDriverFamily familyIn(const QString &text)
{
    const QString t = text.toLower();
    const auto has = [&t](std::initializer_list<const char *> words) {
        for (const char *w : words)
            if (t.contains(QLatin1String(w)))
                return true;
        return false;
    };
    if (has({"sqlite"}))
        return odfSQLite;
    if (has({"psqlodbc", "postgres"}))
        return odfPostgreSQL;
    if (has({"maodbc", "myodbc", "mariadb", "mysql"}))
        return odfMySQL;
    if (has({"firebird", "odbcfb", "interbase"}))
        return odfFirebird;
    if (has({"tdsodbc", "freetds", "sql server"}))
        return odfFreeTDS;
    if (has({"mdbodbc", "mdbtools"}))
        return odfMdbTools;
    return odfGeneric;
}

} // namespace

TOdbcDriverFamily OdbcDriverFamily(const QString &driverName, const QString &driverLibrary)
{
    const TOdbcDriverFamily byLibrary = familyIn(QFileInfo(driverLibrary.trimmed()).fileName());
    return byLibrary != odfGeneric ? byLibrary : familyIn(driverName);
}

QString OdbcDriverFamilyText(TOdbcDriverFamily family)
{
    return QString::fromLatin1(keysOf(family).text);
}

bool DocumentMayCarryKey(TOdbcDriverFamily family, const QString &key)
{
    const QString k = key.trimmed();
    if (k.isEmpty())
        return false;
    for (const char *allowed : kEveryDriver)
        if (k.compare(QLatin1String(allowed), Qt::CaseInsensitive) == 0)
            return true;
    for (const char *allowed : keysOf(family).keys)
        if (k.compare(QLatin1String(allowed), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList DocumentConnectionKeys(TOdbcDriverFamily family)
{
    QStringList keys;
    for (const char *k : kEveryDriver)
        keys << QString::fromLatin1(k);
    for (const char *k : keysOf(family).keys)
        keys << QString::fromLatin1(k);
    return keys;
}

} // namespace tabulix
