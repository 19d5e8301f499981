/*
 * Drives the list box through real key, mouse, tooltip and drop events and checks its selection,
 * painted pixels, clipboard text and callbacks. Each test starts from a fresh active window whose
 * list holds the same twelve names, so the indexes used are positions in that array. Filtering
 * replaces the items shown, and the tests follow how the selection and the attached objects move
 * between the filtered and the full list. Focus and the search editor's removal depend on events
 * being processed, so the order of those calls matters.
 */
#include "wzcommon/controls/wzListBox.h"

#include "tests/support/GuiTestSupport.h"
#include "wzcommon/controls/wzHints.h"
#include "wzcommon/foundation/wzGraphicUtils.h"

#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QMimeData>
#include <QTest>

#include <memory>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// The order is part of the tests: DB2 is 1, Informix 3, Interbase 4, SQL Server 10 and SQLite, the
// last, 11. Inserting a name means adjusting those numbers.
const QStringList kDatabaseKinds = {
    QStringLiteral("Advantage Database Server"), QStringLiteral("DB2"), QStringLiteral("Firebird"),
    QStringLiteral("Informix"), QStringLiteral("Interbase"), QStringLiteral("Microsoft Access"),
    QStringLiteral("MySQL"), QStringLiteral("Oracle"), QStringLiteral("PostgreSQL"),
    QStringLiteral("SQL Anywhere"), QStringLiteral("SQL Server"), QStringLiteral("SQLite")};

class ListBoxGui : public GuiTest {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->setGeometry(100, 100, 300, 260);
        // The window is the parent and deletes the list, so the fixture keeps only a plain pointer
        // to it.
        list = new TWZListBox(window.get());
        list->setGeometry(10, 10, 200, 200);
        list->Items().AddStrings(kDatabaseKinds);
        showActive(window.get());
        list->setFocus();
        // Lets the pending focus and show events run before a test sends its first key.
        QApplication::processEvents();
    }

    QStringList shown() const
    {
        // Reads the widget's own rows instead of Items(), so the comparison covers what the user
        // sees.
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }

    std::unique_ptr<QWidget> window;
    TWZListBox *list = nullptr;
};

} // namespace

TEST_F(ListBoxGui, TypingOpensTheSearchEditorAndCompletesFromTheItems)
{
    list->SetDirectSearch(true);
    int clicks = 0;
    list->OnClick = [&](QObject *) { ++clicks; };
    QTest::keyClick(list, Qt::Key_S);
    ASSERT_TRUE(list->EditorVisible());
    TSearchEdit *editor = list->Editor();
    EXPECT_EQ(editor->text(), QStringLiteral("sql anywhere")) << "the first item beginning with s, lower-cased";
    // The completed part is selected with the cursor in front of it, so the next typed letter
    // replaces it: after "s" the selection is "ql anywhere".
    EXPECT_EQ(editor->selectedText(), QStringLiteral("ql anywhere"));
    EXPECT_EQ(editor->cursorPosition(), 1);
    EXPECT_EQ(editor->geometry().top(), list->viewport()->geometry().top()) << "over the top rows";
    keepArtefact(grabImage(list), QStringLiteral("listbox"), QStringLiteral("search-editor"));

    // Backspace never completes; Escape hides the editor and the list has the focus again.
    QTest::keyClick(editor, Qt::Key_Backspace);
    // The first Backspace removes only the selected completion, the second the typed letter
    // itself.
    EXPECT_EQ(editor->text(), QStringLiteral("s"));
    QTest::keyClick(editor, Qt::Key_Backspace);
    EXPECT_EQ(editor->text(), QString());
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(list->hasFocus());
    // The old pointer is used for the last time before this call. Once the events have run
    // Editor() returns null, so the next block has to fetch the editor again.
    QApplication::processEvents();
    EXPECT_FALSE(list->EditorVisible());
    EXPECT_EQ(list->Editor(), nullptr);

    // The whole text of an item that is not selected selects the whole text.
    QTest::keyClick(list, Qt::Key_D);
    editor = list->Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("db2"));
    // "b" replaces the selected "b2", leaving "db". That is shorter than the "db2" that stood
    // there, so nothing is completed; typing "2" then makes the text grow again.
    QTest::keyClick(editor, Qt::Key_B);
    EXPECT_EQ(editor->text(), QStringLiteral("db")) << "shorter than before: no completion";
    QTest::keyClick(editor, Qt::Key_2);
    EXPECT_EQ(editor->text(), QStringLiteral("db2"));
    EXPECT_EQ(editor->selectedText(), QStringLiteral("db2"));

    // Enter selects the first item beginning with the text, clicks and hides the editor.
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(list->ItemIndex(), 1);
    // The counter has run since the start of the test, so a total of 1 also shows that typing and
    // Escape raised no click.
    EXPECT_EQ(clicks, 1);
    QApplication::processEvents();
    EXPECT_FALSE(list->EditorVisible());

    // A blank and a key with Ctrl reach the list, not a new editor.
    QTest::keyClick(list, Qt::Key_Space);
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(list->EditorVisible());
}

