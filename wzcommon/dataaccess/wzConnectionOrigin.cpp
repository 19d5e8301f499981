#include "wzcommon/dataaccess/wzConnectionOrigin.h"

#include "platform/data/AdoConnectionString.h"
#include "platform/data/AdoTranslator.h"
#include "platform/os/SecretStore.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dataaccess/wzADOUtils.h"
#include "wzcommon/dataaccess/wzConnectionKeys.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzcommon/dataaccess/wzODBC.h"
#include "wzcommon/dataaccess/wzODBCUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tabulix {

namespace {

const QString kRefused = QStringLiteral(
    "ConErr-00003: A connection string from a template, a prepared report, a workspace or a data-link file was "
    "refused: %1");

[[noreturn]] void refuse(const QString &reason)
{
    throw EConnectionRefused(kRefused.arg(reason));
}

[[noreturn]] void refuseDriverPath(const QString &value)
{
    refuse(QStringLiteral("the ODBC driver \"%1\" is given by a path; only a driver registered with the ODBC driver "
                          "manager or a data source may be named.")
               .arg(value));
}

[[noreturn]] void refuseDsnPath(const QString &value)
{
    refuse(
        QStringLiteral("the data source \"%1\" is given by a path; only a data source name may be used.").arg(value));
}

bool isPath(const QString &value)
{
    return value.contains(u'/') || value.contains(u'\\');
}

bool isKey(const QString &key, const char *name)
{
    return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// One key of the text as some reader of it finds it: the parse that knows
// quoting (the driver manager's), or the plain split at every ";" (most
// drivers' own).
struct TKeyReading {
    QString Key;
    QString Value;
    qsizetype Start = 0; // of the key in the text
    bool Parsed = false;
};

QString cleanPlainKey(QString key)
{
    key = key.trimmed();
    while (!key.isEmpty() && (key[0] == u'{' || key[0] == u'"'))
        key.remove(0, 1);
    return key.trimmed();
}

QList<TKeyReading> plainKeys(const QString &text)
{
    QList<TKeyReading> keys;
    qsizetype from = 0;
    for (const QString &piece : text.split(u';')) {
        const qsizetype eq = piece.indexOf(u'=');
        if (eq > 0) {
            const QString key = cleanPlainKey(piece.left(eq));
            if (!key.isEmpty())
                keys.append({key, UnquoteConnectionStringValue(piece.mid(eq + 1).trimmed()).trimmed(), from, false});
        }
        from += piece.size() + 1;
    }
    return keys;
}

QList<TKeyReading> readKeys(const QString &text, const QList<TConnectionStringItem> &items)
{
    QList<TKeyReading> keys;
    for (const TConnectionStringItem &item : items)
        keys.append({item.Key,
                     UnquoteConnectionStringValue(text.mid(item.ValueStart, item.ValueEnd - item.ValueStart).trimmed())
                         .trimmed(),
                     item.KeyStart, true});
    return keys + plainKeys(text);
}

// The keys that load or read something by naming the driver or a data
// source file: refused as such, whatever else the text holds. A driver that
// is not registered is refused by name only where the driver manager reads
// the key (Parsed); the desktop drivers an ADO string names are translated
// before any driver manager sees them.
void checkDriverNaming(const QList<TKeyReading> &keys, const TOdbcRegistry &registry)
{
    for (const TKeyReading &k : keys) {
        if (isKey(k.Key, "FILEDSN") || isKey(k.Key, "SAVEFILE"))
            refuse(QStringLiteral("the key %1 is not allowed there.").arg(k.Key.toUpper()));
        if (isKey(k.Key, "DRIVER") && (isPath(k.Value) || k.Parsed) && !registry.IsDriver(k.Value)) {
            if (isPath(k.Value))
                refuseDriverPath(k.Value);
            refuse(QStringLiteral("no ODBC driver named \"%1\" is registered with the driver manager.").arg(k.Value));
        }
        if (isKey(k.Key, "DSN") && isPath(k.Value))
            refuseDsnPath(k.Value);
    }
}

bool isCredentialKey(const QString &key)
{
    for (const char *name : {"PWD", "UID", "Password", "User", "Username", "User ID"})
        if (isKey(key, name))
            return true;
    return false;
}

// The item whose value a plain piece starting at `at` lies inside; null when
// it stands on its own.
const TConnectionStringItem *enclosingItem(const QList<TConnectionStringItem> &items, qsizetype at)
{
    for (const TConnectionStringItem &item : items)
        if (item.ValueStart < at && at < item.ValueEnd)
            return &item;
    return nullptr;
}

// The families of the drivers the text names, directly or through its data
// source; a text naming neither goes to the driver manager's default.
QList<TOdbcDriverFamily> familiesNamed(const QList<TKeyReading> &keys, const TOdbcRegistry &registry)
{
    QList<TOdbcDriverFamily> families;
    const auto add = [&](const QString &driver) {
        const TOdbcDriverFamily f = driver.isEmpty() ? odfGeneric
                                                     : OdbcDriverFamily(driver, registry.DriverLibrary(driver));
        if (!families.contains(f))
            families.append(f);
    };
    for (const TKeyReading &k : keys) {
        if (isKey(k.Key, "DRIVER"))
            add(k.Value);
        else if (isKey(k.Key, "DSN"))
            add(registry.DataSourceDriver(k.Value));
    }
    if (families.isEmpty())
        families.append(odfGeneric);
    return families;
}

class TSystemOdbcRegistry : public TOdbcRegistry {
public:
    bool IsDriver(const QString &name) const override
    {
        TStringList drivers;
        GetODBCDriverList(drivers);
        for (qsizetype i = 0; i < drivers.Count(); ++i)
            if (drivers[i].compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
    QString DriverLibrary(const QString &name) const override
    {
        try {
            return IsDriver(name) ? ODBCDriverLibrary(name) : QString();
        } catch (const Exception &) {
            // Ignored: without the installer library the driver is judged by its name alone.
            return {};
        }
    }
    QString DataSourceDriver(const QString &dsn) const override { return GetODBCDataSourceDriver(dsn); }
    QString DataSourceValue(const QString &dsn, const QString &key) const override
    {
        return ReadODBCDataSourceValue(dsn, key);
    }
};

} // namespace

const TOdbcRegistry &SystemOdbcRegistry()
{
    static const TSystemOdbcRegistry registry;
    return registry;
}

QString QtOdbcConnectText(const QString &databaseName, const QString &user, const QString &password)
{
    QString text;
    if (databaseName.contains(QLatin1String(".dsn"), Qt::CaseInsensitive))
        text = QStringLiteral("FILEDSN=") + databaseName;
    else if (databaseName.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive)
             || databaseName.contains(QLatin1String("SERVER="), Qt::CaseInsensitive))
        text = databaseName;
    else
        text = QStringLiteral("DSN=") + databaseName;
    if (!user.isEmpty())
        text += QStringLiteral(";UID=") + user;
    if (!password.isEmpty())
        text += QStringLiteral(";PWD=") + password;
    return text;
}

namespace {

// A credential as the driver reads it back: in braces where a plain reading
// would end it early, take a key from it or trim it.
QString credentialValue(const QString &value)
{
    const bool plain = !value.contains(u';') && !value.startsWith(u'{') && !value.startsWith(u'"')
                       && value.trimmed() == value;
    return plain ? value : QuoteOdbcValue(value);
}

} // namespace

QString OdbcConnectText(const QString &databaseName, const QString &user, const QString &password)
{
    QString text = QtOdbcConnectText(databaseName, QString(), QString());
    const QList<TConnectionStringItem> items = ParseConnectionStringItems(text);
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        const TConnectionStringItem &item = items[i];
        if (!item.Nested
            && ((!user.isEmpty() && isKey(item.Key, "UID")) || (!password.isEmpty() && isKey(item.Key, "PWD"))))
            text.remove(item.KeyStart, item.ItemEnd - item.KeyStart);
    }
    while (text.endsWith(u';') || text.endsWith(u' '))
        text.chop(1);
    if (!user.isEmpty())
        text += QStringLiteral(";UID=") + credentialValue(user);
    if (!password.isEmpty())
        text += QStringLiteral(";PWD=") + credentialValue(password);
    return text;
}

namespace {

const QString kSQLiteOdbcRefused = QStringLiteral(
    "ConErr-00005: The connection \"%1\" goes through the SQLite ODBC driver, which reports and data sheets never "
    "use, and names no SQLite database file that this program's own SQLite driver could open instead, so register "
    "the SQLite file itself as an SQLite database.");

// The keys of a file data source's [ODBC] section, read as plain lines; a
// file that cannot be read gives none.
QList<QPair<QString, QString>> fileDataSourceKeys(const QString &path)
{
    QList<QPair<QString, QString>> keys;
    QFile file(path);
    if (!QFileInfo(path).isFile() || QFileInfo(path).size() > kMaxDataLinkFileSize || !file.open(QIODevice::ReadOnly))
        return keys;
    bool inSection = false;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'[')) {
            inSection = line.compare(QLatin1String("[ODBC]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (inSection && eq > 0)
            keys.append({line.left(eq).trimmed(), UnquoteConnectionStringValue(line.mid(eq + 1).trimmed())});
    }
    return keys;
}

} // namespace

QString SQLiteFileOfOdbcText(const QString &odbcText, const TOdbcRegistry &registry)
{
    QList<QPair<QString, QString>> keys;
    const QList<TConnectionStringItem> items = ParseConnectionStringItems(odbcText);
    for (const TConnectionStringItem &item : items)
        if (!item.Nested)
            keys.append({item.Key, UnquoteConnectionStringValue(
                                       odbcText.mid(item.ValueStart, item.ValueEnd - item.ValueStart).trimmed())
                                       .trimmed()});
    // A file data source's keys stand behind the text's own.
    for (const auto &[key, value] : QList(keys))
        if (isKey(key, "FILEDSN"))
            keys += fileDataSourceKeys(value);
    const auto valuesOf = [&keys](const char *name) {
        QStringList values;
        for (const auto &[key, value] : keys)
            if (isKey(key, name))
                values.append(value);
        return values;
    };
    const auto isSQLiteDriver = [&registry](const QString &driver) {
        return !driver.isEmpty() && OdbcDriverFamily(driver, registry.DriverLibrary(driver)) == odfSQLite;
    };
    // The driver manager loads the driver the text names, else the data
    // source's, else the default data source's.
    const QStringList drivers = valuesOf("DRIVER");
    QStringList sources = valuesOf("DSN");
    if (sources.isEmpty() && drivers.isEmpty())
        sources.append(QStringLiteral("DEFAULT"));
    bool sqlite = false;
    if (!drivers.isEmpty()) {
        for (const QString &driver : drivers)
            sqlite = sqlite || isSQLiteDriver(driver);
    } else {
        for (const QString &dsn : sources) {
            const QString driver = registry.DataSourceValue(dsn, QStringLiteral("Driver"));
            sqlite = sqlite || isSQLiteDriver(driver.isEmpty() ? registry.DataSourceDriver(dsn) : driver);
        }
    }
    if (!sqlite)
        return {};
    // The driver reads the text's database, else its data source's.
    QStringList files = valuesOf("Database");
    if (files.isEmpty())
        for (const QString &dsn : sources)
            if (const QString file = registry.DataSourceValue(dsn, QStringLiteral("Database")); !file.isEmpty())
                files.append(file);
    files.removeDuplicates();
    const QString shown = RemoveConnectionStringPasswords(odbcText);
    if (files.size() != 1 || files[0].isEmpty())
        throw EConnectionRefused(kSQLiteOdbcRefused.arg(shown));
    const QString file = files[0];
    // The program's own driver makes no database where none is.
    if (!QFileInfo(file).isFile())
        throw EConnectionRefused(
            QStringLiteral("Database file \"%1\" does not exist.").arg(QDir::toNativeSeparators(file)));
    return file;
}

namespace {

// A key that says where a driver connects, or how safely.
bool isPlaceKey(const QString &key)
{
    for (const char *name :
         {"Server", "Servername", "Address", "Addr", "Host", "Hostname", "Hostaddr", "Port", "Socket", "SSLmode",
          "SSLVerify", "ForceTLS", "TLSVersion", "Encryption", "Encrypt", "Protocol"})
        if (isKey(key.trimmed(), name))
            return true;
    return false;
}

// A data source keeps its user name and password in the user's odbc.ini
// for the place it names: a document that names one may not also say where
// it connects, or the password would go there.
void checkDataSourceKeepsPlace(const QString &dataSource, const QString &key)
{
    if (dataSource.trimmed().isEmpty() || !isPlaceKey(key))
        return;
    refuse(QStringLiteral("it names the data source \"%1\" and gives it the key \"%2\", which would take the "
                          "user name and password stored with that data source to a server, port or encryption "
                          "of the document's choosing; a document that names a data source may not say where it "
                          "connects.")
               .arg(dataSource.trimmed(), key.trimmed()));
}

// Refuses the keys of the text that the drivers it names may not get from a
// document, and the ways of naming a driver other than its registered name.
void checkDocumentKeys(const QList<TConnectionStringItem> &items, const QList<TKeyReading> &keys,
                       const QList<TOdbcDriverFamily> &families, const TOdbcRegistry &registry)
{
    for (const TKeyReading &dsn : keys)
        if (isKey(dsn.Key, "DSN"))
            for (const TKeyReading &k : keys)
                checkDataSourceKeepsPlace(dsn.Value, k.Key);
    // Every key, as each reader finds it, against what a document may give
    // each driver the text names; a driver that is not registered gets the
    // keys every driver knows, so a key is named whatever the drivers here.
    for (const TKeyReading &k : keys) {
        for (TOdbcDriverFamily family : families) {
            if (DocumentMayCarryKey(family, k.Key))
                continue;
            const TConnectionStringItem *inside = k.Parsed ? nullptr : enclosingItem(items, k.Start);
            if (inside && isCredentialKey(inside->Key))
                refuse(QStringLiteral("the value of %1 holds a further key, which the driver would read.")
                           .arg(inside->Key.toUpper()));
            refuse(QStringLiteral("the key \"%1\" is not one a document may give %2; it may give only %3.")
                       .arg(k.Key, OdbcDriverFamilyText(family), DocumentConnectionKeys(family).join(u", ")));
        }
    }
    checkDriverNaming(keys, registry);
}

// A character a document's connection may hold: printable ASCII. The
// driver manager narrows every other to a byte of its own choosing, which
// may be a ";" or "=" that starts a key of its own.
bool plainCharacter(QChar c)
{
    return c.unicode() >= 0x20 && c.unicode() < 0x7f;
}

bool isBrace(QChar c)
{
    return c == u'{' || c == u'}';
}

// The top-level item whose key or value holds the position; null between items.
const TConnectionStringItem *itemAt(const QList<TConnectionStringItem> &items, qsizetype at)
{
    for (const TConnectionStringItem &item : items)
        if (!item.Nested && item.KeyStart <= at && at < item.ValueEnd)
            return &item;
    return nullptr;
}

[[noreturn]] void refuseCharacter(const QString &text, const QList<TConnectionStringItem> &items, qsizetype at)
{
    const TConnectionStringItem *item = itemAt(items, at);
    const QString where = QStringLiteral("position %1 of the connection string").arg(at + 1);
    if (item && isCredentialKey(item->Key))
        refuse(QStringLiteral("the value of %1 holds a character at %2 that a document's connection may not carry.")
                   .arg(item->Key.toUpper(), where));
    const QString code = QString::number(text[at].unicode(), 16).toUpper().rightJustified(4, u'0');
    refuse(QStringLiteral("%1 holds the character U+%2 at %3; a document's connection may carry only printable "
                          "ASCII characters, and \";\" or \"=\" in a value only when the value is in braces.")
               .arg(item ? QStringLiteral("the item \"%1\"").arg(item->Key) : QStringLiteral("the text"), code, where));
}

// Every character printable ASCII; nothing but blanks and ";" between the
// items; no brace or quote in a key, no brace in a value, and "=" only in a
// quoted value.
void checkCharacters(const QString &text, const QList<TConnectionStringItem> &items)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!plainCharacter(text[i]))
            refuseCharacter(text, items, i);
    qsizetype from = 0;
    const auto gap = [&](qsizetype to) {
        for (qsizetype i = from; i < to; ++i)
            if (text[i] != u' ' && text[i] != u';')
                refuseCharacter(text, items, i);
    };
    for (const TConnectionStringItem &item : items) {
        if (item.Nested)
            continue;
        gap(item.KeyStart);
        from = item.ItemEnd;
        for (qsizetype i = item.KeyStart; i < item.ValueStart - 1; ++i)
            if (isBrace(text[i]) || text[i] == u'"')
                refuseCharacter(text, items, i);
        qsizetype first = item.ValueStart, last = item.ValueEnd;
        while (first < last && text[first] == u' ')
            ++first;
        while (last > first && text[last - 1] == u' ')
            --last;
        const bool quoted = first < last && (text[first] == u'{' || text[first] == u'"');
        if (quoted) {
            const QChar close = text[first] == u'{' ? QChar(u'}') : QChar(u'"');
            if (last - first < 2 || text[last - 1] != close)
                refuseCharacter(text, items, first); // never closed
            ++first;
            --last;
        }
        for (qsizetype i = first; i < last; ++i)
            if (isBrace(text[i]) || (!quoted && text[i] == u'='))
                refuseCharacter(text, items, i);
    }
    gap(text.size());
}

