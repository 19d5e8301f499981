// The new-report wizard driven as a user drives it, over the main window's
// real operations: a SQLite table of orders, the field lists and their
// buttons, the blank-report notice, the page numbers, Finish into a folder
// repository and into a database repository, and the register-repository
// mode for folders and database tables.
#include "app/dialogs/wizard/AddWizard.h"
#include "app/designer/Rep.h"
#include "app/main/MainWizard.h"
#include "app/main/Unit1.h"
#include "app/services/ReportGenerator.h"
#include "platform/data/DataSet.h"
#include "platform/os/UserPrompt.h"
#include "platform/rtl/StringList.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "tests/app/services/AppTestSupport.h"
#include "tests/app/services/ReportGeneratorTestSupport.h"
#include "tests/platform/data/DbfTestTables.h"
#include "tests/platform/graphics/FakePrinterBackend.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/PrivateCups.h"
#include "tests/support/ServerClients.h"
#include "tests/support/TestSupport.h"
#include "tests/wzreport/engine/DataTestSupport.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzControlKit.h"
#include "wzcommon/controls/wzDBGridEx.h"
#include "wzcommon/controls/wzDialogs.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzPreviewImage.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/engine/wzReportParams.h"
#include "wzreport/engine/wzReportRepository.h"
#include "wzreport/export/wzReportExportPdf.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>

using namespace tabulix;
using namespace tabulix::test;

