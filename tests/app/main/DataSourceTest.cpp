// The report's data and the preview run: a database source connected and
// its dataset shown in the grid, SQL macros asked once per name, parameters
// answered through the seam and through the real dialog, table names quoted,
// error positions read from opening errors, template texts checked, the
// password of a prepared report asked once per run, the preview run
// integrated and separate, and the printer of a report chosen.
#include "app/dialogs/EnterFrm.h"
#include "app/dialogs/GetFile.h"
#include "app/dialogs/LoginFrm.h"
#include "app/dialogs/ParamFrm.h"
#include "app/dialogs/Password.h"
#include "app/main/MainDataPanel.h"
#include "app/main/MainDataSheet.h"
#include "app/main/MainDataSources.h"
#include "app/main/Unit1.h"
#include "app/services/CommandLine.h"
#include "app/services/myutils.h"
#include "platform/data/DataSet.h"
#include "platform/data/SqlConnection.h"
#include "platform/graphics/Printer.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "tests/app/services/AppTestSupport.h"
#include "tests/platform/data/DbServers.h"
#include "tests/platform/graphics/FakePrinterBackend.h"
#include "tests/support/GuiTestSupport.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzControlKit.h"
#include "wzcommon/controls/wzDBGrid.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzcommon/dataaccess/WZTblUtils.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzreport/engine/wzPreviewImage.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/engine/wzReportParams.h"
#include "wzreport/engine/wzReportRepository.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace tabulix;

namespace {

// A main window whose questions and preview window are recorded; the
// preview formats the report through the engine.
class DataForm : public TForm1 {
public:
    // Every override logs here before it decides anything, so comparing the whole list proves the
    // order of the questions and that no other one was asked.
    QStringList calls;
    // Keyed by the macro name without its angle brackets; a name that has no entry counts as a
    // cancelled question.
    QMap<QString, QString> macroAnswers;
    // Used up from the front, one entry a question. Once the list is empty, a further question
    // counts as cancelled.
    QStringList paramAnswers;
    bool useParamDialog = false;
    QString passwordAnswer;
    // Left empty, the login counts as cancelled.
    QString loginPassword;
    // Set to false, it plays a user who cancels the formatting: ExecutePreviewWindow then lowers
    // PreviewRunning.
    bool previewFormats = true;
    // The result of a separate preview window: true stands for its builder button having been
    // pressed.
    bool previewAsksBuilder = false;
    int formattedPages = 0;
    // Stands in for a real window: raised by CreatePreviewWindow, lowered by FreePreviewWindow and
    // read back through PreviewWindowExists.
    bool previewOpen = false;
    TPreviewRequest lastRequest;
    // The window's own dialogs ask, driven by the test.
    bool realDialogs = false;

    bool ShowEnterValueDialog(const QString &Caption, const QString &Label, QString &Value) override
    {
        calls << QStringLiteral("macro ") + Label;
        if (realDialogs)
            return TForm1::ShowEnterValueDialog(Caption, Label, Value);
        // The label has the form "<<LAST>> :". The closing brackets are found at 6, so 6 - 2 = 4
        // characters are taken from position 2, giving "LAST".
        const QString name = Label.mid(2, Label.indexOf(QLatin1String(">>")) - 2);
        if (!macroAnswers.contains(name))
            return false;
        Value = macroAnswers.value(name);
        return true;
    }
    bool AskQueryParam(TDBDrv Drv, TwzSQLParam &Param) override
    {
        calls << QStringLiteral("param ") + Param.Name;
        if (useParamDialog)
            return TForm1::AskQueryParam(Drv, Param);
        if (paramAnswers.isEmpty())
            return false;
        // The answer is marked as a non-null integer because the queries here compare the
        // parameter with the integer column ID.
        Param.Value = paramAnswers.takeFirst();
        Param.Datatype = ftInteger;
        Param.IsNull = false;
        return true;
    }
    bool ShowLogin(TLoginValues &Values) override
    {
        calls << QStringLiteral("login");
        if (loginPassword.isEmpty())
            return false;
        Values.Password = loginPassword;
        return true;
    }
    bool AskPreparedReportPassword(const std::function<bool(const QString &)> &Check, QString &Password) override
    {
        calls << QStringLiteral("password");
        if (realDialogs)
            return TForm1::AskPreparedReportPassword(Check, Password);
        // The caller's own check judges the answer, as it would for the dialog. A refused one
        // returns false and leaves Password untouched.
        if (!Check(passwordAnswer))
            return false;
        Password = passwordAnswer;
        return true;
    }
    bool ShowPrinterPickList(const QString &Caption, const QString &Message, const QStringList &Printers,
                             int &Index) override
    {
        calls << QStringLiteral("printers ") + Caption + QStringLiteral(": ") + Message;
        if (realDialogs)
            return TForm1::ShowPrinterPickList(Caption, Message, Printers, Index);
        // Counts as a cancelled list: Index stays as the caller set it.
        return false;
    }
    bool ExecuteDesigner() override
    {
        calls << QStringLiteral("designer");
        return false;
    }
    bool CreatePreviewWindow(const TPreviewRequest &Request) override
    {
        calls << QStringLiteral("create %1").arg(Request.Integrated ? "integrated" : "separate");
        lastRequest = Request;
        previewOpen = true;
        return true;
    }
    // Formats for real but shows nothing. The result has two meanings: with the integrated setting
    // it tells whether the formatting went through, otherwise whether the user asked for the
    // builder.
    bool ExecutePreviewWindow() override
    {
        calls << QStringLiteral("run");
        TPreviewImage image;
        // Raised before the formatting and read again in the integrated result, so a run whose
        // flag was lowered on the way counts as cancelled. It is not lowered here after a good
        // run; that is left to the caller.
        PreviewRunning = true;
        const bool formatted = Report()->FormatPages(100, &image, nullptr, nullptr, nullptr);
        // Taken before UnloadPreview, while the formatted pages are still loaded.
        formattedPages = Report()->PageCount();
        Report()->UnloadPreview();
        if (!previewFormats)
            PreviewRunning = false;
        // This follows the setting, not Request.Integrated. An export with the setting off is
        // created as integrated, yet it returns previewAsksBuilder here.
        if (Settings.IntegratedPreview)
            return formatted && previewFormats && PreviewRunning;
        return previewAsksBuilder;
    }
    void FreePreviewWindow() override
    {
        // Logged only when a window was open, so a "free" in the log means that a window really
        // went, and needless calls leave no trace.
        if (previewOpen)
            calls << QStringLiteral("free");
        previewOpen = false;
    }
    bool PreviewWindowExists() const override { return previewOpen; }
};

// ORDERS of 1,000 rows and "ORDER ITEMS" of three, in a SQLite file.
void makeOrders(const QString &file)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("orders-fixture"));
        db.setDatabaseName(file);
        // A failing ASSERT returns from the function it stands in, which therefore has to return
        // void; the calling test itself goes on.
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("CREATE TABLE ORDERS (ID INTEGER PRIMARY KEY, CUSTOMER VARCHAR(40), AMOUNT REAL)"));
        // One transaction around the 1,000 inserts; otherwise SQLite would commit each row on its
        // own, which is far slower.
        db.transaction();
        ASSERT_TRUE(q.prepare("INSERT INTO ORDERS VALUES (?, ?, ?)"));
        for (int id = 1; id <= 1000; ++id) {
            q.addBindValue(id);
            // The names repeat every 37 rows: ids 5, 42, 79 and so on up to 967 are all "Customer
            // 5", 27 rows in all. Ids below 37 give a name with their own number.
            q.addBindValue(QStringLiteral("Customer %1").arg(id % 37));
            q.addBindValue(id * 1.25);
            ASSERT_TRUE(q.exec());
        }
        db.commit();
        ASSERT_TRUE(q.exec("CREATE TABLE \"ORDER ITEMS\" (ID INTEGER, NAME TEXT)"));
        ASSERT_TRUE(q.exec("INSERT INTO \"ORDER ITEMS\" VALUES (1, 'Tea'), (2, 'Milk'), (3, 'Bread')"));
        db.close();
    }
    // Qt wants no QSqlDatabase or QSqlQuery of a connection alive when it is removed. The inner
    // block has destroyed both by now.
    QSqlDatabase::removeDatabase(QStringLiteral("orders-fixture"));
}

