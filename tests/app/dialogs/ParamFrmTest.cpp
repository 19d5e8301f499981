// The query-parameter dialog: its place and caption, the suggestions of
// each type and the words replaced by dates, the key filters of the number
// types, the null flag, the data-type check and the answer it gives.
#include "app/dialogs/ParamFrm.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "wzcommon/controls/wzButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

using namespace tabulix;
using namespace tabulix::test;

namespace {

class ParamFrmGui : public DialogGuiTest {
protected:
    // Drops the fixed date a test may have set. This runs even when an assertion has ended the
    // test early, so the date cannot reach the next one.
    void TearDown() override { SetTodayProvider({}); }
};

// Builds a parameter that is to be asked for. The index counts from 0, while the dialog's caption
// counts from 1.
TwzSQLParam param(const QString &name, TFieldType type, int index = 0, const QString &value = QString())
{
    TwzSQLParam p;
    p.Name = name;
    p.Datatype = type;
    p.Index = index;
    p.Value = value;
    p.ValuePrompt = true;
    p.PromptText = QStringLiteral("Value of ") + name;
    return p;
}

QStringList items(const QComboBox *box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

// Shows the dialog of a parameter and waits until its suggestions are in:
// once they are, the value box has the focus. The wait is for that, not for
// a fixed time, so a busy machine does not fail the test.
void showParam(TParamFrm &dialog, const TwzSQLParam &p)
{
    // The parameter is set before the dialog is shown, so type, value and caption are in place
    // when it appears.
    dialog.SetParam(p);
    showActive(&dialog);
    // A parameter of a type the box does not offer leaves it without a selection. The value box is
    // not waited for then; a short pause lets pending events run instead.
    if (dialog.TypeCombo->currentIndex() >= 0)
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.ValueCombo->hasFocus(); }));
    else
        QTest::qWait(20);
    // An open suggestion list would catch the keys and clicks that the test sends next.
    dialog.ValueCombo->hidePopup();
}

} // namespace

// The offset depends on whether the index is odd, not on its size: index 1 stands 20 pixels lower
// and to the right of index 0, and index 2 is back at the place of index 0.
TEST_F(ParamFrmGui, EverySecondDialogStandsTwentyPixelsLowerAndRight)
{
    QWidget owner;
    owner.setGeometry(100, 100, 700, 500);
    showActive(&owner);
    QPoint places[3];
    for (int index = 0; index < 3; ++index) {
        TParamFrm dialog(&owner);
        dialog.SetParam(param(QStringLiteral("P%1").arg(index), ftInteger, index));
        // The place is read without showing the dialog, so it comes from setting the parameter and
        // no window manager can have moved it.
        places[index] = dialog.pos();
        if (index == 1) {
            EXPECT_EQ(dialog.windowTitle(), "Query parameter (2): P1");
        }
    }
    EXPECT_EQ(places[1] - places[0], QPoint(20, 20));
    EXPECT_EQ(places[2], places[0]);
    // The first stands over the middle of its owner.
    const QPoint middle = QRect(places[0], TParamFrm(&owner).size()).center();
    // A fresh dialog supplies the size, as the one measured in the loop is gone. The 4 pixels,
    // horizontal and vertical distance added together, leave room for halves lost in rounding.
    EXPECT_LE((middle - owner.geometry().center()).manhattanLength(), 4);
}

// Once more under a window manager, whose frame is kept as a picture.
class ParamFrmX11Gui : public ParamFrmGui {};

