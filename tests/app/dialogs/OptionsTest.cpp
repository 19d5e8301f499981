// The environment options and the code editors' options: what they show of
// the settings, the rules between their boxes, what OK stores and what the
// main window then shows.

#include "app/dialogs/Options.h"
#include "app/dialogs/EditorProp.h"
#include "platform/os/UserPrompt.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "tests/app/dialogs/OptionsTestSupport.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzControlKit.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzcommon/foundation/wzGraphicUtils.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTest>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// A click on a check box's indicator.
void clickBox(QCheckBox *box)
{
    // The click lands 6 pixels from the left edge at half height, on the indicator. A box may be
    // laid out wider than its text, and a click in the empty part past the text would not toggle
    // it.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

// The settings file of the current version, written from the settings.
QString writeSettingsFile(const QString &path)
{
    // A file left by an earlier call goes first, since an entry that is no longer written could
    // otherwise survive in it and distort the comparison.
    QFile::remove(path);
    TRegistryKey key(path);
    WriteSettingsValues(key, 0, MainSettings());
    // The values must be on disk before the path is handed back: callers open the file again at
    // once, through a second key or from another process.
    key.Flush();
    return path;
}

// configparser's differences between two settings files, key for key; empty
// when they hold the same values.
QString iniDifferences(const QString &before, const QString &after)
{
    // A parser outside the program reads both files, so the comparison does not rest on the code
    // under test. Section and key together identify a value, key names keep their case, percent
    // signs are taken literally and the order of entries does not count. A key found in one file
    // alone is printed with None for the other.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral(
                      "import configparser,sys\n"
                      "def load(p):\n"
                      "    c=configparser.RawConfigParser(interpolation=None); c.optionxform=str; c.read(p)\n"
                      "    return {(s,k):v for s in c.sections() for k,v in c.items(s)}\n"
                      "a=load(sys.argv[1]); b=load(sys.argv[2])\n"
                      "for k in sorted(set(a)|set(b)):\n"
                      "    if a.get(k)!=b.get(k): print(k, a.get(k), b.get(k))\n"),
                  before, after});
    // A process that does not start, or does not end within 30 seconds, is reported as a failure
    // here, apart from the text returned.
    EXPECT_TRUE(python.waitForFinished(30000));
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

// Dialogs ask for a colour or a font through a value request. This fixture takes those requests
// over: it records each one and answers at once, so a click on a colour or font button returns
// without a system dialog.
class OptionsFrmGui : public DialogGuiTest {
protected:
    QList<ValueRequest> requests;
    // The answer given to every request until a test changes it. It has to be set before the
    // click, because the request is answered during the click. While it is unset, the request gets
    // no value.
    std::optional<QString> valueAnswer;
    // The handler uses the two members above it. Being declared last, it is constructed after them
    // and destroyed before them, so it cannot run on a list that is already gone.
    ScopedValueRequestHandler values{[this](const ValueRequest &request) -> std::optional<QString> {
        requests << request;
        return valueAnswer;
    }};
    // Pending layout and paint events run first; otherwise the picture could show the state before
    // the last change.
    static void keep(QWidget *widget, const QString &name)
    {
        QCoreApplication::processEvents();
        keepArtefact(grabImage(widget), "app", name);
    }
};

