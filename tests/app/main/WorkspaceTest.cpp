// The workspace file and the switching between repositories: the file's
// layout as another reader sees it, damaged and impossible files, a save that
// cannot be written, the import of the previous version's workspace,
// repositories of unregistered databases, the order of the repositories, a
// missing folder, and the report list of folder and database repositories.
#include "app/main/Unit1.h"
#include "app/services/AppStartup.h"
#include "app/services/MainSettings.h"
#include "app/services/myutils.h"
#include "tests/app/main/MainWindowInput.h"
#include "tests/app/services/AppTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "wzcommon/controls/wzDialogs.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/dataaccess/wzDBClass.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzreport/engine/wzPreviewImage.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/engine/wzReportRepository.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QtEndian>

using namespace tabulix;
using tabulix::test::savePrepared;
using tabulix::test::TemporaryHome;

namespace {

// A main window whose later steps are recorded, and whose missing-folder
// question is answered by the test.
class RecordingForm : public TForm1 {
public:
    // One line per overridden call, in call order: "missing <name> folder|file <path>", "save?
    // <canCancel>" or "show <row> <tab> <force>", with booleans as 0 or 1. Tests clear it before a
    // step whose calls they want to see alone.
    QStringList calls;
    // What the missing-folder question returns. newFolder and newAlias are handed back only with
    // crftChange.
    TChangeReportFolderOrFileType answer = crftNone;
    QString newFolder, newAlias;

    // Stands in for the dialog. folderOrFile is recorded before it is overwritten, so the log
    // holds the path that was missing, not its replacement. For any answer but crftChange both
    // reference arguments stay as the caller passed them.
    TChangeReportFolderOrFileType ShowReposDirDialog(const QString &name, bool folderMode, QString &folderOrFile,
                                                     QString &alias) override
    {
        calls << QStringLiteral("missing %1 %2 %3").arg(name, folderMode ? "folder" : "file", folderOrFile);
        if (answer == crftChange) {
            folderOrFile = newFolder;
            alias = newAlias;
        }
        return answer;
    }
    // Answering true lets a switch go on without a question. The record is what shows whether a
    // switch was attempted at all.
    bool CheckReportToSave(bool canCancel) override
    {
        calls << QStringLiteral("save? %1").arg(canCancel);
        return true;
    }
    // The base method is not called, so no report is opened or drawn. The record alone shows which
    // row would have been displayed.
    void UpdateReportData(int row, TDesignTab tab, bool force) override
    {
        calls << QStringLiteral("show %1 %2 %3").arg(row).arg(static_cast<int>(tab)).arg(force);
    }
};

// Four bytes, lowest first, whatever the byte order of the machine, to match the "<i" fields that
// the Python reader unpacks. For example 3 becomes 03 00 00 00.
QByteArray int32(qint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 4);
}

// Returns void because the ASSERT macros need it. A failed open therefore leaves this helper, not
// the calling test. Parent folders are made first, and an existing file is replaced.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened and an empty one both give an empty array, so a comparison with
// this result only means something when the expected bytes are not empty.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString saveTemplate(const QString &path, const QString &description)
{
    TWZReport report;
    report.ReportOptions()->SetDescription(description);
    report.SaveToFile(path);
    return path;
}

class WorkspaceGui : public tabulix::test::AppGuiTest {
protected:
    // Built from the settings folder at every call. This is also the file a newly constructed form
    // reads by itself, which is why many tests save, then just construct another form.
    QString workspace() const { return AppEnvironment().SettingsFolder + "/tabulix.workspace"; }