// The caption names the parameter; the window manager's title bar shows
// it whole beside its buttons.
TEST_F(ParamFrmX11Gui, TheTitleBarShowsTheWholeCaption)
{
    // The title font and buttons of the window manager the tests run under
    // (openbox: "sans" 8 pt bold; icon, iconify, maximize and close).
    QFont titleFont(QStringLiteral("Sans"), 8);
    titleFont.setBold(true);
    const QFontMetrics title(titleFont);
    // An estimate of the room the four buttons take: each as wide as the title text is high, plus
    // 8 pixels.
    const int buttons = 4 * (title.height() + 8);
    struct Case {
        QString name;
        int index;
    } cases[] = {{QStringLiteral("DateFrom"), 0},
                 {QStringLiteral("CUSTOMER"), 1},
                 {QStringLiteral("OrderDateFromInclusive"), 0}};
    // The last name makes the longest caption, so the dialog has to grow for it. With a fixed
    // width the short names could pass and this one fail.
    for (const Case &c : cases) {
        TParamFrm dialog;
        showParam(dialog, param(c.name, ftDate, c.index));
        const QString caption = QStringLiteral("Query parameter (%1): %2").arg(c.index + 1).arg(c.name);
        EXPECT_EQ(dialog.windowTitle(), caption);
        // The caption's width in the title font plus the buttons is the least width the dialog may
        // have.
        EXPECT_GE(dialog.width(), title.horizontalAdvance(caption) + buttons) << c.name.toStdString();
        // The controls stretch with it: nothing beyond the right edge.
        for (QWidget *control : {static_cast<QWidget *>(dialog.ValueCombo), static_cast<QWidget *>(dialog.CancelBtn),
                                 static_cast<QWidget *>(dialog.NullCheck), static_cast<QWidget *>(dialog.Label3)})
            EXPECT_LE(control->geometry().right(), dialog.width() - 8) << control->objectName().toStdString();
        // right() is the last pixel inside the box, so a difference of 13 means 12 free pixels
        // beside it. The margin must be the same for every caption, which shows that the value box
        // grows with the dialog.
        EXPECT_EQ(dialog.width() - dialog.ValueCombo->geometry().right(), 13);
        QImage picture = grabImage(&dialog);
        // Grabbing the widget gives its contents without the title bar. Under X11 the picture is
        // therefore taken from the screen, over the area of the window with its frame; elsewhere
        // the first picture is kept.
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            // Gives the window manager time to draw the frame before the screen is read.
            QTest::qWait(300);
            picture = dialog.screen()
                          ->grabWindow(0, dialog.frameGeometry().x(), dialog.frameGeometry().y(),
                                       dialog.frameGeometry().width(), dialog.frameGeometry().height())
                          .toImage();
        }
        keepArtefact(picture, "dialogs", QStringLiteral("param-caption-") + c.name);
    }
}

// Several field types share an entry: both string types show "String", and date-time and time
// stamp both show "DateTime". Types without an entry leave the box empty, which reads as an empty
// text.
TEST_F(ParamFrmGui, TypeBoxSelectsTheParametersType)
{
    const struct {
        TFieldType type;
        QString shown;
    } cases[] = {
        {ftString, "String"}, {ftWideString, "String"}, {ftSmallint, "SmallInt"}, {ftInteger, "Integer"},
        {ftWord, "Word"},     {ftBoolean, "Boolean"},   {ftFloat, "Float"},       {ftCurrency, "Currency"},
        {ftDate, "Date"},     {ftTime, "Time"},         {ftDateTime, "DateTime"}, {ftTimeStamp, "DateTime"},
        {ftBlob, ""},         {ftUnknown, ""},
    };
    for (const auto &c : cases) {
        TParamFrm dialog;
        dialog.SetParam(param(QStringLiteral("p"), c.type));
        EXPECT_EQ(dialog.TypeCombo->currentText(), c.shown) << int(c.type);
    }
}