// Opens the dialog and presses OK without touching anything. The settings must come out equal both
// in memory and in the file, even for values that the controls cannot represent.
TEST_F(OptionsFrmGui, ConfirmingUnchangedKeepsTheSettingsFileKeyForKey)
{
    // Values away from the defaults, a count beyond the buttons' range, a
    // colour in lower case and one that is no colour among them.
    TMainSettings &s = MainSettings();
    s.CloseDatasetAfterFormatting = true;
    s.MakeBackup = false;
    s.NewVersionNotify = false;
    s.DBHistoryCount = 200;
    s.RepositoryCount = 12;
    s.IntegratedPreview = false;
    s.ShowExtension = false;
    s.MultilineDescr = false;
    s.DttColor = "#8fbc8f";
    s.SttColor = "#GG0000"; // unreadable: kept as it is
    s.ColHdrsFont = "Arial; 9; Italic; #800000";
    s.ToolButtonsFlat = true;
    s.ReportAuthor = "Ann";
    s.AskCreateSchema = false;
    {
        // The values go through a file once, so that what the dialog gets is what reading stored
        // settings yields. The block ends the key's life before the next file is written.
        TRegistryKey key(writeSettingsFile(home.path("stored.ini")));
        ReadSettingsValues(key, 0, MainSettings());
    }
    // Checked before the dialog opens: had reading already brought 200 into range, the later
    // comparison would prove nothing about the dialog.
    ASSERT_EQ(MainSettings().DBHistoryCount, 200);
    // A copy, not a reference, as the dialog writes to the same settings object that it is
    // compared with.
    const TMainSettings read = MainSettings();
    const QString before = writeSettingsFile(home.path("before.ini"));

    // The action is registered before the dialog is opened, because the call below returns only
    // after the dialog has been closed.
    whenShown<TOptionsFrm>([](TOptionsFrm *dialog) { QTest::mouseClick(dialog->OKBtn, Qt::LeftButton); });
    EXPECT_TRUE(ShowEnvironmentOptionsDialog(nullptr));
    EXPECT_TRUE(MainSettings() == read);
    EXPECT_EQ(MainSettings().DBHistoryCount, 200);
    // The differences are compared as text with an empty string, so a failure prints the keys
    // concerned with both their values.
    EXPECT_EQ(iniDifferences(before, writeSettingsFile(home.path("after.ini"))).toStdString(), "");
}