    // Folder repositories named R0, R1, ... over folders of their own.
    static void addFolders(TForm1 &form, const QString &root, int count)
    {
        // Names restart at R0 with each call, so a second call on the same form adds entries with
        // repeated names. The F names are the connection aliases that the missing-folder test
        // looks up later.
        for (int i = 0; i < count; ++i) {
            const QString folder = root + QStringLiteral("/r%1").arg(i);
            QDir().mkpath(folder);
            form.ReportRepositoryList()->AddDirectory(folder, QStringLiteral("R%1").arg(i),
                                                      QStringLiteral("F%1").arg(i), false);
        }
    }
    static QStringList names(const TForm1 &form)
    {
        QStringList list;
        for (int i = 0; i < form.ReportRepositoryList()->Count(); ++i)
            list << form.ReportRepositoryList()->GetItem(i)->Name();
        return list;
    }
};

} // namespace

TEST_F(WorkspaceGui, WrittenAndReadBackWithTheLayoutAnotherReaderSees)
{
    // The characters outside ASCII make byte and character counts differ: the part after the home
    // folder has 21 characters but takes 26 bytes in UTF-8. A length stored in characters would
    // cut the entry short in the reader below.
    const QString initial = home.path("Berichte/Übersicht 東京");
    {
        TForm1 form;
        addFolders(form, home.path("repos"), 2);
        tabulix::test::namedPart<TWZOpenDialog>(form, "OpenDlg")->InitialDir = initial;
        ASSERT_TRUE(form.SaveWorkspace(workspace()));
    }
    // Reads the file without any of the program's own code, so a mistake shared by its writer and
    // reader still shows. With a header of H bytes the folder count lies at 4 + H, the first
    // entry's length at 8 + H and its text at 12 + H; for H = 8 that is 12, 16 and 20.
    const char *script = R"(
import struct, sys
data = open(sys.argv[1], "rb").read()
(header_length,) = struct.unpack_from("<i", data, 0)
header = data[4:4 + header_length].decode("utf-8")
(count,) = struct.unpack_from("<i", data, 4 + header_length)
(entry_length,) = struct.unpack_from("<i", data, 8 + header_length)
entry = data[12 + header_length:12 + header_length + entry_length].decode("utf-8")
print(header_length)
print(header)
print(count)
print(entry)
)";
    QProcess python;
    python.start("/usr/bin/python3", {"-c", script, workspace()});
    ASSERT_TRUE(python.waitForFinished(30000));
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split('\n');
    // A script that fails prints nothing, and splitting an empty string gives one element. The
    // assertion then stops the test before the lines are indexed and shows Python's own error.
    ASSERT_GE(lines.size(), 4) << python.readAllStandardError().toStdString();
    const QString header = "TBX" + AppEnvironment().VersionText;
    EXPECT_EQ(lines[0].toInt(), header.toUtf8().size());
    EXPECT_EQ(lines[1], header);
    EXPECT_EQ(lines[2], "1");
    EXPECT_EQ(lines[3], initial);

    // No load call is needed: constructing the form reads the workspace, as the checks below rely
    // on.
    TForm1 form;
    EXPECT_EQ(tabulix::test::namedPart<TWZOpenDialog>(form, "OpenDlg")->InitialDir, initial);
    // The file holds one folder, and the test set it on the open dialog alone. Both dialogs get it
    // back.
    EXPECT_EQ(tabulix::test::namedPart<TWZSaveDialog>(form, "SaveDlg")->InitialDir, initial);
    EXPECT_EQ(names(form), QStringList({"R0", "R1"}));
    EXPECT_TRUE(
        form.DBConnectionInfoList()->AliasExists(form.ReportRepositoryList()->GetItem(0)->DBConnectionInfoName()));
    EXPECT_EQ(form.ReportRepositoryList()->GetItem(1)->DirectoryName(), home.path("repos/r1"));
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(WorkspaceGui, ImpossibleCountsAreIgnoredAndABreakKeepsWhatWasRead)
{
    // The start folder the dialogs keep when a workspace gives them none. The checks below use it
    // to tell a rejected file from one that was read.
    AppEnvironment().ExamplesFolder = home.path("Examples");
    // Both sides of the upper limit and a negative length: 1000 bytes of header are accepted, 1001
    // and -1 are not.
    struct Case {
        qint32 headerLength;
        bool accepted;
    } cases[] = {{1001, false}, {1000, true}, {-1, false}};
    for (const Case &c : cases) {
        QByteArray bytes = int32(c.headerLength);
        if (c.headerLength > 0)
            bytes += QByteArray(c.headerLength, 'x');
        // One folder entry of four bytes, after which the file ends. With an acceptable header
        // this still counts as loaded, although no databases or repositories follow.
        bytes += int32(1) + int32(4) + QByteArray("/abc");
        writeFile(workspace(), bytes);
        TForm1 form;
        // The form has already read the same file while being constructed. Clearing here ties the
        // next checks to the explicit call.
        prompts.clear();
        EXPECT_EQ(form.LoadWorkspaceFile(workspace(), false, false), c.accepted) << c.headerLength;
        EXPECT_TRUE(prompts.isEmpty()) << "no message for an impossible header";
        EXPECT_EQ(tabulix::test::namedPart<TWZOpenDialog>(form, "OpenDlg")->InitialDir,
                  c.accepted ? "/abc" : home.path("Examples"));
    }
    // The header is fine this time, so the refusal can only come from the folder count.
    writeFile(workspace(), int32(3) + "TBX" + int32(1001));
    {
        TForm1 form;
        EXPECT_FALSE(form.LoadWorkspaceFile(workspace(), false, false)) << "a folder count of 1001";
    }

    // A file that breaks inside the repositories: the error shows, the
    // registered databases read stay and the file is kept beside as it was.
    QBuffer databases;
    // The database section is produced by the list's own writer, so it is well formed and the
    // damage starts exactly behind it.
    databases.open(QIODevice::WriteOnly);
    {
        TDBConnectionInfoList list;
        TConnectionAttrs attrs;
        attrs.Initialize(grwFireDAC, ddSQLite, dntFile);
        attrs.SetParamValue(cprName, "Kept");
        attrs.SetParamValue(cprDatabase, "/data/kept.sqlite");
        list.Add(attrs);
        list.SaveToStream(databases);
    }
    // In order: a header of 3 bytes, one folder of 6 bytes, the intact database list, then text in
    // the place of the repositories that cannot be read as such.
    const QByteArray broken = int32(3) + "TBX" + int32(1) + int32(6) + "/kept/" + databases.data() + "TPF0 broken";
    writeFile(workspace(), broken);
    // Cleared before the construction, unlike in the loop above: here the message raised while the
    // form reads its workspace is the one expected.
    prompts.clear();
    TForm1 form;
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Icon, MB_ICONSTOP);
    EXPECT_TRUE(form.DBConnectionInfoList()->AliasExists("Kept"));
    // The folder "/kept/" was readable, yet it is not taken over from a file that broke later. The
    // registered databases are what survives.
    EXPECT_EQ(tabulix::test::namedPart<TWZOpenDialog>(form, "OpenDlg")->InitialDir, home.path("Examples"))
        << "a workspace not read whole";
    EXPECT_EQ(readFile(workspace() + ".bak"), broken);
    // Closing saves the workspace again. The copy beside it must still hold the broken bytes
    // afterwards, or the user's only record of the lost repositories would be gone.
    form.close();
    EXPECT_NE(readFile(workspace()), broken) << "what was read is written at close";
    EXPECT_EQ(readFile(workspace() + ".bak"), broken);
}

