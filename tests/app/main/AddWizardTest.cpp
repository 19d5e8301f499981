// The new-report wizard driven as a user drives it, over the main window's
// real operations: a SQLite table of orders, the field lists and their
// buttons, the blank-report notice, the page numbers, Finish into a folder
// repository and into a database repository, and the register-repository
// mode for folders and database tables.
#include "app/dialogs/wizard/AddWizard.h"
#include "app/designer/Rep.h"
#include "app/designer/editors/RepParams.h"
#include "app/designer/wzReportDesignerBox.h"
#include "app/dialogs/ParamFrm.h"
#include "app/main/MainDataPanel.h"
#include "app/main/MainWizard.h"
#include "app/main/Unit1.h"
#include "app/preview/DesktopOpener.h"
#include "app/services/ReportGenerator.h"
#include "platform/data/DataSet.h"
#include "platform/data/SqlDataSet.h"
#include "platform/os/UserPrompt.h"
#include "platform/rtl/StringList.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "tests/app/main/MainWindowInput.h"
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
#include "wzcommon/controls/wzHints.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzcommon/foundation/wzHelpUtils.h"
#include "wzreport/engine/wzBand.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzPreviewImage.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/engine/wzReportParams.h"
#include "wzreport/engine/wzReportRepository.h"
#include "wzreport/export/wzReportExportPdf.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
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

// Picks a row of a drop-down list as the user does: the list drops down and
// the row is clicked.
void pickRow(QComboBox *combo, const QString &text)
{
    // findText gives -1 for a missing text. The assertion then leaves pickRow but not its caller,
    // so callers that depend on the choice check its effect themselves.
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->showPopup();
    QAbstractItemView *view = combo->view();
    // The list may open with a delay, and its rows can be measured reliably only when it is
    // visible.
    ASSERT_TRUE(QTest::qWaitFor([view] { return view->isVisible(); }));
    const QModelIndex row = view->model()->index(index, combo->modelColumn());
    // visualRect is in viewport coordinates, so a row scrolled out of view would have its centre
    // outside the viewport and the click would miss. Scrolling comes before measuring for that
    // reason.
    view->scrollTo(row);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(row).center());
    ASSERT_EQ(combo->currentIndex(), index);
}

// The main window with the parameters operation answered by the test.
class WizardHostForm : public TForm1 {
public:
    // The SQL texts the operation was asked about, one entry for each call that the test answered
    // itself. Calls passed on to the real dialog are not recorded here.
    QStringList paramCalls;
    // False stands for a cancelled dialog, so a test that says nothing gets no parameter values.
    bool paramsOk = false;
    // The window's own parameters dialog, for the tests that drive it.
    bool realParams = false;
    bool ShowSQLParamsDialog(const QString &SQLText, TwzParamList &Params) override
    {
        if (realParams)
            return TForm1::ShowSQLParamsDialog(SQLText, Params);
        // Recorded before the answer is decided, so that cancelled calls count as well.
        paramCalls << SQLText;
        if (!paramsOk)
            return false;
        // The list is emptied first, so a second call cannot leave MINID in it twice. The value
        // 990 fits the 1000 orders: ID >= 990 selects 990 to 1000, which is 11 records.
        Params.Clear();
        Params.Add(QStringLiteral("MINID"), QString(), QStringLiteral("990"), false, false, ftInteger, QString());
        return true;
    }
};

