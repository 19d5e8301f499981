/*
 * Drives the combo box classes with real key and mouse events and checks the resulting index,
 * value, callback counts and painted pixels. Boxes live in one window per test; choose() picks an
 * item through the open list, and editPart() grabs the edit area, whose pixels are then compared
 * or counted. Pixel positions in the tests are therefore relative to the top left of EditRect(),
 * not to the box. Steps within a test build on each other: item counts, selection and counters
 * carry over, so a step inserted or moved changes the numbers expected after it.
 */
#include "wzcommon/controls/wzComboBoxes.h"

#include "platform/rtl/Exceptions.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <memory>

using namespace tabulix;
using namespace tabulix::test;

namespace {

class ComboBoxGui : public GuiTest {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->setGeometry(100, 100, 320, 120);
    }

    // Makes a box of the given class as a child of the window, which deletes it. The box is
    // focused only after the window is shown and active, and the events are processed so that the
    // focus has arrived before a test sends keys.
    template <class Box> Box *place(int width = 200)
    {
        auto *box = new Box(window.get());
        box->setGeometry(20, 20, width, 24);
        showActive(window.get());
        box->setFocus();
        QApplication::processEvents();
        return box;
    }

    // Chooses an item with the mouse in the open list, as a user does.
    static void choose(QComboBox *box, int index)
    {
        box->showPopup();
        QAbstractItemView *view = box->view();
        // The opened list has to be laid out before visualRect() can tell where the item lies.
        QApplication::processEvents();
        const QPoint at = view->visualRect(view->model()->index(index, 0)).center();
        // An item view takes its mouse input through the viewport, and visualRect() is in viewport
        // coordinates, so the click goes there and not to the view itself.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }

    // The edit part as painted while the box has no focus.
    static QImage editPart(TwzOwnerDrawCombo *box)
    {
        // Takes the focus away for good, so that no focus marking mixes with the counted pixels. A
        // test that sends keys to the box afterwards must focus it again.
        box->clearFocus();
        return grabImage(box).copy(box->EditRect());
    }

    std::unique_ptr<QWidget> window;
};

// Pixels of text and outlines: dark in every channel, whatever the smoothing.
int darkPixels(const QImage &image, const QRect &rect)
{
    int dark = 0;
    const QRect area = rect.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            dark += qRed(pixel) < 100 && qGreen(pixel) < 100 && qBlue(pixel) < 100;
        }
    }
    return dark;
}

} // namespace

