/*
 * Keeps named database aliases in one process-wide store that combines entries read from an ini
 * file with entries added at run time. Lookups read the file on first use and match names without
 * regard to case, trying run-time entries before file entries. Changing the file name or reloading
 * drops the run-time entries and postpones the next read until something needs it. Starting the
 * engine here means no more than reading that file again and recording that it succeeded.
 */
#include "wzcommon/dataaccess/wzBDEUtils.h"

#include "platform/rtl/IniFile.h"
#include "platform/os/SpecialFolders.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dataaccess/wzODBCUtils.h"
#include "wzcommon/foundation/wzFileUtils.h"

#include <QFileInfo>
#include <QMap>

#include <memory>

namespace tabulix {

namespace {

struct Alias {
    QString name;
    QString driver;
    QList<QPair<QString, QString>> params;
};

// The two flags are independent: a plain lookup sets loaded, while started changes only in
// StartBdeEngine.
struct Session {
    QString fileName;
    bool loaded = false;
    bool started = false;
    QList<Alias> fileAliases;
    QList<Alias> sessionAliases;
};

Session &session()
{
    static Session s;
    return s;
}

QString defaultAliasFile()
{
    return AppendPathPart(AppendPathPart(specialFolder(SpecialFolder::Config), QStringLiteral("tabulix")),
                          QStringLiteral("aliases.ini"));
}

void load()
{
    Session &s = session();
    if (s.loaded)
        return;
    // Set before the file is read, so a retry after an exception has to clear it first, as
    // StartBdeEngine does.
    s.loaded = true;
    s.fileAliases.clear();
    const TIniFile ini(BdeAliasFileName(), TEncoding::UTF8());
    for (const QString &section : ini.ReadSections()) {
        Alias a{section, {}, {}};
        for (const QString &key : ini.ReadSection(section)) {
            const QString value = ini.ReadString(section, key);
            // DRIVER goes into its own field and not into params, so ReadBdeAliasParam finds no
            // DRIVER for an alias from the file.
            if (key.compare(QLatin1String("DRIVER"), Qt::CaseInsensitive) == 0)
                a.driver = value;
            else
                a.params.append({key, value});
        }
        s.fileAliases.append(a);
    }
}

// The result points into the session's lists, so use it before anything adds an alias or reloads.
// It is null for an unknown name.
const Alias *findAlias(const QString &name)
{
    load();
    Session &s = session();
    for (const QList<Alias> *list : {&s.sessionAliases, &s.fileAliases})
        for (const Alias &a : *list)
            if (a.name.compare(name, Qt::CaseInsensitive) == 0)
                return &a;
    return nullptr;
}

} // namespace

void SetBdeAliasFileName(const QString &fileName)
{
    Session &s = session();
    s.fileName = fileName;
    s.loaded = false;
    s.sessionAliases.clear();
}

QString BdeAliasFileName()
{
    const Session &s = session();
    return s.fileName.isEmpty() ? defaultAliasFile() : s.fileName;
}

void ReloadBdeAliases()
{
    session().loaded = false;
    session().sessionAliases.clear();
}

bool IsBdeAlias(const QString &alias) { return findAlias(alias) != nullptr; }

void GetBdeAliasNames(TStrings &list)
{
    load();
    list.Clear();
    for (const Alias &a : session().fileAliases)
        list.Add(a.name);
    for (const Alias &a : session().sessionAliases)
        list.Add(a.name);
}

// The name check also loads the file, so a new alias cannot repeat a name from either list. Throws
// EInvalidOperation on a repeated or blank name.
void AddBdeSessionAlias(const QString &alias, const QString &driver, const TStrings &params)
{
    if (alias.trimmed().isEmpty() || IsBdeAlias(alias))
        throw EInvalidOperation(QStringLiteral("Duplicate or empty alias name: %1").arg(alias));
    Alias a{alias, driver, {}};
    for (qsizetype i = 0; i < params.Count(); ++i)
        a.params.append({params.Names(i), params.ValueFromIndex(i)});
    session().sessionAliases.append(a);
}

void GetBdeAliasForFile(const QString &fileName, TStrings *aliasList, QString &alias)
{
    const bool access = QFileInfo(fileName).suffix().toLower() == QLatin1String("mdb");
    const QString param = access ? QStringLiteral("DATABASE NAME") : QStringLiteral("SERVER NAME");
    if (aliasList) {
        // Only the aliases the caller lists are searched; a match leaves the list unchanged and
        // registers nothing.
        for (qsizetype i = 0; i < aliasList->Count(); ++i) {
            if (ReadBdeAliasParam(param, (*aliasList)[i]).compare(fileName, Qt::CaseInsensitive) == 0) {
                alias = (*aliasList)[i];
                return;
            }
        }
    }
    TStringList params;
    if (access) {
        alias = GetUniqueBdeAliasName(QStringLiteral("MSAccessDatabase"));
        params.Add(QStringLiteral("DATABASE NAME=") + fileName);
        AddBdeSessionAlias(alias, QStringLiteral("MSACCESS"), params);
    } else {
        alias = GetUniqueBdeAliasName(QStringLiteral("InterBaseDatabase"));
        params.Add(QStringLiteral("SERVER NAME=") + fileName);
        params.Add(QStringLiteral("USER NAME=SYSDBA"));
        AddBdeSessionAlias(alias, QStringLiteral("INTRBASE"), params);
    }
    if (aliasList)
        aliasList->Add(alias);
}

// Cutting a base of 30 or more characters to 29 leaves room for a one-digit suffix within 30.
// "MSAccessDatabase" gives "MSAccessDatabase1", or "MSAccessDatabase2" if that is taken. The name
// is not reserved until it is added.
QString GetUniqueBdeAliasName(const QString &baseName)
{
    const QString base = baseName.size() >= 30 ? baseName.left(29) : baseName;
    for (int n = 1;; ++n) {
        const QString name = base + QString::number(n);
        if (!IsBdeAlias(name))
            return name;
    }
}

// An empty result can mean an unknown alias, a missing parameter or an empty value. "USERNAME" is
// looked up as "USER NAME", the spelling GetBdeAliasForFile stores.
QString ReadBdeAliasParam(const QString &paramName, const QString &aliasName)
{
    const QString name = paramName.compare(QLatin1String("USERNAME"), Qt::CaseInsensitive) == 0
        ? QStringLiteral("USER NAME")
        : paramName;
    if (const Alias *a = findAlias(aliasName))
        for (const auto &[key, value] : a->params)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
    return {};
}

void StartBdeEngine()
{
    Session &s = session();
    s.started = false;
    try {
        // Forces a fresh read of the file; unlike ReloadBdeAliases, this keeps the session
        // aliases.
        s.loaded = false;
        load();
        s.started = true;
    } catch (const Exception &) {
        // The next EnsureBdeStarted tries again.
    }
}

void EnsureBdeStarted()
{
    if (!session().started)
        StartBdeEngine();
}

bool IsBdeStarted() { return session().started; }

QString GetBdeDllPath() { return {}; }

bool IsBdeVersionAtLeast(int version)
{
    Q_UNUSED(version);
    return false; // GetBdeDllPath is always empty here
}

QString GetBdeAliasPath(const QString &aliasName)
{
    // Must come before findAlias, because starting rebuilds the file list and would invalidate the
    // pointer.
    EnsureBdeStarted();
    const Alias *a = findAlias(aliasName);
    if (!a)
        throw EInvalidOperation(QStringLiteral("Unknown database alias: %1").arg(aliasName));
    return ReadBdeAliasParam(QStringLiteral("PATH"), aliasName).left(260);
}

// An ODBC data source takes precedence over an alias of the same name. Unknown names give an empty
// string, not an exception as in GetBdeAliasPath.
QString GetDbAliasDriverName(const QString &aliasName)
{
    if (ODBCDataSourceExists(aliasName))
        return GetODBCDataSourceDriver(aliasName);
    const Alias *a = findAlias(aliasName);
    return a ? a->driver.toUpper() : QString();
}

QByteArray ToOemString(const QString &text) { return TEncoding::OEM()->GetBytes(text); }

} // namespace tabulix
