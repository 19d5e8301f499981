// The settings store: limits and fallbacks on reading, every value written
// and read back, the file's form as another INI reader sees it, day numbers
// across decimal separators, what the main window takes from the values, its
// placement across monitors, and stores that cannot be used.
#include "app/main/Unit1.h"
#include "app/main/editors/ComponentTextLexer.h"
#include "app/services/AppStartup.h"
#include "app/services/MainSettings.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/app/services/AppTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "wzcommon/controls/wzControlKit.h"
#include "wzcommon/controls/wzDock.h"
#include "wzcommon/controls/wzSplitter.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzcommon/foundation/wzHelpUtils.h"


#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QTabBar>

#include <climits>

using namespace tabulix;
using tabulix::test::ScopedMonitors;
using tabulix::test::TemporaryHome;

namespace {

// The path is worked out on each call and never cached, so it follows the home folder in force at
// that moment. A test must therefore have its TemporaryHome before the first call.
QString storeFile()
{
    return SettingsStoreFile(AppEnvironment().MajorVersion);
}

// Writes values as a person or an older version may have left them.
void storeValues(const QList<std::tuple<QString, QString, QString>> &values)
{
    // The key lives only for this call, so the next reader opens one of its own. A failed ASSERT
    // here returns from this helper alone: the calling test carries on and then fails on its own
    // checks.
    TRegistryKey key(storeFile());
    ASSERT_TRUE(key.IsOpen());
    for (const auto &[section, name, value] : values)
        key.WriteString(section, name, value);
    ASSERT_TRUE(key.Flush());
}

// Reads the store into fresh defaults, so what an earlier read left cannot leak into the next
// check. The language is passed in because the fallback for the default charset depends on it.
TMainSettings readBack(int language = 0)
{
    TMainSettings settings;
    // The description column's fallback is taken from the pane width, so a known width is set
    // before reading. With no stored widths, 320 gives 320 * 2 / 5 = 128.
    settings.LeftPaneWidth = 320;
    ReadSettingsValues(TRegistryKey(storeFile()), language, settings);
    return settings;
}

// The base for tests that open real windows. GoogleTest builds a new fixture for each test, so
// each one starts with its own home and, after SetUp, with default values in the shared settings.
class SettingsGui : public tabulix::test::GuiTest {
protected:
    // As a member it is built before SetUp and lasts until the test body has ended, so windows
    // created in the body read and write their settings while it is still in place.
    TemporaryHome home;
    // A store that cannot be opened leaves the shared values as they were.
    void SetUp() override { MainSettings() = TMainSettings(); }
};

} // namespace

