// Finding the sibling database program and the arguments it is started with.
#include "app/main/Gridwise.h"

#include "platform/os/SpecialFolders.h"
#include "wzcommon/dataaccess/wzDBConnection.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace tabulix {

namespace {

// The folder list set by SetGridwiseProgramFolders, shared by the whole program. Empty means that
// the standard folders apply.
QStringList &gridwiseFolders()
{
    static QStringList folders;
    return folders;
}

QStringList standardGridwiseFolders()
{
    return {QStringLiteral("/usr/"), QStringLiteral("/opt/")};
}

// Gives an empty text when the folder, the file or the value is absent, which tells
// ReadGridwiseLocation to try the next place.
QString readLocationFrom(const QString &ConfigFolder)
{
    const QString file = MakerSettingsFile(ConfigFolder);
    // An empty folder would turn the path into "/Korvane/Korvane.ini" at the root of the file
    // system, so it is refused even if such a file exists.
    if (ConfigFolder.isEmpty() || !QFileInfo(file).isFile())
        return {};
    const QSettings settings(file, QSettings::IniFormat);
    const QVariant value = settings.value(QString::fromLatin1(GridwiseLocationSection) + u'/'
                                          + QString::fromLatin1(GridwiseLocationValue));
    return value.toString().trimmed();
}

} // namespace

QString MakerSettingsFile(const QString &ConfigFolder)
{
    return ConfigFolder + QStringLiteral("/Korvane/Korvane.ini");
}

