// The designer's edit, template and report commands on the surface's fixture
// report: cut, copy, paste and delete for the objects and the inspector's
// cells, clear all, rebuilding in a style, loading templates, find, undo and
// redo with the toolbars, and the context menu's editors.

#include "app/designer/Rep.h"
#include "app/designer/RepEditCommands.h"
#include "app/designer/RepTemplateCommands.h"
#include "app/designer/RepTree.h"
#include "app/designer/inspector/Insp.h"
#include "app/preview/FindDialog.h"
#include "app/services/myutils.h"
#include "platform/os/UserPrompt.h"
#include "tests/app/designer/DesignerWindowSupport.h"
#include "wzcommon/controls/wzControlKit.h"
#include "wzcommon/controls/wzDock.h"
#include "wzcommon/controls/wzStringGridEx.h"
#include "wzreport/engine/wzReportDataOptions.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace tabulix::test {
namespace {

// Drives the designer's window through keys, clicks and menu commands, with message boxes answered
// in code. A test installs answers() through a TScopedPromptHandler; the handler appends requests
// to prompts, and messages() picks the message boxes back out. SetUp opens the report for editing
// after the base class has set up, so the tests start on an editable surface.
class CommandsGui : public DesignerWindowTest {
protected:
    void SetUp() override
    {
        DesignerWindowTest::SetUp();
        openForEditing();
    }
    // Answers the message box in turn (Esc's answer when the list is out)
    // and records the questions.
    TPromptHandler answers(QList<int> list)
    {
        // The lambda owns its copy of the list and is mutable because takeFirst uses it up:
        // answers({IDYES, IDYES}) replies Yes twice and then what EscapeAnswer gives for the
        // buttons.
        return [this, list](const TPromptRequest &request) mutable -> std::optional<int> {
            prompts << request;
            // A request that names a Dialog is recorded but cancelled here, before the list is
            // touched, so it takes no answer meant for a message box.
            if (!request.Dialog.isEmpty())
                return IDCANCEL;
            return list.isEmpty() ? EscapeAnswer(request.Buttons) : list.takeFirst();
        };
    }
    QStringList messages() const
    {
        QStringList list;
        // Dialog requests are left out, so an index here can differ from the index of the same
        // request in prompts.
        for (const TPromptRequest &request : prompts)
            if (request.Dialog.isEmpty())
                list << request.Message;
        return list;
    }
    QAction *button(const char *bar, const char *name) const
    {
        return frm->findChild<TwzToolBar *>(QString::fromLatin1(bar))->findChild<QAction *>(QString::fromLatin1(name));
    }
    QAction *popupItem(const char *name) const
    {
        return frm->EditCommands().TemplatePopup()->findChild<QAction *>(QString::fromLatin1(name));
    }
    void focusSurface()
    {
        surface()->setFocus();
        QCoreApplication::processEvents();
    }
    // Opens the surface's context menu by a right click on an object.
    QMenu *rightClickObject(TWZPrintable *object)
    {
        QMenu *menu = frm->EditCommands().TemplatePopup();
        QTest::mouseClick(surface()->viewport(), Qt::RightButton, {}, surface()->ItemRect(object).center());
        EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); })) << "the context menu opens";
        return menu;
    }
    // Clicks an item of the open context menu.
    void clickPopupItem(QMenu *menu, const char *name)
    {
        QAction *item = popupItem(name);
        // These assertions leave this helper, not the calling test, so callers check afterwards
        // that the click had its effect.
        ASSERT_TRUE(menu->isVisible());
        ASSERT_TRUE(item->isVisible() && item->isEnabled()) << name;
        const QPoint at = menu->actionGeometry(item).center();
        QTest::mouseMove(menu, at);
        QTest::mouseClick(menu, Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    }
    // Adds the components of the bands to those of the report itself. The tests compare two such
    // counts, before and after a command, and rely on no absolute number.
    int objectCount() const
    {
        int count = report->ComponentCount();
        for (TWZBand *band : report->Bands)
            count += band->ComponentCount();
        return count;
    }
    QComboBox *sizeCombo() const
    {
        return frm->ToolBar(TToolBarId::Panel2)->findChild<QComboBox *>(QStringLiteral("FSizeCombo"));
    }

    // Collects requests in order across handlers and is not reset by a new one, so a test clears
    // it before counting again.
    QList<TPromptRequest> prompts;
};