// Runs one stored text at a time through readBack and compares a single member. Values are stored
// as text because that is what a hand-edited file holds, including text that is no number, such as
// "many" for the grid size, which gives the default 8.
TEST(Settings, ReadingClampsAndFallsBack)
{
    TemporaryHome home;
    // Two treatments are pinned down. Some values are pulled to the nearest limit: a history count
    // of 2 becomes 4 and 300 becomes 254. Others drop to a fixed fallback: driver 5 becomes 0,
    // while 4, the last one accepted, stays.
    struct Case {
        const char *section, *name, *stored;
        // Switches are cast to int in their readers so that one table serves both numbers and
        // flags. "yes" expects 1 and an empty text 0, which are the defaults of those two
        // switches.
        std::function<int(const TMainSettings &)> read;
        // Colours do not share one rule. For the error line's background, 0 and -24 give 9 while
        // -25 is kept; for the default text colour, 0 gives -1 while -17 is kept. An index of 40
        // also passes the reader unchanged. A style of -5 becomes 1, yet 0 and 20 are kept.
        int expected;
    } cases[] = {
        {"Settings", "DB History Count", "2", [](auto &s) { return s.DBHistoryCount; }, 4},
        {"Settings", "DB History Count", "300", [](auto &s) { return s.DBHistoryCount; }, 254},
        {"Settings", "Repository Count", "3", [](auto &s) { return s.RepositoryCount; }, 4},
        {"Settings", "Repository Count", "255", [](auto &s) { return s.RepositoryCount; }, 254},
        {"Settings", "ExportHorzCellDiff", "-3", [](auto &s) { return s.ExportHorzCellDiff; }, 0},
        {"Settings", "ExportHorzCellDiff", "40", [](auto &s) { return s.ExportHorzCellDiff; }, 12},
        {"Settings", "ExportVertCellDiff", "7", [](auto &s) { return s.ExportVertCellDiff; }, 7},
        {"Settings", "ExportPageStart", "0", [](auto &s) { return s.ExportPageStart; }, 1},
        {"Settings", "ExportPageEnd", "-4", [](auto &s) { return s.ExportPageEnd; }, 1},
        {"Settings", "LastADOFolderDriver", "5", [](auto &s) { return s.LastADOFolderDriver; }, 0},
        {"Settings", "LastADOFolderDriver", "4", [](auto &s) { return s.LastADOFolderDriver; }, 4},
        {"Settings", "LeftPaneWidth", "100", [](auto &s) { return s.LeftPaneWidth; }, 152},
        {"Settings", "LeftPaneWidth", "900", [](auto &s) { return s.LeftPaneWidth; }, 500},
        {"Settings", "Report Grid Size", "many", [](auto &s) { return s.ReportGridSize; }, 8},
        {"Settings", "Show icons", "yes", [](auto &s) { return int(s.ShowIcons); }, 1},
        {"Settings", "Full description", "", [](auto &s) { return int(s.FullDescription); }, 0},
        {"CodeEditor", "CodeEditErrLineBGColor", "0", [](auto &s) { return s.CodeEditor.ErrLineBGColor; }, 9},
        {"CodeEditor", "CodeEditErrLineBGColor", "-24", [](auto &s) { return s.CodeEditor.ErrLineBGColor; }, 9},
        {"CodeEditor", "CodeEditErrLineBGColor", "-25", [](auto &s) { return s.CodeEditor.ErrLineBGColor; }, -25},
        {"CodeEditor", "CodeEditDefaultFGColor", "0", [](auto &s) { return s.CodeEditor.DefaultFGColor; }, -1},
        {"CodeEditor", "CodeEditDefaultFGColor", "-17", [](auto &s) { return s.CodeEditor.DefaultFGColor; }, -17},
        {"CodeEditor", "CodeEditStrFGColor", "40", [](auto &s) { return s.CodeEditor.StrFGColor; }, 40},
        {"CodeEditor", "CodeEditKeyStyle", "-5", [](auto &s) { return s.CodeEditor.KeyStyle; }, 1},
        {"CodeEditor", "CodeEditKeyStyle", "20", [](auto &s) { return s.CodeEditor.KeyStyle; }, 20},
        {"CodeEditor", "CodeEditCommentStyle", "0", [](auto &s) { return s.CodeEditor.CommentStyle; }, 0},
    };
    for (const Case &c : cases) {
        // Each case starts without a file, so the value under test is the only one in the store
        // and all else comes from defaults.
        QFile::remove(storeFile());
        storeValues({{c.section, c.name, c.stored}});
        EXPECT_EQ(c.read(readBack()), c.expected) << c.name << " = " << c.stored;
    }

    QFile::remove(storeFile());
    storeValues({{"Settings", "ColHdrsFont", "Arial"}, {"Settings", "ExportTextSeparator", ""}});
    EXPECT_EQ(readBack().ColHdrsFont, "Tahoma; 8; Bold; #000080") << "under 10 characters";
    EXPECT_EQ(readBack().ExportTextSeparator, u'\t') << "an empty separator is a tab";
    // "Verdana; 9" is exactly 10 characters long, the shortest font text that is kept, whereas
    // "Arial" with 5 was replaced above. The file is not removed first: writing the same names
    // again replaces their values.
    storeValues({{"Settings", "ColHdrsFont", "Verdana; 9"}, {"Settings", "ExportTextSeparator", ";,"}});
    EXPECT_EQ(readBack().ColHdrsFont, "Verdana; 9");
    EXPECT_EQ(readBack().ExportTextSeparator, u';') << "only the first character counts";
    // The file holds neither width at this point, so the result comes from the 320 that readBack
    // puts in: 640 / 5 = 128.
    EXPECT_EQ(readBack().DescriptionColWidth, 320 * 2 / 5) << "without a stored width";
}

// An unusable charset and a missing one are different cases. With language 2 a stored "25" gives
// 15, but nothing stored gives 1; with language 1 both give 15. A usable value such as 18 is kept
// whatever the fallback would be.
TEST(Settings, DefaultCharsetDependsOnTheLanguage)
{
    TemporaryHome home;
    struct Case {
        const char *stored; // nullptr: nothing stored
        int language, expected;
    } cases[] = {{"25", 1, 15}, {"25", 2, 15},    {"25", 0, 1},    {"-1", 3, 1},
                 {"18", 0, 18}, {nullptr, 1, 15}, {nullptr, 2, 1}, {nullptr, 0, 1}};
    for (const Case &c : cases) {
        QFile::remove(storeFile());
        if (c.stored)
            storeValues({{"Settings", "Default Charset", c.stored}});
        EXPECT_EQ(readBack(c.language).DefaultCharset, c.expected)
            << (c.stored ? c.stored : "missing") << " with language " << c.language;
    }
}