TEST_F(WorkspaceGui, ASaveThatCannotBeWrittenKeepsThePreviousFileAndSaysSo)
{
    TForm1 form;
    addFolders(form, home.path("repos"), 1);
    ASSERT_TRUE(form.SaveWorkspace(workspace()));
    const QByteArray previous = readFile(workspace());
    // The form now holds four repositories and the file one, so a save that did get through would
    // change the bytes compared at the end.
    addFolders(form, home.path("more"), 3);

    // The settings folder can no longer be written to.
    const QString folder = AppEnvironment().SettingsFolder;
    // The immutable flag also binds root, which permission bits do not. On a folder it stops
    // entries being created, renamed or removed, while an existing file in it can still be written
    // in place. Setting it needs privileges and a file system that supports it, hence the skip.
    if (QProcess::execute("chattr", {"+i", folder}) != 0)
        GTEST_SKIP() << "chattr cannot make the folder unwritable here";
    prompts.clear();
    // The result is kept and the flag cleared before anything is asserted. An assertion that left
    // the test earlier would leave behind a folder that cannot be deleted.
    const bool saved = form.SaveWorkspace(workspace());
    QProcess::execute("chattr", {"-i", folder});
    EXPECT_FALSE(saved);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].Message.startsWith("The workspace could not be saved")) << prompts[0].Message.toStdString();
    EXPECT_EQ(readFile(workspace()), previous);
}