TEST_F(ListBoxGui, FiltersAreCaseSensitiveAndAlwaysApplyToTheFullList)
{
    int changes = 0;
    list->OnChange = [&](QObject *) { ++changes; };
    list->SetItemIndex(4);
    EXPECT_EQ(changes, 1);
    list->SetItemIndex(4);
    EXPECT_EQ(changes, 1) << "only a new index is a change";

    struct Step {
        const char *filter;
        QStringList items;
    };
    // The middle filter leaves the list empty. The three matches of the last one can therefore
    // only come from the full list, not from what the previous filter left.
    const Step steps[] = {
        {"*base*", {QStringLiteral("Advantage Database Server"), QStringLiteral("Interbase")}},
        {"*Base*", {}},
        {"S*", {QStringLiteral("SQL Anywhere"), QStringLiteral("SQL Server"), QStringLiteral("SQLite")}},
    };
    list->SetFilter(QString::fromLatin1(steps[0].filter));
    // Interbase was index 4 in the full list and is the second of the two names that contain
    // "base".
    EXPECT_EQ(list->ItemIndex(), 1) << "the selected item stays selected where it is shown";
    for (const Step &step : steps) {
        list->SetFilter(QString::fromLatin1(step.filter));
        EXPECT_EQ(shown(), step.items) << step.filter;
    }
    // Index 1 under "S*" is SQL Server, which must be found again at index 10 once the filter is
    // gone.
    list->SetItemIndex(1);
    list->SetFilter(QString());
    EXPECT_EQ(shown(), kDatabaseKinds);
    EXPECT_EQ(list->ItemIndex(), 10) << "the item selected before is selected again";
    EXPECT_EQ(list->item(10)->text(), QStringLiteral("SQL Server"));
}