// Fills a settings object, writes it, reads it into a fresh one and compares the two as wholes. A
// value that is written but not read, or read under another name, shows up as a difference,
// provided it was set to something other than its default. A new setting needs a line here for
// that reason.
TEST(Settings, EveryValueIsWrittenAndReadBackEqual)
{
    TemporaryHome home;
    TMainSettings written;
    written.MainRect = QRect(10, 20, 700, 500);
    written.MainMaximized = true;
    written.LastRepository = "Sales reports";
    written.VendorPathSQLite = "/usr/lib/x86_64-linux-gnu/libsqlite3.so.0";
    written.ReportAuthor = "Oksana K.";
    written.ReportChangedBy = "Ivan, the reviewer";
    written.DttColor = "#102030";
    written.SttColor = "#405060";
    written.ColHdrsFont = "Tahoma; 8; Bold; #000080";
    written.LastAddWizardDBName = "orders.sqlite";
    written.LastAddWizardDBEngine = grwFireDAC;
    written.NewVersionNotifyPrevVersion = "6.6.1.2";
    // The day numbers end in .75 and .5, which binary floating point holds exactly, so they can be
    // compared for equality after the trip through text.
    written.NewVersionNotifyPrevDate = 45678.75;
    written.LastHelpFileObsoleteNoteDate = 45001.5;
    written.LastDbEngine = "FD";
    written.LastDbKind = "DSN";
    written.LastADOFolderDriver = 3;
    written.LastExportGridExt = ".csv";
    // The numbers from here on must lie within the limits the reader applies. A history count of
    // 300, for instance, would come back as 254 and the comparison would fail although nothing was
    // lost in the file.
    written.DBHistoryCount = 100;
    written.RepositoryCount = 5;
    written.DefaultCharset = 17;
    written.ReportGridSize = 4;
    written.LastExportType = retPdf;
    written.LastExportFolder = "/home/u/exports with blanks";
    written.ExportHorzCellDiff = 5;
    written.ExportVertCellDiff = 11;
    written.ExportTextSeparator = u';';
    written.ExportLineSeparator = "\n";
    written.ExportEncoding = "Windows-1252";
    written.ExportPageStart = 3;
    written.ExportPageEnd = 9;
    written.ExportTargetImageFormat = "JPEG";
    written.ExportLayout = "SINGLE";
    written.LeftPaneWidth = 250;
    written.DescriptionColWidth = 77;
    written.DesignerOpenCount = 2;
    // Every switch the other way round.
    for (bool *flag : {&written.StretchPrinting,
                       &written.ShowExtension,
                       &written.ShowIcons,
                       &written.MultilineDescr,
                       &written.FullDescription,
                       &written.ShowReportWarnings,
                       &written.MakeBackup,
                       &written.CloseDatasetAfterFormatting,
                       &written.OnlineHelp,
                       &written.AskCreateSchema,
                       &written.NewVersionNotify,
                       &written.ToolButtonsFlat,
                       &written.ToolButtonsTransparent,
                       &written.ToolButtonsShowHint,
                       &written.SQLCompletion,
                       &written.FieldNamesCompletion,
                       &written.TableNamesCompletion,
                       &written.RepToolbarStandard,
                       &written.RepToolbarFormat,
                       &written.RepToolbarLines,
                       &written.RepToolbarPalette,
                       &written.RepToolbarInsp,
                       &written.RepToolbarTree,
                       &written.ReportHints,
                       &written.ReportShowGrid,
                       &written.ReportBandLabels,
                       &written.ReportInverse,
                       &written.ReportIncludeTemplateFile,
                       &written.ReportPageNumbering,
                       &written.CanEdit,
                       &written.IntegratedPreview,
                       &written.ExportOpenFile,
                       &written.ExportGrayScale,
                       &written.ExportSeparateFiles,
                       &written.ExportSeparatePages,
                       &written.ExportSuppressBlankRows,
                       &written.ExportSuppressBlankCols})
        *flag = !*flag;
    // A reference, so that the pointers below reach into the object that gets written and not into
    // a copy.
    TCodeEditorSettings &e = written.CodeEditor;
    // Counting up gives each colour and style its own number: the sixteen colours get 1 to 16 and
    // the six styles 17 to 22. Two names mixed up between writing and reading would then show,
    // which equal values would hide.
    int next = 1;
    for (int *value :
         {&e.DefaultFGColor, &e.DefaultBGColor, &e.ErrLineFGColor, &e.ErrLineBGColor, &e.StrFGColor,   &e.StrBGColor,
          &e.CommentFGColor, &e.CommentBGColor, &e.NumFGColor,     &e.NumBGColor,     &e.IdentFGColor, &e.IdentBGColor,
          &e.KeyFGColor,     &e.KeyBGColor,     &e.TblFGColor,     &e.TblBGColor,     &e.StrStyle,     &e.NumStyle,
          &e.CommentStyle,   &e.IdentStyle,     &e.KeyStyle,       &e.TblStyle})
        *value = next++;
    e.FontName = "DejaVu Sans Mono";
    e.FontSize = 13;

    // Two rounds, because separators are awkward to keep in a line-based text file: a tab and a CR
    // LF pair have to survive as values, and so do a semicolon, which can begin a comment in INI
    // files, and a bare LF. The second round also writes over a file that already holds values.
    for (const auto &[tab, lines] : {std::pair{QChar(u'\t'), QString("\r\n")}, std::pair{QChar(u';'), QString("\n")}}) {
        written.ExportTextSeparator = tab;
        written.ExportLineSeparator = lines;
        {
            TRegistryKey key(storeFile());
            // The language is handed over apart from the settings object, so the comparison of the
            // two objects cannot cover it; it is checked by name at the end of the round.
            WriteSettingsValues(key, 3, written);
            ASSERT_TRUE(key.Flush());
        }
        TRegistryKey key(storeFile());
        TMainSettings read;
        ReadSettingsValues(key, 3, read);
        // Placement has a reader of its own, and that reader may replace the rectangle to suit the
        // monitors present. The rectangle is therefore copied over before the objects are
        // compared.
        ReadPlacement(key, QRect(0, 0, 100, 100), read);
        // The placement is checked against the monitors apart.
        read.MainRect = written.MainRect;
        EXPECT_TRUE(read == written);
        // The whole comparison only says that something differs. These single ones repeat parts of
        // it so that a failure points at the value.
        EXPECT_EQ(read.CodeEditor, written.CodeEditor);
        EXPECT_EQ(read.ExportLineSeparator, lines);
        EXPECT_EQ(read.ColHdrsFont, written.ColHdrsFont);
        EXPECT_EQ(read.NewVersionNotifyPrevDate, written.NewVersionNotifyPrevDate);
        // The fallback of -1 tells a missing entry apart from a stored language.
        EXPECT_EQ(key.ReadInteger("Settings", "Language", -1), 3);
    }
}