// Walks from the first record to the end and leaves the cursor there. Callers that need the first
// row afterwards must call First again; with a single record the fields can still be read.
int countRecords(TDataSet *dataset)
{
    int count = 0;
    dataset->First();
    while (!dataset->Eof()) {
        ++count;
        dataset->Next();
    }
    return count;
}

class DataSourceGui : public tabulix::test::AppGuiTest {
protected:
    // Set by useOrders, or by a test itself, and compared later with the paths in the list of
    // registered databases.
    QString database;

    // The report of the window reads a SQLite database of the orders.
    void useOrders(TForm1 &form, TwzDatasetType type, const QString &text)
    {
        database = home.path("orders.sqlite");
        // A test may call useOrders several times. The file is made on the first call only, as
        // CREATE TABLE would fail on a second one.
        if (!QFileInfo::exists(database))
            makeOrders(database);
        TwzReportDataOptions *data = form.Report()->DataOptions();
        data->SetDataSourceType(rdstDB);
        TConnectionAttrs attrs;
        attrs.Initialize(grwFireDAC, ddSQLite, dntFile);
        attrs.SetParamValue(cprName, "Orders");
        attrs.SetParamValue(cprDatabase, database);
        data->SetConnectionAttrs(&attrs);
        data->SetDatasetType(type);
        // The text is read according to the type set before it: SQL for rdstQuery, a bare table
        // name for rdstTable.
        data->SetDatasetText(text);
    }
};

TEST_F(DataSourceGui, OpeningTheDataSourceConnectsAndFillsTheGrid)
{
    // A template of the orders in a folder repository, selected in the list.
    const QString folder = home.path("reports");
    QDir().mkpath(folder);
    {
        // This window serves only to write the template. Its block ends before the tested window
        // is made, so what that window knows of the orders comes from the file.
        TForm1 maker;
        useOrders(maker, rdstQuery, "select * from ORDERS order by ID");
        maker.Report()->ReportOptions()->SetDescription("Orders");
        maker.Report()->SaveToFile(folder + "/orders.dtt");
    }
    DataForm form;
    form.resize(900, 600);
    tabulix::test::showActive(&form);
    QCoreApplication::processEvents();
    form.ChangeDir(folder, "Reports", "Report files");
    // The description was set in the other window and saved, so finding it here shows that
    // ChangeDir alone loaded the template into this report.
    ASSERT_EQ(form.Report()->ReportOptions()->Description(), "Orders");
    form.SetDesignTab(TDesignTab::DataSource);
    ASSERT_TRUE(form.DataSheet().Open());
    ASSERT_NE(form.DataSheet().DataSet(), nullptr);
    EXPECT_TRUE(form.DataSheet().DataSet()->Active());
    EXPECT_TRUE(form.DataSheet().IsOpen());
    // The sheet, the grid's data source and the report's options must all point to the same
    // dataset. After Close all three are checked for null, since a pointer left behind would refer
    // to a closed dataset.
    EXPECT_EQ(tabulix::test::namedPart<TDataSource>(form, "DataSource")->DataSet(), form.DataSheet().DataSet())
        << "the grid shows the dataset";
    EXPECT_EQ(form.Report()->DataOptions()->Dataset(), form.DataSheet().DataSet());
    EXPECT_EQ(countRecords(form.DataSheet().DataSet()), 1000);
    EXPECT_TRUE(form.calls.isEmpty()) << "no macros, no parameters, no login";

    // The data tab's grid shows the records.
    EXPECT_EQ(form.MemoPages->currentWidget(), tabulix::test::namedPart<QWidget>(form, "TabData"));
    // countRecords left the cursor behind the last row; going back to the first brings the top of
    // the data into the picture.
    form.DataSheet().DataSet()->First();
    QCoreApplication::processEvents();
    ASSERT_TRUE(tabulix::test::namedPart<TWZDBGrid>(form, "DBGrid")->isVisible());
    const QImage shot = tabulix::test::grabImage(tabulix::test::namedPart<TWZDBGrid>(form, "DBGrid"));
    tabulix::test::keepArtefact(shot, "app", "data-source-grid");
    // A strip 14 pixels high below the grid's heading, narrowed when the image is less than 340
    // wide. At full size it has 300 * 14 = 4200 pixels, of which more than 30 must not be white.
    const QRect firstRow(40, 30, std::min(300, shot.width() - 40), 14);
    EXPECT_GT(firstRow.width() * firstRow.height() - tabulix::test::countPixels(shot, firstRow, qRgb(255, 255, 255)),
              30)
        << "text in the first data row";
    // The database is registered once, as the most recent one.
    TDBConnectionInfoList *databases = form.DBConnectionInfoList();
    // Counted over the whole list rather than looked up, so that a second entry for the same file
    // would show as 2.
    int registered = 0;
    for (int i = 0; i < databases->Count(); ++i)
        registered += databases->GetItem(i)->DBName() == database ? 1 : 0;
    EXPECT_EQ(registered, 1);
    // The most recent database is expected at the end of the list.
    const int index = databases->Count() - 1;
    EXPECT_EQ(databases->GetItem(index)->DBName(), database);
    EXPECT_TRUE(TForm1::IsDBConnectionConnected(databases, index));

    form.DataSheet().Close();
    EXPECT_EQ(form.MemoPages->currentWidget(), tabulix::test::namedPart<QWidget>(form, "TabText"))
        << "back to the SQL text";
    EXPECT_EQ(form.DataSheet().DataSet(), nullptr);
    EXPECT_FALSE(form.DataSheet().IsOpen());
    EXPECT_EQ(tabulix::test::namedPart<TDataSource>(form, "DataSource")->DataSet(), nullptr);
    EXPECT_EQ(form.Report()->DataOptions()->Dataset(), nullptr);

    // Closing the registered connection frees what was made for it.
    TForm1::CloseRegisteredConnection(databases, index);
    EXPECT_FALSE(TForm1::IsDBConnectionConnected(databases, index));
    // The entry itself stays in the list without its connection, so the index remains valid and
    // the next opening can connect through it again.
    EXPECT_EQ(databases->GetItem(index)->ConnectionObjects()->Connection(), nullptr);
    // And the next opening connects again.
    ASSERT_TRUE(form.DataSheet().Open());
    EXPECT_EQ(countRecords(form.DataSheet().DataSet()), 1000);
}