TEST_F(ParamFrmGui, SuggestionsFollowTheType)
{
    // A fixed day makes the suggested dates predictable. For 15 March 2024 they are the first and
    // last day of March and of the month before, which ends on the 29th because 2024 is a leap
    // year.
    SetTodayProvider([] { return EncodeDate(2024, 3, 15); });
    const QString today = GetLngText(20286, "Today");
    const struct {
        TFieldType type;
        QString possible;
        QStringList expected;
    } cases[] = {
        {ftBoolean, "", {"True", "False"}},
        {ftDate, "", {"3/1/2024", "3/31/2024", "2/1/2024", "2/29/2024", "Today", "Yesterday", "Tomorrow"}},
        {ftDateTime, "", {"3/1/2024", "3/31/2024", "2/1/2024", "2/29/2024", "Now", "Yesterday", "Tomorrow"}},
        {ftTime, "", {"Now"}},
        {ftInteger, "", {}},
        {ftString, "", {}},
        // Possible values are split at ";" only; commas and blanks stay.
        {ftString, "North;South, East; West", {"North", "South, East", " West"}},
        {ftInteger, "1;2;3", {"1", "2", "3"}},
    };
    for (const auto &c : cases) {
        TParamFrm dialog;
        // The value is none of the suggestions. Filling the list must neither replace it nor
        // select an entry in its place.
        TwzSQLParam p = param(QStringLiteral("p"), c.type, 0, QStringLiteral("kept"));
        p.PossibleValues = c.possible;
        showParam(dialog, p);
        // Order counts as well as content. Possible values given with the parameter take the place
        // of the type's own suggestions, for an integer as for a string.
        EXPECT_EQ(items(dialog.ValueCombo), c.expected) << int(c.type) << c.possible.toStdString();
        EXPECT_EQ(dialog.ValueCombo->currentText(), "kept");
        EXPECT_TRUE(dialog.ValueCombo->hasFocus());
    }

    // Another type chosen: the possible values give way to its suggestions,
    // and come back with the parameter's own type.
    TParamFrm dialog;
    TwzSQLParam p = param(QStringLiteral("p"), ftString);
    p.PossibleValues = QStringLiteral("a;b");
    showParam(dialog, p);
    // The list is refilled on each change of type, so going to Boolean and back shows that the
    // possible values are kept while another type is chosen.
    chooseFromList(dialog.TypeCombo, TParamFrm::tiBoolean);
    EXPECT_EQ(items(dialog.ValueCombo), QStringList({"True", "False"}));
    chooseFromList(dialog.TypeCombo, TParamFrm::tiString);
    EXPECT_EQ(items(dialog.ValueCombo), QStringList({"a", "b"}));
    dialog.ValueCombo->hidePopup();
}

TEST_F(ParamFrmGui, ChosenWordsBecomeTheirValuesAndDatesStayAsChosen)
{
    SetTodayProvider([] { return EncodeDate(2024, 3, 15); });
    // Chooses an entry as a user would and gives the text the box ends up with. The replacement
    // does not happen during the choice itself, so reading the text at once would still give the
    // word.
    const auto choose = [](TParamFrm &dialog, const QString &entry) {
        const int index = dialog.ValueCombo->findText(entry);
        EXPECT_GE(index, 0) << entry.toStdString();
        dialog.ValueCombo->setCurrentIndex(index);
        // A chosen entry starts the dialog's timer; its value is in once
        // the timer has run, however late a loaded machine runs it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.Timer3->isActive(); })) << entry.toStdString();
        return dialog.ValueCombo->currentText();
    };
    // "ddddd" is the short date format of the current settings, so the expected text follows the
    // same settings as the dialog's.
    const auto dateOf = [](TDateTime value) { return FormatDateTime("ddddd", value); };

    {
        TParamFrm dialog;
        showParam(dialog, param(QStringLiteral("d"), ftDate));
        // The day is read before the choice and again after it, and either may match. A run that
        // passes midnight in between therefore does not fail.
        const TDateTime before = Date();
        const QString yesterday = choose(dialog, "Yesterday");
        EXPECT_TRUE(yesterday == dateOf(before - 1) || yesterday == dateOf(Date() - 1)) << yesterday.toStdString();
        // The date is not an entry of the list, so no entry is selected any more. The whole text
        // is marked, and typing would replace it.
        EXPECT_EQ(dialog.ValueCombo->currentIndex(), -1);
        EXPECT_EQ(dialog.ValueCombo->lineEdit()->selectedText(), yesterday);
        EXPECT_EQ(choose(dialog, "Tomorrow"), dateOf(Date() + 1));
        EXPECT_EQ(choose(dialog, "Today"), dateOf(Date()));
        // Entries that are dates already must come through the same path unchanged.
        EXPECT_EQ(choose(dialog, "3/1/2024"), "3/1/2024");
        EXPECT_EQ(choose(dialog, "2/29/2024"), "2/29/2024");
    }
    {
        TParamFrm dialog;
        showParam(dialog, param(QStringLiteral("t"), ftTime));
        const TDateTime before = Time();
        TDateTime chosen = 0;
        ASSERT_TRUE(TryStrToTime(choose(dialog, "Now"), chosen)) << dialog.ValueCombo->currentText().toStdString();
        // Date and time values count in days, so 2.0 / SecsPerDay is two seconds. The margin
        // covers the fractions of a second that are lost when the time is written as text and read
        // back.
        EXPECT_GE(chosen, before - 2.0 / SecsPerDay);
        EXPECT_LE(chosen, Time() + 2.0 / SecsPerDay);
    }
    {
        TParamFrm dialog;
        showParam(dialog, param(QStringLiteral("dt"), ftDateTime));
        TDateTime chosen = 0;
        ASSERT_TRUE(TryStrToDateTime(choose(dialog, "Yesterday"), chosen));
        // For a date with time, "Yesterday" keeps the time of day: it is this moment less one day,
        // not the midnight before.
        EXPECT_NEAR(chosen, Now() - 1, 3.0 / SecsPerDay);
        ASSERT_TRUE(TryStrToDateTime(choose(dialog, "Now"), chosen));
        EXPECT_NEAR(chosen, Now(), 3.0 / SecsPerDay);
    }
    {
        // A possible value that reads like a word stays as it is.
        TParamFrm dialog;
        TwzSQLParam p = param(QStringLiteral("s"), ftString);
        // The word stands sixth, the place "Yesterday" also has among the suggestions for dates. A
        // replacement that went by position without looking at the type would be caught here.
        p.PossibleValues = QStringLiteral("one;two;three;four;five;Yesterday");
        showParam(dialog, p);
        EXPECT_EQ(dialog.ValueCombo->count(), 6);
        EXPECT_EQ(choose(dialog, "Yesterday"), "Yesterday");
    }
}

