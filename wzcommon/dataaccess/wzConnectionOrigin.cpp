#include "wzcommon/dataaccess/wzConnectionOrigin.h"

#include "platform/data/AdoConnectionString.h"
#include "platform/data/AdoTranslator.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzcommon/dataaccess/wzODBCUtils.h"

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
    refuse(QStringLiteral("the data source \"%1\" is given by a path; only a data source name may be used.").arg(value));
}

bool isPath(const QString &value)
{
    return value.contains(u'/') || value.contains(u'\\');
}

bool isKey(const QString &key, const char *name)
{
    return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

bool registeredDriver(const QString &name, const TStringList &drivers)
{
    for (qsizetype i = 0; i < drivers.Count(); ++i)
        if (drivers[i].compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The driver manager's own reading of the keys that load or read something:
// quoting differs between readers (the driver manager knows braces only), so
// every piece between two ";" is looked at as well, wherever it stands.
void checkPlainPieces(const QString &text, const TStringList &drivers)
{
    for (const QString &piece : text.split(u';')) {
        const qsizetype eq = piece.indexOf(u'=');
        if (eq <= 0)
            continue;
        QString key = piece.left(eq).trimmed();
        while (!key.isEmpty() && (key[0] == u'{' || key[0] == u'"'))
            key.remove(0, 1);
        key = key.trimmed();
        const QString value = UnquoteConnectionStringValue(piece.mid(eq + 1).trimmed()).trimmed();
        if (isKey(key, "FILEDSN") || isKey(key, "SAVEFILE"))
            refuse(QStringLiteral("the key %1 is not allowed there.").arg(key.toUpper()));
        if (isKey(key, "DRIVER") && isPath(value) && !registeredDriver(value, drivers))
            refuseDriverPath(value);
        if (isKey(key, "DSN") && isPath(value))
            refuseDsnPath(value);
    }
}

} // namespace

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

void CheckOdbcConnectionString(const QString &odbcText, TConnectionOrigin origin)
{
    if (origin == coUserInput)
        return;
    TStringList drivers;
    GetODBCDriverList(drivers);
    // Qt reads any name holding ".dsn" as a file data source.
    if (odbcText.contains(QLatin1String(".dsn"), Qt::CaseInsensitive))
        refuse(QStringLiteral("a name holding \".dsn\" would be read as a file data source."));
    const QList<TConnectionStringItem> items = ParseConnectionStringItems(odbcText);
    for (const TConnectionStringItem &item : items) {
        const QString value =
            UnquoteConnectionStringValue(odbcText.mid(item.ValueStart, item.ValueEnd - item.ValueStart).trimmed())
                .trimmed();
        if (isKey(item.Key, "FILEDSN") || isKey(item.Key, "SAVEFILE"))
            refuse(QStringLiteral("the key %1 is not allowed there.").arg(item.Key.toUpper()));
        if (isKey(item.Key, "DRIVER") && !registeredDriver(value, drivers)) {
            if (isPath(value))
                refuseDriverPath(value);
            refuse(QStringLiteral("no ODBC driver named \"%1\" is registered with the driver manager.").arg(value));
        }
        if (isKey(item.Key, "DSN") && isPath(value))
            refuseDsnPath(value);
    }
    checkPlainPieces(odbcText, drivers);
}

void CheckAdoConnectionString(const QString &connectionString, TConnectionOrigin origin)
{
    const QString text = connectionString.trimmed();
    if (IsDataLinkReference(text)) {
        QString inner;
        try {
            inner = ReadDataLinkInitString(DataLinkPath(text));
        } catch (const Exception &) {
            return; // the opening reports the unreadable file
        }
        CheckAdoConnectionString(inner, coDocument);
        return;
    }
    if (origin == coUserInput)
        return;
    // Keys that no translation may carry along, refused in the string as
    // written too.
    TStringList drivers;
    GetODBCDriverList(drivers);
    checkPlainPieces(text, drivers);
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

bool MayUseSavedConnection(const TConnectionAttrs &registered, const TConnectionAttrs &given,
                           TConnectionOrigin origin)
{
    return origin == coUserInput || SameConnectionTarget(registered, given);
}

TConnectionOrigin OriginAfterLookup(const TConnectionAttrs &registered, const TConnectionAttrs &given,
                                    TConnectionOrigin origin)
{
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

} // namespace tabulix
