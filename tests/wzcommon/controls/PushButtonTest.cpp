/*
 * Checks TWZButton by comparing grabbed pictures of it with pictures painted for the purpose. The
 * expected picture comes from calling PaintButton directly with the settings read back from the
 * button, so a test changes the button first and then asks for the face of a given paint state.
 * Two buttons in a dialog serve the tests, which drive them with mouse, key and focus events and
 * also check clicks, the dialog's result and the look drawn by the widget style. The dialog has to
 * be shown and active before focus or keys are tried.
 */
#include "wzcommon/controls/wzButton.h"

#include "tests/support/GuiTestSupport.h"

#include <QDialog>
#include <QMenu>
#include <QPainter>
#include <QTest>

#include <memory>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// The parts of the look that expectedFace cannot read from the button: the paint state, the bold
// caption of a default button, and whether it has the focus.
struct Look {
    int state = wzdsNormal;
    bool bold = false;
    bool focused = false;
};

// What the button must show: PaintButton with the button's settings over
// the dialog's background.
QImage expectedFace(TWZButton *b, const Look &look)
{
    TFont font = FontFromQFont(b->font(), b->FontColor());
    // This replaces the whole style set, so the bold face is expected without other font styles.
    if (look.bold)
        font.Style = TFontStyles{fsBold};
    const QImage face = PaintFace(b->size(), font, [&](TCanvas &canvas) {
        // The drop-down width is 13 below a button width of 32 and 14 from there on, so the 75
        // wide buttons here pass 14. The text colour follows DoFocusText(), so the caller must
        // bring the button into the wanted focus state before calling.
        PaintButton(false, canvas, b->rect(), -1, b->ImageIndex(), b->Images(), b->WordWrap(),
                    b->width() < 32 ? 13 : 14, false, b->DropDown() && look.state == wzdsDown, b->DropDown(), false,
                    b->HilightMode(), b->NumGlyphs(), &b->Glyph(), b->text(), look.state, b->EdgeType(),
                    b->DrawFocus(), look.focused, b->Shadowed(), false, b->Flat(),
                    b->DoFocusText() ? b->FocusedTextColor() : b->FontColor(), b->HiLightColor(), b->Color());
    });
    // The face may leave pixels uncovered, such as rounded corners, so it is laid over the
    // dialog's Window colour as on screen.
    QImage shown(b->size(), QImage::Format_ARGB32_Premultiplied);
    shown.fill(b->parentWidget()->palette().color(QPalette::Window));
    QPainter(&shown).drawImage(0, 0, face);
    return shown;
}

// The dialog is the parent of both buttons and deletes them; the raw pointers are valid as long as
// it lives.
class PushButtonGui : public GuiTest {
protected:
    void SetUp() override
    {
        dialog = std::make_unique<QDialog>();
        dialog->resize(260, 90);
        ok = new TWZButton(dialog.get());
        ok->setText(QStringLiteral("OK"));
        ok->setGeometry(20, 40, 75, 25);
        cancel = new TWZButton(dialog.get());
        cancel->setText(QStringLiteral("Cancel"));
        cancel->setGeometry(105, 40, 75, 25);
    }

    void keep(const QString &name) { keepArtefact(grabImage(dialog.get()), QStringLiteral("pushbutton"), name); }

    std::unique_ptr<QDialog> dialog;
    TWZButton *ok = nullptr;
    TWZButton *cancel = nullptr;
};

} // namespace

TEST_F(PushButtonGui, DefaultFocusedHotAndPressedFaces)
{
    ok->setDefault(true);
    ok->SetDoFocusText(true);
    // A focused auto-default button would take the default look over.
    cancel->setAutoDefault(false);
    showActive(dialog.get());
    cancel->setFocus();
    QApplication::processEvents();
    keep(QStringLiteral("default-and-focused"));

    EXPECT_EQ(differingPixels(grabImage(ok), expectedFace(ok, {wzdsNormal, true, false})), 0)
        << "the default button's caption is bold";
    // The counter check: if the plain caption matched too, the comparison above would prove
    // nothing about bold.
    EXPECT_NE(differingPixels(grabImage(ok), expectedFace(ok, {wzdsNormal, false, false})), 0);
    // The red caption is tied to the focus, so SetDoFocusText(true) alone must not show it.
    EXPECT_EQ(countPixels(grabImage(ok), ok->rect(), rgbOf(clRed)), 0);

    ok->setFocus();
    QApplication::processEvents();
    const QImage focused = grabImage(ok);
    keep(QStringLiteral("focused-red-caption"));
    // The button is still the default one, so bold and focus are expected together.
    EXPECT_EQ(differingPixels(focused, expectedFace(ok, {wzdsNormal, true, true})), 0);
    EXPECT_GT(countPixels(focused, ok->rect(), rgbOf(clRed)), 5) << "focused caption in FocusedTextColor";
    // The focus mark: highlight lines near the bottom edge.
    EXPECT_EQ(focused.pixel(37, 23), rgbOf(clHighlight));
    EXPECT_EQ(focused.pixel(37, 22), rgbOf(clHighlight));

    // A different highlight colour: hot and pressed faces are its shades.
    cancel->SetHiLightColor(RGB(0, 160, 60));
    cancel->SetShadowed(false);
    sendEnter(cancel, QPoint(10, 10));
    EXPECT_TRUE(cancel->Hot());
    QImage hot = grabImage(cancel);
    keep(QStringLiteral("hot-highlight-colour"));
    // Row 0 is the outline, darkened by 45, and row 5 lies in the face, darkened by 15; both start
    // from the new highlight colour.
    EXPECT_EQ(hot.pixel(37, 0), rgbOf(DarkenColor(RGB(0, 160, 60), 45)));
    EXPECT_EQ(hot.pixel(37, 5), rgbOf(DarkenColor(RGB(0, 160, 60), 15)));
    EXPECT_EQ(differingPixels(hot, expectedFace(cancel, {wzdsHot, false, false})), 0);
    // The mouse is still over the button here, so this also shows that down wins over hot.
    cancel->setDown(true);
    EXPECT_EQ(differingPixels(grabImage(cancel), expectedFace(cancel, {wzdsDown, false, false})), 0);
    keep(QStringLiteral("pressed-highlight-colour"));
    cancel->setDown(false);
    sendLeave(cancel);
    EXPECT_FALSE(cancel->Hot());
}