// Follows the dataset text from the report to the statement that reaches the database: macros
// replaced as text, table names turned into a select, and unanswered macros left standing.
TEST_F(DataSourceGui, MacrosAreAskedOncePerNameAndTablesAreQuoted)
{
    DataForm form;
    useOrders(form, rdstQuery, "select * from ORDERS where ID <= <<LAST>> and ID > <<last>> - 10");
    form.macroAnswers.insert("LAST", "30");
    ASSERT_TRUE(form.DataSheet().Open());
    // The two spellings differ only in case and count as one macro. The question carries the
    // spelling that comes first in the text.
    EXPECT_EQ(form.calls, QStringList({"macro <<LAST>> :"}));
    EXPECT_EQ(GetDatasetSQLText(form.DataSheet().DataSet()), "select * from ORDERS where ID <= 30 and ID > 30 - 10");
    // ID <= 30 and ID > 20 leaves the rows 21 to 30.
    EXPECT_EQ(countRecords(form.DataSheet().DataSet()), 10);

    // A table with a blank in its name is read under its quoted name.
    form.DataSheet().Close();
    form.calls.clear();
    useOrders(form, rdstTable, "ORDER ITEMS");
    ASSERT_TRUE(form.DataSheet().Open());
    EXPECT_EQ(GetDatasetSQLText(form.DataSheet().DataSet()), "select * from \"ORDER ITEMS\"");
    EXPECT_EQ(countRecords(form.DataSheet().DataSet()), 3);
    EXPECT_TRUE(form.calls.isEmpty());

    // An unanswered macro stays in the text, and the database says so.
    form.DataSheet().Close();
    useOrders(form, rdstQuery, "select * from ORDERS where ID = <<WHICH>>");
    // No answer is stored for WHICH, so the override returns false and the brackets reach SQLite,
    // which cannot parse them. Unlike a cancelled parameter, which makes Open return false, this
    // ends in an exception.
    EXPECT_THROW(form.DataSheet().Open(), Exception);
    EXPECT_EQ(form.calls, QStringList({"macro <<WHICH>> :"}));
    EXPECT_FALSE(form.DataSheet().IsOpen());
}

// The same query is opened four times, its parameter coming in turn from a prepared answer, the
// command line, a cancelled question and the real dialog.
TEST_F(DataSourceGui, ParametersAreAskedThroughTheSeamAndTheDialog)
{
    DataForm form;
    useOrders(form, rdstQuery, "select * from ORDERS where ID = :ID");
    // Builds the parameter list from the SQL text just set; the :ID in it gives the single entry
    // expected below.
    form.Report()->DataOptions()->UpdateParams();
    ASSERT_EQ(form.Report()->DataOptions()->ParamList()->Count(), 1);
    // One answer only: the first opening uses it up, which is what makes the third opening a
    // cancelled one.
    form.paramAnswers = {"7"};
    ASSERT_TRUE(form.DataSheet().Open());
    EXPECT_EQ(form.calls, QStringList({"param ID"}));
    ASSERT_EQ(countRecords(form.DataSheet().DataSet()), 1);
    // Counting left the cursor behind the only record, whose fields can still be read there.
    EXPECT_EQ(form.DataSheet().DataSet()->FieldByName("CUSTOMER")->AsString(), "Customer 7");

    // The command line's value answers it while its preview runs.
    form.DataSheet().Close();
    form.calls.clear();
    {
        TCommandLineState &state = CommandLineState();
        // The command line state is shared by the whole program. Without the reset at the end of
        // this block, the openings that follow would still be answered with 5 and never ask.
        const auto reset = qScopeGuard([] { ResetCommandLineState(); });
        state.PreviewRunning = true;
        // Given in lower case although the query says :ID, so the name has to match without regard
        // to case.
        AddSQLParam("id", "5", "integer", state.SQLParams);
        ASSERT_TRUE(form.DataSheet().Open());
        EXPECT_TRUE(form.calls.isEmpty());
        ASSERT_EQ(countRecords(form.DataSheet().DataSet()), 1);
        EXPECT_EQ(form.DataSheet().DataSet()->FieldByName("CUSTOMER")->AsString(), "Customer 5");
    }

    // Cancelling the question opens nothing.
    form.DataSheet().Close();
    form.calls.clear();
    // paramAnswers is empty by now, so AskQueryParam returns false.
    EXPECT_FALSE(form.DataSheet().Open());
    EXPECT_EQ(form.calls, QStringList({"param ID"}));
    EXPECT_FALSE(form.DataSheet().IsOpen());

    // The real dialog, typed into and confirmed.
    form.calls.clear();
    form.useParamDialog = true;
    // Giving no answer lets the real dialog run instead of being answered by the handler.
    // Something else must then close it, which is the timer's task.
    TScopedPromptHandler realDialogs([](const TPromptRequest &) -> std::optional<int> { return std::nullopt; });
    QString shownCaption;
    // The dialog comes after the connection is made: wait for it to show.
    QTimer typer;
    // Open blocks while the dialog is up, so the typing has to come from a timer started
    // beforehand. Each tick that finds no visible parameter dialog does nothing and waits for the
    // next.
    QObject::connect(&typer, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<TParamFrm *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before the dialog is touched, so that no later tick types into it a second time.
        typer.stop();
        shownCaption = dialog->windowTitle();
        dialog->TypeCombo->setCurrentIndex(TParamFrm::tiInteger);
        dialog->ValueCombo->setEditText("12");
        QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
    });
    typer.start(20);
    ASSERT_TRUE(form.DataSheet().Open());
    EXPECT_EQ(form.calls, QStringList({"param ID"}));
    EXPECT_FALSE(shownCaption.isEmpty());
    ASSERT_EQ(countRecords(form.DataSheet().DataSet()), 1);
    EXPECT_EQ(form.DataSheet().DataSet()->FieldByName("CUSTOMER")->AsString(), "Customer 12");
}