// One item as the driver receives it: the key as written, the value plain,
// or in braces where it holds ";" or "=", starts with a quote or has blanks
// at its ends.
QString rebuiltItem(const QString &text, const TConnectionStringItem &item)
{
    const QString value = UnquoteConnectionStringValue(
        text.mid(item.ValueStart, item.ValueEnd - item.ValueStart).trimmed());
    const bool braces = value.contains(u';') || value.contains(u'=') || value.startsWith(u'"')
                        || value != value.trimmed();
    return item.Key + u'=' + (braces ? u'{' + value + u'}' : value) + u';';
}

} // namespace

QString DocumentOdbcText(const QString &odbcText, const TOdbcRegistry &registry)
{
    // Qt reads any name holding ".dsn" as a file data source.
    if (odbcText.contains(QLatin1String(".dsn"), Qt::CaseInsensitive))
        refuse(QStringLiteral("a name holding \".dsn\" would be read as a file data source."));
    const QList<TConnectionStringItem> items = ParseConnectionStringItems(odbcText);
    const QList<TKeyReading> keys = readKeys(odbcText, items);
    const QList<TOdbcDriverFamily> families = familiesNamed(keys, registry);
    checkDocumentKeys(items, keys, families, registry);
    checkCharacters(odbcText, items);
    QString rebuilt;
    QStringList written;
    for (const TConnectionStringItem &item : items) {
        if (item.Nested)
            continue;
        // The program writes each key once; which of two a driver reads is
        // the driver's choice.
        if (written.contains(item.Key, Qt::CaseInsensitive))
            refuse(QStringLiteral("the key %1 is given more than once.").arg(item.Key.toUpper()));
        written.append(item.Key);
        rebuilt += rebuiltItem(odbcText, item);
    }
    return rebuilt;
}