// The filter judges single characters, not whole numbers: "12-" is let through for an integer
// because a minus is allowed and none is there yet. The types differ in what they admit: Word
// takes no minus, and of the number types tried here only Float takes a separator.
TEST_F(ParamFrmGui, NumberTypesLetOnlyTheirCharactersIn)
{
    const struct {
        TFieldType type;
        QString start;
        int caret;
        QString keys;
        QString result;
    } cases[] = {
        {ftInteger, "12", 2, "-", "12-"}, // a minus wherever the caret stands
        {ftInteger, "12", 0, "-", "-12"},
        {ftInteger, "-12", 3, "-", "-12"}, // but only one
        {ftInteger, "12", 2, ".", "12"},
        {ftInteger, "", 0, "a1b2 3", "123"},
        {ftSmallint, "", 0, "-7x", "-7"},
        {ftWord, "5", 1, "-.6", "56"},
        {ftFloat, "1", 1, ".5.", "1.5"}, // the decimal separator once
        {ftFloat, "", 0, "-2-,", "-2"},
        // Characters beyond the 8-bit range pass unless they are letters.
        {ftInteger, "", 0, QString(QChar(0x0663)) + QChar(0x0436) + QChar(0xBD), QString(QChar(0x0663))},
        {ftString, "", 0, "ab-.-", "ab-.-"},
        {ftDate, "", 0, "3/1x", "3/1x"},
    };
    for (const auto &c : cases) {
        TParamFrm dialog;
        showParam(dialog, param(QStringLiteral("n"), c.type, 0, c.start));
        QLineEdit *edit = dialog.ValueCombo->lineEdit();
        // The caret decides where an accepted character goes: the same minus gives "12-" at
        // position 2 and "-12" at position 0.
        edit->setCursorPosition(c.caret);
        // Each character is sent as the text of an unknown key, so the filter has just the
        // character to go by. This also allows characters no keyboard layout here may offer, such
        // as the Arabic digit three, which passes, and a Cyrillic letter, which does not.
        for (QChar key : c.keys)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(key), Qt::NoModifier);
        EXPECT_EQ(edit->text(), c.result) << int(c.type) << " " << c.keys.toStdString();
    }

    // The user's decimal separator, not a fixed one.
    ScopedFormatSettings settings;
    // With a comma as separator the point is refused and the second comma too: "1.2,5," leaves
    // "12,5".
    settings->DecimalSeparator = u',';
    TParamFrm dialog;
    showParam(dialog, param(QStringLiteral("f"), ftFloat));
    for (QChar key : QStringLiteral("1.2,5,"))
        QTest::sendKeyEvent(QTest::Click, dialog.ValueCombo->lineEdit(), Qt::Key_unknown, QString(key), Qt::NoModifier);
    EXPECT_EQ(dialog.ValueCombo->currentText(), "12,5");
    // Editing keys without text still work.
    QTest::keyClick(dialog.ValueCombo->lineEdit(), Qt::Key_Backspace);
    // Backspace is not held back by the filter and takes the 5 away.
    EXPECT_EQ(dialog.ValueCombo->currentText(), "12,");
}