// Reads the file with Python's configparser, so that agreement between the program's own writer
// and reader cannot hide a form that other tools would not understand.
TEST(Settings, AnotherIniReaderFindsTheSectionsAndTexts)
{
    TemporaryHome home;
    TMainSettings settings;
    settings.NewVersionNotifyPrevDate = 45678.25;
    // The right and bottom edges are stored as left + width and top + height, here 5 + 700 = 705
    // and 6 + 400 = 406. QRect::right() would give 704, so it must not be used for them.
    settings.MainRect = QRect(5, 6, 700, 400);
    {
        TRegistryKey key(storeFile());
        WriteSettingsValues(key, 0, settings);
        ASSERT_TRUE(key.Flush());
    }
    // Without optionxform = str the parser would turn names into lower case, and without
    // interpolation=None it would treat percent signs in values as references. Names are unquoted
    // because QSettings writes a blank in a key as %20. A missing section raises an error, which
    // ends the script with a non-zero exit code.
    const char *script = R"(
import configparser, sys, urllib.parse
parser = configparser.ConfigParser(interpolation=None)
parser.optionxform = str
parser.read(sys.argv[1], encoding="utf-8")
for section in ("Placement", "Settings", "CodeEditor"):
    for key, value in parser.items(section):
        print(section + "|" + urllib.parse.unquote(key) + "|" + value)
)";
    // With -c, sys.argv[0] is "-c" itself, so the path arrives as sys.argv[1].
    QProcess python;
    python.start("/usr/bin/python3", {"-c", script, storeFile()});
    // Also false when the interpreter could not be started, so a machine without /usr/bin/python3
    // fails at this line.
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    QMap<QString, QString> values;
    for (const QString &line : QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split('|');
        // Only the first two bars separate fields. Whatever follows is joined again, so a value
        // that contains a bar itself comes through whole.
        values.insert(parts[0] + "/" + parts[1], parts.mid(2).join('|'));
    }
    EXPECT_EQ(values.value("Placement/MainLeft"), "5");
    EXPECT_EQ(values.value("Placement/MainRight"), "705");
    EXPECT_EQ(values.value("Placement/MainBottom"), "406");
    EXPECT_EQ(values.value("Placement/MainMaximized"), "0");
    EXPECT_EQ(values.value("Settings/Show extension"), "1");
    EXPECT_EQ(values.value("Settings/Full description"), "0");
    EXPECT_EQ(values.value("Settings/DB History Count"), "60");
    // The day number stands in the file with a point, and the two enumerations below it as short
    // texts, not as numbers.
    EXPECT_EQ(values.value("Settings/NewVersionNotifyPrevDate"), "45678.25");
    EXPECT_EQ(values.value("Settings/LastExportType"), "STT");
    EXPECT_EQ(values.value("Settings/LastAddWizardDBEngine"), "ADO");
    EXPECT_EQ(values.value("CodeEditor/CodeEditDefaultFGColor"), "-1");
    EXPECT_EQ(values.value("CodeEditor/CodeEditCommentStyle"), "2");
    EXPECT_FALSE(values.contains("Settings/StartCount")) << "the start counter is written at start only";
}

// A day number written under one decimal separator has to read the same under another, since the
// user may change the regional settings between two runs. Both directions are tried, together with
// the comma form found in older files.
TEST(Settings, DayNumbersSurviveAChangeOfDecimalSeparator)
{
    FormatSettings comma = FormatSettings::invariant();
    comma.DecimalSeparator = u',';
    // The point becomes the thousands mark here. A reader that relied on the current separators
    // alone could then take the point in a day number for grouping, which makes this the hardest
    // pairing for a fixed written form.
    comma.ThousandSeparator = u'.';
    QString written;
    {
        ScopedFormatSettings scope(comma);
        // Kept outside the scope so that the same text can be read again below under the other
        // separators.
        written = DateValueToText(45000.5);
        EXPECT_EQ(DateValueFromText(written), 45000.5);
        EXPECT_EQ(DateValueFromText("45000,25"), 45000.25) << "as older versions wrote it";
    }
    {
        ScopedFormatSettings scope(FormatSettings::invariant());
        EXPECT_EQ(DateValueFromText(written), 45000.5);
        EXPECT_EQ(DateValueFromText(DateValueToText(45001.75)), 45001.75);
        // The comma form is understood only while the comma is the decimal separator. Under the
        // invariant settings it is not cut down to 45000 but gives 0, just like text that is no
        // number.
        EXPECT_EQ(DateValueFromText("45000,25"), 0) << "neither form reads as 0";
        EXPECT_EQ(DateValueFromText("soon"), 0);
        EXPECT_EQ(DateValueFromText(""), 0);
    }
    ScopedFormatSettings scope(comma);
    EXPECT_EQ(DateValueFromText(DateValueToText(45001.75)), 45001.75);
}