// The user's own setting wins over the system's, and the first non-empty value ends the search.
// Whether a program exists at that location is not checked here.
QString ReadGridwiseLocation()
{
    const QString user = specialFolder(SpecialFolder::Config);
    QString path = readLocationFrom(user);
    if (!path.isEmpty())
        return path;
    // The system's configuration folders follow the user's in the standard
    // list.
    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    for (const QString &folder : folders) {
        // The user's folder has been read above. Both paths are cleaned so that a trailing slash
        // does not make them look different.
        if (QDir::cleanPath(folder) == QDir::cleanPath(user))
            continue;
        path = readLocationFrom(folder);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

// Returns the folders that were in effect, so a caller can put them back later. An empty list
// brings the standard folders back.
QStringList SetGridwiseProgramFolders(const QStringList &Folders)
{
    QStringList previous = GridwiseProgramFolders();
    gridwiseFolders() = Folders;
    return previous;
}

QStringList GridwiseProgramFolders()
{
    return gridwiseFolders().isEmpty() ? standardGridwiseFolders() : gridwiseFolders();
}

bool IsExecutableFile(const QString &Path)
{
    // QFileInfo follows links, so a link to an executable file passes. The isFile test keeps out
    // folders, which often carry the execute permission as well.
    const QFileInfo info(Path);
    return !Path.isEmpty() && info.isFile() && info.isExecutable();
}

// Both the cleaned path and the file it finally leads to must lie in a program folder.
// "/usr/../tmp/x" cleans to "/tmp/x" and fails, and so does a link in "/usr/bin" that leads to a
// file under "/home".
bool IsTrustedGridwisePath(const QString &Path)
{
    if (Path.isEmpty() || !QDir::isAbsolutePath(Path))
        return false;
    // Compared after ".." and doubled slashes are gone, so that a path can
    // not step out of the folder it names; and where a link leads counts.
    const QString clean = QDir::cleanPath(Path);
    const QString target = QFileInfo(clean).canonicalFilePath();
    // The canonical path is empty when the file does not exist or a link leads nowhere.
    if (target.isEmpty())
        return false;
    auto inside = [](const QString &file) {
        for (QString folder : GridwiseProgramFolders()) {
            // The closing slash makes the comparison stop at a whole folder name; without it
            // "/opt" would also match "/optional/x".
            if (!folder.endsWith(u'/'))
                folder += u'/';
            if (file.startsWith(folder))
                return true;
        }
        return false;
    };
    return inside(clean) && inside(target) && IsExecutableFile(target);
}

QString QuoteSwitchIfBlank(const QString &Text)
{
    // The quotes go round the whole switch, not just its value: /SrcServer=my host becomes
    // "/SrcServer=my host".
    return Text.contains(u' ') ? u'"' + Text + u'"' : Text;
}

// Yields one item per parameter that has a value, in the order of the table. The items carry no
// quotes, since each is an argument of its own; GetExtraGridwiseSwitches adds them for the
// single-line form.
QStringList GridwiseExtraSwitchList(const TConnectionAttrs &Attrs)
{
    static const struct {
        TConnectionParameter param;
        const char *switchText;
    } switches[] = {
        {cprServer, "/SrcServer="},
        {cprPort, "/SrcPort="},
        {cprProtocol, "/SrcProtocol="},
        {cprOSAuthent, "/SrcOSAuthentication="},
        {cprAuthMode, "/SrcAuthenticationMode="},
        {cprVendorLib, "/SrcVendorLibrary="},
        {cprVendorHomePath, "/SrcVendorHomepath="},
        {cprCompress, "/SrcCompress="},
        {cprCharSet, "/SrcCharset="},
        {cprStringFormat, "/SrcStringFormat="},
        {cprSystemDB, "/SrcSystemDB="},
    };
    QStringList list;
    for (const auto &s : switches) {
        const QString value = Attrs.GetParamValue(s.param);
        if (!value.isEmpty())
            list << QString::fromLatin1(s.switchText) + value;
    }
    return list;
}

QString GetExtraGridwiseSwitches(const TConnectionAttrs &Attrs)
{
    QString text;
    // Every switch brings its own leading blank, so the text can be appended directly to a command
    // line and is empty when there are no switches.
    for (const QString &item : GridwiseExtraSwitchList(Attrs))
        text += u' ' + QuoteSwitchIfBlank(item);
    return text;
}

// Source.Attrs must not be null, as it is dereferenced without a test. Empty values are left out,
// so the sibling never gets a switch with nothing after the equals sign for the database, driver
// or user.
QStringList GridwiseDataSourceArguments(const TGridwiseDataSource &Source)
{
    const TConnectionAttrs &attrs = *Source.Attrs;
    QStringList args{QStringLiteral("/opendb"), QStringLiteral("/dbinterface=") + DbEngineToName(attrs.DBInterface())};
    const QString database = attrs.DBName();
    if (!database.isEmpty())
        args << QStringLiteral("/db=") + database;
    // The kind is passed in every case; whatever is not a folder, alias or connection string
    // counts as a file.
    switch (attrs.DBKind()) {
    case dntFolder: args << QStringLiteral("/SrcDBKind=FOLDER"); break;
    case dntAlias: args << QStringLiteral("/SrcDBKind=DSN"); break;
    case dntConString: args << QStringLiteral("/SrcDBKind=CONSTR"); break;
    default: args << QStringLiteral("/SrcDBKind=FILE"); break;
    }
    const QString driver = DBDrvToCode(attrs.DBDriver());
    if (!driver.isEmpty())
        args << QStringLiteral("/SrcDBDriver=") + driver;
    const QString user = attrs.User_Name();
    if (!user.isEmpty())
        args << QStringLiteral("/SrcDBUserName=") + user;
    // The password stays behind: every user of the machine can read a
    // program's arguments, so the sibling asks for its own login.
    if (attrs.DBInterface() == grwFireDAC && Source.ExtraSwitches)
        args << GridwiseExtraSwitchList(attrs);
    // A query file takes precedence over a table name, so the two are never passed together. A
    // query source without a file adds neither.
    if (!Source.SQLFileName.isEmpty())
        args << QStringLiteral("/ExecuteQuery") << QStringLiteral("/SQLFile=") + Source.SQLFileName;
    else if (Source.DatasetType != rdstQuery && !Source.TableName.isEmpty())
        args << QStringLiteral("/TableName=") + Source.TableName;
    return args;
}

} // namespace tabulix
