/*
 * Drives the grid's in-place editor with simulated mouse and key events: its buttons, pick list,
 * caret keys, limits, and secret or refused cells. Tests set the fixture's style and items, which
 * the grid fetches through its events, and then call open() to move to a cell and start editing.
 * Results are read from the editor, the cells and counters. Button pictures are compared pixel by
 * pixel with the same button painted separately.
 */
#include "wzcommon/controls/wzGridEdit.h"
#include "wzcommon/controls/wzStringGrid.h"

#include "platform/os/Clipboard.h"
#include "tests/support/GuiTestSupport.h"
#include "wzcommon/foundation/wzGraphicUtils.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

#include <memory>

using namespace tabulix;
using namespace tabulix::test;

namespace {

class StringGridEditorGui : public GuiTest {
protected:
    // Column 1 holds "cell 1" to "cell 7" in the rows of the same number, each six characters
    // long. The caret and password checks count on that length.
    void SetUp() override
    {
        grid = std::make_unique<TwzStringGrid>();
        grid->resize(420, 260);
        grid->SetColCount(4);
        grid->SetRowCount(8);
        grid->SetDefaultColWidth(100);
        grid->SetOptions(grid->Options() | goEditing);
        for (int r = 1; r < 8; ++r)
            grid->SetCells(1, r, QStringLiteral("cell %1").arg(r));
        // These handlers read the members at the moment of asking, so style and items have to be
        // set before the editor or the list is opened.
        grid->OnGetEditButtonStyle = [this](QObject *, int, int, TInplaceButtonStyle &s) { s = style; };
        grid->OnGetPicklist = [this](QObject *, int, int, QStringList &list) { list = items; };
        grid->OnEditButtonClick = [this](QObject *) { ++buttonClicks; };
    }

    // Shows the grid on the first call, moves to the cell, and then asks for the editor. Pending
    // events are handled before returning, so the caller can measure and grab the editor at once.
    // OnShowEditor may refuse, so check EditorMode() where that matters.
    TwzGridEdit *open(int col = 1, int row = 1)
    {
        if (!grid->isVisible())
            showActive(grid.get());
        grid->SetCol(col);
        grid->SetRow(row);
        grid->ShowEditor();
        QApplication::processEvents();
        return grid->GridEditor();
    }

    // The button as DrawInplaceEditButton paints it on its own.
    static QImage buttonPicture(QSize size, int kind, bool hot, bool pressed, bool enabled)
    {
        // In the comparisons below, kind 0 stands for the arrow and 1 for the dots. The caller
        // passes the size of the button's rectangle, so both pictures have the same dimensions.
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        TCanvas canvas(&image);
        DrawInplaceEditButton(canvas, QRect(QPoint(0, 0), size), kind, hot, pressed, enabled);
        return image;
    }

    std::unique_ptr<TwzStringGrid> grid;
    TInplaceButtonStyle style = ibNone;
    QStringList items;
    int buttonClicks = 0;
};

} // namespace

