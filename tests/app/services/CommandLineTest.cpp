// The command line: argument lists parsed and carried out against a
// recording main window, the SQL parameter lists, the system values under a
// fixed clock, the SQL macro values and the wiping of passwords from the
// process's argument memory.
#include "app/services/CommandLine.h"

#include "app/services/myutils.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/platform/graphics/FakePrinterBackend.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace tabulix;

namespace {

// The main window as the command line drives it: every call is recorded.
class RecordingHost : public TCommandLineHost {
public:
    // Kept in the order of arrival, as name and argument joined by a colon. The tests compare the
    // whole list, so an extra call or a changed order fails as surely as a missing one.
    QStringList calls;
    // What HasRepository answers. SetDirectory and OpenStartingRepository turn it on, and a test
    // can set it beforehand to play a window that already shows a repository.
    bool hasRepository = false;
    // How the selected report came through its loading.
    TReportLoadState loadState = TReportLoadState::Loaded;
    // Runs inside the preview, while the command-line preview is marked.
    std::function<void()> duringPreview;

    // The label is recorded too, so the wording shown to the user is part of what the tests check.
    void SetReadOnlyMode(const QString &Label) override { calls << QStringLiteral("ReadOnly:") + Label; }
    void SetDirectory(const QString &Folder, const QString &SelectFile) override
    {
        // Later questions through HasRepository must see the folder just opened, as they would
        // with a real window.
        hasRepository = true;
        calls << QStringLiteral("SetDirectory:") + Folder;
        // A file selected along with the folder is recorded like a separate search, so the
        // expected lists read the same whichever of the two ways the command line takes. No entry
        // appears for an empty name.
        if (!SelectFile.isEmpty())
            calls << QStringLiteral("SearchFile:") + SelectFile;
    }
    void OpenStartingRepository() override
    {
        hasRepository = true;
        calls << QStringLiteral("StartingRepository");
    }
    bool SearchFile(const QString &FileName) override
    {
        calls << QStringLiteral("SearchFile:") + FileName;
        // The search succeeds for any name. What happens when a window does not find the report is
        // therefore not covered through this host.
        return true;
    }
    void SelectionChanged() override { calls << QStringLiteral("SelectionChanged"); }
    bool HasRepository() const override { return hasRepository; }
    void DesignTabChange(int Tab) override { calls << QStringLiteral("DesignTab:%1").arg(Tab); }
    void RunPreviewPage() override
    {
        // Recorded before the hook runs, so the entry is there even if the hook records or checks
        // something itself.
        calls << QStringLiteral("Preview");
        if (duringPreview)
            duringPreview();
    }
    void FocusSqlEditor() override { calls << QStringLiteral("FocusSql"); }
    void AddStaticPassword(const QString &Password) override { calls << QStringLiteral("Password:") + Password; }
    // One state for whatever file is asked about; the name is ignored.
    TReportLoadState ReportLoadState(const QString &) const override { return loadState; }
    void CloseMainWindow() override { calls << QStringLiteral("Close"); }
};

class CommandLine : public ::testing::Test {
protected:
    // The command-line state and the unattended mark belong to the process, not to the fixture.
    // They are reset before and after each test, so that no test depends on the one that ran
    // before it.
    void SetUp() override
    {
        ResetCommandLineState();
        SetUnattendedRun(false);
        // The files are empty because the recording host never reads them; only names and
        // existence matter. The orders and plain names come in pairs to show which file wins when
        // no extension is given, and notes.txt exists but is no report.
        for (const char *name :
             {"orders.dtt", "orders.stt", "my orders.dtt", "notes.txt", "plain", "plain.dtt", "report"})
            touch(name);
    }
    void TearDown() override
    {
        ResetCommandLineState();
        SetUnattendedRun(false);
    }