TEST_F(ComboBoxGui, ReadOnlyBoxDropsTypingAndRightClicksButNotNavigation)
{
    auto *box = place<TWZCombobox>();
    box->SetStyle(csDropDownList);
    box->addItems({QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")});
    box->setCurrentIndex(0);
    box->SetReadOnly(true);

    // In a writable box this key would jump to "gamma", as the same key does further down, so an
    // index still at 0 shows that it was dropped.
    QTest::keyClick(box, Qt::Key_G);
    EXPECT_EQ(box->currentIndex(), 0) << "typed characters are dropped";
    QTest::keyClick(box, Qt::Key_End);
    EXPECT_EQ(box->currentIndex(), 2);
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(box->currentIndex(), 1);
    QTest::keyClick(box, Qt::Key_Home);
    EXPECT_EQ(box->currentIndex(), 0);
    // Alt with Down is the key that opens the list, unlike the plain arrows, which still move the
    // selection in a read-only box.
    QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
    EXPECT_FALSE(box->view()->isVisible()) << "a system key is dropped";

    QTest::mouseClick(box, Qt::RightButton, {}, QPoint(20, 12));
    EXPECT_FALSE(box->view()->isVisible()) << "right clicks are dropped";
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(20, 12));
    EXPECT_TRUE(box->view()->isVisible()) << "left clicks still open the list";
    box->hidePopup();

    box->SetReadOnly(false);
    QTest::keyClick(box, Qt::Key_G);
    EXPECT_EQ(box->currentIndex(), 2) << "typing picks again once writable";
    QTest::mouseClick(box, Qt::RightButton, {}, QPoint(20, 12));
    box->hidePopup();

    // An editable read-only box keeps its text but lets it be copied.
    auto *edit = new TWZCombobox(window.get());
    edit->setGeometry(20, 60, 200, 24);
    edit->SetStyle(csDropDown);
    edit->setEditText(QStringLiteral("kept"));
    edit->SetReadOnly(true);
    edit->show();
    edit->lineEdit()->setFocus();
    // With the whole text selected, a single accepted character or Delete would wipe out "kept",
    // and Ctrl+C has something to copy.
    edit->lineEdit()->selectAll();
    int menus = 0;
    // Under this policy the line edit emits a signal instead of opening its own menu, so a context
    // menu request that gets through can be counted.
    edit->lineEdit()->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(edit->lineEdit(), &QWidget::customContextMenuRequested, [&] { ++menus; });
    QTest::keyClicks(edit->lineEdit(), QStringLiteral("xy"));
    QTest::keyClick(edit->lineEdit(), Qt::Key_Delete);
    EXPECT_EQ(edit->currentText(), QStringLiteral("kept"));
    // Cleared first, so that "kept" can only come from the Ctrl+C that follows.
    QApplication::clipboard()->clear();
    QTest::keyClick(edit->lineEdit(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
    // The same event is sent twice: it must be swallowed while the box is read-only and reach the
    // line edit once it is writable, which takes the count from 0 to 1.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), edit->lineEdit()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit->lineEdit(), &menu);
    EXPECT_EQ(menus, 0);
    edit->SetReadOnly(false);
    QApplication::sendEvent(edit->lineEdit(), &menu);
    EXPECT_EQ(menus, 1);
}

TEST_F(ComboBoxGui, InfoTextNewTextAndReadOnlyColour)
{
    auto *box = place<TWZCombobox>();
    box->SetStyle(csOwnerDrawFixed);
    box->addItems({QStringLiteral("first"), QStringLiteral("second")});
    // The prompt stands in for a missing selection, so the box must have no current item before it
    // is grabbed.
    box->setCurrentIndex(-1);
    box->SetInfoText(QStringLiteral("Choose a database"));
    const QRgb red = rgbOf(clRed);

    QImage prompt = editPart(box);
    keepArtefact(grabImage(box), QStringLiteral("combobox"), QStringLiteral("info-text"));
    EXPECT_GT(countPixels(prompt, prompt.rect(), red), 20) << "the prompt is written in red";
    box->SetInfoTextColor(clBlue);
    prompt = editPart(box);
    EXPECT_EQ(countPixels(prompt, prompt.rect(), red), 0);
    EXPECT_GT(countPixels(prompt, prompt.rect(), rgbOf(clBlue)), 20);
    // Back to red, because the checks below look for the prompt by counting red pixels and would
    // pass for no reason if it were still blue.
    box->SetInfoTextColor(clRed);

    int changes = 0;
    box->OnChange = [&](QObject *) { ++changes; };
    choose(box, 1);
    EXPECT_EQ(box->currentIndex(), 1);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(box->Modified());
    const QImage chosen = editPart(box);
    EXPECT_EQ(countPixels(chosen, chosen.rect(), red), 0) << "an item replaces the prompt";

    // A value that is not an item shows in place of the prompt until the
    // text becomes one of the items.
    box->SetNewText(QStringLiteral("elsewhere"));
    EXPECT_EQ(box->currentIndex(), -1);
    const QImage newText = editPart(box);
    keepArtefact(grabImage(box), QStringLiteral("combobox"), QStringLiteral("new-text"));
    EXPECT_EQ(countPixels(newText, newText.rect(), red), 0);
    EXPECT_GT(darkPixels(newText, newText.rect()), 20);
    // Choosing "first" does not clear the stored text, since "elsewhere" is not in the list. Once
    // it has been added as item 2, choosing it makes the text an ordinary item and NewText()
    // becomes empty.
    choose(box, 0);
    EXPECT_EQ(box->NewText(), QStringLiteral("elsewhere")) << "not an item yet";
    box->addItem(QStringLiteral("elsewhere"));
    choose(box, 2);
    EXPECT_TRUE(box->NewText().isEmpty());

    // The read-only colour comes and goes with the mode.
    box->SetColor(clWindow);
    box->SetReadOnlyColor(clBtnFace);
    EXPECT_EQ(box->Color(), clWindow) << "only while read-only";
    box->SetReadOnly(true);
    EXPECT_EQ(box->Color(), clBtnFace);
    // Selection, new text and prompt are emptied so that the middle pixel of the edit part shows
    // bare background and not a letter.
    box->setCurrentIndex(-1);
    box->SetNewText(QString());
    box->SetInfoText(QString());
    QImage face = editPart(box);
    EXPECT_EQ(pixelColor(face, face.width() / 2, face.height() / 2), ColorToRGB(clBtnFace));
    box->SetReadOnly(false);
    EXPECT_EQ(box->Color(), clWindow);
    face = editPart(box);
    EXPECT_EQ(pixelColor(face, face.width() / 2, face.height() / 2), ColorToRGB(clWindow));
}

TEST_F(ComboBoxGui, ColourPickerEntriesAndWebColours)
{
    auto *box = place<TWZColorCombobox>();
    box->SetUserDefinedActionText(QStringLiteral("More colours..."));
    box->SetBlankColorText(QStringLiteral("Default"));
    const QStringList fixed = {"#000000", "#800000", "#008000", "#808000", "#000080", "#800080",
                               "#008080", "#808080", "#C0C0C0", "#FF0000", "#00FF00", "#FFFF00",
                               "#0000FF", "#FF00FF", "#00FFFF", "#FFFFFF", "#FFFFDD", "#CCCCBB",
                               "#F0FFF0", "#FFDDFF", "#BBFFFF", "#FFFFC0", "#C0DCC0", "#C0DCFF"};
    // One blank entry, 24 fixed colours and the action entry make 26. A fixed colour therefore
    // sits one place after its index in the list above: "#FF0000" is fixed[9] and item 10.
    ASSERT_EQ(box->count(), 26);
    EXPECT_EQ(box->itemText(0), QStringLiteral("Default"));
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(box->itemText(i + 1), fixed[i]) << i;
    EXPECT_EQ(box->itemText(25), QStringLiteral("More colours..."));
    EXPECT_EQ(box->currentIndex(), 0) << "a new box has no colour";

    int clicks = 0;
    int actions = 0;
    box->OnClick = [&](QObject *) { ++clicks; };
    box->OnUserDefinedAction = [&](QObject *) { ++actions; };

    // A colour outside the fixed list gets a single extra place at index 25, which pushes the
    // action entry to 26. The next such colour takes over that place, so the count stays at 27,
    // and blanks around the text are ignored.
    box->SetWebColorValue(QStringLiteral("#123456"));
    ASSERT_EQ(box->count(), 27);
    EXPECT_EQ(box->itemText(25), QStringLiteral("#123456")) << "before the action entry";
    EXPECT_EQ(box->currentIndex(), 25);
    EXPECT_EQ(box->GetWebColorValue(), QStringLiteral("#123456"));
    box->SetWebColorValue(QStringLiteral(" #A0B0C0 "));
    ASSERT_EQ(box->count(), 27) << "the extra colour is replaced";
    EXPECT_EQ(box->itemText(25), QStringLiteral("#A0B0C0"));
    EXPECT_EQ(box->itemText(26), QStringLiteral("More colours..."));

    box->SetWebColorValue(QString());
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_EQ(box->GetWebColorValue(), QString());
    // Set back to 0 because the earlier changes of colour may have counted as clicks; the next one
    // must add exactly one.
    clicks = 0;
    box->SetWebColorValue(QStringLiteral("#FF0000"));
    EXPECT_EQ(box->currentIndex(), 10);
    EXPECT_EQ(box->ColorValue(), clRed);
    EXPECT_EQ(clicks, 1);
    box->SetWebColorValue(QStringLiteral("#12"));
    EXPECT_EQ(box->currentIndex(), 0) << "too short is no colour";
    // This text has the full seven characters but no hex digits, so it raises an error, while the
    // short "#12" above falls back to the blank entry.
    EXPECT_THROW(box->SetWebColorValue(QStringLiteral("#GGHHII")), EConvertError);

    // The action entry asks for a colour and keeps the one there was.
    box->SetWebColorValue(QStringLiteral("#008000"));
    // The last item is the action entry, at 26. Choosing it calls the handler once and puts the
    // selection back on item 3, the "#008000" set just before.
    choose(box, box->count() - 1);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(box->currentIndex(), 3);
    EXPECT_EQ(box->ColorValue(), clGreen);
    choose(box, 13);
    EXPECT_EQ(box->ColorValue(), clBlue);
    EXPECT_EQ(actions, 1);

    box->SetUserDefinedActionText(QStringLiteral("Other..."));
    EXPECT_EQ(box->itemText(box->count() - 1), QStringLiteral("Other..."));
    EXPECT_EQ(box->count(), 27);
    // Removing the action entry leaves the extra colour last at index 25. Code that treats the
    // last item as the action has to check that there is one, or this colour could not be
    // selected.
    box->SetUserDefinedActionText(QString());
    EXPECT_EQ(box->count(), 26) << "no text, no action entry";
    EXPECT_EQ(box->itemText(25), QStringLiteral("#A0B0C0"));
    box->SetWebColorValue(QStringLiteral("#A0B0C0"));
    EXPECT_EQ(box->currentIndex(), 25) << "the last item is an ordinary colour now";
    box->SetWebColorValue(QStringLiteral("#010203"));
    EXPECT_EQ(box->count(), 26) << "and an extra colour adds no empty entry";
    box->SetUserDefinedActionText(QStringLiteral("Pick..."));
    EXPECT_EQ(box->count(), 27);
    EXPECT_EQ(box->itemText(26), QStringLiteral("Pick..."));
}

TEST_F(ComboBoxGui, ColourPickerSwatchesAndNames)
{
    auto *box = place<TWZColorCombobox>(160);
    box->SetPictureWidth(20);
    box->SetWebColorValue(QStringLiteral("#FF0000"));
    const QImage face = editPart(box);
    keepArtefact(grabImage(box), QStringLiteral("combobox"), QStringLiteral("colour-picker"));
    const int midY = face.height() / 2;
    const QRgb red = rgbOf(clRed);
    // The swatch spans left + 2 to left + 2 + PictureWidth, its edge in the
    // window text colour; the name starts 8 pixels after the swatch's width.
    EXPECT_EQ(pixelColor(face, 2, midY), ColorToRGB(clBlack));
    // With a PictureWidth of 20 the swatch takes columns 2 to 21, so its edges are at 2 and 21 and
    // the colour fills 3 to 20.
    EXPECT_EQ(pixelColor(face, 3, midY), clRed);
    EXPECT_EQ(pixelColor(face, 20, midY), clRed);
    EXPECT_EQ(pixelColor(face, 21, midY), ColorToRGB(clBlack));
    EXPECT_EQ(pixelColor(face, 23, midY), ColorToRGB(clWindow));
    // The swatch's dark edge falls in both ranges, so equal counts mean that columns 23 to 27 hold
    // no dark pixel. The name begins at 20 + 8 = 28.
    EXPECT_EQ(darkPixels(face, QRect(0, 0, 28, face.height())),
              darkPixels(face, QRect(0, 0, 23, face.height())))
        << "nothing written between the swatch and the name";
    EXPECT_GT(darkPixels(face, QRect(28, 0, 60, face.height())), 10);
    EXPECT_EQ(countPixels(face, QRect(23, 0, face.width() - 23, face.height()), red), 0);

    // The blank entry has no swatch; its text starts at left + 4.
    box->SetBlankColorText(QStringLiteral("None"));
    box->SetWebColorValue(QString());
    const QImage blank = editPart(box);
    EXPECT_EQ(darkPixels(blank, QRect(0, 0, 4, blank.height())), 0);
    EXPECT_GT(darkPixels(blank, QRect(4, 0, 30, blank.height())), 5);

    box->showPopup();
    QApplication::processEvents();
    keepArtefact(grabImage(box->view()), QStringLiteral("combobox"), QStringLiteral("colour-picker-list"));
    box->hidePopup();
}

TEST_F(ComboBoxGui, ColourComboDefaultChoicesAndTypedColours)
{
    auto *combo = new TWZColorCombo(window.get());
    combo->SetDefaultColor(clWindow);
    combo->SetHasDefault(true);
    combo->setGeometry(20, 20, 160, 24);
    showActive(window.get());
    ASSERT_EQ(combo->count(), 25);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Default"));
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(combo->ColorValue(), clWindow);
    EXPECT_EQ(combo->itemText(24), QStringLiteral("Pastel 8"));

    int changes = 0;
    combo->OnChange = [&](QObject *) { ++changes; };
    choose(combo, 10);
    EXPECT_EQ(combo->itemText(10), QStringLiteral("Red"));
    EXPECT_EQ(changes, 1);
    // A TColor keeps red in its lowest byte, so 0x0000FF is red here, the reverse of the web
    // notation "#FF0000".
    EXPECT_EQ(combo->ColorValue(), TColor(0x0000FF));

    changes = 0;
    // A colour that matches no item clears the selection but stays as the value, and it counts as
    // one change even though it is set by code.
    combo->SetColorValue(RGB(1, 2, 3));
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(combo->ColorValue(), RGB(1, 2, 3)) << "kept without an item";
    EXPECT_EQ(changes, 1);
    combo->SetColorValue(clNavy);
    EXPECT_EQ(combo->itemText(combo->currentIndex()), QStringLiteral("Navy"));

    // Dropping the default entry moves the other items up by one, so the selection is checked by
    // its text and not by its index.
    combo->SetHasDefault(false);
    EXPECT_EQ(combo->count(), 24);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Black"));
    EXPECT_EQ(combo->itemText(combo->currentIndex()), QStringLiteral("Navy"));

    // The swatch spans left + 2 to left + 24; names start at left + 28.
    const QImage face = editPart(combo);
    keepArtefact(grabImage(combo), QStringLiteral("combobox"), QStringLiteral("colour-combo"));
    const int midY = face.height() / 2;
    EXPECT_EQ(pixelColor(face, 2, midY), ColorToRGB(clWindowText));
    EXPECT_EQ(pixelColor(face, 10, midY), clNavy);
    EXPECT_EQ(pixelColor(face, 23, midY), ColorToRGB(clWindowText));
    EXPECT_EQ(pixelColor(face, 25, midY), ColorToRGB(clWindow));
    EXPECT_EQ(darkPixels(face, QRect(24, 0, 4, face.height())), 0);
    EXPECT_GT(darkPixels(face, QRect(28, 0, 40, face.height())), 10);

    // Typed colours in an editable box.
    combo->SetStyle(csDropDown);
    struct Typed {
        const char *text;
        TColor color;
    };
    // Names are taken in either case, "$" starts a hex number and bare digits are decimal. "$FF"
    // and "255" are the same number, 255, which is red because red is the lowest byte.
    for (const Typed &typed : {Typed{"Red", clRed}, Typed{"$FF", clRed}, Typed{"255", clRed}, Typed{"lime", clLime}}) {
        combo->setCurrentIndex(-1);
        combo->lineEdit()->clear();
        QTest::keyClicks(combo->lineEdit(), QString::fromLatin1(typed.text));
        EXPECT_EQ(combo->ColorValue(), typed.color) << typed.text;
    }
    // With red 1, green 2 and blue 3 the number is 0x00030201, so the text shows the bytes in the
    // order blue, green, red.
    combo->SetColorValue(RGB(1, 2, 3));
    EXPECT_EQ(combo->currentText(), QStringLiteral("$00030201")) << "the colour's own name";
    combo->SetColorValue(clSkyBlue);
    EXPECT_EQ(combo->currentText(), QStringLiteral("SkyBlue"));
}

TEST_F(ComboBoxGui, ItemHeightFollowsTheFont)
{
    auto *combo = place<TWZCombo>();
    combo->addItems({QStringLiteral("one"), QStringLiteral("two")});
    EXPECT_EQ(combo->ItemHeight(), QFontMetrics(combo->font()).height() + 1);
    QFont big = combo->font();
    big.setPixelSize(30);
    combo->setFont(big);
    EXPECT_EQ(combo->ItemHeight(), QFontMetrics(big).height() + 1);
    QFont tiny = combo->font();
    // A font this small would give a row of only a few pixels, so the height stops at 9 instead of
    // following the font. The open list must use the same height for its rows.
    tiny.setPixelSize(2);
    combo->setFont(tiny);
    EXPECT_EQ(combo->ItemHeight(), 9);
    combo->showPopup();
    QApplication::processEvents();
    EXPECT_EQ(combo->view()->visualRect(combo->view()->model()->index(1, 0)).height(), 9);
    combo->hidePopup();
}

TEST_F(ComboBoxGui, FontComboListsTheFacesOnceAndReportsRealChanges)
{
    // The expected faces come from fontconfig's own tool, independent of the box. It may print
    // several names for a family, separated by commas, and repeat a family for its styles, so the
    // first name is taken and duplicates are dropped.
    const ProgramRun fcList =
        runWithTimeLimit(QStringLiteral("fc-list"), {QStringLiteral(":lang=en"), QStringLiteral("family")}, 30000);
    ASSERT_TRUE(fcList.finished);
    QStringList expected;
    for (const QString &line : QString::fromUtf8(fcList.out).split(QLatin1Char('\n'))) {
        const QString family = line.section(QLatin1Char(','), 0, 0).trimmed();
        if (!family.isEmpty() && !expected.contains(family))
            expected << family;
    }
    // With an empty list the loop over the expected faces would check nothing and still pass.
    ASSERT_FALSE(expected.isEmpty());

    auto *combo = place<TWZFontCombo>();
    QStringList listed;
    for (int i = 0; i < combo->count(); ++i)
        listed << combo->itemText(i);
    // The box may list more faces than the tool names, but each expected one must appear exactly
    // once.
    for (const QString &family : expected)
        EXPECT_EQ(listed.count(family), 1) << family.toStdString();
    QStringList sorted = listed;
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(listed, sorted);
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(combo->FontType(), -1);

    int changes = 0;
    combo->OnChange = [&](QObject *) { ++changes; };
    combo->SetFontName(QStringLiteral("Liberation Sans"));
    ASSERT_GE(combo->currentIndex(), 0);
    EXPECT_EQ(combo->FontName(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(combo->FontType(), TRUETYPE_FONTTYPE);
    EXPECT_EQ(changes, 0) << "setting the name is no change of the user";
    // The selection and the stored name part here: the index goes to -1 while FontName() still
    // gives the last face that was found.
    combo->SetFontName(QStringLiteral("No Such Face"));
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(combo->FontName(), QStringLiteral("Liberation Sans")) << "an absent name keeps the stored one";

    const int serif = combo->findText(QStringLiteral("Liberation Serif"));
    ASSERT_GE(serif, 0);
    choose(combo, serif);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(combo->FontName(), QStringLiteral("Liberation Serif"));
    // OnChange depends on the name being different, not on an item being chosen, so the count
    // stays at 1.
    choose(combo, serif);
    EXPECT_EQ(changes, 1) << "the same face again is no change";

    // Scalable faces carry the mark at (left + 3, top + 2); names start at left + 20.
    const QImage face = editPart(combo);
    keepArtefact(grabImage(combo), QStringLiteral("combobox"), QStringLiteral("font-combo"));
    const QImage mark = LoadResourceBitmap(QStringLiteral("TT"));
    ASSERT_FALSE(mark.isNull());
    // One pixel is enough to place the mark: its top left corner must show up at (3, 2) of the
    // edit part. Columns 18 and 19 then have to be free of dark pixels before the name.
    EXPECT_EQ(pixelColor(face, 3, 2), QColorToColor(mark.pixelColor(0, 0)));
    EXPECT_EQ(darkPixels(face, QRect(18, 0, 2, face.height())), 0);
    EXPECT_GT(darkPixels(face, QRect(20, 0, 60, face.height())), 10);
}
