// The designer's context menu (arranging, Properties, the enabled states),
// the Rebuild button's drop-down, and the drawn pictures of the Standard
// toolbar, the menus and the object palette.

#include "app/designer/DesignerDocking.h"
#include "app/designer/Rep.h"
#include "app/designer/RepDockPanel.h"
#include "app/designer/RepEditCommands.h"
#include "app/designer/RepGlyphs.h"
#include "app/designer/RepTree.h"
#include "app/designer/inspector/Insp.h"
#include "app/services/myutils.h"
#include "platform/os/UserPrompt.h"
#include "tests/app/designer/DesignerWindowSupport.h"
#include "wzcommon/controls/wzDock.h"
#include "wzcommon/controls/wzStringGridEx.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tabulix::test {
namespace {

class ContextMenuGui : public DesignerWindowTest {
protected:
    void SetUp() override
    {
        DesignerWindowTest::SetUp();
        openForEditing();
        // Message boxes take the replies in turn, then Esc's answer.
        prompts = std::make_unique<TScopedPromptHandler>([this](const TPromptRequest &request) {
            messages << request.Message;
            return std::optional<int>(replies.isEmpty() ? EscapeAnswer(request.Buttons) : replies.takeFirst());
        });
    }
    void TearDown() override
    {
        prompts.reset();
        DesignerWindowTest::TearDown();
    }
    void focusSurface()
    {
        surface()->setFocus();
        QCoreApplication::processEvents();
    }
    // The menu as the user sees it: the captions of the visible items.
    static QStringList captions(const QMenu *menu)
    {
        QStringList list;
        for (const QAction *action : menu->actions())
            if (action->isVisible() && !action->isSeparator())
                list << action->text();
        return list;
    }
    static QAction *item(const QMenu *menu, const char *name)
    {
        for (QAction *action : menu->actions())
            if (action->objectName() == QLatin1String(name))
                return action;
        ADD_FAILURE() << "the menu has no item " << name;
        return nullptr;
    }
    QMenu *showingPopup() const { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); }
    // The menu key on the surface opens the context menu at the selection.
    QMenu *openByKey()
    {
        focusSurface();
        QTest::keyClick(surface(), Qt::Key_Menu);
        QCoreApplication::processEvents();
        return showingPopup();
    }
    // Clicks an item of a showing menu; an item of the align submenu is
    // reached through the submenu, opened from the keyboard.
    void choose(QMenu *menu, const char *name, const char *submenu = nullptr)
    {
        ASSERT_NE(menu, nullptr);
        if (submenu) {
            QAction *opener = item(menu, submenu);
            ASSERT_NE(opener, nullptr);
            menu->setActiveAction(opener);
            QTest::keyClick(menu, Qt::Key_Right);
            QCoreApplication::processEvents();
            ASSERT_EQ(showingPopup(), opener->menu());
            menu = opener->menu();
        }
        QAction *action = item(menu, name);
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled()) << name;
        const QPoint at = menu->actionGeometry(action).center();
        QTest::mouseMove(menu, at);
        QTest::mouseClick(menu, Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
    void closePopups()
    {
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    }
    QAction *popupItem(const char *name) const { return item(frm->EditCommands().TemplatePopup(), name); }

    std::unique_ptr<TScopedPromptHandler> prompts;
    QList<int> replies;
    QStringList messages;
};

// Right-clicking an object shows the menu with the arranging items after
// the clipboard's; Send to Back and Bring to Front restack the object on
// its band and in the tree.
TEST_F(ContextMenuGui, RightClickShowsTheArrangingItemsAndTheyRestack)
{
    TWZBand *band = report->Bands[bColumnHeader];
    select({heads[2]});
    focusSurface();
    QTest::mouseClick(surface()->viewport(), Qt::RightButton, {}, surface()->ItemRect(heads[2]).center());
    QMenu *menu = showingPopup();
    ASSERT_EQ(menu, frm->EditCommands().TemplatePopup());
    EXPECT_EQ(captions(menu),
              (QStringList{"Cu&t", "&Copy", "&Paste", "&Delete", "Bring to Front", "Send to Back",
                           "Align selected objects by", "&Font...", "Text...", "Properties", "&Save Template"}));
    EXPECT_EQ(captions(item(menu, "NAlign")->menu()),
              (QStringList{"top", "bottom", "left edge", "right edge", "height", "width"}));
    EXPECT_EQ(popupItem("NMovetoTop")->statusTip(), "Bring object to front");
    EXPECT_EQ(popupItem("NMoveToBottom")->statusTip(), "Send object to back");
    // The items carry the pictures of the Alignment toolbar's buttons.
    EXPECT_EQ(popupItem("NMovetoTop")->icon().cacheKey(), frm->Command(TCommandId::FrontBtn)->icon().cacheKey());
    keepArtefact(grabImage(menu), QStringLiteral("designer-window"), QStringLiteral("context-menu"));

    // Restacking makes the objects anew: they are found by name.
    choose(menu, "NMoveToBottom");
    ASSERT_EQ(band->ComponentCount(), 3);
    EXPECT_EQ(band->Components(0)->Name(), "Head3");
    QTreeWidgetItem *bandNode = frm->TreeFrm->BandNode(2);
    EXPECT_EQ(bandNode->child(0)->text(0), "Head3");
    EXPECT_EQ(undoSteps(), 1);

    auto *first = qobject_cast<TWZPrintable *>(band->Components(1));
    ASSERT_EQ(first->Name(), "Head1");
    select({first});
    choose(openByKey(), "NMovetoTop");
    EXPECT_EQ(band->Components(2)->Name(), "Head1");
    EXPECT_EQ(bandNode->child(bandNode->childCount() - 1)->text(0), "Head1");
    EXPECT_EQ(undoSteps(), 2);
}

// Each item of the align submenu runs the Alignment toolbar's command on
// the selection; one object selected gets the warning and keeps its place.
TEST_F(ContextMenuGui, AlignSubmenuAlignsTheSelectionAndWarnsForOneObject)
{
    TWZLabel *a = heads[0];
    TWZLabel *b = heads[1];
    b->SetTopPix(9);
    b->SetHeightPix(12);
    b->SetWidthPix(80);
    report->UndoRedoManager()->Clear();
    using Measure = std::function<int(const TWZPrintable *)>;
    struct Case {
        const char *item;
        Measure measure;
    };
    const Case cases[] = {
        {"NTops", [](const TWZPrintable *o) { return o->TopPix(); }},
        {"NBottoms", [](const TWZPrintable *o) { return o->TopPix() + o->HeightPix(); }},
        {"NLefts", [](const TWZPrintable *o) { return o->LeftPix(); }},
        {"NRights", [](const TWZPrintable *o) { return o->LeftPix() + o->WidthPix(); }},
        {"NHeights", [](const TWZPrintable *o) { return o->HeightPix(); }},
        {"NWidths", [](const TWZPrintable *o) { return o->WidthPix(); }},
    };
    const QString before = report->AsText();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        select({a, b});
        ASSERT_NE(c.measure(a), c.measure(b));
        choose(openByKey(), c.item, "NAlign");
        EXPECT_EQ(c.measure(a), c.measure(b));
        EXPECT_EQ(undoSteps(), 1);
        report->Undo();
        report->UndoRedoManager()->Clear();
        EXPECT_EQ(report->AsText(), before);
    }
    EXPECT_TRUE(messages.isEmpty());

