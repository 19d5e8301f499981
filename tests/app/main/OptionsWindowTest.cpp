// What the main window shows after its two options dialogs: the report
// list, the tool buttons and the preview after the environment options, the
// editors and their completion after the code editors' options.

#include "app/dialogs/EditorProp.h"
#include "app/dialogs/ExpOptions.h"
#include "app/dialogs/Options.h"
#include "app/main/MainDataPanel.h"
#include "app/main/MainDataSheet.h"
#include "app/main/Unit1.h"
#include "app/main/editors/ComponentTextLexer.h"
#include "app/preview/repview.h"
#include "platform/os/UserPrompt.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "tests/app/dialogs/OptionsTestSupport.h"
#include "tests/app/main/MainWindowInput.h"
#include "tests/wzreport/engine/PageTestSupport.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzDBGridEx.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportOptions.h"

#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// The right end of the ink of an editor's first line in its picture.
int inkRight(TwzSynEdit *memo, const QImage &picture)
{
    const QColor paper = lineEndColour(memo, picture, 0);
    // The picture shows the whole editor, while Scintilla counts from the viewport; this offset
    // turns the one into the other.
    const QPoint offset = memo->viewport()->mapTo(memo, QPoint(0, 0));
    // The height at which text position 0, the start of the first line, is drawn. It is asked for
    // and not assumed, so a scrolled editor is followed too.
    const int top = int(memo->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, 0L)) + offset.y();
    for (int x = offset.x() + memo->viewport()->width() - 1; x >= offset.x(); --x)
        for (int y = top; y < top + memo->textHeight(0); ++y) {
            // Ink is a pixel whose three channels differ from the paper by more than 150 in sum.
            // On white paper black gives 765 and counts, while a light grey of 230 gives 75 and
            // does not.
            const QColor c(picture.pixel(x, y));
            if (qAbs(c.red() - paper.red()) + qAbs(c.green() - paper.green()) + qAbs(c.blue() - paper.blue()) > 150)
                return x;
        }
    // No ink in the line; a caller comparing two widths has to rule this out first.
    return -1;
}

// --- what the main window shows afterwards ---------------------------------------

class OptionsMainWindowGui : public DialogGuiTest {
protected:
    // What the handler below answers. It is read at the moment of the request, so a test can set
    // it any time before the dialog asks; unset, the request gets an empty optional. It is
    // declared before the handler, so it outlives it.
    std::optional<QString> valueAnswer;
    ScopedValueRequestHandler values{[this](const ValueRequest &) { return valueAnswer; }};
    // Whether the report list draws an icon beside a row's kind.
    static bool kindIcon(TForm1 &form, int row)
    {
        TCellParams params;
        params.Text = form.Grid->Cells(0, row);
        // Calls the handler through which the grid gets a cell's look, so the icon is found
        // without searching pixels. Column 0 holds the kind.
        form.Grid->OnGetCellParams(nullptr, 0, row, params);
        return params.Bitmap.has_value();
    }
    void openReport(TForm1 &form, TDesignTab tab)
    {
        const QString folder = home.path("reports");
        QDir().mkpath(folder);
        const QString sql = "SELECT a FROM t WHERE b = 'x'";
        // Two reports are saved so that one row is always left unselected, which the check of the
        // row colour needs.
        tabulix::test::saveQueryTemplate(folder + "/orders.dtt", "Orders", sql);
        tabulix::test::saveQueryTemplate(folder + "/stock.dtt", "Stock", sql);
        form.ChangeDir(folder, "Reports", "Report files");
        form.resize(900, 600);
        form.show();
        // The tab is chosen once the folder is listed and the window shown; the events are then
        // processed so that callers find the editors in place.
        form.SetDesignTab(tab);
        QCoreApplication::processEvents();
    }
};