// Follows stored values to the places where the main window uses them: menu checks, pane and
// column widths, editor fonts and lexer colours. Most of the stored switches are the reverse of
// their defaults, so that a value that is ignored shows.
TEST_F(SettingsGui, TheWindowFollowsTheValuesRead)
{
    storeValues({{"Settings", "Show extension", "0"},
                 {"Settings", "Show icons", "0"},
                 {"Settings", "MultilineDescr", "1"},
                 {"Settings", "Full description", "1"},
                 {"Settings", "Can Edit", "0"},
                 {"Settings", "Integrated Preview", "0"},
                 {"Settings", "OnlineHelp", "0"},
                 {"Settings", "SQLCompletion", "1"},
                 {"Settings", "FieldNamesCompletion", "0"},
                 {"Settings", "LeftPaneWidth", "260"},
                 {"Settings", "DescriptionColWidth", "123"},
                 {"CodeEditor", "CodeEditFontName", "DejaVu Sans Mono"},
                 {"CodeEditor", "CodeEditFontSize", "13"},
                 {"CodeEditor", "CodeEditKeyFGColor", "9"},
                 {"CodeEditor", "CodeEditKeyStyle", "3"},
                 {"CodeEditor", "CodeEditStrBGColor", "11"},
                 {"CodeEditor", "CodeEditDefaultBGColor", "15"},
                 {"CodeEditor", "CodeEditNumFGColor", "40"}});
    // This switch lives outside the window. Setting it to true first proves that the stored "0" is
    // what turned it off.
    SetOnlineHelp(true);
    TForm1 form;
    EXPECT_FALSE(form.Command("NShowExt")->isChecked());
    EXPECT_FALSE(form.Command("NShowIcons")->isChecked());
    EXPECT_TRUE(form.Command("NMultilineDescr")->isChecked());
    EXPECT_TRUE(form.Command("NAutosize")->isChecked());
    // The menu command states the opposite of the setting: Can Edit stored as 0 makes it checked.
    EXPECT_TRUE(form.Command("NDisableEditing")->isChecked());
    EXPECT_TRUE(form.DesignPages->isHidden()) << "the design tabs need editing";
    EXPECT_FALSE(form.Command("NInnerPreview")->isChecked());
    EXPECT_FALSE(OnlineHelp());
    EXPECT_TRUE(form.DSMemo->SQLCompletion());
    EXPECT_FALSE(form.DSMemo->FNamesCompletion());
    // Nothing is stored for the table names, so this one shows the default standing beside two
    // stored neighbours.
    EXPECT_TRUE(form.DSMemo->TNamesCompletion());
    EXPECT_EQ(tabulix::test::namedPart<TwzPanel>(form, "Panel3")->width(), 260);
    EXPECT_EQ(form.Grid->ColWidths(form.Grid->ColCount() - 1), 123);

    // The casts bring the pointers to one type, which a braced list in a range-based for needs.
    for (TwzSynEdit *editor :
         {static_cast<TwzSynEdit *>(form.DescrMemo), static_cast<TwzSynEdit *>(form.DSMemo), form.ReportMemo}) {
        EXPECT_EQ(editor->font().family(), "DejaVu Sans Mono") << editor->objectName().toStdString();
        EXPECT_EQ(editor->font().pointSize(), 13);
        // Background index 15 is white. The checks below use 9 for red and 11 for yellow from the
        // same palette.
        EXPECT_EQ(editor->paper(), QColor(Qt::white));
    }
    EXPECT_EQ(tabulix::test::namedPart<TwzSQLLexer>(form, "SynSQL")->color(QsciLexerSQL::Keyword), QColor(255, 0, 0));
    // Style 3 sets bold and italic together. Style 2, the default for comments, is checked for
    // italic further down.
    EXPECT_TRUE(tabulix::test::namedPart<TwzSQLLexer>(form, "SynSQL")->font(QsciLexerSQL::Keyword).bold());
    EXPECT_TRUE(tabulix::test::namedPart<TwzSQLLexer>(form, "SynSQL")->font(QsciLexerSQL::Keyword).italic());
    EXPECT_EQ(tabulix::test::namedPart<TwzSQLLexer>(form, "SynSQL")->paper(QsciLexerSQL::SingleQuotedString),
              QColor(255, 255, 0));
    // The reader keeps 40 as it is; the fall to black happens only when the index is turned into a
    // colour.
    EXPECT_EQ(tabulix::test::namedPart<TwzSQLLexer>(form, "SynSQL")->color(QsciLexerSQL::Number), QColor(0, 0, 0))
        << "indexes past the palette are black";
    EXPECT_EQ(tabulix::test::namedPart<TwzSQLLexer>(form, "SynSQL")->color(QsciLexerSQL::Comment), QColor(255, 0, 0))
        << "the comment default, red";
    EXPECT_TRUE(tabulix::test::namedPart<TwzSQLLexer>(form, "SynSQL")->font(QsciLexerSQL::Comment).italic());
    // The template editor copies strings, numbers, identifiers and keywords.
    EXPECT_EQ(tabulix::test::namedPart<TComponentTextLexer>(form, "SynDFM")->color(TComponentTextLexer::Keyword),
              QColor(255, 0, 0));
    EXPECT_TRUE(
        tabulix::test::namedPart<TComponentTextLexer>(form, "SynDFM")->font(TComponentTextLexer::Keyword).bold());
    EXPECT_EQ(tabulix::test::namedPart<TComponentTextLexer>(form, "SynDFM")->paper(TComponentTextLexer::String),
              QColor(255, 255, 0));
    EXPECT_EQ(
        tabulix::test::namedPart<TComponentTextLexer>(form, "SynDFM")->font(TComponentTextLexer::PropertyName).family(),
        "DejaVu Sans Mono");
}

