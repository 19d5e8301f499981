// The selected report and the design tabs: loading a row's report once, the
// question before a reload throws changes away, prepared reports shown as
// information, editing switched off, old templates on the text tab, a bad
// template text keeping the user on its tab with the line marked, file names
// by report kind, the Query / Table / XML choice and the builder tab.
#include "app/main/MainDataPanel.h"
#include "app/main/MainEditors.h"
#include "app/main/Unit1.h"
#include "app/services/myutils.h"
#include "tests/app/main/MainWindowInput.h"
#include "tests/app/services/AppTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/controls/wzSplitter.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzreport/engine/wzPreviewImage.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/engine/wzReportRepository.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace tabulix;
using tabulix::test::savePrepared;

namespace {

// A main window whose designer and preview are recorded.
class DesignForm : public TForm1 {
public:
    QStringList calls;
    bool designerAnswer = false;
    bool ExecuteDesigner() override
    {
        calls << QStringLiteral("designer");
        return designerAnswer;
    }
    void RunPreview(TwzReportExportType, const QString &) override { calls << QStringLiteral("preview"); }
};

QString saveTemplate(const QString &path, const QString &description, TwzDatasetType type = rdstQuery,
                     const QString &dataset = QStringLiteral("select 1"))
{
    TWZReport report;
    report.ReportOptions()->SetDescription(description);
    report.DataOptions()->SetDatasetType(type);
    report.DataOptions()->SetDatasetText(dataset);
    report.SaveToFile(path);
    return path;
}

class SelectedReportGui : public tabulix::test::AppGuiTest {
protected:
    QString folder;
    int loads = 0;

    // Orders (query), Stock (table), Sales (prepared), Old (engine 1.5.0.3)
    // and Xml (an XML description), listed in that order.
    void makeFolder()
    {
        folder = home.path("reports");
        QDir().mkpath(folder);
        saveTemplate(folder + "/a.dtt", "Orders\nby month");
        saveTemplate(folder + "/b.dtt", "Stock", rdstTable, "STOCK");
        savePrepared(folder + "/c.stt", "Sales\nof the year", "Mira");
        // A template of the first engine: its settings on the report itself.
        QFile old(folder + "/d.dtt");
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("object WZReport1: TWZReport\n  Description = 'Old'\n  EngineVersion = '1.5.0.3'\nend\n");
        saveTemplate(folder + "/e.dtt", "Xml", rdstXmlDescription, "<data/>");
    }
    static QByteArray CurrentEngineVersionBytes() { return QByteArrayLiteral("4.0.2.1"); }