    void touch(const QString &name)
    {
        // Opening for writing is enough to create the file, and the destructor closes it.
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QString path(const QString &name) const { return dir.filePath(name); }

    // Parses and carries out the arguments; "@" at the start of an argument
    // stands for the fixture's folder.
    void run(QStringList arguments)
    {
        // This replaces each @ found in the argument, wherever it stands, so a test value cannot
        // contain one for another purpose. A lone @ becomes the folder with a slash at its end.
        for (QString &argument : arguments)
            argument.replace(QLatin1Char('@'), dir.path() + QLatin1Char('/'));
        // Parsing fills the shared state and the parsed result, and applying then drives the host,
        // so the order is fixed. The fixture's folder is passed as the current folder, which lets
        // relative paths resolve without changing the folder of the process.
        parsed = ParseCommandLine(arguments, CommandLineState(), dir.path());
        ApplyCommandLine(parsed, CommandLineState(), host);
    }
    // The same again from a fresh start.
    void rerun(const QStringList &arguments)
    {
        ResetCommandLineState();
        // A new host also drops the preview hook, the load state and the repository flag. Tests
        // that need one of these set it after the reset and call run directly. The unattended mark
        // is left as it is.
        host = RecordingHost();
        prompts.clear();
        run(arguments);
    }
    const TCommandLineState &state() const { return CommandLineState(); }

    // Removed with its files when the fixture is destroyed, which happens for each test
    // separately.
    QTemporaryDir dir;
    RecordingHost host;
    TParsedCommandLine parsed;
    QList<TPromptRequest> prompts;
    // Declared after the list it appends to, so it is destroyed first and can't write into a list
    // that is gone. Answering as Escape would keeps a message from waiting for a user.
    TScopedPromptHandler handler{[this](const TPromptRequest &request) -> std::optional<int> {
        prompts << request;
        return EscapeAnswer(request.Buttons);
    }};
};

TEST_F(CommandLine, SwitchesSetTheStateTheyName)
{
    struct Case {
        QStringList arguments;
        std::function<void(const TCommandLineState &)> check;
    };
    // Repeated switches follow different rules: the last printer name wins, the first static
    // password stays. For copies, 3 then 5 stays 3, 1 then 4 gives 4, and -2 then 4 ends at 0.
    // Switch names match in any case, but duplex words do not: vert gives 3 and Vert leaves 0.
    const QList<Case> cases{
        {{"@orders.dtt", "/PrinterName=Office Jet"},
         [](const TCommandLineState &s) { EXPECT_EQ(s.PrinterName, "Office Jet"); }},
        {{"@orders.dtt", "/printername=A", "-PRINTERNAME=b"},
         [](const TCommandLineState &s) { EXPECT_EQ(s.PrinterName, "b"); }},
        {{"@orders.dtt", "/duplexmode=vert"}, [](const TCommandLineState &s) { EXPECT_EQ(s.DuplexMode, 3); }},
        {{"@orders.dtt", "/duplexmode=Vert"}, [](const TCommandLineState &s) { EXPECT_EQ(s.DuplexMode, 0); }},
        {{"@orders.dtt", "/duplexmode=horizontal", "/duplexmode=simplex"},
         [](const TCommandLineState &s) { EXPECT_EQ(s.DuplexMode, 2); }},
        {{"@orders.dtt", "/printercopies=3", "/printercopies=5"},
         [](const TCommandLineState &s) { EXPECT_EQ(s.Copies, 3); }},
        {{"@orders.dtt", "/printercopies=1", "/printercopies=4"},
         [](const TCommandLineState &s) { EXPECT_EQ(s.Copies, 4); }},
        {{"@orders.dtt", "/printercopies=x"}, [](const TCommandLineState &s) { EXPECT_EQ(s.Copies, 0); }},
        {{"@orders.dtt", "/printercopies=-2", "/printercopies=4"},
         [](const TCommandLineState &s) { EXPECT_EQ(s.Copies, 0); }},
        {{"@orders.dtt", "/staticpassword=Abc", "/staticpassword=other"},
         [](const TCommandLineState &s) { EXPECT_EQ(s.StaticPassword, "Abc"); }},
        {{"@orders.dtt", "/PaperSize=A5", "/papersource=Manual Feed", "/stretchprint", "-CloseWhenDone"},
         [](const TCommandLineState &s) {
             // The switch name is written in mixed case here, yet its value must keep the case it
             // was typed in.
             EXPECT_EQ(s.PaperSize, "A5");
             EXPECT_EQ(s.PaperSource, "Manual Feed");
             EXPECT_TRUE(s.StretchPrint);
             EXPECT_TRUE(s.CloseWhenDone);
             // Closing when done does not imply printing; that needs its own switch.
             EXPECT_FALSE(s.Print);
         }},
    };
    for (const Case &c : cases) {
        // All rows share the same assertions, so the trace is what tells which argument list
        // failed.
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        rerun(c.arguments);
        c.check(state());
        // Values that can't be used, such as a copy count of x, are passed over without a message.
        EXPECT_TRUE(prompts.isEmpty());
    }
}

TEST_F(CommandLine, PathAndRequestsDriveTheMainWindow)
{
    // Has no slash at its end, and the expected folder has none either, even for the row that
    // passes the folder with one.
    const QString folder = dir.path();
    struct Case {
        QStringList arguments;
        QStringList calls;
    };
    // The order within a row matters: read-only mode comes before the repository is opened, the
    // tab reset follows the selection, and a static password is added before the preview that
    // needs it. Printing goes through the same preview call as previewing.
    const QList<Case> cases{
        {{"@orders.dtt", "-P"},
         {"SetDirectory:" + folder, "SearchFile:" + path("orders.dtt"), "DesignTab:-1", "Preview"}},
        {{"@orders.dtt", "/print"},
         {"SetDirectory:" + folder, "SearchFile:" + path("orders.dtt"), "DesignTab:-1", "Preview"}},
        // A folder name with a blank comes as two words.
        {{"@my", "orders.dtt", "/preview"},
         {"SetDirectory:" + folder, "SearchFile:" + path("my orders.dtt"), "DesignTab:-1", "Preview"}},
        // Without extension the template comes before the prepared report.
        {{"@orders", "/t"},
         {"SetDirectory:" + folder, "SearchFile:" + path("orders.dtt"), "DesignTab:-1", "DesignTab:3"}},
        // An existing file without extension is the name of its report.
        {{"@plain", "/t"},
         {"SetDirectory:" + folder, "SearchFile:" + path("plain.dtt"), "DesignTab:-1", "DesignTab:3"}},
        // A prepared report is previewed, whatever was asked.
        {{"@orders.stt", "/t"},
         {"SetDirectory:" + folder, "SearchFile:" + path("orders.stt"), "DesignTab:-1", "Preview"}},
        {{"@orders.dtt", "/ds"},
         {"SetDirectory:" + folder, "SearchFile:" + path("orders.dtt"), "DesignTab:-1", "DesignTab:1", "FocusSql"}},
        // A folder becomes the repository.
        {{"@", "/p"}, {"SetDirectory:" + folder, "SelectionChanged", "DesignTab:-1", "Preview"}},
        // A relative path is taken against the current folder.
        {{"orders.dtt"}, {"SetDirectory:" + folder, "SearchFile:" + path("orders.dtt"), "DesignTab:-1"}},
        {{"@orders.dtt", "/readonly"},
         {"ReadOnly:Read only mode", "SetDirectory:" + folder, "SearchFile:" + path("orders.dtt"), "DesignTab:-1"}},
        {{"@orders.stt", "/staticpassword=secret"},
         {"SetDirectory:" + folder, "SearchFile:" + path("orders.stt"), "DesignTab:-1", "Password:secret", "Preview"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        rerun(c.arguments);
        EXPECT_EQ(host.calls, c.calls);
        EXPECT_TRUE(prompts.isEmpty());
    }
}

TEST_F(CommandLine, FailuresNameTheirReason)
{
    // Most messages start with this sentence and add the reason after one line break, or after two
    // when a path is named.
    const QString first = QStringLiteral("Invalid command line parameters.");
    struct Case {
        QStringList arguments;
        QString message;
        // Empty where the path is at fault, since the help on parameters would not explain a
        // missing file.
        QString helpTopic;
        bool previewed;
    };
    // Lists are split at %#%, and each list must have as many entries as the list of names. Two
    // names with the single type integer fail, and so do two names with no types at all. A
    // variable name may not start with a digit.
    const QList<Case> cases{
        {{"@orders.dtt", "-bogus", "/p"}, first, "params", false},
        // An unknown "/" argument is part of the path.
        {{"@orders.dtt", "/bogus"},
         first + "\n\nNo such file or folder:\n\"" + path("orders.dtt /bogus") + "\"",
         "",
         false},
        {{"@missing.dtt", "/p"}, first + "\n\nFile does not exist:\n\"" + path("missing.dtt") + "\"", "", false},
        {{"@notes.txt", "/p"}, first, "params", false},
        {{"@orders.dtt", "/sqlparamnames=A%#%B", "/sqlparamvalues=1%#%2", "/sqlparamtypes=integer"},
         first + "\nParameter types list does not match the parameter names list.",
         "params",
         false},
        {{"@orders.dtt", "/sqlparamnames=A%#%B", "/sqlparamvalues=1%#%2"},
         first + "\nParameter types list does not match the parameter names list.",
         "params",
         false},
        {{"@orders.dtt", "/sqlparamnames=A%#%B", "/sqlparamvalues=1", "/sqlparamtypes=string%#%string"},
         first + "\nParameter values list does not match the parameter names list.",
         "params",
         false},
        {{"@orders.dtt", "/sqlmacronames=A%#%B", "/sqlmacrovalues=1", "/p"},
         first + "\nMacro values list does not match the macro names list.",
         "params",
         false},
        {{"@orders.dtt", "/p", "/varnames=A%#%B", "/varvalues=x"},
         first + "\nVariable values list does not match the variable names list.",
         "params",
         false},
        {{"@orders.dtt", "/p", "/varnames=1ABC", "/varvalues=x"}, "Invalid variable name: '1ABC'.", "params", false},
        // The same name twice, in another case and with the prefix.
        {{"@orders.dtt", "/p", "/varnames=TITLE%#%Variables.title", "/varvalues=a%#%b"},
         "Invalid variable name: 'Variables.title'.",
         "params",
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        rerun(c.arguments);
        // Fatal, because the next lines read the first entry. It also proves that one mistake
        // leads to one message, not to a series of them.
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_EQ(prompts[0].Message, c.message);
        EXPECT_EQ(prompts[0].HelpTopic, c.helpTopic);
        EXPECT_EQ(prompts[0].Icon, int(MB_ICONSTOP));
        EXPECT_EQ(host.calls.contains("Preview"), c.previewed);
        // The fixture marks the run as attended, so the window stays open for the user after a
        // failure.
        EXPECT_FALSE(host.calls.contains("Close"));
    }

    // Variables are only checked for a preview; the path's own repository
    // stays when the report is missing.
    rerun({"@orders.dtt", "/varnames=1ABC", "/varvalues=x"});
    // The same name, 1ABC, is refused in the table above, where a preview is asked for as well.
    EXPECT_TRUE(prompts.isEmpty());

    // A report or folder that is not there changes no repository: the
    // window opens the one it starts with, or keeps the one it shows.
    rerun({"@nowhere/at all.dtt"});
    // No SetDirectory entry may appear, and the selection is refreshed once the starting
    // repository is open.
    EXPECT_EQ(host.calls, QStringList({"StartingRepository", "SelectionChanged"}));
    rerun({"@missing.dtt", "/p"});
    EXPECT_EQ(host.calls, QStringList({"StartingRepository", "SelectionChanged"}));
    rerun({"@notes.txt", "/p"});
    // The file exists here but has the wrong extension. This case ends with the tab reset instead
    // of the refresh of the selection that a missing file gets.
    EXPECT_EQ(host.calls, QStringList({"StartingRepository", "DesignTab:-1"}));
    // Prepared by hand, since rerun would put a new host in place and lose the flag set on the
    // next line.
    host = RecordingHost();
    host.hasRepository = true;
    prompts.clear();
    run({"@missing.dtt", "/p"});
    // With a repository already shown, the starting one is not opened over it.
    EXPECT_EQ(host.calls, QStringList({"SelectionChanged"}));
}

TEST_F(CommandLine, ParameterListsBecomeTypedParameters)
{
    // The blanks around the names and before the second type are deliberate: they must be trimmed.
    // The types are also written in different cases.
    run({"@orders.dtt", "/sqlparamnames= MINID%#%Region ", "/sqlparamvalues=991%#%NULL",
         "/sqlparamtypes=Integer%#% string"});
    ASSERT_TRUE(prompts.isEmpty());
    const TwzSQLParams &params = state().SQLParams;
    ASSERT_EQ(params.size(), 2);
    EXPECT_EQ(params[0].Name, "MINID");
    EXPECT_EQ(params[0].Index, 0);
    // The value stays text even for an integer parameter; only the type is noted beside it.
    EXPECT_EQ(params[0].Value, "991");
    EXPECT_EQ(params[0].Datatype, ftInteger);
    EXPECT_FALSE(params[0].IsNull);
    EXPECT_EQ(params[1].Name, "Region");
    EXPECT_EQ(params[1].Index, 1);
    EXPECT_EQ(params[1].Datatype, ftString);
    // The word NULL in capitals marks the parameter as null, though its type is still taken from
    // the list.
    EXPECT_TRUE(params[1].IsNull);

    TwzSQLParams words;
    // Paired by position with the field types below, so both lists must grow together. The last
    // two entries, an empty word and an unknown one, both give ftAutoInc.
    const QStringList typeWords{"string",   "smallint", "integer", "word",     "boolean", "float",
                                "currency", "date",     "time",    "datetime", "",        "text"};
    const QList<TFieldType> types{ftString,   ftSmallint, ftInteger, ftWord,     ftBoolean, ftFloat,
                                  ftCurrency, ftDate,     ftTime,    ftDateTime, ftAutoInc, ftAutoInc};
    // Builds three lists of twelve entries each, with the name P repeated throughout. The parser
    // thus has to accept the same name many times and keep an entry for each.
    ParseSQLParams(QStringList(typeWords.size(), "P").join("%#%"), QStringList(typeWords.size(), "null").join("%#%"),
                   typeWords.join("%#%"), words);
    ASSERT_EQ(words.size(), typeWords.size());
    for (qsizetype i = 0; i < words.size(); ++i) {
        EXPECT_EQ(words[i].Datatype, types[i]) << typeWords[i].toStdString();
        // The values are null in small letters, which is ordinary text and not the null mark.
        EXPECT_FALSE(words[i].IsNull);
    }

    // Merged by name in any case; the last match wins.
    TwzSQLParams target(1);
    // Written in small letters, while the two source entries use other cases, so a match proves
    // that case is ignored.
    target[0].Name = "minid";
    TwzSQLParams source;
    AddSQLParam("MinId", "5", "integer", source);
    // Added although the name is already there in another case. The list then holds 5 as an
    // integer followed by a null string, and merging must end with the second.
    AddSQLParam("MINID", "NULL", "string", source);
    MergeSQLParams(target, source);
    // The text is kept as typed even though the parameter counts as null, so a reader must look at
    // IsNull and not at the value.
    EXPECT_EQ(target[0].Value, "NULL");
    EXPECT_EQ(target[0].Datatype, ftString);
    EXPECT_TRUE(target[0].IsNull);
}

TEST_F(CommandLine, WhatCountsAsASwitch)
{
    // A dash followed by anything makes a switch. A slash also starts an absolute path, so it
    // counts only before a known name, and a switch that takes a value needs its equals sign:
    // /printername alone is not one. An equals sign by itself is not enough, as /data/a=b shows.
    const QList<std::pair<QString, bool>> cases{
        {"/p", true},
        {"/P", true},
        {"/PRINT", true},
        {"/printername=x", true},
        {"/QUERYMACRO_Region=[North]", true},
        {"-anything", true},
        {"-", false},
        {"/", false},
        {"/bogus", false},
        {"/home/ann/orders.dtt", false},
        {"/data/a=b", false},
        {"/printername", false},
        {"orders", false},
    };
    for (const auto &[argument, isSwitch] : cases)
        EXPECT_EQ(IsCommandLineSwitch(argument), isSwitch) << argument.toStdString();
    // The dash becomes a slash and the name small letters, but everything after the equals sign is
    // left alone. Names of printers and passwords depend on that.
    EXPECT_EQ(NormalizeCommandLineSwitch("-PrinterName=Office Jet"), "/printername=Office Jet");
    EXPECT_EQ(NormalizeCommandLineSwitch("-P"), "/p");
}

TEST_F(CommandLine, PreviewHoldsTheLoginAndAnswersMacros)
{
    // Filled inside the preview and checked after it. The flag for the second login starts as
    // true, so that only a refused call can make it false.
    struct Seen {
        bool running = false;
        QString user, password;
        bool secondLogin = true;
        QString region;
        QStringList asked;
    } seen;
    // Held in a variable because the hook reads it again for the macros. The run works on a copy,
    // so the @ stays unreplaced here, which does not matter to a macro.
    QStringList arguments{"@orders.dtt", "/p", "/username=ann", "/password=pw", "/QUERYMACRO_Region=[North]"};
    // Set on the existing host before run; rerun would replace the host and the hook would never
    // be called.
    host.duringPreview = [&] {
        seen.running = state().PreviewRunning;
        EXPECT_TRUE(TakeCommandLineLogin(seen.user, seen.password));
        QString user, password;
        // The login is handed out once. A second request during the same preview gets nothing, so
        // a login that failed is not offered again.
        seen.secondLogin = TakeCommandLineLogin(user, password);
        TSqlMacroSources sources;
        sources.Arguments = arguments;
        // Returning false plays a user who cancels. The question is noted first, so the test can
        // tell which macros had to be asked for.
        sources.AskValue = [&seen](const QString &title, const QString &label, QString &) {
            seen.asked << title << label;
            return false;
        };
        // The argument spells the name Region and the macro REGION, and the brackets around North
        // are not part of the value.
        EXPECT_TRUE(ApplySqlMacros("REGION", seen.region, sources));
        QString other;
        EXPECT_FALSE(ApplySqlMacros("CITY", other, sources));
    };
    run(arguments);
    EXPECT_TRUE(seen.running);
    EXPECT_EQ(seen.user, "ann");
    EXPECT_EQ(seen.password, "pw");
    EXPECT_FALSE(seen.secondLogin);
    EXPECT_EQ(seen.region, "North");
    // A single title and label: CITY was asked for, while REGION was answered by the arguments
    // without a question.
    EXPECT_EQ(seen.asked, QStringList({"Value required.", "<<CITY>> :"}));
    // The mark and the login go with the preview.
    EXPECT_FALSE(state().PreviewRunning);
    // Checked on the state itself, since a login that is merely refused could still leave the
    // password in memory.
    EXPECT_TRUE(state().LoginPassword.isEmpty());
    QString user, password;
    EXPECT_FALSE(TakeCommandLineLogin(user, password));
}

TEST_F(CommandLine, UnattendedPrintRunsEndOnFailure)
{
    SetUnattendedRun(true);
    // The field prints makes the hook report a finished print; closed and exitStatus are what must
    // follow from it.
    struct Case {
        QStringList arguments;
        bool prints;
        bool closed;
        int exitStatus;
    };
    const QList<Case> cases{
        {{"@orders.dtt", "-bogus", "/print", "/closewhendone"}, false, true, 1},
        {{"@missing.dtt", "/print", "/closewhendone"}, false, true, 1},
        {{"@nowhere/x.dtt", "/print", "/closewhendone"}, false, true, 1},
        // The preview ran but did not print.
        {{"@orders.dtt", "/print", "/closewhendone"}, false, true, 1},
        {{"@orders.dtt", "/print", "/closewhendone"}, true, false, 0},
        // Without "/closewhendone" the window stays and the status is the loop's.
        {{"@orders.dtt", "-bogus", "/print"}, false, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        // The steps of rerun are written out because the hook has to be set between the new host
        // and the run.
        ResetCommandLineState();
        host = RecordingHost();
        // Success is reported from inside the preview. Without this call the run counts as failed
        // even though the preview itself was reached.
        if (c.prints)
            host.duringPreview = [] { SetCommandLinePrinted(); };
        run(c.arguments);
        // After a successful print the command line does not close the window itself, so the fifth
        // row expects no Close entry.
        EXPECT_EQ(host.calls.contains("Close"), c.closed);
        // The argument is the status of the event loop. A 0 comes back as 0 unless a
        // print-and-close run failed, in which case it becomes 1.
        EXPECT_EQ(CommandLineExitStatus(0), c.exitStatus);
    }

    // With a display the window stays open, but the status still tells.
    SetUnattendedRun(false);
    // The unattended mark just set survives, because rerun does not touch it.
    rerun({"@orders.dtt", "-bogus", "/print", "/closewhendone"});
    EXPECT_FALSE(host.calls.contains("Close"));
    EXPECT_EQ(CommandLineExitStatus(0), 1);
}

TEST_F(CommandLine, CopyCountsBeyondWhatAJobMayAskForAreRefused)
{
    struct Case {
        QStringList arguments;
        int copies;
        // The count exactly as typed, with its plus sign or all its digits; empty when nothing is
        // refused.
        QString refused;
    };
    // The limits are checked from both sides: 9999 passes and 10000 does not. With 2 followed by
    // 70000 the first count is already settled, so the second one is neither used nor refused.
    const QList<Case> cases{
        {{"@orders.dtt", "/p", "/printercopies=9999"}, 9999, ""},
        // 70,000 would wrap to 4,464 in the printer's 16 bits.
        {{"@orders.dtt", "/p", "/printercopies=70000"}, 0, "70000"},
        {{"@orders.dtt", "/p", "/printercopies=10000"}, 0, "10000"},
        {{"@orders.dtt", "/p", "/printercopies=+10000"}, 0, "+10000"},
        // Too large for any integer: still a count, still refused.
        {{"@orders.dtt", "/p", "/printercopies=99999999999999999999"}, 0, "99999999999999999999"},
        // The first count that changes the copies stays the one that counts.
        {{"@orders.dtt", "/p", "/printercopies=70000", "/printercopies=2"}, 0, "70000"},
        {{"@orders.dtt", "/p", "/printercopies=2", "/printercopies=70000"}, 2, ""},
        // Below 1 and words mean the report's own copies, as before.
        {{"@orders.dtt", "/p", "/printercopies=0"}, 0, ""},
        {{"@orders.dtt", "/p", "/printercopies=many"}, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        rerun(c.arguments);
        // A refused count leaves 0 in the state, so a number that is out of range can't reach the
        // printer by another way.
        EXPECT_EQ(state().Copies, c.copies);
        EXPECT_EQ(parsed.RefusedCopies, c.refused);
        if (c.refused.isEmpty()) {
            EXPECT_TRUE(prompts.isEmpty());
            EXPECT_TRUE(host.calls.contains("Preview"));
            // The remaining checks are about the refusal and would fail for a count that was
            // accepted.
            continue;
        }
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_EQ(prompts[0].Message, "Invalid command line parameters.\nThe number of copies must be between 1 "
                                      "and 9999: "
                                          + c.refused + ".");
        EXPECT_EQ(prompts[0].HelpTopic, "params");
        EXPECT_FALSE(host.calls.contains("Preview"));
    }
}

TEST_F(CommandLine, UnattendedPrintsRefuseAMissingPrinter)
{
    // The backend serves the whole process. It is replaced by one with known printers, so the
    // result does not depend on the machine the test runs on.
    SetPrinterBackend(test::officePrinters());
    // A guard, because a failed ASSERT leaves the test at once and would otherwise pass these
    // printers and the unattended mark on to the next test.
    const auto restore = qScopeGuard([] {
        SetUnattendedRun(false);
        SetPrinterBackend(std::make_unique<test::FakePrinterBackend>());
    });
    struct Case {
        QStringList arguments;
        QString refusal;
    };
    // The name of a printer must match exactly, so laser is not found, but the words for the
    // default printer are accepted in any case. The last row lacks /closewhendone, and that alone
    // lets an unknown printer through to the preview.
    const QList<Case> cases{
        {{"@orders.dtt", "/print", "/closewhendone", "/printername=NoSuchQueue"}, "Printer NoSuchQueue not found."},
        // Names are compared as written.
        {{"@orders.dtt", "/print", "/closewhendone", "/printername=laser"}, "Printer laser not found."},
        {{"@orders.stt", "/print", "/closewhendone", "/printername=NoSuchQueue"}, "Printer NoSuchQueue not found."},
        // What may print.
        {{"@orders.dtt", "/print", "/closewhendone", "/printername=Label"}, ""},
        {{"@orders.dtt", "/print", "/closewhendone", "/printername=default PRINTER"}, ""},
        // Someone is there to answer: the printer is asked for when the
        // preview applies it.
        {{"@orders.dtt", "/print", "/printername=NoSuchQueue"}, ""},
    };
    // The refusal itself must be the same with and without a display; only the closing of the
    // window differs.
    for (const bool unattended : {true, false}) {
        SetUnattendedRun(unattended);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.arguments.join(u' ').toStdString() + (unattended ? " (no display)" : " (display)"));
            ResetCommandLineState();
            host = RecordingHost();
            prompts.clear();
            run(c.arguments);
            if (c.refusal.isEmpty()) {
                EXPECT_TRUE(prompts.isEmpty());
                EXPECT_TRUE(host.calls.contains("Preview"));
                continue;
            }
            ASSERT_EQ(prompts.size(), 1);
            EXPECT_EQ(prompts[0].Message, c.refusal);
            EXPECT_EQ(prompts[0].Icon, int(MB_ICONSTOP));
            EXPECT_FALSE(host.calls.contains("Preview"));
            // The request to print is withdrawn, so nothing that runs later can still act on it.
            EXPECT_FALSE(state().Print);
            // Without a display nobody closes the window: the run does.
            EXPECT_EQ(host.calls.contains("Close"), unattended);
            // Expected in both rounds: a print that was refused is a failure even when the window
            // stays open.
            EXPECT_EQ(CommandLineExitStatus(0), 1);
        }
    }
}

// Nothing is previewed or printed of a report that did not load whole. Its
// loading has named it in its own message, which is not repeated; a report
// that was not loaded at all is said so once.
TEST_F(CommandLine, AReportThatDidNotLoadIsNeitherPreviewedNorPrinted)
{
    const auto restore = qScopeGuard([] { SetUnattendedRun(false); });
    // Names the full path in quotes, as the message does.
    const QString notLoaded = "The report was not loaded: \"" + path("orders.dtt") + "\"";
    struct Case {
        QStringList arguments;
        TReportLoadState loadState;
        QString message;
    };
    // The second row also names an unknown printer and still expects no message. The load state
    // must therefore be settled before the printer is, or the user would be told of two faults.
    const QList<Case> cases{
        {{"@orders.dtt", "/print", "/closewhendone"}, TReportLoadState::Failed, ""},
        {{"@orders.dtt", "/print", "/closewhendone", "/printername=NoSuchQueue"}, TReportLoadState::Failed, ""},
        {{"@orders.dtt", "/print"}, TReportLoadState::Failed, ""},
        {{"@orders.dtt", "/p"}, TReportLoadState::Failed, ""},
        {{"@orders.dtt", "/print", "/closewhendone"}, TReportLoadState::NotLoaded, notLoaded},
        {{"@orders.dtt", "/p"}, TReportLoadState::NotLoaded, notLoaded},
    };
    for (const bool unattended : {true, false}) {
        SetUnattendedRun(unattended);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.arguments.join(u' ').toStdString() + (unattended ? " (no display)" : " (display)"));
            ResetCommandLineState();
            host = RecordingHost();
            // Has to follow the new host, whose own state would be Loaded.
            host.loadState = c.loadState;
            prompts.clear();
            run(c.arguments);
            EXPECT_FALSE(host.calls.contains("Preview"));
            // Holds for the preview rows too, where printing was never requested.
            EXPECT_FALSE(state().Print);
            if (c.message.isEmpty()) {
                EXPECT_TRUE(prompts.isEmpty());
            } else {
                ASSERT_EQ(prompts.size(), 1);
                EXPECT_EQ(prompts[0].Message, c.message);
            }
            // Only this combination has nobody to close the window. With a display, or without
            // /closewhendone, it stays open.
            const bool unattendedPrint = unattended && c.arguments.contains("/closewhendone");
            EXPECT_EQ(host.calls.contains("Close"), unattendedPrint);
            if (unattendedPrint)
                EXPECT_EQ(CommandLineExitStatus(0), 1);
        }
    }
}

TEST_F(CommandLine, TheRefusalOfAPendingUnattendedPrint)
{
    SetPrinterBackend(test::officePrinters());
    const auto restore = qScopeGuard([] { SetPrinterBackend(std::make_unique<test::FakePrinterBackend>()); });
    // A reference to the one shared state, so it still reads the right object after each reset in
    // the loop.
    TCommandLineState &s = CommandLineState();
    struct Case {
        bool closeWhenDone;
        QString printer;
        int commandLineCopies;
        // The count stored in the report, passed to the function directly; the count of the
        // command line comes from the state.
        int reportCopies;
        QString refusal;
    };
    const QString range = "The number of copies must be between 1 and 9999: ";
    // The two counts are judged separately: a command-line count of 2 does not rescue a report
    // that asks for 70000. An empty printer name or the default printer passes, and 9999 is still
    // allowed.
    const QList<Case> cases{
        {true, "", 1, 1, ""},
        {true, "Laser", 0, 9999, ""},
        {true, "Default printer", 0, 70000, range + "70000."},
        {true, "", 0, 10000, range + "10000."},
        // A template or prepared report may hold any number.
        {true, "", 0, 0, range + "0."},
        {true, "", 0, -3, range + "-3."},
        // A file that asks for such a count is refused even where the
        // command line's count stands for its own.
        {true, "", 2, 70000, range + "70000."},
        {true, "", 2, 1, ""},
        {true, "Nowhere", 2, 1, "Printer Nowhere not found."},
        // Someone is there: the preview applies what it can.
        {false, "Nowhere", 0, 70000, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.printer.toStdString() + " " + std::to_string(c.reportCopies));
        ResetCommandLineState();
        // The fields are set by hand to the point where a preview is running with its print still
        // to come. No arguments are parsed here.
        s.Print = true;
        s.CloseWhenDone = c.closeWhenDone;
        s.PrintAndCloseRun = c.closeWhenDone;
        s.PrinterName = c.printer;
        s.Copies = c.commandLineCopies;
        s.PreviewRunning = true;
        EXPECT_EQ(UnattendedPrintRefusal(c.reportCopies), c.refusal);
        // Once printed (or refused) nothing is pending any more.
        s.Print = false;
        // Asked again with the same count, so the rows that were refused a moment ago prove that
        // the pending print is what matters.
        EXPECT_EQ(UnattendedPrintRefusal(c.reportCopies), QString());
    }
}

// --- system values and macros ---------------------------------------------------

class SystemValues : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetCommandLineState();
        // The day and the month differ and have one digit each. A swapped order or a missing zero
        // therefore shows: 05.03.2024 as a date, but 3 and 5 as single numbers.
        previous = SetCommandLineClock([] { return EncodeDateTime(2024, 3, 5, 14, 7, 9, 0); });
        // Fixed here because the system values are written in the current formats, which would
        // otherwise follow the locale of the machine.
        format->ShortDateFormat = QStringLiteral("dd.mm.yyyy");
        format->LongTimeFormat = QStringLiteral("hh:nn:ss");
        format->DateSeparator = QLatin1Char('.');
        format->TimeSeparator = QLatin1Char(':');
    }
    void TearDown() override
    {
        // The setter returned the clock that was in place before, and that one is put back, so
        // later tests see the real time again.
        SetCommandLineClock(previous);
        ResetCommandLineState();
    }

