// The main window's workspace: registered databases and repositories kept
// between runs, older workspaces imported, the example repository.
#include "app/main/MainWorkspace.h"

#include "app/main/Unit1.h"
#include "app/services/AppStartup.h"
#include "app/services/MainSettings.h"
#include "app/services/myutils.h"
#include "platform/os/PrivateFiles.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/controls/wzDialogs.h"
#include "wzcommon/dataaccess/wzDBClass.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzreport/engine/wzReportRepository.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

namespace tabulix {

namespace {

// Header and folder counts beyond this are not a workspace.
constexpr qint32 kMaxWorkspaceCount = 1000;

// Takes the next four bytes as a little-endian number whatever the machine's own byte order, so 10
// 00 00 00 reads as 16, and moves the position past them. A short read throws, which LoadFile
// turns into a message and a backup copy.
qint32 readInt32(QIODevice &file)
{
    char bytes[4];
    if (file.read(bytes, 4) != 4)
        throw Exception(QStringLiteral("The workspace file ends too early: %1").arg(file.errorString()));
    return qFromLittleEndian<qint32>(bytes);
}

QByteArray readBytes(QIODevice &file, qint32 count)
{
    // The length comes from the file itself, so it is held against the bytes left before anything
    // is read: a damaged length of 2000000000 in a file of 100 bytes throws here instead of asking
    // for a huge buffer. Zero is valid and gives an empty array.
    if (count < 0 || count > file.size() - file.pos())
        throw Exception(QStringLiteral("The workspace file is damaged: an entry of %1 bytes does not fit.").arg(count));
    const QByteArray bytes = file.read(count);
    if (bytes.size() != count)
        throw Exception(QStringLiteral("The workspace file ends too early: %1").arg(file.errorString()));
    return bytes;
}

// Takes its bytes by value because the byte order mark is cut from the copy; an entry holding only
// the mark becomes an empty text.
QString utf8Text(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return QString::fromUtf8(bytes);
}

// The result of the write is not looked at here: QSaveFile remembers a failed write, and Save
// learns of it from commit().
void writeInt32(QIODevice &file, qint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    file.write(bytes, 4);
}

// The length counts UTF-8 bytes, not characters, and comes first, as readBytes(file,
// readInt32(file)) expects. A folder text of 10 bytes takes 14 in the file.
void writeEntry(QIODevice &file, const QByteArray &bytes)
{
    writeInt32(file, qint32(bytes.size()));
    file.write(bytes);
}

// The handler has to be set on an entry before its names are translated, since the translation
// asks it for each name. LoadFile runs this once m_databases has its final entries.
void bindTranslation(TDBConnectionInfoList &databases)
{
    for (int i = 0; i < databases.Count(); ++i) {
        TConnectionAttrs *attrs = databases.GetItem(i)->ConnectionAttrs();
        attrs->OnTranslateConnectionAttrName = [](TConnectionParameter param, QString &name) {
            name = TranslateConnectionAttrName(param);
        };
        attrs->TranslateConnectionAttrNames();
    }
}

} // namespace

MainWorkspace::MainWorkspace(TDBConnectionInfoList &databases, TwzReportRepositoryList &repositories,
                             const TMainSettings &settings, TWZOpenDialog &openDialog, TWZSaveDialog &saveDialog)
    : m_databases(databases), m_repositories(repositories), m_settings(settings), m_openDialog(openDialog),
      m_saveDialog(saveDialog)
{
}

QString MainWorkspace::FileName() const
{
    const QString folder = AppEnvironment().SettingsFolder;
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/tabulix.workspace");
}

// Looks one major version back and no further: version 7 gives 6 and "tabulix.workspace", version
// 6 gives 5, IsOld and "tabulix.dat". At major version 0 the name is empty and IsOld is left
// untouched, so the caller initialises it.
QString MainWorkspace::PreviousFileName(bool &IsOld) const
{
    const int previous = AppEnvironment().MajorVersion - 1;
    if (previous < 0)
        return QString();
    IsOld = previous < 6;
    return GetSettingsFolder(previous)
           + (IsOld ? QStringLiteral("/tabulix.dat") : QStringLiteral("/tabulix.workspace"));
}

void MainWorkspace::SetDialogFoldersToExamples()
{
    m_openDialog.InitialDir = AppEnvironment().ExamplesFolder;
    m_saveDialog.InitialDir = m_openDialog.InitialDir;
}

void MainWorkspace::CheckExampleRepository()
{
    // The example database is made by the build beside the example
    // templates; without it there is nothing to register.
    const QString database = AppEnvironment().ExamplesFolder + QStringLiteral("/tabulix.sqlite");
    if (!QFileInfo(database).isFile())
        return;
    const QString name = QStringLiteral("Tabulix Examples (SQLite)");
    // An entry already registered under this name is left as it is; the repository below is added
    // in either case.
    if (!m_databases.AliasExists(name)) {
        TConnectionAttrs attrs;
        attrs.OnTranslateConnectionAttrName = [](TConnectionParameter param, QString &text) {
            text = TranslateConnectionAttrName(param);
        };
        attrs.Initialize(grwFireDAC, ddSQLite, dntFile);
        attrs.SetParamValue(cprName, name);
        attrs.SetParamValue(cprDatabase, database);
        // Added just when Initialize left no such attribute, so the list does not get a second
        // one.
        if (!attrs.AttrByParam(cprReadOnly))
            attrs.Add(cprReadOnly, QString(), false, false, QStringLiteral("True"), QStringLiteral("True"),
                      QStringLiteral("False;True"), false, false);
        attrs.SetParamValue(cprDbKind, DbKindToName(dntFile));
        if (TConnectionAttr *kind = attrs.AttrByParam(cprDbKind))
            kind->SetIsCustom(true);
        // Comes after the last Add, so that the read-only attribute is among the names translated.
        attrs.TranslateConnectionAttrNames();
        attrs.SetModified(false);
        if (TDBConnectionInfo *entry = m_databases.Add(attrs))
            entry->SetName(name);
    }
    // The repository refers to its database by alias. The name has to be the one registered above,
    // or RepositoryWithoutDatabase would report the repository and Load would drop it at the next
    // start.
    TwzReportRepository *repository = m_repositories.Add(QStringLiteral(
                                                             "Tabulix Examples - Reports Stored in Database"),
                                                         name, rdstQuery, QStringLiteral("select * from reports"),
                                                         QStringLiteral("ReportContent"));
    if (repository)
        repository->SetKeyFieldNames(QStringLiteral("ID"));
}

void MainWorkspace::Load()
{
    // The limits and the connection list are in place before any entry is read or added.
    m_databases.SetMaxCount(m_settings.DBHistoryCount);
    m_repositories.SetMaxCount(m_settings.RepositoryCount);
    m_repositories.SetConnectionInfoList(&m_databases);

    // Stays false when there is no file, the import is declined or the reading fails; the dialogs
    // then start in the examples folder.
    bool read = false;
    const QString current = FileName();
    // Once this version's file exists the previous one is no longer offered, even if reading the
    // current one fails.
    if (!current.isEmpty() && QFileInfo(current).isFile()) {
        read = LoadFile(current, false, false);
    } else {
        bool isOld = false;
        const QString previous = PreviousFileName(isOld);
        // The file is looked for before the question is put, so the user is asked only when there
        // is something to import.
        if (!previous.isEmpty() && QFileInfo(previous).isFile()
            && PromptMessage(GetLngText(133, QStringLiteral("A workspace from the previous version of the program is "
                                                            "found:\r\n\r\n%s\r\n\r\nDo you wish to import it?"))
                                 .replace(QLatin1String("%s"), QDir::toNativeSeparators(previous)),
                             QString(), MB_YESNO, MB_ICONQUESTION)
                   == IDYES)
            read = LoadFile(previous, isOld, false);
    }

    // Deleting shifts the later indexes, so the search starts again from the front after each
    // deletion. Every pass shortens the list, which ends the loop.
    int index = -1;
    while (RepositoryWithoutDatabase(index))
        m_repositories.Delete(index);
    const QString examples = AppEnvironment().ExamplesFolder;
    if (m_repositories.Count() == 0 && !examples.isEmpty() && QFileInfo(examples).isDir()) {
        // The folder, opened first, is the newest entry: at the first start
        // Forward leads nowhere and Back to the example database.
        CheckExampleRepository();
        m_repositories.AddDirectory(examples, QStringLiteral("Tabulix Examples"), QStringLiteral("Tabulix Examples"),
                                    false);
    }
    if (!read)
        SetDialogFoldersToExamples();
    // Set once more after the reading and the additions, so that the settings' limits hold
    // whatever these did to them.
    m_databases.SetMaxCount(m_settings.DBHistoryCount);
    m_repositories.SetMaxCount(m_settings.RepositoryCount);
}

// Reads in the order Save writes: header length, header, folder count, folders as length and text,
// databases, repositories. A version text "7.1" gives a header of 6 bytes, "TBX7.1". An
// implausible count returns false without a message; an exception also returns false, but is shown
// and leaves a backup.
bool MainWorkspace::LoadFile(const QString &FileName, bool IsOld, bool FromDbHistory)
{
    QFile file(FileName);
    try {
        if (!file.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Cannot open the workspace file \"%1\": %2")
                                .arg(QDir::toNativeSeparators(FileName), file.errorString()));
        const qint32 headerLength = readInt32(file);
        // A foreign file mostly fails here: one beginning with the letters "TEXT" gives a length
        // of 1415071060, far beyond the limit.
        if (headerLength < 0 || headerLength > kMaxWorkspaceCount) {
            SetDialogFoldersToExamples();
            return false;
        }
        // The header is read only to move past it; its text is not compared with anything.
        readBytes(file, headerLength);
        const qint32 folders = readInt32(file);
        if (folders < 0 || folders > kMaxWorkspaceCount) {
            SetDialogFoldersToExamples();
            return false;
        }
        // Only the first folder is used, but all are read, because the databases begin right after
        // the last one.
        for (qint32 i = 0; i < folders; ++i) {
            const QString folder = utf8Text(readBytes(file, readInt32(file)));
            if (i == 0) {
                m_openDialog.InitialDir = folder;
                m_saveDialog.InitialDir = folder;
            }
        }
        // A file that ends after its folders is accepted: both lists stay as they were and the
        // result is true.
        if (!file.atEnd()) {
            // The databases are read into a local list and assigned when complete, so an exception
            // during the reading leaves m_databases unchanged.
            if (IsOld) {
                TwzDBInfoList legacy;
                legacy.SetMaxCount(m_settings.DBHistoryCount);
                legacy.LoadFromStream(file);
                m_databases.Assign(&legacy);
            } else {
                TDBConnectionInfoList databases;
                databases.SetMaxCount(m_settings.DBHistoryCount);
                databases.LoadFromStream(file);
                m_databases.Assign(&databases);
            }
            // Both branches act on the whole of m_databases, so they have to follow the Assign
            // above.
            if (FromDbHistory) {
                // A workspace file chosen to import is outside input: what it
                // registers is opened as a document's connection, whatever it
                // says, and its passwords of the older form stay on hold.
                m_databases.MarkAllFromDocument();
            } else {
                // The user's own workspace names the servers of its entries
                // itself: their passwords of the older form are theirs.
                m_databases.ReleasePasswordHolds();
            }
            bindTranslation(m_databases);
            if (IsOld) {
                // In the old format the rest of the file is plain text with one repository folder
                // on each line, ended by LF or CR LF.
                QStringList lines = utf8Text(file.readAll()).split(u'\n');
                for (QString &line : lines)
                    if (line.endsWith(u'\r'))
                        line.chop(1);
                // Runs backwards, so that removing a line does not shift those still to be
                // checked. Empty lines and folders that no longer exist are dropped.
                for (int i = int(lines.size()) - 1; i >= 0; --i)
                    if (lines[i].isEmpty() || !QFileInfo(lines[i]).isDir())
                        lines.removeAt(i);
                for (const QString &folder : lines) {
                    QString name = folder;
                    // Only the displayed name loses its trailing separators: "/data/reports/" is
                    // shown as "/data/reports" while the path is kept as read. The size check
                    // leaves a lone "/" in place.
                    while (name.size() > 1 && (name.endsWith(u'/') || name.endsWith(u'\\')))
                        name.chop(1);
                    m_repositories.AddDirectory(folder, name, QString(), false);
                }
            } else {
                m_repositories.LoadFromStream(file);
                m_repositories.SetConnectionInfoList(&m_databases);
            }
        }
        return true;
    } catch (const std::exception &e) {
        file.close();
        // What was read is written back at close; the file as it was stays
        // beside it.
        const QString backup = FileName + QStringLiteral(".bak");
        // QFile::copy does not overwrite, so an earlier backup has to go first; only the file of
        // the latest failure is kept.
        QFile::remove(backup);
        QFile::copy(FileName, backup);
        const auto *own = dynamic_cast<const Exception *>(&e);
        ShowErrorMessage(own ? own->message() : QString::fromLocal8Bit(e.what()));
        return false;
    }
}