// Full descriptions imply multi-line ones, but not the reverse. The first dialog applies the rule
// to contradictory stored settings, the second one to clicks in either order.
TEST_F(OptionsFrmGui, FullDescriptionsNeedMultiLineOnes)
{
    // Stored full descriptions without multi-line ones show and store both.
    MainSettings().FullDescription = true;
    // The contradictory pair: full descriptions on, multi-line off. The dialog resolves it upwards
    // by ticking multi-line, not by dropping full descriptions.
    MainSettings().MultilineDescr = false;
    {
        TOptionsFrm dialog;
        EXPECT_TRUE(dialog.ChkFullDescr->isChecked());
        EXPECT_TRUE(dialog.ChkMultilineDescr->isChecked());
        dialog.show();
        clickButton(dialog.OKBtn);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(MainSettings().FullDescription);
    EXPECT_TRUE(MainSettings().MultilineDescr);

    TOptionsFrm dialog;
    dialog.show();
    // The boxes are on the second page, which must be the current one before they can be clicked.
    dialog.PageList->setCurrentRow(1);
    // Both boxes start ticked here, as the first dialog stored them. Taking multi-line away has to
    // take full descriptions with it.
    clickBox(dialog.ChkMultilineDescr);
    EXPECT_FALSE(dialog.ChkMultilineDescr->isChecked());
    EXPECT_FALSE(dialog.ChkFullDescr->isChecked());
    // Multi-line alone may be switched back on without full descriptions.
    clickBox(dialog.ChkMultilineDescr);
    EXPECT_FALSE(dialog.ChkFullDescr->isChecked());
    // Switches multi-line off again, so that both boxes are clear and the next click on full
    // descriptions has to tick the two of them by itself.
    clickBox(dialog.ChkMultilineDescr);
    clickBox(dialog.ChkFullDescr);
    EXPECT_TRUE(dialog.ChkFullDescr->isChecked());
    EXPECT_TRUE(dialog.ChkMultilineDescr->isChecked());
    clickButton(dialog.OKBtn);
    EXPECT_TRUE(MainSettings().FullDescription && MainSettings().MultilineDescr);
}

// Changes something on three pages and presses OK once, so the values of pages no longer visible
// must be stored as well.
TEST_F(OptionsFrmGui, OkStoresWhatTheBoxesHold)
{
    MainSettings().ColHdrsFont = "(None)";
    MainSettings().OnlineHelp = true;
    // The setting and the running help service are both switched on, so that finding both off at
    // the end can be put down to the click on the box.
    SetOnlineHelp(true);
    TOptionsFrm dialog;
    dialog.show();
    dialog.PageList->setCurrentRow(2);
    // The blanks and the tab around the names are not part of what is stored: "  Ann Lee \t"
    // becomes "Ann Lee", and " Bob " becomes "Bob".
    QTest::keyClicks(dialog.EdtAuthor, "  Ann Lee \t");
    dialog.EdtChangedBy->setText(" Bob ");

    // "Default" stores an empty colour; a colour answered through the
    // request its web text.
    dialog.PageList->setCurrentRow(1);
    chooseFromList(dialog.EdtDttColor, 0);
    // Given in lower case on purpose. The colour is stored with capital letters, so "#12ab34" is
    // expected as "#12AB34".
    valueAnswer = "#12ab34";
    QTest::mouseClick(dialog.BtnSttColor, Qt::LeftButton);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].kind, ValueRequest::Color);
    EXPECT_EQ(requests[0].current, "#87CEEB");

    // "(None)" asks unpreset; the answer is shown as a font text.
    valueAnswer = QFont("Liberation Serif", 11, QFont::Bold).toString();
    QTest::mouseClick(dialog.BtnColHdrsFont, Qt::LeftButton);
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].kind, ValueRequest::Font);
    EXPECT_EQ(requests[1].current, "");
    // The box spells a font as family, size, style and colour, parted by semicolons. The answer
    // carried no colour, and the text says black.
    EXPECT_EQ(dialog.CmbColHdrsFont->currentText(), "Liberation Serif; 11; Bold; #000000");
    // A preset box presets the request.
    QTest::mouseClick(dialog.BtnColHdrsFont, Qt::LeftButton);
    ASSERT_EQ(requests.size(), 3);
    QFont preset;
    // The preset is parsed back into a font and compared by family, size and weight, which does
    // not tie the test to the exact form of Qt's font string.
    ASSERT_TRUE(preset.fromString(requests[2].current));
    EXPECT_EQ(preset.family(), "Liberation Serif");
    EXPECT_EQ(preset.pointSize(), 11);
    EXPECT_TRUE(preset.bold());

    // The rows name the settings they sit beside.
    dialog.PageList->setCurrentRow(0);
    // Two different numbers, so that count boxes wired to each other's settings would be noticed.
    dialog.UpDown1->setValue(33);
    dialog.UpDown2->setValue(44);
    clickBox(dialog.OnlineHelpCheck);
    QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);

    const TMainSettings &s = MainSettings();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(s.ReportAuthor, "Ann Lee");
    EXPECT_EQ(s.ReportChangedBy, "Bob");
    EXPECT_EQ(s.DttColor, "");
    EXPECT_EQ(s.SttColor, "#12AB34");
    EXPECT_EQ(s.ColHdrsFont, "Liberation Serif; 11; Bold; #000000");
    EXPECT_EQ(s.DBHistoryCount, 33);
    EXPECT_EQ(s.RepositoryCount, 44);
    EXPECT_FALSE(s.OnlineHelp);
    EXPECT_FALSE(OnlineHelp()) << "the help service follows at once";
}