TEST_F(WorkspaceGui, ThePreviousVersionsWorkspaceIsOfferedAndImported)
{
    // Fixes the running version at 6, so that the previous one is 5 whatever number the program
    // really carries. The old file is placed in the settings folder of version 5 to match.
    AppEnvironment().MajorVersion = 6;
    const QString old = GetSettingsFolder(5) + "/tabulix.dat";
    const QString kept = home.path("old reports");
    QDir().mkpath(kept);
    // The old format stores its databases through a different list class, so the fixture uses that
    // class to write them.
    QBuffer legacy;
    legacy.open(QIODevice::WriteOnly);
    {
        TwzDBInfoList list;
        list.AddItem("Orders", "Provider=MSDASQL;DSN=orders", "clerk", "", "ODBC", dntConString, grwADO);
        list.SaveToStream(legacy);
    }
    // In the old file the repositories are plain folder paths, one to a line with CR LF. The
    // second path is never created, to show what the import does with a missing folder.
    const QByteArray lines = (kept + "\r\n" + home.path("gone") + "\r\n").toUtf8();
    // The start has the same shape as today's file: a header of 8 bytes, one folder of 5 bytes,
    // then the database list. The text lines take the place of the current repository section.
    writeFile(old, int32(8) + "TBX5.0.0" + int32(1) + int32(5) + "/old/" + legacy.data() + lines);

    for (int reply : {IDNO, IDYES}) {
        // This is the fixture's reply to message boxes, not the member of the same name in
        // RecordingForm.
        answer = reply;
        prompts.clear();
        // Each round begins without a current workspace, so nothing written in the round before
        // can be loaded in place of the offer.
        QFile::remove(workspace());
        TForm1 form;
        ASSERT_EQ(prompts.size(), 1) << prompts.last().Message.toStdString();
        EXPECT_TRUE(prompts[0].Message.startsWith("A workspace from the previous version of the program is found:"));
        EXPECT_TRUE(prompts[0].Message.contains(old));
        EXPECT_EQ(prompts[0].Buttons, MB_YESNO);
        if (reply == IDNO) {
            EXPECT_EQ(form.ReportRepositoryList()->Count(), 0);
            EXPECT_EQ(form.DBConnectionInfoList()->Count(), 0);
            continue;
        }
        EXPECT_TRUE(form.DBConnectionInfoList()->AliasExists("Orders"));
        ASSERT_EQ(form.ReportRepositoryList()->Count(), 1) << "the missing folder is dropped";
        EXPECT_EQ(form.ReportRepositoryList()->GetItem(0)->DirectoryName(), kept);
        EXPECT_EQ(tabulix::test::namedPart<TWZOpenDialog>(form, "OpenDlg")->InitialDir, "/old/");
    }
    // Puts back the number taken from the program's version text, since the environment object is
    // not local to this test.
    AppEnvironment().MajorVersion = MajorVersionOf(ProgramVersionText());
}