TEST_F(SettingsGui, PaneWidthIsClampedAndFontSizeComesBackAtTheNextStart)
{
    // 152 and 500 are the same limits the reader applies to the stored width, seen here on the
    // panel itself.
    for (const auto &[stored, expected] : {std::pair{"100", 152}, std::pair{"900", 500}}) {
        storeValues({{"Settings", "LeftPaneWidth", stored}});
        TForm1 form;
        EXPECT_EQ(tabulix::test::namedPart<TwzPanel>(form, "Panel3")->width(), expected) << stored;
    }
    {
        // This window is never shown or closed. Its changes reach the store when it is destroyed
        // at the end of the block, so the block must end before the next window is built.
        TForm1 form;
        QFont font = tabulix::test::namedPart<TwzSQLLexer>(form, "SynSQL")->font(QsciLexerSQL::Default);
        font.setPointSize(15);
        // The size is changed on the lexer's default style and not in the settings, so the window
        // has to collect it from there when it saves.
        tabulix::test::namedPart<TwzSQLLexer>(form, "SynSQL")->setFont(font, QsciLexerSQL::Default);
        tabulix::test::namedPart<TwzPanel>(form, "Panel3")
            ->resize(222, tabulix::test::namedPart<TwzPanel>(form, "Panel3")->height());
    }
    TForm1 form;
    EXPECT_EQ(form.Settings.CodeEditor.FontSize, 15);
    EXPECT_EQ(form.DescrMemo->font().pointSize(), 15);
    EXPECT_EQ(tabulix::test::namedPart<TwzPanel>(form, "Panel3")->width(), 222);
}

// A stored rectangle is given up when it lies off the first monitor, whether on the second one or
// on none at all; the window then takes the first one's whole work area, 1024 x 740. A rectangle
// on the first monitor is kept even when the window is maximized, so there is a normal size to
// return to.
TEST_F(SettingsGui, AWindowStoredOnTheSecondMonitorOpensOnTheFirstOnesWorkArea)
{
    ScopedMonitors monitors(tabulix::test::twoMonitors());
    struct Case {
        QRect stored;
        bool maximized;
        QRect expected;
    } cases[] = {
        {QRect(1100, 100, 600, 400), false, QRect(0, 0, 1024, 740)},
        {QRect(100, 50, 700, 500), true, QRect(100, 50, 700, 500)},
        {QRect(5000, 5000, 700, 500), false, QRect(0, 0, 1024, 740)},
    };
    for (const Case &c : cases) {
        storeValues({{"Placement", "MainLeft", QString::number(c.stored.left())},
                     {"Placement", "MainTop", QString::number(c.stored.top())},
                     {"Placement", "MainRight", QString::number(c.stored.left() + c.stored.width())},
                     {"Placement", "MainBottom", QString::number(c.stored.top() + c.stored.height())},
                     {"Placement", "MainMaximized", c.maximized ? "1" : "0"}});
        TForm1 form;
        EXPECT_EQ(form.Settings.MainRect, c.expected);
        EXPECT_EQ(form.geometry(), c.expected);
        EXPECT_EQ(form.isMaximized(), c.maximized);
    }
}

// A rectangle stored on a larger screen or at a smaller scale comes back
// fitted into the work area of the screen the window opens on: a screen of
// 1600 x 1000 pixels at scale factor 2 offers 800 x 500, less its panel.
TEST_F(SettingsGui, AStoredRectangleLargerThanTheScreenIsFittedIntoIt)
{
    // The panel takes 28 of the 500 rows, which leaves 472.
    const QRect work(0, 0, 800, 472);
    ScopedMonitors monitors({{QRect(0, 0, 800, 500), work, true}});
    // Size is cut to the work area first, then the position is moved only as far as needed. For
    // the third case 300 + 700 = 1000 is 200 past the right edge, so left becomes 100, and 200 +
    // 400 = 600 is 128 too low, so top becomes 72. The last case already fits and stays untouched.
    const struct {
        QRect stored;
        QRect expected;
    } cases[] = {
        {QRect(0, 0, 1800, 1200), work},
        {QRect(100, 50, 1800, 300), QRect(0, 50, 800, 300)},
        {QRect(300, 200, 700, 400), QRect(100, 72, 700, 400)},
        {QRect(20, 30, 700, 400), QRect(20, 30, 700, 400)},
    };
    for (const auto &c : cases) {
        storeValues({{"Placement", "MainLeft", QString::number(c.stored.left())},
                     {"Placement", "MainTop", QString::number(c.stored.top())},
                     {"Placement", "MainRight", QString::number(c.stored.left() + c.stored.width())},
                     {"Placement", "MainBottom", QString::number(c.stored.top() + c.stored.height())},
                     {"Placement", "MainMaximized", "0"}});
        TForm1 form;
        EXPECT_EQ(form.geometry(), c.expected) << c.stored.width() << "x" << c.stored.height();
    }
}