TEST_F(OptionsMainWindowGui, ReportListFollowsTheEnvironmentOptions)
{
    TForm1 form;
    openReport(form, TDesignTab::Description);
    // A row that is not selected shows the row colour.
    const int row = form.Grid->Row() == 1 ? 2 : 1;
    // Kept while the extension is still shown: after the dialog "orders.dtt" must read "orders",
    // the name without its last four characters.
    const QString file = form.Grid->Cells(1, row);
    ASSERT_TRUE(file.endsWith(".dtt"));
    ASSERT_TRUE(kindIcon(form, row));
    // The dialog's steps are handed over before the command is clicked, because they have to run
    // while the dialog is open, and the lines after the click already expect its results.
    whenShown<TOptionsFrm>([](TOptionsFrm *dialog) {
        dialog->ChkFileExt->setChecked(false);
        dialog->ChkShowIcons->setChecked(false);
        dialog->EdtDttColor->SetWebColorValue("#FFDDFF");
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    });
    tabulix::test::clickCommand(form, TForm1::TCommand::NOptions);
    // The dialog and the menu offer the same choices, so the menu's ticks must follow what was
    // unticked in the dialog.
    EXPECT_FALSE(form.Command(TForm1::TCommand::NShowExt)->isChecked());
    EXPECT_FALSE(form.Command(TForm1::TCommand::NShowIcons)->isChecked());
    EXPECT_EQ(form.Settings.DttColor, "#FFDDFF");
    QCoreApplication::processEvents();
    const QImage shot = grabImage(form.Grid);
    keepArtefact(shot, "app", "options-report-list");
    EXPECT_EQ(form.Grid->Cells(1, row), file.chopped(4));
    const QRect name = form.Grid->CellRect(1, row);
    // Taken two pixels inside the lower right corner, away from the name at the left and from the
    // cell's border. FFDDFF reads the same with red and blue exchanged, so the order of the
    // colour's bytes plays no part.
    EXPECT_EQ(pixelColor(shot, name.right() - 2, name.bottom() - 2), TColor(0xFFDDFF));
    EXPECT_FALSE(kindIcon(form, row)) << "no icon in the kind's cell";
}

// The list refreshed by a view command keeps the editor of the tab shown:
// on "Edit as Text" the template text stays under its tab, and so do the
// other tabs' editors.
TEST_F(OptionsMainWindowGui, ViewCommandsKeepTheEditorOfTheTabShown)
{
    TForm1 form;
    openReport(form, TDesignTab::EditAsText);
    // Pairs each tab with the editor that belongs under it. The loops below use the table twice:
    // for the tab to open and for the editors to look at.
    const struct {
        TDesignTab tab;
        QWidget *editor;
    } tabs[] = {{TDesignTab::EditAsText, form.ReportMemo},
                {TDesignTab::DataSource, form.DSMemo},
                {TDesignTab::Description, form.DescrMemo}};
    for (const auto &shown : tabs) {
        QTabBar *bar = form.DesignPages;
        // The enum's value serves as the index in the tab bar, so the order of TDesignTab and that
        // of the tabs must agree.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(static_cast<int>(shown.tab)).center());
        QCoreApplication::processEvents();
        ASSERT_EQ(form.DesignTab(), shown.tab);
        // Each command comes twice, so the list is refreshed with the extension and the icons both
        // switched off and switched on again, and the next tab starts from the same settings.
        for (TForm1::TCommand command : {TForm1::TCommand::NShowExt, TForm1::TCommand::NShowIcons,
                                         TForm1::TCommand::NShowExt, TForm1::TCommand::NShowIcons}) {
            clickMenuItem(form, form.Command(command));
            QCoreApplication::processEvents();
            EXPECT_EQ(form.DesignTab(), shown.tab) << form.Command(command)->text().toStdString();
            // All three editors are checked after each command: the one of the shown tab must be
            // visible and the other two hidden, which also catches an editor that appears under
            // the wrong tab.
            for (const auto &other : tabs)
                EXPECT_EQ(other.editor->isVisible(), other.tab == shown.tab)
                    << other.editor->objectName().toStdString() << " under "
                    << form.DesignPages->tabText(static_cast<int>(shown.tab)).toStdString() << " after "
                    << form.Command(command)->text().toStdString();
        }
        // Visible alone could still mean empty, so the saved query is looked for in the text.
        if (shown.tab == TDesignTab::EditAsText) {
            EXPECT_TRUE(form.ReportMemo->text().contains("SELECT a FROM t")) << "the template's text is shown";
            keepArtefact(grabImage(&form), "app", "view-commands-keep-edit-as-text");
        }
    }
}

