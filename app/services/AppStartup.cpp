/*
 * Startup support shared by the rest of the program: it fills one environment record, reads and
 * writes single settings, registers the example ODBC data source and catches exceptions that leave
 * event handlers. The settings helpers take their store path from the MajorVersion in that record,
 * so RunEnvironmentStep has to set it before they are used. The example data source needs only the
 * folder it is given and leaves quietly when it cannot be set up.
 */
#include "app/services/AppStartup.h"

#include "app/services/CommandLine.h"
#include "app/services/MainSettings.h"
#include "app/services/myutils.h"
#include "platform/os/SpecialFolders.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dataaccess/wzODBCUtils.h"
#include "wzreport/engine/wzEngineUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTextStream>

#include <cstdio>

namespace tabulix {

namespace {

// Shows a failure that escaped an event handler.
void showEscapedFailure(const QString &message)
{
    // Called from the catch blocks of notify, so a second exception must not leave here.
    try {
        ShowApplicationError(message);
    } catch (...) {
        // The message box itself failed: the error goes to the log.
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
}

} // namespace

TAppEnvironment &AppEnvironment()
{
    // Built on the first call; later calls return the same object, so a change made through the
    // reference is seen by all callers.
    static TAppEnvironment environment;
    return environment;
}

QString ProgramVersionText()
{
    QStringList parts = QStringLiteral(TABULIX_VERSION).split(u'.');
    while (parts.size() < 4)
        parts << QStringLiteral("0");
    return parts.mid(0, 4).join(u'.');
}

int MajorVersionOf(const QString &versionText)
{
    return versionText.section(u'.', 0, 0).toInt();
}

QString GetSettingsFolder(int majorVersion)
{
    // With a local data folder, each major version gets its own directory, so version 7 ends in
    // "7/Settings". Without one, the settings sit beside the program and the version plays no
    // part. The result has no trailing slash.
    const QString local = specialFolder(SpecialFolder::LocalAppData);
    QString folder;
    if (!local.isEmpty())
        folder = local + QStringLiteral("/Korvane/Tabulix/") + QString::number(majorVersion) + u'/';
    else
        folder = programFolder() + u'/';
    return folder + QStringLiteral("Settings");
}

namespace {

QString currentStoreFile()
{
    // Worked out anew on each call, so it follows the current MajorVersion.
    return SettingsStoreFile(AppEnvironment().MajorVersion);
}

} // namespace

QString ReadRegString(const QString &section, const QString &name, const QString &defaultValue)
{
    return TRegistryKey(currentStoreFile()).ReadString(section, name, defaultValue);
}

int ReadRegInteger(const QString &section, const QString &name, int defaultValue)
{
    return TRegistryKey(currentStoreFile()).ReadInteger(section, name, defaultValue);
}

bool ReadRegBool(const QString &section, const QString &name, bool defaultValue)
{
    return TRegistryKey(currentStoreFile()).ReadBool(section, name, defaultValue);
}

void WriteRegString(const QString &section, const QString &name, const QString &value)
{
    // The key object lives only for this call, so the value is flushed before it goes.
    TRegistryKey key(currentStoreFile());
    key.WriteString(section, name, value);
    key.Flush();
}

void WriteRegInteger(const QString &section, const QString &name, int value)
{
    WriteRegString(section, name, QString::number(value));
}

void WriteRegBool(const QString &section, const QString &name, bool value)
{
    WriteRegString(section, name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void RunEnvironmentStep()
{
    TAppEnvironment &env = AppEnvironment();
    env.Title = ProductName();
    QGuiApplication::setApplicationDisplayName(env.Title);
    // The order matters from here: the version text gives MajorVersion, which the settings folder
    // and the reads and writes below depend on.
    env.VersionText = ProgramVersionText();
    env.MajorVersion = MajorVersionOf(env.VersionText);
    env.ExamplesFolder = programFolder() + QStringLiteral("/Examples");
    env.SettingsFolder = GetSettingsFolder(env.MajorVersion);
    QDir().mkpath(env.SettingsFolder); // a failure shows later, where a file is written

    // A missing entry reads as 0, so the first start stores 1.
    env.StartCount = ReadRegInteger(QStringLiteral("Settings"), QStringLiteral("StartCount"), 0) + 1;
    WriteRegInteger(QStringLiteral("Settings"), QStringLiteral("StartCount"), env.StartCount);

    env.LanguageIndex = ReadRegInteger(QStringLiteral("Settings"), QStringLiteral("Language"), 0);
    LoadLanguageModule(true, env.LanguageIndex);
}

void EnsureExampleDataSource(const QString &examplesFolder)
{
    if (!IsODBCEnvironmentReady() || !QDir(examplesFolder).exists())
        return;
    static const struct {
        const char *driver;
        int request;
    } attempts[] = {
        {"Microsoft dBase Driver (*.dbf)", ODBC_REQUEST_ADD_SYS_DSN},
        {"Microsoft dBase Driver (*.dbf)", ODBC_REQUEST_ADD_DSN},
        {"Microsoft Access dBASE Driver (*.dbf, *.ndx, *.mdx)", ODBC_REQUEST_ADD_SYS_DSN},
        {"Microsoft Access dBASE Driver (*.dbf, *.ndx, *.mdx)", ODBC_REQUEST_ADD_DSN},
    };
    const QString dsn = QStringLiteral("tabulix");
    TStringList attributes;
    attributes.Add(QStringLiteral("DBQ=") + examplesFolder);
    attributes.Add(QStringLiteral("DefaultDir=") + examplesFolder);
    // For each driver the system-wide source is tried before the one for the current user, as the
    // former usually needs administrator rights.
    for (const auto &attempt : attempts) {
        try {
            // Success is judged by this check, not by the call below: a source made in one pass
            // ends the loop at the start of the next. One made in the fourth pass is found by the
            // check before the SQLite attempt.
            if (ODBCDataSourceExists(dsn))
                return;
            ConfigureODBCDataSource(dsn, attempt.request, QString::fromLatin1(attempt.driver), true, &attributes);
        } catch (const std::exception &) {
            // Each attempt may fail; the next one is tried.
        }
    }
    // The dBase drivers above rarely exist here: the SQLite ODBC driver then
    // serves the example database as a user data source. It must not create
    // an empty database where the file is missing.
    const QString database = QDir(examplesFolder).filePath(QStringLiteral("tabulix.sqlite"));
    if (!QFileInfo(database).isFile())
        return;
    TStringList sqliteAttributes;
    sqliteAttributes.Add(QStringLiteral("Description=Tabulix Examples"));
    sqliteAttributes.Add(QStringLiteral("Database=") + database);
    sqliteAttributes.Add(QStringLiteral("NoCreat=1"));
    sqliteAttributes.Add(QStringLiteral("LongNames=1"));
    try {
        if (!ODBCDataSourceExists(dsn))
            ConfigureODBCDataSource(dsn, ODBC_REQUEST_ADD_DSN, QStringLiteral("SQLite3"), true, &sqliteAttributes);
    } catch (const std::exception &) {
        // Without the driver there is no example data source.
    }
}

// QApplication keeps the reference to argc and removes the options it handles itself, so argc and
// argv must outlive this object and the body sees the reduced list.
TApplication::TApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    // Password values are wiped from here once the command line was read.
    RememberProcessArguments(argc, argv);
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        // An exception caught here costs only the current event; the event loop goes on.
        return QApplication::notify(receiver, event);
    } catch (const Exception &e) {
        showEscapedFailure(e.message());
    } catch (const std::exception &e) {
        showEscapedFailure(QString::fromLocal8Bit(e.what()));
    }
    // Reached only after a failure: the event is reported as not handled.
    return false;
}

} // namespace tabulix
