/*
 * Builds new, empty databases and tests whether a file looks like SQLite. TCreationPlace settles
 * where the work happens: a local database is made at its Work name, and Commit then moves it over
 * an earlier file of the target name if there was one. Firebird and InterBase requests share
 * createFirebirdLike, which asks the handler for credentials and passes them to TFbClient, the
 * process-wide holder of the client library's entry points. Names of files on a server bypass the
 * local move. SQLite databases are made through a TSQLConnection that is closed before the move.
 */
#include "wzcommon/dataaccess/wzFDUtils.h"

#include "platform/data/DbError.h"
#include "platform/data/SqlConnection.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/foundation/wzFileUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QUuid>

#include <ibase.h>

#include <cstdio>

namespace tabulix {

namespace {

// A name in the target's folder that no file has yet; the new database is
// built there and moved over the target once it stands.
QString freeNameBeside(const QString &target)
{
    const QFileInfo fi(target);
    for (;;) {
        // A target /data/sales.fdb gives a name such as /data/.sales.fdb.0a1b2c3d4e5f.tmp. The
        // folder must stay the target's own, because a rename cannot cross volumes.
        const QString name = fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QLatin1Char('.')
            + QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral(".tmp");
        if (!QFileInfo::exists(name))
            return name;
    }
}

// Replaces `to` by `from` in one step (same folder, so the same volume).
bool replaceFile(const QString &from, const QString &to)
{
    // POSIX rename replaces an existing target, which QFile::rename refuses to do. The encoded
    // names are temporaries that live until the end of the statement, long enough for the call.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Where a database is built: the target itself when no file holds its name,
// else a free name beside it.
struct TCreationPlace {
    QString Target;
    QString Work;
    // Settled once in the constructor. Commit must not look at the disk again, since by then the
    // file at Target may be the new database itself.
    bool Replaces = false;

    explicit TCreationPlace(const QString &absoluteName)
        : Target(absoluteName)
    {
        // exists() follows links and is false for one whose target is gone, so links are tested
        // separately. The rename later replaces the link itself, not the file it points to.
        Replaces = QFileInfo::exists(Target) || QFileInfo(Target).isSymLink();
        Work = Replaces ? freeNameBeside(Target) : Target;
    }
    // Without an earlier file Work equals Target, so this removes what was built there; otherwise
    // it removes the temporary file and leaves Target alone.
    void Discard() const { QFile::remove(Work); }
    // False when the new file could not take the old one's place; the new
    // one is removed then, the old one stays.
    bool Commit() const
    {
        if (!Replaces)
            return true;
        if (replaceFile(Work, Target))
            return true;
        Discard();
        return false;
    }
};

// --- the Firebird client, bound when first needed ----------------------------

class TFbClient {
public:
    // The library is loaded on the first call and the outcome is kept: after a failed load, later
    // calls raise with the same stored message.
    static TFbClient &Instance()
    {
        static TFbClient client;
        return client;
    }

    // Creates the database and detaches at once; raises EDatabaseError with
    // the server's message.
    void CreateDatabase(const QString &name, const QString &userName, const QString &password)
    {
        if (!m_create || !m_detach || !m_interpret)
            throw EDatabaseError(QStringLiteral("The Firebird client library (libfbclient) is not available: %1")
                                     .arg(m_loadError));
        QByteArray dpb;
        // The block is a version byte followed by items of tag, length byte and data. With the
        // limit in appendText it takes at most 1 + 6 + 6 + 257 + 257 = 527 bytes, which fits the
        // short length passed below.
        dpb.append(char(isc_dpb_version1));
        appendInt(dpb, isc_dpb_sql_dialect, 3);
        appendText(dpb, isc_dpb_lc_ctype, QByteArrayLiteral("UTF8"));
        if (!userName.isEmpty())
            appendText(dpb, isc_dpb_user_name, userName.toUtf8());
        if (!password.isEmpty())
            appendText(dpb, isc_dpb_password, password.toUtf8());
        const QByteArray path = name.toUtf8();
        // The length is passed as an unsigned short, so the limit of 65535 counts UTF-8 bytes, not
        // characters.
        if (path.size() > 0xFFFF)
            throw EDatabaseError(QStringLiteral("The database name is too long."));

        ISC_STATUS_ARRAY status = {};
        isc_db_handle handle = 0;
        m_create(status, static_cast<unsigned short>(path.size()), path.constData(), &handle,
                 static_cast<short>(dpb.size()), dpb.constData(), 0);
        // The status vector signals an error by 1 in its first element and a nonzero code in the
        // second.
        if (status[0] == 1 && status[1] != 0)
            throw EDatabaseError(statusText(status));
        ISC_STATUS_ARRAY detachStatus = {};
        m_detach(detachStatus, &handle);
    }

private:
    using CreateFn = decltype(&isc_create_database);
    using DetachFn = decltype(&isc_detach_database);
    using InterpretFn = decltype(&fb_interpret);

    // Asks for major version 2, libfbclient.so.2 on Linux. A failed load leaves the three pointers
    // null, which CreateDatabase tests before use.
    TFbClient()
        : m_lib(QStringLiteral("fbclient"), 2)
    {
        if (!m_lib.load()) {
            m_loadError = m_lib.errorString();
            return;
        }
        m_create = reinterpret_cast<CreateFn>(m_lib.resolve("isc_create_database"));
        m_detach = reinterpret_cast<DetachFn>(m_lib.resolve("isc_detach_database"));
        m_interpret = reinterpret_cast<InterpretFn>(m_lib.resolve("fb_interpret"));
        if (!m_create || !m_detach || !m_interpret)
            m_loadError = m_lib.errorString();
    }

    // Writes the value least significant byte first on any machine: dialect 3 becomes the tag, the
    // length 4, then 3, 0, 0, 0.
    static void appendInt(QByteArray &dpb, int tag, quint32 value)
    {
        dpb.append(char(tag));
        dpb.append(char(4));
        for (int i = 0; i < 4; ++i)
            dpb.append(char((value >> (8 * i)) & 0xFF));
    }

    static void appendText(QByteArray &dpb, int tag, const QByteArray &text)
    {
        // The length has one byte: 256 would be stored as 0 and the text then read as further
        // items.
        if (text.size() > 255)
            throw EDatabaseError(QStringLiteral("A user name or password longer than 255 bytes cannot be passed."));
        dpb.append(char(tag));
        dpb.append(char(text.size()));
        dpb.append(text);
    }

    QString statusText(const ISC_STATUS *status) const
    {
        QStringList lines;
        const ISC_STATUS *cursor = status;
        char buffer[1024];
        // fb_interpret writes one message for each call, advances the cursor and returns 0 at the
        // end of the vector.
        while (m_interpret(buffer, sizeof(buffer), &cursor) > 0)
            lines.append(QString::fromUtf8(buffer).trimmed());
        return lines.isEmpty() ? QStringLiteral("The database could not be created.") : lines.join(QLatin1Char('\n'));
    }

    QLibrary m_lib;
    QString m_loadError;
    CreateFn m_create = nullptr;
    DetachFn m_detach = nullptr;
    InterpretFn m_interpret = nullptr;
};

// "host:path", "host/port:path" and "proto://..." name a server's file; a
// single letter before the colon is a drive, not a host.
bool namesServerFile(const QString &name)
{
    if (name.contains(QLatin1String("://")))
        return true;
    // "C:\a.fdb" has its colon at index 1 and is local, "db1:/a.fdb" has it at 3 and is remote; no
    // colon gives -1, also local.
    return name.indexOf(QLatin1Char(':')) >= 2;
}

bool createFirebirdLike(const QString &fileName, TDBDrv drv, const QString &startUser, const QString &startPassword,
                        QString &UserName, QString &Password, bool &SaveDBPassword,
                        const TOnGetConnectionParamsEvent &handler)
{
    // A server's file is the server's business: it refuses to overwrite one.
    const bool remote = namesServerFile(fileName);
    const TCreationPlace place(remote ? fileName : QFileInfo(fileName).absoluteFilePath());
    const QString work = remote ? fileName : place.Work;

    // Without a handler there is one attempt, its exception goes to the caller, and neither the
    // start credentials nor the output arguments are used.
    if (!handler) {
        TFbClient::Instance().CreateDatabase(work, QString(), QString());
        return remote || place.Commit();
    }

    // The handler sees the attempt as a connection to the new file.
    TSQLConnection connection;
    connection.SetDriverName(QStringLiteral("QIBASE"));
    connection.SetDbEngine(grwFireDAC);
    connection.SetDBDrv(drv);
    // The handler is shown the requested name, even when the database is built under a temporary
    // one.
    connection.DatabaseName = fileName;

    // Work on copies: CreateInterBaseDatabase passes the same variables as start values and
    // outputs. The outputs are written after a success, so a cancelled attempt leaves them
    // unchanged.
    QString user = startUser;
    QString password = startPassword;
    bool save = false;
    QString lastError;
    for (;;) {
        bool cancelled = false;
        // lastError is empty in the first round and then carries the message of the failed
        // attempt; user, password and save keep the previous answers.
        handler(nullptr, &connection, QString(), grwFireDAC, drv, dntFile, QString(), fileName, lastError, false,
                false, user, password, save, cancelled);
        if (cancelled)
            return false;
        connection.UserName = user;
        connection.Password = password;
        try {
            TFbClient::Instance().CreateDatabase(work, user, password);
            break;
        } catch (const Exception &e) {
            lastError = e.message();
        }
    }
    UserName = user;
    Password = password;
    SaveDBPassword = save;
    return remote || place.Commit();
}

} // namespace

bool CreateAccessDatabase(QString &FileName, const QString &Password, bool Compact, bool ResetPassword)
{
    Q_UNUSED(Password);
    Q_UNUSED(Compact);
    Q_UNUSED(ResetPassword);
    throw ENotSupported(QStringLiteral("Microsoft Access databases cannot be created or compacted on this system: %1")
                            .arg(FileName));
}

bool CreateFirebirdDatabase(const QString &FileName, QString &UserName, QString &Password, bool &SaveDBPassword,
                            const TOnGetConnectionParamsEvent &OnGetConnectionParamsEvent)
{
    // The start credentials are empty here, so whatever UserName and Password hold on entry does
    // not reach the handler.
    return createFirebirdLike(FileName, ddFB, QString(), QString(), UserName, Password, SaveDBPassword,
                              OnGetConnectionParamsEvent);
}

bool CreateInterBaseDatabase(const QString &FileName, QString &UserName, QString &Password, bool &SaveDBPassword,
                             const TOnGetConnectionParamsEvent &OnGetConnectionParamsEvent)
{
    // "Sales.FDB" gives ddFB, "sales.gdb" gives ddIB. The choice affects what the connection and
    // handler are told; the creation call is the same.
    const TDBDrv drv = QFileInfo(FileName).suffix().toLower() == QLatin1String("fdb") ? ddFB : ddIB;
    return createFirebirdLike(FileName, drv, UserName, Password, UserName, Password, SaveDBPassword,
                              OnGetConnectionParamsEvent);
}

bool CreateSQLiteDatabase(const QString &FileName, const QString &VendorLib)
{
    Q_UNUSED(VendorLib);
    const TCreationPlace place(QFileInfo(FileName).absoluteFilePath());
    try {
        TSQLConnection connection;
        connection.SetDriverName(QStringLiteral("QSQLITE"));
        connection.SetDbEngine(grwFireDAC);
        connection.DatabaseName = place.Work;
        connection.Open();
        // The header is written now, so the file is recognised as SQLite even
        // before it holds a table.
        connection.ExecSQL(QStringLiteral("pragma encoding = 'UTF-8'"));
        connection.ExecSQL(QStringLiteral("vacuum"));
        connection.Close();
    } catch (...) {
        // The connection was destroyed on leaving the try block, so the file is no longer held
        // open by it when it is removed.
        place.Discard();
        throw;
    }
    return place.Commit();
}

bool IsSQLiteDatabaseFile(const QString &FileName)
{
    const QFileInfo fi(FileName);
    if (!fi.exists() || fi.isDir())
        return false;
    QFile file(FileName);
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray head = file.read(200);
        // Pads a short file with zeros to 200 bytes, so the detection gets a block of fixed size.
        head.append(QByteArray(200 - head.size(), '\0'));
        int preamble = 0;
        const TEncoding *encoding = TEncoding::DetectBOM(head, &preamble);
        if (!encoding)
            encoding = TEncoding::ANSI();
        const QString text = encoding->GetString(head.mid(preamble));
        if (text.toLower().startsWith(QLatin1String("sqlite")))
            return true;
    }
    // A file with content but without the mark is refused whatever its extension; the extension
    // decides for an empty file.
    if (GetFileSizeByName(FileName) != 0)
        return false;
    const QString ext = fi.suffix().toLower();
    return ext == QLatin1String("db") || ext == QLatin1String("sqlite3") || ext == QLatin1String("sqlite");
}

} // namespace tabulix