TEST_F(DataSourceGui, OpeningErrorsNameTheirLineAndColumn)
{
    const struct {
        const char *error;
        int line, col;
    } cases[] = {
        {"Dynamic SQL Error SQL error code = -104 Token unknown - line 3, char 7 frm", 3, 7},
        {"token unknown - line 4, column 2", 4, 1},
        {"Token unknown - line 12 char 5", 12, 5},
        {"Syntax error at Line number: 9", 9, 1},
        {"Line number: nine", 0, 1},
        {"no such column: AMOUNTS", 0, 1},
    };
    for (const auto &c : cases) {
        // Starting from -1, which no case expects, shows that both values are written even when
        // the message holds no position.
        int line = -1, col = -1;
        MainDataSources::ErrorPosition(QString::fromLatin1(c.error), line, col);
        EXPECT_EQ(line, c.line) << c.error;
        EXPECT_EQ(col, c.col) << c.error;
    }

    // A statement the database refuses: the message, and false.
    DataForm form;
    useOrders(form, rdstQuery, "select AMOUNTS from ORDERS");
    int line = -1, col = -1;
    // Mind the order: this call takes the column before the line, while ErrorPosition takes the
    // line first. Both are int, so the compiler would not notice a swap.
    EXPECT_FALSE(form.DataSources().TestReportDataSource(form.Report()->DataOptions(), col, line));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].Message.startsWith("Table opening error.\nMessage:\n\n"))
        << prompts[0].Message.toStdString();
    EXPECT_TRUE(prompts[0].Message.contains("AMOUNTS"));
    EXPECT_EQ(prompts[0].Icon, MB_ICONSTOP);
    // SQLite's message names the column but no position, so the fallback values arrive, as in the
    // last case of the table above.
    EXPECT_EQ(line, 0);
    EXPECT_EQ(col, 1);
    // A good one opens, and nothing is left open.
    prompts.clear();
    useOrders(form, rdstQuery, "select AMOUNT from ORDERS");
    EXPECT_TRUE(form.DataSources().TestReportDataSource(form.Report()->DataOptions(), col, line));
    EXPECT_TRUE(prompts.isEmpty());
    // The test opening uses the report's options only; the window's own data sheet must not be
    // left open by it.
    EXPECT_FALSE(form.DataSheet().IsOpen());
}

TEST_F(DataSourceGui, TemplateTextsAreCheckedWithEveryCharacterKept)
{
    DataForm form;
    TWZReport source;
    // German, the euro sign, a dash, Japanese and Greek together fit in no single-byte code page,
    // so a conversion through one on the way would lose characters.
    source.ReportOptions()->SetDescription(QString::fromUtf8("Umsatz \u00fcber \u20ac \u2013 \u65e5\u672c \u03a9"));
    int errLine = 0;
    // A passed check also loads the text into the window's report, which is why the description
    // can be compared there.
    ASSERT_TRUE(form.CheckTemplateText(source.GetAsText(), errLine));
    EXPECT_EQ(form.Report()->ReportOptions()->Description(), source.ReportOptions()->Description());

    // A text of the first engine, beginning with its report version.
    TWZReport older;
    older.ReportOptions()->SetDescription("Old one");
    // The version line stands before the object itself, so the check has to cope with a text that
    // does not begin with "object".
    const QString old = "  ReportVersion = 50\n" + older.GetAsText();
    ASSERT_TRUE(form.CheckTemplateText(old, errLine)) << (prompts.isEmpty() ? "" : prompts[0].Message.toStdString());
    EXPECT_EQ(form.Report()->ReportOptions()->Description(), "Old one");

    // A template of an unknown engine is refused, and the window's editors
    // stay as they were: it was only a check.
    form.DescrMemo->setText("kept");
    // Cleared so that the 1 expected below can only come from the refused text.
    errLine = 0;
    EXPECT_FALSE(form.CheckTemplateText("object WZReport1: TWZReport\n  EngineVersion = '1.3.0.0'\nend\n", errLine));
    EXPECT_EQ(form.DescrMemo->text(), "kept");
    // The reported line is 1, although the refused EngineVersion stands in the second line of the
    // text.
    EXPECT_EQ(errLine, 1);
}

TEST_F(DataSourceGui, APreparedReportsPasswordIsAskedOncePerRun)
{
    const QString folder = home.path("prepared");
    QDir().mkpath(folder);
    tabulix::test::savePrepared(folder + "/locked.stt", "Locked", "Ann", "s3cret");
    DataForm form;
    form.Settings.IntegratedPreview = true;
    form.ChangeDir(folder, "Prepared", "Report files");
    // Static marks a prepared report, whose pages are already made. RunPreview asks for the
    // password of such a report before it creates a window.
    ASSERT_TRUE(form.Report()->Static());

    // A wrong password previews nothing.
    form.passwordAnswer = "wrong";
    form.RunPreview();
    // The log ends with the question: no window was created and nothing was run.
    EXPECT_EQ(form.calls, QStringList({"password"}));
    // Only an accepted password may be remembered; a wrong one kept here could suppress the next
    // question.
    EXPECT_TRUE(form.KnownPreparedReportPasswords.isEmpty());

    // The right one previews at once, and is not asked again.
    form.calls.clear();
    form.passwordAnswer = "s3cret";
    form.RunPreview();
    EXPECT_EQ(form.calls, QStringList({"password", "create integrated", "run"}));
    EXPECT_EQ(form.formattedPages, 1);
    // This list is what spares the second question: the run below finds the password in it.
    EXPECT_EQ(form.KnownPreparedReportPasswords, QStringList({"s3cret"}));
    EXPECT_FALSE(form.lastRequest.BuilderEnabled) << "a prepared report has no builder";
    form.calls.clear();
    form.RunPreview();
    // An integrated preview stays open after its run, so the next run first frees the old window.
    // The run before had none to free.
    EXPECT_EQ(form.calls, QStringList({"free", "create integrated", "run"}));
}