// Copy serves the inspector's cell while the inspector has the focus and the
// selected objects on the surface; cut, paste and delete follow.
TEST_F(CommandsGui, ClipboardCommandsServeTheInspectorCellOrTheObjects)
{
    heads[0]->SetText(QStringLiteral("Quantity"));
    select({heads[0]});
    TwzStringGridEx *grid = frm->InspFrm->Grid;
    const int textRow = frm->Inspector->GetRow(TPropertyId::Text);
    ASSERT_GE(textRow, 0);
    grid->setFocus();
    grid->FocusCell(1, textRow, true);
    QCoreApplication::processEvents();
    ASSERT_TRUE(frm->EditCommands().InspectorFocused());
    // A known text goes on the clipboard first, so a copy that does nothing would leave "before"
    // and fail the next check.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().trimmed(), QStringLiteral("Quantity"));
    EXPECT_FALSE(surface()->ClipboardHasObject());
    // The surface's own buttons are for objects only.
    EXPECT_FALSE(button("Panel1", "CopyBtn")->isEnabled());

    focusSurface();
    EXPECT_TRUE(button("Panel1", "CopyBtn")->isEnabled());
    QTest::keyClick(surface()->viewport(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(surface()->ClipboardHasObject());
    EXPECT_TRUE(button("Panel1", "PasteBtn")->isEnabled());
    const int before = objectCount();
    QTest::keyClick(surface()->viewport(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(objectCount(), before + 1);

    // Shift+Del cuts the selection.
    select({heads[1]});
    focusSurface();
    // A QPointer turns null when its object is destroyed, so it proves that the cut removed the
    // label itself. It has to be taken before the key is pressed.
    QPointer<TWZLabel> cut = heads[1];
    QTest::keyClick(surface()->viewport(), Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_TRUE(cut.isNull());
    EXPECT_TRUE(surface()->ClipboardHasObject());
}

TEST_F(CommandsGui, PasteWithoutObjectsSaysSoAndDeleteLeavesBandsAlone)
{
    TScopedPromptHandler handler(answers({}));
    QGuiApplication::clipboard()->setText(QStringLiteral("plain text"));
    focusSurface();
    // trigger() does nothing on a disabled action. Enabling the button by hand makes sure the
    // paste command runs without objects to paste; the command is then expected to disable the
    // button again.
    button("Panel1", "PasteBtn")->setEnabled(true);
    button("Panel1", "PasteBtn")->trigger();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Message, QStringLiteral("There are no objects in clipboard."));
    EXPECT_EQ(prompts[0].Buttons, MB_OK);
    EXPECT_EQ(prompts[0].Icon, 0);
    EXPECT_FALSE(button("Panel1", "PasteBtn")->isEnabled());

    // Only bands: Delete is disabled and Del does nothing.
    surface()->SelectReportObject(report->Bands[bData], false);
    focusSurface();
    EXPECT_FALSE(command("NDelete1")->isEnabled());
    EXPECT_FALSE(button("Panel1", "DelBtn")->isEnabled());
    const QString text = report->AsText();
    QTest::keyClick(surface()->viewport(), Qt::Key_Delete);
    EXPECT_EQ(report->AsText(), text);

    select({texts[2]});
    focusSurface();
    EXPECT_TRUE(command("NDelete1")->isEnabled());
    QPointer<TWZDBText> deleted = texts[2];
    QTest::keyClick(surface()->viewport(), Qt::Key_Delete);
    EXPECT_TRUE(deleted.isNull());

    // Ctrl+A selects every object.
    QTest::keyClick(surface()->viewport(), Qt::Key_A, Qt::ControlModifier);
    // A sample of the objects; texts[2] is missing from it because it was deleted just above.
    for (TWZPrintable *object : QList<TWZPrintable *>{title, heads[0], texts[1], sums[2], shape, pageLabel})
        EXPECT_TRUE(surface()->IsObjectSelected(object)) << object->Name().toStdString();
}

TEST_F(CommandsGui, ClearAllAskedNoChangesNothingAndYesEmptiesTheReportAndItsHistory)
{
    // Setting bold creates an undo step. Without it the history would be empty from the start, and
    // the later check that clearing empties it would prove nothing.
    select({heads[0]});
    QTest::keyClick(surface()->viewport(), Qt::Key_B, Qt::ControlModifier);
    ASSERT_TRUE(report->CanUndo());
    const QString text = report->AsText();
    {
        TScopedPromptHandler handler(answers({IDNO}));
        useCommand("NClearAll");
    }
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Message, QStringLiteral("Do you wish to delete all objects?\n\n(This action will clear the "
                                                 "UNDO buffer and cannot be undone.)"));
    EXPECT_EQ(prompts[0].Buttons, MB_YESNO);
    EXPECT_EQ(prompts[0].Icon, MB_ICONEXCLAMATION);
    EXPECT_EQ(report->AsText(), text);
    EXPECT_TRUE(command("NUndo")->isEnabled());

    {
        TScopedPromptHandler handler(answers({IDYES}));
        useCommand("NClearAll");
    }
    EXPECT_TRUE(report->IsEmpty());
    EXPECT_FALSE(report->CanUndo());
    EXPECT_FALSE(command("NUndo")->isEnabled());
    EXPECT_EQ(frm->TreeFrm->Tree()->currentItem(), frm->TreeFrm->Tree()->topLevelItem(0));
    EXPECT_TRUE(command("NSave1")->isEnabled());
    keep(QStringLiteral("cleared"));
}

// An empty report is built anew from its open dataset, one column per
// field; a report with objects keeps them in the new style.
TEST_F(CommandsGui, RebuildingMakesAnEmptyReportFromItsFieldsAndRestylesAFullOne)
{
    QTemporaryDir data;
    const QString file = data.filePath(QStringLiteral("orders.db"));
    {
        // The inner block destroys db and q before removeDatabase is called; Qt warns that the
        // connection is still in use if such objects are alive then.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rebuild-fixture"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("create table orders (ID integer, CUSTOMER varchar(20), TOTAL real)")));
        ASSERT_TRUE(q.exec(QStringLiteral("insert into orders values (1, 'Ann', 12.5), (2, 'Bob', 7.25)")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("rebuild-fixture"));

    // Restyling keeps the objects and forgets the history.
    select({heads[0]});
    QTest::keyClick(surface()->viewport(), Qt::Key_B, Qt::ControlModifier);
    // The pointers would turn null if restyling made new objects in place of these, so they tell
    // keeping from rebuilding alike ones.
    const QList<QPointer<TWZPrintable>> kept = {title, heads[0], heads[1], texts[0], sums[2], pageLabel};
    {
        TScopedPromptHandler handler(answers({IDNO}));
        useCommand("NGrayed");
    }
    EXPECT_TRUE(report->CanUndo());
    {
        TScopedPromptHandler handler(answers({IDYES}));
        useCommand("NGrayed");
    }
    EXPECT_EQ(prompts[0].Message, QStringLiteral("This action will clear the UNDO buffer and cannot be undone.\nDo "
                                                 "you wish to continue?"));
    for (const QPointer<TWZPrintable> &object : kept)
        EXPECT_FALSE(object.isNull());
    EXPECT_FALSE(report->CanUndo());

    {
        // The first Yes is for NClearAll, the second for a question NClassic may ask, which would
        // otherwise get the Esc answer. The order of the steps matters: the report is emptied, the
        // connection and query are set, the dataset is opened and activated, and then the layout
        // is built from its fields.
        TScopedPromptHandler handler(answers({IDYES, IDYES}));
        useCommand("NClearAll");
        TConnectionAttrs attrs;
        attrs.Initialize(grwFireDAC, ddSQLite, dntFile);
        attrs.SetParamValue(cprDatabase, file);
        TwzReportDataOptions &options = *report->DataOptions();
        options.SetConnectionAttrs(&attrs);
        options.SetDatasetText(QStringLiteral("select * from orders"));
        QString error;
        ASSERT_TRUE(options.OpenDataset(error)) << error.toStdString();
        options.ActivateDataset();
        useCommand("NClassic");
    }
    QStringList shown;
    // The cast gives null for components that are no TWZLabel, which skips them. The three left
    // stand for ID, CUSTOMER and TOTAL; the two rows of the table do not add to the count.
    for (int i = 0; i < report->Bands[bData]->ComponentCount(); ++i)
        if (auto *text = qobject_cast<TWZLabel *>(report->Bands[bData]->Components(i)))
            shown << text->Text();
    EXPECT_EQ(shown.size(), 3);
    // The new layout waits to be saved.
    EXPECT_TRUE(report->Modified());
    EXPECT_TRUE(command("NSave1")->isEnabled());
    EXPECT_GT(frm->TreeFrm->BandNode(6)->childCount(), 0);
    keep(QStringLiteral("rebuilt-classic"));
    // Done while the database file still exists, because the temporary directory is removed when
    // data goes out of scope.
    report->DataOptions()->DeactivateDataset();
}

TEST_F(CommandsGui, LoadingReportsAMissingFileAndCutsTheLoadMessagesTo200Characters)
{
    TScopedPromptHandler handler(answers({}));
    const int objects = objectCount();
    QStringList shownFiles;
    // The hook records the file names passed to it: none for the missing file, one for the broken
    // file even though loading it reports errors.
    frm->Main.ShowTemplateFile = [&](const QString &name) { shownFiles << name; };
    const QString text = report->AsText();
    const QString missing = settingsDir.filePath(QStringLiteral("missing.dtt"));
    frm->TemplateCommands().LoadTemplate(missing);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages()[0], QStringLiteral("File does not exist:\n\"") + missing + QLatin1Char('"'));
    EXPECT_EQ(prompts[0].Icon, MB_ICONSTOP);
    EXPECT_EQ(report->AsText(), text);
    EXPECT_TRUE(shownFiles.isEmpty());

    // Thirty objects of an unknown kind among the loaded ones.
    QString broken = text;
    const QString anchor = QStringLiteral("object Head1: TWZLabel");
    const qsizetype at = broken.indexOf(anchor);
    ASSERT_GT(at, 0);
    // Steps back from the object to the start of its line; the characters in between are the
    // indent, which the inserted lines repeat. With no line break before it, lastIndexOf gives -1
    // and the line starts at 0.
    const qsizetype lineStart = broken.lastIndexOf(QLatin1Char('\n'), at) + 1;
    const QString indent = broken.mid(lineStart, at - lineStart);
    QString ghosts;
    for (int i = 1; i <= 30; ++i)
        ghosts += indent + QStringLiteral("object Ghost%1: TWZNoSuchClass\r\n").arg(i) + indent
                  + QStringLiteral("end\r\n");
    // The unknown objects go in front of Head1, so finding Head1 after the load shows that the
    // reader went on past them.
    broken.insert(lineStart, ghosts);
    const QString file = settingsDir.filePath(QStringLiteral("broken.dtt"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(broken.toUtf8());
    }
    prompts.clear();
    frm->TemplateCommands().LoadTemplate(file);
    ASSERT_EQ(report->LastLoadingErrros().size(), 30);
    ASSERT_EQ(messages().size(), 1);
    const QString message = messages()[0];
    // One "Class TWZNoSuchClass not found" has 30 characters, so thirty of them far exceed the
    // limit. The 200 include the closing three dots.
    EXPECT_EQ(message.size(), 200);
    EXPECT_TRUE(message.startsWith(QStringLiteral("An error occurred while loading template.\nMessage:\n\nClass "
                                                  "TWZNoSuchClass not found")))
        << message.toStdString();
    EXPECT_TRUE(message.endsWith(QStringLiteral("...")));
    EXPECT_EQ(prompts[0].Icon, MB_ICONSTOP);
    // The loadable objects are there, the report unmodified, the list told.
    EXPECT_EQ(objectCount(), objects);
    EXPECT_NE(frm->TreeFrm->FindNodeByName(QStringLiteral("Head1")), nullptr);
    EXPECT_FALSE(report->Modified());
    EXPECT_FALSE(frm->Loading);
    EXPECT_EQ(shownFiles, QStringList{file});
    EXPECT_EQ(frm->TreeFrm->Tree()->currentItem(), frm->TreeFrm->Tree()->topLevelItem(0));
}

TEST_F(CommandsGui, FindNextSelectsTheNextLabelAloneOrSaysTheTextIsMissing)
{
    // Of the texts set here, "Amount", "amount due" and "Total amount" contain the search text
    // when case is ignored; "Price" and "Printed" do not.
    heads[0]->SetText(QStringLiteral("Amount"));
    heads[1]->SetText(QStringLiteral("Price"));
    heads[2]->SetText(QStringLiteral("amount due"));
    pageLabel->SetText(QStringLiteral("Total amount"));
    TWZLabel *footer = make<TWZLabel>(report->Bands[bPageFooter], "Footer", 10, 5, 100, 18);
    footer->SetText(QStringLiteral("Printed"));
    // The footer label was made directly rather than through a command, so the tree is refreshed
    // to hold a node for it.
    frm->UpdateTree();
    TFindDialog dialog(frm.get());
    frm->Main.FindDialog = [&dialog] { return &dialog; };
    dialog.SetFindText(QStringLiteral("amount"));
    dialog.SetDown(true);
    TScopedPromptHandler handler(answers({}));
    // Find closes the replace dialog and shows the find dialog with its
    // direction choice.
    bool replaceHidden = false;
    frm->Main.HideReplaceDialog = [&] { replaceHidden = true; };
    dialog.SetDirectionEnabled(false);
    useCommand("NFind");
    EXPECT_TRUE(replaceHidden);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.DirectionEnabled());

    select({heads[0], heads[1]});
    // NoUpdate moves the current item without touching the tree's selection, so two objects stay
    // selected. The search goes on from there past "Price" to "amount due", and the found label
    // replaces both in the selection.
    frm->TreeFrm->Tree()->setCurrentItem(frm->TreeFrm->GetNodeFromObject(heads[0]), 0, QItemSelectionModel::NoUpdate);
    useCommand("NFindNext");
    EXPECT_EQ(surface()->SelectedObjects(), QList<TWZPrintable *>{heads[2]});
    EXPECT_TRUE(prompts.isEmpty());

    // Match case passes the lower-case texts after the first heading.
    dialog.SetMatchCase(true);
    dialog.SetFindText(QStringLiteral("Amount"));
    // heads[0] contains "Amount" itself, so the message also shows that the search begins after
    // the selected object and does not wrap round to it.
    select({heads[0]});
    useCommand("NFindNext");
    EXPECT_EQ(messages(), QStringList{QStringLiteral("String 'Amount' not found.")});
    EXPECT_EQ(surface()->SelectedObjects(), QList<TWZPrintable *>{heads[0]});
    prompts.clear();

    // Nothing after the page footer's last object.
    dialog.SetMatchCase(false);
    dialog.SetFindText(QStringLiteral("amount"));
    select({footer});
    useCommand("NFindNext");
    ASSERT_EQ(messages(), QStringList{QStringLiteral("String 'amount' not found.")});
    EXPECT_EQ(prompts[0].Icon, MB_ICONINFORMATION);
    EXPECT_EQ(surface()->SelectedObjects(), QList<TWZPrintable *>{footer});
}

// Undo and redo bring the font boxes and the bold button back in line with
// the report, also for the first object of a band.
TEST_F(CommandsGui, UndoAndRedoRefreshTheFontBoxesAndTheBoldButton)
{
    select({heads[0]});
    // Makes sure the label is the first child of its band's node, index 0, which is the case the
    // test is meant to cover.
    ASSERT_EQ(frm->TreeFrm->Tree()->currentItem()->parent()->indexOfChild(frm->TreeFrm->Tree()->currentItem()), 0);
    const QString size = sizeCombo()->currentText();
    const int twelve = sizeCombo()->findText(QStringLiteral("12"));
    // If the size were 12 already, choosing it would change nothing and the undo step counted on
    // below would be missing.
    ASSERT_NE(size, QStringLiteral("12"));
    chooseFromList(sizeCombo(), twelve);
    QTest::keyClick(surface()->viewport(), Qt::Key_B, Qt::ControlModifier);
    QAction *bold = button("Panel2", "BoldBtn");
    ASSERT_TRUE(bold->isChecked());
    EXPECT_TRUE(command("NUndo")->isEnabled());

    // The history holds the size change and then the bold. The first undo takes back the bold and
    // leaves 12 in the box; the second brings the old size back.
    QTest::keyClick(surface()->viewport(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(heads[0]->FontBold());
    EXPECT_FALSE(bold->isChecked());
    EXPECT_EQ(sizeCombo()->currentText(), QStringLiteral("12"));
    EXPECT_TRUE(command("NRedo")->isEnabled());
    QTest::keyClick(surface()->viewport(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(sizeCombo()->currentText(), size);
    EXPECT_EQ(QString::number(heads[0]->FontSize()), size);

    QTest::keyClick(surface()->viewport(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(sizeCombo()->currentText(), QStringLiteral("12"));
    QTest::keyClick(surface()->viewport(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(bold->isChecked());
    EXPECT_FALSE(command("NRedo")->isEnabled());
}

// The context menu names the editor of the one selected object and opens
// it through the inspector.
TEST_F(CommandsGui, ContextMenuOpensTheFontAndTheTextOrExpressionEditors)
{
    QList<ValueRequest> values;
    // The font is asked for as a value request, the other editors as dialogs that land in prompts,
    // so two handlers are needed. This one records the request and answers it.
    ScopedValueRequestHandler valueHandler([&](const ValueRequest &request) -> std::optional<QString> {
        values << request;
        return QString();
    });
    TScopedPromptHandler handler(answers({}));
    struct Case {
        TWZPrintable *object;
        const char *caption;
        const char *dialog;
    };
    const Case cases[] = {{heads[0], "Text...", "PropEdit"}, {sums[0], "Expression...", "ExpressionBuilder"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        select({c.object});
        QMenu *menu = rightClickObject(c.object);
        ASSERT_TRUE(popupItem("NProperty")->isVisible());
        EXPECT_EQ(popupItem("NProperty")->text(), QString::fromLatin1(c.caption));
        EXPECT_TRUE(popupItem("NFont")->isVisible());
        prompts.clear();
        clickPopupItem(menu, "NProperty");
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_EQ(prompts[0].Dialog, QString::fromLatin1(c.dialog));
    }
    select({heads[0]});
    // The argument is evaluated first, so the menu is open by the time clickPopupItem starts.
    clickPopupItem(rightClickObject(heads[0]), "NFont");
    ASSERT_EQ(values.size(), 1);
    EXPECT_EQ(values[0].kind, ValueRequest::Font);

    // A shape has neither; two labels have no font item.
    select({shape});
    QMenu *menu = rightClickObject(shape);
    EXPECT_FALSE(popupItem("NProperty")->isVisible());
    EXPECT_FALSE(popupItem("NFont")->isVisible());
    // The menu must be gone before the next right click, which would otherwise meet an open popup
    // instead of the surface.
    QTest::keyClick(menu, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([menu] { return !menu->isVisible(); }));
    select({heads[0], heads[1]});
    rightClickObject(heads[1]);
    // Two labels must still be selected here; a click that narrowed the selection to heads[1]
    // would make the font item appear.
    ASSERT_EQ(surface()->SelectedObjects().size(), 2) << "a right click keeps the selection";
    EXPECT_FALSE(popupItem("NFont")->isVisible());
    QTest::keyClick(menu, Qt::Key_Escape);
}

} // namespace
} // namespace tabulix::test
