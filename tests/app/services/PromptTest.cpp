// The message box: captions, button sets and their answers, sizing to the
// text, copying; and the seam that answers in its place.
#include "app/services/Prompt.h"
#include "app/services/myutils.h"
#include "platform/os/Clipboard.h"
#include "platform/os/UserPrompt.h"
#include "tests/support/GuiTestSupport.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzControlKit.h"

#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace tabulix;

namespace {

// Runs `answer` on the box as soon as it is open, then shows the message.
int promptAndAnswer(const QString &text, int buttons, const std::function<void(TPromptFrm *)> &answer,
                    const QString &help = QString(), int icon = MB_ICONQUESTION)
{
    // PromptMessage blocks while the box is open, so the answer has to be queued before the call.
    // The zero timer fires as soon as the box's own event loop runs, and by then Current() gives
    // the open box.
    QTimer::singleShot(0, [answer] {
        TPromptFrm *box = TPromptFrm::Current();
        ASSERT_NE(box, nullptr);
        box->activateWindow();
        (void)QTest::qWaitForWindowActive(box);
        answer(box);
    });
    // Returns only after the answer has closed the box, so callers may let their lambdas capture
    // locals by reference and read them afterwards.
    return PromptMessage(text, help, buttons, icon);
}

} // namespace

TEST(PromptText, CaptionFollowsABarWithoutBlanksAround)
{
    // The first bar without blanks around it splits the text, and later bars stay in the caption:
    // "a|b|c" gives "a" and "b|c". A bar between blanks belongs to the message, which then gets
    // the default caption.
    struct Case {
        QString text, message, caption;
    } cases[] = {
        {"Delete the report?|Reports", "Delete the report?", "Reports"},
        {"Options | Disable editing", "Options | Disable editing", "Tabulix"},
        {"No bar at all", "No bar at all", "Tabulix"},
        {"a|b|c", "a", "b|c"},
    };
    for (const Case &c : cases) {
        QString message, caption;
        SplitPromptText(c.text, message, caption);
        EXPECT_EQ(message, c.message) << c.text.toStdString();
        EXPECT_EQ(caption, c.caption) << c.text.toStdString();
    }
}

TEST(PromptSeam, HandlerAnswersInsteadOfTheBoxAndSeesTheRequest)
{
    TPromptRequest seen;
    // A value returned here is taken as the user's answer, so PromptMessage gives IDYES without
    // opening a box; the null Current() at the end confirms that. The request arrives already
    // prepared: text and caption are split and the help topic "  export  " is trimmed to "export".
    TScopedPromptHandler handler([&](const TPromptRequest &request) -> std::optional<int> {
        seen = request;
        return IDYES;
    });
    EXPECT_EQ(PromptMessage("Overwrite the file?|Export", "  export  ", MB_YESNO, MB_ICONEXCLAMATION), IDYES);
    EXPECT_EQ(seen.Message, "Overwrite the file?");
    EXPECT_EQ(seen.Caption, "Export");
    EXPECT_EQ(seen.HelpTopic, "export");
    EXPECT_EQ(seen.Buttons, MB_YESNO);
    EXPECT_EQ(seen.Icon, MB_ICONEXCLAMATION);
    EXPECT_EQ(TPromptFrm::Current(), nullptr);
}

TEST(PromptSeam, LowerLayersQuestionsAndHandlerFailuresReachTheBox)
{
    // Connects the question and error hooks of the lower layers to the message box. It has to run
    // before askConfirmation and CallHandler, whose requests are then expected in the handler
    // below.
    InstallApplicationPromptSeams();
    QList<TPromptRequest> seen;
    TScopedPromptHandler handler([&](const TPromptRequest &request) -> std::optional<int> {
        seen << request;
        return request.Buttons == MB_YESNO ? IDYES : IDOK;
    });
    EXPECT_TRUE(askConfirmation("Replace the table?"));
    // The exception must not leave CallHandler. Its text becomes the second request, with the stop
    // icon and a single OK button.
    CallHandler([] { throw Exception("WZR-00004: Invalid report structure."); });
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].Message, "Replace the table?");
    EXPECT_EQ(seen[0].Icon, MB_ICONQUESTION);
    EXPECT_EQ(seen[1].Message, "WZR-00004: Invalid report structure.");
    EXPECT_EQ(seen[1].Icon, MB_ICONSTOP);
    EXPECT_EQ(seen[1].Buttons, MB_OK);
}

class PromptGui : public tabulix::test::GuiTest {};