    int rowOf(const TForm1 &form, const QString &name) const
    {
        for (int row = 1; row < form.Grid->RowCount(); ++row)
            if (form.RowDescr(row) && QFileInfo(form.RowDescr(row)->FileName).fileName() == name)
                return row;
        return -1;
    }
    // Opens the folder in the window, counting the loads of a report.
    void open(DesignForm &form)
    {
        makeFolder();
        form.ChangeDir(folder, "Reports", "Report files");
        ASSERT_EQ(form.Grid->RowCount(), 6);
        form.Report()->OnUpdateColumnsState = [this](QObject *) { ++loads; };
    }
    void select(DesignForm &form, const QString &name, TDesignTab tab = TDesignTab::Description)
    {
        const int row = rowOf(form, name);
        ASSERT_GT(row, 0) << name.toStdString();
        form.Grid->SetRow(row);
        form.UpdateReportData(row, tab, false);
    }
};

TEST_F(SelectedReportGui, ARowIsLoadedOnceAndAReloadAsksBeforeLosingChanges)
{
    DesignForm form;
    // Shown and started before the list is opened, as the user finds it.
    ASSERT_NO_FATAL_FAILURE(tabulix::test::showStarted(form));
    open(form);
    // The first row was loaded by the listing.
    EXPECT_EQ(form.Report()->ReportOptions()->Description(), "Orders\nby month");
    select(form, "a.dtt");
    select(form, "a.dtt");
    EXPECT_EQ(loads, 0) << "the same report is not loaded again";
    EXPECT_EQ(form.Report()->ReportOptions()->Description(), "Orders\nby month");
    select(form, "b.dtt");
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(form.Report()->DataOptions()->DatasetText(), "STOCK");

    // Refresh with a changed template asks; No keeps the changes.
    form.Report()->ReportOptions()->SetDescription("Changed");
    form.Report()->SetModified(true);
    prompts.clear();
    answer = IDNO;
    tabulix::test::pressKey(form, Qt::Key_F5);
    ASSERT_EQ(prompts.size(), 1) << promptMessages().join('|').toStdString();
    EXPECT_EQ(prompts[0].Message, "The template was changed, but reloading has been requested. Do you wish to reload "
                                  "the template and lose the changes?");
    EXPECT_EQ(prompts[0].Buttons, MB_YESNO);
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(form.Report()->Modified());
    EXPECT_EQ(form.Report()->ReportOptions()->Description(), "Changed");

    // Yes reads the file again.
    answer = IDYES;
    tabulix::test::pressKey(form, Qt::Key_F5);
    EXPECT_EQ(loads, 2);
    EXPECT_FALSE(form.Report()->Modified());
    EXPECT_EQ(form.Report()->ReportOptions()->Description(), "Stock");
    // Without the command nothing is asked and nothing reloaded.
    prompts.clear();
    form.Report()->SetModified(true);
    form.RefreshBtnClick(nullptr);
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_EQ(loads, 2);
}

TEST_F(SelectedReportGui, ADatabaseReportRegistersItsDatabaseOnce)
{
    DesignForm form;
    open(form);
    const int registered = form.DBConnectionInfoList()->Count();
    // Reports without a database connection register nothing and stay
    // unchanged.
    for (const char *name : {"a.dtt", "b.dtt", "e.dtt"}) {
        select(form, name);
        EXPECT_FALSE(form.Report()->Modified()) << name;
    }
    EXPECT_EQ(form.DBConnectionInfoList()->Count(), registered);

    // A SQLite report without a name: registered under a new name, which
    // is no change to the report, selected, and found the next time.
    {
        TWZReport report;
        report.ReportOptions()->SetDescription("Local");
        report.DataOptions()->ConnectionAttrs()->Initialize(grwFireDAC, ddSQLite, dntFile);
        report.DataOptions()->ConnectionAttrs()->SetParamValue(cprDatabase, home.path("local.sqlite"));
        report.SaveToFile(folder + "/f.dtt");
    }
    form.RefreshRepository(true);
    select(form, "f.dtt");
    ASSERT_EQ(form.DBConnectionInfoList()->Count(), registered + 1);
    const QString name = form.DBConnectionInfoList()->GetItem(registered)->Name();
    EXPECT_FALSE(name.isEmpty());
    EXPECT_EQ(form.DataPanel().Controls().DSCombo->currentText(), name);
    EXPECT_FALSE(form.Report()->Modified());
    EXPECT_TRUE(form.Report()->DataOptions()->ConnectionAttrs()->Name().isEmpty());
    select(form, "a.dtt");
    EXPECT_EQ(form.DataPanel().Controls().DSCombo->currentIndex(), -1);
    form.Report()->SetModified(false);
    form.RefreshRepository(true);
    select(form, "f.dtt");
    EXPECT_EQ(form.DBConnectionInfoList()->Count(), registered + 1) << "the same database is not registered twice";
    EXPECT_EQ(form.DataPanel().Controls().DSCombo->currentText(), name);
}

TEST_F(SelectedReportGui, APreparedReportIsShownAsInformation)
{
    DesignForm form;
    form.resize(900, 600);
    open(form);
    form.show();
    const auto label = [&form](const char *name) { return form.findChild<QLabel *>(QString::fromLatin1(name)); };
    select(form, "c.stt");
    EXPECT_FALSE(form.DesignPages->isVisible());
    EXPECT_TRUE(form.Label3->isVisible());
    EXPECT_EQ(form.Label3->text(), "Static reports cannot be edited");
    EXPECT_FALSE(form.MemoPages->isVisible()) << "no editor for a prepared report";
    EXPECT_FALSE(tabulix::test::namedPart<TwzPanel>(form, "DSPanel")->isVisible());
    EXPECT_EQ(label("Label16")->text(), "Sales of the year") << "line breaks become blanks";
    EXPECT_EQ(label("Label18")->text(), "Mira");
    EXPECT_EQ(label("Label22")->text(), QString::fromLatin1(CurrentEngineVersionBytes()));
    for (const char *name : {"Label14", "Label15", "Label16", "Label6", "Label7", "Label17", "Label18", "Label19",
                             "Label20", "Label21", "Label22"})
        EXPECT_TRUE(label(name)->isVisible()) << name;
    EXPECT_FALSE(label("Label23")->isVisible()) << "no upgrade note for the program's own version";
    EXPECT_NE(label("Label22")->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_TRUE(form.Command("NPreview")->isEnabled());
    EXPECT_TRUE(form.Command("NDelete")->isEnabled());

    // Back on a template the information goes and the tabs come back.
    select(form, "a.dtt");
    EXPECT_TRUE(form.DesignPages->isVisible());
    EXPECT_TRUE(form.MemoPages->isVisible());
    EXPECT_FALSE(form.Label3->isVisible());
    EXPECT_FALSE(label("Label16")->isVisible());

    // A report of a newer engine shows its version red with the note: the
    // engine's version code stands after the signature.
    {
        QFile file(folder + "/c.stt");
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(19));
        const char code9021[4] = {char(9021 & 0xFF), char(9021 >> 8), 0, 0};
        file.write(code9021, 4);
    }
    select(form, "c.stt");
    EXPECT_EQ(label("Label22")->text(), "9.0.2.1");
    EXPECT_EQ(label("Label22")->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_TRUE(label("Label23")->isVisible());
    EXPECT_EQ(label("Label23")->text(), "Upgrade is recommended before opening this file.");
    tabulix::test::keepArtefact(tabulix::test::grabImage(&form), "app", "prepared-report-information");
}

TEST_F(SelectedReportGui, AReportDeletedMeanwhileIsReportedAndItsRowMarkedUnreadable)
{
    // The list was read with the files present; another program deletes
    // them before their rows are chosen.
    for (const char *name : {"b.dtt", "c.stt"}) {
        DesignForm form;
        open(form);
        const int row = rowOf(form, name);
        ASSERT_GT(row, 0);
        ASSERT_TRUE(QFile::remove(folder + "/" + name));
        prompts.clear();
        // Chosen as the user does: the list's selection loads the row.
        form.Grid->SetRow(row);
        QStringList shown;
        for (const TPromptRequest &prompt : prompts)
            shown << prompt.Message;
        ASSERT_EQ(prompts.size(), 1) << name << ": " << shown.join(" / ").toStdString();
        EXPECT_EQ(prompts[0].Icon, MB_ICONSTOP);
        EXPECT_TRUE(prompts[0].Message.startsWith("File does not exist:")) << prompts[0].Message.toStdString();
        EXPECT_TRUE(prompts[0].Message.contains(name));
        EXPECT_EQ(form.RowDescr(row)->Description, "???") << name;
        EXPECT_EQ(form.Grid->Cells(form.Grid->ColCount() - 1, row), "???");
        // Nothing passes for the vanished report: no empty template to edit
        // or save over it.
        EXPECT_FALSE(form.Pages->isEnabled()) << name;
        EXPECT_TRUE(form.ReportMemo->text().isEmpty());
        EXPECT_FALSE(form.Report()->Modified());

        // The other rows still load.
        select(form, "a.dtt");
        EXPECT_TRUE(form.Pages->isEnabled());
        EXPECT_EQ(form.Report()->ReportOptions()->Description(), "Orders\nby month");
    }
}

TEST_F(SelectedReportGui, EditingOffShowsTheReasonInPlaceOfTheTabs)
{
    DesignForm form;
    open(form);
    form.show();
    form.Settings.CanEdit = false;
    select(form, "b.dtt");
    EXPECT_FALSE(form.DesignPages->isVisible());
    EXPECT_TRUE(form.Label3->isVisible());
    EXPECT_EQ(form.Label3->text(), "To enable report editing, choose Options | Disable / Enable Report Editing");
    EXPECT_FALSE(form.MemoPages->isVisible());

    // The builder tab asked for while editing is off: the message instead
    // of the designer, and the description tab after it.
    prompts.clear();
    form.UpdateReportData(form.Grid->Row(), TDesignTab::ReportBuilder, false);
    EXPECT_FALSE(form.calls.contains("designer"));
    ASSERT_FALSE(prompts.isEmpty());
    EXPECT_TRUE(prompts[0].Message.startsWith("Report editing, creating or deleting is disabled."));
    EXPECT_EQ(form.DesignTab(), TDesignTab::Description);
}

TEST_F(SelectedReportGui, TheTextTabShowsTheTemplateAndKeepsABadText)
{
    DesignForm form;
    open(form);
    form.show();
    select(form, "a.dtt");
    form.SetDesignTab(TDesignTab::EditAsText);
    EXPECT_EQ(form.DesignTab(), TDesignTab::EditAsText);
    EXPECT_TRUE(form.ReportMemo->isVisible());
    EXPECT_TRUE(form.ReportMemo->text().startsWith("object ")) << form.ReportMemo->text().left(80).toStdString();
    EXPECT_TRUE(form.ReportMemo->text().contains("Orders"));
    EXPECT_FALSE(form.ReportMemo->isModified());

    // An old template begins with its old report version.
    form.Grid->SetRow(rowOf(form, "d.dtt"));
    form.UpdateReportData(form.Grid->Row(), TDesignTab::EditAsText, false);
    EXPECT_TRUE(form.ReportMemo->text().startsWith("ReportVersion = 50\n"))
        << form.ReportMemo->text().left(40).toStdString()
        << form.Report()->ReportOptions()->EngineVersion().toStdString();

    // A changed text that loads goes into the report and lets the tab go.
    form.Grid->SetRow(rowOf(form, "a.dtt"));
    form.UpdateReportData(form.Grid->Row(), TDesignTab::EditAsText, false);
    QString text = form.ReportMemo->text();
    text.replace("Orders", "Orders changed");
    form.ReportMemo->setText(text);
    form.ReportMemo->setModified(true);
    prompts.clear();
    form.SetDesignTab(TDesignTab::Description);
    EXPECT_TRUE(prompts.isEmpty()) << (prompts.isEmpty() ? "" : prompts[0].Message.toStdString());
    EXPECT_EQ(form.DesignTab(), TDesignTab::Description);
    EXPECT_TRUE(form.Report()->Modified());
    EXPECT_EQ(form.Report()->ReportOptions()->Description(), "Orders changed\nby month");
    EXPECT_EQ(form.RowDescr(form.Grid->Row())->Description, "Orders changed\nby month");
    EXPECT_EQ(form.DescrMemo->text(), "Orders changed\nby month");

    // Three empty lines before a bad third line: line 6 is marked and the
    // tab stays.
    form.SetDesignTab(TDesignTab::EditAsText);
    ASSERT_EQ(form.DesignTab(), TDesignTab::EditAsText);
    QString bad = form.ReportMemo->text();
    bad.insert(bad.indexOf('\n', bad.indexOf('\n') + 1) + 1, "    Bogus = 1\n");
    form.ReportMemo->setText("\n\n\n" + bad);
    form.ReportMemo->setModified(true);
    prompts.clear();
    form.SetDesignTab(TDesignTab::DataSource);
    EXPECT_EQ(form.DesignTab(), TDesignTab::EditAsText) << "the change is refused";
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].Message.startsWith("An error occurred while loading template.\nMessage:\n\n"))
        << prompts[0].Message.toStdString();
    EXPECT_EQ(prompts[0].Icon, MB_ICONSTOP);
    EXPECT_EQ(form.Editors().ErrLineOf(form.ReportMemo), 6) << prompts[0].Message.toStdString();
    int line = -1, index = -1;
    form.ReportMemo->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 5);
    EXPECT_EQ(index, 0);
    EXPECT_NE(form.ReportMemo->markersAtLine(5), 0u);
    EXPECT_EQ(form.ReportMemo->text(line).trimmed(), "Bogus = 1");
    EXPECT_EQ(form.Report()->ReportOptions()->Description(), "Orders changed\nby month") << "the report kept";
}