QString PasswordStoreOptions(const QString &qtDriver, bool passwordGiven)
{
    if (qtDriver != QLatin1String("QPSQL"))
        return {};
    // A path that never names a file: libpq then reads no password file at
    // all. An empty password stands in front of PGPASSWORD.
    return passwordGiven ? QStringLiteral("passfile='/dev/null/none'")
                         : QStringLiteral("passfile='/dev/null/none';password=''");
}

QString DocumentOdbcConnectText(const QString &odbcText, const TOdbcRegistry &registry)
{
    const QString text = DocumentOdbcText(odbcText, registry);
    const QList<TKeyReading> keys = readKeys(text, ParseConnectionStringItems(text));
    bool password = false;
    for (const TKeyReading &k : keys) {
        // A data source's own place: its password file is the user's arrangement for it.
        if (isKey(k.Key, "DSN"))
            return text;
        password = password || ((isKey(k.Key, "PWD") || isKey(k.Key, "Password")) && !k.Value.isEmpty());
    }
    if (!familiesNamed(keys, registry).contains(odfPostgreSQL))
        return text;
    // The driver hands libpq no password where it has none, and libpq then
    // reads PGPASSWORD: the login is asked for instead (not a refusal).
    if (!password && !qEnvironmentVariableIsEmpty("PGPASSWORD"))
        throw EDatabaseError(QStringLiteral("The password in the environment variable PGPASSWORD is not sent to a "
                                            "server that a template, prepared report or workspace names; give the "
                                            "password for this connection."));
    // The driver logs in through libpq, which takes this option from it.
    return text + QStringLiteral("pqopt={passfile=/dev/null/none};");
}