namespace addwizardtest {

// The main window with the parameters operation answered by the test.
class WizardHostForm : public TForm1 {
public:
    QStringList paramCalls;
    bool paramsOk = false;
    bool ShowSQLParamsDialog(const QString &SQLText, TwzParamList &Params) override
    {
        paramCalls << SQLText;
        if (!paramsOk)
            return false;
        Params.Clear();
        Params.Add(QStringLiteral("MINID"), QString(), QStringLiteral("990"), false, false, ftInteger, QString());
        return true;
    }
};

// The save dialog, answered by the test: the request is kept.
class RecordingSaveDialog : public TWZSaveDialog {
public:
    QString answer;
    int calls = 0;
    QString title, filter, ext, folder;
    bool Execute() override
    {
        ++calls;
        title = Title;
        filter = Filter;
        ext = DefaultExt;
        folder = InitialDir;
        if (answer.isEmpty())
            return false;
        FileName = answer;
        return true;
    }
};

QStringList sqliteLines(const QString &file, const QString &sql)
{
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {file, sql});
    EXPECT_TRUE(sqlite.waitForFinished());
    return QString::fromUtf8(sqlite.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// ORDERS of ten columns and a thousand rows.
QString makeOrders(const QString &file)
{
    EXPECT_TRUE(createSQLiteTable(file, "CREATE TABLE orders (ID INTEGER PRIMARY KEY, CUSTOMER VARCHAR(40), "
                                        "CITY VARCHAR(30), AMOUNT NUMERIC(10,2), QTY INTEGER, ORDERED DATE, "
                                        "SHIPPED DATE, a INTEGER, b INTEGER, NOTE TEXT)"));
    sqliteLines(file, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<1000) "
                      "INSERT INTO orders SELECT i, 'Customer ' || i, 'City ' || (i % 7), i * 1.5, i % 9, "
                      "'2024-01-01', '2024-01-02', i, i * 2, 'note ' || i FROM n;");
    return file;
}

QStringList itemsOf(const QListWidget *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

class AddWizardGui : public AppGuiTest {
protected:
    void SetUp() override
    {
        AppGuiTest::SetUp();
        // What the program's start registers, so that templates load.
        RegisterReportClasses();
        answer = IDOK;
        orders = makeOrders(home.path("orders.sqlite"));
        reports = home.path("reports");
        QDir().mkpath(reports);
        {
            TWZReport report;
            report.ReportOptions()->SetDescription("Existing");
            report.SaveToFile(reports + "/existing.dtt");
        }
        form = std::make_unique<WizardHostForm>();
        form->resize(900, 600);
        form->ChangeDir(reports, "Reports", "Report files");
        TConnectionAttrs attrs;
        attrs.Initialize(grwFireDAC, ddSQLite, dntFile);
        attrs.SetParamValue(cprName, "Orders");
        attrs.SetParamValue(cprDatabase, orders);
        form->DBConnectionInfoList()->Add(attrs);
    }
    void TearDown() override
    {
        wizard.reset();
        form.reset();
    }

    TAddWizardFrm *open(bool repositoryMode = false)
    {
        TAddWizardContext context = form->Wizard().Context();
        context.SaveDlg = &saveDialog;
        context.ExpressionBuilder = [this](QWidget *, TAddWizardExprKind Kind, TDataSet *, TwzReportDataSourceType,
                                           QString &Text) {
            exprCalls << QStringLiteral("%1 %2").arg(int(Kind)).arg(Text);
            if (exprAnswers.isEmpty())
                return false;
            Text = exprAnswers.takeFirst();
            return true;
        };
        context.ImportReportFields = [this](QWidget *, TwzReportRepository *, TStrings &Values) {
            keyCalls << Values.ToStringList().join('|');
            if (keyAnswers.isEmpty())
                return false;
            Values.FromStringList(keyAnswers.takeFirst());
            return true;
        };
        context.ChooseFolder = {};
        wizard = std::make_unique<TAddWizardFrm>(form.get(), context);
        if (repositoryMode)
            wizard->PrepareRepositoryMode();
        wizard->resize(680, 620);
        showActive(wizard.get());
        return wizard.get();
    }
    void choose(const QString &name)
    {
        const int index = wizard->DSCombo->findText(name);
        ASSERT_GE(index, 0);
        wizard->DSCombo->setCurrentIndex(index);
        wizard->DSComboSelect(index);
    }
    void next() { QTest::mouseClick(wizard->NextBtn, Qt::LeftButton); }
    void back() { QTest::mouseClick(wizard->BackBtn, Qt::LeftButton); }
    void click(TwzSoftButton *button)
    {
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        button->Click();
    }
    QStringList messages()
    {
        QStringList texts;
        for (const TPromptRequest &r : prompts)
            texts << r.Message;
        prompts.clear();
        return texts;
    }
    void keep(const QString &name)
    {
        QCoreApplication::processEvents();
        keepArtefact(grabImage(wizard.get()), "AddWizard", name);
    }
    // The report formatted over the wizard's dataset, exported to PDF and
    // read back by pdftotext with the given options.
    void pdfText(TWZReport &loaded, const QString &name, const QStringList &options, QString &text)
    {
        loaded.DataOptions()->SetDataset(wizard->DS.get());
        TPreviewImage image;
        ASSERT_TRUE(loaded.FormatPages(100, &image, nullptr, nullptr, nullptr));
        const QString pdf = home.path(name);
        {
            TwzReportExportPdf exporter(&loaded);
            exporter.SetFileName(pdf);
            ASSERT_TRUE(exporter.Execute());
        }
        loaded.DataOptions()->SetDataset(nullptr);
        const ProgramRun run = runWithTimeLimit("pdftotext", QStringList(options) << pdf << "-", 60000);
        ASSERT_TRUE(run.succeeded()) << run.err.toStdString();
        text = QString::fromUtf8(run.out);
    }
    // Through the Database step with a query over the orders.
    void toFields(const QString &sql = "select * from orders")
    {
        choose("Orders");
        wizard->Memo->setText(sql);
        next();
        ASSERT_EQ(wizard->CurrentStep(), TAddWizardFrm::StepFields) << messages().join('\n').toStdString();
    }

    QString orders, reports;
    std::unique_ptr<WizardHostForm> form;
    std::unique_ptr<TAddWizardFrm> wizard;
    RecordingSaveDialog saveDialog;
    QStringList exprCalls, exprAnswers, keyCalls;
    QList<QStringList> keyAnswers;
};

TEST_F(AddWizardGui, DatabaseStepRefusesMissingSourcesAndAsksParameters)
{
    open();
    EXPECT_EQ(wizard->windowTitle(), "New report template");
    EXPECT_FALSE(wizard->BackBtn->isEnabled());
    EXPECT_EQ(wizard->NextBtn->text(), "&Next");
    keep("report-1-database-empty");

    next();
    EXPECT_EQ(messages(), QStringList{"Select a data source first."});
    EXPECT_EQ(wizard->CurrentStep(), 0);

    choose("Orders");
    EXPECT_EQ(wizard->LblInterface->text(), "[FD]");
    wizard->RBtnTable->click();
    EXPECT_FALSE(wizard->Memo->isVisible());
    EXPECT_TRUE(wizard->CmbTableName->isVisible());
    next();
    EXPECT_EQ(messages(), QStringList{"Table name reguired."});
    EXPECT_EQ(wizard->CurrentStep(), 0);

    // A query with a parameter asks the parameters operation and goes on
    // also when it is cancelled.
    wizard->RBtnQuery->click();
    wizard->Memo->setText("select * from orders where ID >= :MINID");
    form->paramsOk = false;
    next();
    ASSERT_EQ(form->paramCalls.size(), 1);
    EXPECT_EQ(wizard->CurrentStep(), TAddWizardFrm::StepFields) << messages().join('\n').toStdString();
    EXPECT_EQ(wizard->R->DataOptions()->ParamList()->Count(), 0);
    EXPECT_EQ(wizard->FldList->count(), 10);
    EXPECT_TRUE(wizard->BackBtn->isEnabled());

    // With values the dataset opens with them.
    back();
    form->paramsOk = true;
    next();
    ASSERT_EQ(form->paramCalls.size(), 2);
    ASSERT_TRUE(wizard->DS && wizard->DS->Active());
    EXPECT_EQ(wizard->DS->RecordCount(), 11);
    keep("report-2-fields");
}

TEST_F(AddWizardGui, FieldListsAndTheirButtons)
{
    open();
    toFields();
    ASSERT_TRUE(wizard->DS->Active());
    EXPECT_EQ(wizard->DS->RecordCount(), 1000);
    EXPECT_FALSE(wizard->NextBtn->isEnabled()) << "no field chosen";

    // The grid follows the highlighted field.
    wizard->FldList->setCurrentRow(3);
    ASSERT_NE(wizard->DBGrid->SelectedField(), nullptr);
    EXPECT_EQ(wizard->DBGrid->SelectedField()->FieldName(), "AMOUNT");

    // Adding moves the highlight on; adding again only beeps.
    wizard->FldList->setCurrentRow(1);
    click(wizard->RightBtn);
    EXPECT_EQ(itemsOf(wizard->DestFldList), QStringList{"CUSTOMER"});
    EXPECT_EQ(wizard->FldList->currentRow(), 2);
    wizard->FldList->setCurrentRow(1);
    click(wizard->RightBtn);
    EXPECT_EQ(itemsOf(wizard->DestFldList), QStringList{"CUSTOMER"});

    click(wizard->AllBtn);
    const QStringList all = {"CUSTOMER", "ID", "CITY", "AMOUNT", "QTY", "ORDERED", "SHIPPED", "a", "b", "NOTE"};
    EXPECT_EQ(itemsOf(wizard->DestFldList), all);
    click(wizard->AllBtn);
    EXPECT_EQ(wizard->DestFldList->count(), 10) << ">> never duplicates";
    EXPECT_TRUE(wizard->NextBtn->isEnabled());

    wizard->DestFldList->setCurrentRow(1);
    click(wizard->UpBtn);
    EXPECT_EQ(itemsOf(wizard->DestFldList).mid(0, 2), (QStringList{"ID", "CUSTOMER"}));
    EXPECT_EQ(wizard->DestFldList->currentRow(), 0);
    click(wizard->DownBtn);
    EXPECT_EQ(itemsOf(wizard->DestFldList).mid(0, 2), (QStringList{"CUSTOMER", "ID"}));

    // A calculated field is wrapped and stays when the plain ones go.
    exprAnswers << "a+b";
    click(wizard->AddExprBtn);
    EXPECT_EQ(wizard->DestFldList->item(10)->text(), "vez_expr(a+b)");
    EXPECT_EQ(exprCalls, QStringList{"0 "});
    exprAnswers << "a\n*b";
    click(wizard->EditExprBtn);
    EXPECT_EQ(exprCalls.last(), "0 a+b");
    EXPECT_EQ(wizard->DestFldList->item(10)->text(), "vez_expr(a\\n*b)");

    // The buttons follow the selection.
    struct Case {
        int row;
        bool left, up, down, edit;
    };
    for (const Case &c :
         {Case{0, true, false, true, false}, Case{5, true, true, true, false}, Case{10, false, true, false, true}}) {
        wizard->DestFldList->setCurrentRow(c.row);
        EXPECT_EQ(wizard->LeftBtn->isEnabled(), c.left) << c.row;
        EXPECT_EQ(wizard->UpBtn->isEnabled(), c.up) << c.row;
        EXPECT_EQ(wizard->DownBtn->isEnabled(), c.down) << c.row;
        EXPECT_EQ(wizard->EditExprBtn->isEnabled(), c.edit) << c.row;
        EXPECT_EQ(wizard->DelExprBtn->isEnabled(), c.edit) << c.row;
    }
    keep("report-2-fields-chosen");

    // The calculated field is drawn navy.
    const QImage list = grabImage(wizard->DestFldList);
    wizard->DestFldList->setCurrentRow(0);
    const QImage again = grabImage(wizard->DestFldList);
    const QRect calcRow = wizard->DestFldList->visualItemRect(wizard->DestFldList->item(10));
    EXPECT_GT(countPixels(again, calcRow, rgbOf(clNavy)), 10);
    Q_UNUSED(list);

    click(wizard->ClearBtn);
    EXPECT_EQ(itemsOf(wizard->DestFldList), QStringList{"vez_expr(a\\n*b)"});
    EXPECT_FALSE(wizard->ClearBtn->isEnabled());
    EXPECT_EQ(wizard->TrgFieldListMaxW, 0);
}

TEST_F(AddWizardGui, GoingBackKeepsTheFieldsUnlessTheSourceChanged)
{
    open();
    toFields("select * from orders");
    click(wizard->AllBtn);
    back();
    EXPECT_TRUE(wizard->NextBtn->isEnabled());
    next();
    EXPECT_EQ(wizard->DestFldList->count(), 10) << "nothing changed";

    // Another dataset kind is another source, and the fields go.
    back();
    wizard->RBtnTable->click();
    wizard->CmbTableName->setEditText("orders");
    next();
    ASSERT_EQ(wizard->CurrentStep(), 1) << messages().join('\n').toStdString();
    EXPECT_EQ(wizard->DestFldList->count(), 0);
    EXPECT_EQ(wizard->FldList->count(), 10);
    click(wizard->AllBtn);
    back();
    next();
    EXPECT_EQ(wizard->DestFldList->count(), 10);
    back();
    wizard->RBtnQuery->click();
    wizard->Memo->setText("select * from orders");
    next();
    EXPECT_EQ(wizard->DestFldList->count(), 0);
}

TEST_F(AddWizardGui, BlankReportCoversTheObjectsStep)
{
    open();
    toFields();
    wizard->BlankBox->click();
    EXPECT_TRUE(wizard->NextBtn->isEnabled());
    EXPECT_FALSE(wizard->AllBtn->isEnabled());
    EXPECT_FALSE(wizard->DestFldList->isEnabled());
    next();
    ASSERT_EQ(wizard->CurrentStep(), TAddWizardFrm::StepSchema);
    EXPECT_TRUE(wizard->ObjectsNotice->isVisible());
    EXPECT_FALSE(wizard->ViewSchemaList->isEnabled());
    const QImage notice = grabImage(wizard->ObjectsNotice);
    EXPECT_GT(countPixels(notice, notice.rect(), rgbOf(clMenuHighlight)), 200);
    keep("report-3-objects-blank");

    back();
    wizard->BlankBox->click();
    click(wizard->AllBtn);
    next();
    EXPECT_FALSE(wizard->ObjectsNotice->isVisible());
    EXPECT_TRUE(wizard->ViewSchemaList->isEnabled());
    keep("report-3-objects");

    // Clicks on the tabs change nothing.
    QTabBar *tabs = wizard->Steps->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    EXPECT_EQ(wizard->CurrentStep(), TAddWizardFrm::StepSchema);
}

TEST_F(AddWizardGui, PrinterPageAndPropertiesSteps)
{
    open();
    toFields();
    click(wizard->AllBtn);
    next();
    next();
    ASSERT_EQ(wizard->CurrentStep(), TAddWizardFrm::StepPrinter);
    const QString last = wizard->PrinterCombo->itemText(wizard->PrinterCombo->count() - 1);
    EXPECT_EQ(last, "Default printer");
    EXPECT_EQ(wizard->DuplexCombo->currentText(), "dpmNone");
    keep("report-4-printer");
    next();
    ASSERT_EQ(wizard->CurrentStep(), TAddWizardFrm::StepPage);
    EXPECT_EQ(wizard->LeftMargin->Text(), "14");
    wizard->LeftMargin->stepBy(1);
    EXPECT_EQ(wizard->LeftMargin->Text(), "14.10");
    {
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::German));
        wizard->RightMargin->stepBy(1);
        EXPECT_EQ(wizard->RightMargin->Text(), "14,10");
        EXPECT_DOUBLE_EQ(wizard->RightMargin->Value(), 14.1);
        QLocale::setDefault(saved);
    }
    wizard->RightMargin->SetText("14");
    keep("report-5-page");
    next();
    ASSERT_EQ(wizard->CurrentStep(), TAddWizardFrm::StepProperties);
    EXPECT_EQ(wizard->NextBtn->text(), "&Finish");
    EXPECT_EQ(wizard->DescrMemo->toPlainText(), "Query based report for\nOrders");
    keep("report-6-properties");