TEST_F(SelectedReportGui, FileNamesFollowTheReportKindWithoutExtensions)
{
    DesignForm form;
    open(form);
    // Upper-case extensions are listed too, and their names keep them: the
    // file system tells the cases apart.
    QFile::copy(folder + "/c.stt", folder + "/f.STT");
    QFile::copy(folder + "/a.dtt", folder + "/g.Dtt");
    form.Settings.ShowExtension = false;
    form.RefreshRepository(true);
    struct Case {
        const char *file;
        bool showExtension;
        const char *expected;
    } cases[] = {
        {"b.dtt", false, "b.dtt"}, {"b.dtt", true, "b.dtt"}, {"c.stt", false, "c.stt"}, {"c.stt", true, "c.stt"},
        {"f.STT", false, "f.STT"}, {"f.STT", true, "f.STT"}, {"g.Dtt", false, "g.Dtt"}, {"g.Dtt", true, "g.Dtt"},
    };
    for (const Case &c : cases) {
        form.Settings.ShowExtension = c.showExtension;
        const int row = rowOf(form, c.file);
        ASSERT_GT(row, 0) << c.file;
        EXPECT_EQ(form.GetRepFileName(row), c.expected) << c.file << " " << c.showExtension;
        EXPECT_EQ(form.GetFullRepFileName(row), folder + "/" + c.expected);
        EXPECT_TRUE(QFileInfo::exists(form.GetFullRepFileName(row))) << "the name finds the file";
    }
}