TEST_F(StringGridEditorGui, ButtonsDrawOpenTheListAndClick)
{
    style = ibAutoEllipsis;
    items = {QStringLiteral("one"), QStringLiteral("two")};
    TwzGridEdit *editor = open();
    ASSERT_NE(editor, nullptr);
    const int w = editor->ButtonWidth();
    EXPECT_EQ(w, QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // The dots sit at the right edge with the arrow next to them. With a button width of 16 and an
    // editor 100 wide, they start at 84 and 68.
    const QRect right = editor->GetButtonRect(false), left = editor->GetButtonRect(true);
    EXPECT_EQ(right, QRect(editor->width() - w, 0, w, editor->height()));
    EXPECT_EQ(left, QRect(editor->width() - 2 * w, 0, w, editor->height()));

    const QImage face = grabImage(editor);
    keepArtefact(face, QStringLiteral("stringgrid"), QStringLiteral("editor-auto-ellipsis"));
    EXPECT_EQ(differingPixels(face.copy(right), buttonPicture(right.size(), 1, false, false, true)), 0) << "dots";
    EXPECT_EQ(differingPixels(face.copy(left), buttonPicture(left.size(), 0, false, false, true)), 0) << "arrow";

    // The dots click on a release over them, not outside.
    QTest::mouseClick(editor, Qt::LeftButton, {}, right.center());
    EXPECT_EQ(buttonClicks, 1);
    EXPECT_FALSE(editor->ListVisible());
    // The pointer moves over the button first because the expected picture is both hot and
    // pressed.
    QTest::mouseMove(editor, right.center());
    QTest::mousePress(editor, Qt::LeftButton, {}, right.center());
    EXPECT_TRUE(editor->Pressed());
    const QImage pressed = grabImage(editor);
    EXPECT_EQ(differingPixels(pressed.copy(right), buttonPicture(right.size(), 1, true, true, true)), 0);
    // Leaving the button with the mouse held down releases it visually, and letting go out there
    // must not count as a click.
    QTest::mouseMove(editor, QPoint(5, 5));
    EXPECT_FALSE(editor->Pressed());
    QTest::mouseRelease(editor, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(buttonClicks, 1);

    // The arrow opens the pick list; a second press closes it unchanged.
    QTest::mousePress(editor, Qt::LeftButton, {}, left.center());
    EXPECT_TRUE(editor->ListVisible());
    EXPECT_TRUE(editor->PickList()->isVisible());
    EXPECT_EQ(editor->PickList()->count(), 2);
    // The press alone opens the list, so the release that follows must not close it again.
    QTest::mouseRelease(editor, Qt::LeftButton, {}, left.center());
    EXPECT_TRUE(editor->ListVisible());
    QTest::mouseClick(editor, Qt::LeftButton, {}, left.center());
    EXPECT_FALSE(editor->ListVisible());
    EXPECT_EQ(editor->text(), QStringLiteral("cell 1"));

    // Double clicks: ignored on a button, a click elsewhere.
    buttonClicks = 0;
    QTest::mouseDClick(editor, Qt::LeftButton, {}, right.center());
    // The count after the first double click is the base, so the next check measures just the one
    // outside the buttons.
    const int afterButton = buttonClicks;
    QTest::mouseDClick(editor, Qt::LeftButton, {}, QPoint(10, editor->height() / 2));
    EXPECT_EQ(buttonClicks, afterButton + 1);
}

TEST_F(StringGridEditorGui, HotButtonAndHint)
{
    style = ibEllipsis;
    grid->SetEditButtonHint(QStringLiteral("Choose a file"));
    TwzGridEdit *editor = open();
    const QRect right = editor->GetButtonRect(false);
    QTest::mouseMove(editor, right.center());
    EXPECT_TRUE(editor->HoverRightButton());
    const QImage hot = grabImage(editor);
    keepArtefact(hot, QStringLiteral("stringgrid"), QStringLiteral("editor-hot-button"));
    EXPECT_EQ(differingPixels(hot.copy(right), buttonPicture(right.size(), 1, true, false, true)), 0);
    // After the pointer has left, no further move arrives to correct the flag, so the leave event
    // itself has to clear it.
    sendLeave(editor);
    EXPECT_FALSE(editor->HoverRightButton());
}

TEST_F(StringGridEditorGui, AltKeysPickAndStoreThroughSetEditText)
{
    style = ibAuto;
    items = {QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")};
    QStringList stored;
    grid->OnSetEditText = [&](QObject *, int, int, const QString &v) { stored << v; };
    int changes = 0;
    grid->OnEditChange = [&](QObject *) { ++changes; };
    TwzGridEdit *editor = open();
    EXPECT_EQ(changes, 0) << "loading the cell is no change";
    QTest::keyClick(editor, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(editor->ListVisible());
    // The cell holds "cell 1", which is not among the items, so the list opens without a current
    // row.
    EXPECT_EQ(editor->PickList()->currentRow(), -1) << "no item equals the text";
    QTest::keyClick(editor, Qt::Key_Down);
    QTest::keyClick(editor, Qt::Key_Down);
    // Alt+Up closes the list and takes the highlighted item. That writes the cell at once, with
    // one OnSetEditText and one OnEditChange.
    QTest::keyClick(editor, Qt::Key_Up, Qt::AltModifier);
    EXPECT_FALSE(editor->ListVisible());
    EXPECT_EQ(grid->Cells(1, 1), editor->text());
    EXPECT_TRUE(items.contains(grid->Cells(1, 1)));
    EXPECT_EQ(stored, QStringList{grid->Cells(1, 1)});
    EXPECT_EQ(changes, 1);

    // The list opens on the item equal to the text; with none selected the
    // cell becomes empty.
    QTest::keyClick(editor, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(editor->PickList()->currentItem()->text(), grid->Cells(1, 1));
    editor->PickList()->clearSelection();
    QTest::keyClick(editor, Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(grid->Cells(1, 1), QString());

    // Escape closes without taking anything; typing changes the editor.
    QTest::keyClick(editor, Qt::Key_Down, Qt::AltModifier);
    // Row 2 is "gamma". Making it current shows that Escape discards even a chosen item.
    editor->PickList()->setCurrentRow(2);
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(editor->ListVisible());
    EXPECT_EQ(grid->Cells(1, 1), QString());
    changes = 0;
    QTest::keyClicks(editor, QStringLiteral("xy"));
    // Typing reports one change for each character.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(grid->Cells(1, 1), QString()) << "the cell takes the text when the edit is committed";
}

TEST_F(StringGridEditorGui, PickListSizeAndPlace)
{
    style = ibAuto;
    for (int i = 0; i < 20; ++i)
        items << QStringLiteral("item %1").arg(i);
    TwzGridEdit *editor = open();
    editor->DropDown();
    TPickListBox *list = editor->PickList();
    ASSERT_TRUE(list->isVisible());
    // Twenty items are cut to eight visible rows. With rows 16 pixels high, the list is 8 * 16 + 4
    // = 132 high.
    EXPECT_EQ(list->height(), 8 * list->ItemHeight() + 4);
    EXPECT_EQ(list->ItemHeight(), std::max(QFontMetrics(list->font()).height() + 1, 9));
    // The list has to scroll here, so it is wider than the editor by a scroll bar. The three-item
    // list below needs none and keeps the editor's width.
    EXPECT_EQ(list->width(), editor->width() + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    EXPECT_EQ(list->pos(), editor->mapToGlobal(QPoint(0, editor->height())));
    editor->CloseUp(false);

    // Near the screen's bottom it opens above the editor.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // This puts the grid's lower edge about 40 pixels below the usable screen. With a screen
    // bottom of 1079 and a height of 260, y becomes 859 and the grid ends near 1119, which leaves
    // no room under row 7.
    grid->move(grid->x(), screen.bottom() - grid->height() + 40);
    QApplication::processEvents();
    grid->SetRow(7);
    grid->ShowEditor();
    // The editor is fetched again, but list still points to the box from the first drop-down. The
    // test therefore relies on the grid showing the same list object each time.
    editor = grid->GridEditor();
    editor->DropDown();
    // The list's lower edge touches the editor's top, so its own height is subtracted.
    EXPECT_EQ(list->pos(), editor->mapToGlobal(QPoint(0, 0)) - QPoint(0, list->height()));
    editor->CloseUp(false);

    // Three items: three rows high, and as wide as the editor.
    items = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    // The items are requested anew at each drop-down, so the shorter list takes effect without
    // reopening the editor.
    editor->DropDown();
    EXPECT_EQ(list->height(), 3 * list->ItemHeight() + 4);
    EXPECT_EQ(list->width(), editor->width());
    const QImage picture = grabImage(list);
    keepArtefact(picture, QStringLiteral("stringgrid"), QStringLiteral("pick-list"));
}

TEST_F(StringGridEditorGui, TypingAheadInThePickList)
{
    style = ibAuto;
    items = {QStringLiteral("apple"), QStringLiteral("banana"), QStringLiteral("Bark"), QStringLiteral("bay")};
    TwzGridEdit *editor = open();
    // A clock set by hand makes the pauses between keys exact, so the test needs no waiting.
    qint64 now = 10000;
    editor->DropDown();
    editor->PickList()->SetClock([&] { return now; });
    QTest::keyClick(editor, Qt::Key_B);
    EXPECT_EQ(editor->PickList()->currentRow(), 1);
    now += 300;
    QTest::keyClick(editor, Qt::Key_A);
    now += 300;
    // The letters add up to "bar", which passes over "banana" and finds "Bark". Pauses of 300 keep
    // the search text going.
    QTest::keyClick(editor, Qt::Key_R);
    EXPECT_EQ(editor->PickList()->currentRow(), 2) << "case is ignored";
    EXPECT_EQ(editor->text(), QStringLiteral("cell 1")) << "typing went to the list";
    // After this longer pause the search starts afresh. Had "a" been added to "bar", no item would
    // match; alone it finds "apple" in row 0.
    now += 4001;
    QTest::keyClick(editor, Qt::Key_A);
    EXPECT_EQ(editor->PickList()->SearchText(), QStringLiteral("a"));
    EXPECT_EQ(editor->PickList()->currentRow(), 0);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(editor->ListVisible());
    EXPECT_EQ(grid->Cells(1, 1), QStringLiteral("apple"));
}

TEST_F(StringGridEditorGui, CtrlEnterAndCaretKeys)
{
    style = ibEllipsis;
    TwzGridEdit *editor = open();
    // Ctrl+Enter acts as a click on the dots, without ending the edit or changing the text.
    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(buttonClicks, 1);
    EXPECT_EQ(editor->text(), QStringLiteral("cell 1"));
    EXPECT_TRUE(grid->EditorMode());

    // All six characters are selected before each key. Left goes to 5, one step back from the end,
    // and not to the start of the selection. Right stays at the end.
    const struct {
        Qt::Key key;
        int caret;
    } keys[] = {{Qt::Key_End, 6}, {Qt::Key_Right, 6}, {Qt::Key_Home, 0}, {Qt::Key_Left, 5}};
    for (const auto &k : keys) {
        editor->selectAll();
        QTest::keyClick(editor, k.key);
        EXPECT_FALSE(editor->hasSelectedText()) << k.key;
        EXPECT_EQ(editor->cursorPosition(), k.caret) << k.key;
    }
    // Without the whole text selected the keys move as usual.
    editor->setCursorPosition(3);
    QTest::keyClick(editor, Qt::Key_Left);
    EXPECT_EQ(editor->cursorPosition(), 2);
}

TEST_F(StringGridEditorGui, SecretReadOnlyLimitedAndRefusedCells)
{
    grid->OnGetEditProtected = [](QObject *, int, int row, bool &secret) { secret = row == 2; };
    TwzGridEdit *editor = open(1, 2);
    EXPECT_EQ(editor->echoMode(), QLineEdit::Password);
    EXPECT_EQ(editor->displayText(), QStringLiteral("******"));
    // With the text selected, a refusal to copy or cut can come from the secrecy alone and not
    // from a missing selection.
    editor->selectAll();
    setClipboardText(QStringLiteral("before"));
    EXPECT_FALSE(grid->CanCopy());
    EXPECT_FALSE(grid->CanCut());
    grid->CopyToClipboard();
    grid->CutToClipboard();
    EXPECT_EQ(clipboardText(), QStringLiteral("before")) << "the secret stays in the editor";
    EXPECT_EQ(editor->text(), QStringLiteral("cell 2"));
    // The editor is hidden so that the picture shows the cell as the grid itself paints it.
    grid->HideEditor();
    const QImage image = grabImage(grid->viewport());
    keepArtefact(image, QStringLiteral("stringgrid"), QStringLiteral("secret-cell"));
    grid->SetRow(1);
    grid->ShowEditor();
    // The mask must not carry over when the editor moves from a secret cell to an ordinary one.
    EXPECT_EQ(grid->GridEditor()->echoMode(), QLineEdit::Normal);
    grid->HideEditor();

    int limitAsked = 0;
    grid->OnGetEditLimit = [&](QObject *, int &max) {
        ++limitAsked;
        max = 4;
    };
    grid->OnGetEditReadOnly = [](QObject *, int, int row, bool &ro) { ro = row == 3; };
    editor = open(1, 1);
    // The limit is requested once for each opening, not for each key.
    EXPECT_EQ(limitAsked, 1);
    EXPECT_FALSE(editor->isReadOnly());
    editor->clear();
    QTest::keyClicks(editor, QStringLiteral("abcdef"));
    EXPECT_EQ(editor->text(), QStringLiteral("abcd"));
    editor = open(1, 3);
    EXPECT_TRUE(editor->isReadOnly());
    grid->HideEditor();
    grid->SetReadOnly(true);
    limitAsked = 0;
    editor = open(1, 4);
    EXPECT_TRUE(editor->isReadOnly());
    // A read-only grid does not ask for a limit.
    EXPECT_EQ(limitAsked, 0);
    grid->HideEditor();
    grid->SetReadOnly(false);

    grid->OnShowEditor = [](QObject *, int, int row, bool &can) { can = row != 5; };
    open(1, 5);
    EXPECT_FALSE(grid->EditorMode());
    // The refusal applies to row 5 alone, and the next cell opens as usual.
    open(1, 6);
    EXPECT_TRUE(grid->EditorMode());
}

TEST_F(StringGridEditorGui, CellPictureShowsInTheEditorsStrip)
{
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    // The offset reserves a strip 20 pixels wide at the left for the 16 by 16 picture.
    grid->OnGetCellParams = [&](QObject *, int col, int row, TCellParams &p) {
        if (col == 1 && row == 1) {
            p.TextOffset = 20;
            p.Bitmap = red;
        }
    };
    TwzGridEdit *editor = open();
    const QImage face = grabImage(editor);
    keepArtefact(face, QStringLiteral("stringgrid"), QStringLiteral("editor-picture-strip"));
    // The whole picture has 256 red pixels. Asking for more than 100 leaves room for clipping,
    // while the next check allows no red beyond the strip.
    EXPECT_GT(countPixels(face, QRect(0, 0, 20, editor->height()), qRgb(255, 0, 0)), 100);
    EXPECT_EQ(countPixels(face, QRect(20, 0, editor->width() - 20, editor->height()), qRgb(255, 0, 0)), 0);
    // The text must start behind the strip, or it would be drawn over the picture.
    EXPECT_GE(editor->textMargins().left(), 20);
}