// One window goes through all the modes in turn, so each part starts from the state the last one
// left; the log is cleared between them.
TEST_F(DataSourceGui, ThePreviewRunsIntegratedOrSeparate)
{
    DataForm form;
    useOrders(form, rdstQuery, "select * from ORDERS order by ID");
    form.Settings.IntegratedPreview = true;
    // An export is formatted out of sight, in either mode, and the window
    // made for it goes when it is done: the page stays.
    const QString exported = home.path("out.pdf");
    for (const bool integrated : {true, false}) {
        form.calls.clear();
        form.formattedPages = 0;
        form.Settings.IntegratedPreview = integrated;
        form.RunPreview(retPdf, exported);
        // Even with the setting off, an export asks for an integrated window, and it is freed at
        // the end instead of being kept for viewing.
        EXPECT_EQ(form.calls, QStringList({"create integrated", "run", "free"}));
        EXPECT_GT(form.formattedPages, 0);
        // The first pass opens the data. Nothing closes it between the passes, so the second
        // starts with it open.
        EXPECT_TRUE(form.DataSheet().IsOpen()) << "the data was opened first";
        EXPECT_EQ(form.Pages->currentWidget(), form.DesignSheet);
        EXPECT_TRUE(form.lastRequest.BuilderEnabled);
        EXPECT_EQ(form.lastRequest.ExpType, retPdf);
        EXPECT_EQ(form.lastRequest.ExpFileName, exported);
        EXPECT_TRUE(form.lastRequest.PrintCaption.startsWith("Print"));
        // ExecutePreviewWindow leaves the flag raised after a good run, so RunPreview itself must
        // have lowered it.
        EXPECT_FALSE(form.PreviewRunning);
        EXPECT_FALSE(form.PreviewWindowExists());
    }

    // The integrated preview shows on the Preview page.
    form.calls.clear();
    form.Settings.IntegratedPreview = true;
    form.RunPreview();
    // No "free" at either end: the exports took their windows away, and this one stays open to be
    // looked at.
    EXPECT_EQ(form.calls, QStringList({"create integrated", "run"}));
    EXPECT_EQ(form.Pages->currentWidget(), form.PreviewSheet);
    EXPECT_EQ(form.lastRequest.ExpType, retNone);

    // Closing the preview frees it and shows the Design page.
    form.calls.clear();
    form.ClosePreview();
    EXPECT_EQ(form.calls, QStringList({"free"}));
    EXPECT_EQ(form.Pages->currentWidget(), form.DesignSheet);

    // A cancelled formatting returns to the Design page.
    form.calls.clear();
    // The override now lowers PreviewRunning and returns false, on which RunPreview frees the
    // window and goes back. The flag stays false for the rest of the test.
    form.previewFormats = false;
    form.RunPreview();
    EXPECT_EQ(form.calls, QStringList({"create integrated", "run", "free"}));
    EXPECT_EQ(form.Pages->currentWidget(), form.DesignSheet);
    EXPECT_FALSE(form.PreviewWindowExists());

    // The separate window: its builder button leads to the builder tab.
    form.calls.clear();
    form.Settings.IntegratedPreview = false;
    // In separate mode this alone decides the result, so previewFormats, still false, does not
    // matter here.
    form.previewAsksBuilder = true;
    form.RunPreview();
    EXPECT_EQ(form.calls, QStringList({"create separate", "run", "free"}));
    EXPECT_FALSE(form.PreviewWindowExists());
    EXPECT_EQ(form.Pages->currentWidget(), form.DesignSheet);
    EXPECT_EQ(form.DesignTab(), TDesignTab::ReportBuilder);

    // Without data nothing is shown.
    form.DataSheet().Close();
    form.calls.clear();
    useOrders(form, rdstQuery, "select * from ORDERS where ID = :ID");
    form.Report()->DataOptions()->UpdateParams();
    form.RunPreview();
    // No answer is prepared, so the question is cancelled, the data stays closed and RunPreview
    // stops before creating a window.
    EXPECT_EQ(form.calls, QStringList({"param ID"}));
}

TEST_F(DataSourceGui, AMissingDatabaseFileIsNamedAndNotCreated)
{
    DataForm form;
    // Sets the query; the connection is then replaced by one to a file that is not there, so only
    // the file is at fault.
    useOrders(form, rdstQuery, "select * from ORDERS order by ID");
    const QString missing = home.path("gone/orders.sqlite");
    // The folder is made on purpose. SQLite creates an absent file when its folder exists, so only
    // this way can the test catch an empty database being left behind.
    QDir().mkpath(home.path("gone"));
    TConnectionAttrs attrs;
    attrs.Initialize(grwFireDAC, ddSQLite, dntFile);
    attrs.SetParamValue(cprName, "Gone");
    attrs.SetParamValue(cprDatabase, missing);
    form.Report()->DataOptions()->SetConnectionAttrs(&attrs);
    prompts.clear();
    // Both ways a user meets it: opening the data and the preview, each
    // under the window's own error handling, which shows the message.
    const TControlErrorHandler previous = SetControlErrorHandler(
        [](const QString &message) { ShowApplicationError(message); });
    // The error handler is shared by the whole program, so the earlier one is put back however the
    // test ends.
    const auto restore = qScopeGuard([&previous] { SetControlErrorHandler(previous); });
    // Guarded passes a failure on to the handler set above, where it becomes a prompt, instead of
    // letting the exception end the test.
    form.Guarded([&] { form.DataSheet().Open(); });
    EXPECT_FALSE(form.DataSheet().IsOpen());
    form.Guarded([&] { form.RunPreview(); });
    EXPECT_FALSE(form.calls.contains("login")) << "no login can help";
    EXPECT_FALSE(form.DataSheet().IsOpen());
    EXPECT_EQ(form.formattedPages, 0);
    EXPECT_FALSE(QFileInfo::exists(missing)) << "no empty database is left behind";
    const QString expected = "Database file \"" + missing + "\" does not exist.";
    int named = 0;
    for (const TPromptRequest &prompt : prompts) {
        named += prompt.Message.contains(expected) ? 1 : 0;
        // This message would mean that an empty database had been opened and only the query had
        // failed, hiding the real cause from the user.
        EXPECT_FALSE(prompt.Message.contains("no such table")) << prompt.Message.toStdString();
    }
    EXPECT_GE(named, 1) << (prompts.isEmpty() ? std::string("no message") : prompts[0].Message.toStdString())
                        << form.calls.join('|').toStdString();
}

TEST_F(DataSourceGui, TheReportsPrinterIsChosen)
{
    DataForm form;
    TwzReportReportOptions *options = form.Report()->ReportOptions();
    options->SetSelectPrinter(true);
    // The three spellings must all be taken as the default printer, so the name is compared
    // without regard to case.
    for (const char *name : {"Default printer", "DEFAULT PRINTER", "default Printer"}) {
        options->SetPrinterName(QString::fromLatin1(name));
        form.SelectPrinter();
    }
    EXPECT_TRUE(form.calls.isEmpty()) << "the default printer is never asked for";

    const int current = Printer().PrinterIndex();
    options->SetPrinterName("Nowhere 9");
    form.SelectPrinter();
    EXPECT_EQ(form.calls,
              QStringList(
                  {"printers Parameter Request: Printer Nowhere 9 not found. Select the printer from the list:"}));
    EXPECT_EQ(Printer().PrinterIndex(), current) << "cancelling keeps the printer";

    // Without the report's choice nothing is selected.
    form.calls.clear();
    // The printer name is still the unknown one, so only this switch can be what prevents the
    // question.
    options->SetSelectPrinter(false);
    form.SelectPrinter();
    EXPECT_TRUE(form.calls.isEmpty());
}

TEST_F(DataSourceGui, AMacrosValueIsTypedInTheInputDialog)
{
    // Lets the input dialog run for real, while other prompts are still handled by the test.
    TScopedPromptHandler dialogsRun(tabulix::test::lettingRun({"EnterValue"}, prompts));
    DataForm form;
    form.realDialogs = true;
    useOrders(form, rdstQuery, "select * from ORDERS where CUSTOMER = <<REGION>>");
    QString caption, label;
    // Must be set up before Open, which does not return until the dialog is closed.
    tabulix::test::whenShown<TEnterFrm>([&](TEnterFrm *dialog) {
        caption = dialog->windowTitle();
        label = dialog->Label1->text();
        // The quotes are typed as part of the value. A macro is replaced as plain text, so a
        // string has to bring its own SQL quotes.
        QTest::keyClicks(dialog->Edit1, QStringLiteral("'Customer 5'"));
        QTest::keyClick(dialog->Edit1, Qt::Key_Return);
    });
    ASSERT_TRUE(form.DataSheet().Open());
    EXPECT_EQ(caption, "Value required.");
    EXPECT_EQ(label, "<<REGION>> :");
    EXPECT_EQ(GetDatasetSQLText(form.DataSheet().DataSet()), "select * from ORDERS where CUSTOMER = 'Customer 5'");
    // Ids 5, 42 and so on in steps of 37 up to 967: 5 + 26 * 37 = 967, hence 27 rows.
    EXPECT_EQ(countRecords(form.DataSheet().DataSet()), 27);
}