// "Open target file after successful exporting" unticked on the Export
// page stays unticked when the page shows again.
TEST_F(OptionsMainWindowGui, TheExportPagesOpenTargetChoiceStays)
{
    TForm1 form;
    openReport(form, TDesignTab::Description);
    QTabBar *pages = form.Pages->tabBar();
    const auto showPage = [&](int index) {
        QTest::mouseClick(pages, Qt::LeftButton, {}, pages->tabRect(index).center());
        QCoreApplication::processEvents();
    };
    showPage(2);
    TExpOptionsFrm *page = EmbeddedExportOptions();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->chkOpenFile->isChecked());
    // The click goes 6 pixels from the left at half height, onto the box itself; the middle of a
    // check box wider than its text would hit nothing.
    QTest::mouseClick(page->chkOpenFile, Qt::LeftButton, {}, QPoint(6, page->chkOpenFile->height() / 2));
    // Makes sure that the click took effect; otherwise the last check would say nothing about the
    // choice being kept.
    ASSERT_FALSE(page->chkOpenFile->isChecked());
    showPage(0);
    showPage(2);
    // Asked for again after the page was left, so the test does not rely on the same form object
    // being shown twice.
    page = EmbeddedExportOptions();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->chkOpenFile->isChecked());
    keepArtefact(grabImage(&form), "app", "export-page-open-target-unticked");
}

// A font chosen in the editor options opened from the Options menu reaches
// the open SQL editor as soon as OK is clicked.
TEST_F(OptionsMainWindowGui, AFontChosenInTheEditorOptionsReachesTheOpenSqlEditorAtOnce)
{
    TForm1 form;
    openReport(form, TDesignTab::DataSource);
    showActive(&form);
    const QImage before = grabImage(form.DSMemo);
    const int inkBefore = inkRight(form.DSMemo, before);
    const int heightBefore = form.DSMemo->textHeight(0);
    // Rules out the -1 of a line without ink, against which any later width would count as wider.
    ASSERT_GT(inkBefore, 0);
    // The size chosen below must be a new one, or nothing would change that could be seen.
    ASSERT_NE(form.DSMemo->lexer()->defaultFont().pointSize(), 16);

    // The font is passed as the text QFont makes of itself; the dialog's font button asks for a
    // value and gets this one.
    valueAnswer = QFont("DejaVu Sans Mono", 16).toString();
    whenShown<TEditorPropFrm>([](TEditorPropFrm *dialog) {
        QTest::mouseClick(dialog->FontBtn, Qt::LeftButton);
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    });
    clickMenuItem(form, form.Command(TForm1::TCommand::NEditorProp));
    QCoreApplication::processEvents();

    // SELECT is drawn in the keyword style, so that style's font is read, not just the lexer's
    // default.
    const QFont shown = form.DSMemo->lexer()->font(QsciLexerSQL::Keyword);
    EXPECT_EQ(shown.family(), "DejaVu Sans Mono");
    EXPECT_EQ(shown.pointSize(), 16);
    EXPECT_EQ(MainSettings().CodeEditor.FontSize, 16);
    const QImage after = grabImage(form.DSMemo);
    keepArtefact(after, "app", "options-sql-editor-font");
    EXPECT_GT(form.DSMemo->textHeight(0), heightBefore);
    // QFont reports the family it was asked for even where another is drawn, so the height and the
    // width of the drawn line are compared as well.
    EXPECT_GT(inkRight(form.DSMemo, after), inkBefore) << "the same line drawn wider";
}

