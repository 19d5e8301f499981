/*
 * Binds unixODBC at run time and reads and edits its data source settings. One process-wide
 * LibraryState holds both libraries: LoadODBCLibrary loads the driver manager and fills the entry
 * table that ODBC() hands out, while the installer library is loaded by the first function that
 * needs it. The data source functions fetch their installer entry points by name and select user
 * or system settings through ConfigModeScope. UnloadODBCLibraries drops both libraries, so
 * pointers and handles obtained from them must be out of use by then.
 */
#include "wzcommon/dataaccess/wzODBC.h"

#include "platform/rtl/Exceptions.h"

#include <QFileInfo>
#include <QLibrary>
#include <QRegularExpression>

#include <dlfcn.h>

#include <memory>

namespace tabulix {

namespace {

// unixODBC's sonames; the unversioned names exist only with the -dev package.
const char *const kDriverManagerNames[] = {"libodbc.so.2", "libodbc.so"};
// Tried in this order by loadFirst, the versioned name first.
const char *const kInstallerNames[] = {"libodbcinst.so.2", "libodbcinst.so"};

constexpr unsigned short kOdbcUserDsn = 1;   // ODBC_USER_DSN
constexpr unsigned short kOdbcSystemDsn = 2; // ODBC_SYSTEM_DSN

struct LibraryState {
    std::unique_ptr<QLibrary> driverManager;
    std::unique_ptr<QLibrary> installer;
    TODBCEntryPoints entries;
    QString version;
};

// Created on first use and shared by the functions below; references into it stay valid, but
// unloading resets what they refer to.
LibraryState &state()
{
    static LibraryState s;
    return s;
}

std::unique_ptr<QLibrary> loadFirst(const char *const *names, size_t count, QString *error)
{
    for (size_t i = 0; i < count; ++i) {
        auto lib = std::make_unique<QLibrary>(QString::fromLatin1(names[i]));
        // Resolves symbols at load time, so an unresolved one makes load() fail here instead of
        // surfacing at a later call.
        lib->setLoadHints(QLibrary::ResolveAllSymbolsHint);
        if (lib->load())
            return lib;
        // Keeps the message for the first name, the one expected to exist; the failure of the
        // fallback name would hide the real cause.
        if (error && error->isEmpty())
            *error = lib->errorString();
    }
    return nullptr;
}

// The version part of the library's real file name (libodbc.so.2.0.0 gives
// 2.0.0): shared objects carry no version resource.
QString versionOfLoadedLibrary(void *symbol)
{
    Dl_info info{};
    if (!symbol || !dladdr(symbol, &info) || !info.dli_fname)
        return {};
    // dladdr gives the path the library was loaded by, often a link such as libodbc.so.2.
    // Resolving the link leads to the file with the full version; a name that ends in ".so" yields
    // an empty string.
    const QString real = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalFilePath();
    const auto m = QRegularExpression(QStringLiteral("\\.so\\.([0-9][0-9.]*)$")).match(real);
    return m.hasMatch() ? m.captured(1) : QString();
}

QLibrary &installer()
{
    LibraryState &s = state();
    // A failed load leaves the pointer null, so the next call tries again, for instance after the
    // package was installed.
    if (!s.installer) {
        QString error;
        s.installer = loadFirst(kInstallerNames, std::size(kInstallerNames), &error);
        if (!s.installer)
            throw Exception(error);
    }
    return *s.installer;
}

// Looks the entry up on each call, so no installer pointer outlives an unload. Raises when the
// library or the function is missing, hence callers need no null check.
void *installerEntry(const char *name)
{
    QLibrary &lib = installer();
    void *fn = reinterpret_cast<void *>(lib.resolve(name));
    if (!fn)
        throw Exception(QStringLiteral("Error Getting adress for %1\r%2").arg(QLatin1String(name), lib.errorString()));
    return fn;
}

// The installer's configuration mode is process-wide: set it for one read
// and put the previous mode back, also on failure.
class ConfigModeScope {
public:
    // Both entry points are resolved before the mode changes: if one is missing, the exception
    // leaves the mode as it was, which matters because the destructor does not run for a
    // half-built object.
    explicit ConfigModeScope(TODBCConfigScope scope)
    {
        using GetMode = int (*)(unsigned short *);
        using SetMode = int (*)(unsigned short);
        auto get = reinterpret_cast<GetMode>(installerEntry("SQLGetConfigMode"));
        m_set = reinterpret_cast<SetMode>(installerEntry("SQLSetConfigMode"));
        // If the mode cannot be read, 0 (ODBC_BOTH_DSN) is what gets restored.
        if (!get(&m_previous))
            m_previous = 0;
        m_set(scope == ocsUser ? kOdbcUserDsn : kOdbcSystemDsn);
    }
    ~ConfigModeScope() { m_set(m_previous); }
    // A copy would restore the mode a second time, possibly in the middle of another read.
    ConfigModeScope(const ConfigModeScope &) = delete;
    ConfigModeScope &operator=(const ConfigModeScope &) = delete;

private:
    int (*m_set)(unsigned short) = nullptr;
    unsigned short m_previous = 0;
};

using GetProfileString = int (*)(const char *, const char *, const char *, char *, int, const char *);

// With a null key the installer returns the section's key names, separated by NUL bytes, instead
// of one value. A negative result is reported as empty, just like a missing entry.
QByteArray readProfile(const QByteArray &section, const char *key, const char *file = "odbc.ini")
{
    auto read = reinterpret_cast<GetProfileString>(installerEntry("SQLGetPrivateProfileString"));
    QByteArray buffer(4096, '\0');
    for (;;) {
        const int n = read(section.constData(), key, "", buffer.data(), int(buffer.size()), file);
        if (n < 0)
            return {};
        // A result that fills the buffer may have been cut: grow and retry.
        if (n < buffer.size() - 2 || buffer.size() >= (1 << 20))
            return buffer.left(n);
        buffer.resize(buffer.size() * 4);
        buffer.fill('\0');
    }
}

} // namespace

// The entries are null until LoadODBCLibrary has run and again after UnloadODBCLibraries.
const TODBCEntryPoints &ODBC()
{
    return state().entries;
}

bool IsODBCLibraryLoaded()
{
    return state().driverManager != nullptr;
}

QString ODBCDriverManagerVersion()
{
    return state().version;
}

void LoadODBCLibrary()
{
    LibraryState &s = state();
    s.version.clear();
    // Already loaded: the bindings stay and the version is worked out again from a bound address.
    if (s.driverManager) {
        s.version = versionOfLoadedLibrary(reinterpret_cast<void *>(s.entries.SQLAllocHandle));
        return;
    }
    QString error;
    s.driverManager = loadFirst(kDriverManagerNames, std::size(kDriverManagerNames), &error);
    if (!s.driverManager)
        throw Exception(error);
    QLibrary &lib = *s.driverManager;
    TODBCEntryPoints &e = s.entries;
    // Casts the resolved address to the slot's own function type, so the declaration in
    // TODBCEntryPoints decides the signature. A missing function raises with its name.
    auto bind = [&lib](auto &slot, const char *name) {
        auto fn = lib.resolve(name);
        if (!fn)
            throw Exception(
                QStringLiteral("Error Getting adress for %1\r%2").arg(QLatin1String(name), lib.errorString()));
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(fn);
    };
    bind(e.SQLAllocHandle, "SQLAllocHandle");
    // The version lookup needs an address inside the library, so it follows the first binding.
    s.version = versionOfLoadedLibrary(reinterpret_cast<void *>(e.SQLAllocHandle));
    bind(e.SQLSetEnvAttr, "SQLSetEnvAttr");
    bind(e.SQLFreeHandle, "SQLFreeHandle");
    bind(e.SQLGetInfo, "SQLGetInfo");
    bind(e.SQLProcedures, "SQLProcedures");
    bind(e.SQLColumns, "SQLColumns");
    bind(e.SQLSpecialColumns, "SQLSpecialColumns");
    bind(e.SQLGetDiagRec, "SQLGetDiagRec");
    bind(e.SQLConnect, "SQLConnect");
    bind(e.SQLDisconnect, "SQLDisconnect");
    bind(e.SQLDriverConnect, "SQLDriverConnect");
    bind(e.SQLExecDirect, "SQLExecDirect");
    bind(e.SQLPrepare, "SQLPrepare");
    bind(e.SQLCloseCursor, "SQLCloseCursor");
    bind(e.SQLExecute, "SQLExecute");
    bind(e.SQLFetch, "SQLFetch");
    bind(e.SQLNumResultCols, "SQLNumResultCols");
    bind(e.SQLDescribeCol, "SQLDescribeCol");
    bind(e.SQLFetchScroll, "SQLFetchScroll");
    bind(e.SQLExtendedFetch, "SQLExtendedFetch");
    bind(e.SQLGetData, "SQLGetData");
    bind(e.SQLSetStmtAttr, "SQLSetStmtAttr");
    bind(e.SQLGetStmtAttr, "SQLGetStmtAttr");
    bind(e.SQLBulkOperations, "SQLBulkOperations");
    bind(e.SQLPutData, "SQLPutData");
    bind(e.SQLBindCol, "SQLBindCol");
    bind(e.SQLSetPos, "SQLSetPos");
    bind(e.SQLDataSources, "SQLDataSources");
    bind(e.SQLDrivers, "SQLDrivers");
    bind(e.SQLSetConnectAttr, "SQLSetConnectAttr");
    bind(e.SQLGetCursorName, "SQLGetCursorName");
    bind(e.SQLSetCursorName, "SQLSetCursorName");
    bind(e.SQLRowCount, "SQLRowCount");
    bind(e.SQLBindParameter, "SQLBindParameter");
    bind(e.SQLFreeStmt, "SQLFreeStmt");
    bind(e.SQLColAttribute, "SQLColAttribute");
    bind(e.SQLEndTran, "SQLEndTran");
    bind(e.SQLTables, "SQLTables");
    bind(e.SQLPrimaryKeys, "SQLPrimaryKeys");
    bind(e.SQLProcedureColumns, "SQLProcedureColumns");
}

void UnloadODBCLibraries()
{
    LibraryState &s = state();
    // Clear the table first, so that ODBC() does not hand out addresses in a library that is gone.
    s.entries = TODBCEntryPoints{};
    if (s.driverManager)
        s.driverManager->unload();
    s.driverManager.reset();
    if (s.installer)
        s.installer->unload();
    s.installer.reset();
    s.version.clear();
}

// The installer expects attributes as a list of NUL-terminated pairs closed by an extra NUL.
// QByteArray supplies one terminator, so the caller's bytes must include the NUL after the last
// pair.
int CallSQLConfigDataSource(void *hwnd, int request, const QByteArray &driver, const QByteArray &attributes)
{
    using Fn = int (*)(void *, unsigned short, const char *, const char *);
    auto fn = reinterpret_cast<Fn>(installerEntry("SQLConfigDataSource"));
    return fn(hwnd, static_cast<unsigned short>(request), driver.constData(), attributes.constData());
}

// Installer errors are numbered from 1. The function writes through narrower types, hence the
// locals that are copied out afterwards; bufferSize must fit 16 bits. The installer's return code
// is passed on unchanged.
int CallSQLInstallerError(int errorIndex, quint32 &errorCode, char *message, int bufferSize, int &messageLength)
{
    using Fn = short (*)(unsigned short, unsigned int *, char *, unsigned short, unsigned short *);
    auto fn = reinterpret_cast<Fn>(installerEntry("SQLInstallerError"));
    unsigned int code = 0;
    unsigned short length = 0;
    const short rc = fn(static_cast<unsigned short>(errorIndex), &code, message,
                        static_cast<unsigned short>(bufferSize), &length);
    errorCode = code;
    messageLength = length;
    return rc;
}

QStringList ReadODBCProfileKeys(TODBCConfigScope scope, const QString &section)
{
    ConfigModeScope mode(scope);
    const QByteArray keys = readProfile(section.toUtf8(), nullptr);
    QStringList result;
    // "Driver\0Server\0" splits into "Driver", "Server" and an empty piece, which is dropped. A
    // section that does not exist gives an empty list, which the write and remove functions use as
    // their existence test.
    for (const QByteArray &k : keys.split('\0'))
        if (!k.isEmpty())
            result << QString::fromUtf8(k);
    return result;
}

// A missing key and an empty value both come back as an empty string.
QString ReadODBCProfileString(TODBCConfigScope scope, const QString &section, const QString &key)
{
    ConfigModeScope mode(scope);
    const QByteArray k = key.toUtf8();
    return QString::fromUtf8(readProfile(section.toUtf8(), k.constData()));
}

bool ODBCDriverHasSetup(const QString &driver)
{
    if (driver.isEmpty())
        return false;
    // Driver entries live in odbcinst.ini and are read without a ConfigModeScope, since the scope
    // parameter concerns data sources.
    const QString setup = QString::fromUtf8(readProfile(driver.toUtf8(), "Setup", "odbcinst.ini")).trimmed();
    if (setup.isEmpty())
        return false;
    QLibrary lib(setup);
    const bool has = lib.load() && lib.resolve("ConfigDSN");
    // Left loaded: unloading a driver library mid-run is not safe.
    return has;
}

QString ODBCDriverLibrary(const QString &driver)
{
    if (driver.isEmpty())
        return {};
    return QString::fromUtf8(readProfile(driver.toUtf8(), "Driver", "odbcinst.ini")).trimmed();
}

bool WriteODBCDataSource(TODBCConfigScope scope, const QString &dsn, const QString &driver, bool create,
                         const QList<QPair<QString, QString>> &values)
{
    using ValidDsn = int (*)(const char *);
    using WriteDsn = int (*)(const char *, const char *);
    using WriteString = int (*)(const char *, const char *, const char *, const char *);
    // Resolve the three entry points first: a missing one raises before anything has been written.
    auto valid = reinterpret_cast<ValidDsn>(installerEntry("SQLValidDSN"));
    auto writeDsn = reinterpret_cast<WriteDsn>(installerEntry("SQLWriteDSNToIni"));
    auto writeString = reinterpret_cast<WriteString>(installerEntry("SQLWritePrivateProfileString"));
    const QByteArray name = dsn.toUtf8();
    if (dsn.isEmpty() || !valid(name.constData()))
        return false;
    // An update needs a section with at least one key in this scope; otherwise the writes below
    // would create a new data source.
    if (!create && ReadODBCProfileKeys(scope, dsn).isEmpty())
        return false;
    ConfigModeScope mode(scope);
    // Registers the data source with its driver before its values are added. In an update this
    // step is skipped and the driver argument has no effect.
    if (create && !writeDsn(name.constData(), driver.toUtf8().constData()))
        return false;
    // Pairs are written one by one; a false result midway leaves the earlier ones in the file.
    for (const auto &[key, value] : values) {
        if (key.isEmpty())
            return false;
        if (!writeString(name.constData(), key.toUtf8().constData(), value.toUtf8().constData(), "odbc.ini"))
            return false;
    }
    return true;
}

bool RemoveODBCDataSource(TODBCConfigScope scope, const QString &dsn)
{
    using RemoveDsn = int (*)(const char *);
    auto remove = reinterpret_cast<RemoveDsn>(installerEntry("SQLRemoveDSNFromIni"));
    // Checked first so that false tells the caller there was nothing to remove in this scope. The
    // check sets and restores the mode itself, hence the separate scope below.
    if (ReadODBCProfileKeys(scope, dsn).isEmpty())
        return false;
    ConfigModeScope mode(scope);
    return remove(dsn.toUtf8().constData()) != 0;
}

} // namespace tabulix