    select({a});
    choose(openByKey(), "NTops", "NAlign");
    EXPECT_EQ(messages, QStringList{"Please select two or more objects first."});
    EXPECT_EQ(report->AsText(), before);
    EXPECT_EQ(undoSteps(), 0);
}

// Cut, Copy, Delete, Bring to Front and Send to Back wait for objects that
// can be edited: selected on the focused surface, bands not alone; Paste
// waits for objects on the clipboard.
TEST_F(ContextMenuGui, EditingItemsAreEnabledForEditableObjectsOnly)
{
    const char *const editing[] = {"NCut", "NCopy", "NDelete", "NMovetoTop", "NMoveToBottom"};
    struct Case {
        const char *what;
        std::function<void()> arrange;
        bool enabled;
    };
    const Case cases[] = {
        {"the report", [this] { surface()->SelectReport(); }, false},
        {"a band", [this] { surface()->SelectReportObject(report->Bands[bData], false); }, false},
        {"a label", [this] { select({heads[0]}); }, true},
        {"a label and a band",
         [this] {
             select({heads[0]});
             surface()->SelectReportObject(report->Bands[bData], true);
         },
         true},
        {"a label with the inspector focused",
         [this] {
             select({heads[0]});
             frm->InspFrm->Grid->setFocus();
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        focusSurface();
        c.arrange();
        QCoreApplication::processEvents();
        frm->EditCommands().TemplatePopupPopup();
        for (const char *name : editing)
            EXPECT_EQ(popupItem(name)->isEnabled(), c.enabled) << name;
        // Aligning answers for itself, also with too few objects.
        EXPECT_TRUE(popupItem("NAlign")->isEnabled());
        EXPECT_TRUE(popupItem("NProperties")->isEnabled());
    }

    QGuiApplication::clipboard()->setText(QStringLiteral("plain text"));
    select({heads[0]});
    focusSurface();
    frm->EditCommands().TemplatePopupPopup();
    EXPECT_FALSE(popupItem("NPaste")->isEnabled());
    QTest::keyClick(surface()->viewport(), Qt::Key_C, Qt::ControlModifier);
    frm->EditCommands().TemplatePopupPopup();
    EXPECT_TRUE(popupItem("NPaste")->isEnabled());
}

// Properties shows and hides the inspector; its check is the inspector
// menu item's, whichever way the inspector was shown or closed.
TEST_F(ContextMenuGui, PropertiesTogglesTheInspectorAndCarriesItsCheck)
{
    QAction *insp = command("NInsp");
    QAction *properties = popupItem("NProperties");
    ASSERT_TRUE(properties->isCheckable());
    const auto expectShown = [&](bool shown) {
        QCoreApplication::processEvents();
        EXPECT_EQ(frm->InspFrm->isVisible(), shown);
        EXPECT_EQ(insp->isChecked(), shown);
        EXPECT_EQ(properties->isChecked(), shown);
    };
    expectShown(true);

    select({heads[0]});
    choose(openByKey(), "NProperties");
    expectShown(false);
    choose(openByKey(), "NProperties");
    expectShown(true);

    // The Toolbars menu's item and the inspector's own closing.
    useCommand(insp);
    expectShown(false);
    useCommand(insp);
    expectShown(true);
    frm->InspFrm->close();
    expectShown(false);

    // F11 in the inspector runs Properties.
    choose(openByKey(), "NProperties");
    expectShown(true);
    frm->InspFrm->Grid->setFocus();
    QCoreApplication::processEvents();
    QTest::keyClick(frm->InspFrm->Grid, Qt::Key_F11);
    expectShown(false);

    // Floating, the inspector is a window of its own; F11 there as well.
    choose(openByKey(), "NProperties");
    frm->Docking().LeftDockPanel()->RemoveClient(frm->InspFrm);
    frm->Docking().FloatToolWindow(frm->InspFrm, frm->mapToGlobal(QPoint(700, 100)));
    showActive(frm->InspFrm);
    expectShown(true);
    frm->InspFrm->Grid->setFocus();
    QCoreApplication::processEvents();
    QTest::keyClick(frm->InspFrm->Grid, Qt::Key_F11);
    expectShown(false);
}

// The Rebuild button drops the six styles down below itself; a style
// chosen asks first and, answered Yes, restyles the report's objects and
// empties the undo history.
TEST_F(ContextMenuGui, RebuildButtonDropsTheStylesDownAndAChosenOneRestyles)
{
    auto *button = frm->ToolBar(TToolBarId::Panel1)->findChild<QToolButton *>(QStringLiteral("RecreateBtnButton"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    select({heads[0]});
    QTest::keyClick(surface()->viewport(), Qt::Key_B, Qt::ControlModifier);
    ASSERT_TRUE(report->CanUndo());
    const QString before = report->AsText();
    // The style's own shapes are drawn anew; the texts stay.
    const QList<QPointer<TWZPrintable>> kept = {title, heads[0], texts[1], sums[2], pageLabel};

    struct Case {
        int answer;
        bool restyled;
    };
    for (const Case c : {Case{IDNO, false}, Case{IDYES, true}}) {
        SCOPED_TRACE(c.answer);
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
        QMenu *menu = showingPopup();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName(), "NRecreateReportMenu");
        EXPECT_EQ(menu->pos(), button->mapToGlobal(QPoint(0, button->height())));
        EXPECT_EQ(captions(menu), (QStringList{"&Modern", "&Classic", "&Elegant", "&Shadowed", "&Rounded", "&Grayed"}));
        if (c.answer == IDNO)
            keepArtefact(grabImage(menu), QStringLiteral("designer-window"), QStringLiteral("rebuild-drop-down"));
        messages.clear();
        replies = {c.answer};
        choose(menu, "NGrayed");
        EXPECT_EQ(messages, QStringList{"This action will clear the UNDO buffer and cannot be undone.\nDo you wish "
                                        "to continue?"});
        EXPECT_EQ(report->AsText() != before, c.restyled);
        EXPECT_EQ(report->CanUndo(), !c.restyled);
    }
    for (const QPointer<TWZPrintable> &object : kept)
        EXPECT_FALSE(object.isNull());
    keep(QStringLiteral("rebuilt-grayed"));
}

// --- pictures ------------------------------------------------------------------

struct NamedIcon {
    QString name;
    QIcon icon;
};

// Every picture of the designer's Standard toolbar, menus and palette.
QList<NamedIcon> designerIcons(const TRepFrm &frm)
{
    QList<NamedIcon> icons;
    for (const char *name : {"LoadBtn", "SaveBtn", "ViewBtn", "UndoBtn", "RedoBtn", "CutBtn", "CopyBtn", "PasteBtn",
                             "DelBtn", "RecreateBtn", "FindBtn"})
        icons.append({QString::fromLatin1(name),
                      frm.ToolBar(TToolBarId::Panel1)->findChild<QAction *>(QString::fromLatin1(name))->icon()});
    for (const char *name : {"NReportSettings", "NPageSettings", "NTree", "NInsp"})
        icons.append({QString::fromLatin1(name), frm.Commands().Command(QString::fromLatin1(name))->icon()});
    TwzToolBar *palette = frm.ToolBar(TToolBarId::Panel4);
    for (QToolButton *button : palette->findChildren<QToolButton *>())
        icons.append({button->objectName(), button->icon()});
    return icons;
}

// The pictures are drawn for each size asked, a high-density screen gets
// them at its pixel size, and no two commands or kinds look alike.
TEST_F(ContextMenuGui, PicturesAreDrawnForEverySizeAndTellTheCommandsApart)
{
    const QList<NamedIcon> icons = designerIcons(*frm);
    ASSERT_EQ(icons.size(), 11 + 4 + 12);
    QList<QImage> small;
    for (const NamedIcon &entry : icons) {
        SCOPED_TRACE(entry.name.toStdString());
        ASSERT_FALSE(entry.icon.isNull());
        for (int size : {16, 24, 32})
            EXPECT_TRUE(entry.icon.availableSizes().contains(QSize(size, size))) << size;
        const QPixmap sharp = entry.icon.pixmap(QSize(16, 16), 2.0);
        EXPECT_EQ(sharp.size(), QSize(32, 32));
        EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
        const QImage image = entry.icon.pixmap(QSize(16, 16), 1.0).toImage();
        for (qsizetype i = 0; i < small.size(); ++i)
            EXPECT_GT(differingPixels(image, small[i]), 10) << "looks like " << icons[i].name.toStdString();
        small << image;
    }

    // A sheet of every picture at 16, 24 and 32 pixels, enlarged three times
    // without smoothing, to look at.
    const int cell = 3 * 32 + 8;
    QImage sheet(3 * cell, int(icons.size()) * cell, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    const int sizes[] = {16, 24, 32};
    for (qsizetype row = 0; row < icons.size(); ++row)
        for (int column = 0; column < 3; ++column) {
            const int size = sizes[column];
            const QImage picture = icons[row].icon.pixmap(QSize(size, size), 1.0).toImage();
            painter.drawImage(QRect(column * cell + 4, int(row) * cell + 4, size * 3, size * 3), picture);
        }
    painter.end();
    keepArtefact(sheet, QStringLiteral("designer-window"), QStringLiteral("glyph-sheet"));
}

// Pictures made of straight lines and boxes cover whole pixels at every
// size: no half-covered edge blurs them.
TEST_F(ContextMenuGui, StraightPicturesFallOnWholePixels)
{
    const TDesignerGlyph straight[] = {TDesignerGlyph::Save,           TDesignerGlyph::Copy,
                                       TDesignerGlyph::Paste,          TDesignerGlyph::ReportProperties,
                                       TDesignerGlyph::PageProperties, TDesignerGlyph::Tree,
                                       TDesignerGlyph::Inspector};
    for (const TDesignerGlyph glyph : straight) {
        const QIcon icon = DesignerGlyph(glyph);
        for (const int size : DesignerGlyphSizes) {
            SCOPED_TRACE(testing::Message() << int(glyph) << " at " << size);
            const QImage image = icon.pixmap(QSize(size, size), 1.0).toImage();
            ASSERT_EQ(image.size(), QSize(size, size));
            int partial = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    const int alpha = qAlpha(image.pixel(x, y));
                    partial += alpha != 0 && alpha != 255;
                }
            EXPECT_EQ(partial, 0);
        }
    }
}

// The whole window, each toolbar and the palette, to look at.
TEST_F(ContextMenuGui, ToolbarsAndPaletteAreKeptAsPictures)
{
    select({heads[0]});
    focusSurface();
    keep(QStringLiteral("window-with-pictures"));
    for (const char *name : {"Panel1", "Panel2", "Panel3", "AlignPanel", "Panel4"}) {
        TwzToolBar *toolbar = frm->findChild<TwzToolBar *>(QString::fromLatin1(name));
        ASSERT_TRUE(toolbar->isVisible()) << name;
        const QImage image = grabImage(toolbar);
        keepArtefact(image, QStringLiteral("designer-window"), QStringLiteral("toolbar-") + QString::fromLatin1(name));
        // Drawn pictures, not an empty bar.
        EXPECT_GT(image.width() * image.height() - countPixels(image, image.rect(), image.pixel(1, 1)), 200) << name;
    }
    // The menus show the commands' pictures beside their captions.
    for (const char *name : {"NFile", "NEdit", "NToolBars"}) {
        auto *menu = frm->findChild<QMenu *>(QString::fromLatin1(name));
        ASSERT_NE(menu, nullptr) << name;
        menu->popup(frm->mapToGlobal(QPoint(20, 40)));
        QCoreApplication::processEvents();
        keepArtefact(grabImage(menu), QStringLiteral("designer-window"),
                     QStringLiteral("menu-") + QString::fromLatin1(name));
        menu->close();
    }
}

} // namespace
} // namespace tabulix::test