    // A bad number stops Finish with the conversion error.
    QStringList errors;
    const TControlErrorHandler previous = SetControlErrorHandler(
        [&errors](const QString &message) { errors << message; });
    wizard->TopMargin->SetText("abc");
    next();
    SetControlErrorHandler(previous);
    EXPECT_EQ(wizard->CurrentStep(), TAddWizardFrm::StepProperties);
    EXPECT_EQ(saveDialog.calls, 0);
    EXPECT_EQ(errors, QStringList{"'abc' is not a valid floating point value"});
}

TEST_F(AddWizardGui, FinishSavesATemplateThatLoadsAndFormats)
{
    const TMainSettings before = MainSettings();
    open();
    toFields();
    wizard->FldList->setCurrentRow(0);
    click(wizard->RightBtn);
    click(wizard->RightBtn);
    click(wizard->RightBtn);
    next();
    next();
    next();
    wizard->LeftMargin->stepBy(1);
    next();
    wizard->TitleMemo->setPlainText("Orders of the year");

    // Cancelling the save dialog keeps the wizard open and writes nothing.
    next();
    EXPECT_EQ(saveDialog.calls, 1);
    EXPECT_EQ(saveDialog.title, "Save Report Template");
    EXPECT_EQ(saveDialog.filter, "Dynamic report templates (*.dtt)|*.dtt|All files (*.*)|*.*");
    EXPECT_EQ(saveDialog.ext, "dtt");
    EXPECT_EQ(QDir(saveDialog.folder).canonicalPath(), QDir(reports).canonicalPath());
    EXPECT_TRUE(wizard->isVisible());

    const QString file = reports + "/orders.dtt";
    saveDialog.answer = file;
    next();
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    EXPECT_EQ(wizard->FileName, file);
    EXPECT_TRUE(wizard->RepositoryKeyFieldValues.isEmpty());
    EXPECT_EQ(MainSettings().LastAddWizardDBName, "Orders");
    EXPECT_EQ(MainSettings().LastAddWizardDBEngine, grwFireDAC);

    {
        QFile saved(file);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_TRUE(saved.readAll().contains("object DBText1: TWZDBText")) << "the objects are stored";
    }
    TWZReport loaded;
    loaded.LoadFromFile(file);
    EXPECT_TRUE(loaded.LastLoadingErrros().isEmpty()) << loaded.LastLoadingErrros().join('\n').toStdString();
    EXPECT_EQ(loaded.ReportOptions()->Format(), rfText);
    EXPECT_FLOAT_EQ(loaded.PageOptions()->LeftMarginMM(), 14.1f);
    EXPECT_EQ(loaded.DataOptions()->DatasetText(), "select * from orders");
    EXPECT_EQ(loaded.ReportOptions()->Description(), "Query based report for\nOrders");

    // The same objects as the generator makes for the same choices.
    TWZReport expected;
    expected.DataOptions()->Assign(wizard->R->DataOptions());
    expected.DataOptions()->SetDataset(wizard->DS.get());
    TStringList fields;
    fields.FromStringList({"ID", "CUSTOMER", "CITY"});
    GenerateReportObjects(false, &fields, "Orders of the year", 0, 0, true, false, false, false, false, false, true,
                          expected);
    EXPECT_EQ(loaded.AsText().toStdString(), wizard->R->AsText().toStdString());
    EXPECT_FALSE(layoutOf(expected).isEmpty());
    EXPECT_EQ(layoutOf(*wizard->R).join('\n').toStdString(), layoutOf(expected).join('\n').toStdString());
    expected.DataOptions()->SetDataset(nullptr);
    Q_UNUSED(before);
}