// The environment options reach the window's tool buttons and its data grid
// at once. The Options menu closes an integrated preview before it opens (a
// separate one is modal), so the preview takes them when shown again.
TEST_F(OptionsMainWindowGui, TheEnvironmentOptionsReachTheToolButtonsOfTheWindowAndOfThePreview)
{
    // The program registers the report's classes at its start.
    RegisterReportClasses();
    const QString folder = home.path("reports");
    QDir().mkpath(folder);
    {
        // The report lives only in this block: it is saved and gone before the window reads the
        // file. Its data is a plain list of two cities, so the preview needs no database.
        TWZReport report;
        report.ReportOptions()->SetDescription("Cities");
        report.DataOptions()->SetDataSourceType(rdstList);
        report.DataOptions()->DataList()->FromStringList({"Paris", "Rome"});
        showBands(report, {1}, 10);
        place<TWZLabel>(report.Bands[1], "Cities of the list", 10);
        report.SaveToFile(folder + "/cities.dtt");
    }
    TForm1 form;
    // Set before the preview is opened, so that it appears inside the window and not as a separate
    // one.
    form.Settings.IntegratedPreview = true;
    form.ChangeDir(folder, "Reports", "Report files");
    form.resize(1000, 700);
    showActive(&form);
    ASSERT_EQ(form.SelectedRow(), 1);
    form.UpdateReportData(1, TDesignTab::Description, false);
    QCoreApplication::processEvents();
    // Ctrl+P is the shortcut of NPreview, so the preview is opened as a user would do it.
    QTest::keyClick(&form, Qt::Key_P, Qt::ControlModifier);
    TPreviewFrm *preview = PreviewFrm();
    ASSERT_NE(preview, nullptr);
    // The starting state matters: the clicks in the dialog reverse both check boxes, so raised
    // buttons with hints must become flat ones without.
    ASSERT_FALSE(preview->InfoBtn->Flat());
    ASSERT_TRUE(preview->InfoBtn->ShowHint());
    QCoreApplication::processEvents();
    // Kept for the comparison at the end; the button itself goes away with this preview.
    const QImage raised = grabImage(preview->PrintBtn);

    valueAnswer = QFont("DejaVu Serif", 12).toString();
    whenShown<TOptionsFrm>([](TOptionsFrm *dialog) {
        QListWidget *pages = dialog->PageList;
        // Opens the second page of the dialog before its controls are clicked. The item's
        // rectangle is in the viewport's coordinates, so the click goes there.
        QTest::mouseClick(pages->viewport(), Qt::LeftButton, {}, pages->visualItemRect(pages->item(1)).center());
        for (QCheckBox *box : {dialog->ChkFlat, dialog->ChkShowHints})
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        QTest::mouseClick(dialog->BtnColHdrsFont, Qt::LeftButton);
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    });
    clickMenuItem(form, form.Command(TForm1::TCommand::NOptions));
    // From here the old preview pointer must not be used; it is fetched anew once the preview has
    // been opened again.
    EXPECT_EQ(PreviewFrm(), nullptr) << "the menu closed the preview";
    EXPECT_TRUE(form.Settings.ToolButtonsFlat);
    EXPECT_FALSE(form.Settings.ToolButtonsShowHint);
    EXPECT_TRUE(form.DataPanel().Controls().OpenDSBtn->Flat());
    EXPECT_FALSE(form.DataPanel().Controls().OpenDSBtn->ShowHint());
    // The column header font was answered with DejaVu Serif, and the data grid must have it
    // without being opened anew.
    EXPECT_EQ(form.DataSheet().Grid()->TitleFont().Name, "DejaVu Serif");

    showActive(&form);
    QTest::keyClick(&form, Qt::Key_P, Qt::ControlModifier);
    preview = PreviewFrm();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->InfoBtn->Flat());
    EXPECT_FALSE(preview->InfoBtn->ShowHint());
    QCoreApplication::processEvents();
    keepArtefact(grabImage(&form), "app", "options-preview-flat-buttons");
    // The button could report itself flat and still be drawn as before, so its picture must differ
    // from the raised one in at least one pixel.
    EXPECT_GT(differingPixels(grabImage(preview->PrintBtn), raised), 0) << "the button drawn flat";
}