// A stored count outside the range is shown as it is and corrected only by a step. From 200 one
// step down gives 199, still too high, so it becomes 100; from 4 one step up gives 5, still too
// low, so it becomes 8.
TEST_F(OptionsFrmGui, CountsOutsideTheButtonsRangeComeIntoItWhenMoved)
{
    MainSettings().DBHistoryCount = 200;
    MainSettings().RepositoryCount = 4;
    TOptionsFrm dialog;
    EXPECT_EQ(dialog.UpDown1->value(), 200);
    EXPECT_EQ(dialog.UpDown2->value(), 4);
    dialog.UpDown1->stepBy(-1);
    dialog.UpDown2->stepBy(1);
    EXPECT_EQ(dialog.UpDown1->value(), 100);
    EXPECT_EQ(dialog.UpDown2->value(), 8);
    // At the upper limit a step up has no effect: 100 plus 50 stays 100.
    dialog.UpDown1->stepBy(50);
    EXPECT_EQ(dialog.UpDown1->value(), 100);
}

TEST_F(OptionsFrmGui, HelpUsesTheBoxForOneTopicOnly)
{
    // The same steps run twice, with an opener that succeeds and with one that throws. The help
    // state has to be put back in both cases.
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        HelpRecorder help; // online help on
        QStringList hosts;
        SetHelpOpener([&](const QUrl &url) {
            // The topic is the page's file name without its last four characters. Topic and host
            // are noted before the exception is thrown, so both passes can check them.
            help.topics << url.fileName().chopped(4);
            hosts << url.host();
            if (fails)
                throw Exception("no browser");
            return true;
        });
        // The stored setting is off and the box is ticked. The service is switched off only after
        // the box has changed, which leaves the tick as the one thing that can lead to the online
        // page.
        MainSettings().OnlineHelp = false;
        TOptionsFrm dialog;
        ASSERT_FALSE(dialog.OnlineHelpCheck->isChecked());
        dialog.OnlineHelpCheck->setChecked(true);
        SetOnlineHelp(false);
        dialog.show();
        // Online help was chosen in the box: the page is opened online; a
        // browser that cannot start is reported.
        QStringList reported;
        // The error handler refers to a local list, so the previous one is put back right after
        // the click and the reference does not outlive the list.
        const TControlErrorHandler previous = SetControlErrorHandler([&](const QString &m) { reported << m; });
        clickButton(dialog.HelpBtn);
        SetControlErrorHandler(previous);
        EXPECT_EQ(reported, fails ? QStringList{"no browser"} : QStringList{});
        EXPECT_EQ(help.topics, QStringList{"options"});
        EXPECT_EQ(hosts, QStringList{"help.example.org"});
        // The service is off again once the page has been opened, so the tick counted for that one
        // topic. Rejecting the dialog must not switch it on either, nor store the tick.
        EXPECT_FALSE(OnlineHelp());
        dialog.reject();
        EXPECT_FALSE(OnlineHelp());
        EXPECT_FALSE(MainSettings().OnlineHelp);
    }
}

TEST_F(OptionsFrmGui, PageListShowsOnePanelAtATime)
{
    TOptionsFrm dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Environment Options");
    EXPECT_EQ(dialog.AskCreateSchemaCheck->text(), "Creating schema for text table (if does not exist)");
    EXPECT_EQ(dialog.OnlineHelpCheck->text(), "Online Help (requires Internet connection)");
    const char *names[] = {"options-general", "options-view", "options-reports", "options-confirmations"};
    for (int page = 0; page < 4; ++page) {
        // Item rectangles are given in the coordinates of the list's viewport, so the click goes
        // there and not to the list itself.
        QTest::mouseClick(dialog.PageList->viewport(), Qt::LeftButton, {},
                          dialog.PageList->visualItemRect(dialog.PageList->item(page)).center());
        // Counting the visible panels catches a page that stays visible beneath the new one, which
        // checking the expected panel alone would miss.
        int shown = 0;
        for (QWidget *panel : dialog.Panels)
            shown += panel->isVisible() ? 1 : 0;
        EXPECT_EQ(shown, 1);
        EXPECT_TRUE(dialog.Panels[page]->isVisible());
        keep(&dialog, names[page]);
    }
}

