// A user's settings: environment and editor options changed in their
// dialogs while a preview and the editors are open (integrated preview off,
// flat tool buttons, an editor font, band labels in the designer, a
// language module that is installed and one that is not), each applied at
// once; the program closed and started again, and each in force.

#include "app/designer/Rep.h"
#include "app/designer/wzReportDesignerBox.h"
#include "app/dialogs/EditorProp.h"
#include "app/dialogs/Options.h"
#include "app/preview/repview.h"
#include "tests/journeys/JourneyPaths.h"
#include "tests/journeys/JourneySupport.h"
#include "tests/support/TestSupport.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/controls/wzSynEdit.h"

#include <QCheckBox>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>

namespace tabulix::test {
namespace {

// The editors of the design tabs.
QList<TwzSynEdit *> editors(const TForm1 &window)
{
    // The pointers still belong to the window, so the list must not be used after the program has
    // exited. An editor not listed here is left out of the font checks.
    return {window.DescrMemo, window.DSMemo, window.ReportMemo};
}
QString editorFontName(TwzSynEdit *editor)
{
    // Scintilla writes the name and its terminating zero into the buffer without being told its
    // size, so the buffer must be larger than any font name. The name comes back as UTF-8.
    char name[256] = {};
    editor->SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT, QsciScintillaBase::STYLE_DEFAULT, name);
    return QString::fromUtf8(name);
}
int editorFontSize(TwzSynEdit *editor)
{
    // Asks Scintilla for the size in whole points, which is what QFont::pointSize() gives for
    // comparison.
    return int(editor->SendScintilla(QsciScintillaBase::SCI_STYLEGETSIZE, QsciScintillaBase::STYLE_DEFAULT));
}
// Whether every tool button of a window is drawn flat.
bool toolButtonsFlat(QWidget *owner)
{
    // Searches the whole tree of children, hidden buttons included. The check for an empty list
    // matters because all_of is true for no elements, and a window without buttons would otherwise
    // pass.
    const QList<TwzSoftButton *> buttons = owner->findChildren<TwzSoftButton *>();
    EXPECT_FALSE(buttons.isEmpty());
    return std::all_of(buttons.begin(), buttons.end(), [](TwzSoftButton *b) { return b->Flat(); });
}
bool noToolButtonFlat(QWidget *owner)
{
    // This is not the opposite of toolButtonsFlat: with one flat button among ten, both functions
    // return false. That way a window that is only partly switched fails either check.
    const QList<TwzSoftButton *> buttons = owner->findChildren<TwzSoftButton *>();
    EXPECT_FALSE(buttons.isEmpty());
    return std::none_of(buttons.begin(), buttons.end(), [](TwzSoftButton *b) { return b->Flat(); });
}
QImage surface(TRepFrm *designer)
{
    // Lets pending repaints and layout changes happen before the picture is taken. Only the
    // viewport is grabbed, so changes in menus or tool bars do not count as differences.
    QCoreApplication::processEvents();
    return grabImage(designer->ReportDesignerBox->viewport());
}
void expectEditorFont(const TForm1 &window, const QFont &font)
{
    // Reads the font back from each editor's default style, so it checks what the editors use and
    // not what the settings say.
    for (TwzSynEdit *editor : editors(window)) {
        EXPECT_EQ(editorFontName(editor), font.family()) << editor->objectName().toStdString();
        EXPECT_EQ(editorFontSize(editor), font.pointSize()) << editor->objectName().toStdString();
    }
}
// The window's menus in German, or in English.
void expectGerman(TForm1 &window, bool german)
{
    // Checks a menu title, a command's text and the tick beside German. With german false, the
    // texts must be the English ones, so a half-changed window fails.
    const QMenu *report = window.NFile;
    EXPECT_EQ(report->title(), german ? QStringLiteral("Bericht") : QStringLiteral("Report"));
    EXPECT_EQ(window.Command(TForm1::TCommand::NInnerPreview)->text(),
              german ? QStringLiteral("Integrierte Vorschau") : QStringLiteral("Integrated Preview"));
    EXPECT_EQ(window.Command(TForm1::TCommand::NGerman)->isChecked(), german);
}
// Starts the program itself on the X server at a scale factor, with the
// journey's settings, and checks that its window with its frame lies
// on the screen.
void expectWindowOnScreen(const QString &folder, int scale)
{
    const QString picture = folder + QStringLiteral("/screen-%1.png").arg(scale);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The paths reach the script as environment variables and are quoted there, so spaces or shell
    // characters in them do no harm. The scale factor is read by Qt in the started program.
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    environment.insert(QStringLiteral("PROGRAM"), tabulixProgram());
    environment.insert(QStringLiteral("SHOT"), picture);
    // Waits for the main window by its title, then reads the geometry of
    // its frame until the frame lies on the screen or half a minute has
    // passed: a program started on a busy machine may not yet have handled
    // the window manager's framing when its window first shows.
    const QString script = QStringLiteral(
        "\"$PROGRAM\" >/dev/null 2>&1 & pid=$!\n"
        "for i in $(seq 150); do\n"
        "  id=$(xwininfo -root -tree | grep -F ' - Tabulix\"' | head -1 | awk '{print $1}')\n"
        "  [ -n \"$id\" ] && xwininfo -id \"$id\" | grep -q IsViewable && break; id=; sleep 0.2\n"
        "done\n"
        "[ -n \"$id\" ] || { echo 'no window'; xwininfo -root -tree; kill $pid; exit 0; }\n"
        "screen=$(xwininfo -root)\n"
        "width=$(echo \"$screen\" | awk '/Width:/ {print $2}')\n"
        "height=$(echo \"$screen\" | awk '/Height:/ {print $2}')\n"
        "echo \"$screen\" | grep -E 'Width|Height'\n"
        "root=$(echo \"$screen\" | awk '/Window id/ {print $4}')\n"
        "for i in $(seq 150); do\n"
        "  sleep 0.2\n"
        // The window manager's frame: the client's ancestor below the root.
        "  frame=$id\n"
        "  for j in $(seq 10); do\n"
        "    parent=$(xwininfo -tree -id \"$frame\" | awk '/Parent window id/ {print $4}')\n"
        "    [ \"$parent\" = \"$root\" ] && break; frame=$parent\n"
        "  done\n"
        "  geometry=$(xwininfo -id \"$frame\" | grep -E 'Absolute|Width|Height')\n"
        "  read x y w h <<< $(echo \"$geometry\" | awk '{print $NF}' | tr '\\n' ' ')\n"
        "  [ \"$frame\" != \"$id\" ] && [ $x -ge 0 ] && [ $y -ge 0 ] && [ $((x + w)) -le $width ] "
        "&& [ $((y + h)) -le $height ] && break\n"
        "done\n"
        "echo \"$geometry\"\n"
        "import -window root \"$SHOT\"\n"
        "kill $pid; wait $pid\n"
        "exit 0\n");
    // Bash is needed because the script uses a here-string. Its two loops sleep for up to 30
    // seconds each (150 times 0.2), so the limit of 90 seconds leaves room for the commands
    // between. The script ends with 0 even when no window appears, and the checks on the geometry
    // below report that case.
    const ProgramRun run = runWithTimeLimit(QStringLiteral("bash"), {QStringLiteral("-c"), script}, 90000, {},
                                            environment);
    ASSERT_TRUE(run.succeeded()) << run.err.toStdString();
    const QString out = QString::fromUtf8(run.out);
    std::printf("%s", qPrintable(out));
    // Finds the number after a label, counting its matches from 0. The script prints the screen's
    // size before the frame's, so with "Width: 1920" followed by "Width: 1024", value("Width", 0)
    // is 1920 and value("Width", 1) is 1024. With fewer matches than asked for, the last one is
    // returned, and with none, -1. The sign is allowed because a frame can start left of or above
    // the screen.
    const auto value = [&out](const QString &name, int which) {
        const QRegularExpression pattern(name + QStringLiteral(":\\s+(-?\\d+)"));
        QRegularExpressionMatchIterator it = pattern.globalMatch(out);
        int found = -1;
        for (int i = 0; i <= which && it.hasNext(); ++i)
            found = it.next().captured(1).toInt();
        return found;
    };
    const QRect screen(0, 0, value(QStringLiteral("Width"), 0), value(QStringLiteral("Height"), 0));
    const QRect frame(value(QStringLiteral("Absolute upper-left X"), 0),
                      value(QStringLiteral("Absolute upper-left Y"), 0), value(QStringLiteral("Width"), 1),
                      value(QStringLiteral("Height"), 1));
    // When no window came up, the script leaves before printing any size. The width is then -1 and
    // the test stops here with the script's output as its message.
    ASSERT_GT(screen.width(), 0) << out.toStdString();
    ASSERT_GT(frame.width(), 0) << "no window: " << out.toStdString();
    // A frame that fills the screen exactly still counts as inside. On a screen 1920 wide, a frame
    // 1900 wide may start at 20 at most.
    EXPECT_TRUE(screen.contains(frame)) << "the window's frame " << frame.x() << "," << frame.y() << " "
                                        << frame.width() << "x" << frame.height() << " leaves the screen "
                                        << screen.width() << "x" << screen.height();
    // Loads the picture the script has taken of the whole screen. It is kept even when the check
    // above fails, since that one does not end the function.
    keepArtefact(QImage(picture), QStringLiteral("journeys/users-settings"),
                 QStringLiteral("screen-at-scale-%1").arg(scale));
}
// A German module with the texts the journey reads.
void installGerman()
{
    // The module goes where the program looks for languages, so this must run before the German
    // command is chosen.
    const QString folder = journeyProgramFolder() + QStringLiteral("/lang");
    QDir().mkpath(folder);
    QFile module(folder + QStringLiteral("/german.lng"));
    ASSERT_TRUE(module.open(QIODevice::WriteOnly));
    // Each line pairs a text's number with its translation; 301 and 324 are the two that
    // expectGerman compares. The ö is written as its two UTF-8 bytes. A hex escape takes in every
    // hex digit that follows, which is harmless here because the next letter is an s.
    module.write("# Tabulix, Deutsch\n50000=6.6.1.1\n"
                 "301=Bericht\n313=Beenden\n314=Ansicht\n335=Optionen\n324=Integrierte Vorschau\n"
                 "331=Umgebungsoptionen...\n328=Editoroptionen...\n20320=Sprache\n20311=Deutsch\n"
                 "20310=Englisch\n20315=Franz\xc3\xb6sisch\n340=Vorschau\n339=Werkzeuge\n");
}


TEST_F(UserJourney, AUsersSettings)
{
    journey(QStringLiteral("users-settings"));
    step(QStringLiteral("first start on the examples"));
    startProgram();
    // The current repository may be null, and an empty name then fails the comparison instead of
    // crashing the test.
    ASSERT_EQ(window->CurrentRepository() ? window->CurrentRepository()->Name() : QString(),
              QStringLiteral("Tabulix Examples"));
    EXPECT_GT(rowOf(QStringLiteral("orders-by-month.dtt")), 0);
    EXPECT_TRUE(window->Settings.IntegratedPreview) << "the integrated preview is the default";

    step(QStringLiteral("preview an example in the integrated preview"));
    selectReport(QStringLiteral("orders-by-month.dtt"));
    user->menu(window->Command(TForm1::TCommand::NPreview));
    ASSERT_TRUE(waitFor([&] { return preview() && !preview()->Formatting; }));
    EXPECT_EQ(window->Pages->currentWidget(), window->PreviewSheet);
    // Records the state before the change, so that the later check for flat buttons proves a
    // switch and not a default.
    EXPECT_TRUE(noToolButtonFlat(preview()));

    step(QStringLiteral("environment options: integrated preview off, flat tool buttons"));
    modals->expectDialog<TOptionsFrm>(QStringLiteral("the environment options"), [](TOptionsFrm *dialog) {
        QListWidget *pages = dialog->PageList;
        // The page is found by its exact title, and there must be exactly one before view[0] is
        // used.
        const QList<QListWidgetItem *> view = pages->findItems(QStringLiteral("View"), Qt::MatchExactly);
        ASSERT_EQ(view.size(), 1);
        QTest::mouseClick(pages->viewport(), Qt::LeftButton, {}, pages->visualItemRect(view[0]).center());
        ASSERT_TRUE(dialog->ChkIntPreview->isVisible());
        // A click only toggles the box, so its state is checked first: on a box that was already
        // off, the click would turn the setting on. The same goes for ChkFlat below.
        ASSERT_TRUE(dialog->ChkIntPreview->isChecked());
        UserClicks::click(dialog->ChkIntPreview, QPoint(6, dialog->ChkIntPreview->height() / 2));
        ASSERT_FALSE(dialog->ChkFlat->isChecked());
        UserClicks::click(dialog->ChkFlat, QPoint(6, dialog->ChkFlat->height() / 2));
        UserClicks::click(dialog->OKBtn);
    });
    user->menu(window->Command(TForm1::TCommand::NOptions));
    ASSERT_TRUE(modals->settle());
    EXPECT_FALSE(window->Settings.IntegratedPreview);
    EXPECT_FALSE(window->Command(TForm1::TCommand::NInnerPreview)->isChecked())
        << "View > Integrated Preview shows the setting just made";
    // Opening a menu of the window closed the integrated preview.
    EXPECT_EQ(preview(), nullptr);
    EXPECT_EQ(window->Pages->currentWidget(), window->DesignSheet);
    EXPECT_TRUE(toolButtonsFlat(window.get())) << "the window's tool buttons follow at once";

    step(QStringLiteral("the next preview opens in a window of its own, its buttons flat"));
    // The handler waits until formatting is over, then closes the preview with Escape so that
    // settle() can finish.
    modals->expectDialog<TPreviewFrm>(
        QStringLiteral("the separate preview"),
        [this](TPreviewFrm *separate) {
            EXPECT_FALSE(separate->Integrated());
            EXPECT_TRUE(toolButtonsFlat(separate));
            shot(separate, QStringLiteral("separate preview"));
            QTest::keyClick(separate, Qt::Key_Escape);
        },
        [](TPreviewFrm *separate) { return !separate->Formatting; });
    user->key(Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(modals->settle());

    step(QStringLiteral("editor options: another font"));
    const QFont chosen(QStringLiteral("Liberation Mono"), 13);
    // Answers the request for a font with the chosen one, passed as QFont's text form, so no font
    // dialog has to be worked. It stays in force until the test ends, and its check fails if
    // anything other than a font is asked for.
    ScopedValueRequestHandler fonts([&](const ValueRequest &request) -> std::optional<QString> {
        EXPECT_EQ(request.kind, ValueRequest::Font);
        return chosen.toString();
    });
    modals->expectDialog<TEditorPropFrm>(QStringLiteral("the editor options"), [](TEditorPropFrm *dialog) {
        UserClicks::click(dialog->FontBtn);
        UserClicks::click(dialog->OKBtn);
    });
    user->menu(window->Command(TForm1::TCommand::NEditorProp));
    ASSERT_TRUE(modals->settle());
    expectEditorFont(*window, chosen);

    step(QStringLiteral("the designer's band labels"));
    // Declared outside the handler because withLabels is needed again after the restart, when this
    // designer is long gone.
    QImage withoutLabels, withLabels;
    designer([&](TRepFrm *designer) {
        QAction *labels = designer->Command(TCommandId::NBandLabels);
        ASSERT_FALSE(labels->isChecked());
        // The picture without labels has to be taken before the menu click. More than 100
        // differing pixels are asked for, so that a few stray ones cannot pass for drawn labels.
        withoutLabels = surface(designer);
        UserClicks::menuOf(designer, labels);
        EXPECT_TRUE(labels->isChecked());
        withLabels = surface(designer);
        EXPECT_GT(differingPixels(withoutLabels, withLabels), 100) << "the labels are drawn at once";
        shot(designer, QStringLiteral("band labels"));
    });
    // The designer's first opening shows its help page.
    ASSERT_EQ(desktop.opened.size(), 1);
    // The size is asserted first, so opened[0] exists.
    EXPECT_TRUE(desktop.opened[0].endsWith(QStringLiteral("/working-with-report-template.htm")));
    desktop.opened.clear();

    step(QStringLiteral("a language that is installed"));
    installGerman();
    user->menu(window->Command(TForm1::TCommand::NGerman));
    ASSERT_TRUE(modals->settle());
    expectGerman(*window, true);

    step(QStringLiteral("a language that is not installed"));
    const QString french = QDir::toNativeSeparators(journeyProgramFolder() + QStringLiteral("/lang/french.lng"));
    // The expected message contains the path of the absent module in quotes, written with the
    // platform's own separators. It is announced before the command that raises it.
    modals->expectMessage(QStringLiteral("\"") + french + QLatin1Char('"'));
    user->menu(window->Command(TForm1::TCommand::NFrench));
    ASSERT_TRUE(modals->settle());
    // When a module cannot be read, the window goes back to English instead of keeping German, and
    // the tick follows.
    expectGerman(*window, false);
    EXPECT_TRUE(window->Command(TForm1::TCommand::NEnglish)->isChecked()) << "the tick shows what is read";
    EXPECT_FALSE(window->Command(TForm1::TCommand::NFrench)->isChecked());
    // German is chosen again so that the restart has a language other than English to bring back.
    user->menu(window->Command(TForm1::TCommand::NGerman));
    ASSERT_TRUE(modals->settle());
    expectGerman(*window, true);

    step(QStringLiteral("the program closed and started again"));
    // Nothing has taken the messages since the start of the test, so this count covers all of it:
    // the one about French is the only one allowed. Taking it empties the list for the check after
    // the restart.
    const QStringList before = modals->takeMessages();
    EXPECT_EQ(before.size(), 1) << before.join(QLatin1Char('\n')).toStdString();
    exitProgram();
    startProgram();
    EXPECT_TRUE(modals->takeMessages().isEmpty());
    expectGerman(*window, true);
    EXPECT_FALSE(window->Settings.IntegratedPreview);
    EXPECT_FALSE(window->Command(TForm1::TCommand::NInnerPreview)->isChecked());
    EXPECT_TRUE(toolButtonsFlat(window.get()));
    expectEditorFont(*window, chosen);

    step(QStringLiteral("the preview opens in a window of its own after the restart"));
    // The same report as before is selected, because the designer's picture below is compared with
    // the one taken from it earlier.
    selectReport(QStringLiteral("orders-by-month.dtt"));
    modals->expectDialog<TPreviewFrm>(
        QStringLiteral("the separate preview"),
        [this](TPreviewFrm *separate) {
            EXPECT_TRUE(toolButtonsFlat(separate));
            QTest::keyClick(separate, Qt::Key_Escape);
        },
        [](TPreviewFrm *separate) { return !separate->Formatting; });
    user->key(Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(modals->settle());

    step(QStringLiteral("the designer shows its band labels after the restart"));
    designer([&](TRepFrm *designer) {
        EXPECT_TRUE(designer->Command(TCommandId::NBandLabels)->isChecked());
        const QImage shown = surface(designer);
        // Not one pixel may differ from the picture taken before the restart, so the labels must
        // be drawn just as they were, not merely be ticked in the menu.
        EXPECT_EQ(differingPixels(shown, withLabels), 0);
    });
    // The program under test is closed before the script starts another copy. The script takes the
    // first window whose title matches, and one still open here could be found instead.
    exitProgram();

    // Frames exist only where a window manager draws them.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    // Scale 2 makes the same window take up twice as many pixels each way, so it is the harder
    // case for fitting on the screen.
    for (int scale : {1, 2}) {
        step(QStringLiteral("the program's window at scale factor %1").arg(scale));
        expectWindowOnScreen(home.path(), scale);
    }
}

} // namespace
} // namespace tabulix::test