// The template the wizard saves formats over the table and exports to PDF,
// read back by pdftotext.
class AddWizardInterop : public AddWizardGui {};

TEST_F(AddWizardInterop, TheSavedTemplateFormatsAndExportsToPdf)
{
    open();
    toFields("select * from orders where ID <= 60");
    wizard->FldList->setCurrentRow(0);
    click(wizard->RightBtn);
    click(wizard->RightBtn);
    click(wizard->RightBtn);
    for (int i = 0; i < 4; ++i)
        next();
    wizard->TitleMemo->setPlainText("Orders of the year");
    const QString file = reports + "/orders.dtt";
    saveDialog.answer = file;
    next();
    ASSERT_EQ(wizard->result(), QDialog::Accepted);

    TWZReport loaded;
    loaded.LoadFromFile(file);
    QString text;
    ASSERT_NO_FATAL_FAILURE(pdfText(loaded, "orders.pdf", {"-layout"}, text));
    EXPECT_TRUE(text.contains("Orders of the year")) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("ID +CUSTOMER +CITY"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("60 +Customer 60 +City 4"))) << text.toStdString();
}

// The printers of a scheduler of the test's own, their bins and papers.
class AddWizardPrinters : public AddWizardGui {
protected:
    // The process-wide printer must not outlive the private scheduler.
    void TearDown() override
    {
        AddWizardGui::TearDown();
        SetPrinterBackend(std::make_unique<FakePrinterBackend>());
    }
};