TEST_F(PushButtonGui, DoubleClickClicksTwice)
{
    int clicks = 0;
    ok->OnClick = [&](QObject *sender) {
        EXPECT_EQ(sender, ok);
        ++clicks;
    };
    showActive(dialog.get());
    doubleClick(ok, QPoint(30, 12));
    EXPECT_EQ(clicks, 2);
}

TEST_F(PushButtonGui, ModalResultAndCancelEndTheDialog)
{
    ok->SetModalResult(mrOk);
    cancel->SetModalResult(mrCancel);
    cancel->SetCancel(true);
    showActive(dialog.get());
    QTest::mouseClick(ok, Qt::LeftButton, {}, QPoint(30, 12));
    EXPECT_EQ(dialog->result(), mrOk);
    EXPECT_FALSE(dialog->isVisible());

    // The first click closed the dialog, so it is shown again before Escape is tried.
    showActive(dialog.get());
    int cancelled = 0;
    cancel->OnClick = [&](QObject *) { ++cancelled; };
    // The key goes to the dialog, not to the button, so it is SetCancel(true) that brings it to
    // cancel.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_EQ(cancelled, 1) << "Escape clicks the cancel button";
    EXPECT_EQ(dialog->result(), mrCancel);
}

TEST_F(PushButtonGui, StyleLookAndSplitButton)
{
    // Compared with plain push buttons in the same state: no focus, not default.
    ok->setFocusPolicy(Qt::NoFocus);
    ok->setAutoDefault(false);
    showActive(dialog.get());
    const QImage owner = grabImage(ok);
    ok->SetDropDown(true);
    EXPECT_FALSE(ok->SplitButtonStyle()) << "the style is set only under the style's look";
    ok->SetWindowsDefaultLook(true);
    EXPECT_TRUE(ok->SplitButtonStyle());
    keep(QStringLiteral("style-look-split"));

    // The style draws it as a push button with a menu indicator.
    QPushButton reference(dialog.get());
    reference.setAutoDefault(false);
    reference.setFocusPolicy(Qt::NoFocus);
    reference.setText(ok->text());
    reference.setGeometry(ok->geometry());
    QMenu menu;
    // The button does not take ownership of the menu, which is a local of this test.
    reference.setMenu(&menu);
    reference.show();
    // The reference was created later on the same rectangle and would lie above the button.
    ok->raise();
    EXPECT_EQ(differingPixels(grabImage(ok), grabImage(&reference)), 0);
    EXPECT_NE(differingPixels(grabImage(ok), owner), 0);

    // Dropping the style's look keeps the button style; dropping DropDown
    // under the style's look makes it a plain push button.
    ok->SetDropDown(false);
    EXPECT_FALSE(ok->SplitButtonStyle());
    // Like the reference this is a local with the dialog as parent; it is destroyed before the
    // fixture's dialog, which therefore does not delete it again.
    QPushButton plain(dialog.get());
    plain.setAutoDefault(false);
    plain.setFocusPolicy(Qt::NoFocus);
    plain.setText(ok->text());
    plain.setGeometry(ok->geometry());
    plain.show();
    EXPECT_EQ(differingPixels(grabImage(ok), grabImage(&plain)), 0);
}

TEST_F(PushButtonGui, LeftTextMovesNothing)
{
    showActive(dialog.get());
    const QImage before = grabImage(ok);
    // The setting can be read back, but the picture must stay the same to the pixel.
    ok->SetLeftText(true);
    EXPECT_TRUE(ok->LeftText());
    EXPECT_EQ(differingPixels(grabImage(ok), before), 0);
}