TEST_F(WorkspaceGui, RepositoriesOfUnregisteredDatabasesAreDroppedAtStart)
{
    {
        TForm1 form;
        addFolders(form, home.path("repos"), 2);
        TwzReportRepositoryList *list = form.ReportRepositoryList();
        // The list itself accepts a repository whose alias is not registered, and the save writes
        // it; the dropping happens when the next form reads the file. Two such entries in a row
        // also catch a removal that skips the one sliding into the freed place.
        list->Add("Ghost one", "nowhere", rdstQuery, "SELECT 1", "REPORT");
        list->Add("Ghost two", "elsewhere", rdstQuery, "SELECT 1", "REPORT");
        EXPECT_EQ(list->Count(), 4);
        ASSERT_TRUE(form.SaveWorkspace(workspace()));
    }
    TForm1 form;
    EXPECT_EQ(names(form), QStringList({"R0", "R1"}));
    int index = -1;
    EXPECT_FALSE(form.RepositoryWithoutDatabase(index));
}

TEST(Workspace, ConnectionParametersHaveDisplayNames)
{
    // The last two parameters have no display name, and an empty string is the expected result for
    // them.
    struct Case {
        TConnectionParameter param;
        const char *name;
    } cases[] = {{cprDatabase, "Database"},
                 {cprName, "Database alias"},
                 {cprDbType, "Driver"},
                 {cprDbEngine, "Interface"},
                 {cprVendorHomePath, "Vendor homepath"},
                 {cprMetaDefCatalog, "Default database name"},
                 {cprDataSource, "Data source"},
                 {cprPassKey, ""},
                 {cprDriverID, ""}};
    for (const Case &c : cases)
        EXPECT_EQ(TranslateConnectionAttrName(c.param), c.name) << c.name;
}

TEST_F(WorkspaceGui, ChoosingARepositoryKeepsTheWayBackAndForthInOrder)
{
    // Ten repositories, with R5 at index 5 as the current one. The chosen one moves next to it on
    // the side it came from: R1 gives R0 R2 R3 R4 R1 R5, so position 4, and R9 lands at 6, right
    // behind R5. R4 and R6 are neighbours already and stay.
    struct Case {
        int chosen, newPosition;
    } cases[] = {{1, 4}, {4, 4}, {6, 6}, {9, 6}};
    for (const Case &c : cases) {
        RecordingForm form;
        addFolders(form, home.path("repos"), 10);
        // Sets the starting point on the list directly, so the switch under test is the first one
        // the form makes.
        form.ReportRepositoryList()->SetItemIndex(5);
        const QString name = QStringLiteral("R%1").arg(c.chosen);
        ASSERT_TRUE(form.SetRepository(name));
        EXPECT_EQ(form.ReportRepositoryList()->IndexOfName(name), c.newPosition) << c.chosen;
        EXPECT_EQ(form.ReportRepositoryList()->ItemIndex(), c.newPosition);
        EXPECT_EQ(form.CurrentRepository()->Name(), name);
        // Holds in all four cases, because the move rearranges one side of R5 only. Were R5 to
        // shift, the remembered index would lead back to another repository.
        EXPECT_EQ(form.FPrevReportRepositoryItemIndex, 5);
        EXPECT_TRUE(form.Command("NExplore")->isEnabled());
        EXPECT_EQ(form.windowTitle(), name + " - Tabulix");
        EXPECT_TRUE(form.calls.contains("save? 0"));
    }

    // The current one chosen again is read again, not switched to.
    RecordingForm form;
    addFolders(form, home.path("repos"), 3);
    ASSERT_TRUE(form.SetRepository("R1"));
    EXPECT_EQ(form.Grid->Cells(1, 1), "");
    // Written to the folder without the form being told, so the new row can only appear if the
    // folder is read again.
    saveTemplate(home.path("repos/r1/new.dtt"), "New");
    form.calls.clear();
    // The lower-case spelling finds R1: names are matched without regard to case.
    ASSERT_TRUE(form.SetRepository("r1"));
    EXPECT_FALSE(form.calls.contains("save? 0")) << "no switch";
    EXPECT_EQ(form.Grid->Cells(1, 1), "new.dtt");
    EXPECT_EQ(form.Grid->Cells(2, 1), "New");
}