TEST_F(AddWizardPrinters, TheQueuesTheirBinsAndPapers)
{
    TABULIX_REQUIRE_PRIVATE_CUPS(cups);
    const QString device = QStringLiteral("file://") + cups.folder();
    ASSERT_TRUE(
        cups.addQueue("TabulixPlain", fixturePath("app/printers/tabulix-plain.ppd"), device + "/plain.out", false));
    ASSERT_TRUE(cups.addQueue("TabulixPdf", fixturePath("app/printers/tabulix-pdf.ppd"), device + "/pdf.out", true));
    SetPrinterBackend(nullptr);
    open();
    QStringList printers;
    for (int i = 0; i < wizard->PrinterCombo->count(); ++i)
        printers << wizard->PrinterCombo->itemText(i);
    EXPECT_TRUE(printers.contains("TabulixPdf")) << printers.join(',').toStdString();
    EXPECT_TRUE(printers.contains("TabulixPlain"));
    EXPECT_EQ(printers.last(), "Default printer");
    EXPECT_EQ(wizard->PrinterCombo->currentText(), "TabulixPdf");
    QStringList papers;
    for (int i = 0; i < wizard->PaperCombo->count(); ++i)
        papers << wizard->PaperCombo->itemText(i);
    EXPECT_TRUE(papers.contains("A4  (210x297 mm)")) << papers.join(',').toStdString();
    EXPECT_EQ(wizard->PaperCombo->currentIndex(), -1) << "no paper is chosen at first";
    EXPECT_GE(wizard->BinCombo->count(), 3);
    toFields();
    click(wizard->AllBtn);
    next();
    next();
    keep("report-4-printer-queues");
}

TEST_F(AddWizardGui, CancelWritesNothingAndChangesNoSetting)
{
    MainSettings().DefaultCharset = 3;
    open();
    toFields();
    click(wizard->AllBtn);
    for (int i = 0; i < 4; ++i)
        next();
    wizard->CharsetCombo->setCurrentIndex(5);
    QTest::mouseClick(wizard->CancelBtn, Qt::LeftButton);
    EXPECT_EQ(wizard->result(), QDialog::Rejected);
    EXPECT_EQ(MainSettings().DefaultCharset, 3);
    EXPECT_TRUE(MainSettings().LastAddWizardDBName.isEmpty());
    EXPECT_EQ(QDir(reports).entryList(QDir::Files), QStringList{"existing.dtt"});
}

TEST_F(AddWizardGui, FinishIntoADatabaseRepository)
{
    const QString store = home.path("store.sqlite");
    ASSERT_TRUE(createSQLiteTable(store, "CREATE TABLE reports (ID INTEGER PRIMARY KEY, NAME VARCHAR(40), "
                                         "REPORT BLOB)"));
    sqliteLines(store, "INSERT INTO reports VALUES (1, 'taken', NULL);");
    addStoredRepository(*form->DBConnectionInfoList(), *form->ReportRepositoryList(), store, "ID");
    ASSERT_TRUE(form->SetRepository("Stored"));
    open();
    toFields();
    click(wizard->AllBtn);
    for (int i = 0; i < 4; ++i)
        next();
    keyAnswers << QStringList{"ID=1", "NAME=first"} << QStringList{"ID=2", "NAME=a;b \"c\""};
    next();
    ASSERT_EQ(keyCalls.size(), 2);
    EXPECT_EQ(keyCalls[1], "ID=1|NAME=first") << "asked again with the values kept";
    EXPECT_EQ(messages().size(), 1);
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    EXPECT_EQ(wizard->RepositoryKeyFieldValues, "ID=2;\"NAME=a;b \"\"c\"\"\"");
    EXPECT_EQ(saveDialog.calls, 0);
    EXPECT_EQ(sqliteLines(store, "select ID, NAME, length(REPORT) > 100 from reports order by ID"),
              (QStringList{"1|taken|", "2|a;b \"c\"|1"}));
}

TEST(AddWizardKeys, KeyValuesAreQuotedWhenTheyHoldSeparatorsOrQuotes)
{
    const struct {
        QStringList lines;
        QString joined;
    } cases[] = {{{"A=1", "B=x"}, "A=1;B=x"},
                 {{"A=1;2"}, "\"A=1;2\""},
                 {{"A=say \"hi\"", "B=2"}, "\"A=say \"\"hi\"\"\";B=2"}};
    for (const auto &c : cases)
        EXPECT_EQ(TAddWizardFrm::JoinKeyValues(c.lines), c.joined);
}

TEST_F(AddWizardGui, RegisterAFolder)
{
    HelpRecorder help;
    open(true);
    EXPECT_EQ(wizard->windowTitle(), "Register Repository");
    EXPECT_TRUE(wizard->RBtnFolder->isChecked());
    EXPECT_FALSE(wizard->Steps->isTabVisible(TAddWizardFrm::StepFields));
    EXPECT_FALSE(wizard->DSCombo->isEnabled());
    keep("repository-1-folder");

    wizard->FolderEdit->setText(home.path("missing"));
    next();
    EXPECT_EQ(messages(), QStringList{"Folder " + home.path("missing") + " does not exist."});

    const QString folder = home.path("Monthly");
    QDir().mkpath(folder);
    wizard->FolderEdit->setText(folder + "/");
    next();
    ASSERT_EQ(wizard->CurrentStep(), TAddWizardFrm::StepReposName);
    EXPECT_EQ(wizard->ReposNameEdit->text(), "Monthly");
    EXPECT_EQ(wizard->NextBtn->text(), "&Finish");
    keep("repository-2-name");

    wizard->ReposNameEdit->setText("Typed");
    back();
    EXPECT_EQ(wizard->CurrentStep(), 0);
    next();
    EXPECT_EQ(wizard->ReposNameEdit->text(), "Typed");

    wizard->ReposNameEdit->setText("  ");
    next();
    EXPECT_EQ(messages(), QStringList{"Name required."});
    wizard->ReposNameEdit->setText("Reports");
    next();
    EXPECT_EQ(messages(), QStringList{"A repository 'Reports' already exists."});
    wizard->ReposNameEdit->setText(" Monthly ");
    QTest::mouseClick(wizard->HelpBtn, Qt::LeftButton);
    EXPECT_EQ(help.topics, QStringList{"report-repositories"});
    next();
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    EXPECT_EQ(wizard->ResultName(), "Monthly");
    EXPECT_EQ(wizard->ResultDBInterface(), grwFileSystem);
    EXPECT_EQ(wizard->ResultFolder(), folder + "/");
    EXPECT_EQ(wizard->ResultDatasetType(), rdstXmlDescription);
    EXPECT_TRUE(wizard->ResultDatasetText().isEmpty());
    EXPECT_TRUE(wizard->ResultKeyFieldNames().isEmpty());
}