// Each check box of each page shows its whole text ("Automatically check for
// new version (requires Internet connection)" among them), inside the page
// and the dialog.
TEST_F(OptionsFrmGui, EveryCheckBoxShowsItsWholeText)
{
    TOptionsFrm dialog;
    tabulix::test::showActive(&dialog);
    // The part of a check box that is not text: the indicator and the gap after it, as the current
    // style draws them. The text's width is added per box.
    const int indicator = dialog.style()->pixelMetric(QStyle::PM_IndicatorWidth)
                          + dialog.style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    for (int page = 0; page < 4; ++page) {
        dialog.PageList->setCurrentRow(page);
        QWidget *panel = dialog.Panels[page];
        for (QCheckBox *box : panel->findChildren<QCheckBox *>()) {
            SCOPED_TRACE(box->text().toStdString());
            const int text = QFontMetrics(box->font()).horizontalAdvance(box->text());
            EXPECT_GE(box->width(), indicator + text);
            // The box may sit inside a group within the page, so its right edge is mapped into the
            // coordinates of the panel and of the dialog before it is compared with their widths.
            EXPECT_LE(box->mapTo(panel, QPoint(box->width(), 0)).x(), panel->width());
            EXPECT_LE(box->mapTo(&dialog, QPoint(box->width(), 0)).x(), dialog.width());
            // A rectangle's right() is its last pixel, left + width - 1; adding 1 gives the edge
            // that can be compared with a width.
            EXPECT_LE(box->geometry().right() + 1, box->parentWidget()->width());
        }
    }
    dialog.PageList->setCurrentRow(0);
    keep(&dialog, "options-general-whole-texts");
    // The buttons stay at the dialog's right edge.
    EXPECT_EQ(dialog.HelpBtn->geometry().right() + 1 + 4 + 4, dialog.width()) << dialog.width();
}

// --- the code editors' options --------------------------------------------------

class EditorPropFrmGui : public OptionsFrmGui {
protected:
    static QColor palette(int index) { return ColorToQColor(LegacyColorIndexToColor(index)); }
    static void choose(TEditorPropFrm &dialog, const char *attribute)
    {
        // With no entry of that name, value(0) gives a null item, and the assertion leaves the
        // helper before the item is used.
        QListWidgetItem *item = dialog.AttrList->findItems(attribute, Qt::MatchExactly).value(0);
        ASSERT_TRUE(item);
        QTest::mouseClick(dialog.AttrList->viewport(), Qt::LeftButton, {},
                          dialog.AttrList->visualItemRect(item).center());
    }
    // Lists the marked colour panels as number and caption: panel 9 captioned "FG" reads "9FG".
    // Panels without a caption are left out, so comparing with a one-entry list also shows that no
    // other panel is marked.
    static QStringList marks(const TEditorPropFrm &dialog)
    {
        QStringList shown;
        for (TEditorColorPanel *panel : dialog.ColorPanels)
            if (!panel->Caption().isEmpty())
                shown << QString::number(panel->ColorIndex()) + panel->Caption();
        return shown;
    }
};

TEST_F(EditorPropFrmGui, ConfirmingUnchangedKeepsAllSettings)
{
    TMainSettings &s = MainSettings();
    s.CodeEditor.TblFGColor = 5;
    s.CodeEditor.TblStyle = 6;
    s.CodeEditor.DefaultFGColor = 7;
    s.CodeEditor.DefaultBGColor = 17;
    s.CodeEditor.IdentBGColor = 20;
    s.SQLCompletion = false;
    s.TableNamesCompletion = false;
    // Copied before the dialog opens, because s refers to the live settings that OK writes to.
    const TMainSettings before = s;
    whenShown<TEditorPropFrm>([](TEditorPropFrm *dialog) {
        EXPECT_EQ(dialog->ColorCombo->currentIndex(), 18);
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    });
    EXPECT_TRUE(ShowEditorOptionsDialog(nullptr, nullptr, nullptr, {}));
    EXPECT_TRUE(MainSettings() == before);
}