TEST_F(OptionsMainWindowGui, EditorsFollowTheCodeEditorOptions)
{
    TForm1 form;
    openReport(form, TDesignTab::DataSource);
    valueAnswer = QFont("Liberation Mono", 13).toString();
    whenShown<TEditorPropFrm>([](TEditorPropFrm *dialog) {
        dialog->ChooseFont();
        // The row is chosen first, because the colours and the bold and italic ticks that follow
        // go to the attribute selected in the list.
        dialog->AttrList->setCurrentRow(2); // Key
        // The expected results below tie the palette fields to colours: field 12 gives the
        // keywords blue, field 13 the strings fuchsia.
        dialog->PanelPressed(12, Qt::LeftButton);
        dialog->BoldCheck->setChecked(true);
        dialog->ItalicCheck->setChecked(true);
        dialog->AttrList->setCurrentRow(4); // String
        dialog->PanelPressed(13, Qt::LeftButton);
        dialog->ColorCombo->setCurrentIndex(17); // pastel 1
        dialog->ChooseBackground(17);
        dialog->PageControl->setCurrentIndex(1);
        // Only field names are unticked; completion of table names has to stay on, which is
        // checked at the end.
        dialog->FieldNamesCheck->setChecked(false);
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    });
    tabulix::test::clickCommand(form, TForm1::TCommand::NEditorProp);

    const QColor blue(0, 0, 255);
    const QColor fuchsia(255, 0, 255);
    // Entry 17 of the colour box corresponds to index 16 here, one less than its position in the
    // list.
    const QColor pastel = ColorToQColor(LegacyColorIndexToColor(16));
    EXPECT_EQ(form.DSMemo->lexer()->color(QsciLexerSQL::Keyword), blue);
    EXPECT_TRUE(form.DSMemo->lexer()->font(QsciLexerSQL::Keyword).bold());
    EXPECT_TRUE(form.DSMemo->lexer()->font(QsciLexerSQL::Keyword).italic());
    // The template's text has a lexer of its own, but Key and String were set once in the dialog
    // and must reach both lexers.
    EXPECT_EQ(form.ReportMemo->lexer()->color(TComponentTextLexer::Keyword), blue);
    EXPECT_EQ(form.ReportMemo->lexer()->color(TComponentTextLexer::String), fuchsia);
    for (TwzSynEdit *memo :
         {static_cast<TwzSynEdit *>(form.DescrMemo), static_cast<TwzSynEdit *>(form.DSMemo), form.ReportMemo}) {
        // Scintilla keeps red in the lowest byte, while QColor reads a number with blue there, so
        // the expected colour is built with the two exchanged: a background of red 1, green 2,
        // blue 3 comes back as 3, 2, 1.
        EXPECT_EQ(QColor(int(memo->SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, QsciScintillaBase::STYLE_DEFAULT))
                         & 0xFFFFFF),
                  QColor(pastel.blue(), pastel.green(), pastel.red()))
            << memo->objectName().toStdString();
        EXPECT_EQ(memo->SendScintilla(QsciScintillaBase::SCI_STYLEGETSIZE, QsciScintillaBase::STYLE_DEFAULT), 13);
    }
    EXPECT_EQ(MainSettings().CodeEditor.FontName, "Liberation Mono");
    EXPECT_FALSE(MainSettings().FieldNamesCompletion);
    EXPECT_FALSE(form.DSMemo->FNamesCompletion());
    EXPECT_TRUE(form.DSMemo->TNamesCompletion());

    QCoreApplication::processEvents();
    const QImage picture = grabImage(form.DSMemo);
    keepArtefact(picture, "app", "options-sql-editor");
    // From here the drawn picture is checked, since a lexer can hold the right colours without the
    // editor having been painted with them. SELECT is the six characters at the start of the line.
    EXPECT_TRUE(tokenHas(form.DSMemo, picture, 0, 0, 6, blue)) << "SELECT in blue";
    EXPECT_TRUE(tokenHas(form.DSMemo, picture, 0, 24, 27, fuchsia)) << "'x' in fuchsia";
    // The area behind the end of the line must have the new background too, not only the part
    // under the letters.
    EXPECT_EQ(lineEndColour(form.DSMemo, picture, 0), pastel);
}

} // namespace