bool MainWorkspace::Save(const QString &FileName)
{
    // Written beside and renamed over the old file, so a failed write keeps
    // the previous workspace.
    // The workspace names databases and their users: it is readable by the
    // user alone, in a folder only the user enters.
    MakePrivateFolder(QFileInfo(FileName).absolutePath());
    QSaveFile file(FileName);
    QString error;
    try {
        // The permissions are narrowed while the file is still empty, so no content is ever
        // written under wider ones.
        if (file.open(QIODevice::WriteOnly) && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            const QByteArray header = QByteArrayLiteral("TBX") + AppEnvironment().VersionText.toUtf8();
            writeInt32(file, qint32(header.size()));
            file.write(header);
            // One folder is written, that of the open dialog; LoadFile gives it to both dialogs.
            writeInt32(file, 1);
            writeEntry(file, m_openDialog.InitialDir.toUtf8());
            m_databases.SaveToStream(file);
            m_repositories.SaveToStream(file);
            // Replaces the old file only now, and returns false if any write before it failed.
            if (file.commit())
                return true;
        }
        error = file.errorString();
    } catch (const Exception &e) {
        error = e.message();
    } catch (const std::exception &e) {
        error = QString::fromLocal8Bit(e.what());
    }
    file.cancelWriting();
    ShowErrorMessage(QStringLiteral("The workspace could not be saved to \"%1\": %2")
                         .arg(QDir::toNativeSeparators(FileName), error));
    return false;
}

// Repositories that name no connection are passed over. ReposIndex is set only when the result is
// true.
bool MainWorkspace::RepositoryWithoutDatabase(int &ReposIndex) const
{
    for (int i = 0; i < m_repositories.Count(); ++i) {
        const QString name = m_repositories.GetItem(i)->DBConnectionInfoName();
        if (!name.isEmpty() && !m_databases.AliasExists(name)) {
            ReposIndex = i;
            return true;
        }
    }
    return false;
}

} // namespace tabulix