TEST_F(EditorPropFrmGui, PanelsSetTheColoursOfTheChosenAttribute)
{
    // -1 stands for the default colour, which puts no mark on a panel. Without it a background
    // mark could appear beside the foreground's.
    MainSettings().CodeEditor.KeyBGColor = -1;
    TEditorPropFrm dialog(nullptr, nullptr, nullptr);
    dialog.show();
    EXPECT_EQ(dialog.AttrList->currentRow(), 0) << "Comment first";
    choose(dialog, "Key");
    // The left button sets the foreground and the right one the background. A panel carries one
    // caption, so the second click on panel 9 turns "9FG" into "9BG".
    QTest::mouseClick(dialog.ColorPanels[9], Qt::LeftButton);
    EXPECT_EQ(dialog.aCodeEditKeyFGColor, 9);
    EXPECT_EQ(marks(dialog), QStringList{"9FG"});
    EXPECT_FALSE(dialog.DefFGCheck->isChecked());
    QCoreApplication::processEvents();
    QImage picture = grabImage(dialog.Sample);
    EXPECT_TRUE(tokenHas(dialog.Sample, picture, 1, 0, 6, QColor(255, 0, 0))) << "SELECT in red";
    QTest::mouseClick(dialog.ColorPanels[9], Qt::RightButton);
    EXPECT_EQ(marks(dialog), QStringList{"9BG"});
    EXPECT_EQ(dialog.aCodeEditKeyBGColor, 9);
    EXPECT_FALSE(dialog.DefBGCheck->isChecked());
}

// Follows the default boxes through three kinds of attribute: one whose colour goes back and
// forth, one whose background cannot leave the default, and the error line, which has a background
// but no text style.
TEST_F(EditorPropFrmGui, DefaultBoxesFollowTheAttributesDefaults)
{
    MainSettings().CodeEditor.StrFGColor = -1;
    MainSettings().CodeEditor.ErrLineBGColor = -1;
    TEditorPropFrm dialog(nullptr, nullptr, nullptr);
    dialog.show();
    QCoreApplication::processEvents();
    const QColor paper = lineEndColour(dialog.Sample, grabImage(dialog.Sample), 3);

    choose(dialog, "String");
    EXPECT_TRUE(dialog.DefFGCheck->isChecked());
    clickBox(dialog.DefFGCheck);
    EXPECT_EQ(dialog.aCodeEditStrFGColor, 1);
    EXPECT_EQ(marks(dialog), QStringList{"1FG"});
    QCoreApplication::processEvents();
    // Five columns, 15 to 20: the three letters and the quotes around them.
    EXPECT_TRUE(tokenHas(dialog.Sample, grabImage(dialog.Sample), 2, 15, 20, palette(1))) << "'Yes' in maroon";
    clickBox(dialog.DefFGCheck);
    // Ticking the box again stores -1, not the colour that the default stands for, and the
    // highlighter falls back to the sample's text colour.
    EXPECT_EQ(dialog.aCodeEditStrFGColor, -1);
    EXPECT_EQ(dialog.SynSQL->color(QsciLexerSQL::SingleQuotedString), dialog.SampleTextColor());

    // A comment's background is always the editor's.
    choose(dialog, "Comment");
    const int commentBG = dialog.aCodeEditCommentBGColor;
    clickBox(dialog.DefBGCheck);
    // The click is undone by the dialog: the box stays ticked and the stored number does not
    // change.
    EXPECT_TRUE(dialog.DefBGCheck->isChecked());
    EXPECT_EQ(dialog.aCodeEditCommentBGColor, commentBG);

    // The error line's turns yellow.
    choose(dialog, "Error line");
    EXPECT_FALSE(dialog.AttrGroup->isEnabled());
    EXPECT_FALSE(dialog.BoldCheck->isChecked() || dialog.ItalicCheck->isChecked()
                 || dialog.UnderlineCheck->isChecked());
    EXPECT_EQ(lineEndColour(dialog.Sample, grabImage(dialog.Sample), 3), paper);
    clickBox(dialog.DefBGCheck);
    EXPECT_EQ(dialog.aCodeEditErrLineBGColor, 11);
    QCoreApplication::processEvents();
    const QImage picture = grabImage(dialog.Sample);
    EXPECT_EQ(lineEndColour(dialog.Sample, picture, 3), QColor(255, 255, 0));
    // The line above keeps the plain background, so the colour belongs to the error line alone.
    EXPECT_EQ(lineEndColour(dialog.Sample, picture, 2), paper);
    keep(&dialog, "editor-options-font");
}