TEST_F(ListBoxGui, AttributeObjectsAreCopiedThroughFiltersAndFreedOnce)
{
    list->Clear();
    // Each call allocates a new object and hands it to the list; the test deletes none of them
    // directly.
    auto attrs = [](const QString &id) {
        auto *a = new TDBObjectAttrs();
        a->ObjectID = id;
        a->ObjectType = 2;
        return a;
    };
    list->Items().AddObject(QStringLiteral("orders"), attrs(QStringLiteral("1")));
    list->Items().AddObject(QStringLiteral("order_lines"), attrs(QStringLiteral("2")));
    // An entry without attributes is included so that a null object has to survive the filtering
    // and come back as null.
    list->Items().AddObject(QStringLiteral("customers"), nullptr);

    list->SetFilter(QStringLiteral("order*"));
    ASSERT_EQ(list->count(), 2);
    // Objects are held as untyped pointers, so the cast is right only because every non-null
    // object added here is a TDBObjectAttrs.
    const auto *first = static_cast<TDBObjectAttrs *>(list->Items().Objects(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->ObjectID, QStringLiteral("1"));
    EXPECT_EQ(first->ObjectType, 2);
    list->SetFilter(QString());
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(static_cast<TDBObjectAttrs *>(list->Items().Objects(1))->ObjectID, QStringLiteral("2"));
    EXPECT_EQ(list->Items().Objects(2), nullptr);

    // A list that owns its objects is left alone; any other has them freed.
    TStringList owning;
    // Setting a deleter makes this list the owner. Its objects go with the list, so freeing them
    // elsewhere as well would delete them twice.
    owning.SetObjectDeleter([](void *object) { delete static_cast<TDBObjectAttrs *>(object); });
    CopyDBObjectAttrsList(list->Items(), owning);
    EXPECT_NE(owning.Objects(0), list->Items().Objects(0)) << "copies, not the same objects";
    FreeDBObjectAttrs(owning);
    EXPECT_NE(owning.Objects(0), nullptr);
    FreeDBObjectAttrs(list->Items());
    // The slot is null after freeing, so a new object can be put there in the next step without
    // losing an old one.
    EXPECT_EQ(list->Items().Objects(0), nullptr);

    // A filter still applied when the list goes frees its own copies.
    list->Items().SetObjects(0, attrs(QStringLiteral("3")));
    list->SetFilter(QStringLiteral("orders"));
    // Runs with the filter still set, and the fixture then destroys the list in that state.
    // Nothing is asserted here; the step passes by running through.
    FreeDBObjectAttrs(list->Items());
}

TEST_F(ListBoxGui, CopyingHoverKeysAndScrolling)
{
    list->SetMultiSelect(true);
    list->item(1)->setSelected(true);
    list->item(3)->setSelected(true);
    QApplication::clipboard()->clear();
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    // With several items selected each line ends in a carriage return and line feed, the last one
    // too.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("DB2\r\nInformix\r\n"));
    list->clearSelection();
    list->item(2)->setSelected(true);
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Firebird")) << "one line is trimmed";

    // Alt+arrows move the hover item; Alt+Down at the last item leaves the key to the list.
    list->SetMultiSelect(false);
    list->SetShowAlterItem(true);
    list->SetItemIndex(0);
    // Index 10 is one before the last item, so the first Alt+Down reaches 11 and the second has
    // nowhere to go.
    list->SetAlterIndex(10);
    QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(list->AlterIndex(), 11);
    QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(list->AlterIndex(), 11);
    QTest::keyClick(list, Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(list->AlterIndex(), 10);
    // Emptied first, so that "Firebird" from the earlier copy cannot be mistaken for a new result.
    QApplication::clipboard()->clear();
    list->ClearSelection();
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("SQL Server")) << "nothing selected: the hover item";

    // The mouse moves the hover item; it is painted in its own colours.
    list->SetItemIndex(0);
    const int row = 2;
    const QPoint over(20, row * list->ItemHeight() + 2);
    QTest::mouseMove(list->viewport(), over);
    // The event is also sent straight to the viewport, so the check does not depend on the window
    // system reporting the cursor move.
    QMouseEvent move(QEvent::MouseMove, over, list->viewport()->mapToGlobal(over), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &move);
    // The row under the mouse counts from the top of the viewport, so the first visible index has
    // to be added.
    EXPECT_EQ(list->AlterIndex(), row + list->TopIndex());
    const QImage face = grabImage(list->viewport());
    keepArtefact(grabImage(list), QStringLiteral("listbox"), QStringLiteral("hover-item"));
    const QRect hover = list->visualItemRect(list->item(list->AlterIndex()));
    EXPECT_EQ(pixelColor(face, hover.right() - 2, hover.center().y()), RGB(220, 230, 250));

    // Scrolling brings the selected item into view.
    list->setGeometry(10, 10, 200, 5 * list->ItemHeight() + 2 * list->frameWidth());
    list->SetTopIndex(0);
    list->SetItemIndex(10);
    // Selecting can scroll the view by itself, so the top is put back to 0 and ScrollToView has
    // something to do.
    list->SetTopIndex(0);
    list->ScrollToView();
    EXPECT_EQ(list->TopIndex(), 10 - list->viewport()->height() / list->ItemHeight());
    list->SetItemIndex(1);
    list->ScrollToView();
    // Item 1 now lies above the visible rows, and in that direction it becomes the top row.
    EXPECT_EQ(list->TopIndex(), 1);
}

TEST_F(ListBoxGui, ItemParametersHintsAndDroppedFiles)
{
    QImage picture(8, 8, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    // The last five parameters are references: whatever the handler leaves untouched keeps the
    // value the list passed in.
    list->OnGetItemParams = [&](QObject *, int index, TOwnerDrawState state, TFont &font, QImage &bmp, int &offset,
                                QString &text, TColor &bkColor) {
        if (state & odReserved1)
            return;
        if (index == 1) {
            text = QStringLiteral("DB2 (changed)");
            bkColor = clYellow;
            font.Color = clBlue;
            offset = 20;
            bmp = picture;
        }
        if (index == 0)
            bkColor = clAqua; // ignored for the selected item
    };
    list->SetItemIndex(0);
    list->clearFocus();
    const QImage face = grabImage(list->viewport());
    keepArtefact(grabImage(list), QStringLiteral("listbox"), QStringLiteral("item-params"));
    const QRect changed = list->visualItemRect(list->item(1));
    EXPECT_EQ(pixelColor(face, changed.right() - 2, changed.top() + 1), clYellow);
    // The picture is centred in the 20-pixel indent.
    EXPECT_EQ(pixelColor(face, changed.left() + 10, changed.center().y()), clRed);
    // The picture is 8 wide in an indent of 20, so it starts at (20 - 8) / 2 = 6 and covers
    // columns 6 to 13. Column 10 is inside it and column 5 just outside.
    EXPECT_EQ(pixelColor(face, changed.left() + 5, changed.center().y()), clYellow);
    EXPECT_EQ(countPixels(face, QRect(changed.left(), changed.top(), 20, changed.height()), rgbOf(clBlue)), 0);
    // Two neighbouring shades of blue are accepted and their counts added, so the text may be
    // painted in either.
    EXPECT_GT(countPixels(face, QRect(changed.left() + 20, changed.top(), 100, changed.height()), rgbOf(clBlue)) +
                  countPixels(face, QRect(changed.left() + 20, changed.top(), 100, changed.height()), qRgb(0, 0, 254)),
              0);
    const QRect selected = list->visualItemRect(list->item(0));
    EXPECT_EQ(pixelColor(face, selected.right() - 2, selected.top() + 1), ColorToRGB(clHighlight));

    // A text wider than the list shows over its item; a narrow one shows none.
    list->Items().Add(QStringLiteral("A very long database kind name that is much wider than this list box"));
    const int wide = list->count() - 1;
    // The new item is below the visible part; it must be scrolled in before its rectangle is used
    // for a mouse position.
    list->scrollToItem(list->item(wide));
    const QRect wideRect = list->visualItemRect(list->item(wide));
    QHelpEvent tip(QEvent::ToolTip, wideRect.center(), list->viewport()->mapToGlobal(wideRect.center()));
    QApplication::sendEvent(list->viewport(), &tip);
    ASSERT_NE(list->HintWindow(), nullptr);
    EXPECT_TRUE(list->HintWindow()->isVisible());
    // The hint starts exactly at the item's top left corner, so it covers the cut-off text.
    EXPECT_EQ(list->HintWindow()->pos(), list->viewport()->mapToGlobal(wideRect.topLeft()));
    const QRect narrowRect = list->visualItemRect(list->item(wide - 1));
    QHelpEvent narrowTip(QEvent::ToolTip, narrowRect.center(), list->viewport()->mapToGlobal(narrowRect.center()));
    QApplication::sendEvent(list->viewport(), &narrowTip);
    // Asked of HintWindow() again: the window is hidden for the narrow item but still exists.
    EXPECT_FALSE(list->HintWindow()->isVisible());

    // Dropped files arrive with their full paths.
    QStringList dropped;
    QPoint droppedAt;
    list->OnDropFiles = [&](QObject *, int x, int y, const QStringList &files) {
        dropped = files;
        droppedAt = QPoint(x, y);
    };
    list->DragAcceptFiles(true);
    // Neither file is created, as only the paths are passed on. This one is 309 characters long,
    // to show that long paths are not shortened.
    const QString longName = QStringLiteral("/tmp/") + QString(300, QLatin1Char('n')) + QStringLiteral(".csv");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a folder/one.csv")), QUrl::fromLocalFile(longName)});
    // As a drag delivers it: entering first, then the drop.
    QDragEnterEvent enter(QPoint(15, 25), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &enter);
    // The test stops here if the drag is refused, since a drop follows only an accepted enter.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(15, 25), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &drop);
    // The order of the files is kept, and the blank in the folder name comes back as a blank, not
    // in its URL-encoded form.
    EXPECT_EQ(dropped, QStringList({QStringLiteral("/tmp/a folder/one.csv"), longName}));
    EXPECT_EQ(droppedAt, QPoint(15, 25));
}
