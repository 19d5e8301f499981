// A whole design session on the real main window: the designer opens on an
// empty template over the SQLite orders, and a QTest script places, moves,
// resizes, selects, arranges and formats the report's objects. After every
// step the undo steps it recorded give back the report's text of before it
// and redoing them the text of after it; a picture of the window is kept
// for every step. The saved template opens again as a golden text, its
// preview shows the engine's own page, and its PDF export reads back in
// reading order. Rebuilding an empty report over the table's PostgreSQL
// copy makes the same layout as over SQLite.

#include "app/designer/Rep.h"
#include "app/designer/RepEditCommands.h"
#include "app/designer/RepFormatting.h"
#include "app/designer/RepPopupPanel.h"
#include "app/designer/RepTree.h"
#include "app/designer/inspector/Insp.h"
#include "app/designer/wzReportDesignerBox.h"
#include "app/main/Unit1.h"
#include "app/preview/repview.h"
#include "platform/graphics/Colors.h"
#include "platform/os/UserPrompt.h"
#include "tests/app/designer/DesignerSurfaceSupport.h"
#include "tests/app/main/DesignerMainSupport.h"
#include "tests/support/ServerClients.h"
#include "tests/support/TestSupport.h"
#include "tests/wzreport/engine/DataTestSupport.h"
#include "wzcommon/controls/wzDock.h"
#include "wzcommon/controls/wzGridEdit.h"
#include "wzcommon/controls/wzStringGridEx.h"
#include "wzreport/engine/wzBand.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzPreviewImage.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/export/wzReportExportTypes.h"

#include <QAction>
#include <QColor>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <array>
#include <functional>

#include <gtest/gtest.h>

namespace tabulix::test {
namespace {

// Band indexes of the session's report.
enum : int { sessionTitleBand = 1, sessionHeaderBand = 2, sessionDataBand = 4, sessionTotalsBand = 7 };

// The labels the session writes.
const QString sessionTitle = QStringLiteral("Orders of the year");
const QStringList sessionHeadings = {QStringLiteral("Customer"), QStringLiteral("City"), QStringLiteral("Total")};
const QStringList sessionFields = {QStringLiteral("CUSTOMER"), QStringLiteral("CITY"), QStringLiteral("TOTAL")};
const QString sessionSum = QStringLiteral("dataset_sum(1, 0, 'TOTAL')");

class DesignSessionGui : public DesignerMainGui, public SurfaceMouse {
protected:
    void SetUp() override
    {
        DesignerMainGui::SetUp();
        // The template shows the report title, the column header, the data
        // band and the totals, with nothing on them.
        TWZReport shown;
        shown.LoadFromFile(templateFile());
        for (int band : {sessionTitleBand, sessionHeaderBand, sessionDataBand, sessionTotalsBand})
            shown.Bands[band]->SetVisible(true);
        // Bands with room for their objects and a larger title; the data
        // band's rows keep their height until the session lets them stretch.
        const std::pair<int, float> heights[] = {{sessionTitleBand, 16},
                                                 {sessionHeaderBand, 8},
                                                 {sessionDataBand, 6},
                                                 {sessionTotalsBand, 8}};
        for (const auto &[band, mm] : heights)
            shown.Bands[band]->SetHeightMM(mm);
        shown.Bands[sessionDataBand]->SetAutoStretch(false);
        shown.SaveToFile(templateFile());
    }
    QString templateFile() const { return folder + QStringLiteral("/orders.dtt"); }

    // The report's text with what differs between machines and runs put
    // in placeholders: the database's path, the engine version that saving
    // writes and the user who saved.
    QString stableText(const QString &text) const
    {
        QString stable = text;
        stable.replace(database, QStringLiteral("<orders.db>"));
        for (const char *name : {"EngineVersion", "ChangedBy"})
            stable.replace(QRegularExpression(QStringLiteral("(\\b%1 = )'[^'\\n]*'").arg(QLatin1String(name))),
                           QStringLiteral("\\1'<%1>'").arg(QLatin1String(name)));
        return stable;
    }

    // --- the designer's parts --------------------------------------------------

    TwzReportDesignerBox *box() const { return designer->ReportDesignerBox; }
    QWidget *vp() const override { return box()->viewport(); }
    TWZReport *report() const { return form->Report(); }
    TWZPrintable *object(const QString &name) const
    {
        return qobject_cast<TWZPrintable *>(report()->FindReportObject(name));
    }
    QRect rectOf(const QString &name) const { return box()->ItemRect(object(name)); }
    int undoSteps() const { return int(report()->UndoRedoManager()->UndoList().size()); }
    QToolButton *formatButton(const char *name) const
    {
        return designer->findChild<QToolButton *>(QString::fromLatin1(name) + QStringLiteral("Button"));
    }
    TwzStringGridEx *grid() const { return designer->InspFrm->Grid; }
    int row(int id) const { return designer->Inspector->GetRow(TPropertyId(id)); }
    QStringList selectedNames() const
    {
        QStringList names;
        for (const TWZPrintable *selected : box()->SelectedObjects())
            names << selected->Name();
        return names;
    }

