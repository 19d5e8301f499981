// The check of a document's ODBC connection string. Whatever the input, a
// text the check lets through must hold no key that loads a library, writes
// a file or runs a statement, as any reader of it finds its keys: the
// driver manager's parse, which knows quoting, and the plain split at every
// ";" that drivers use, with or without blanks around the key. The driver
// manager narrows each UTF-16 unit to its low byte before it parses DRIVER
// and DSN and before it hands the text to a driver without wide entry
// points: the narrowed form of what passes, and of the text the program
// writes for the driver, must pass the same check.

#include "tests/fuzz/FuzzSupport.h"

#include "platform/rtl/Exceptions.h"
#include "wzcommon/dataaccess/wzConnectionOrigin.h"

#include <QMap>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace tabulix;

// The drivers of a usual machine, and one data source of each kind.
class FuzzRegistry : public TOdbcRegistry {
public:
    bool IsDriver(const QString &name) const override { return !DriverLibrary(name).isEmpty(); }
    QString DriverLibrary(const QString &name) const override
    {
        static const QMap<QString, QString> drivers = {
            {QStringLiteral("sqlite3"), QStringLiteral("libsqlite3odbc.so")},
            {QStringLiteral("mariadb unicode"), QStringLiteral("libmaodbc.so")},
            {QStringLiteral("postgresql unicode"), QStringLiteral("psqlodbcw.so")},
            {QStringLiteral("freetds"), QStringLiteral("libtdsodbc.so")},
            {QStringLiteral("firebird"), QStringLiteral("libOdbcFb.so")},
            {QStringLiteral("other"), QStringLiteral("libother.so")},
        };
        return drivers.value(name.toLower());
    }
    QString DataSourceDriver(const QString &dsn) const override
    {
        static const QMap<QString, QString> sources = {
            {QStringLiteral("shop"), QStringLiteral("SQLite3")},
            {QStringLiteral("sales"), QStringLiteral("MariaDB Unicode")},
            {QStringLiteral("stock"), QStringLiteral("PostgreSQL Unicode")},
        };
        return sources.value(dsn.trimmed().toLower());
    }
    QString DataSourceValue(const QString &dsn, const QString &key) const override
    {
        return key.compare(QLatin1String("Database"), Qt::CaseInsensitive) == 0 && !DataSourceDriver(dsn).isEmpty()
                   ? QStringLiteral("/data/") + dsn.trimmed().toLower()
                   : QString();
    }
};

// Keys of the drivers above that load, write or run something.
bool harmful(const QString &key)
{
    static const QStringList keys = {
        QStringLiteral("loadext"),      QStringLiteral("tracefile"),    QStringLiteral("attach"),
        QStringLiteral("journalmode"),  QStringLiteral("syncpragma"),   QStringLiteral("plugin_dir"),
        QStringLiteral("default_auth"), QStringLiteral("initstmt"),     QStringLiteral("option"),
        QStringLiteral("use_mycnf"),    QStringLiteral("trace"),        QStringLiteral("sslkey"),
        QStringLiteral("pqopt"),        QStringLiteral("connsettings"), QStringLiteral("debug"),
        QStringLiteral("commlog"),      QStringLiteral("logdir"),       QStringLiteral("client"),
        QStringLiteral("dumpfile"),     QStringLiteral("filedsn"),      QStringLiteral("savefile"),
    };
    return keys.contains(key.toLower());
}

[[noreturn]] void fault(const QString &text, const QString &key)
{
    std::fprintf(stderr, "passed with the key \"%s\": %s\n", qPrintable(key), qPrintable(text));
    std::abort();
}

// Each UTF-16 unit cut to its low byte, as the driver manager does.
QString narrowed(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text)
        bytes.append(char(c.unicode() & 0xff));
    return QString::fromLatin1(bytes);
}

// The keys of the text as the plain split at every ";" finds them.
void checkPlainKeys(const QString &text)
{
    for (const QString &piece : text.split(u';')) {
        const qsizetype eq = piece.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString raw = piece.left(eq);
        QString key = raw.trimmed();
        while (!key.isEmpty() && (key[0] == u'{' || key[0] == u'"'))
            key = key.mid(1).trimmed();
        if (harmful(raw) || harmful(key))
            fault(text, key);
        const QString value = piece.mid(eq + 1).trimmed();
        if (key.compare(QLatin1String("driver"), Qt::CaseInsensitive) == 0
            && (value.contains(u'/') || value.contains(u'\\')))
            fault(text, key);
    }
}

// What the driver manager reads from a text that passed must pass too.
void checkNarrowed(const QString &text, const FuzzRegistry &registry)
{
    const QString bytes = narrowed(text);
    try {
        CheckDocumentOdbcText(bytes, registry);
    } catch (const Exception &e) {
        std::fprintf(stderr, "passed, but its narrowed form is refused (%s): %s\n", qPrintable(e.message()),
                     qPrintable(text));
        std::abort();
    }
    checkPlainKeys(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > fuzz::kMaxInput)
        return 0;
    static const FuzzRegistry registry;
    const QString text = QString::fromUtf8(fuzz::bytesOf(data, size));
    QString written;
    try {
        written = DocumentOdbcText(text, registry);
    } catch (const Exception &) {
        return 0;
    }
    checkPlainKeys(text);
    checkNarrowed(text, registry);
    // The text the driver receives: it passes the check as it stands and
    // narrowed, and the program reads the same items from it again.
    checkPlainKeys(written);
    checkNarrowed(written, registry);
    try {
        if (DocumentOdbcText(written, registry) != written) {
            std::fprintf(stderr, "the written text reads otherwise: %s -> %s\n", qPrintable(text), qPrintable(written));
            std::abort();
        }
    } catch (const Exception &e) {
        std::fprintf(stderr, "the written text is refused (%s): %s\n", qPrintable(e.message()), qPrintable(written));
        std::abort();
    }
    return 0;
}