// The stored rectangle mixes two measures: its corner is that of the frame, its size that of the
// area inside the frame. Restoring one as if it were the other would shift or grow the window by
// the frame's thickness at each start, which the repeated starts would bring to light.
TEST_F(SettingsGui, TheWindowComesBackWhereItWasAndWhollyOnTheScreen)
{
    const auto storePlacement = [](const QRect &r) {
        storeValues({{"Placement", "MainLeft", QString::number(r.left())},
                     {"Placement", "MainTop", QString::number(r.top())},
                     {"Placement", "MainRight", QString::number(r.left() + r.width())},
                     {"Placement", "MainBottom", QString::number(r.top() + r.height())},
                     {"Placement", "MainMaximized", "0"}});
    };
    // Turns the stored edges back into a rectangle by subtraction, the reverse of the sums above.
    const auto stored = [] {
        const TRegistryKey key(storeFile());
        const int left = key.ReadInteger("Placement", "MainLeft", -1);
        const int top = key.ReadInteger("Placement", "MainTop", -1);
        return QRect(QPoint(left, top), QSize(key.ReadInteger("Placement", "MainRight", -1) - left,
                                              key.ReadInteger("Placement", "MainBottom", -1) - top));
    };
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    const QRect placed(area.left() + 40, area.top() + 30, 640, 420);
    storePlacement(placed);
    // Several starts in a row: the frame stands where it stood, the window
    // keeps its size, and nothing creeps.
    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE(start);
        {
            TForm1 form;
            tabulix::test::showActive(&form);
            EXPECT_EQ(form.frameGeometry().topLeft(), placed.topLeft());
            EXPECT_EQ(form.size(), placed.size());
            // Without a frame both positions would be the same and the test would prove nothing
            // about telling them apart, so the first round makes sure there is one.
            if (start == 0) {
                EXPECT_NE(form.frameGeometry(), form.geometry()) << "the window has a frame around it";
            }
            form.close();
        }
        // Read after the window is gone, so whatever closing and destroying it wrote is included.
        EXPECT_EQ(stored(), placed);
    }
    // Moved by the user, it comes back at the new place.
    {
        TForm1 form;
        tabulix::test::showActive(&form);
        // For a top-level window move() places the frame's corner, the same corner that is stored,
        // so the stored rectangle shifts by exactly 25 and 15.
        form.move(placed.topLeft() + QPoint(25, 15));
        form.close();
    }
    EXPECT_EQ(stored(), placed.translated(25, 15));

    // A frame stored with its title bar above the screen, or its left edge
    // off it, is brought whole onto the screen.
    for (const QRect &off :
         {QRect(area.left() + 40, area.top() - 20, 700, 450), QRect(area.left() - 30, area.top() + 10, 700, 450)}) {
        storePlacement(off);
        TForm1 form;
        tabulix::test::showActive(&form);
        EXPECT_TRUE(area.contains(form.frameGeometry())) << form.frameGeometry().x() << "," << form.frameGeometry().y();
        // The window is moved onto the screen, not shrunk: its size stays 700 x 450.
        EXPECT_EQ(form.size(), off.size());
        form.close();
    }
}

// Edges can each be valid integers while the size between them is not. From -50 to INT_MAX is 50
// more than an int can hold, and from 500 to 100 gives a width of -400. Such a placement is
// dropped as a whole in favour of the primary work area.
TEST_F(SettingsGui, PlacementEdgesNoWindowCanSpanGiveThePrimaryWorkArea)
{
    ScopedMonitors monitors(tabulix::test::twoMonitors());
    const QString big = QString::number(INT_MAX), small = QString::number(INT_MIN);
    const struct {
        QString left, top, right, bottom;
    } cases[] = {
        {"-50", "-50", big, big},
        {small, "0", big, "100"},
        {"0", small, "100", big},
        {"500", "10", "100", "300"},
    };
    for (const auto &c : cases) {
        QFile::remove(storeFile());
        storeValues({{"Placement", "MainLeft", c.left},
                     {"Placement", "MainTop", c.top},
                     {"Placement", "MainRight", c.right},
                     {"Placement", "MainBottom", c.bottom}});
        TMainSettings read;
        // The rectangle passed in differs from the expected one on purpose, so the check also
        // shows that it is not what a broken placement falls back to.
        ReadPlacement(TRegistryKey(storeFile()), QRect(10, 10, 800, 600), read);
        EXPECT_EQ(read.MainRect, QRect(0, 0, 1024, 740))
            << QStringList{c.left, c.top, c.right, c.bottom}.join(u' ').toStdString();
    }
}