TEST_F(AddWizardGui, RegisterADatabaseTable)
{
    const QString store = home.path("store.sqlite");
    ASSERT_TRUE(createSQLiteTable(store, "CREATE TABLE reports (ID INTEGER PRIMARY KEY, NAME VARCHAR(300), "
                                         "REPORT BLOB)"));
    TConnectionAttrs attrs;
    attrs.Initialize(grwFireDAC, ddSQLite, dntFile);
    attrs.SetParamValue(cprName, "Store");
    attrs.SetParamValue(cprDatabase, store);
    form->DBConnectionInfoList()->Add(attrs);
    open(true);
    wizard->RBtnDatabase->click();
    EXPECT_TRUE(wizard->Steps->isTabVisible(TAddWizardFrm::StepFields));
    EXPECT_FALSE(wizard->FolderEdit->isEnabled());
    choose("Store");
    wizard->Memo->setText("select * from reports where ID >= :MINID");
    form->paramsOk = true;
    keep("repository-1-database");
    next();
    ASSERT_EQ(wizard->CurrentStep(), TAddWizardFrm::StepFields) << messages().join('\n').toStdString();
    EXPECT_EQ(wizard->CmbReportField->count(), 3);
    EXPECT_FALSE(wizard->BlankBox->isVisible());
    EXPECT_TRUE(wizard->LblDest->text().startsWith("Key fields:\n"));

    wizard->FldList->setCurrentRow(0);
    click(wizard->RightBtn);
    EXPECT_FALSE(wizard->NextBtn->isEnabled()) << "no report field yet";
    // Character columns are wide strings here: refused whatever their size.
    wizard->CmbReportField->setCurrentIndex(1);
    EXPECT_TRUE(wizard->NextBtn->isEnabled());
    keep("repository-2-fields");
    next();
    EXPECT_EQ(messages(), QStringList{"Incorrect field type."});
    wizard->CmbReportField->setCurrentIndex(0);
    next();
    EXPECT_EQ(messages(), QStringList{"Incorrect field type."});
    wizard->CmbReportField->setCurrentIndex(2);
    wizard->FldList->setCurrentRow(2);
    click(wizard->RightBtn);
    wizard->DestFldList->setCurrentRow(0);
    next();
    EXPECT_EQ(messages(), QStringList{"The field containing reports must not be present in key fields."});
    EXPECT_EQ(wizard->DestFldList->currentRow(), 1);
    click(wizard->LeftBtn);
    next();
    ASSERT_EQ(wizard->CurrentStep(), TAddWizardFrm::StepReposName);
    EXPECT_EQ(wizard->ReposNameEdit->text(), "Store reports.REPORT");
    keep("repository-3-name");
    next();
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    EXPECT_EQ(wizard->ResultDBInterface(), grwFireDAC);
    EXPECT_EQ(wizard->ResultDatasetType(), rdstQuery);
    EXPECT_EQ(wizard->ResultKeyFieldNames(), "ID");
    EXPECT_EQ(wizard->CmbReportField->currentText(), "REPORT");

    // A table choice returns the table although the editor holds a query.
    wizard->RBtnTable->setChecked(true);
    wizard->CmbTableName->setEditText("reports");
    EXPECT_EQ(wizard->ResultDatasetType(), rdstTable);
    EXPECT_EQ(wizard->ResultDatasetText(), "reports");
}