TEST_F(DataSourceGui, AMissingPrinterIsPickedFromTheInstalledOnes)
{
    auto backend = std::make_unique<tabulix::test::FakePrinterBackend>();
    for (const char *name : {"Office", "Plotter", "Labels"}) {
        tabulix::test::FakePrinter printer;
        printer.name = QString::fromLatin1(name);
        printer.papers = {{"A4", 9, QSize(2100, 2970), "A4"}};
        printer.defaults = tabulix::test::a4Defaults();
        backend->printers.push_back(printer);
    }
    backend->defaultName = "Office";
    SetPrinterBackend(std::move(backend));
    // The printer backend is shared by the whole program. A destructor restores the system's one
    // even when the test ends early, and as this object is declared before the window, it does so
    // after the window is gone.
    struct Restore {
        ~Restore() { SetPrinterBackend(createSystemPrinterBackend()); }
    } restore;
    TScopedPromptHandler dialogsRun(tabulix::test::lettingRun({"GetFile"}, prompts));

    DataForm form;
    form.realDialogs = true;
    TwzReportReportOptions *options = form.Report()->ReportOptions();
    options->SetSelectPrinter(true);
    options->SetPrinterName("Nowhere 9");
    QString prompt;
    QStringList offered;
    tabulix::test::whenShown<TFileFrm>([&](TFileFrm *dialog) {
        prompt = dialog->Label1->text();
        for (int i = 0; i < dialog->FileEdit->count(); ++i)
            offered << dialog->FileEdit->itemText(i);
        // Index 2 is the third name, "Labels". It is not the default printer, so the check below
        // cannot pass by chance.
        dialog->FileEdit->setCurrentIndex(2);
        QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
    });
    form.SelectPrinter();
    EXPECT_EQ(prompt, "Printer Nowhere 9 not found. Select the printer from the list:");
    EXPECT_EQ(offered, QStringList({"Office", "Plotter", "Labels"}));
    EXPECT_EQ(Printer().PrinterName(), "Labels");
    EXPECT_TRUE(prompts.isEmpty()) << "no file is checked";

    // Cancelled, the printer stays.
    tabulix::test::whenShown<TFileFrm>([](TFileFrm *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    // The report still names the unknown printer, while "Labels" is now the current one. Escape
    // must keep it and not fall back to the default "Office".
    form.SelectPrinter();
    EXPECT_EQ(Printer().PrinterName(), "Labels");
}

TEST_F(DataSourceGui, APreparedReportsPasswordIsAskedInItsDialog)
{
    const QString folder = home.path("prepared");
    QDir().mkpath(folder);
    tabulix::test::savePrepared(folder + "/locked.stt", "Locked", "Ann", "s3cret");
    TScopedPromptHandler dialogsRun(tabulix::test::lettingRun({"Password"}, prompts));
    DataForm form;
    form.realDialogs = true;
    form.Settings.IntegratedPreview = true;
    form.ChangeDir(folder, "Prepared", "Report files");
    ASSERT_TRUE(form.Report()->Static());

    // A wrong entry is refused in the dialog, the right one previews.
    QStringList messages;
    // Both attempts happen while the dialog is shown once: a refused entry leaves it open, so the
    // second can be typed into the same field.
    tabulix::test::whenShown<TPassFrm>([this, &messages](TPassFrm *dialog) {
        // Differs from the right password only in case, which shows that case counts.
        QTest::keyClicks(dialog->Edit1, QStringLiteral("S3CRET"));
        QTest::keyClick(dialog->Edit1, Qt::Key_Return);
        // Copied while the dialog is still open, so the messages are those of the first attempt
        // alone.
        for (const TPromptRequest &request : prompts)
            messages << request.Message;
        // Emptied so that the second attempt does not depend on what the dialog left in the field.
        dialog->Edit1->clear();
        QTest::keyClicks(dialog->Edit1, QStringLiteral("s3cret"));
        QTest::keyClick(dialog->Edit1, Qt::Key_Return);
    });
    form.RunPreview();
    EXPECT_EQ(messages, QStringList({"Incorrect password."}));
    // "password" appears once despite two entries, because the window asks once and the dialog
    // repeats the entry by itself.
    EXPECT_EQ(form.calls, QStringList({"password", "create integrated", "run"}));
    EXPECT_EQ(form.KnownPreparedReportPasswords, QStringList({"s3cret"}));

    // Once known, the run does not ask again.
    form.calls.clear();
    form.RunPreview();
    EXPECT_FALSE(form.calls.contains("password"));
}

// The same data source on the PostgreSQL test server, with its login asked.
TEST(DataSourceDb, APostgreSQLSourceAsksItsLoginAndOpens)
{
    // A plain TEST has no fixture, so the fixed look, the temporary home, fresh settings and the
    // prompt handler are set up here by hand.
    tabulix::test::pinGuiLook();
    tabulix::test::TemporaryHome home;
    MainSettings() = TMainSettings();
    QList<TPromptRequest> prompts;
    // Records each prompt and gives the answer that Escape would give for its buttons, so an
    // unexpected message cannot block the run.
    TScopedPromptHandler handler([&](const TPromptRequest &request) -> std::optional<int> {
        prompts << request;
        return EscapeAnswer(request.Buttons);
    });
    QString whyNot;
    std::unique_ptr<tabulix::test::DbSession> session = tabulix::test::DbSession::Open(
        tabulix::test::DbKind::PostgreSQL, whyNot);
    ASSERT_TRUE(session) << whyNot.toStdString();
    TSQLConnection &conn = session->conn();
    const QString table = session->uniqueName("orders");
    // The client's output is searched for "ERROR", since the statement runs outside the window and
    // its failure would otherwise surface only as a confusing opening error.
    ASSERT_FALSE(session
                     ->client("create table " + table
                              + " as select g as id, 'Customer ' || (g % 37) as customer"
                                " from generate_series(1, 1000) g")
                     .join(' ')
                     .contains("ERROR"));
    // Declared before the window, so it runs after the window and its connection are gone; the
    // session, declared earlier still, is alive to run it.
    const auto drop = qScopeGuard([&] { session->client("drop table " + table); });

    DataForm form;
    TwzReportDataOptions *data = form.Report()->DataOptions();
    data->SetDataSourceType(rdstDB);
    TConnectionAttrs attrs;
    // No password is set among the attributes that follow, which is why the login has to be asked.
    attrs.Initialize(grwFireDAC, ddPGSQL, dntAlias);
    attrs.SetParamValue(cprName, "Orders on the server");
    attrs.SetParamValue(cprServer, conn.HostName);
    attrs.SetParamValue(cprPort, QString::number(conn.Port));
    attrs.SetParamValue(cprUserName, conn.UserName);
    attrs.SetParamValue(cprDatabase, conn.DatabaseName);
    data->SetConnectionAttrs(&attrs);
    data->SetDatasetType(rdstQuery);
    data->SetDatasetText("select * from " + table + " where id <= <<LAST>> order by id");
    form.macroAnswers.insert("LAST", "1000");

    // Cancelling the login opens nothing.
    EXPECT_FALSE(form.DataSheet().Open());
    // Only the presence of the login is checked, so the order of login and macro questions is left
    // open.
    EXPECT_TRUE(form.calls.contains("login")) << form.calls.join(", ").toStdString();
    EXPECT_FALSE(form.DataSheet().IsOpen());

    form.calls.clear();
    form.loginPassword = conn.Password;
    ASSERT_TRUE(form.DataSheet().Open());
    // Filtered, because the log also holds the login; the macro must still have been asked exactly
    // once.
    EXPECT_EQ(form.calls.filter("macro"), QStringList({"macro <<LAST>> :"}));
    EXPECT_EQ(countRecords(form.DataSheet().DataSet()), 1000);
    EXPECT_EQ(tabulix::test::namedPart<TDataSource>(form, "DataSource")->DataSet(), form.DataSheet().DataSet());
    form.DataSheet().Close();
}

} // namespace

namespace {

TEST_F(DataSourceGui, TheDataSourceTabFollowsTheTableAndTheText)
{
    DataForm form;
    useOrders(form, rdstQuery, "select * from ORDERS");
    ASSERT_TRUE(form.DataSheet().Open());
    // The report's database is registered and chosen in the combo.
    const int combo = form.DataPanel().CheckAddAndSelectMruDb(*form.Report()->DataOptions()->ConnectionAttrs());
    // A negative index would mean that the database was not found in the combo or could not be
    // added.
    ASSERT_GE(combo, 0);
    form.SetDesignTab(TDesignTab::DataSource);

    // Dropping the table combo down lists the database's tables once.
    ASSERT_EQ(form.DataPanel().Controls().CmbTableName->count(), 0);
    form.DataPanel().Controls().CmbTableName->show();
    // The list is empty until it is dropped down; showing the popup is what reads the table names
    // from the database.
    form.DataPanel().Controls().CmbTableName->showPopup();
    form.DataPanel().Controls().CmbTableName->hidePopup();
    QStringList tables;
    for (int i = 0; i < form.DataPanel().Controls().CmbTableName->count(); ++i)
        tables << form.DataPanel().Controls().CmbTableName->itemText(i);
    EXPECT_TRUE(tables.contains("ORDERS")) << tables.join(", ").toStdString();
    EXPECT_TRUE(tables.contains("ORDER ITEMS"));

    // A table chosen on the tab becomes the report's dataset, and the data
    // is closed.
    form.DataPanel().Controls().RBtnTable->setChecked(true);
    // The blank at the end is deliberate: the report must receive the name without it, or no such
    // table would be found.
    form.DataPanel().Controls().CmbTableName->setEditText("ORDER ITEMS ");
    // Cleared so that the flag found set below can only come from DSChanged.
    form.Report()->SetModified(false);
    // Carries the state of the controls into the report: the checked radio button picks the type,
    // and the table combo or the SQL memo gives the text. Open data is closed, as it no longer
    // matches.
    form.DataPanel().DSChanged();
    TwzReportDataOptions *data = form.Report()->DataOptions();
    EXPECT_EQ(data->DatasetType(), rdstTable);
    EXPECT_EQ(data->DatasetText(), "ORDER ITEMS");
    EXPECT_TRUE(form.Report()->Modified());
    EXPECT_FALSE(form.DataSheet().IsOpen());
    EXPECT_TRUE(prompts.isEmpty()) << "a database table needs no schema";
    ASSERT_TRUE(form.DataSheet().Open());
    EXPECT_EQ(countRecords(form.DataSheet().DataSet()), 3);

    // Typed SQL becomes the report's query.
    form.DataPanel().Controls().RBtnQuery->setChecked(true);
    // The blanks in front and the line break at the end are trimmed before the text reaches the
    // report.
    form.DSMemo->setText("  select ID from ORDERS where ID < 4\n");
    form.DataPanel().DSChanged();
    EXPECT_EQ(data->DatasetType(), rdstQuery);
    EXPECT_EQ(data->DatasetText(), "select ID from ORDERS where ID < 4");
    ASSERT_TRUE(form.DataSheet().Open());
    EXPECT_EQ(countRecords(form.DataSheet().DataSet()), 3);
}

// Whether a schema exists is judged differently for each kind of connection: a section in
// Schema.ini for ADO, a .sch file beside the table for BDE.
TEST_F(DataSourceGui, ATextTableWithoutSchemaOffersOne)
{
    const QString folder = home.path("texts");
    QDir().mkpath(folder);
    for (const char *name : {"people.csv", "known.csv", "cities.txt"}) {
        QFile file(folder + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("ID,NAME\n1,Ann\n");
    }
    QFile schema(folder + "/Schema.ini");
    ASSERT_TRUE(schema.open(QIODevice::WriteOnly));
    schema.write("[known.csv]\nFormat=CSVDelimited\n");
    // Closed before the checks so that the section is on disk when the window reads it.
    schema.close();
    QFile sch(folder + "/cities.sch");
    ASSERT_TRUE(sch.open(QIODevice::WriteOnly));
    // Left empty: that the file is there is enough, its content does not matter.
    sch.close();

    DataForm form;
    TConnectionAttrs ado;
    ado.Initialize(grwADO, ddTXT, dntFile);
    ado.SetParamValue(cprDatabase, folder);
    TConnectionAttrs bde;
    bde.Initialize(grwBDE, ddBdeStd, dntFile);
    bde.SetParamValue(cprDatabase, folder);

    // No would let each check return true even after a question, so it is the empty prompt list
    // that proves none was asked: two tables have a schema, one file does not exist, and the .xls
    // name is no text table.
    answer = IDNO;
    EXPECT_TRUE(form.CheckCreateNewSchema(ado, "known.csv", false));
    EXPECT_TRUE(form.CheckCreateNewSchema(bde, "cities.txt", false));
    EXPECT_TRUE(form.CheckCreateNewSchema(ado, "missing.csv", false));
    EXPECT_TRUE(form.CheckCreateNewSchema(ado, "people.xls", false));
    EXPECT_TRUE(prompts.isEmpty());

    // Answering No goes on without a schema, so the result is still true.
    EXPECT_TRUE(form.CheckCreateNewSchema(ado, "people.csv", false));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Message, "The text table has no schema. For the correct interpretation of the field "
                                  "structure, it is recommended to create the schema.\nDo you wish to create the "
                                  "schema now?");
    EXPECT_EQ(prompts[0].Buttons, MB_YESNO);
    EXPECT_EQ(prompts[0].Icon, MB_ICONQUESTION);
    EXPECT_EQ(prompts[0].HelpTopic, "creating-text-schema");

    // The wizard may cancel; the setting switches the question off.
    answer = IDCANCEL;
    // The last argument adds Cancel to the buttons, and Cancel is the answer that makes the check
    // return false, so that the caller stops.
    EXPECT_FALSE(form.CheckCreateNewSchema(bde, "people.csv", true));
    EXPECT_EQ(prompts.last().Buttons, MB_YESNOCANCEL);
    form.Settings.AskCreateSchema = false;
    prompts.clear();
    // The answer is still Cancel, so a true result here also shows that the question was not put.
    EXPECT_TRUE(form.CheckCreateNewSchema(ado, "people.csv", true));
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(DataSourceGui, CheckConnectTestsWithoutRegistering)
{
    DataForm form;
    database = home.path("orders.sqlite");
    // Made directly and not through useOrders, so the window's report is given no data source and
    // only the attributes are tested.
    makeOrders(database);
    TConnectionAttrs attrs;
    attrs.Initialize(grwFireDAC, ddSQLite, dntFile);
    attrs.SetParamValue(cprDatabase, database);
    EXPECT_TRUE(form.CheckConnect(attrs));
    EXPECT_TRUE(prompts.isEmpty());
    const int registered = form.DBConnectionInfoList()->Count();

    TConnectionAttrs nowhere;
    nowhere.Initialize(grwFireDAC, ddPGSQL, dntAlias);
    nowhere.SetParamValue(cprServer, "127.0.0.1");
    // Normally nothing listens on this port of the local machine, so the attempt fails quickly and
    // needs no server.
    nowhere.SetParamValue(cprPort, "1");
    nowhere.SetParamValue(cprUserName, "nobody");
    nowhere.SetParamValue(cprPassword, "x");
    nowhere.SetParamValue(cprDatabase, "none");
    // loginPassword is empty, so the repeated login is cancelled; that gives false without an
    // error message.
    EXPECT_FALSE(form.CheckConnect(nowhere));
    // The failed attempt asks for the login again; cancelled, nothing more.
    EXPECT_EQ(form.calls, QStringList({"login"})) << form.calls.join(", ").toStdString();
    EXPECT_TRUE(prompts.isEmpty());
    // A failure without a login to ask is shown.
    TConnectionAttrs missing;
    missing.Initialize(grwBDE, ddBdeStd, dntFile);
    missing.SetParamValue(cprDatabase, home.path("no such folder"));
    EXPECT_FALSE(form.CheckConnect(missing));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Icon, MB_ICONSTOP);
    EXPECT_FALSE(prompts[0].Message.isEmpty());
    EXPECT_EQ(form.DBConnectionInfoList()->Count(), registered) << "a test registers nothing";
}

// A commit the server refuses (a deferred foreign key here) is shown with
// the server's message; the changes stay on the open connection until the
// user discards them.
TEST_F(DataSourceGui, ARefusedCommitKeepsTheChangesUntilTheUserDiscardsThem)
{
    const QString file = home.path("pending.sqlite");
    // Opens a connection of its own, which sees only what has been committed. A failed query gives
    // -1, so it cannot be mistaken for an empty table.
    const auto children = [&file] {
        TSQLConnection reader;
        reader.DatabaseName = file;
        reader.Open();
        QSqlQuery q(reader.Database());
        return q.exec("select count(*) from CHILD") && q.next() ? q.value(0).toInt() : -1;
    };
    // Counts on the connection itself, which also sees its own rows that are not yet committed.
    const auto pendingOn = [](TSQLConnection &connection) {
        QSqlQuery q(connection.Database());
        return q.exec("select count(*) from CHILD") && q.next() ? q.value(0).toInt() : -1;
    };
    TSQLConnection connection;
    connection.DatabaseName = file;
    connection.Open();
    // SQLite keeps this setting per connection and ignores a change inside a transaction. So it is
    // repeated after each Open and stands before StartTransaction.
    connection.ExecSQL("PRAGMA foreign_keys = ON");
    connection.ExecSQL("CREATE TABLE PARENT (ID INTEGER PRIMARY KEY)");
    // Deferred, the key is checked at the commit and not at the insert. Otherwise the insert
    // itself would fail and there would be no refused commit to test.
    connection.ExecSQL("CREATE TABLE CHILD (ID INTEGER, PARENT_ID INTEGER REFERENCES PARENT (ID) "
                       "DEFERRABLE INITIALLY DEFERRED)");

    // A commit that goes through closes without a question.
    connection.StartTransaction();
    connection.ExecSQL("INSERT INTO PARENT VALUES (1)");
    connection.ExecSQL("INSERT INTO CHILD VALUES (1, 1)");
    EXPECT_TRUE(TForm1::DisconnectDatabaseObject(grwFireDAC, &connection));
    EXPECT_FALSE(connection.Connected());
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_EQ(children(), 1);

    // A refused one: No keeps the connection open with the edit pending.
    connection.Open();
    connection.ExecSQL("PRAGMA foreign_keys = ON");
    connection.StartTransaction();
    // There is no parent 99. The insert passes, and the commit made by DisconnectDatabaseObject is
    // what fails.
    connection.ExecSQL("INSERT INTO CHILD VALUES (2, 99)");
    answer = IDNO;
    EXPECT_FALSE(TForm1::DisconnectDatabaseObject(grwFireDAC, &connection));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Buttons, MB_YESNO);
    EXPECT_EQ(prompts[0].Icon, MB_ICONSTOP);
    EXPECT_TRUE(prompts[0].Message.contains("FOREIGN KEY constraint failed", Qt::CaseInsensitive))
        << prompts[0].Message.toStdString();
    EXPECT_TRUE(connection.Connected());
    // One committed row and the pending one.
    EXPECT_EQ(pendingOn(connection), 2) << "the edit is still there to be mended";

    // The next close asks again rather than dropping the kept edit.
    prompts.clear();
    // The answer is still No. The close tries the commit again, is refused again and must leave
    // the transaction as it was.
    EXPECT_FALSE(TForm1::DisconnectDatabaseObject(grwFireDAC, &connection));
    EXPECT_EQ(prompts.size(), 1);
    EXPECT_EQ(pendingOn(connection), 2);

    // Mended, the kept edit is saved by the close.
    prompts.clear();
    // Runs in the transaction still open, so parent and child are committed together and the
    // deferred key is satisfied.
    connection.ExecSQL("INSERT INTO PARENT VALUES (99)");
    EXPECT_TRUE(TForm1::DisconnectDatabaseObject(grwFireDAC, &connection));
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_FALSE(connection.Connected());
    EXPECT_EQ(children(), 2);

    // Yes lets a refused edit go: undone, not half saved, and the connection
    // closed.
    connection.Open();
    connection.ExecSQL("PRAGMA foreign_keys = ON");
    connection.StartTransaction();
    // Parent 77 does not exist either, so this commit is refused too, but now the answer is Yes.
    connection.ExecSQL("INSERT INTO CHILD VALUES (3, 77)");
    answer = IDYES;
    EXPECT_TRUE(TForm1::DisconnectDatabaseObject(grwFireDAC, &connection));
    EXPECT_EQ(prompts.size(), 1);
    EXPECT_FALSE(connection.Connected());
    // Read through a fresh connection: the two rows committed before are there, and the discarded
    // third is not.
    EXPECT_EQ(children(), 2);
}

} // namespace