TEST_F(WorkspaceGui, AMissingFolderIsChangedDeletedOrKept)
{
    {
        RecordingForm form;
        addFolders(form, home.path("repos"), 3);
        ASSERT_TRUE(form.SetRepository("R0"));
        // Removed after it was registered, so the entry is still in the list when SetRepository
        // finds its folder gone and asks.
        QDir(home.path("repos/r2")).removeRecursively();
        QDir().mkpath(home.path("moved"));
        form.answer = crftChange;
        form.newFolder = home.path("moved");
        form.newAlias = "Moved reports";
        ASSERT_TRUE(form.SetRepository("R2"));
        EXPECT_TRUE(form.calls.contains("missing R2 folder " + home.path("repos/r2")));
        ASSERT_NE(form.CurrentRepository(), nullptr);
        EXPECT_EQ(form.CurrentRepository()->Name(), "R2");
        // The repository keeps its name while folder and alias are replaced. The old alias F2 must
        // not stay behind in the connection list.
        EXPECT_EQ(form.CurrentRepository()->DBConnectionInfoName(), "Moved reports");
        EXPECT_EQ(form.CurrentRepository()->DirectoryName(), home.path("moved"));
        EXPECT_FALSE(form.DBConnectionInfoList()->AliasExists("F2"));
    }
    {
        // Starts again from an empty list. The new root matters too, because the first block took
        // a folder out of the old one.
        QFile::remove(workspace());
        RecordingForm form;
        addFolders(form, home.path("repos2"), 3);
        ASSERT_TRUE(form.SetRepository("R0"));
        QDir(home.path("repos2/r2")).removeRecursively();
        form.answer = crftDelete;
        // Deleting counts as success although no repository is current afterwards: the form does
        // not fall back to R0, and the pages are disabled.
        ASSERT_TRUE(form.SetRepository("R2"));
        EXPECT_EQ(form.CurrentRepository(), nullptr);
        EXPECT_EQ(names(form), QStringList({"R0", "R1"}));
        EXPECT_FALSE(form.DBConnectionInfoList()->AliasExists("F2"));
        EXPECT_FALSE(form.Pages->isEnabled());
    }
    QFile::remove(workspace());
    RecordingForm form;
    addFolders(form, home.path("repos3"), 3);
    ASSERT_TRUE(form.SetRepository("R0"));
    QDir(home.path("repos3/r2")).removeRecursively();
    form.answer = crftCancel;
    // Cancelling is the one answer here that makes the switch fail. R0 stays current and the entry
    // with the missing folder stays in the list.
    EXPECT_FALSE(form.SetRepository("R2"));
    EXPECT_EQ(form.CurrentRepository()->Name(), "R0");
    EXPECT_EQ(names(form).size(), 3);
}