TEST_F(PromptGui, EscapeAndCloseButtonGiveTheUsualAnswers)
{
    // Escape takes the mildest answer a set offers: Cancel where there is one, No for MB_YESNO,
    // otherwise OK. The value 9 is none of the sets above and behaves like MB_OK.
    struct Case {
        int buttons, escape;
    } cases[] = {{MB_OK, IDOK}, {MB_OKCANCEL, IDCANCEL}, {MB_YESNOCANCEL, IDCANCEL}, {MB_YESNO, IDNO}, {9, IDOK}};
    for (const Case &c : cases) {
        EXPECT_EQ(promptAndAnswer("Go on?", c.buttons, [](TPromptFrm *box) { QTest::keyClick(box, Qt::Key_Escape); }),
                  c.escape)
            << c.buttons;
        // Closing the window gives IDCANCEL for each of these sets, even where no Cancel button is
        // shown, so callers of a Yes/No question can receive an answer other than IDYES and IDNO.
        EXPECT_EQ(promptAndAnswer("Go on?", c.buttons, [](TPromptFrm *box) { box->close(); }), IDCANCEL) << c.buttons;
    }
    EXPECT_EQ(TPromptFrm::Current(), nullptr);
}

TEST_F(PromptGui, ButtonSetsShowTheirButtonsAndAnswer)
{
    // YesBtn serves as the OK button too: with MB_OK and MB_OKCANCEL it is captioned "OK" and
    // answers IDOK, with the other sets "&Yes" and IDYES.
    struct Case {
        int buttons;
        QStringList shown; // captions of the visible buttons, left to right
        const char *click; // which button is clicked
        int result;
    } cases[] = {
        {MB_OK, {"OK"}, "YesBtn", IDOK},
        {MB_OKCANCEL, {"OK", "Cancel"}, "YesBtn", IDOK},
        {MB_OKCANCEL, {"OK", "Cancel"}, "CancelBtn", IDCANCEL},
        {MB_YESNOCANCEL, {"&Yes", "&No", "Cancel"}, "NoBtn", IDNO},
        {MB_YESNOCANCEL, {"&Yes", "&No", "Cancel"}, "YesBtn", IDYES},
        {MB_YESNO, {"&Yes", "&No"}, "NoBtn", IDNO},
    };
    for (const Case &c : cases) {
        QStringList shown;
        const int result = promptAndAnswer("Save the changes?", c.buttons, [&](TPromptFrm *box) {
            QList<TWZButton *> buttons{box->YesBtn, box->NoBtn, box->CancelBtn};
            // Sorted by position, so the captions are compared in the order seen on screen and not
            // in the order of the list above.
            std::sort(buttons.begin(), buttons.end(), [](auto *l, auto *r) { return l->x() < r->x(); });
            for (TWZButton *b : buttons)
                if (!b->isHidden())
                    shown << b->text();
            tabulix::test::clickButton(box->findChild<TWZButton *>(c.click));
        });
        EXPECT_EQ(shown, c.shown) << c.buttons;
        EXPECT_EQ(result, c.result) << c.buttons << c.click;
    }
}

TEST_F(PromptGui, EnterGivesTheDefaultButtonsAnswerAndNoIsTheDefaultOfAReplaceQuestion)
{
    // MB_DEFBUTTON2 counts the buttons that are shown, not the members: the second one is No in a
    // Yes/No set but Cancel in an OK/Cancel set, where NoBtn has no part.
    struct Case {
        int buttons;
        const char *defaultButton;
        int enter;
    } cases[] = {
        {MB_OK, "YesBtn", IDOK},
        {MB_YESNO, "YesBtn", IDYES},
        {MB_YESNO | MB_DEFBUTTON2, "NoBtn", IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON2, "NoBtn", IDNO},
        {MB_OKCANCEL | MB_DEFBUTTON2, "CancelBtn", IDCANCEL},
    };
    for (const Case &c : cases) {
        QString focused, isDefault;
        const int result = promptAndAnswer("Replace the file?", c.buttons, [&](TPromptFrm *box) {
            focused = box->focusWidget() ? box->focusWidget()->objectName() : QString();
            // The names are joined, so two default buttons would give "YesBtnNoBtn" and fail the
            // comparison as surely as none would.
            for (TWZButton *b : {box->YesBtn, box->NoBtn, box->CancelBtn})
                if (b->isDefault())
                    isDefault += b->objectName();
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : static_cast<QWidget *>(box), Qt::Key_Return);
        });
        EXPECT_EQ(isDefault, c.defaultButton) << c.buttons;
        EXPECT_EQ(focused, c.defaultButton) << c.buttons;
        EXPECT_EQ(result, c.enter) << c.buttons;
    }

    // A question of the layers below that would replace something asks
    // with No as its default; others keep Yes.
    InstallApplicationPromptSeams();
    QList<TPromptRequest> seen;
    // Answering IDNO makes both questions below return false. The default button travels in its
    // own field of the request, so Buttons stays plain MB_YESNO while DefaultButton is 2 for
    // ConfirmDefault::No and 1 otherwise.
    TScopedPromptHandler handler([&](const TPromptRequest &request) -> std::optional<int> {
        seen << request;
        return IDNO;
    });
    EXPECT_FALSE(askConfirmation("a.pdf already exists. Replace it?", ConfirmDefault::No));
    EXPECT_FALSE(askConfirmation("Delete record?"));
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].Buttons, MB_YESNO);
    EXPECT_EQ(seen[0].DefaultButton, 2);
    EXPECT_EQ(seen[1].DefaultButton, 1);
}