    static std::string sorted(QStringList names)
    {
        std::sort(names.begin(), names.end());
        return names.join(QLatin1Char(',')).toStdString();
    }
    std::string sortedSelection() const { return sorted(selectedNames()); }

    // The editors the designer opened, by dialog name; forgotten once read.
    QStringList openedEditors()
    {
        QStringList names;
        for (const TPromptRequest &request : std::as_const(prompts))
            if (!request.Dialog.isEmpty())
                names << request.Dialog;
        prompts.erase(std::remove_if(prompts.begin(), prompts.end(),
                                     [](const TPromptRequest &request) { return !request.Dialog.isEmpty(); }),
                      prompts.end());
        return names;
    }
    // The inspector's place rows show what a fresh read of the selection
    // shows.
    void expectPlaceRowsCurrent()
    {
        const auto placeRows = [this] {
            QStringList texts;
            for (int id : {131, 132, 133, 134})
                texts << (row(id) < 0 ? QStringLiteral("<none>") : grid()->Cells(1, row(id)));
            return texts;
        };
        const QStringList shown = placeRows();
        designer->Inspector->UpdateInspector();
        EXPECT_EQ(shown, placeRows()) << "the inspector shows the place of before the move";
    }

    // --- mouse and keys ---------------------------------------------------------

    // Picks a kind in the palette and clicks into a band: the new object's name.
    QString place(TDesignKind kind, int band, QPoint inBand)
    {
        QTest::mouseClick(designer->PaletteButton(kind), Qt::LeftButton);
        const QPoint at = box()->BandRectOnScreen(band).topLeft() + inBand;
        press(at);
        release(at);
        QCoreApplication::processEvents();
        TWZPrintable *made = box()->SelectedObject();
        // A label's or an expression's editor opens on the new object.
        const bool ownEditor = kind == TDesignKind::Label || kind == TDesignKind::Expression;
        EXPECT_EQ(openedEditors().size(), ownEditor ? 1 : 0);
        return made ? made->Name() : QString();
    }
    // The in-place editor of an inspector row's value, focused.
    TwzGridEdit *editRow(int id)
    {
        const int r = row(id);
        EXPECT_GE(r, 0) << "no row " << id;
        if (r < 0)
            return nullptr;
        grid()->setFocus();
        grid()->FocusCell(1, r, true);
        grid()->SetEditorMode(true);
        return grid()->GridEditor();
    }
    // Types a value into an inspector row's cell and ends the edit with Enter.
    void typeIntoRow(int id, const QString &text)
    {
        TwzGridEdit *editor = editRow(id);
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // Opens a row's drop-down and clicks the item of the list.
    void pickFromRow(int id, const QString &item, QStringList *offered = nullptr)
    {
        TwzGridEdit *editor = editRow(id);
        ASSERT_NE(editor, nullptr);
        // The drop-down button at the editor's right edge.
        const QRect button = editor->GetButtonRect(false);
        QTest::mouseClick(editor, Qt::LeftButton, Qt::NoModifier, button.center());
        QCoreApplication::processEvents();
        TPickListBox *list = editor->PickList();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->isVisible()) << "the pick list of row " << id << " did not open";
        if (offered) {
            for (int i = 0; i < list->count(); ++i)
                *offered << list->item(i)->text();
        }
        const QList<QListWidgetItem *> found = list->findItems(item, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << item.toStdString();
        list->scrollToItem(found[0]);
        const QRect itemRect = list->visualItemRect(found[0]);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, itemRect.center());
        QCoreApplication::processEvents();
    }

    // --- steps ------------------------------------------------------------------