// The save dialog, answered by the test: the request is kept.
class RecordingSaveDialog : public TWZSaveDialog {
public:
    // The file name to answer with; while it is empty, Execute behaves as if the user had
    // cancelled.
    QString answer;
    int calls = 0;
    QString title, filter, ext, folder;
    bool Execute() override
    {
        // The count and the copies are taken before the answer, so a test can examine what was
        // asked for even when the dialog is cancelled.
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

// Runs the sqlite3 command line tool, so what the tests read or write here does not pass through
// the program's own data access. Each row comes back as one string with its columns separated by
// '|', and empty lines are dropped.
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
    // EXPECT is used because GoogleTest's ASSERT macros return without a value and cannot stand in
    // a function that returns one.
    EXPECT_TRUE(createSQLiteTable(file, "CREATE TABLE orders (ID INTEGER PRIMARY KEY, CUSTOMER VARCHAR(40), "
                                        "CITY VARCHAR(30), AMOUNT NUMERIC(10,2), QTY INTEGER, ORDERED DATE, "
                                        "SHIPPED DATE, a INTEGER, b INTEGER, NOTE TEXT)"));
    // The recursive part counts i from 1 and stops adding at 1000. Row 7, for example, is Customer
    // 7 in City 0 (7 % 7) with an amount of 10.5, quantity 7, a = 7 and b = 14. Tests below derive
    // their expected cities, counts and totals from these formulas.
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

// Gives every test a main window on a folder repository with one template, and a registered SQLite
// database named Orders. Tests reach the wizard in two ways: open() builds it directly with its
// outside operations replaced by prepared answers, while the Ctrl+N and command tests let the
// window run it and drive it from a script set up beforehand. In the second case the member wizard
// stays null, so part(), next() and the other helpers that use it must not be called.
class AddWizardGui : public AppGuiTest {
protected:
    void SetUp() override
    {
        AppGuiTest::SetUp();
        // What the program's start registers, so that templates load.
        RegisterReportClasses();
        // Message prompts are answered with OK and collected in prompts, where messages() and the
        // tests read them afterwards.
        answer = IDOK;
        orders = makeOrders(home.path("orders.sqlite"));
        reports = home.path("reports");
        QDir().mkpath(reports);
        {
            // One template is there from the start, so the repository is not empty. Tests that
            // expect nothing to be written compare the folder with exactly this file.
            TWZReport report;
            report.ReportOptions()->SetDescription("Existing");
            report.SaveToFile(reports + "/existing.dtt");
        }
        form = std::make_unique<WizardHostForm>();
        form->resize(900, 600);
        // "Reports" becomes the name of the current repository. The test that registers a folder
        // relies on it to provoke the message about a name that already exists.
        form->ChangeDir(reports, "Reports", "Report files");
        TConnectionAttrs attrs;
        attrs.Initialize(grwFireDAC, ddSQLite, dntFile);
        // Tests pick the database by this name, and it also appears in texts the wizard makes,
        // such as the description "Query based report for\nOrders".
        attrs.SetParamValue(cprName, "Orders");
        attrs.SetParamValue(cprDatabase, orders);
        form->DBConnectionInfoList()->Add(attrs);
    }
    void TearDown() override
    {
        // The wizard was built with the form and with a context taken from it, so it has to go
        // before the form does.
        wizard.reset();
        form.reset();
    }

    // Builds the wizard on the window's own context and shows it without running it modally, so
    // that the test's code goes on while it is open. A second call replaces the wizard of the
    // first. The returned pointer stays owned by the fixture.
    TAddWizardFrm *open(bool repositoryMode = false)
    {
        // The context is a copy in which only the operations set below differ; the parameters
        // operation still leads to the form, where WizardHostForm answers it.
        TAddWizardContext context = form->Wizard().Context();
        context.SaveDlg = &saveDialog;
        // Each call is logged as the kind's number, a space and the text passed in, for example "0
        // a+b". With no prepared answer left the builder counts as cancelled; otherwise the first
        // answer is used up and replaces the text.
        context.ExpressionBuilder = [this](QWidget *, TAddWizardExprKind Kind, TDataSet *, TwzReportDataSourceType,
                                           QString &Text) {
            exprCalls << QStringLiteral("%1 %2").arg(int(Kind)).arg(Text);
            if (exprAnswers.isEmpty())
                return false;
            Text = exprAnswers.takeFirst();
            return true;
        };
        // Stands in for the dialog that asks for the key values of a stored report. The values
        // offered are logged as one string joined by '|', so a test can see what the wizard passes
        // on a repeated question.
        context.ImportReportFields = [this](QWidget *, TwzReportRepository *, TStrings &Values) {
            keyCalls << Values.ToStringList().join('|');
            if (keyAnswers.isEmpty())
                return false;
            Values.FromStringList(keyAnswers.takeFirst());
            return true;
        };
        // No folder chooser is supplied; the tests type the folder into its edit box.
        context.ChooseFolder = {};
        wizard = std::make_unique<TAddWizardFrm>(form.get(), context);
        // The mode has to be set before the window is shown, because the tests look at the title
        // and the visible steps straight after open().
        if (repositoryMode)
            wizard->PrepareRepositoryMode();
        wizard->resize(680, 620);
        showActive(wizard.get());
        return wizard.get();
    }
    // A part of the wizard, found by its object name.
    template <class T>
    T *part(const char *name) const
    {
        return namedPart<T>(*wizard, name);
    }
    void choose(const QString &name) { pickRow(part<TWZCombobox>("DSCombo"), name); }
    // A real click, so nothing happens while Next is disabled, and a refused step leaves the
    // wizard where it was. It reports neither, and callers compare CurrentStep or the messages. On
    // the last step the same button finishes the wizard.
    void next() { QTest::mouseClick(part<TWZButton>("NextBtn"), Qt::LeftButton); }
    void back() { QTest::mouseClick(part<TWZButton>("BackBtn"), Qt::LeftButton); }
    void click(TwzSoftButton *button)
    {
        // Qt drops mouse clicks on a disabled widget without a sign, so the state is checked first
        // and the failure names the button.
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    // Returns the texts collected since the last call and empties the list, so each comparison
    // sees only the messages of the steps just taken. promptMessages(), used in the tests run by
    // the window, leaves the list as it is.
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
        // Pending layout and paint events are handled first, so that the picture shows the state
        // the last click led to.
        QCoreApplication::processEvents();
        keepArtefact(grabImage(wizard.get()), "AddWizard", name);
    }
    // The report formatted over the wizard's dataset, exported to PDF and
    // read back by pdftotext with the given options.
    void pdfText(TWZReport &loaded, const QString &name, const QStringList &options, QString &text)
    {
        // This form needs the wizard of open() with its dataset still there; tests that went
        // through the window's command pass a dataset of their own to the other form.
        pdfText(loaded, wizard->DataSet(), name, options, text);
    }
    void pdfText(TWZReport &loaded, TDataSet *dataSet, const QString &name, const QStringList &options, QString &text)
    {
        // The dataset is only lent to the report. It is taken away again after the export, so the
        // report keeps no pointer to a dataset that belongs to the caller and may be gone first.
        loaded.DataOptions()->SetDataset(dataSet);
        TPreviewImage image;
        ASSERT_TRUE(loaded.FormatPages(100, &image, nullptr, nullptr, nullptr));
        const QString pdf = home.path(name);
        {
            // The block ends the exporter's life before pdftotext opens the file, so nothing is
            // still held back by it.
            TwzReportExportPdf exporter(&loaded);
            exporter.SetFileName(pdf);
            ASSERT_TRUE(exporter.Execute());
        }
        loaded.DataOptions()->SetDataset(nullptr);
        // The "-" in place of an output file makes pdftotext write to its standard output, which
        // becomes the text. The options have to stand before the file name, and the time limit
        // keeps a hanging program from blocking the tests.
        const ProgramRun run = runWithTimeLimit("pdftotext", QStringList(options) << pdf << "-", 60000);
        ASSERT_TRUE(run.succeeded()) << run.err.toStdString();
        text = QString::fromUtf8(run.out);
    }
    // Through the Database step with a query over the orders.
    void toFields(const QString &sql = "select * from orders")
    {
        choose("Orders");
        part<TSQLEdit>("Memo")->setText(sql);
        next();
        // The messages are streamed only when the assertion fails, so on success this line does
        // not empty the list that messages() clears.
        ASSERT_EQ(wizard->CurrentStep(), TAddWizardFrm::StepFields) << messages().join('\n').toStdString();
    }

    // A report made as a user makes one: Ctrl+N in the window, the database
    // and the query chosen, every field taken, records grouped by `grouping`
    // with group footers, Finish saving into `file`; the designer that opens
    // on it is closed.
    void newGroupedReport(const QString &database, const QString &sql, const QString &grouping, const QString &file)
    {
        // The window must be shown and active before the key is pressed, otherwise Ctrl+N might
        // not reach its command.
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // Answers each file request with the given file until this function returns, which covers
        // the save at Finish.
        ScopedFileRequestHandler saving([&](const FileRequest &) -> std::optional<QString> { return file; });
        // The assertions in the script below run only if the wizard appears. Without this flag a
        // key press that opens nothing would look like a success.
        bool ran = false;
        // The script is set up before Ctrl+N because the wizard is modal: the key press does not
        // return until the wizard has closed, so the clicks have to come from inside.
        whenShown<TAddWizardFrm>([&](TAddWizardFrm *shown) {
            ran = true;
            // A failed ASSERT leaves the script early. Without the guard the modal wizard would
            // stay open and the test would hang; after a successful Finish the wizard is hidden
            // and the guard does nothing.
            const auto close = qScopeGuard([shown] {
                if (shown->isVisible())
                    clickButton(namedPart<TWZButton>(*shown, "CancelBtn"));
            });
            auto *nextBtn = namedPart<TWZButton>(*shown, "NextBtn");
            pickRow(namedPart<TWZCombobox>(*shown, "DSCombo"), database);
            namedPart<TSQLEdit>(*shown, "Memo")->setText(sql);
            QTest::mouseClick(nextBtn, Qt::LeftButton);
            ASSERT_EQ(shown->CurrentStep(), TAddWizardFrm::StepFields) << promptMessages().join('\n').toStdString();
            tabulix::test::clickTool(*shown, "AllBtn");
            // The number of steps is not written down here. Each pass must change the step, and
            // the assertion ends the loop when a refused step would otherwise repeat it for ever.
            while (shown->CurrentStep() != TAddWizardFrm::StepProperties) {
                const int step = shown->CurrentStep();
                QTest::mouseClick(nextBtn, Qt::LeftButton);
                ASSERT_NE(shown->CurrentStep(), step) << promptMessages().join('\n').toStdString();
            }
            QTabBar *pages = namedPart<QTabWidget>(*shown, "PropPages")->tabBar();
            // The second page of the properties is brought to the front first, since a field on a
            // hidden page cannot take the focus.
            QTest::mouseClick(pages, Qt::LeftButton, Qt::NoModifier, pages->tabRect(1).center());
            auto *group = namedPart<QLineEdit>(*shown, "GroupEdit1");
            group->setFocus();
            QTest::keyClicks(group, grouping);
            auto *footers = namedPart<QCheckBox>(*shown, "GroupFootersBox");
            // The box may already be checked, and a click would then clear it. The click is aimed
            // 6 pixels from the left edge, at the indicator, because the middle of a wide check
            // box can lie beside its text.
            if (!footers->isChecked())
                QTest::mouseClick(footers, Qt::LeftButton, {}, QPoint(6, footers->height() / 2));
            ASSERT_TRUE(footers->isChecked());
            keepArtefact(grabImage(shown), "AddWizard", "grouped-footers");
            // From the properties step this click is Finish: it saves through the handler above
            // and closes the wizard.
            QTest::mouseClick(nextBtn, Qt::LeftButton);
            EXPECT_FALSE(shown->isVisible()) << promptMessages().join('\n').toStdString();
        });
        closeTheDesignerAfter([this] { pressCtrlN(); });
        // ASSERT in the script returns only from the script, so the outcome is checked again here,
        // and a caller wraps the whole function in ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(ran);
        ASSERT_TRUE(QFileInfo(file).isFile()) << promptMessages().join('\n').toStdString();
    }
    // Runs the user's `action` that makes a new report (Ctrl+N, the New
    // button) and closes the designer when it shows on that report; answers
    // the template the designer showed, empty when none showed.
    QString closeTheDesignerAfter(const std::function<void()> &action)
    {
        // Read while the designer is open, since the report it works on may be a different one
        // later. If no designer appears the script does not run and the name stays empty.
        QString designed;
        inTheDesignerAfter(action, [&](TRepFrm *) { designed = form->Report()->TemplateFileName(); });
        return designed;
    }
    // Runs the user's `action` and, when the designer shows, `script` in
    // it; the designer is closed afterwards unless the script closed it.
    void inTheDesignerAfter(const std::function<void()> &action, const std::function<void(TRepFrm *)> &script)
    {
        // The designer opens inside the action, which does not return meanwhile, so a timer looks
        // for it every 20 milliseconds. The lambda refers to local variables; the timer is local
        // too and cannot fire after they are gone.
        QTimer designerWatch;
        designerWatch.setInterval(20);
        QObject::connect(&designerWatch, &QTimer::timeout, form.get(), [&] {
            TRepFrm *designer = form->findChild<TRepFrm *>();
            if (!designer || !designer->isVisible())
                return;
            // Stopped before the script runs, because the script may process events and the timer
            // would then start it a second time inside itself.
            designerWatch.stop();
            script(designer);
            // A script may have led out of the designer itself, as Ctrl+P does in the preview
            // test.
            if (designer->isVisible())
                designer->close();
        });
        designerWatch.start();
        action();
        // Covers the case in which no designer appeared and the timer is still running.
        designerWatch.stop();
    }
    // Ctrl+N pressed in the main window's list.
    void pressCtrlN()
    {
        form->Grid->setFocus();
        QTest::keyClick(form->Grid, Qt::Key_N, Qt::ControlModifier);
    }
    // The fields whose sums the report's objects ask for, in order.
    static QStringList summedFields(const TWZReport &report)
    {
        // Matches a label whose whole text is such a call: "dataset_sum(1, -1, 'AMOUNT')" yields
        // AMOUNT. The second argument is a single digit with an optional minus, and a sum
        // surrounded by other text is not counted.
        static const QRegularExpression sum(QStringLiteral("^dataset_sum\\(1, -?\\d, '([^']*)'\\)$"));
        QStringList fields;
        for (const TWZBand *band : report.Bands) {
            // Entries of the band list can be null, and the test on band in the loop condition
            // passes over them.
            for (int i = 0; band && i < band->ComponentCount(); ++i) {
                const auto *label = qobject_cast<const TWZLabel *>(band->Components(i));
                const QRegularExpressionMatch m = label ? sum.match(label->Text()) : QRegularExpressionMatch();
                // Several labels can sum the same field, for instance at different levels; the
                // name is kept once, at the place where it was first met.
                if (m.hasMatch() && !fields.contains(m.captured(1)))
                    fields << m.captured(1);
            }
        }
        return fields;
    }

    QString orders, reports;
    std::unique_ptr<WizardHostForm> form;
    std::unique_ptr<TAddWizardFrm> wizard;
    // Members are destroyed in reverse order, so this dialog and the answer lists would go before
    // the wizard, whose context points to them. TearDown resets the wizard earlier and keeps that
    // order harmless.
    RecordingSaveDialog saveDialog;
    // exprAnswers is used up from the front, one entry for each question; the two call lists only
    // grow, so later checks look at the last entry or at an index.
    QStringList exprCalls, exprAnswers, keyCalls;
    // Each entry is the full set of "NAME=value" lines for one question. An empty queue means the
    // question is cancelled.
    QList<QStringList> keyAnswers;
};

// Walks through the refusals of the first step in one wizard. Every refusal must give its message
// and leave the step at 0, so that the next attempt starts from the same place.
TEST_F(AddWizardGui, DatabaseStepRefusesMissingSourcesAndAsksParameters)
{
    open();
    EXPECT_EQ(wizard->windowTitle(), "New report template");
    EXPECT_FALSE(part<TWZButton>("BackBtn")->isEnabled());
    EXPECT_EQ(part<TWZButton>("NextBtn")->text(), "&Next");
    // It starts on the database registered last.
    EXPECT_EQ(part<TWZCombobox>("DSCombo")->currentText(), "Orders");
    keep("report-1-database-start");

    part<TSQLEdit>("Memo")->clear();
    part<TWZCombobox>("DSCombo")->setFocus();
    next();
    EXPECT_EQ(messages(), QStringList{"Select a data source first."});
    EXPECT_EQ(wizard->CurrentStep(), 0);

    choose("Orders");
    EXPECT_EQ(part<QLabel>("LblInterface")->text(), "Interface: FD");
    // Choosing a table replaces the SQL editor by the box for the table name, which is still
    // empty, and so Next is refused.
    clickIndicator(part<QRadioButton>("RBtnTable"));
    EXPECT_FALSE(part<TSQLEdit>("Memo")->isVisible());
    EXPECT_TRUE(part<TWZCombobox>("CmbTableName")->isVisible());
    next();
    EXPECT_EQ(messages(), QStringList{"Table name reguired."});
    EXPECT_EQ(wizard->CurrentStep(), 0);

    // A query with a parameter asks the parameters operation and goes on
    // also when it is cancelled.
    clickIndicator(part<QRadioButton>("RBtnQuery"));
    part<TSQLEdit>("Memo")->setText("select * from orders where ID >= :MINID");
    form->paramsOk = false;
    next();
    // The count shows that one Next asks exactly once; the second Next below brings it to 2.
    ASSERT_EQ(form->paramCalls.size(), 1);
    EXPECT_EQ(wizard->CurrentStep(), TAddWizardFrm::StepFields) << messages().join('\n').toStdString();
    // A cancelled question leaves the report without parameters, yet the ten columns of the table
    // are listed: the field list does not depend on a value for MINID.
    EXPECT_EQ(wizard->NewReport()->DataOptions()->ParamList()->Count(), 0);
    EXPECT_EQ(part<QListWidget>("FldList")->count(), 10);
    EXPECT_TRUE(part<TWZButton>("BackBtn")->isEnabled());

    // With values the dataset opens with them.
    back();
    form->paramsOk = true;
    next();
    ASSERT_EQ(form->paramCalls.size(), 2);
    ASSERT_TRUE(wizard->DataSet() && wizard->DataSet()->Active());
    // The prepared value is 990, so the query returns the orders 990 to 1000, both included.
    EXPECT_EQ(wizard->DataSet()->RecordCount(), 11);
    keep("report-2-fields");
}

// What the user confirmed with OK in the parameters dialog stays: a value
// prompt cancelled on the second parameter cancels only that run, and
// Escape in the dialog opened again keeps the definitions, which the next
// prompts carry.
TEST_F(AddWizardGui, ConfirmedParameterDefinitionsOutliveCancelledPrompts)
{
    // The host passes the call on to the window's own dialog, so paramCalls stays empty in this
    // test.
    form->realParams = true;
    // The parameters dialog and the value prompts show as the windows they are.
    TScopedPromptHandler windows([this](const TPromptRequest &request) -> std::optional<int> {
        if (request.Dialog == "RepParams" || request.Dialog == "QueryParameter")
            return std::nullopt;
        prompts << request;
        return IDOK;
    });
    open();
    choose("Orders");
    part<TSQLEdit>("Memo")->setText("select * from orders where ORDERED >= :FROMDATE and ORDERED <= :TODATE");

    // A definition as prompt text, type and value.
    using Definition = QStringList;
    // Written exactly as the controls show them, because the same lists are compared with what the
    // dialog and the prompts display.
    const QList<Definition> defined{{"First day", "Date", "1/1/2024"}, {"Last day", "Date", "12/31/2024"}};
    const auto clickRow = [](QListWidget *list, int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    };
    // Each prompt as shown: its prompt text, type and value; the first is
    // answered with OK, the second with Cancel.
    QList<Definition> asked;
    // Set for the second run only and cleared by the first prompt that sees it, so a single
    // picture is kept.
    bool picture = false;
    // A std::function rather than auto, because the script names itself to arrange the following
    // prompt, and a lambda cannot do that through an auto variable.
    const std::function<void(int)> answerPrompts = [&](int index) {
        // The index is copied, since the parameter is gone by the time the prompt appears; the
        // other variables belong to the test and outlive the scripts.
        whenShown<TParamFrm>([&, index](TParamFrm *prompt) {
            asked << Definition{prompt->Label3->text(), prompt->TypeCombo->currentText(),
                                prompt->ValueCombo->currentText()};
            // An open drop-down list would take the click meant for the button.
            prompt->ValueCombo->hidePopup();
            if (std::exchange(picture, false))
                keepArtefact(grabImage(prompt), "AddWizard", "parameter-prompt-after-cancel");
            if (index == 0) {
                // The script for the second prompt has to be in place before OK is clicked,
                // because that click is what brings the prompt up. Starting with index 1 instead
                // cancels the very first prompt.
                answerPrompts(1);
                QTest::mouseClick(prompt->OkBtn, Qt::LeftButton);
            } else {
                QTest::mouseClick(prompt->CancelBtn, Qt::LeftButton);
            }
        });
    };
    // The definitions as the dialog shows them, parameter by parameter.
    const auto shownDefinitions = [&](TRepParamFrm *dialog) {
        // Clicking a row loads its definition into the shared edit controls, so the values are
        // read row by row after each click.
        QList<Definition> shown;
        for (int row = 0; row < dialog->ListBox1->count(); ++row) {
            clickRow(dialog->ListBox1, row);
            dialog->ValueCombo->hidePopup();
            shown << Definition{dialog->PromptEdit->text(), dialog->TypeCombo->currentText(),
                                dialog->ValueCombo->currentText()};
        }
        return shown;
    };

    // Defined and confirmed with OK; the second value prompt cancelled.
    whenShown<TRepParamFrm>([&](TRepParamFrm *dialog) {
        ASSERT_EQ(dialog->ListBox1->count(), 2);
        for (int row = 0; row < 2; ++row) {
            // The controls edit whichever parameter is selected, so the row comes first. The type
            // is chosen before the value is typed, and selecting the old text makes the typed
            // value replace it.
            clickRow(dialog->ListBox1, row);
            dialog->PromptEdit->setFocus();
            QTest::keyClicks(dialog->PromptEdit, defined[row][0]);
            chooseInList(dialog->TypeCombo, defined[row][1]);
            dialog->ValueCombo->hidePopup();
            dialog->ValueCombo->lineEdit()->selectAll();
            QTest::keyClicks(dialog->ValueCombo->lineEdit(), defined[row][2]);
        }
        // The value prompts follow the dialog's OK, so their answers are arranged before it is
        // clicked.
        answerPrompts(0);
        QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
    });
    next();
    // Cancelling the second prompt keeps the wizard on its first step, although the first was
    // answered. Both prompts had shown the definitions just typed.
    EXPECT_EQ(wizard->CurrentStep(), TAddWizardFrm::StepDatabase);
    EXPECT_EQ(asked, defined);

    // Next shows the definitions again; Escape leaves them, and the prompts
    // carry them.
    QList<Definition> shown;
    whenShown<TRepParamFrm>([&](TRepParamFrm *dialog) {
        shown = shownDefinitions(dialog);
        keepArtefact(grabImage(dialog), "AddWizard", "parameter-definitions-after-cancel");
        // Escape closes the definitions but not the run: the value prompts still come, so they
        // need their answers here too.
        answerPrompts(0);
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    // Emptied so that the list holds only the prompts of the next run.
    asked.clear();
    picture = true;
    next();
    EXPECT_EQ(wizard->CurrentStep(), TAddWizardFrm::StepDatabase);
    EXPECT_EQ(shown, defined);
    EXPECT_EQ(asked, defined);

    // And they are still there after that.
    whenShown<TRepParamFrm>([&](TRepParamFrm *dialog) {
        shown = shownDefinitions(dialog);
        // Starting at index 1 cancels the first prompt, so only one is asked, and the comparison
        // below uses just the first definition.
        answerPrompts(1);
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    asked.clear();
    next();
    EXPECT_EQ(shown, defined);
    EXPECT_EQ(asked, defined.mid(0, 1));
    EXPECT_EQ(promptMessages(), QStringList());
}

// One wizard is used throughout, and each block builds on the lists left by the one before, so the
// blocks cannot be reordered. With ten plain fields chosen, the calculated one lands at index 10.
TEST_F(AddWizardGui, FieldListsAndTheirButtons)
{
    open();
    toFields();
    ASSERT_TRUE(wizard->DataSet()->Active());
    EXPECT_EQ(wizard->DataSet()->RecordCount(), 1000);
    EXPECT_FALSE(part<TWZButton>("NextBtn")->isEnabled()) << "no field chosen";

    // The grid follows the highlighted field.
    part<QListWidget>("FldList")->setCurrentRow(3);
    ASSERT_NE(part<TwzDBGridEx>("DBGrid")->SelectedField(), nullptr);
    EXPECT_EQ(part<TwzDBGridEx>("DBGrid")->SelectedField()->FieldName(), "AMOUNT");

    // Adding moves the highlight on; adding again only beeps.
    part<QListWidget>("FldList")->setCurrentRow(1);
    click(part<TwzSoftButton>("RightBtn"));
    EXPECT_EQ(itemsOf(part<QListWidget>("DestFldList")), QStringList{"CUSTOMER"});
    EXPECT_EQ(part<QListWidget>("FldList")->currentRow(), 2);
    // The first click moved the highlight to CITY, so it is put back on CUSTOMER to try the same
    // field twice.
    part<QListWidget>("FldList")->setCurrentRow(1);
    click(part<TwzSoftButton>("RightBtn"));
    EXPECT_EQ(itemsOf(part<QListWidget>("DestFldList")), QStringList{"CUSTOMER"});

    click(part<TwzSoftButton>("AllBtn"));
    // CUSTOMER keeps the place it already had; the fields still missing follow in the order of the
    // table.
    const QStringList all = {"CUSTOMER", "ID", "CITY", "AMOUNT", "QTY", "ORDERED", "SHIPPED", "a", "b", "NOTE"};
    EXPECT_EQ(itemsOf(part<QListWidget>("DestFldList")), all);
    click(part<TwzSoftButton>("AllBtn"));
    EXPECT_EQ(part<QListWidget>("DestFldList")->count(), 10) << ">> never duplicates";
    EXPECT_TRUE(part<TWZButton>("NextBtn")->isEnabled());

    part<QListWidget>("DestFldList")->setCurrentRow(1);
    click(part<TwzSoftButton>("UpBtn"));
    EXPECT_EQ(itemsOf(part<QListWidget>("DestFldList")).mid(0, 2), (QStringList{"ID", "CUSTOMER"}));
    // The highlight travels with the moved field, so the Down click that follows acts on ID again
    // and restores the order.
    EXPECT_EQ(part<QListWidget>("DestFldList")->currentRow(), 0);
    click(part<TwzSoftButton>("DownBtn"));
    EXPECT_EQ(itemsOf(part<QListWidget>("DestFldList")).mid(0, 2), (QStringList{"CUSTOMER", "ID"}));

    // A calculated field is wrapped and stays when the plain ones go.
    exprAnswers << "a+b";
    click(part<TwzSoftButton>("AddExprBtn"));
    EXPECT_EQ(part<QListWidget>("DestFldList")->item(10)->text(), "vez_expr(a+b)");
    // The log shows kind 0 and an empty text: a new expression starts from nothing.
    EXPECT_EQ(exprCalls, QStringList{"0 "});
    exprAnswers << "a\n*b";
    click(part<TwzSoftButton>("EditExprBtn"));
    // The builder is given the bare expression, without the wrapper that the list shows.
    EXPECT_EQ(exprCalls.last(), "0 a+b");
    // The real line break in the answer is stored as a backslash followed by n, which keeps the
    // expression on a single line of the list.
    EXPECT_EQ(part<QListWidget>("DestFldList")->item(10)->text(), "vez_expr(a\\n*b)");

    // The buttons follow the selection.
    struct Case {
        // Row 0 is first and cannot go up, row 5 can go both ways, and row 10 is last and cannot
        // go down. Row 10 is also the calculated field: Left is off for it, while Edit and Delete
        // are on for it alone.
        int row;
        bool left, up, down, edit;
    };
    for (const Case &c :
         {Case{0, true, false, true, false}, Case{5, true, true, true, false}, Case{10, false, true, false, true}}) {
        part<QListWidget>("DestFldList")->setCurrentRow(c.row);
        EXPECT_EQ(part<TwzSoftButton>("LeftBtn")->isEnabled(), c.left) << c.row;
        EXPECT_EQ(part<TwzSoftButton>("UpBtn")->isEnabled(), c.up) << c.row;
        EXPECT_EQ(part<TwzSoftButton>("DownBtn")->isEnabled(), c.down) << c.row;
        EXPECT_EQ(part<TwzSoftButton>("EditExprBtn")->isEnabled(), c.edit) << c.row;
        EXPECT_EQ(part<TwzSoftButton>("DelExprBtn")->isEnabled(), c.edit) << c.row;
    }
    keep("report-2-fields-chosen");

    // The calculated field is drawn navy.
    const QImage list = grabImage(part<QListWidget>("DestFldList"));
    // The selection is moved away from row 10, because a selected row is painted in selection
    // colours and its navy text would not show.
    part<QListWidget>("DestFldList")->setCurrentRow(0);
    const QImage again = grabImage(part<QListWidget>("DestFldList"));
    const QRect calcRow = part<QListWidget>("DestFldList")->visualItemRect(part<QListWidget>("DestFldList")->item(10));
    EXPECT_GT(countPixels(again, calcRow, rgbOf(clNavy)), 10);
    Q_UNUSED(list);

    click(part<TwzSoftButton>("ClearBtn"));
    // Clear takes away the plain fields only. With the calculated one left there is nothing more
    // for it to remove, so it turns itself off.
    EXPECT_EQ(itemsOf(part<QListWidget>("DestFldList")), QStringList{"vez_expr(a\\n*b)"});
    EXPECT_FALSE(part<TwzSoftButton>("ClearBtn")->isEnabled());
    EXPECT_EQ(wizard->TargetNameWidth(), 0);
}

// The chosen fields belong to the source they were taken from. Going back and on again compares
// the source with the one last used, and only a difference empties the list.
TEST_F(AddWizardGui, GoingBackKeepsTheFieldsUnlessTheSourceChanged)
{
    open();
    toFields("select * from orders");
    click(part<TwzSoftButton>("AllBtn"));
    back();
    EXPECT_TRUE(part<TWZButton>("NextBtn")->isEnabled());
    next();
    EXPECT_EQ(part<QListWidget>("DestFldList")->count(), 10) << "nothing changed";

    // Another dataset kind is another source, and the fields go.
    back();
    // The same table is read as before and the field list again has ten names, but the kind of
    // dataset differs, and that is enough to drop the choice.
    clickIndicator(part<QRadioButton>("RBtnTable"));
    part<TWZCombobox>("CmbTableName")->setEditText("orders");
    next();
    ASSERT_EQ(wizard->CurrentStep(), 1) << messages().join('\n').toStdString();
    EXPECT_EQ(part<QListWidget>("DestFldList")->count(), 0);
    EXPECT_EQ(part<QListWidget>("FldList")->count(), 10);
    // The fields are taken again under the new source, and an unchanged trip back must keep them
    // just as it did for the query.
    click(part<TwzSoftButton>("AllBtn"));
    back();
    next();
    EXPECT_EQ(part<QListWidget>("DestFldList")->count(), 10);
    back();
    clickIndicator(part<QRadioButton>("RBtnQuery"));
    // The text equals the first query, yet the source used last was the table, so this counts as a
    // change.
    part<TSQLEdit>("Memo")->setText("select * from orders");
    next();
    EXPECT_EQ(part<QListWidget>("DestFldList")->count(), 0);
}

// The user's road to the Fields step: Ctrl+N, the query typed, Next
// clicked. Next turns off there until a field is chosen and hands the focus
// on to Cancel; Return then neither closes the wizard nor loses the query,
// and once a field is chosen it goes on.
TEST_F(AddWizardGui, ReturnBeforeAnyFieldIsChosenKeepsTheWizardAndItsQuery)
{
    // The wizard is run by the window here and not by open(), because the default button and the
    // movement of the focus are part of what is tested.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const QString sql = "select CITY, AMOUNT from orders where AMOUNT > 10";
    bool ran = false;
    whenShown<TAddWizardFrm>([&](TAddWizardFrm *shown) {
        ran = true;
        // Ends the modal wizard on every way out of the script. The script itself stops at the
        // objects step, so the guard is also what closes the wizard when everything went well.
        const auto close = qScopeGuard([shown] {
            if (shown->isVisible())
                clickButton(namedPart<TWZButton>(*shown, "CancelBtn"));
        });
        auto *nextBtn = namedPart<TWZButton>(*shown, "NextBtn");
        auto *cancelBtn = namedPart<TWZButton>(*shown, "CancelBtn");
        auto *memo = namedPart<TSQLEdit>(*shown, "Memo");
        pickRow(namedPart<TWZCombobox>(*shown, "DSCombo"), "Orders");
        memo->setText(sql);
        // The list that dropped down has gone: the wizard is the window
        // the user works in again.
        QApplication::setActiveWindow(shown);
        ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
        QTest::mouseClick(nextBtn, Qt::LeftButton);
        ASSERT_EQ(shown->CurrentStep(), TAddWizardFrm::StepFields) << promptMessages().join('\n').toStdString();
        ASSERT_FALSE(nextBtn->isEnabled()) << "no field chosen";
        // The keys go to Cancel, where Next turning off left the focus.
        EXPECT_FALSE(cancelBtn->isDefault());
        // The main Return key and the keypad's Enter are different keys in Qt, the latter coming
        // with the keypad modifier, so both are tried.
        for (const auto &[key, modifiers] : {std::pair(Qt::Key_Return, Qt::KeyboardModifiers()),
                                             std::pair(Qt::Key_Enter, Qt::KeyboardModifiers(Qt::KeypadModifier))}) {
            // Sent to Cancel, which holds the focus at this point. An ordinary default button
            // would take the key as a click and close the wizard.
            QTest::keyClick(cancelBtn, key, modifiers);
            ASSERT_TRUE(shown->isVisible()) << "the wizard is not lost";
            EXPECT_EQ(shown->CurrentStep(), TAddWizardFrm::StepFields);
        }
        keepArtefact(grabImage(shown), "AddWizard", "fields-return-before-a-field");
        QTest::mouseClick(namedPart<TWZButton>(*shown, "BackBtn"), Qt::LeftButton);
        // The query must have survived both key presses; Next then opens it again and the fields
        // can be taken.
        EXPECT_EQ(memo->text(), sql);
        QTest::mouseClick(nextBtn, Qt::LeftButton);
        ASSERT_EQ(shown->CurrentStep(), TAddWizardFrm::StepFields);
        tabulix::test::clickTool(*shown, "AllBtn");
        ASSERT_TRUE(nextBtn->isEnabled());
        // The same key on the same button as before: with Next enabled it now leads on to the
        // objects step.
        QTest::keyClick(cancelBtn, Qt::Key_Return);
        ASSERT_TRUE(shown->isVisible());
        EXPECT_EQ(shown->CurrentStep(), TAddWizardFrm::StepSchema);
    });
    pressCtrlN();
    ASSERT_TRUE(ran);
}

// Where the user types the query, Escape belongs to the editor and keeps
// the wizard with its query; the window's close button still closes it, and
// nothing is made either way.
TEST_F(AddWizardGui, InTheSqlEditorEscapeKeepsTheWizardAndCloseClosesIt)
{
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // The template names before any wizard is opened; the same listing at the end must be equal,
    // whichever way the wizard was left.
    const QStringList templates = QDir(reports).entryList({QStringLiteral("*.dtt")}, QDir::Files);
    // Each entry tells how the wizard is left and whether that closes it. Escape goes to the
    // focused widget, which the script has made sure is the SQL editor.
    const struct {
        const char *way;
        std::function<void(TAddWizardFrm *)> close;
        bool closes;
    } ways[] = {
        {"Escape", [](TAddWizardFrm *) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }, false},
        {"the window's close button", [](TAddWizardFrm *shown) { shown->close(); }, true},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.way);
        bool ran = false;
        // The results are copied out of the wizard, since it can no longer be asked once the key
        // press below has returned.
        bool closed = false;
        QString query;
        whenShown<TAddWizardFrm>([&](TAddWizardFrm *shown) {
            ran = true;
            // Escape leaves the wizard open, so the guard has to cancel it; without that the first
            // round would not come to an end.
            const auto cancel = qScopeGuard([shown] {
                if (shown->isVisible())
                    clickButton(namedPart<TWZButton>(*shown, "CancelBtn"));
            });
            auto *memo = namedPart<TSQLEdit>(*shown, "Memo");
            QApplication::setActiveWindow(shown);
            ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
            // The click goes to the editor's viewport, which receives the mouse, while the focus
            // it gives belongs to the editor itself.
            QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
            ASSERT_EQ(QApplication::focusWidget(), memo);
            QTest::keyClicks(QApplication::focusWidget(), "select CITY from orders");
            keepArtefact(grabImage(shown), "AddWizard", "query-typed-before-closing");
            way.close(shown);
            closed = !shown->isVisible();
            query = memo->text();
        });
        // The wizard of the previous round had taken the activation, so the main window is made
        // active again before it gets the next key.
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        pressCtrlN();
        ASSERT_TRUE(ran);
        EXPECT_EQ(closed, way.closes);
        // The remaining text is compared only where the wizard stays open, since a closed wizard
        // keeps no query for the user.
        if (!way.closes)
            EXPECT_TRUE(query.contains(QStringLiteral("select CITY from orders")));
        EXPECT_FALSE(form->Wizard().Showing());
    }
    EXPECT_EQ(QDir(reports).entryList({QStringLiteral("*.dtt")}, QDir::Files), templates);
}

TEST_F(AddWizardGui, BlankReportCoversTheObjectsStep)
{
    open();
    toFields();
    // A blank report needs no fields, so Next becomes available with an empty choice and the
    // controls for choosing are turned off.
    clickIndicator(part<QCheckBox>("BlankBox"));
    EXPECT_TRUE(part<TWZButton>("NextBtn")->isEnabled());
    EXPECT_FALSE(part<TwzSoftButton>("AllBtn")->isEnabled());
    EXPECT_FALSE(part<QListWidget>("DestFldList")->isEnabled());
    next();
    ASSERT_EQ(wizard->CurrentStep(), TAddWizardFrm::StepSchema);
    EXPECT_TRUE(part<QLabel>("ObjectsNotice")->isVisible());
    EXPECT_FALSE(part<QListWidget>("ViewSchemaList")->isEnabled());
    const QImage notice = grabImage(part<QLabel>("ObjectsNotice"));
    // Counts pixels in the exact highlight colour to show that the notice is really drawn, and not
    // merely marked as visible.
    EXPECT_GT(countPixels(notice, notice.rect(), rgbOf(clMenuHighlight)), 200);
    keep("report-3-objects-blank");

    back();
    // Unchecking the box brings the usual rule back: at least one field is needed before Next
    // works, so all are taken.
    clickIndicator(part<QCheckBox>("BlankBox"));
    click(part<TwzSoftButton>("AllBtn"));
    next();
    EXPECT_FALSE(part<QLabel>("ObjectsNotice")->isVisible());
    EXPECT_TRUE(part<QListWidget>("ViewSchemaList")->isEnabled());
    keep("report-3-objects");

    // Clicks on the tabs change nothing.
    QTabBar *tabs = part<QTabWidget>("Steps")->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    EXPECT_EQ(wizard->CurrentStep(), TAddWizardFrm::StepSchema);
}

TEST_F(AddWizardGui, PrinterPageAndPropertiesSteps)
{
    open();
    toFields();
    click(part<TwzSoftButton>("AllBtn"));
    // Two clicks lead from the fields over the objects step to the printer step.
    next();
    next();
    ASSERT_EQ(wizard->CurrentStep(), TAddWizardFrm::StepPrinter);
    const QString last = part<TWZCombobox>("PrinterCombo")->itemText(part<TWZCombobox>("PrinterCombo")->count() - 1);
    EXPECT_EQ(last, "Default printer");
    EXPECT_EQ(part<TWZCombobox>("DuplexCombo")->currentText(), "None");
    keep("report-4-printer");
    next();
    ASSERT_EQ(wizard->CurrentStep(), TAddWizardFrm::StepPage);
    EXPECT_EQ(part<TWizardNumberEdit>("LeftMargin")->Text(), "14");
    // One step is a tenth of a unit, and the result is written with two decimals: "14" turns into
    // "14.10".
    part<TWizardNumberEdit>("LeftMargin")->stepBy(1);
    EXPECT_EQ(part<TWizardNumberEdit>("LeftMargin")->Text(), "14.10");
    {
        // A default QLocale is a copy of the current default. German writes a decimal comma, so
        // the text must change to "14,10" while the value read back remains 14.1. The default
        // applies to the whole process and is put back before the block ends.
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::German));
        part<TWizardNumberEdit>("RightMargin")->stepBy(1);
        EXPECT_EQ(part<TWizardNumberEdit>("RightMargin")->Text(), "14,10");
        EXPECT_DOUBLE_EQ(part<TWizardNumberEdit>("RightMargin")->Value(), 14.1);
        QLocale::setDefault(saved);
    }
    // Set back to a text without a separator, so that it reads the same in either locale when
    // Finish converts it.
    part<TWizardNumberEdit>("RightMargin")->SetText("14");
    keep("report-5-page");
    next();
    ASSERT_EQ(wizard->CurrentStep(), TAddWizardFrm::StepProperties);
    EXPECT_EQ(part<TWZButton>("NextBtn")->text(), "&Finish");
    EXPECT_EQ(part<QPlainTextEdit>("DescrMemo")->toPlainText(), "Query based report for\nOrders");
    keep("report-6-properties");

    // A bad number stops Finish with the conversion error.
    QStringList errors;
    // Conversion errors go to this handler and not to the message prompts, so it is replaced by
    // one that collects them, and the previous one is put back after the click.
    const TControlErrorHandler previous = SetControlErrorHandler(
        [&errors](const QString &message) { errors << message; });
    // The margin belongs to the page step, which has already been left; the number is converted
    // when Finish is clicked on the last step. The save dialog must not have been asked by then.
    part<TWizardNumberEdit>("TopMargin")->SetText("abc");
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
    part<QListWidget>("FldList")->setCurrentRow(0);
    // Every click takes the highlighted field and moves the highlight on, so three clicks from row
    // 0 choose ID, CUSTOMER and CITY.
    click(part<TwzSoftButton>("RightBtn"));
    click(part<TwzSoftButton>("RightBtn"));
    click(part<TwzSoftButton>("RightBtn"));
    next();
    next();
    next();
    // The three clicks above lead to the page step. The margin goes from 14 to 14.1, a value that
    // is no default and can be recognised in the saved template.
    part<TWizardNumberEdit>("LeftMargin")->stepBy(1);
    next();
    part<QPlainTextEdit>("TitleMemo")->setPlainText("Orders of the year");

    // Cancelling the save dialog keeps the wizard open and writes nothing.
    next();
    // The dialog's answer is still empty and counts as cancelled, but what it was asked has been
    // kept.
    EXPECT_EQ(saveDialog.calls, 1);
    EXPECT_EQ(saveDialog.title, "Save Report Template");
    EXPECT_EQ(saveDialog.filter, "Dynamic report templates (*.dtt)|*.dtt|All files (*.*)|*.*");
    EXPECT_EQ(saveDialog.ext, "dtt");
    // Canonical paths are compared, so a trailing slash or a symbolic link in the temporary folder
    // makes no difference.
    EXPECT_EQ(QDir(saveDialog.folder).canonicalPath(), QDir(reports).canonicalPath());
    EXPECT_TRUE(wizard->isVisible());

    const QString file = reports + "/orders.dtt";
    saveDialog.answer = file;
    // The same wizard is finished a second time: a cancelled save must leave it able to go
    // through.
    next();
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    EXPECT_EQ(wizard->SavedFileName(), file);
    // Key values belong to reports stored in a database table; a template saved as a file has
    // none.
    EXPECT_TRUE(wizard->SavedKeyValues().isEmpty());
    EXPECT_EQ(MainSettings().LastAddWizardDBName, "Orders");
    EXPECT_EQ(MainSettings().LastAddWizardDBEngine, grwFireDAC);

    {
        // The file is read as plain bytes, independently of the report's own loader, to see that
        // the objects were written in the text format.
        QFile saved(file);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_TRUE(saved.readAll().contains("object DBText1: TWZDBText")) << "the objects are stored";
    }
    TWZReport loaded;
    loaded.LoadFromFile(file);
    EXPECT_TRUE(loaded.LastLoadingErrros().isEmpty()) << loaded.LastLoadingErrros().join('\n').toStdString();
    EXPECT_EQ(loaded.ReportOptions()->Format(), rfText);
    // Compared as float values, because 14.1 has no exact binary form.
    EXPECT_FLOAT_EQ(loaded.PageOptions()->LeftMarginMM(), 14.1f);
    EXPECT_EQ(loaded.DataOptions()->DatasetText(), "select * from orders");
    EXPECT_EQ(loaded.ReportOptions()->Description(), "Query based report for\nOrders");

    // The same objects as the generator makes for the same choices.
    TWZReport expected;
    // The second report needs the same data settings and the same open dataset, since the
    // generator works from them.
    expected.DataOptions()->Assign(wizard->NewReport()->DataOptions());
    expected.DataOptions()->SetDataset(wizard->DataSet());
    TStringList fields;
    fields.FromStringList({"ID", "CUSTOMER", "CITY"});
    // The arguments repeat what this wizard was told: the three fields, the title, and the choices
    // left at their initial state. If one of those initial choices changes, this call has to
    // change with it.
    GenerateReportObjects(false, &fields, "Orders of the year", 0, 0, true, false, false, false, false, false, true,
                          expected);
    // The template read from the file and the report still held by the wizard must give the same
    // text, so nothing is lost in saving and loading.
    EXPECT_EQ(loaded.AsText().toStdString(), wizard->NewReport()->AsText().toStdString());
    // Two empty layouts would also be equal, so this check gives the comparison after it a
    // meaning.
    EXPECT_FALSE(layoutOf(expected).isEmpty());
    EXPECT_EQ(layoutOf(*wizard->NewReport()).join('\n').toStdString(), layoutOf(expected).join('\n').toStdString());
    // The dataset belongs to the wizard and is taken away before this report is destroyed.
    expected.DataOptions()->SetDataset(nullptr);
    Q_UNUSED(before);
}

// The template the wizard saves formats over the table and exports to PDF,
// read back by pdftotext.
class AddWizardInterop : public AddWizardGui {};

TEST_F(AddWizardInterop, TheSavedTemplateFormatsAndExportsToPdf)
{
    open();
    // Limiting the query to 60 orders keeps the report short, and makes order 60 the last row: 60
    // % 7 is 4, hence the City 4 looked for below.
    toFields("select * from orders where ID <= 60");
    part<QListWidget>("FldList")->setCurrentRow(0);
    click(part<TwzSoftButton>("RightBtn"));
    click(part<TwzSoftButton>("RightBtn"));
    click(part<TwzSoftButton>("RightBtn"));
    // Four clicks lead from the fields over objects, printer and page to the properties, so the
    // one after the title is Finish.
    for (int i = 0; i < 4; ++i)
        next();
    part<QPlainTextEdit>("TitleMemo")->setPlainText("Orders of the year");
    const QString file = reports + "/orders.dtt";
    saveDialog.answer = file;
    next();
    ASSERT_EQ(wizard->result(), QDialog::Accepted);

    // A separate report is filled from the file, so what is formatted is what was stored and not
    // the wizard's own object.
    TWZReport loaded;
    loaded.LoadFromFile(file);
    QString text;
    // A failed ASSERT inside pdfText leaves only that function; the wrapper makes it stop the test
    // too.
    ASSERT_NO_FATAL_FAILURE(pdfText(loaded, "orders.pdf", {"-layout"}, text));
    EXPECT_TRUE(text.contains("Orders of the year")) << text.toStdString();
    // With -layout the columns are padded by varying numbers of spaces, so the patterns accept one
    // or more.
    EXPECT_TRUE(text.contains(QRegularExpression("ID +CUSTOMER +CITY"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("60 +Customer 60 +City 4"))) << text.toStdString();
}

// The printers of a scheduler of the test's own, their bins and papers.
class AddWizardPrinters : public AddWizardGui {
protected:
    // The process-wide printer must not outlive the private scheduler.
    void TearDown() override
    {
        // The window and the wizard go first, so neither is still there when the printer back end
        // is exchanged.
        AddWizardGui::TearDown();
        SetPrinterBackend(std::make_unique<FakePrinterBackend>());
    }
};

TEST_F(AddWizardPrinters, TheQueuesTheirBinsAndPapers)
{
    TABULIX_REQUIRE_PRIVATE_CUPS(cups);
    // The queues print into files inside the scheduler's own folder, so no real device is
    // involved.
    const QString device = QStringLiteral("file://") + cups.folder();
    ASSERT_TRUE(
        cups.addQueue("TabulixPlain", fixturePath("app/printers/tabulix-plain.ppd"), device + "/plain.out", false));
    ASSERT_TRUE(cups.addA4Queue("TabulixPdf", device + "/pdf.out"));
    // This must come before open(), since the printer and paper lists are examined as soon as the
    // wizard is built, and both queues must exist by then.
    SetPrinterBackend(nullptr);
    open();
    QStringList printers;
    for (int i = 0; i < part<TWZCombobox>("PrinterCombo")->count(); ++i)
        printers << part<TWZCombobox>("PrinterCombo")->itemText(i);
    EXPECT_TRUE(printers.contains("TabulixPdf")) << printers.join(',').toStdString();
    EXPECT_TRUE(printers.contains("TabulixPlain"));
    // The entry for the default printer stays at the end however many queues there are.
    EXPECT_EQ(printers.last(), "Default printer");
    EXPECT_EQ(part<TWZCombobox>("PrinterCombo")->currentText(), "TabulixPdf");
    QStringList papers;
    for (int i = 0; i < part<TWZCombobox>("PaperCombo")->count(); ++i)
        papers << part<TWZCombobox>("PaperCombo")->itemText(i);
    EXPECT_TRUE(papers.contains("A4  (210x297 mm)")) << papers.join(',').toStdString();
    EXPECT_EQ(part<TWZCombobox>("PaperCombo")->currentIndex(), -1) << "no paper is chosen at first";
    EXPECT_GE(part<TWZCombobox>("BinCombo")->count(), 3);
    // The lists have been examined without leaving the first step; the rest only leads to the
    // printer page for the picture.
    toFields();
    click(part<TwzSoftButton>("AllBtn"));
    next();
    next();
    keep("report-4-printer-queues");
}

TEST_F(AddWizardGui, CancelWritesNothingAndChangesNoSetting)
{
    // The old value 3 differs from the 5 chosen later, so a setting written before Finish would be
    // noticed.
    MainSettings().DefaultCharset = 3;
    open();
    toFields();
    click(part<TwzSoftButton>("AllBtn"));
    for (int i = 0; i < 4; ++i)
        next();
    part<TWZCombobox>("CharsetCombo")->setCurrentIndex(5);
    QTest::mouseClick(part<TWZButton>("CancelBtn"), Qt::LeftButton);
    EXPECT_EQ(wizard->result(), QDialog::Rejected);
    EXPECT_EQ(MainSettings().DefaultCharset, 3);
    EXPECT_TRUE(MainSettings().LastAddWizardDBName.isEmpty());
    // The one file is the template made in SetUp; anything the wizard had written would appear
    // beside it.
    EXPECT_EQ(QDir(reports).entryList(QDir::Files), QStringList{"existing.dtt"});
}

TEST_F(AddWizardGui, FinishIntoADatabaseRepository)
{
    const QString store = home.path("store.sqlite");
    ASSERT_TRUE(createSQLiteTable(store, "CREATE TABLE reports (ID INTEGER PRIMARY KEY, NAME VARCHAR(40), "
                                         "REPORT BLOB)"));
    // The row takes the primary key 1, so a report saved with ID=1 is refused by the database.
    sqliteLines(store, "INSERT INTO reports VALUES (1, 'taken', NULL);");
    // Makes the table a report repository with ID as its key field. Setting it as current before
    // open() is what leads Finish to ask for key values instead of a file name.
    addStoredRepository(*form->DBConnectionInfoList(), *form->ReportRepositoryList(), store, "ID");
    ASSERT_TRUE(form->SetRepository("Stored"));
    open();
    toFields();
    click(part<TwzSoftButton>("AllBtn"));
    for (int i = 0; i < 4; ++i)
        next();
    // Two answers are prepared: the first collides with the row already there, and the second is
    // free and has a name with a separator and quotes to try the quoting.
    keyAnswers << QStringList{"ID=1", "NAME=first"} << QStringList{"ID=2", "NAME=a;b \"c\""};
    next();
    ASSERT_EQ(keyCalls.size(), 2);
    EXPECT_EQ(keyCalls[1], "ID=1|NAME=first") << "asked again with the values kept";
    // The single message is the one for the refused first attempt; the wizard then asks again by
    // itself, without another click.
    EXPECT_EQ(messages().size(), 1);
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    // The first line needs no quoting. The second contains a semicolon and quotes, so it is
    // enclosed in quotes and each quote inside is doubled.
    EXPECT_EQ(wizard->SavedKeyValues(), "ID=2;\"NAME=a;b \"\"c\"\"\"");
    EXPECT_EQ(saveDialog.calls, 0);
    // Row 1 still has its NULL report, which sqlite3 prints as nothing after the last bar. Row 2
    // holds the new template, and the 1 says that it is longer than 100 bytes.
    EXPECT_EQ(sqliteLines(store, "select ID, NAME, length(REPORT) > 100 from reports order by ID"),
              (QStringList{"1|taken|", "2|a;b \"c\"|1"}));
}

// The function is static and works on plain strings, so no window or database has to be built for
// it.
TEST(AddWizardKeys, KeyValuesAreQuotedWhenTheyHoldSeparatorsOrQuotes)
{
    // Lines are joined by semicolons. A semicolon inside a line, as in "A=1;2", forces quotes
    // around that whole line, and so does a quote, which is doubled as well; the equals sign does
    // not.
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
    EXPECT_TRUE(part<QRadioButton>("RBtnFolder")->isChecked());
    EXPECT_FALSE(part<QTabWidget>("Steps")->isTabVisible(TAddWizardFrm::StepFields));
    EXPECT_FALSE(part<TWZCombobox>("DSCombo")->isEnabled());
    keep("repository-1-folder");

    // The folder was not created, so Next must name it in the message and stay.
    part<QLineEdit>("FolderEdit")->setText(home.path("missing"));
    next();
    EXPECT_EQ(messages(), QStringList{"Folder " + home.path("missing") + " does not exist."});

    const QString folder = home.path("Monthly");
    QDir().mkpath(folder);
    // The trailing slash tests the proposed name: it must still be the last folder's name, not an
    // empty one. The result at the end has the slash as well.
    part<QLineEdit>("FolderEdit")->setText(folder + "/");
    next();
    ASSERT_EQ(wizard->CurrentStep(), TAddWizardFrm::StepReposName);
    EXPECT_EQ(part<QLineEdit>("ReposNameEdit")->text(), "Monthly");
    EXPECT_EQ(part<TWZButton>("NextBtn")->text(), "&Finish");
    keep("repository-2-name");

    // A name the user has typed must survive going back and on again, and not be replaced by the
    // proposal.
    part<QLineEdit>("ReposNameEdit")->setText("Typed");
    back();
    EXPECT_EQ(wizard->CurrentStep(), 0);
    next();
    EXPECT_EQ(part<QLineEdit>("ReposNameEdit")->text(), "Typed");

    // Spaces alone count as no name at all.
    part<QLineEdit>("ReposNameEdit")->setText("  ");
    next();
    EXPECT_EQ(messages(), QStringList{"Name required."});
    // SetUp opened the folder repository under this name, so it is already taken.
    part<QLineEdit>("ReposNameEdit")->setText("Reports");
    next();
    EXPECT_EQ(messages(), QStringList{"A repository 'Reports' already exists."});
    // The spaces around the name are cut off in the result. Help is asked for in between to see
    // its topic and that the wizard can still be finished afterwards.
    part<QLineEdit>("ReposNameEdit")->setText(" Monthly ");
    QTest::mouseClick(part<TWZButton>("HelpBtn"), Qt::LeftButton);
    EXPECT_EQ(help.topics, QStringList{"report-repositories"});
    next();
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    EXPECT_EQ(wizard->ResultName(), "Monthly");
    EXPECT_EQ(wizard->ResultDBInterface(), grwFileSystem);
    EXPECT_EQ(wizard->ResultFolder(), folder + "/");
    // The last three results describe a dataset, which a folder does not have: the type keeps this
    // value, and the text and the key fields stay empty.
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
    clickIndicator(part<QRadioButton>("RBtnDatabase"));
    // The fields step is hidden for a folder and returns with the choice of a database, because a
    // report column and key columns have to be chosen there.
    EXPECT_TRUE(part<QTabWidget>("Steps")->isTabVisible(TAddWizardFrm::StepFields));
    EXPECT_FALSE(part<QLineEdit>("FolderEdit")->isEnabled());
    choose("Store");
    // The host answers the parameter with MINID=990. The table has no rows at all, and the step
    // must go on nevertheless, since only the columns matter here.
    part<TSQLEdit>("Memo")->setText("select * from reports where ID >= :MINID");
    form->paramsOk = true;
    keep("repository-1-database");
    next();
    ASSERT_EQ(wizard->CurrentStep(), TAddWizardFrm::StepFields) << messages().join('\n').toStdString();
    EXPECT_EQ(part<TWZCombobox>("CmbReportField")->count(), 3);
    EXPECT_FALSE(part<QCheckBox>("BlankBox")->isVisible());
    EXPECT_TRUE(part<QLabel>("LblDest")->text().startsWith("Key fields:\n"));

    // ID becomes the key field. Next waits for both a key field and a report field, so it is still
    // off afterwards.
    part<QListWidget>("FldList")->setCurrentRow(0);
    click(part<TwzSoftButton>("RightBtn"));
    EXPECT_FALSE(part<TWZButton>("NextBtn")->isEnabled()) << "no report field yet";
    // Character columns are wide strings here: refused whatever their size.
    part<TWZCombobox>("CmbReportField")->setCurrentIndex(1);
    EXPECT_TRUE(part<TWZButton>("NextBtn")->isEnabled());
    keep("repository-2-fields");
    next();
    EXPECT_EQ(messages(), QStringList{"Incorrect field type."});
    // Index 0 is the INTEGER column ID, which cannot hold a template either.
    part<TWZCombobox>("CmbReportField")->setCurrentIndex(0);
    next();
    EXPECT_EQ(messages(), QStringList{"Incorrect field type."});
    part<TWZCombobox>("CmbReportField")->setCurrentIndex(2);
    // REPORT is put among the key fields although it is the report field. Row 0 is highlighted
    // before Next, so that the highlight moving to row 1, the offending field, can be seen.
    part<QListWidget>("FldList")->setCurrentRow(2);
    click(part<TwzSoftButton>("RightBtn"));
    part<QListWidget>("DestFldList")->setCurrentRow(0);
    next();
    EXPECT_EQ(messages(), QStringList{"The field containing reports must not be present in key fields."});
    EXPECT_EQ(part<QListWidget>("DestFldList")->currentRow(), 1);
    // The wizard has just highlighted the wrong field, so Left removes exactly that one and leaves
    // ID.
    click(part<TwzSoftButton>("LeftBtn"));
    next();
    ASSERT_EQ(wizard->CurrentStep(), TAddWizardFrm::StepReposName);
    // The proposal is made of the database's name, the table in the query and the report field.
    EXPECT_EQ(part<QLineEdit>("ReposNameEdit")->text(), "Store reports.REPORT");
    keep("repository-3-name");
    next();
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    EXPECT_EQ(wizard->ResultDBInterface(), grwFireDAC);
    EXPECT_EQ(wizard->ResultDatasetType(), rdstQuery);
    EXPECT_EQ(wizard->ResultKeyFieldNames(), "ID");
    EXPECT_EQ(part<TWZCombobox>("CmbReportField")->currentText(), "REPORT");

    // A table choice returns the table although the editor holds a query.
    part<QRadioButton>("RBtnTable")->setChecked(true);
    part<TWZCombobox>("CmbTableName")->setEditText("reports");
    EXPECT_EQ(wizard->ResultDatasetType(), rdstTable);
    EXPECT_EQ(wizard->ResultDatasetText(), "reports");
}

TEST_F(AddWizardGui, TheLastDatabaseIsChosenAndADroppedFileLoads)
{
    // The remembered name has to be set before open(), because it is used while the wizard is
    // being built.
    MainSettings().LastAddWizardDBName = "Orders";
    open();
    EXPECT_EQ(part<TWZCombobox>("DSCombo")->currentText(), "Orders");
    EXPECT_EQ(wizard->ChosenDatabase()->Name(), "Orders") << "applied as if chosen";

    const QString sql = home.path("query.sql");
    {
        QFile file(sql);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("select ID from orders");
    }
    QMimeData data;
    // Two files are dropped at once and only the first is loaded. The second does not exist, and
    // the absence of a message shows that it was not tried.
    data.setUrls({QUrl::fromLocalFile(sql), QUrl::fromLocalFile(home.path("other.sql"))});
    // A real drop is preceded by an enter event, so both are sent in that order. They go to the
    // viewport, which is where an editor with scroll bars receives them.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(part<TSQLEdit>("Memo")->viewport(), &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(part<TSQLEdit>("Memo")->viewport(), &drop);
    EXPECT_EQ(part<TSQLEdit>("Memo")->text(), "select ID from orders");
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(AddWizardGui, TheWindowsCommandsRunTheWizard)
{
    const QString folder = home.path("Monthly");
    QDir().mkpath(folder);
    form->show();
    // Shows that the script ran; without it a command that opens no wizard would pass unnoticed.
    bool registered = false;
    whenShown<TAddWizardFrm>([&](TAddWizardFrm *shown) {
        registered = true;
        EXPECT_EQ(shown->windowTitle(), "Register Repository");
        // While the window runs the wizard, its controller gives access to the wizard's editor.
        // After the wizard has closed this access must be null again, as is checked at the end.
        EXPECT_EQ(form->Wizard().Memo(), namedPart<TSQLEdit>(*shown, "Memo"));
        EXPECT_TRUE(form->Wizard().Showing());
        namedPart<QLineEdit>(*shown, "FolderEdit")->setText(folder);
        // The first click accepts the folder and proposes its name, and the second finishes with
        // that name.
        QTest::mouseClick(namedPart<TWZButton>(*shown, "NextBtn"), Qt::LeftButton);
        QTest::mouseClick(namedPart<TWZButton>(*shown, "NextBtn"), Qt::LeftButton);
    });
    tabulix::test::clickCommand(*form, TForm1::TCommand::NDir);
    EXPECT_TRUE(registered);
    EXPECT_FALSE(form->Wizard().Showing());
    EXPECT_EQ(form->RepositoryName(), "Monthly");
    EXPECT_EQ(QDir(form->RepositoryFolder()).canonicalPath(), QDir(folder).canonicalPath());
    // The folder's entry among the databases bears the repository's name.
    const TDBConnectionInfoList *databases = form->DBConnectionInfoList();
    const int entry = databases->IndexOfName("Monthly");
    ASSERT_GE(entry, 0);
    EXPECT_EQ(databases->GetItem(entry)->DBInterface(), grwFileSystem);
    // No entry may bear a name beginning with "Db": the folder is listed under the name given in
    // the wizard.
    for (int i = 0; i < databases->Count(); ++i)
        EXPECT_FALSE(databases->GetItem(i)->Name().startsWith("Db")) << databases->GetItem(i)->Name().toStdString();

    // New, cancelled: nothing is made and the window goes on.
    bool ran = false;
    whenShown<TAddWizardFrm>([&ran](TAddWizardFrm *shown) {
        ran = true;
        EXPECT_EQ(shown->windowTitle(), "New report template");
        QTest::mouseClick(namedPart<TWZButton>(*shown, "CancelBtn"), Qt::LeftButton);
    });
    tabulix::test::clickCommand(*form, TForm1::TCommand::NNew);
    EXPECT_TRUE(ran);
    EXPECT_EQ(form->Wizard().Memo(), nullptr);
    // The repository registered above is the current one now, so a report written in spite of
    // Cancel would be in this folder.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
}

// Registering a folder through Repository ▸ Open / Register, or going
// back to the one before, is no edit: on whichever design tab the user
// stands, the status bar does not say Modified afterwards and the report
// loaded is unmodified.
TEST_F(AddWizardGui, OpeningOrRegisteringARepositoryIsNoEdit)
{
    // Each folder gets a template with data settings, so opening the repository gives the window
    // something to load into its design pages.
    for (const char *name : {"Monthly", "Weekly", "Daily"}) {
        QDir().mkpath(home.path(name));
        TWZReport report;
        report.ReportOptions()->SetDescription(name);
        report.DataOptions()->SetDataSourceType(rdstDB);
        report.DataOptions()->SetDatasetType(rdstQuery);
        report.DataOptions()->SetDatasetText("select 1");
        report.SaveToFile(home.path(name) + "/report.dtt");
    }
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QTabBar *tabs = form->DesignPages;
    // The cases form one walk and depend on each other. Back returns to the repository open before
    // the current one: after Monthly and Weekly it gives Monthly, after Daily it gives Monthly
    // again, and once more it gives Reports from SetUp.
    const struct {
        int tab;
        const char *registered; // nullptr: Repository ▸ Back
        const char *repository;
    } cases[] = {
        {0, "Monthly", "Monthly"}, {1, "Weekly", "Weekly"}, {2, nullptr, "Monthly"},
        {2, "Daily", "Daily"},     {0, nullptr, "Monthly"}, {1, nullptr, "Reports"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.tab) + " " + c.repository);
        // The tab is chosen before the repository changes, since the page in front is the one
        // whose controls react to the newly loaded report.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(c.tab).center());
        QCoreApplication::processEvents();
        ASSERT_EQ(tabs->currentIndex(), c.tab);
        if (c.registered) {
            whenShown<TAddWizardFrm>([&](TAddWizardFrm *shown) {
                namedPart<QLineEdit>(*shown, "FolderEdit")->setText(home.path(c.registered));
                QTest::mouseClick(namedPart<TWZButton>(*shown, "NextBtn"), Qt::LeftButton);
                QTest::mouseClick(namedPart<TWZButton>(*shown, "NextBtn"), Qt::LeftButton);
                // If a step was refused, the reason is reported and the wizard cancelled, because
                // the command below returns only when it has closed.
                if (shown->isVisible()) {
                    ADD_FAILURE() << promptMessages().join('\n').toStdString();
                    QTest::mouseClick(namedPart<TWZButton>(*shown, "CancelBtn"), Qt::LeftButton);
                }
            });
            tabulix::test::clickCommand(*form, TForm1::TCommand::NDir);
        } else {
            tabulix::test::clickCommand(*form, TForm1::TCommand::NBack);
        }
        // Changes that are applied later through the event queue must have arrived before the
        // Modified state is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(form->RepositoryName(), c.repository);
        EXPECT_EQ(form->StatusPanels[3]->text(), "");
        EXPECT_FALSE(form->Report()->Modified());
    }
    keepArtefact(grabImage(form.get()), "app/main", "repository-opened-not-modified");
}

// A new user's first report: in an empty folder repository just
// registered, the list's New button is there, runs the wizard of a new
// report, and its result opens in the report builder.
TEST_F(AddWizardGui, TheNewButtonMakesAReportInAnEmptyRepositoryAndOpensIt)
{
    const QString fresh = home.path("Fresh");
    QDir().mkpath(fresh);
    // Makes the new, empty folder the current repository before the window is first shown, so the
    // list starts without a single report.
    form->ChangeDir(fresh, "Fresh", QString());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QAction *command = form->Command(TForm1::TCommand::NNew);
    auto *button = form->findChild<TwzSoftButton *>("AddBtn");
    ASSERT_TRUE(command && button);
    EXPECT_TRUE(command->isEnabled());
    EXPECT_TRUE(button->isEnabled());

    // The names of the registered databases, to see what a save registers.
    const auto databaseNames = [this] {
        QStringList names;
        for (int i = 0; i < form->DBConnectionInfoList()->Count(); ++i)
            names << form->DBConnectionInfoList()->GetItem(i)->Name();
        return names;
    };
    // Taken once before both cases. The counts expected in the second case still fit, because the
    // first one adds nothing.
    const QStringList databasesBefore = databaseNames();
    const int repositoriesBefore = form->ReportRepositoryList()->Count();

    // Saved into the repository's folder, then into a folder new to the
    // list: that one is registered under its own name, and nothing else.
    const struct {
        // Saving into the folder already open must register nothing. Saving into another one adds
        // one database entry and one repository, both named after that folder.
        QString file;
        const char *repository;
        QStringList addedDatabases;
        int addedRepositories;
    } cases[] = {
        {fresh + "/orders.dtt", "Fresh", {}, 0},
        {home.path("Elsewhere") + "/orders.dtt", "Elsewhere", {"Elsewhere"}, 1},
    };
    // The folder exists on disk but is not registered, so a missing folder cannot be what makes
    // the second case differ.
    QDir().mkpath(home.path("Elsewhere"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.repository);
        const QString &file = c.file;
        ScopedFileRequestHandler saving([&](const FileRequest &request) -> std::optional<QString> {
            // The kind is checked as well, since a request to open a file would be answered with
            // the same name.
            EXPECT_EQ(request.kind, FileRequest::Save);
            return file;
        });
        QString mode;
        whenShown<TAddWizardFrm>([&](TAddWizardFrm *shown) {
            mode = shown->windowTitle();
            pickRow(namedPart<TWZCombobox>(*shown, "DSCombo"), "Orders");
            namedPart<TSQLEdit>(*shown, "Memo")->setText("select * from orders");
            QTest::mouseClick(namedPart<TWZButton>(*shown, "NextBtn"), Qt::LeftButton);
            ASSERT_EQ(shown->CurrentStep(), TAddWizardFrm::StepFields) << promptMessages().join('\n').toStdString();
            // Two clicks from row 0 take ID and CUSTOMER.
            namedPart<QListWidget>(*shown, "FldList")->setCurrentRow(0);
            tabulix::test::clickTool(*shown, "RightBtn");
            tabulix::test::clickTool(*shown, "RightBtn");
            // Objects, printer, page, properties, then Finish.
            for (int step = 0; step < 5 && shown->isVisible(); ++step)
                QTest::mouseClick(namedPart<TWZButton>(*shown, "NextBtn"), Qt::LeftButton);
            EXPECT_FALSE(shown->isVisible());
        });
        // The click on New does not return until the wizard and the designer are finished with, so
        // the designer's template is reported by the helper that closes it.
        const QString designed = closeTheDesignerAfter(
            [button] { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, 8)); });

        EXPECT_EQ(mode, "New report template");
        ASSERT_TRUE(QFileInfo(file).isFile()) << promptMessages().join('\n').toStdString();
        EXPECT_EQ(QFileInfo(designed).canonicalFilePath(), QFileInfo(file).canonicalFilePath());
        EXPECT_EQ(form->RepositoryName(), c.repository);
        EXPECT_TRUE(form->windowTitle().contains(c.repository)) << form->windowTitle().toStdString();
        // The window must have moved to the folder of the saved report and selected the report
        // there.
        EXPECT_EQ(form->GetRepFileName(form->SelectedRow()), "orders.dtt");
        EXPECT_EQ(form->ReportRepositoryList()->Count(), repositoriesBefore + c.addedRepositories);
        QStringList expected = databasesBefore + c.addedDatabases;
        QStringList names = databaseNames();
        // Only the set of names matters, not the order in which the window lists them.
        expected.sort();
        names.sort();
        EXPECT_EQ(names, expected);
        TWZReport loaded;
        loaded.LoadFromFile(file);
        EXPECT_TRUE(loaded.LastLoadingErrros().isEmpty());
        EXPECT_EQ(loaded.DataOptions()->DatasetText(), "select * from orders");
    }
}

// The first preview of a new report, asked for in the designer that the
// wizard opened, shows the formatted report on the Preview page, not the
// template's text.
TEST_F(AddWizardGui, TheFirstPreviewFromTheDesignerOfANewReportShowsTheReport)
{
    // The preview is to appear on a page of the main window, which is what the checks at the end
    // look at.
    form->Settings.IntegratedPreview = true;
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const QString file = reports + "/new-orders.dtt";
    ScopedFileRequestHandler saving([&](const FileRequest &) -> std::optional<QString> { return file; });
    whenShown<TAddWizardFrm>([&](TAddWizardFrm *shown) {
        pickRow(namedPart<TWZCombobox>(*shown, "DSCombo"), "Orders");
        namedPart<TSQLEdit>(*shown, "Memo")->setText("select ID, CUSTOMER from orders where ID <= 30");
        QTest::mouseClick(namedPart<TWZButton>(*shown, "NextBtn"), Qt::LeftButton);
        ASSERT_EQ(shown->CurrentStep(), TAddWizardFrm::StepFields) << promptMessages().join('\n').toStdString();
        tabulix::test::clickTool(*shown, "AllBtn");
        // Five clicks lead from the fields over objects, printer, page and properties to Finish;
        // the loop ends early if the wizard closes sooner.
        for (int step = 0; step < 5 && shown->isVisible(); ++step)
            QTest::mouseClick(namedPart<TWZButton>(*shown, "NextBtn"), Qt::LeftButton);
        EXPECT_FALSE(shown->isVisible());
    });
    // Ctrl+P in the designer once it shows.
    bool previewed = false;
    inTheDesignerAfter([this] { pressCtrlN(); },
                       [&](TRepFrm *designer) {
                           // The script starts as soon as the designer is visible, so events still
                           // waiting from its opening are handled before it gets a key.
                           QCoreApplication::processEvents();
                           designer->ReportDesignerBox->setFocus();
                           QTest::keyClick(designer->ReportDesignerBox->viewport(), Qt::Key_P, Qt::ControlModifier);
                           // Asking for the preview leaves the designer, so its disappearance
                           // shows that the key was taken. The helper then finds it hidden and
                           // does not close it again.
                           previewed = !designer->isVisible();
                       });
    ASSERT_TRUE(QFileInfo(file).isFile()) << promptMessages().join('\n').toStdString();
    ASSERT_TRUE(previewed) << promptMessages().join('\n').toStdString();
    // The designer has closed and the main window still has to show its new page before the
    // picture is taken.
    QCoreApplication::processEvents();
    keepArtefact(grabImage(form.get()), "AddWizard", "first-preview-from-designer");
    EXPECT_EQ(form->Pages->currentWidget(), form->PreviewSheet);
    EXPECT_TRUE(form->PreviewWindowExists());
    EXPECT_EQ(promptMessages(), QStringList());
}

// A new user's wizard from Ctrl+N: it starts on the window's database,
// Return on the fields goes on instead of losing the query, and the user
// reads words, not the program's internal names; the document title is
// the report's name.
TEST_F(AddWizardGui, CtrlNStartsOnTheWindowsDatabaseAndReturnGoesOn)
{
    TConnectionAttrs archive;
    archive.Initialize(grwFireDAC, ddSQLite, dntFile);
    // A second database is needed to tell the window's database from the first in the list. It
    // gets the same tables under another file name.
    archive.SetParamValue(cprName, "Archive");
    archive.SetParamValue(cprDatabase, makeOrders(home.path("archive.sqlite")));
    form->DBConnectionInfoList()->Add(archive);
    // The window's list of databases is refreshed after the addition, so that both entries are in
    // it.
    form->DataPanel().UpdateMRUDBList();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // The window works on a report of Orders, which does not lead the lists.
    {
        // Selecting a report of Orders makes Orders the window's current database. The file is
        // written behind the window's back, so the list is reloaded with F5 below before the row
        // is looked for.
        TWZReport report;
        report.DataOptions()->SetDataSourceType(rdstDB);
        report.DataOptions()->SetDatasetType(rdstQuery);
        report.DataOptions()->SetDatasetText("select 1");
        TConnectionAttrs *attrs = report.DataOptions()->ConnectionAttrs();
        attrs->Initialize(grwFireDAC, ddSQLite, dntFile);
        attrs->SetParamValue(cprName, "Orders");
        attrs->SetParamValue(cprDatabase, orders);
        report.SaveToFile(reports + "/by city.dtt");
    }
    form->Grid->setFocus();
    QTest::keyClick(form->Grid, Qt::Key_F5);
    // Row 0 holds the headings, so the search starts at 1.
    for (int row = 1; row < form->Grid->RowCount(); ++row)
        if (form->Grid->Cells(1, row).startsWith("by city"))
            QTest::mouseClick(form->Grid->viewport(), Qt::LeftButton, {}, form->Grid->CellRect(1, row).center());
    TWZCombobox *windowCombo = form->DataPanel().Controls().DSCombo;
    // A precondition: if Orders led the list, a wizard that simply starts on the first entry would
    // pass as well.
    ASSERT_NE(windowCombo->itemText(0), "Orders");
    ASSERT_EQ(windowCombo->currentText(), "Orders");

    const QString file = reports + "/Sales by city.dtt";
    ScopedFileRequestHandler saving([&](const FileRequest &) -> std::optional<QString> { return file; });
    bool ran = false;
    whenShown<TAddWizardFrm>([&](TAddWizardFrm *shown) {
        ran = true;
        // A failed step never leaves the modal wizard waiting.
        const auto close = qScopeGuard([shown] {
            if (shown->isVisible())
                clickButton(namedPart<TWZButton>(*shown, "CancelBtn"));
        });
        auto *combo = namedPart<TWZCombobox>(*shown, "DSCombo");
        EXPECT_EQ(combo->currentText(), "Orders");
        EXPECT_EQ(shown->ChosenDatabase()->Name(), "Orders") << "applied as if chosen";
        EXPECT_EQ(namedPart<QLabel>(*shown, "LblInterface")->text(), "Interface: FD");
        EXPECT_EQ(namedPart<QLabel>(*shown, "LblDriver")->text(), "Driver: SQLite");
        auto *nextBtn = namedPart<TWZButton>(*shown, "NextBtn");
        auto *cancelBtn = namedPart<TWZButton>(*shown, "CancelBtn");
        EXPECT_TRUE(nextBtn->isDefault());
        EXPECT_FALSE(cancelBtn->isDefault());
        keepArtefact(grabImage(shown), "AddWizard", "ctrl-n-database");
        // The database box hints its database as the window's box does.
        const QPoint at = combo->rect().center();
        // A tooltip event needs the position both in the box and on the screen. Sending it
        // directly avoids waiting for the mouse to rest.
        QHelpEvent over(QEvent::ToolTip, at, combo->mapToGlobal(at));
        QApplication::sendEvent(combo, &over);
        TwzHintPropertyList *hint = form->DatabaseHint();
        ASSERT_NE(hint, nullptr);
        EXPECT_TRUE(hint->isVisible());
        EXPECT_TRUE(hint->HintText().contains("Database: " + orders)) << hint->HintText().toStdString();
        // Hidden again so that it does not lie over the controls clicked next.
        hint->hide();

        namedPart<TSQLEdit>(*shown, "Memo")->setText("select CITY, AMOUNT from orders");
        QTest::mouseClick(nextBtn, Qt::LeftButton);
        ASSERT_EQ(shown->CurrentStep(), TAddWizardFrm::StepFields) << promptMessages().join('\n').toStdString();
        namedPart<QListWidget>(*shown, "FldList")->setCurrentRow(0);
        // The query has two columns, so two clicks from row 0 take both, CITY and AMOUNT.
        tabulix::test::clickTool(*shown, "RightBtn");
        tabulix::test::clickTool(*shown, "RightBtn");
        auto *chosen = namedPart<QListWidget>(*shown, "DestFldList");
        ASSERT_EQ(chosen->count(), 2);
        // Return where no field moves presses Next, never Cancel.
        chosen->setFocus();
        // The chosen list has the focus and a row, so Return could have been used up by the list.
        // It must act as Next and lead to the objects step.
        chosen->setCurrentRow(0);
        EXPECT_FALSE(cancelBtn->isDefault());
        QTest::keyClick(chosen, Qt::Key_Return);
        ASSERT_TRUE(shown->isVisible()) << "the wizard is not lost";
        EXPECT_EQ(shown->CurrentStep(), TAddWizardFrm::StepSchema);

        QTest::mouseClick(nextBtn, Qt::LeftButton);
        ASSERT_EQ(shown->CurrentStep(), TAddWizardFrm::StepPrinter);
        auto *duplex = namedPart<TWZCombobox>(*shown, "DuplexCombo");
        QStringList duplexTexts;
        for (int i = 0; i < duplex->count(); ++i)
            duplexTexts << duplex->itemText(i);
        EXPECT_EQ(duplexTexts, QStringList({"None", "Simplex", "Horizontal", "Vertical"}));
        // Two clicks lead from the printer over the page to the properties.
        QTest::mouseClick(nextBtn, Qt::LeftButton);
        QTest::mouseClick(nextBtn, Qt::LeftButton);
        ASSERT_EQ(shown->CurrentStep(), TAddWizardFrm::StepProperties);
        auto *format = namedPart<TWZCombobox>(*shown, "FormatCombo");
        EXPECT_EQ(format->currentText(), "Text");
        EXPECT_EQ(format->itemText(1), "Binary");
        // The title is left empty here; in the saved report it has become the file's name without
        // folder and extension, "Sales by city".
        EXPECT_TRUE(namedPart<QLineEdit>(*shown, "DocTitleEdit")->text().isEmpty());
        keepArtefact(grabImage(shown), "AddWizard", "ctrl-n-properties");
        QTest::mouseClick(nextBtn, Qt::LeftButton);
        EXPECT_FALSE(shown->isVisible());
    });
    // The wizard's script runs inside this call, and the designer that follows is closed by the
    // helper.
    closeTheDesignerAfter([this] { pressCtrlN(); });
    ASSERT_TRUE(ran);
    ASSERT_TRUE(QFileInfo(file).isFile()) << promptMessages().join('\n').toStdString();
    TWZReport loaded;
    loaded.LoadFromFile(file);
    EXPECT_EQ(loaded.ReportOptions()->DocumentTitle(), "Sales by city");
    EXPECT_EQ(loaded.ReportOptions()->Format(), rfText);
    EXPECT_EQ(loaded.ReportOptions()->DuplexMode(), dpmNone);
}

// The designer that opens after the wizard's save shows its first topic on
// its own. On a desktop whose browser dies (a signal ends it, the shell
// reports the signal and the opener gives up), that unasked page brings
// no message; F1, which asks for help, tells the failure in words, without
// the signal.
TEST_F(AddWizardGui, TheFirstDesignerTopicBringsNoMessageAndF1TellsAFailureInWords)
{
    const QString bin = home.path("bin");
    QDir().mkpath(bin);
    const QString asked = bin + "/asked";
    {
        QFile opener(bin + "/xdg-open");
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        // The script notes its argument and then starts a second shell that ends itself with a
        // TRAP signal. The single quotes leave $$ to that inner shell, so it is its own process
        // that gets the signal and the outer one lives on to report it and exit with 4.
        opener.write("#!/bin/sh\necho \"$1\" >> '" + QFile::encodeName(asked)
                     + "'\n/bin/sh -c 'kill -TRAP $$'\nexit 4\n");
        // Closing writes out what is still buffered, so the script is complete before anything can
        // run it.
        opener.close();
        opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const QByteArray savedPath = qgetenv("PATH");
    // The folder goes to the front of PATH, so this xdg-open is found before one that is installed
    // on the machine.
    qputenv("PATH", (bin + QLatin1Char(':') + QString::fromLocal8Bit(savedPath)).toLocal8Bit());
    InstallDesktopHelpOpener();
    // The environment, the opener and the help address apply to the whole process, so they are put
    // back even if an assertion ends the test early.
    const auto restore = qScopeGuard([&savedPath] {
        qputenv("PATH", savedPath);
        SetHelpOpener({});
        SetOnlineHelpBaseAddress(QString());
    });
    // A count of zero makes the designer treat this as its first opening, which is when it shows
    // the topic unasked.
    MainSettings().DesignerOpenCount = 0;
    MainSettings().OnlineHelp = true;
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    SetOnlineHelp(true);
    SetOnlineHelpBaseAddress("https://help.example.org/docs");
    answer = -1;

    const QString file = reports + "/Helped.dtt";
    ScopedFileRequestHandler saving([&](const FileRequest &) -> std::optional<QString> { return file; });
    whenShown<TAddWizardFrm>([&](TAddWizardFrm *shown) {
        const auto close = qScopeGuard([shown] {
            if (shown->isVisible())
                clickButton(namedPart<TWZButton>(*shown, "CancelBtn"));
        });
        auto *nextBtn = namedPart<TWZButton>(*shown, "NextBtn");
        namedPart<TSQLEdit>(*shown, "Memo")->setText("select CITY, AMOUNT from orders");
        QTest::mouseClick(nextBtn, Qt::LeftButton);
        ASSERT_EQ(shown->CurrentStep(), TAddWizardFrm::StepFields) << promptMessages().join('\n').toStdString();
        tabulix::test::clickTool(*shown, "AllBtn");
        while (shown->isVisible()) {
            // Each click must either close the wizard or change the step; otherwise the loop would
            // go on for ever.
            const int step = shown->CurrentStep();
            QTest::mouseClick(nextBtn, Qt::LeftButton);
            ASSERT_TRUE(!shown->isVisible() || shown->CurrentStep() != step)
                << promptMessages().join('\n').toStdString();
        }
    });
    // The file does not exist until the opener has run once, and that reads as an empty list, so
    // the function can be polled from the start.
    const auto openedPages = [&asked] {
        QFile list(asked);
        return list.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(list.readAll()).split('\n', Qt::SkipEmptyParts)
                                              : QStringList();
    };
    // An opener that is being watched has a child object of this name below the application. When
    // none is left, the outcome of every start has been dealt with.
    const auto openersRunning = [] {
        return !QCoreApplication::instance()
                    ->findChildren<QObject *>(QString::fromLatin1(kOpenerWatchName), Qt::FindDirectChildrenOnly)
                    .isEmpty();
    };
    bool designed = false;
    // The designer is awaited as in inTheDesignerAfter, with the timer stopped before the script.
    // It is closed by a guard here, because the assertions inside can leave early.
    QTimer designerWatch;
    designerWatch.setInterval(20);
    QObject::connect(&designerWatch, &QTimer::timeout, form.get(), [&] {
        TRepFrm *designer = form->findChild<TRepFrm *>();
        if (!designer || !designer->isVisible())
            return;
        designerWatch.stop();
        designed = true;
        const auto close = qScopeGuard([designer] { designer->close(); });
        // The first topic went to the desktop, whose opener failed.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(openedPages().size(), 1, 10000); }();
        // Only when the opener has ended could a message about its failure appear, so looking
        // sooner would prove nothing. The waiting macros return on a timeout; inside a small
        // lambda that ends only the wait, and the assertion after it decides.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!openersRunning(), 10000); }();
        ASSERT_EQ(openedPages(), QStringList{"https://help.example.org/docs/working-with-report-template.htm"});
        QCoreApplication::processEvents();
        EXPECT_TRUE(promptMessages().isEmpty())
            << "no message about help nobody asked for: " << promptMessages().join('\n').toStdString();
        keepArtefact(grabImage(designer), "AddWizard", "designer-first-opening");

        QWidget *focus = QApplication::focusWidget();
        // F1 goes to the widget with the focus if it is in the designer, as a real key would, and
        // otherwise to the designer itself.
        QTest::keyClick(focus && focus->window() == designer ? focus : designer, Qt::Key_F1);
        [&] { QTRY_COMPARE_WITH_TIMEOUT(promptMessages().size(), 1, 10000); }();
        ASSERT_EQ(promptMessages().size(), 1);
        // value(1) gives an empty string if there is no second address, so a missing page fails
        // the comparison without an index out of range.
        EXPECT_EQ(openedPages().value(1), "https://help.example.org/docs/report-builder.htm");
        EXPECT_EQ(promptMessages()[0],
                  "Help could not be shown. The program the desktop chose for it could not open it.");
        EXPECT_EQ(prompts[0].Icon, MB_ICONEXCLAMATION);
    });
    designerWatch.start();
    pressCtrlN();
    designerWatch.stop();
    ASSERT_TRUE(designed) << promptMessages().join('\n').toStdString();
    ASSERT_TRUE(QFileInfo(file).isFile());
}

// The generated group footer sums quantities, not identifiers: the orders'
// INTEGER PRIMARY KEY gets no sum while the amount and the quantity keep
// theirs, in the template and in the formatted report.
TEST_F(AddWizardGui, GroupFootersFromCtrlNLeaveTheKeyUnsummed)
{
    const QString file = reports + "/by city.dtt";
    const QString sql = "select ID, CITY, AMOUNT, QTY from orders order by CITY, ID";
    // The query is sorted by the city first, because a group ends where the value changes:
    // unsorted rows would break one city into many groups.
    ASSERT_NO_FATAL_FAILURE(newGroupedReport("Orders", sql, "dataset_field_val(1, 'CITY')", file));
    TWZReport loaded;
    loaded.LoadFromFile(file);
    // ID is a number like the other two but is the primary key. CITY is text and has no sum
    // either.
    EXPECT_EQ(summedFields(loaded), QStringList({"AMOUNT", "QTY"}));

    // The wizard ran inside the window and is gone, so the report is formatted over a query opened
    // here with the same SQL.
    TSQLConnection connection;
    connection.DatabaseName = orders;
    connection.Open();
    TSQLQuery query;
    query.SetConnection(&connection);
    query.SetSQL(sql);
    query.Open();
    QString text;
    ASSERT_NO_FATAL_FAILURE(pdfText(loaded, &query, "by-city.pdf", {"-layout"}, text));
    // City 0 holds the orders 7, 14, ... 994: amounts of 1.5 times each.
    const QStringList city0 = sqliteLines(orders, "select sum(AMOUNT), sum(ID) from orders where CITY = 'City 0'");
    // There are 142 multiples of 7 up to 1000, and 7 * (142 * 143 / 2) is 71071; times 1.5 that
    // makes 106606.5. Asking sqlite3 first makes sure both numbers are right before they are
    // looked for in the report.
    ASSERT_EQ(city0, QStringList{"106606.5|71071"});
    EXPECT_TRUE(text.contains("106606.5")) << text.left(3000).toStdString();
    EXPECT_FALSE(text.contains("71071")) << "no total of order numbers";
}

// Editing switched off: New says why and shows no wizard.
TEST_F(AddWizardGui, TheNewCommandRefusesWhileEditingIsOff)
{
    showActive(form.get());
    form->Settings.CanEdit = false;
    // Messages from the start are dropped, so the one counted below comes from Ctrl+N.
    prompts.clear();
    // No script waits for a wizard here: the key must lead only to the message.
    pressCtrlN();
    ASSERT_EQ(promptMessages().size(), 1);
    EXPECT_TRUE(promptMessages().at(0).startsWith("Report editing, creating or deleting is disabled."));
    EXPECT_FALSE(form->Wizard().Showing());
}

TEST_F(AddWizardGui, RegisterRefusesAFolderConnectionAsDatabase)
{
    QDir().mkpath(home.path("listing"));
    TConnectionAttrs attrs;
    // The entry stands in the list of databases but is a plain folder, which has no tables to take
    // a report from.
    attrs.Initialize(grwFileSystem, ddUnknown, dntFolder);
    attrs.SetParamValue(cprName, "Files");
    attrs.SetParamValue(cprDatabase, home.path("listing"));
    form->DBConnectionInfoList()->Add(attrs);
    open(true);
    clickIndicator(part<QRadioButton>("RBtnDatabase"));
    choose("Files");
    // The refusal comes on the first step, before any dataset is shown.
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
    // The two character fields lie on either side of the limit, 249 and 250, so the test fails if
    // the limit moves by one in either direction. The table has no records, since only the field
    // definitions count.
    table.write(dbfTable(0x03, 0x03, {{"ID", 'N', 5}, {"NAME", 'C', 249}, {"BODY", 'C', 250}}, {}));
    // Closed so that the whole table is on disk before the wizard opens it.
    table.close();
    TConnectionAttrs attrs;
    attrs.Initialize(grwBDE, ddBdeStd, dntFolder);
    attrs.SetParamValue(cprName, "Tables");
    attrs.SetParamValue(cprDatabase, folder);
    form->DBConnectionInfoList()->Add(attrs);
    open(true);
    clickIndicator(part<QRadioButton>("RBtnDatabase"));
    choose("Tables");
    clickIndicator(part<QRadioButton>("RBtnTable"));
    part<TWZCombobox>("CmbTableName")->setEditText("reports.dbf");
    next();
    ASSERT_EQ(wizard->CurrentStep(), TAddWizardFrm::StepFields) << messages().join('\n').toStdString();
    part<QListWidget>("FldList")->setCurrentRow(0);
    click(part<TwzSoftButton>("RightBtn"));
    // The column is found by name, so the test does not depend on the order in which the box lists
    // the fields.
    part<TWZCombobox>("CmbReportField")->setCurrentIndex(part<TWZCombobox>("CmbReportField")->findText("NAME"));
    next();
    EXPECT_EQ(messages(), QStringList{"Incorrect field type."});
    EXPECT_EQ(wizard->CurrentStep(), TAddWizardFrm::StepFields);
    part<TWZCombobox>("CmbReportField")->setCurrentIndex(part<TWZCombobox>("CmbReportField")->findText("BODY"));
    next();
    EXPECT_TRUE(messages().isEmpty());
    // The same key field and the same table, with only the report field changed, now lead on to
    // the name.
    EXPECT_EQ(wizard->CurrentStep(), TAddWizardFrm::StepReposName);
}

// The same runs over the PostgreSQL test server.
class AddWizardDb : public AddWizardGui {
protected:
    // Adds the server to the window's databases as "Pg". It has to be called before open() or
    // Ctrl+N, so that the wizard can offer it.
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
    // Run both before the table is created and at the end, so a table left by an interrupted run
    // does not get in the way.
    const QString drop = "drop table if exists wizard_orders;";
    // The columns and rows follow the same formulas as in makeOrders, with generate_series doing
    // the counting, so the expected values carry over.
    ASSERT_TRUE(runClient(Service::PostgreSQL, s,
                          drop
                              + "create table wizard_orders (id integer primary key, customer varchar(40), "
                                "city varchar(30), amount numeric(10,2), qty integer, ordered date, shipped date, "
                                "a integer, b integer, note text);"
                                "insert into wizard_orders select i, 'Customer ' || i, 'City ' || (i % 7), i * 1.5, "
                                "i % 9, date '2024-01-01', date '2024-01-02', i, i * 2, 'note ' || i "
                                "from generate_series(1, 1000) i;")
                    .ok());
    // Declared after the table was made and run on every way out, including a failed assertion.
    const auto cleanup = qScopeGuard([&] { runClient(Service::PostgreSQL, s, drop); });
    registerServer(s);
    open();
    choose("Pg");
    // Without an order the server may return the rows in any sequence, and the check on the first
    // page needs order 7 to be there.
    part<TSQLEdit>("Memo")->setText("select * from wizard_orders order by id");
    next();
    ASSERT_EQ(wizard->CurrentStep(), TAddWizardFrm::StepFields) << messages().join('\n').toStdString();
    EXPECT_EQ(part<QListWidget>("FldList")->count(), 10);
    part<QListWidget>("FldList")->setCurrentRow(0);
    click(part<TwzSoftButton>("RightBtn"));
    click(part<TwzSoftButton>("RightBtn"));
    click(part<TwzSoftButton>("RightBtn"));
    EXPECT_EQ(itemsOf(part<QListWidget>("DestFldList")).size(), 3);
    // Four clicks to the properties; Finish follows once the save dialog has its answer.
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
    // The comparison also covers the connection settings that this template carries for a server.
    EXPECT_EQ(loaded.AsText().toStdString(), wizard->NewReport()->AsText().toStdString());

    // It formats over the server's rows.
    QString text;
    // "-l 1" ends the conversion after the first page, which is enough: the rows are sorted by id,
    // and order 7 belongs to City 0.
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
    clickIndicator(part<QRadioButton>("RBtnDatabase"));
    choose("Pg");
    part<TSQLEdit>("Memo")->setText("select * from wizard_reports");
    next();
    ASSERT_EQ(wizard->CurrentStep(), TAddWizardFrm::StepFields) << messages().join('\n').toStdString();
    part<QListWidget>("FldList")->setCurrentRow(0);
    click(part<TwzSoftButton>("RightBtn"));
    // The refused column comes first and leaves the wizard on the fields step; an accepted one
    // moves it on and is followed by Back. Each case so starts from the same step with the same
    // key field.
    const struct {
        const char *field;
        bool accepted;
    } cases[] = {{"name", false}, {"body", true}, {"data", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        const int index = part<TWZCombobox>("CmbReportField")->findText(c.field);
        ASSERT_GE(index, 0);
        part<TWZCombobox>("CmbReportField")->setCurrentIndex(index);
        next();
        if (c.accepted) {
            EXPECT_TRUE(messages().isEmpty());
            ASSERT_EQ(wizard->CurrentStep(), TAddWizardFrm::StepReposName);
            // The name proposed first stays, as a typed name would.
            EXPECT_EQ(part<QLineEdit>("ReposNameEdit")->text(), "Pg wizard_reports.body");
            // The third case goes on to find the name made for body, although its own report field
            // is data.
            back();
            ASSERT_EQ(wizard->CurrentStep(), TAddWizardFrm::StepFields);
        } else {
            EXPECT_EQ(messages(), QStringList{"Incorrect field type."});
            EXPECT_EQ(wizard->CurrentStep(), TAddWizardFrm::StepFields);
        }
    }
}

// The same over PostgreSQL: the table's primary key and its identity
// column get no sum in the group footer, the amount and quantity do.
TEST_F(AddWizardDb, GroupFootersFromCtrlNLeaveKeysUnsummedOnPostgreSQL)
{
    TABULIX_REQUIRE_SERVICE(s, Service::PostgreSQL);
    const QString drop = "drop table if exists wizard_keyed;";
    // The identity column is left out of the insert, because a column generated always refuses
    // given values; the server numbers it. It is not the primary key, so it tests the second
    // reason for leaving out a sum.
    ASSERT_TRUE(runClient(Service::PostgreSQL, s,
                          drop
                              + "create table wizard_keyed (id integer primary key, line integer generated always "
                                "as identity, city varchar(30), amount numeric(10,2), qty integer);"
                                "insert into wizard_keyed (id, city, amount, qty) select i, 'City ' || (i % 7), "
                                "i * 1.5, i % 9 from generate_series(1, 1000) i;")
                    .ok());
    const auto cleanup = qScopeGuard([&] { runClient(Service::PostgreSQL, s, drop); });
    registerServer(s);
    // The wizard is opened through the window here, so the window's list of databases is refreshed
    // after the server was added.
    form->DataPanel().UpdateMRUDBList();
    const QString file = reports + "/pg by city.dtt";
    const QString sql = "select id, line, city, amount, qty from wizard_keyed order by city, id";
    ASSERT_NO_FATAL_FAILURE(newGroupedReport("Pg", sql, "dataset_field_val(1, 'city')", file));
    TWZReport loaded;
    loaded.LoadFromFile(file);
    // The two keys and the text column are missing; the names are in lower case, as PostgreSQL
    // returns unquoted names.
    EXPECT_EQ(summedFields(loaded), QStringList({"amount", "qty"}));

    TSQLConnection connection;
    openServerConnection(Service::PostgreSQL, s, connection);
    TSQLQuery query;
    query.SetConnection(&connection);
    query.SetSQL(sql);
    query.Open();
    // The fields of an open query tell whether they belong to a key. Both id and line say so and
    // amount does not, which matches the sums left out above.
    EXPECT_TRUE(query.FieldByName("id")->InKey());
    EXPECT_TRUE(query.FieldByName("line")->InKey());
    EXPECT_FALSE(query.FieldByName("amount")->InKey());
    QString text;
    ASSERT_NO_FATAL_FAILURE(pdfText(loaded, &query, "pg-by-city.pdf", {"-layout"}, text));
    // The rows are the same as in the SQLite test, so the amounts of City 0 again add up to
    // 106606.5 and its order numbers to 71071.
    EXPECT_TRUE(text.contains("106606.5")) << text.left(3000).toStdString();
    EXPECT_FALSE(text.contains("71071")) << "no total of order numbers";
}

} // namespace addwizardtest
