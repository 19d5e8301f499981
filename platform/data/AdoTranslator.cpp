/*
 * Maps an ADO connection string to what can be opened here: an ODBC text, or a folder of text or
 * dBase files. The string is parsed once into TItems, and the provider then picks the route; ODBC
 * strings go on to translateOdbc, which picks by driver name or data source. Data-link files and
 * ODBC strings wrapped in Extended Properties are unwrapped first and sent through the same entry
 * function again. Nothing is connected here, though data-link files are read and paths are looked
 * up on disk. What cannot be mapped raises an exception.
 */
#include "platform/data/AdoTranslator.h"

#include "platform/data/AdoConnectionString.h"
#include "platform/data/DbError.h"

#include <QFileInfo>

namespace tabulix {

namespace {

bool isKey(const QString &key, const char *name)
{
    return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// Keeps the text together with its parsed items, because the items are only positions in that
// text. Neither changes after construction. Lookups see nested items of a quoted Extended
// Properties value too, except where a method asks for the top level.
class TItems {
public:
    explicit TItems(const QString &text) : m_text(text), m_items(ParseConnectionStringItems(text)) {}

    bool Has(const QString &key) const { return FindConnectionStringItem(m_items, key) != nullptr; }
    bool HasTop(const QString &key) const
    {
        const TConnectionStringItem *item = FindConnectionStringItem(m_items, key);
        return item && !item->Nested;
    }
    // An absent key and an empty value both give an empty string; use Has or HasTop where the
    // difference matters.
    QString Value(const QString &key) const
    {
        const TConnectionStringItem *item = FindConnectionStringItem(m_items, key);
        // Blanks inside quotes belong to the value (a folder may begin with one).
        return item ? UnquoteConnectionStringValue(
                   m_text.mid(item->ValueStart, item->ValueEnd - item->ValueStart).trimmed())
                    : QString();
    }
    // The first of several keys that is present.
    QString FirstValue(std::initializer_list<const char *> keys) const
    {
        // The order of the keys given decides, not their order in the string, and a key that is
        // present with an empty value still ends the search.
        for (const char *k : keys)
            if (Has(QLatin1String(k)))
                return Value(QLatin1String(k));
        return {};
    }
    // Top-level items in their own written form, without the given keys,
    // each key once: the first, which is the one read here (drivers differ
    // on which of a repeated key they take).
    QString Without(std::initializer_list<const char *> keys) const
    {
        QString out;
        QStringList written;
        for (const TConnectionStringItem &item : m_items) {
            // Nested items are already part of their outer item's text and would otherwise be
            // written twice.
            if (item.Nested || written.contains(item.Key, Qt::CaseInsensitive))
                continue;
            bool skip = false;
            for (const char *k : keys)
                skip = skip || item.Key.compare(QLatin1String(k), Qt::CaseInsensitive) == 0;
            // The OLE DB credentials stand for the ODBC ones (odbcCredentials).
            skip = skip || (isKey(item.Key, "UID") && HasTop(QStringLiteral("User ID")))
                   || (isKey(item.Key, "PWD") && HasTop(QStringLiteral("Password")));
            // Copies the raw text, quotes included, so the value needs no new quoting:
            // "Driver={X};Port=1;port=2" with no keys excluded gives "Driver={X};Port=1;". Every
            // piece ends with ";", so callers can append more items directly.
            if (!skip)
                out += m_text.mid(item.KeyStart, item.ValueEnd - item.KeyStart).trimmed() + u';';
            // Recorded for skipped items too, so a later repeat of an excluded key is passed over
            // as well.
            written.append(item.Key);
        }
        return out;
    }
    // Words without "=" at the top level or in Extended Properties: the
    // ISAM name of a Jet string ("Text", "dBase IV", "Excel 8.0").
    QString IsamName() const
    {
        // Extended Properties is searched before the whole string. For the value "Text;HDR=Yes"
        // taking out the item leaves "Text;", and the word found is "Text".
        const QString ext = Value(QStringLiteral("Extended Properties"));
        for (const QString &source : {withoutItems(ext), withoutItems(m_text)}) {
            for (const QString &part : source.split(u';')) {
                const QString word = part.trimmed();
                if (!word.isEmpty() && !word.contains(u'=') && !word.startsWith(u'"'))
                    return word;
            }
        }
        return {};
    }

private:
    // The text with every "key=value" item taken out, so that a ";" inside a
    // quoted value does not leave a piece that reads as a word.
    static QString withoutItems(const QString &text)
    {
        QString out = text;
        const QList<TConnectionStringItem> items = ParseConnectionStringItems(text);
        // Goes from the last item to the first, so that a removal does not shift positions still
        // to be used. Nested items vanish with their outer item. The range stops at ValueEnd,
        // which leaves the ";" in place to keep neighbouring words apart.
        for (qsizetype i = items.size() - 1; i >= 0; --i)
            if (!items[i].Nested)
                out.replace(items[i].KeyStart, items[i].ValueEnd - items[i].KeyStart, QString());
        return out;
    }

    QString m_text;
    QList<TConnectionStringItem> m_items;
};

// A data-source name is quoted only where it must be: not every driver
// manager reads braces there.
QString dsnValue(const QString &name)
{
    return OdbcValue(name);
}

// The OLE DB credential keys in their ODBC form.
QString odbcCredentials(const TItems &items)
{
    QString out;
    // Tests for presence, so an empty "User ID=" still yields "UID=;". Values are unquoted and
    // then quoted the ODBC way: Password="a;b" becomes PWD={a;b}.
    if (items.HasTop(QStringLiteral("User ID")))
        out += QStringLiteral("UID=") + QuoteOdbcValue(items.Value(QStringLiteral("User ID"))) + u';';
    if (items.HasTop(QStringLiteral("Password")))
        out += QStringLiteral("PWD=") + QuoteOdbcValue(items.Value(QStringLiteral("Password"))) + u';';
    return out;
}

// Marked noreturn so that callers may end on it without returning a target.
[[noreturn]] void notAvailable(const QString &what)
{
    throw EDatabaseError(QStringLiteral("The provider \"%1\" is not available on this system.").arg(what));
}

// A path given as a folder or as a file in it.
QString folderOf(const QString &path)
{
    const QFileInfo info(path);
    // "/data/orders.csv" gives "/data" if that file exists. A path that does not exist passes
    // unchanged, and TADOConnection::Open then reports it as a missing folder.
    return info.isFile() ? info.path() : path;
}

// Builds a target without ODBC text; Open only checks that the folder exists, and TableSchema
// lists the files with these extensions as tables.
TAdoTarget textFolder(const QString &provider, const QString &folder, const QString &extensions)
{
    TAdoTarget t;
    t.Kind = atkTextFolder;
    t.Provider = provider;
    t.Folder = folderOf(folder);
    t.DbDrv = ddTXT;
    t.ReadOnly = true;
    const QString list = extensions.isEmpty() ? QStringLiteral("asc,csv,tab,txt") : extensions;
    // Accepts masks as well as plain extensions: "*.CSV, .txt" becomes "csv" and "txt", the form
    // from which TableSchema builds its "*." masks.
    for (const QString &e : list.split(u',', Qt::SkipEmptyParts))
        t.Extensions.append(e.trimmed().toLower().remove(u'.').remove(u'*'));
    return t;
}

TAdoTarget dbaseFolder(const QString &provider, const QString &folder)
{
    TAdoTarget t;
    t.Kind = atkDbaseFolder;
    t.Provider = provider;
    t.Folder = folderOf(folder);
    t.DbDrv = ddDBASE;
    t.ReadOnly = true;
    t.Extensions = {QStringLiteral("dbf")};
    return t;
}

// Reaches an Access file through the MDB Tools ODBC driver whatever driver or provider the string
// named. ReadOnly makes Open ask for a read-only access mode.
TAdoTarget accessFile(const QString &provider, const QString &file, const TItems &items, bool oleDb)
{
    TAdoTarget t;
    t.Provider = provider;
    t.DbDrv = ddACCESS;
    t.ReadOnly = true;
    // Both places are filled by one arg() call, so a "%1" or "%2" in the file name is left as it
    // is.
    t.OdbcString = QStringLiteral("DRIVER={%1};DBQ=%2;").arg(QLatin1String(kMdbToolsOdbcDriver), QuoteOdbcValue(file));
    // The user name comes from the key that belongs to the kind of string: "User ID" for OLE DB,
    // "UID" for ODBC.
    const QString user = oleDb ? items.Value(QStringLiteral("User ID")) : items.Value(QStringLiteral("UID"));
    if (!user.isEmpty())
        t.OdbcString += QStringLiteral("UID=") + QuoteOdbcValue(user) + u';';
    return t;
}

// Writes the ODBC text for the FreeTDS driver. The rest is appended as it stands, so it must be
// empty or made of finished items, without the keys already written here.
TAdoTarget sqlServer(const QString &provider, const QString &server, const QString &database, const QString &user,
                     const QString &password, const QString &rest)
{
    TAdoTarget t;
    t.Provider = provider;
    t.DbDrv = ddMSSQL;
    QString host = server;
    QString port;
    // "host,port" is the provider's way of naming a port.
    const qsizetype comma = host.indexOf(u',');
    // "db1,1444" gives SERVER={db1} and PORT={1444}; without a comma no PORT is written.
    if (comma >= 0) {
        port = host.mid(comma + 1).trimmed();
        host = host.left(comma).trimmed();
    }
    t.OdbcString = QStringLiteral("DRIVER={%1};SERVER=%2;")
                       .arg(QLatin1String(kFreeTdsOdbcDriver), QuoteOdbcValue(host));
    if (!port.isEmpty())
        t.OdbcString += QStringLiteral("PORT=") + QuoteOdbcValue(port) + u';';
    if (!database.isEmpty())
        t.OdbcString += QStringLiteral("DATABASE=") + QuoteOdbcValue(database) + u';';
    if (!user.isEmpty())
        t.OdbcString += QStringLiteral("UID=") + QuoteOdbcValue(user) + u';';
    if (!password.isEmpty())
        t.OdbcString += QStringLiteral("PWD=") + QuoteOdbcValue(password) + u';';
    t.OdbcString += rest;
    return t;
}

// Expects the name in lower case. The bare "sql server" must match in full, while the longer names
// match by a part, so that numbers inside or after them do not matter.
bool isSqlServerDriver(const QString &lower)
{
    return lower == QLatin1String("sql server") || lower.contains(QLatin1String("sql server native client"))
           || lower.contains(QLatin1String("for sql server")) || lower.startsWith(QLatin1String("sql native client"));
}

// Handles strings without an OLE DB provider of their own. A driver takes precedence over a data
// source; file drivers become folder or Access targets, SQL Server drivers are replaced by
// FreeTDS, and other drivers keep their own items.
TAdoTarget translateOdbc(const QString &text, const TItems &items, const QString &provider)
{
    const QString driver = items.Value(QStringLiteral("Driver"));
    const QString lower = driver.toLower();
    const QString dsn = items.Has(QStringLiteral("DSN")) ? items.Value(QStringLiteral("DSN"))
                                                         : items.Value(QStringLiteral("Data Source"));
    if (!driver.isEmpty()) {
        // DefaultDir is preferred over DBQ; either may name a file, as folderOf reduces it to its
        // directory.
        const QString dir = items.FirstValue({"DefaultDir", "DBQ"});
        if (lower.contains(QLatin1String("text driver")))
            return textFolder(driver, dir, items.Value(QStringLiteral("Extensions")));
        if (lower.contains(QLatin1String("dbase driver")))
            return dbaseFolder(driver, dir);
        if (lower.contains(QLatin1String("access driver")) || lower.contains(QLatin1String("micorosoft access")))
            return accessFile(driver, items.Value(QStringLiteral("DBQ")), items, false);
        // These file formats have no counterpart here, so they are refused now instead of failing
        // later in the driver manager.
        if (lower.contains(QLatin1String("paradox")) || lower.contains(QLatin1String("excel"))
            || lower.contains(QLatin1String("foxpro")) || lower.startsWith(QLatin1String("microsoft xml")))
            notAvailable(driver);
        if (isSqlServerDriver(lower))
            return sqlServer(driver, items.FirstValue({"Server", "Address"}), items.FirstValue({"Database"}),
                             items.Value(QStringLiteral("UID")), items.Value(QStringLiteral("PWD")),
                             items.Without({"Driver", "Provider", "Server", "Address", "Database", "UID", "PWD",
                                            "Trusted_Connection"}));
        TAdoTarget t;
        t.Provider = driver;
        // "Driver={X};User ID=bob;Port=5" becomes "Driver={X};Port=5;UID={bob};".
        t.OdbcString = items.Without({"Provider", "User ID", "Password"}) + odbcCredentials(items);
        return t;
    }
    if (!dsn.isEmpty()) {
        TAdoTarget t;
        t.Provider = provider.isEmpty() ? QStringLiteral("MSDASQL") : provider;
        // "Provider=MSDASQL;Data Source=sales;User ID=bob" becomes "DSN=sales;UID={bob};". The
        // data source is written first, and the keys it may have come from are left out of the
        // rest.
        t.OdbcString = QStringLiteral("DSN=") + dsnValue(dsn) + u';'
                       + items.Without({"Provider", "DSN", "Data Source", "Extended Properties", "User ID", "Password"})
                       + odbcCredentials(items);
        return t;
    }
    Q_UNUSED(text)
    throw EDatabaseError(QStringLiteral("The connection string names neither an ODBC driver nor a data source."));
}

} // namespace

TAdoTarget TranslateAdoConnectionString(const QString &connectionString)
{
    const QString text = connectionString.trimmed();
    if (text.isEmpty())
        throw EDatabaseError(QStringLiteral("The connection string is empty."));
    // Tested before parsing, because "FILE NAME" would otherwise be read as an ordinary key. The
    // string from the file then passes through all the steps below.
    if (IsDataLinkReference(text))
        return TranslateAdoConnectionString(ReadDataLinkInitString(DataLinkPath(text)));
    // A bare name is a data source, as for the provider.
    if (!text.contains(u'=') && !text.contains(u';')) {
        TAdoTarget t;
        t.Provider = QStringLiteral("MSDASQL");
        t.OdbcString = QStringLiteral("DSN=") + dsnValue(text) + u';';
        return t;
    }
    const TItems items(text);
    const QString provider = items.Value(QStringLiteral("Provider"));
    const QString p = provider.toLower();

    // A prefix test, so a provider name with a version after it matches too; a string without a
    // provider counts as ODBC.
    if (p.isEmpty() || p.startsWith(QLatin1String("msdasql"))) {
        // An ODBC string wrapped in Extended Properties, with the outer
        // credentials.
        const QString ext = items.Value(QStringLiteral("Extended Properties"));
        // Only top-level keys rule out unwrapping, since a Driver or DSN found inside Extended
        // Properties is the very string to unwrap. Without a "=" the value holds no items.
        if (!items.HasTop(QStringLiteral("Driver")) && !items.HasTop(QStringLiteral("DSN")) && ext.contains(u'=')) {
            QString inner = ext;
            // The credentials are appended directly, so the wrapped string must end with a
            // separator.
            if (!inner.endsWith(u';'))
                inner += u';';
            const QString user = items.Value(QStringLiteral("User ID"));
            const QString password = items.Value(QStringLiteral("Password"));
            // Credentials inside the wrapped string win over the outer ones. Extended
            // Properties="DSN=sales" with an outer User ID=bob gives "DSN=sales;UID={bob};".
            if (!user.isEmpty() && !TItems(inner).Has(QStringLiteral("UID")))
                inner += QStringLiteral("UID=") + QuoteOdbcValue(user) + u';';
            if (!password.isEmpty() && !TItems(inner).Has(QStringLiteral("PWD")))
                inner += QStringLiteral("PWD=") + QuoteOdbcValue(password) + u';';
            TAdoTarget t = TranslateAdoConnectionString(inner);
            // The inner string was translated without the outer provider, so its name is put back
            // for callers that show it.
            if (!provider.isEmpty())
                t.Provider = provider;
            return t;
        }
        return translateOdbc(text, items, provider);
    }

    if (p.startsWith(QLatin1String("microsoft.jet.oledb")) || p.startsWith(QLatin1String("microsoft.ace.oledb"))) {
        const QString source = items.FirstValue({"Data Source", "DATABASE"});
        const QString isam = items.IsamName();
        const QString isamLower = isam.toLower();
        const QString engineType = items.Value(QStringLiteral("Jet OLEDB:Engine Type"));
        // Checked before the file suffix, as a text or dBase source names a folder and the ISAM
        // word alone decides.
        if (isamLower.startsWith(QLatin1String("text")) || engineType == QLatin1String("96"))
            return textFolder(provider + QStringLiteral(" (Text)"), source, items.Value(QStringLiteral("Extensions")));
        if (isamLower.startsWith(QLatin1String("dbase")))
            return dbaseFolder(provider + QStringLiteral(" (") + isam + u')', source);
        const QString suffix = QFileInfo(source).suffix().toLower();
        // An ISAM name means the source is not a plain Access database, so such a string is
        // refused even if the file ends in .mdb.
        if (isam.isEmpty() && (suffix == QLatin1String("mdb") || suffix == QLatin1String("accdb")))
            return accessFile(provider, source, items, true);
        // The ISAM name goes into the message, for example "(Excel 8.0)", since the provider alone
        // would not tell which format is lacking.
        notAvailable(isam.isEmpty() ? provider : provider + QStringLiteral(" (") + isam + u')');
    }

    if (p.startsWith(QLatin1String("sqloledb")) || p.startsWith(QLatin1String("sqlncli"))
        || p.startsWith(QLatin1String("msoledbsql")))
        return sqlServer(provider, items.FirstValue({"Data Source", "Server", "Address"}),
                         items.FirstValue({"Initial Catalog", "Database"}), items.FirstValue({"User ID", "UID"}),
                         items.FirstValue({"Password", "PWD"}), QString());

    notAvailable(provider);
}

} // namespace tabulix