    QImage shot(const QString &name)
    {
        QCoreApplication::processEvents();
        QImage image = grabImage(designer);
        keepArtefact(image, QStringLiteral("design-session"),
                     QStringLiteral("%1-%2").arg(++shots, 2, 10, QLatin1Char('0')).arg(name));
        return image;
    }
    // One step of the session: undoing the undo steps it recorded gives
    // the text of before it, redoing them the text of after it; a step that
    // records none changes nothing. The picture is kept afterwards.
    void step(const QString &name, const std::function<void()> &action)
    {
        SCOPED_TRACE(name.toStdString());
        const QString before = report()->AsText();
        const int stepsBefore = undoSteps();
        action();
        QCoreApplication::processEvents();
        const QString after = report()->AsText();
        const int recorded = undoSteps() - stepsBefore;
        ASSERT_GE(recorded, 0);
        if (recorded == 0) {
            EXPECT_EQ(firstDifferingLine(after, before).toStdString(), "") << "a change without an undo step";
        }
        for (int i = 0; i < recorded; ++i)
            QTest::keyClick(vp(), Qt::Key_Z, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(firstDifferingLine(report()->AsText(), before).toStdString(), "") << "after undo";
        for (int i = 0; i < recorded; ++i)
            QTest::keyClick(vp(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(firstDifferingLine(report()->AsText(), after).toStdString(), "") << "after redo";
        stepCounts << std::pair(name, recorded);
        shot(name);
    }
    // Selects an object alone with a click on it.
    void clickOn(const QString &name)
    {
        // A click on one of several selected objects keeps them all: the
        // band beside it is clicked first.
        auto *band = qobject_cast<TWZBand *>(object(name)->Owner());
        if (band && box()->SelectedObjects().size() > 1) {
            const QRect r = box()->BandRectOnScreen(band->Index());
            QTest::mouseClick(vp(), Qt::LeftButton, Qt::NoModifier, QPoint(r.right() - 10, r.center().y()));
        }
        QTest::mouseClick(vp(), Qt::LeftButton, Qt::NoModifier, rectOf(name).center());
        QCoreApplication::processEvents();
        ASSERT_EQ(selectedNames().join(QLatin1Char(',')), name);
    }
    // Selects the objects with a click on the first and Shift+clicks on
    // the others.
    void shiftClickSelect(const QStringList &names)
    {
        QTest::mouseClick(vp(), Qt::LeftButton, Qt::NoModifier, rectOf(names[0]).center());
        for (qsizetype i = 1; i < names.size(); ++i)
            QTest::mouseClick(vp(), Qt::LeftButton, Qt::ShiftModifier, rectOf(names[i]).center());
        QCoreApplication::processEvents();
    }
    // Selects what a rubber band from the first object to the last touches.
    void rubberBandSelect(const QString &first, const QString &last)
    {
        const QPoint from = rectOf(first).topLeft() + QPoint(3, 3);
        const QPoint to = rectOf(last).bottomRight() - QPoint(3, 3);
        press(from, Qt::ControlModifier);
        dragTo((from + to) / 2, Qt::ControlModifier);
        dragTo(to, Qt::ControlModifier);
        release(to, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }

    // The session itself: from the opened designer to the saved template.
    // Names of what it placed are kept in the members below.
    void runSession()
    {
        // An A4 page whatever printers this machine has.
        designer->PrinterPageSize = [](bool landscape) -> std::optional<QSize> {
            return landscape ? QSize(1123, 794) : QSize(794, 1123);
        };
        designer->UpdatePageSize();
        designer->resize(1200, 900);
        box()->RedrawArea(darAll);
        shot(QStringLiteral("opened"));

        // --- placing from the palette -------------------------------------------
        step(QStringLiteral("title-label"), [&] {
            title = place(TDesignKind::Label, sessionTitleBand, QPoint(200, 8));
            ASSERT_FALSE(title.isEmpty());
            typeIntoRow(301, sessionTitle);
        });
        ASSERT_NE(object(title), nullptr);
        EXPECT_EQ(qobject_cast<TWZLabel *>(object(title))->Text(), sessionTitle);
        // A double click on the title opens its text editor from its row.
        step(QStringLiteral("double-click-title"), [&] {
            doubleClick(vp(), rectOf(title).center());
            QCoreApplication::processEvents();
            EXPECT_EQ(openedEditors(), QStringList{QStringLiteral("PropEdit")});
            EXPECT_EQ(designer->InspFrm->RowId(grid()->Row()), TPropertyId::Text);
        });
        for (int i = 0; i < 3; ++i)
            step(QStringLiteral("heading-%1").arg(i + 1), [&] {
                heads << place(TDesignKind::Label, sessionHeaderBand, QPoint(8 + 160 * i, 4));
                ASSERT_FALSE(heads.last().isEmpty());
                typeIntoRow(301, sessionHeadings[i]);
            });
        for (int i = 0; i < 3; ++i)
            step(QStringLiteral("database-text-%1").arg(i + 1), [&] {
                texts << place(TDesignKind::DBText, sessionDataBand, QPoint(8 + 160 * i, 2));
                ASSERT_FALSE(texts.last().isEmpty());
            });
        step(QStringLiteral("totals-expression"), [&] {
            sum = place(TDesignKind::Expression, sessionTotalsBand, QPoint(200, 4));
            ASSERT_FALSE(sum.isEmpty());
            typeIntoRow(312, sessionSum);
        });
        ASSERT_EQ(heads.size(), 3);
        ASSERT_EQ(texts.size(), 3);
        for (int i = 0; i < 3; ++i) {
            ASSERT_NE(object(heads[i]), nullptr);
            EXPECT_EQ(qobject_cast<TWZLabel *>(object(heads[i]))->Text(), sessionHeadings[i]);
        }
        ASSERT_NE(object(sum), nullptr);
        EXPECT_EQ(qobject_cast<TWZLabel *>(object(sum))->Text(), sessionSum);

        // --- moving and resizing with the mouse ---------------------------------
        // The grid is 8: a drag of 13 pixels moves the expression by 8.
        step(QStringLiteral("move-on-grid"), [&] {
            const int left = object(sum)->LeftPix();
            const QPoint from = rectOf(sum).center();
            drag(from, from + QPoint(13, 0));
            EXPECT_EQ(object(sum)->LeftPix() - left, 8);
            expectPlaceRowsCurrent();
        });
        // Dragged under the third database text, the expression's left edge
        // meets it: a guide line joins the edges while the button is held.
        step(QStringLiteral("move-to-guide"), [&] {
            const QRect target = rectOf(texts[2]);
            const QRect moving = rectOf(sum);
            const QPoint from = moving.center();
            const QPoint to = from + QPoint(target.left() - moving.left(), 0);
            press(from);
            dragTo(from + QPoint((to.x() - from.x()) / 2, 0));
            dragTo(to);
            QCoreApplication::processEvents();
            const QImage guide = grabImage(vp());
            keepArtefact(guide, QStringLiteral("design-session"), QStringLiteral("guide-line"));
            const std::array<QRect, 4> lines = box()->SizingLines();
            EXPECT_EQ(lines[0].left(), target.left());
            // The line runs from the database text's top down to the moved
            // expression; drawn in the highlight colour.
            EXPECT_LE(lines[0].top(), target.top());
            EXPECT_GE(lines[0].bottom(), target.bottom());
            const TColor highlight = ColorToRGB(clHighlight);
            int onLine = 0;
            for (int y = target.bottom() + 2; y < moving.top() - 1; ++y)
                onLine += pixelColor(guide, target.left(), y) == highlight ? 1 : 0;
            EXPECT_GT(onLine, 0) << "no guide line between the edges";
            release(to);
            EXPECT_EQ(object(sum)->LeftPix(), object(texts[2])->LeftPix());
            expectPlaceRowsCurrent();
            const QImage after = grabImage(vp());
            EXPECT_NE(pixelColor(after, target.left(), target.bottom() + 3), highlight) << "the guide line stays";
        });
        // The title's bottom-right handle dragged 165 pixels right and 13
        // down: 160 wider and 8 taller on the grid, room for its text.
        step(QStringLiteral("resize-title-on-grid"), [&] {
            clickOn(title);
            const QRect r = rectOf(title);
            const QPoint handle(r.left() + r.width() - 2, r.top() + r.height() - 2);
            const QSize size(object(title)->WidthPix(), object(title)->HeightPix());
            hover(handle);
            EXPECT_NE(vp()->cursor().shape(), Qt::ArrowCursor);
            drag(handle, handle + QPoint(165, 13));
            EXPECT_EQ(object(title)->WidthPix() - size.width(), 160);
            EXPECT_EQ(object(title)->HeightPix() - size.height(), 8);
            expectPlaceRowsCurrent();
        });
        // The right handle of the first database text, 13 pixels to the
        // right: 8 wider on the grid.
        step(QStringLiteral("resize-on-grid"), [&] {
            clickOn(texts[0]);
            const QRect r = rectOf(texts[0]);
            const QPoint handle(r.left() + r.width() - 2, r.center().y());
            const int width = object(texts[0])->WidthPix();
            hover(handle);
            EXPECT_EQ(vp()->cursor().shape(), Qt::SizeHorCursor);
            drag(handle, handle + QPoint(13, 0));
            EXPECT_EQ(object(texts[0])->WidthPix() - width, 8);
            expectPlaceRowsCurrent();
        });
        // With F12 held the second heading moves by pixels, off the grid.
        step(QStringLiteral("move-with-F12"), [&] {
            const int top = object(heads[1])->TopPix();
            const int left = object(heads[1])->LeftPix();
            const QPoint from = rectOf(heads[1]).center();
            QTest::keyPress(box(), Qt::Key_F12);
            drag(from, from + QPoint(3, 3));
            QTest::keyRelease(box(), Qt::Key_F12);
            EXPECT_EQ(object(heads[1])->TopPix() - top, 3);
            EXPECT_EQ(object(heads[1])->LeftPix() - left, 3);
            expectPlaceRowsCurrent();
        });

        // --- selecting and arranging --------------------------------------------
        step(QStringLiteral("shift-click-headings"), [&] {
            shiftClickSelect(heads);
            EXPECT_EQ(sortedSelection(), sorted(heads));
        });
        step(QStringLiteral("align-tops"), [&] {
            clickButton(formatButton("TBtn"));
            const int top = object(heads[0])->TopPix();
            for (const QString &name : heads)
                EXPECT_EQ(object(name)->TopPix(), top) << name.toStdString();
        });
        step(QStringLiteral("rubber-band-database-texts"), [&] {
            rubberBandSelect(texts[0], texts[2]);
            EXPECT_EQ(sortedSelection(), sorted(texts));
        });
        step(QStringLiteral("same-widths"), [&] {
            int widest = 0;
            for (const QString &name : texts)
                widest = qMax(widest, object(name)->WidthPix());
            clickButton(formatButton("WBtn"));
            for (const QString &name : texts)
                EXPECT_EQ(object(name)->WidthPix(), widest) << name.toStdString();
        });
        step(QStringLiteral("move-with-ctrl-shift-arrows"), [&] {
            // The rubber band's selection outlives the undo and redo.
            ASSERT_EQ(sortedSelection(), sorted(texts));
            QList<int> lefts;
            for (const QString &name : texts)
                lefts << object(name)->LeftPix();
            box()->setFocus();
            QTest::keyClick(box(), Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(object(texts[i])->LeftPix(), lefts[i] + 8) << texts[i].toStdString();
            expectPlaceRowsCurrent();
        });

        // A click in the left margin shows the page's left margin row.
        step(QStringLiteral("click-left-margin"), [&] {
            const QRect band = box()->BandRectOnScreen(sessionDataBand);
            QTest::mouseClick(vp(), Qt::LeftButton, Qt::NoModifier, QPoint(band.left() - 8, band.center().y()));
            QCoreApplication::processEvents();
            EXPECT_TRUE(designer->InspFrm->MarginsExpanded);
            EXPECT_EQ(designer->InspFrm->RowId(grid()->Row()), TPropertyId::LeftMargin);
        });

        // --- formatting ------------------------------------------------------------
        // The data opened with a double click on the connection panel for
        // the field lists. Connecting records the database's kind in the
        // report's connection: no edit of the user's, so outside the steps.
        QLabel *connection = designer->StatusPanel(4);
        ASSERT_NE(connection, nullptr);
        doubleClick(connection, connection->rect().center());
        ASSERT_TRUE(designer->Main.DataSetActive()) << promptMessages().join(QLatin1Char('\n')).toStdString();
        shot(QStringLiteral("data-opened"));
        for (int i = 0; i < 3; ++i)
            step(QStringLiteral("database-field-%1").arg(i + 1), [&] {
                clickOn(texts[i]);
                QStringList offered;
                pickFromRow(181, sessionFields[i], &offered);
                EXPECT_EQ(offered.size(), 10) << offered.join(QLatin1Char(',')).toStdString();
                EXPECT_EQ(qobject_cast<TWZLabel *>(object(texts[i]))->Text(), sessionFields[i]);
            });
        step(QStringLiteral("font-size-12"), [&] {
            clickOn(title);
            auto *size = designer->ToolBar(TToolBarId::Panel2)->findChild<QComboBox *>(QStringLiteral("FSizeCombo"));
            ASSERT_NE(size, nullptr);
            ASSERT_TRUE(size->isEnabled());
            QLineEdit *edit = size->lineEdit();
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("12"));
            QTest::keyClick(edit, Qt::Key_Return);
            EXPECT_EQ(qobject_cast<TWZLabel *>(object(title))->FontSize(), 12);
        });
        step(QStringLiteral("bold-headings"), [&] {
            shiftClickSelect(heads);
            box()->setFocus();
            QTest::keyClick(vp(), Qt::Key_B, Qt::ControlModifier);
            for (const QString &name : heads)
                EXPECT_TRUE(qobject_cast<TWZLabel *>(object(name))->FontBold()) << name.toStdString();
        });
        step(QStringLiteral("all-frame-lines"), [&] {
            ASSERT_EQ(sortedSelection(), sorted(heads));
            clickButton(formatButton("FrameBtn"));
            for (const QString &name : heads) {
                auto *head = qobject_cast<TWZLabel *>(object(name));
                EXPECT_TRUE(head->LeftBorderVisible() && head->TopBorderVisible() && head->RightBorderVisible()
                            && head->BottomBorderVisible())
                    << name.toStdString();
            }
        });
        step(QStringLiteral("fill-colour"), [&] {
            ASSERT_EQ(sortedSelection(), sorted(heads));
            auto *fill = qobject_cast<TSplitToolButton *>(formatButton("ColorBtn"));
            ASSERT_NE(fill, nullptr);
            QTest::mouseClick(fill, Qt::LeftButton, Qt::NoModifier, fill->ArrowRect().center());
            QCoreApplication::processEvents();
            ASSERT_TRUE(designer->Formatting->PopupPanel->isVisible());
            shot(QStringLiteral("fill-picker"));
            auto *swatch = designer->Formatting->PopupPanel->findChild<QToolButton *>(QStringLiteral("Picker17"));
            ASSERT_NE(swatch, nullptr);
            QTest::mouseClick(swatch, Qt::LeftButton);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !designer->Formatting->PopupPanel->isVisible(); }, 5000));
            fillColour = qobject_cast<TWZLabel *>(object(heads[0]))->BackgroundColor();
            for (const QString &name : heads)
                EXPECT_EQ(qobject_cast<TWZLabel *>(object(name))->BackgroundColor(), fillColour);
            EXPECT_NE(fillColour.toLower(), QStringLiteral("clnone"));
        });
        step(QStringLiteral("data-band-auto-stretch"), [&] {
            // A click on the band beside its objects.
            const QRect band = box()->BandRectOnScreen(sessionDataBand);
            QTest::mouseClick(vp(), Qt::LeftButton, Qt::NoModifier, QPoint(band.right() - 10, band.center().y()));
            QCoreApplication::processEvents();
            ASSERT_EQ(box()->SelectedObjects(), QList<TWZPrintable *>{report()->Bands[sessionDataBand]});
            ASSERT_FALSE(report()->Bands[sessionDataBand]->AutoStretch());
            const int r = row(171);
            ASSERT_GE(r, 0);
            grid()->FocusCell(1, r, true);
            QCoreApplication::processEvents();
            const QRect boxRect = TInspFrm::CheckBoxRect(grid()->CellRect(1, r));
            QTest::mouseClick(grid()->viewport(), Qt::LeftButton, Qt::NoModifier, boxRect.center());
            EXPECT_TRUE(report()->Bands[sessionDataBand]->AutoStretch());
        });

        // --- saving ---------------------------------------------------------------
        box()->setFocus();
        QTest::keyClick(vp(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(report()->Modified());
        saved = report()->AsText();
        shot(QStringLiteral("saved"));
    }

    // The saved template with its data open, formatted at a zoom.
    void formatSaved(TWZReport &loaded, int zoom, TPreviewImage &image)
    {
        loaded.LoadFromFile(templateFile());
        ASSERT_TRUE(loaded.LastLoadingErrros().isEmpty()) << loaded.LastLoadingErrros().join('\n').toStdString();
        QString error;
        ASSERT_TRUE(loaded.DataOptions()->OpenDataset(error)) << error.toStdString();
        loaded.DataOptions()->ActivateDataset();
        ASSERT_TRUE(loaded.FormatPages(zoom, &image, nullptr, nullptr, nullptr));
    }

    TForm1 *form = nullptr;
    TRepFrm *designer = nullptr;
    int shots = 0;
    // Each step's name and the undo steps it recorded.
    QList<std::pair<QString, int>> stepCounts;
    QString title, sum, fillColour, saved;
    QStringList heads, texts;
};

// The session from the empty template to the saved one, which opens again
// as its golden text, and whose preview shows the engine's own page 1.
TEST_F(DesignSessionGui, TheDesignSessionSavesAReportThatReopensPreviewsAndMatchesItsGolden)
{
    TForm1 mainWindow;
    form = &mainWindow;
    form->Settings.IntegratedPreview = true;
    open(*form);
    design(*form, [&](TRepFrm &opened) {
        designer = &opened;
        runSession();
    });
    ASSERT_FALSE(saved.isEmpty());
    // One undo step per action: a selection records none, a placed and
    // named object two, and a key press one however many objects it moves.
    ASSERT_EQ(stepCounts.size(), 28);
    for (const auto &[name, count] : stepCounts) {
        const bool selecting = name.startsWith(QLatin1String("shift-click"))
                               || name.startsWith(QLatin1String("rubber-band"))
                               || name.startsWith(QLatin1String("double-click"))
                               || name.startsWith(QLatin1String("click-"));
        const bool named = name == QLatin1String("title-label") || name.startsWith(QLatin1String("heading"))
                           || name == QLatin1String("totals-expression");
        const int expected = selecting ? 0 : named ? 2 : 1;
        EXPECT_EQ(count, expected) << name.toStdString();
    }
    EXPECT_TRUE(promptMessages().isEmpty()) << promptMessages().join(QLatin1Char('\n')).toStdString();

    TWZReport fromFile;
    fromFile.LoadFromFile(templateFile());
    EXPECT_EQ(firstDifferingLine(fromFile.AsText(), saved).toStdString(), "");

    bool previewed = false;
    design(*form, [&](TRepFrm &opened) {
        designer = &opened;
        EXPECT_EQ(firstDifferingLine(report()->AsText(), saved).toStdString(), "");
        // The golden text, written anew when asked for.
        const QString text = stableText(report()->AsText());
        const QString golden = goldenText(QStringLiteral("app/design-session/orders.txt"), text);
        ASSERT_FALSE(golden.isNull());
        EXPECT_EQ(firstDifferingLine(text, golden).toStdString(), "");
        EXPECT_EQ(designer->TreeFrm->BandNode(sessionHeaderBand)->childCount(), 3);
        // The window comes back at its stored size, its status text panel a
        // third of that width.
        EXPECT_EQ(designer->size(), QSize(1200, 900));
        EXPECT_EQ(designer->StatusPanel(0)->width(), designer->width() / 3);
        shot(QStringLiteral("reopened"));
        // Preview from the designer: it closes for the main window's page.
        box()->setFocus();
        QTest::keyClick(vp(), Qt::Key_P, Qt::ControlModifier);
        previewed = !designer->isVisible();
    });
    ASSERT_TRUE(previewed);
    ASSERT_EQ(form->Pages->currentWidget(), form->PreviewSheet);
    auto *preview = form->findChild<TPreviewFrm *>();
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([preview] { return !preview->Formatting; }, 20000));
    QCoreApplication::processEvents();
    keepArtefact(grabImage(form), QStringLiteral("design-session"), QStringLiteral("preview"));
    ASSERT_EQ(preview->CurPage, 1);

    // The engine's own drawing of page 1 at the preview's zoom.
    TWZReport engine;
    TPreviewImage page;
    TPreviewImage small;
    ASSERT_NO_FATAL_FAILURE(formatSaved(engine, preview->ZoomFactor, page));
    engine.DrawPage(false, false, 1, preview->ZoomFactor, &page, &small, nullptr);
    const bool full = preview->Image1->Image().Visible();
    TPreviewPageImage *shown = full ? preview->Image1 : preview->Image2;
    ASSERT_NE(shown, nullptr);
    const QImage drawn = (full ? page : small).Picture().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage onScreen = grabImage(shown);
    keepArtefact(onScreen, QStringLiteral("design-session"), QStringLiteral("preview-page-1"));
    keepArtefact(drawn, QStringLiteral("design-session"), QStringLiteral("engine-page-1"));
    ASSERT_EQ(onScreen.size(), drawn.size());
    EXPECT_EQ(differingPixels(onScreen, drawn), 0);
    // The page shows the session's work: the headings' fill, and the 200
    // orders run over more pages.
    EXPECT_GT(countPixels(drawn, drawn.rect(), QColor(fillColour).rgb()), 100) << fillColour.toStdString();
    EXPECT_GT(engine.PageCount(), 1);
    engine.UnloadPreview();
}

// The saved template exported through the report export gives a PDF with
// the labels and the first rows' values in reading order.
class DesignSessionInterop : public DesignSessionGui {};

TEST_F(DesignSessionInterop, TheSavedTemplateExportsToAPdfReadInOrder)
{
    TForm1 mainWindow;
    form = &mainWindow;
    open(*form);
    design(*form, [&](TRepFrm &opened) {
        designer = &opened;
        runSession();
    });
    ASSERT_FALSE(saved.isEmpty());

    TWZReport loaded;
    TPreviewImage image;
    ASSERT_NO_FATAL_FAILURE(formatSaved(loaded, 100, image));
    const QString pdf = home.path(QStringLiteral("orders.pdf"));
    ExportReport(&loaded, pdf, retPdf, false, 0, 0, sessionTitle, QString(), u',', QStringLiteral("\n"), QString(), -1,
                 -1, false, false, nullptr, QString(), QString());
    loaded.UnloadPreview();
    ASSERT_TRUE(QFileInfo(pdf).size() > 0);

    const ProgramRun check = runWithTimeLimit(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}, 60000);
    EXPECT_TRUE(check.succeeded()) << check.out.toStdString() << check.err.toStdString();
    const ProgramRun text = runWithTimeLimit(QStringLiteral("pdftotext"),
                                             {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, 60000);
    ASSERT_TRUE(text.succeeded()) << text.err.toStdString();
    const QString out = QString::fromUtf8(text.out);
    const QStringList lines = out.split(QLatin1Char('\n'));
    // The title, then the headings on one line, then the first rows.
    const qsizetype titleLine = lineWithWordsInOrder(lines, {sessionTitle});
    const qsizetype headingLine = lineWithWordsInOrder(lines, sessionHeadings);
    const qsizetype firstRow = lineWithWordsInOrder(lines, {QStringLiteral("Customer 1 "), QStringLiteral("City 1 ")});
    const qsizetype secondRow = lineWithWordsInOrder(lines, {QStringLiteral("Customer 2 "), QStringLiteral("City 2 ")});
    EXPECT_GE(titleLine, 0) << out.toStdString();
    EXPECT_GT(headingLine, titleLine) << out.toStdString();
    EXPECT_GT(firstRow, headingLine) << out.toStdString();
    EXPECT_GT(secondRow, firstRow) << out.toStdString();
    // Row 1's total is 1.5 x 2 x 2, row 2's 1.5 x 3 x 3; a real without a
    // mask shows as its shortest text, so 13.5 has no trailing zero.
    EXPECT_TRUE(lines.value(firstRow).contains(QRegularExpression(QStringLiteral("City 1 +6\\b"))))
        << lines.value(firstRow).toStdString();
    EXPECT_TRUE(lines.value(secondRow).contains(QRegularExpression(QStringLiteral("City 2 +13[.,]5\\b"))))
        << lines.value(secondRow).toStdString();
    // The totals band's sum of the 200 totals ends the report.
    const qsizetype sumLine = lineWithWordsInOrder(lines, {QStringLiteral("10242")});
    EXPECT_GT(sumLine, secondRow) << out.toStdString();
}

// Rebuilding an empty report in the Classic scheme with its dataset open:
// one object per field through the report generator, over the SQLite
// orders and over their PostgreSQL copy alike.
class DesignSessionDb : public DesignerMainGui {
protected:
    // What the rebuild made: per band, each object's kind and text.
    QStringList layoutOf(TWZReport &report) const
    {
        QStringList layout;
        for (int band = 0; band < int(report.Bands.size()); ++band)
            for (int i = 0; i < report.Bands[band]->ComponentCount(); ++i)
                if (auto *printable = qobject_cast<TWZPrintable *>(report.Bands[band]->Components(i))) {
                    auto *label = qobject_cast<TWZLabel *>(printable);
                    layout << QStringLiteral("%1 %2 %3 at %4, %5, %6 x %7")
                                  .arg(band)
                                  .arg(QString::fromLatin1(printable->metaObject()->className()),
                                       label ? label->Text() : QString())
                                  .arg(printable->LeftPix())
                                  .arg(printable->TopPix())
                                  .arg(printable->WidthPix())
                                  .arg(printable->HeightPix());
                }
        return layout;
    }
    // Opens the designer on a template, opens its data through the
    // connection panel's toggle, and rebuilds it in the Classic scheme.
    QStringList rebuild(const QString &name, QStringList &dataTexts)
    {
        TForm1 form;
        open(form, name);
        QStringList layout;
        design(form, [&](TRepFrm &designer) {
            TWZReport *report = form.Report();
            ASSERT_TRUE(report->IsEmpty());
            ASSERT_TRUE(designer.Main.DataSetActive);
            if (!designer.Main.DataSetActive())
                designer.Main.ToggleDataSet();
            ASSERT_TRUE(designer.Main.DataSetActive()) << promptMessages().join('\n').toStdString();
            answer = IDYES;
            clickMenuItem(designer, designer.Command(TCommandId::NClassic));
            answer = -1;
            QCoreApplication::processEvents();
            keepArtefact(grabImage(&designer), QStringLiteral("design-session"),
                         QStringLiteral("rebuilt-") + QFileInfo(name).baseName());
            EXPECT_TRUE(report->Modified());
            for (int i = 0; i < report->Bands[sessionDataBand]->ComponentCount(); ++i)
                if (auto *text = qobject_cast<TWZLabel *>(report->Bands[sessionDataBand]->Components(i)))
                    dataTexts << text->Text();
            layout = layoutOf(*report);
            report->SetModified(false);
        });
        return layout;
    }
};

TEST_F(DesignSessionDb, RebuildingOverThePostgreSQLCopyMakesOneObjectPerFieldAsOverSQLite)
{
    TABULIX_REQUIRE_SERVICE(s, Service::PostgreSQL);
    // The orders copied row by row, with their column names.
    QString rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("design-session-copy"));
        db.setDatabaseName(database);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("select * from orders order by ID")));
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant value = q.value(i);
                values << (value.typeId() == QMetaType::QString
                               ? QLatin1Char('\'') + value.toString().replace(QLatin1Char('\''), QStringLiteral("''"))
                                     + QLatin1Char('\'')
                               : value.toString());
            }
            rows += (rows.isEmpty() ? QString() : QStringLiteral(", ")) + QLatin1Char('(')
                    + values.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("design-session-copy"));
    ServerScratchTable table(Service::PostgreSQL, ddPGSQL, s, QStringLiteral("session_orders"),
                             {QStringLiteral("create table %1 (\"ID\" integer, \"CUSTOMER\" varchar(30), \"CITY\" "
                                             "varchar(20), \"ITEM\" varchar(30), \"QTY\" integer, \"PRICE\" real, "
                                             "\"TOTAL\" real, \"ORDERED\" date, \"PAID\" integer, \"NOTE\" "
                                             "varchar(40))"),
                              QStringLiteral("insert into %1 values ") + rows});
    EXPECT_EQ(clientScalar(Service::PostgreSQL, s, QStringLiteral("select count(*) from ") + table.name()),
              QStringLiteral("200"));
    {
        TWZReport pg;
        pg.ReportOptions()->SetDescription(QStringLiteral("Orders on the server"));
        TwzReportDataOptions &data = *pg.DataOptions();
        data.SetDataSourceType(rdstDB);
        data.SetDatasetType(rdstQuery);
        describeServer(data, ddPGSQL, s, s.password);
        data.SetDatasetText(QStringLiteral("select * from %1 order by \"ID\"").arg(table.name()));
        pg.SaveToFile(folder + QStringLiteral("/pg-orders.dtt"));
    }

    QStringList sqliteTexts, pgTexts;
    const QStringList sqliteLayout = rebuild(QStringLiteral("orders.dtt"), sqliteTexts);
    const QStringList pgLayout = rebuild(QStringLiteral("pg-orders.dtt"), pgTexts);
    const QStringList fields = {QStringLiteral("ID"),    QStringLiteral("CUSTOMER"), QStringLiteral("CITY"),
                                QStringLiteral("ITEM"),  QStringLiteral("QTY"),      QStringLiteral("PRICE"),
                                QStringLiteral("TOTAL"), QStringLiteral("ORDERED"),  QStringLiteral("PAID"),
                                QStringLiteral("NOTE")};
    EXPECT_EQ(sqliteTexts, fields);
    EXPECT_EQ(pgTexts, fields);
    EXPECT_EQ(pgLayout.join(QLatin1Char('\n')).toStdString(), sqliteLayout.join(QLatin1Char('\n')).toStdString());
    // Each rebuild asked its one question, and nothing failed.
    const QString question = QStringLiteral("This action will clear the UNDO buffer and cannot be undone.\nDo you "
                                            "wish to continue?");
    EXPECT_EQ(promptMessages(), QStringList({question, question}));
}

} // namespace
} // namespace tabulix::test