TEST_F(AddWizardGui, TheLastDatabaseIsChosenAndADroppedFileLoads)
{
    MainSettings().LastAddWizardDBName = "Orders";
    open();
    EXPECT_EQ(wizard->DSCombo->currentText(), "Orders");
    EXPECT_EQ(wizard->ConnectionAttrs->Name(), "Orders") << "applied as if chosen";

    const QString sql = home.path("query.sql");
    {
        QFile file(sql);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("select ID from orders");
    }
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(sql), QUrl::fromLocalFile(home.path("other.sql"))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(wizard->Memo->viewport(), &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(wizard->Memo->viewport(), &drop);
    EXPECT_EQ(wizard->Memo->text(), "select ID from orders");
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(AddWizardGui, TheWindowsCommandsRunTheWizard)
{
    const QString folder = home.path("Monthly");
    QDir().mkpath(folder);
    form->show();
    bool registered = false;
    whenShown<TAddWizardFrm>([&](TAddWizardFrm *shown) {
        registered = true;
        EXPECT_EQ(shown->windowTitle(), "Register Repository");
        EXPECT_EQ(form->Wizard().Memo(), shown->Memo);
        EXPECT_TRUE(form->Wizard().Showing());
        shown->FolderEdit->setText(folder);
        shown->StepNext();
        shown->StepNext();
    });
    form->Command(TForm1::TCommand::NDir)->trigger();
    EXPECT_TRUE(registered);
    EXPECT_FALSE(form->Wizard().Showing());
    EXPECT_EQ(form->RepositoryName(), "Monthly");
    EXPECT_EQ(QDir(form->RepositoryFolder()).canonicalPath(), QDir(folder).canonicalPath());

    // New, cancelled: nothing is made and the window goes on.
    bool ran = false;
    whenShown<TAddWizardFrm>([&ran](TAddWizardFrm *shown) {
        ran = true;
        EXPECT_EQ(shown->windowTitle(), "New report template");
        QTest::mouseClick(shown->CancelBtn, Qt::LeftButton);
    });
    form->Command(TForm1::TCommand::NNew)->trigger();
    EXPECT_TRUE(ran);
    EXPECT_EQ(form->Wizard().Memo(), nullptr);
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
}

// A new user's first report: in an empty folder repository just
// registered, the list's New button is there, runs the wizard of a new
// report, and its result opens in the report builder.
TEST_F(AddWizardGui, TheNewButtonMakesAReportInAnEmptyRepositoryAndOpensIt)
{
    const QString fresh = home.path("Fresh");
    QDir().mkpath(fresh);
    form->ChangeDir(fresh, "Fresh", QString());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QAction *command = form->Command(TForm1::TCommand::NNew);
    auto *button = form->findChild<TwzSoftButton *>("AddBtn");
    ASSERT_TRUE(command && button);
    EXPECT_TRUE(command->isEnabled());
    EXPECT_TRUE(button->isEnabled());

    const QString file = fresh + "/orders.dtt";
    ScopedFileRequestHandler saving([&](const FileRequest &request) -> std::optional<QString> {
        EXPECT_EQ(request.kind, FileRequest::Save);
        return file;
    });
    QString mode;
    whenShown<TAddWizardFrm>([&](TAddWizardFrm *shown) {
        mode = shown->windowTitle();
        const int index = shown->DSCombo->findText("Orders");
        ASSERT_GE(index, 0);
        shown->DSCombo->setCurrentIndex(index);
        shown->DSComboSelect(index);
        shown->Memo->setText("select * from orders");
        QTest::mouseClick(shown->NextBtn, Qt::LeftButton);
        ASSERT_EQ(shown->CurrentStep(), TAddWizardFrm::StepFields) << promptMessages().join('\n').toStdString();
        shown->FldList->setCurrentRow(0);
        shown->RightBtn->Click();
        shown->RightBtn->Click();
        // Objects, printer, page, properties, then Finish.
        for (int step = 0; step < 5 && shown->isVisible(); ++step)
            QTest::mouseClick(shown->NextBtn, Qt::LeftButton);
        EXPECT_FALSE(shown->isVisible());
    });
    QString designed;
    QTimer designerWatch;
    designerWatch.setInterval(20);
    QObject::connect(&designerWatch, &QTimer::timeout, form.get(), [&] {
        TRepFrm *designer = form->findChild<TRepFrm *>();
        if (!designer || !designer->isVisible())
            return;
        designerWatch.stop();
        designed = form->Report()->TemplateFileName();
        designer->close();
    });
    designerWatch.start();
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, 8));
    designerWatch.stop();

    EXPECT_EQ(mode, "New report template");
    ASSERT_TRUE(QFileInfo(file).isFile()) << promptMessages().join('\n').toStdString();
    EXPECT_EQ(QFileInfo(designed).canonicalFilePath(), QFileInfo(file).canonicalFilePath());
    EXPECT_EQ(form->RepositoryName(), "Fresh");
    EXPECT_EQ(form->GetRepFileName(form->SelectedRow()), "orders.dtt");
    TWZReport loaded;
    loaded.LoadFromFile(file);
    EXPECT_TRUE(loaded.LastLoadingErrros().isEmpty());
    EXPECT_EQ(loaded.DataOptions()->DatasetText(), "select * from orders");
}

// Editing switched off: New says why and shows no wizard.
TEST_F(AddWizardGui, TheNewCommandRefusesWhileEditingIsOff)
{
    showActive(form.get());
    form->Settings.CanEdit = false;
    prompts.clear();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form.get(), Qt::Key_N,
                    Qt::ControlModifier);
    ASSERT_EQ(promptMessages().size(), 1);
    EXPECT_TRUE(promptMessages().at(0).startsWith("Report editing, creating or deleting is disabled."));
    EXPECT_FALSE(form->Wizard().Showing());
}

TEST_F(AddWizardGui, RegisterRefusesAFolderConnectionAsDatabase)
{
    QDir().mkpath(home.path("listing"));
    TConnectionAttrs attrs;
    attrs.Initialize(grwFileSystem, ddUnknown, dntFolder);
    attrs.SetParamValue(cprName, "Files");
    attrs.SetParamValue(cprDatabase, home.path("listing"));
    form->DBConnectionInfoList()->Add(attrs);
    open(true);
    wizard->RBtnDatabase->click();
    choose("Files");
    next();
    EXPECT_EQ(messages(), QStringList{"Capability not supported for this data type."});
    EXPECT_EQ(wizard->CurrentStep(), 0);
}

// On a folder of dBase tables a character field holds a template from 250
// characters on.
TEST_F(AddWizardGui, RegisterModeOnADbaseFolderTakesCharacterFieldsFrom250)
{
    const QString folder = home.path("dbase");
    QDir().mkpath(folder);
    QFile table(folder + "/reports.dbf");
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write(dbfTable(0x03, 0x03, {{"ID", 'N', 5}, {"NAME", 'C', 249}, {"BODY", 'C', 250}}, {}));
    table.close();
    TConnectionAttrs attrs;
    attrs.Initialize(grwBDE, ddBdeStd, dntFolder);
    attrs.SetParamValue(cprName, "Tables");
    attrs.SetParamValue(cprDatabase, folder);
    form->DBConnectionInfoList()->Add(attrs);
    open(true);
    wizard->RBtnDatabase->click();
    choose("Tables");
    wizard->RBtnTable->click();
    wizard->CmbTableName->setEditText("reports.dbf");
    next();
    ASSERT_EQ(wizard->CurrentStep(), TAddWizardFrm::StepFields) << messages().join('\n').toStdString();
    wizard->FldList->setCurrentRow(0);
    click(wizard->RightBtn);
    wizard->CmbReportField->setCurrentIndex(wizard->CmbReportField->findText("NAME"));
    next();
    EXPECT_EQ(messages(), QStringList{"Incorrect field type."});
    EXPECT_EQ(wizard->CurrentStep(), TAddWizardFrm::StepFields);
    wizard->CmbReportField->setCurrentIndex(wizard->CmbReportField->findText("BODY"));
    next();
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(wizard->CurrentStep(), TAddWizardFrm::StepReposName);
}