void CheckDocumentOdbcText(const QString &odbcText, const TOdbcRegistry &registry)
{
    (void)DocumentOdbcText(odbcText, registry);
}

void CheckOdbcConnectionString(const QString &odbcText, TConnectionOrigin origin)
{
    if (origin == coUserInput)
        return;
    CheckDocumentOdbcText(odbcText, SystemOdbcRegistry());
}

bool AdoStringIsOutsideInput(const QString &connectionString, TConnectionOrigin origin)
{
    return origin == coDocument || IsDataLinkReference(connectionString.trimmed());
}

void CheckAdoConnectionString(const QString &connectionString, TConnectionOrigin origin)
{
    const QString text = connectionString.trimmed();
    if (IsDataLinkReference(text)) {
        QString inner;
        try {
            inner = ReadDataLinkInitString(DataLinkPath(text));
        } catch (const Exception &e) {
            // No retry and no login question can mend the file.
            throw EConnectionRefused(e.message());
        }
        CheckAdoConnectionString(inner, coDocument);
        return;
    }
    if (origin == coUserInput)
        return;
    // Keys that no translation may carry along, refused in the string as
    // written too.
    checkDriverNaming(plainKeys(text), SystemOdbcRegistry());
    TAdoTarget target;
    try {
        target = TranslateAdoConnectionString(text);
    } catch (const EConnectionRefused &) {
        throw;
    } catch (const Exception &) {
        // Ignored: a string that cannot be translated cannot be opened either; the opening reports it.
        return;
    }
    if (target.Kind == atkOdbc)
        CheckOdbcConnectionString(target.OdbcString, origin);
}