TEST_F(SelectedReportGui, TheDatasetKindChoiceShowsItsControls)
{
    DesignForm form;
    form.resize(900, 600);
    open(form);
    form.show();
    const auto label1 = [&form] { return tabulix::test::namedPart<QLabel>(form, "Label1"); };

    // A table: its name in the table combo, no parameters.
    select(form, "b.dtt", TDesignTab::DataSource);
    form.SetDesignTab(TDesignTab::DataSource);
    EXPECT_TRUE(tabulix::test::namedPart<TwzPanel>(form, "DSPanel")->isVisible());
    EXPECT_TRUE(form.DataPanel().Controls().RBtnTable->isChecked());
    EXPECT_TRUE(form.DataPanel().Controls().RBtnQuery->isEnabled());
    EXPECT_FALSE(form.DataPanel().Controls().RBtnXml->isEnabled());
    EXPECT_TRUE(form.DataPanel().Controls().CmbTableName->isVisible());
    EXPECT_EQ(form.DataPanel().Controls().CmbTableName->Text(), "STOCK");
    EXPECT_FALSE(form.DataPanel().Controls().ParamEdit->isVisible());
    EXPECT_FALSE(tabulix::test::namedPart<TwzSoftButton>(form, "ParamEditBtn")->isVisible());
    EXPECT_EQ(label1()->text(), "Table name:");
    EXPECT_EQ(form.MemoPages->currentWidget(), tabulix::test::namedPart<QWidget>(form, "TabData"))
        << "no text sheet for a table";
    tabulix::test::keepArtefact(tabulix::test::grabImage(&form), "app", "data-source-table");

    // Query chosen by the user: the parameters come back, the SQL editor is
    // marked changed and the report's dataset becomes a query.
    form.DSMemo->setModified(false);
    QTest::mouseClick(form.DataPanel().Controls().RBtnQuery, Qt::LeftButton, {},
                      QPoint(5, form.DataPanel().Controls().RBtnQuery->height() / 2));
    EXPECT_TRUE(form.DataPanel().Controls().RBtnQuery->isChecked());
    EXPECT_EQ(form.Report()->DataOptions()->DatasetType(), rdstQuery);
    EXPECT_TRUE(form.DataPanel().Controls().ParamEdit->isVisible());
    EXPECT_TRUE(tabulix::test::namedPart<TwzSoftButton>(form, "ParamEditBtn")->isVisible());
    EXPECT_FALSE(form.DataPanel().Controls().CmbTableName->isVisible());
    EXPECT_EQ(label1()->text(), "SQL parameters:");
    EXPECT_TRUE(form.DataPanel().DSMemoModified());
    EXPECT_EQ(form.MemoPages->currentWidget(), tabulix::test::namedPart<QWidget>(form, "TabText"))
        << "the text sheet is back";

    // Back to Table: the combo takes the dataset's name and the type follows.
    QTest::mouseClick(form.DataPanel().Controls().RBtnTable, Qt::LeftButton, {},
                      QPoint(5, form.DataPanel().Controls().RBtnTable->height() / 2));
    EXPECT_EQ(form.Report()->DataOptions()->DatasetType(), rdstTable);
    EXPECT_TRUE(form.DataPanel().Controls().CmbTableName->isVisible());

    // A query report shows its SQL in the editor.
    select(form, "a.dtt", TDesignTab::DataSource);
    EXPECT_TRUE(form.DataPanel().Controls().RBtnQuery->isChecked());
    EXPECT_EQ(form.DSMemo->text(), "select 1");
    EXPECT_FALSE(form.DataPanel().DSMemoModified());

    // An XML description: only XML can be chosen, without parameters.
    select(form, "e.dtt", TDesignTab::DataSource);
    EXPECT_TRUE(form.DataPanel().Controls().RBtnXml->isChecked());
    EXPECT_TRUE(form.DataPanel().Controls().RBtnXml->isEnabled());
    EXPECT_FALSE(form.DataPanel().Controls().RBtnQuery->isEnabled());
    EXPECT_FALSE(form.DataPanel().Controls().RBtnTable->isEnabled());
    EXPECT_FALSE(label1()->isVisible());
    EXPECT_FALSE(form.DataPanel().Controls().ParamEdit->isVisible());
    EXPECT_EQ(form.DSMemo->text(), "<data/>");
    EXPECT_EQ(form.MemoPages->currentWidget(), tabulix::test::namedPart<QWidget>(form, "TabText"));

    // Other tabs hide the panel.
    form.SetDesignTab(TDesignTab::Description);
    EXPECT_FALSE(tabulix::test::namedPart<TwzPanel>(form, "DSPanel")->isVisible());
    EXPECT_EQ(form.DescrMemo->text(), "Xml");
}

TEST_F(SelectedReportGui, TheBuilderTabOpensTheDesignerAndComesBackToTheText)
{
    DesignForm form;
    open(form);
    form.show();
    select(form, "a.dtt");

    // Cancelled: no preview, the text tab afterwards.
    form.SetDesignTab(TDesignTab::ReportBuilder);
    EXPECT_EQ(form.calls, QStringList({"designer"}));
    EXPECT_EQ(form.DesignTab(), TDesignTab::EditAsText);
    EXPECT_TRUE(form.ReportMemo->isVisible());

    // OK on a report of a list: the preview runs.
    form.calls.clear();
    form.designerAnswer = true;
    form.Report()->DataOptions()->SetDataSourceType(rdstList);
    form.SetDesignTab(TDesignTab::ReportBuilder);
    EXPECT_EQ(form.calls, QStringList({"designer", "preview"}));
    EXPECT_EQ(form.DesignTab(), TDesignTab::EditAsText);
}

} // namespace