    TCommandLineClock previous;
    ScopedFormatSettings format;
    QList<TPromptRequest> requests;
    // Cancels each question, so a macro that finds no other source ends as unanswered instead of
    // waiting for input.
    TScopedPromptHandler handler{[this](const TPromptRequest &request) -> std::optional<int> {
        requests << request;
        return IDCANCEL;
    }};
};

TEST_F(SystemValues, SystemParametersFollowTheClock)
{
    struct Case {
        QString name;
        QString value;
        TFieldType type;
    };
    const QList<Case> cases{
        {"<<SYSTEM_DATE>>", "05.03.2024", ftDate}, {"<<SYSTEM_DATETIME>>", "05.03.2024 14:07:09", ftDateTime},
        {"<<SYSTEM_TIME>>", "14:07:09", ftTime},   {"<<SYSTEM_YEAR>>", "2024", ftInteger},
        {"<<SYSTEM_MONTH>>", "3", ftInteger},      {"<<SYSTEM_DAY>>", "5", ftInteger},
    };
    for (const Case &c : cases) {
        // Starts as unknown, so the check of the type fails if the function sets only the value.
        TFieldType type = ftUnknown;
        QString value;
        EXPECT_TRUE(GetSystemParamValue(c.name, type, value)) << c.name.toStdString();
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(type, c.type);
    }
    TFieldType type = ftUnknown;
    QString value;
    // The built-in names are compared with their case. The next part shows that a command-line
    // parameter is found in any case.
    EXPECT_FALSE(GetSystemParamValue("<<system_date>>", type, value));
    EXPECT_FALSE(GetSystemParamValue("MINID", type, value));

    // A command-line parameter of the same name wins while its preview runs.
    AddSQLParam("<<system_date>>", "x", "string", CommandLineState().SQLParams);
    EXPECT_TRUE(GetSystemParamValue("<<SYSTEM_DATE>>", type, value));
    // The parameter is already in the state, but no preview is running, so the clock still
    // answers.
    EXPECT_EQ(value, "05.03.2024");
    CommandLineState().PreviewRunning = true;
    EXPECT_TRUE(GetSystemParamValue("<<SYSTEM_DATE>>", type, value));
    EXPECT_EQ(value, "x");
    // The type comes from the parameter as well, not from the built-in date.
    EXPECT_EQ(type, ftString);
}

TEST_F(SystemValues, MacrosFromTheCommandLineTheDialectOrTheUser)
{
    CommandLineState().PreviewRunning = true;
    struct Case {
        QStringList arguments;
        QString name;
        // No value means the macro was not answered. That differs from an empty text, which is a
        // valid answer in the last row.
        std::optional<QString> value;
    };
    // Only what stands between the brackets counts: the blanks inside are kept, those outside are
    // dropped, and a value without brackets is no answer. The name must match in full, so regions
    // does not serve for region. In the lists, names and values pair by position after trimming.
    const QList<Case> cases{
        {{"/QUERYMACRO_Region=[North]"}, "REGION", "North"},
        {{"-querymacro_REGION= [ South ] "}, "region", " South "},
        {{"/querymacro_region=North"}, "REGION", std::nullopt},
        {{"/querymacro_regions=[North]"}, "REGION", std::nullopt},
        {{"/sqlmacronames=CITY%#% Region", "/sqlmacrovalues=Kyiv%#%East"}, "REGION", "East"},
        // Once both lists were found, a later single macro is not read.
        {{"/SQLMACRONAMES=REGION", "/sqlmacrovalues=", "/querymacro_region=[North]"}, "REGION", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        TSqlMacroSources sources;
        // The program's name comes first, as in the argument list of a real process.
        sources.Arguments = QStringList{"tabulix"} + c.arguments;
        QString value;
        EXPECT_EQ(ApplySqlMacros(c.name, value, sources), c.value.has_value());
        if (c.value) {
            EXPECT_EQ(value, *c.value);
        }
    }

    // The two that answer nothing were asked for.
    EXPECT_EQ(requests.size(), 2);
    requests.clear();

    // The system macros as literals of the chosen database's dialect.
    CommandLineState().PreviewRunning = false;
    struct Literal {
        TDBDrv dialect;
        QString name;
        QString value;
    };
    // SQLite gets the date as quoted text with the year first. PostgreSQL gets a conversion with
    // its format spelled out, so the day and the month can't be confused by a server's settings.
    // Year, month and day are bare numbers in both.
    const QList<Literal> literals{
        {ddSQLite, "SYSTEM_DATE", "'2024-03-05'"},
        {ddSQLite, "SYSTEM_DATETIME", "'2024-03-05 14:07:09'"},
        {ddPGSQL, "SYSTEM_DATE", "to_date('05/03/2024', 'dd/mm/yyyy')"},
        {ddPGSQL, "SYSTEM_DATETIME", "to_timestamp('05/03/2024 14:07:09', 'dd/mm/yyyy hh24:mi:ss')"},
        {ddPGSQL, "SYSTEM_YEAR", "2024"},
        {ddPGSQL, "SYSTEM_MONTH", "3"},
        {ddSQLite, "SYSTEM_DAY", "5"},
    };
    for (const Literal &l : literals) {
        TSqlMacroSources sources;
        // Offers x for the date on purpose. No preview is running, so this argument must be
        // ignored and the clock used.
        sources.Arguments = {"tabulix", "/querymacro_system_date=[x]"};
        sources.Dialect = [&l] { return std::optional<TDBDrv>(l.dialect); };
        QString value;
        EXPECT_TRUE(ApplySqlMacros(l.name, value, sources)) << l.name.toStdString();
        EXPECT_EQ(value, l.value);
    }
    EXPECT_TRUE(requests.isEmpty());

    // Nothing answers: the seam is asked for the value.
    TSqlMacroSources none;
    none.Arguments = {"tabulix"};
    // No database has been chosen, so there is no dialect to write a literal in.
    none.Dialect = [] { return std::optional<TDBDrv>(); };
    QString value;
    EXPECT_FALSE(ApplySqlMacros("REGION", value, none));
    none.Dialect = [] { return std::optional<TDBDrv>(ddSQLite); };
    // A dialect is known here, but the name is not one of the system macros, so it is asked for
    // like any other.
    EXPECT_FALSE(ApplySqlMacros("SYSTEM_WEEK", value, none));
    // One question for each of the two calls, in their order.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].Dialog, "EnterValue");
    EXPECT_EQ(requests[0].Caption, "Value required.");
    EXPECT_EQ(requests[0].Message, "<<REGION>> :");
    EXPECT_EQ(requests[1].Message, "<<SYSTEM_WEEK>> :");
}

TEST(SecretArguments, PasswordValuesAreWipedInPlace)
{
    // The wiping writes into the arguments, which string literals do not allow, so each text gets
    // a writable copy.
    std::vector<std::vector<char>> storage;
    const std::vector<const char *> texts{"tabulix",    "/Password=s3cret", "-staticpassword=abc", "/username=bob",
                                          "/password=", "/passwords=kept",  "password=kept"};
    std::vector<char *> argv;
    for (const char *text : texts) {
        // The extra character is the terminating zero, which the C strings need. When the outer
        // vector grows it moves the inner ones, and their buffers stay where they are, so the
        // pointers taken earlier remain valid.
        storage.emplace_back(text, text + std::strlen(text) + 1);
        argv.push_back(storage.back().data());
    }
    // Counts the values that were really overwritten: the two with a password, not the switch
    // whose value is empty.
    EXPECT_EQ(WipeSecretArguments(int(argv.size()), argv.data()), 2);
    // One star for each character, six for s3cret, so the argument keeps its length and nothing is
    // written past its end. The name stays readable.
    EXPECT_STREQ(argv[1], "/Password=******");
    EXPECT_STREQ(argv[2], "-staticpassword=***");
    EXPECT_STREQ(argv[3], "/username=bob");
    EXPECT_STREQ(argv[4], "/password=");
    // A longer name that merely begins like a secret one is left alone, and so is the last text,
    // which has no switch character in front.
    EXPECT_STREQ(argv[5], "/passwords=kept");
    EXPECT_STREQ(argv[6], "password=kept");
}

} // namespace