bool SameConnectionTarget(const TConnectionAttrs &registered, const TConnectionAttrs &given)
{
    const auto same = [&](TConnectionParameter p) {
        return registered.GetParamValue(p).trimmed().compare(given.GetParamValue(p).trimmed(), Qt::CaseInsensitive)
               == 0;
    };
    if (registered.DBInterface() != given.DBInterface())
        return false;
    // An ADO description carries its driver inside the database text.
    if (given.DBInterface() != grwADO && registered.DBDriver() != given.DBDriver())
        return false;
    return same(cprDriverID) && same(cprDataSource) && same(cprServer) && same(cprPort) && same(cprDatabase);
}

bool MayUseSavedConnection(const TConnectionAttrs &registered, const TConnectionAttrs &given, TConnectionOrigin origin)
{
    return origin == coUserInput || SameConnectionTarget(registered, given);
}

TConnectionOrigin OriginAfterLookup(const TConnectionAttrs &registered, const TConnectionAttrs &given,
                                    TConnectionOrigin origin)
{
    if (registered.Origin() == coDocument)
        return coDocument;
    if (origin == coUserInput || !SameConnectionTarget(registered, given))
        return origin;
    const auto raw = [](const TConnectionAttrs &a, TConnectionParameter p) {
        const TConnectionAttr *attr = a.AttrByParam(p);
        return attr ? attr->Value() : QString();
    };
    for (TConnectionParameter p : {cprDatabase, cprDataSource, cprServer})
        if (raw(registered, p) != raw(given, p))
            return origin;
    const QString user = raw(given, cprUserName);
    if (!user.isEmpty() && user != raw(registered, cprUserName))
        return origin;
    return coUserInput;
}