TEST_F(PromptGui, ShortLineIsCentredAndLongLineWrapsAtOnePointEightTimesTheMinimum)
{
    // The box is laid out without being opened. Buttons and the help button's visibility are set
    // first, because AdjustAll works out the layout from them and from the text.
    TPromptFrm box;
    box.SetButtonsAndIcon(MB_YESNO, MB_ICONQUESTION);
    box.HelpBtn->hide();
    box.AdjustAll("Tabulix", "Delete report?");
    const QRect label = box.Label1->geometry();
    // One pixel of tolerance, since the centre of a rectangle and half the width are both rounded
    // to whole pixels.
    EXPECT_NEAR(label.center().x(), box.width() / 2, 1);
    EXPECT_EQ(box.width(), 3 * 92);
    EXPECT_LT(label.bottom(), box.YesBtn->y());
    tabulix::test::keepArtefact(tabulix::test::grabImage(&box), "app", "message-box-short");

    TPromptFrm wide;
    wide.SetButtonsAndIcon(MB_OK, MB_ICONSTOP);
    wide.HelpBtn->hide();
    // One line that fits the screen but is wider than 1.8 times the minimum.
    QString sentence = "The connection could not be opened:";
    // The words are added by measured width, so the line is long enough in whatever font the test
    // runs with. The limit of 560 lies above the widest label, 1.8 * 276 = 496.8, which forces a
    // wrap.
    while (QFontMetrics(wide.font()).horizontalAdvance(sentence) < 560)
        sentence += " refused";
    wide.AdjustAll("Tabulix", sentence);
    // The minimum is 3 * 92 = 276 pixels, and 1.8 times that is 496.8, rounded to 497.
    EXPECT_EQ(wide.Label1->width(), qRound(1.8 * 3 * 92));
    EXPECT_GT(wide.Label1->height(), 2 * QFontMetrics(wide.font()).height());
    EXPECT_LT(wide.Label1->geometry().bottom(), wide.YesBtn->y()) << "the buttons move below the text";
    EXPECT_EQ(wide.YesBtn->x() + wide.YesBtn->width() / 2, wide.width() / 2);
    tabulix::test::keepArtefact(tabulix::test::grabImage(&wide), "app", "message-box-long");

    TPromptFrm three;
    three.SetButtonsAndIcon(MB_YESNOCANCEL, MB_ICONQUESTION);
    three.HelpBtn->hide();
    three.AdjustAll("Tabulix", "Save?");
    EXPECT_EQ(three.width(), 4 * 92);
    // With three buttons the minimum grows to 4 * 92 = 368. The middle button is centred: 46 is
    // half of 92, so it starts at 184 - 46 = 138, and Cancel follows one button and a gap of 24
    // later, at 254.
    EXPECT_EQ(three.NoBtn->x() + 46, three.width() / 2);
    EXPECT_EQ(three.CancelBtn->x() - three.NoBtn->x(), 92 + 24);
}

TEST_F(PromptGui, TextStartsBelowTheSmallButtonsWhenItsFirstLineReachesThem)
{
    const QString text =
        "A first line long enough to run under the copy and help buttons of the box\nsecond\nthird\nfourth";
    TPromptFrm box;
    box.SetButtonsAndIcon(MB_OK, MB_ICONINFORMATION);
    box.HelpBtn->setVisible(true);
    box.AdjustAll("Tabulix", text);
    // The text is moved down by two empty lines put in front of it, so Label1's text is not always
    // the message itself; mid(2) skips them.
    EXPECT_TRUE(box.Label1->text().startsWith("\n\n"));
    EXPECT_EQ(box.Label1->text().mid(2), text);

    TPromptFrm shortBox;
    shortBox.SetButtonsAndIcon(MB_OK, MB_ICONINFORMATION);
    shortBox.HelpBtn->setVisible(true);
    // The same number of lines, but the first is too short to reach the small buttons, so nothing
    // is put in front.
    shortBox.AdjustAll("Tabulix", "Short\nsecond\nthird\nfourth");
    EXPECT_EQ(shortBox.Label1->text(), "Short\nsecond\nthird\nfourth");
}

TEST_F(PromptGui, CtrlCCopiesTheMessage)
{
    // Emptied first, so that text left on the clipboard earlier cannot satisfy the check at the
    // end.
    setClipboardText(QString());
    const int result = promptAndAnswer("Nothing to copy here|Caption", MB_OK, [](TPromptFrm *box) {
        EXPECT_EQ(box->windowTitle(), "Caption");
        EXPECT_TRUE(box->HelpBtn->isHidden());
        // Copying leaves the box open, so Escape is still needed to end it, and with MB_OK that
        // gives IDOK. Only the message is copied, without the caption.
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        tabulix::test::keepArtefact(tabulix::test::grabImage(box), "app", "message-box");
        QTest::keyClick(box, Qt::Key_Escape);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(clipboardText(), "Nothing to copy here");
}