TEST_F(WorkspaceGui, TheReportListOfAFolder)
{
    const QString folder = home.path("reports");
    QDir().mkpath(folder);
    saveTemplate(folder + "/b.dtt", "Orders");
    saveTemplate(folder + "/c.dtt", "Customers");
    saveTemplate(folder + "/e.dtt", "Stock");
    // First by name but last by type, so the expected order tells the two ways of sorting apart.
    savePrepared(folder + "/a.stt", "Sales");
    writeFile(folder + "/d.dtt", "object TWZReport\n  garbage =");

    RecordingForm form;
    form.Settings.ShowExtension = false;
    EXPECT_FALSE(form.Grid->AcceptFiles());
    form.ChangeDir(folder, "Reports", "Report files");
    // Five reports and the heading in row 0, which is why the loop below starts at 1.
    ASSERT_EQ(form.Grid->RowCount(), 6);
    QStringList rows;
    for (int row = 1; row < 6; ++row)
        rows << form.Grid->Rows(row).join('|');
    EXPECT_EQ(rows, QStringList({"dtt|b|Orders", "dtt|c|Customers", "dtt|d|???", "dtt|e|Stock", "stt|a|Sales"}))
        << "sorted by type, without extensions";
    EXPECT_EQ(form.Grid->Row(), 1);
    EXPECT_TRUE(form.calls.contains("show 1 0 0"));
    // The text stops before the last digit of the seconds, so any reading time under ten seconds
    // passes.
    EXPECT_TRUE(form.StatusPanels[0]->text().startsWith("Count: 5 (0:00:0"))
        << form.StatusPanels[0]->text().toStdString();
    EXPECT_TRUE(form.Grid->AcceptFiles());
    EXPECT_EQ(form.Grid->statusTip(), "You can drag files here");
    EXPECT_TRUE(form.Pages->isEnabled());

    // A refresh selects the same report again and, asked for by the
    // command, shows it again.
    // Shown and started first: the refresh that follows is the F5 key's.
    ASSERT_NO_FATAL_FAILURE(tabulix::test::showStarted(form));
    form.Grid->FocusCell(1, 4, true);
    // Changes the cell from "e" to "e.dtt" between selecting and refreshing. The report must be
    // found again although its displayed text is no longer the same.
    form.Settings.ShowExtension = true;
    form.calls.clear();
    tabulix::test::pressKey(form, Qt::Key_F5);
    EXPECT_EQ(form.Grid->Cells(1, form.Grid->Row()), "e.dtt");
    EXPECT_EQ(form.Grid->Cells(1, 5), "a.stt");
    EXPECT_TRUE(form.calls.contains(QStringLiteral("show %1 0 0").arg(form.Grid->Row())));
    EXPECT_EQ(form.GetRepFileName(form.Grid->Row()), "e.dtt");
    EXPECT_EQ(form.GetFullRepFileName(form.Grid->Row()), folder + "/e.dtt");

    // No repository: nothing to drop files on.
    form.ChangeDir(QString(), QString(), QString());
    EXPECT_EQ(form.CurrentRepository(), nullptr);
    EXPECT_FALSE(form.Grid->AcceptFiles());
    EXPECT_EQ(form.Grid->statusTip(), "");
    EXPECT_FALSE(form.Pages->isEnabled());
}

TEST_F(WorkspaceGui, TheReportListOfADatabaseTableFillsItsKeyColumns)
{
    const QString file = home.path("reports.sqlite");
    QByteArray report;
    {
        TWZReport r;
        r.ReportOptions()->SetDescription("Monthly");
        QBuffer buffer(&report);
        buffer.open(QIODevice::WriteOnly);
        r.SaveToStream(buffer);
    }
    {
        // The handle and the query live in this block because Qt wants no object using a
        // connection when removeDatabase is called for it after the block.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "workspace-fixture");
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("CREATE TABLE reports (ID INTEGER, NAME TEXT, REPORT BLOB)"));
        ASSERT_TRUE(q.prepare("INSERT INTO reports VALUES (?, ?, ?)"));
        q.addBindValue(1);
        // Contains the semicolon that also separates the key columns in "ID;NAME". The value has
        // to reach its cell whole, not be split into two.
        q.addBindValue("A;B");
        q.addBindValue(report);
        ASSERT_TRUE(q.exec());
        db.close();
    }
    QSqlDatabase::removeDatabase("workspace-fixture");

    RecordingForm form;
    tabulix::test::addStoredRepository(*form.DBConnectionInfoList(), *form.ReportRepositoryList(), file, "ID;NAME");
    ASSERT_TRUE(form.SetRepository("Stored"));
    // The type, one column for each of the two key fields, and the description. The key columns
    // stand where a folder's list has the file name.
    ASSERT_EQ(form.Grid->ColCount(), 4);
    EXPECT_EQ(form.Grid->Rows(0), QStringList({"Type", "ID", "NAME", "Report description"}));
    EXPECT_EQ(form.Grid->Rows(1), QStringList({"dtt", "1", "A;B", "Monthly"}));
    EXPECT_TRUE(form.calls.contains("show 1 0 0"));
}