// A null value is hidden from view but stays in the box, so clearing the check box brings it back.
// The test therefore looks at pixels as well as at the text.
TEST_F(ParamFrmGui, NullValueHidesTheValueAndGivesItBack)
{
    TParamFrm dialog;
    // Eight wide letters give enough text pixels for the counts below to tell shown from hidden
    // text.
    showParam(dialog, param(QStringLiteral("n"), ftString, 0, QStringLiteral("WWWWWWWW")));
    QTest::qWait(20);
    const QRect box = dialog.ValueCombo->geometry();
    // Taken while the box is enabled, as a disabled one may report another text colour.
    const QRgb textColour = dialog.ValueCombo->palette().color(QPalette::Text).rgb();
    const int textPixels = countPixels(grabImage(&dialog), box, textColour);
    EXPECT_GT(textPixels, 20);

    QTest::mouseClick(dialog.NullCheck, Qt::LeftButton, {}, QPoint(8, dialog.NullCheck->height() / 2));
    ASSERT_TRUE(dialog.NullCheck->isChecked());
    EXPECT_FALSE(dialog.ValueCombo->isEnabled());
    // The text itself must stay; what disappears is its drawing.
    EXPECT_EQ(dialog.ValueCombo->currentText(), "WWWWWWWW");
    const QImage hidden = grabImage(&dialog);
    keepArtefact(hidden, "dialogs", "param-null");
    // No dark text pixels are left in the box's edit area.
    const QRect edit = QRect(dialog.ValueCombo->mapTo(&dialog, dialog.ValueCombo->lineEdit()->geometry().topLeft()),
                             dialog.ValueCombo->lineEdit()->size());
    // First the pixels in the original text colour, which must drop below a tenth.
    EXPECT_LT(countPixels(hidden, edit, textColour), textPixels / 10);
    // Then any dark pixel, whatever its colour: text drawn in another dark shade would pass the
    // count above but not this one.
    int dark = 0;
    for (int y = edit.top(); y <= edit.bottom(); ++y)
        for (int x = edit.left(); x <= edit.right(); ++x)
            dark += qGray(hidden.pixel(x, y)) < 128;
    EXPECT_EQ(dark, 0);

    QTest::mouseClick(dialog.NullCheck, Qt::LeftButton, {}, QPoint(8, dialog.NullCheck->height() / 2));
    EXPECT_TRUE(dialog.ValueCombo->isEnabled());
    // Clearing the null flag also moves the focus to the value, ready for typing.
    EXPECT_TRUE(dialog.ValueCombo->hasFocus());
    EXPECT_GT(countPixels(grabImage(&dialog), box, textColour), 20);
}

// First OK without a type, then the type each driver gets for each choice, and last OK with a
// type, all in the same dialog.
TEST_F(ParamFrmGui, OkNeedsADataTypeAndTheAnswerFollowsTheDriver)
{
    TParamFrm dialog;
    // A blob has no entry in the type box, so the dialog opens without a type and OK has something
    // to refuse.
    showParam(dialog, param(QStringLiteral("b"), ftBlob, 0, QStringLiteral("x")));
    QTest::mouseClick(dialog.OkBtn, Qt::LeftButton);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Message, "Data type required.");
    EXPECT_EQ(prompts[0].Icon, MB_ICONSTOP);
    EXPECT_TRUE(dialog.isVisible());
    // The refusal leads to the box that has to be filled, and the dialog stays open.
    EXPECT_EQ(QApplication::focusWidget(), dialog.TypeCombo);

    const struct {
        int type;
        TDBDrv driver;
        TFieldType stored;
    } cases[] = {
        {TParamFrm::tiString, ddFB, ftWideString}, {TParamFrm::tiString, ddIB, ftWideString},
        {TParamFrm::tiString, ddPGSQL, ftString},  {TParamFrm::tiString, ddUnknown, ftString},
        {TParamFrm::tiBoolean, ddFB, ftBoolean},   {TParamFrm::tiCurrency, ddFB, ftCurrency},
        {TParamFrm::tiDate, ddFB, ftDate},         {TParamFrm::tiDateTime, ddFB, ftDateTime},
        {TParamFrm::tiFloat, ddFB, ftFloat},       {TParamFrm::tiInteger, ddFB, ftInteger},
        {TParamFrm::tiSmallInt, ddFB, ftSmallint}, {TParamFrm::tiTime, ddFB, ftTime},
        {TParamFrm::tiWord, ddFB, ftWord},
    };
    for (const auto &c : cases) {
        dialog.TypeCombo->setCurrentIndex(c.type);
        // The answer can be read without closing the dialog. "String" is the entry that depends on
        // the driver: a wide string for ddFB and ddIB, a plain one for the other two tried.
        EXPECT_EQ(dialog.Answer(c.driver).Datatype, c.stored) << c.type << " " << int(c.driver);
    }
    // A wide string stored for Firebird selects String the next time.
    EXPECT_EQ(TParamFrm::TypeIndexOf(ftWideString), TParamFrm::tiString);

    dialog.TypeCombo->setCurrentIndex(TParamFrm::tiInteger);
    QTest::mouseClick(dialog.OkBtn, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), int(mrOk));
    EXPECT_FALSE(dialog.isVisible());
    // Still the one message from the first attempt, so the second OK was accepted without a
    // further one.
    EXPECT_EQ(prompts.size(), 1);
}