// Blocks the store in two ways, first at its folder and then at the file itself. In both cases the
// program must start with defaults, and in the first the obstacle must be left as it was.
TEST_F(SettingsGui, AStoreThatCannotBeUsedChangesNothingAndStopsNothing)
{
    // A file where the program's folder should be: nothing can be made there.
    QDir().mkpath(home.path("config"));
    {
        // The inner block closes the file, so its text is on disk before the program meets it.
        QFile blocker(ProgramConfigFolder());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.write("not a folder");
    }
    EXPECT_FALSE(TRegistryKey(storeFile()).IsOpen());
    RunEnvironmentStep();
    // With no counter to read, this counts as the first start.
    EXPECT_EQ(AppEnvironment().StartCount, 1);
    {
        TForm1 form;
        EXPECT_TRUE(form.Settings.CanEdit) << "defaults stand";
        EXPECT_EQ(form.Settings.DBHistoryCount, 60);
        EXPECT_EQ(form.Settings.CodeEditor.FontName, "Courier New");
        EXPECT_EQ(form.DSMemo->font().family(), "Courier New") << "the editors get the defaults all the same";
        // Gives the window a changed value to save when it ends, so that the write is attempted
        // against the blocked folder. The text read back below shows that it did no damage.
        form.Settings.CanEdit = false;
    }
    QFile blocker(ProgramConfigFolder());
    ASSERT_TRUE(blocker.open(QIODevice::ReadOnly));
    EXPECT_EQ(blocker.readAll(), "not a folder");

    // A settings file that is a folder cannot be read or written either.
    blocker.remove();
    // Creates a folder under the very name the settings file should have.
    QDir().mkpath(storeFile());
    // A store that does not open leaves the shared values standing, so the CanEdit switched off
    // above could otherwise reach the next window and be taken for a wrong default.
    MainSettings() = TMainSettings();
    EXPECT_FALSE(TRegistryKey(storeFile()).IsOpen());
    TForm1 form;
    EXPECT_TRUE(form.Settings.CanEdit);
}

// Toolbar layouts and ordinary values go through the same key, and each must survive the other's
// writing.
TEST_F(SettingsGui, ToolbarLayoutsLiveInTheSameFile)
{
    QWidget form;
    form.setObjectName("RepFrm");
    // The parent deletes the toolbar; the parent itself is on the stack.
    auto *bar = new TwzToolBar(&form);
    bar->setObjectName("StandardBar");
    bar->setGeometry(40, 0, 180, 26);
    {
        TRegistryKey key(storeFile());
        ASSERT_NE(key.Store(), nullptr);
        key.WriteInteger("Settings", "Report Grid Size", 6);
        SaveToolBarLayout(bar, *key.Store());
        ASSERT_TRUE(key.Flush());
    }
    // Moves the bar away from its saved place, so that finding it at 40, 0 again can only be the
    // work of loading.
    bar->setGeometry(0, 0, 50, 26);
    TRegistryKey key(storeFile());
    LoadToolBarLayout(bar, *key.Store());
    EXPECT_EQ(bar->pos(), QPoint(40, 0)) << "the toolbar sizes itself to its buttons";
    // The bar's object name forms part of the entry's name, so renaming a toolbar would lose its
    // stored layout.
    EXPECT_EQ(key.ReadString("ToolBar", "StandardBar/Width", ""), "180");
    EXPECT_EQ(key.ReadInteger("Settings", "Report Grid Size", 0), 6);
    EXPECT_FALSE(TRegistryKey(home.path("config")).Store()) << "a folder is no settings file";
}

TEST(Settings, TheFileIsTheUsersAloneAndKeepsEveryValue)
{
    using tabulix::test::fileMode;
    TemporaryHome home;
    // Under this mask a file created in the ordinary way would get 0644 and a folder 0755. The
    // stricter modes expected below must therefore be set by the store's own code and not by the
    // environment.
    tabulix::test::ScopedUmask mask(022);
    const QString folder = QFileInfo(storeFile()).absolutePath();
    // The lambda has to return nothing for ASSERT_EQ to compile in it, and a failure leaves only
    // the lambda.
    auto chmod = [](const QString &path, mode_t mode) { ASSERT_EQ(::chmod(QFile::encodeName(path), mode), 0); };

    // A new file, written by the start counter.
    WriteRegString("Settings", "StartCount", "3");
    EXPECT_EQ(fileMode(storeFile()), 0600);
    EXPECT_EQ(fileMode(folder), 0700);

    // A file an older version left open to others, in an open folder, with
    // a value this version does not know.
    chmod(folder, 0755);
    {
        // Appending puts a second [Settings] section into the file. The entries of both have to be
        // found afterwards, StartCount from the first and ReportAuthor from the second.
        QFile old(storeFile());
        ASSERT_TRUE(old.open(QIODevice::Append));
        old.write("[Settings]\nReportAuthor=Olena\nCustomKey=kept\n");
    }
    chmod(storeFile(), 0644);
    // One ordinary write is enough to close both the file and its folder to others again.
    storeValues({{"Settings", "ReportChangedBy", "Petro"}});
    EXPECT_EQ(fileMode(storeFile()), 0600);
    EXPECT_EQ(fileMode(folder), 0700);

    // A value written through the store itself reaches the file when the
    // key ends.
    chmod(storeFile(), 0644);
    {
        // There is no Flush here: the end of the block has to do both the writing and the
        // tightening of the mode. QSettings splits the name at the slash, so the value is read
        // below as Main in section Toolbars.
        TRegistryKey key(storeFile());
        key.Store()->setValue("Toolbars/Main", "top");
    }
    EXPECT_EQ(fileMode(storeFile()), 0600);

    // A last look after all the rewrites: one value from each way of writing, and CustomKey, which
    // must be carried along although the program has no use for it.
    TRegistryKey key(storeFile());
    EXPECT_EQ(key.ReadString("Settings", "StartCount", ""), "3");
    EXPECT_EQ(key.ReadString("Settings", "ReportAuthor", ""), "Olena");
    EXPECT_EQ(key.ReadString("Settings", "CustomKey", ""), "kept");
    EXPECT_EQ(key.ReadString("Settings", "ReportChangedBy", ""), "Petro");
    EXPECT_EQ(key.ReadString("Toolbars", "Main", ""), "top");
}