TConnectionOrigin EffectiveOrigin(const TConnectionAttrs &given, TConnectionOrigin origin)
{
    return origin == coDocument || given.Origin() == coDocument ? coDocument : coUserInput;
}

namespace {

// Where a description points, as a message names it.
QString placeText(const TConnectionAttrs &attrs)
{
    const QString server = attrs.GetParamValue(cprServer).trimmed();
    const QString port = attrs.GetParamValue(cprPort).trimmed();
    QString database = attrs.GetParamValue(cprDataSource).trimmed();
    if (database.isEmpty())
        database = RemoveConnectionStringPasswords(attrs.DBName().trimmed());
    if (server.isEmpty())
        return QStringLiteral("\"%1\"").arg(database);
    const QString host = port.isEmpty() ? server : server + u':' + port;
    return database.isEmpty() ? host : QStringLiteral("%1 (database \"%2\")").arg(host, database);
}

// Why a saved password reads empty: another user's, or the key is refused.
QString unreadablePassword(const TConnectionAttrs &given)
{
    const TConnectionAttr *password = given.AttrByParam(cprPassword);
    if (!password || password->StoredValue().isEmpty() || !given.Password().isEmpty())
        return {};
    QString reason = SecretKeyProblem();
    if (reason.isEmpty())
        reason = QStringLiteral("it was saved by another user or on another computer.");
    return QStringLiteral("ConErr-00004: The saved password for %1 cannot be read: %2").arg(placeText(given), reason);
}

} // namespace

TSavedPasswordUse SavedPasswordUse(const TConnectionAttrs &given, const TDBConnectionInfoList *registered)
{
    switch (given.PasswordState()) {
    case spsUsable: return {QString(), unreadablePassword(given)};
    case spsRefused:
        return {QString(), QStringLiteral("ConErr-00004: The saved password was not sent to %1: it was saved for "
                                          "another server, port, database or user.")
                               .arg(placeText(given))};
    case spsOnHold: break;
    }
    for (int i = 0; registered && i < registered->Count(); ++i) {
        const TConnectionAttrs &entry = *registered->GetItem(i)->ConnectionAttrs();
        if (entry.Origin() == coUserInput && SameConnectionTarget(entry, given))
            return {given.HeldPassword(), QString()};
    }
    return {QString(), QStringLiteral("ConErr-00004: The saved password was not sent to %1: it was saved in an "
                                      "older form that does not record its server, and none of your registered "
                                      "databases names that server.")
                           .arg(placeText(given))};
}

} // namespace tabulix