TEST_F(EditorPropFrmGui, TextAttributesStoreTheirStyleCode)
{
    MainSettings().CodeEditor.NumStyle = 4; // strike-out, which the boxes do not show
    TEditorPropFrm dialog(nullptr, nullptr, nullptr);
    dialog.show();
    choose(dialog, "Number");
    EXPECT_FALSE(dialog.BoldCheck->isChecked());
    clickBox(dialog.BoldCheck);
    clickBox(dialog.UnderlineCheck);
    // The style is a sum of flags: bold 1 and underline 8 make 9. The stored 4 has no box and is
    // dropped once the boxes set the style; kept, it would have made 13.
    EXPECT_EQ(dialog.aCodeEditNumStyle, 9);
    EXPECT_TRUE(dialog.SynSQL->font(QsciLexerSQL::Number).bold());
    EXPECT_TRUE(dialog.SynSQL->font(QsciLexerSQL::Number).underline());
    choose(dialog, "Comment");
    // Italic is the flag 2, so the box is compared with that bit of the stored style whatever the
    // other flags are.
    EXPECT_EQ(dialog.ItalicCheck->isChecked(), (dialog.aCodeEditCommentStyle & 2) != 0);
    EXPECT_FALSE(dialog.BoldCheck->isChecked());
}

// Switching completion off disables the two boxes that depend on it but does not clear them. One
// is stored as on and the other as off, which shows that each keeps its own state.
TEST_F(EditorPropFrmGui, CompletionSwitchesKeepTheirStates)
{
    MainSettings().TableNamesCompletion = true;
    MainSettings().FieldNamesCompletion = false;
    TEditorPropFrm dialog(nullptr, nullptr, nullptr);
    dialog.show();
    dialog.PageControl->setCurrentIndex(1);
    clickBox(dialog.SQLCompletionCheck);
    EXPECT_FALSE(dialog.TableNamesCheck->isEnabled());
    EXPECT_FALSE(dialog.FieldNamesCheck->isEnabled());
    EXPECT_TRUE(dialog.TableNamesCheck->isChecked());
    keep(&dialog, "editor-options-code");
    clickButton(dialog.OKBtn);
    EXPECT_FALSE(MainSettings().SQLCompletion);
    EXPECT_TRUE(MainSettings().TableNamesCompletion);
    EXPECT_FALSE(MainSettings().FieldNamesCompletion);
}

TEST_F(EditorPropFrmGui, FontRequestIsPresetWithTheSampleFontAndKeptInRange)
{
    TEditorPropFrm dialog(nullptr, nullptr, nullptr);
    valueAnswer = QFont("Liberation Mono", 20).toString();
    QTest::mouseClick(dialog.FontBtn, Qt::LeftButton);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].kind, ValueRequest::Font);
    EXPECT_FALSE(requests[0].current.isEmpty());
    EXPECT_EQ(dialog.SampleFont().family(), "Liberation Mono");
    // The answer asked for 20 points; the family is taken over as given while the size is brought
    // down to 16.
    EXPECT_EQ(dialog.SampleFont().pointSize(), 16);
    valueAnswer = "";
    QTest::mouseClick(dialog.FontBtn, Qt::LeftButton);
    EXPECT_EQ(dialog.SampleFont().pointSize(), 16) << "a cancelled request changes nothing";
}

} // namespace