// Runs the whole question through the function callers use. The same parameter is passed on from
// step to step, so each step starts from what the one before it stored.
TEST_F(ParamFrmGui, AskedValueComesBackOnlyWhenConfirmed)
{
    TwzSQLParam p = param(QStringLiteral("CUSTOMER"), ftString, 1, QStringLiteral("ALFKI"));
    p.PromptText = QStringLiteral("Customer code");
    whenShown<TParamFrm>([](TParamFrm *dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Query parameter (2): CUSTOMER");
        EXPECT_EQ(dialog->Label3->text(), "Customer code");
        keepArtefact(grabImage(dialog), "dialogs", "param-string");
        // With the old value marked, typing replaces it; otherwise "BONAP" would be added to
        // "ALFKI".
        dialog->ValueCombo->lineEdit()->selectAll();
        QTest::keyClicks(dialog->ValueCombo->lineEdit(), QStringLiteral("BONAP"));
        QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
    });
    ASSERT_TRUE(AskQueryParamValue(nullptr, ddFB, p));
    EXPECT_EQ(p.Value, "BONAP");
    // The parameter went in as a plain string and comes back as a wide one because the driver is
    // ddFB.
    EXPECT_EQ(p.Datatype, ftWideString);
    EXPECT_FALSE(p.IsNull);
    EXPECT_EQ(p.Name, "CUSTOMER");

    // A null answer keeps the text but says null.
    whenShown<TParamFrm>([](TParamFrm *dialog) {
        QTest::mouseClick(dialog->NullCheck, Qt::LeftButton, {}, QPoint(8, dialog->NullCheck->height() / 2));
        // Return is sent to the dialog itself and must act as OK.
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    ASSERT_TRUE(AskQueryParamValue(nullptr, ddPGSQL, p));
    EXPECT_TRUE(p.IsNull);
    EXPECT_EQ(p.Value, "BONAP");
    // The wide string from the first answer becomes a plain one again for ddPGSQL, so the stored
    // type follows the driver of the latest answer.
    EXPECT_EQ(p.Datatype, ftString);

    // Cancel and the close button leave the parameter as it was.
    const TwzSQLParam before = p;
    whenShown<TParamFrm>([](TParamFrm *dialog) {
        QTest::keyClicks(dialog->ValueCombo->lineEdit(), QStringLiteral("zzz"));
        QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
    });
    EXPECT_FALSE(AskQueryParamValue(nullptr, ddPGSQL, p));
    // Closing the window has to count as a refusal, just like the Cancel button.
    whenShown<TParamFrm>([](TParamFrm *dialog) { dialog->close(); });
    EXPECT_FALSE(AskQueryParamValue(nullptr, ddPGSQL, p));
    EXPECT_EQ(p.Value, before.Value);
    EXPECT_EQ(p.IsNull, before.IsNull);

    // Unattended runs answer through the seam.
    dialogAnswer = IDOK;
    EXPECT_TRUE(AskQueryParamValue(nullptr, ddPGSQL, p));
    dialogAnswer = IDCANCEL;
    EXPECT_FALSE(AskQueryParamValue(nullptr, ddPGSQL, p));
    // The request is still recorded under the dialog's name, so a test can tell which question was
    // answered.
    EXPECT_EQ(dialogs.last().Dialog, "QueryParameter");
}
