// What the main window shows after its two options dialogs: the report
// list after the environment options, the editors and their completion after
// the code editors' options.

#include "app/dialogs/EditorProp.h"
#include "app/dialogs/Options.h"
#include "app/main/Unit1.h"
#include "app/main/editors/ComponentTextLexer.h"
#include "platform/os/UserPrompt.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "tests/app/dialogs/OptionsTestSupport.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportOptions.h"

#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// --- what the main window shows afterwards ---------------------------------------

class OptionsMainWindowGui : public DialogGuiTest {
protected:
    std::optional<QString> valueAnswer;
    ScopedValueRequestHandler values{[this](const ValueRequest &) { return valueAnswer; }};
    // Whether the report list draws an icon beside a row's kind.
    static bool kindIcon(TForm1 &form, int row)
    {
        TCellParams params;
        params.Text = form.Grid->Cells(0, row);
        form.Grid->OnGetCellParams(nullptr, 0, row, params);
        return params.Bitmap.has_value();
    }
    void openReport(TForm1 &form, int tab)
    {
        const QString folder = home.path("reports");
        QDir().mkpath(folder);
        const QString sql = "SELECT a FROM t WHERE b = 'x'";
        tabulix::test::saveQueryTemplate(folder + "/orders.dtt", "Orders", sql);
        tabulix::test::saveQueryTemplate(folder + "/stock.dtt", "Stock", sql);
        form.ChangeDir(folder, "Reports", "Report files");
        form.resize(900, 600);
        form.show();
        form.SetDesignTab(tab);
        QCoreApplication::processEvents();
    }
};

TEST_F(OptionsMainWindowGui, ReportListFollowsTheEnvironmentOptions)
{
    TForm1 form;
    openReport(form, 0);
    // A row that is not selected shows the row colour.
    const int row = form.Grid->Row() == 1 ? 2 : 1;
    const QString file = form.Grid->Cells(1, row);
    ASSERT_TRUE(file.endsWith(".dtt"));
    ASSERT_TRUE(kindIcon(form, row));
    whenShown<TOptionsFrm>([](TOptionsFrm *dialog) {
        dialog->ChkFileExt->setChecked(false);
        dialog->ChkShowIcons->setChecked(false);
        dialog->EdtDttColor->SetWebColorValue("#FFDDFF");
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    });
    form.Command(TForm1::TCommand::NOptions)->trigger();
    EXPECT_FALSE(form.Command(TForm1::TCommand::NShowExt)->isChecked());
    EXPECT_FALSE(form.Command(TForm1::TCommand::NShowIcons)->isChecked());
    EXPECT_EQ(form.Settings.DttColor, "#FFDDFF");
    QCoreApplication::processEvents();
    const QImage shot = grabImage(form.Grid);
    keepArtefact(shot, "app", "options-report-list");
    EXPECT_EQ(form.Grid->Cells(1, row), file.chopped(4));
    const QRect name = form.Grid->CellRect(1, row);
    EXPECT_EQ(pixelColor(shot, name.right() - 2, name.bottom() - 2), TColor(0xFFDDFF));
    EXPECT_FALSE(kindIcon(form, row)) << "no icon in the kind's cell";
}

TEST_F(OptionsMainWindowGui, EditorsFollowTheCodeEditorOptions)
{
    TForm1 form;
    openReport(form, 1);
    valueAnswer = QFont("Liberation Mono", 13).toString();
    whenShown<TEditorPropFrm>([](TEditorPropFrm *dialog) {
        dialog->ChooseFont();
        dialog->AttrList->setCurrentRow(2); // Key
        dialog->PanelPressed(12, Qt::LeftButton);
        dialog->BoldCheck->setChecked(true);
        dialog->ItalicCheck->setChecked(true);
        dialog->AttrList->setCurrentRow(4); // String
        dialog->PanelPressed(13, Qt::LeftButton);
        dialog->ColorCombo->setCurrentIndex(17); // pastel 1
        dialog->ChooseBackground(17);
        dialog->PageControl->setCurrentIndex(1);
        dialog->FieldNamesCheck->setChecked(false);
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    });
    form.Command(TForm1::TCommand::NEditorProp)->trigger();

    const QColor blue(0, 0, 255);
    const QColor fuchsia(255, 0, 255);
    const QColor pastel = ColorToQColor(LegacyColorIndexToColor(16));
    EXPECT_EQ(form.DSMemo->lexer()->color(QsciLexerSQL::Keyword), blue);
    EXPECT_TRUE(form.DSMemo->lexer()->font(QsciLexerSQL::Keyword).bold());
    EXPECT_TRUE(form.DSMemo->lexer()->font(QsciLexerSQL::Keyword).italic());
    EXPECT_EQ(form.ReportMemo->lexer()->color(TComponentTextLexer::Keyword), blue);
    EXPECT_EQ(form.ReportMemo->lexer()->color(TComponentTextLexer::String), fuchsia);
    for (TwzSynEdit *memo :
         {static_cast<TwzSynEdit *>(form.DescrMemo), static_cast<TwzSynEdit *>(form.DSMemo), form.ReportMemo}) {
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
    EXPECT_TRUE(tokenHas(form.DSMemo, picture, 0, 0, 6, blue)) << "SELECT in blue";
    EXPECT_TRUE(tokenHas(form.DSMemo, picture, 0, 24, 27, fuchsia)) << "'x' in fuchsia";
    EXPECT_EQ(lineEndColour(form.DSMemo, picture, 0), pastel);
}

} // namespace