// The same runs over the PostgreSQL test server.
class AddWizardDb : public AddWizardGui {
protected:
    void registerServer(const ServiceSettings &s)
    {
        TConnectionAttrs attrs;
        describeServerAttrs(attrs, ddPGSQL, s, s.password);
        attrs.SetParamValue(cprName, "Pg");
        form->DBConnectionInfoList()->Add(attrs);
    }
};

TEST_F(AddWizardDb, ReportModeOverPostgreSQLSavesATemplateThatLoads)
{
    TABULIX_REQUIRE_SERVICE(s, Service::PostgreSQL);
    const QString drop = "drop table if exists wizard_orders;";
    ASSERT_TRUE(runClient(Service::PostgreSQL, s,
                          drop
                              + "create table wizard_orders (id integer primary key, customer varchar(40), "
                                "city varchar(30), amount numeric(10,2), qty integer, ordered date, shipped date, "
                                "a integer, b integer, note text);"
                                "insert into wizard_orders select i, 'Customer ' || i, 'City ' || (i % 7), i * 1.5, "
                                "i % 9, date '2024-01-01', date '2024-01-02', i, i * 2, 'note ' || i "
                                "from generate_series(1, 1000) i;")
                    .ok());
    const auto cleanup = qScopeGuard([&] { runClient(Service::PostgreSQL, s, drop); });
    registerServer(s);
    open();
    choose("Pg");
    wizard->Memo->setText("select * from wizard_orders order by id");
    next();
    ASSERT_EQ(wizard->CurrentStep(), TAddWizardFrm::StepFields) << messages().join('\n').toStdString();
    EXPECT_EQ(wizard->FldList->count(), 10);
    wizard->FldList->setCurrentRow(0);
    click(wizard->RightBtn);
    click(wizard->RightBtn);
    click(wizard->RightBtn);
    EXPECT_EQ(itemsOf(wizard->DestFldList).size(), 3);
    for (int step = 0; step < 4; ++step)
        next();
    const QString file = reports + "/pg-orders.dtt";
    saveDialog.answer = file;
    next();
    ASSERT_EQ(wizard->result(), QDialog::Accepted) << messages().join('\n').toStdString();

    TWZReport loaded;
    loaded.LoadFromFile(file);
    EXPECT_TRUE(loaded.LastLoadingErrros().isEmpty()) << loaded.LastLoadingErrros().join('\n').toStdString();
    EXPECT_EQ(loaded.DataOptions()->DatasetText(), "select * from wizard_orders order by id");
    EXPECT_EQ(loaded.ReportOptions()->Description(), "Query based report for\nPg");
    EXPECT_FALSE(loaded.AsText().contains(s.password)) << "the password is stored protected";
    EXPECT_EQ(loaded.AsText().toStdString(), wizard->R->AsText().toStdString());

    // It formats over the server's rows.
    QString text;
    ASSERT_NO_FATAL_FAILURE(pdfText(loaded, "pg-orders.pdf", {"-layout", "-l", "1"}, text));
    EXPECT_TRUE(text.contains(QRegularExpression("id +customer +city"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("7 +Customer 7 +City 0"))) << text.toStdString();
}

// A report field must hold a whole template: text and binary columns do,
// a character column of limited size does not.
TEST_F(AddWizardDb, RegisterModeOnPostgreSQLTakesTextAndBinaryReportFields)
{
    TABULIX_REQUIRE_SERVICE(s, Service::PostgreSQL);
    const QString drop = "drop table if exists wizard_reports;";
    ASSERT_TRUE(runClient(Service::PostgreSQL, s,
                          drop
                              + "create table wizard_reports (id integer primary key, name varchar(300), "
                                "body text, data bytea);")
                    .ok());
    const auto cleanup = qScopeGuard([&] { runClient(Service::PostgreSQL, s, drop); });
    registerServer(s);
    open(true);
    wizard->RBtnDatabase->click();
    choose("Pg");
    wizard->Memo->setText("select * from wizard_reports");
    next();
    ASSERT_EQ(wizard->CurrentStep(), TAddWizardFrm::StepFields) << messages().join('\n').toStdString();
    wizard->FldList->setCurrentRow(0);
    click(wizard->RightBtn);
    const struct {
        const char *field;
        bool accepted;
    } cases[] = {{"name", false}, {"body", true}, {"data", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        const int index = wizard->CmbReportField->findText(c.field);
        ASSERT_GE(index, 0);
        wizard->CmbReportField->setCurrentIndex(index);
        next();
        if (c.accepted) {
            EXPECT_TRUE(messages().isEmpty());
            ASSERT_EQ(wizard->CurrentStep(), TAddWizardFrm::StepReposName);
            // The name proposed first stays, as a typed name would.
            EXPECT_EQ(wizard->ReposNameEdit->text(), "Pg wizard_reports.body");
            back();
            ASSERT_EQ(wizard->CurrentStep(), TAddWizardFrm::StepFields);
        } else {
            EXPECT_EQ(messages(), QStringList{"Incorrect field type."});
            EXPECT_EQ(wizard->CurrentStep(), TAddWizardFrm::StepFields);
        }
    }
}

} // namespace addwizardtest