TEST_F(WorkspaceGui, TheFileIsTheUsersAloneAndReadsBackWhole)
{
    using tabulix::test::fileMode;
    // Under this mask a file created with the usual 0666 gets 0644 and a folder 0755. The stricter
    // modes expected below therefore have to be set by the program itself.
    tabulix::test::ScopedUmask mask(022);
    const QString folder = AppEnvironment().SettingsFolder;
    // Opened up on purpose: the save has to tighten an existing folder as well, not just the ones
    // it creates.
    ASSERT_EQ(::chmod(QFile::encodeName(folder), 0755), 0);
    {
        TForm1 form;
        addFolders(form, home.path("repos"), 2);
        ASSERT_TRUE(form.SaveWorkspace(workspace()));
    }
    EXPECT_EQ(fileMode(workspace()), 0600);
    EXPECT_EQ(fileMode(folder), 0700);

    // A file left open to others is closed at the next save; the folder is
    // made when it is missing.
    ASSERT_EQ(::chmod(QFile::encodeName(workspace()), 0644), 0);
    {
        TForm1 form;
        ASSERT_EQ(names(form), QStringList({"R0", "R1"}));
        // Reuses the names R0 and R1. Entries with equal names are kept side by side, so the last
        // form finds 2 + 3 = 5.
        addFolders(form, home.path("more"), 3);
        ASSERT_TRUE(form.SaveWorkspace(workspace()));
        ASSERT_TRUE(form.SaveWorkspace(home.path("new/place/tabulix.workspace")));
    }
    EXPECT_EQ(fileMode(workspace()), 0600);
    EXPECT_EQ(fileMode(home.path("new/place/tabulix.workspace")), 0600);
    EXPECT_EQ(fileMode(home.path("new/place")), 0700);
    TForm1 form;
    EXPECT_EQ(names(form).size(), 5);
    EXPECT_TRUE(prompts.isEmpty());
}

// The first start registers the examples folder and the example database's
// repository and opens the folder: nothing lies ahead of it, so Forward is
// not offered, by its button or its menu item; Back leads to the other
// example repository.
TEST_F(WorkspaceGui, TheFirstStartOffersNoForward)
{
    const QString examples = home.path("Examples");
    QDir().mkpath(examples);
    TWZReport().SaveToFile(examples + "/first.dtt");
    // An empty file is enough: the test needs the example database to be present, and no report is
    // read from it.
    QFile database(examples + "/tabulix.sqlite");
    ASSERT_TRUE(database.open(QIODevice::WriteOnly));
    database.close();
    AppEnvironment().ExamplesFolder = examples;
    // Without a workspace file the form treats this as its first start.
    QFile::remove(workspace());

    TForm1 form;
    form.resize(900, 600);
    // Connected before the window is shown, so a signal sent during the showing is counted.
    QSignalSpy afterShow(&form, &TForm1::AfterShow);
    tabulix::test::showActive(&form);
    // The count is looked at first because wait() reacts only to a signal that arrives after it is
    // called.
    ASSERT_TRUE(afterShow.count() > 0 || afterShow.wait(5000));
    ASSERT_EQ(form.ReportRepositoryList()->Count(), 2);
    ASSERT_NE(form.CurrentRepository(), nullptr);
    EXPECT_EQ(form.CurrentRepository()->Name(), "Tabulix Examples");
    tabulix::test::keepArtefact(tabulix::test::grabImage(&form), "app", "first-start");

    using C = TForm1::TCommand;
    // The button and the command behind the menu item are checked one by one, since either could
    // be left enabled without the other.
    auto *forward = tabulix::test::namedPart<QWidget>(form, "ForwardBtn");
    EXPECT_FALSE(forward->isEnabled());
    EXPECT_FALSE(form.Command(C::NForward)->isEnabled());
    EXPECT_TRUE(tabulix::test::namedPart<QWidget>(form, "BackBtn")->isEnabled());
    EXPECT_TRUE(form.Command(C::NBack)->isEnabled());
}
