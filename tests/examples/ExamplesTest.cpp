// The examples folder that the build makes beside the program: every example
// template loads without a loading error or a report warning, opens its data
// the way the main window does (the query parameters and the SQL macro
// answered in the dialogs' place), formats, and exports to PDF whose text
// holds the totals that sqlite3 computes from the same database. The example
// database and its repository are registered at the first start.
#include "app/main/MainDataSheet.h"
#include "app/main/Unit1.h"
#include "app/services/AppStartup.h"
#include "app/services/myutils.h"
#include "platform/graphics/Printer.h"
#include "platform/rtl/Exceptions.h"
#include "tests/app/services/AppTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/wzcommon/dataaccess/OdbcTestSupport.h"
#include "tests/wzreport/engine/PageTestSupport.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/dataaccess/wzODBCUtils.h"
#include "wzreport/engine/wzPreviewImage.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/engine/wzReportRepository.h"
#include "wzreport/export/wzReportExportPdf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tabulix;
using tabulix::test::TemporaryHome;

namespace {

// The path carries no trailing slash, so the code below adds one before a file name. It is fixed
// when the tests are compiled; moving the built examples afterwards breaks every test that reads
// them.
const QString examples = QStringLiteral(TABULIX_EXAMPLES_DIR);

// Blocks until the program ends and returns its standard output. The checks are EXPECTs because an
// ASSERT cannot be used in a function that returns a value. After a failure the caller therefore
// goes on with whatever was printed, perhaps an empty string.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    // The arguments go to the program as a list with no shell between, so SQL with quotes, spaces
    // or percent signs needs no escaping.
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(120000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": "
                                     << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Lines of what sqlite3 answers on the example database.
QStringList sqlite(const QString &sql)
{
    // Empty lines are dropped, so the final newline adds no entry. A row that prints as nothing,
    // such as a single NULL, vanishes as well, so the size of the list equals the number of rows
    // only when each row prints some text.
    return run(QStringLiteral("sqlite3"), {examples + QStringLiteral("/tabulix.sqlite"), sql})
        .split(u'\n', Qt::SkipEmptyParts);
}

// A main window whose dialogs are answered in the test: the region macro
// gets "Europe", the query parameters keep the values of the template.
class ExampleForm : public TForm1 {
public:
    // Holds the labels and parameter names in the order they were asked. exportExample empties it
    // before it opens the data, so the list describes one opening.
    QStringList asked;
    // The answer includes its own single quotes, so it can stand in the SQL as a complete string
    // literal. The region in the expected totals of customers-by-region.dtt must be the same word.
    bool ShowEnterValueDialog(const QString &, const QString &Label, QString &Value) override
    {
        asked << Label;
        Value = QStringLiteral("'Europe'");
        return true;
    }
    // Param is deliberately left unchanged, and true accepts it as it stands. The date range in
    // the expected totals therefore has to match the values saved in the template.
    bool AskQueryParam(TDBDrv, TwzSQLParam &Param) override
    {
        asked << Param.Name;
        return true;
    }
};

// Takes one template at a time from its file to the text of its PDF. The steps report through
// EXPECT, so one bad example does not keep the later ones from being tried. The window is passed
// in by the test, which gives each template a new one.
class ExamplesInterop : public tabulix::test::PageTest {
protected:
    // The driver manager keeps the configuration folder it reads first for
    // the whole process: the window's start reads it here, so it must be the
    // program's shared one, not this test's home, or a later test finds no
    // driver there.
    tabulix::test::PrivateOdbcConfig odbc;
    TemporaryHome home;
    // The PDFs and page pictures go here and are deleted with the fixture; what should outlive the
    // test has to go through keepArtefact.
    QTemporaryDir out;

    void SetUp() override
    {
        PageTest::SetUp();
        // Both variables must be set before a test creates its window, because the driver manager
        // reads its configuration from them: the first names the folder with the system files, the
        // second the user's list of data sources.
        qputenv("ODBCSYSINI", QFile::encodeName(odbc.folder()));
        qputenv("ODBCINI", QFile::encodeName(odbc.path(QStringLiteral("user-odbc.ini"))));
    }
    // Any message box is a fault here: it is recorded and answered as
    // Escape would.
    QStringList messages;
    // The handler writes to messages, which is declared before it. Members are built in order of
    // declaration and destroyed in reverse, so the list exists for as long as the handler can be
    // called. Keep that order.
    TScopedPromptHandler prompts{[this](const TPromptRequest &request) -> std::optional<int> {
        messages << request.Dialog + u' ' + request.Message;
        return EscapeAnswer(request.Buttons);
    }};

    // Loads, opens, formats and exports one example; the text of its PDF.
    QString exportExample(ExampleForm &form, const QString &name, int &pages, QStringList &asked)
    {
        TWZReport &report = *form.Report();
        report.Clear();
        report.LoadFromFile(examples + u'/' + name);
        EXPECT_TRUE(report.LastLoadingErrros().isEmpty())
            << name.toStdString() << ": " << report.LastLoadingErrros().join(u'\n').toStdString();
        // Emptied just before the data opens, so that asked receives only the questions that
        // belong to this example.
        form.asked.clear();
        EXPECT_TRUE(form.DataSheet().Open()) << name.toStdString();
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
        // The messages were reported by the check above; without this a message from one example
        // would also be counted against the next.
        messages.clear();
        // The warnings the preview would show, with the data open.
        TWarningDescrs warnings;
        report.CollectWarnings(warnings);
        for (const TWarningDescr &w : warnings)
            ADD_FAILURE() << name.toStdString() << ": warning " << w.WarningType << " on "
                          << w.ComponentName.toStdString() << "." << w.PropertyName.toStdString() << " "
                          << w.ProblemName.toStdString();
        // Copied out for the caller, which compares the number or the order of the questions with
        // what the template should ask.
        asked = form.asked;
        UpdatePageMetrics();
        TPreviewImage image;
        EXPECT_TRUE(report.FormatPages(100, &image, nullptr, nullptr, nullptr)) << name.toStdString();
        // The count is taken while the formatted pages are loaded, and is compared below with what
        // pdfinfo finds in the exported file.
        pages = report.PageCount();
        // Only the last suffix is removed: invoices.dtt gives invoices.pdf, and the picture below
        // becomes invoices.png.
        const QString pdf = out.filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".pdf"));
        TwzReportExportPdf exporter(&report);
        exporter.SetFileName(pdf);
        EXPECT_TRUE(exporter.Execute()) << name.toStdString();
        // The preview is unloaded only after the export has run, and the data is closed last. What
        // follows works on the PDF file alone.
        report.UnloadPreview();
        form.DataSheet().Close();
        // Page 1 as a person sees it.
        const QString picture = out.filePath(QFileInfo(name).completeBaseName());
        // With -singlefile the tool writes exactly the given name plus .png, without a page
        // number, which is why the next step can load the picture by a fixed name.
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-f"),
                                         QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                         QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, picture});
        tabulix::test::keepArtefact(QImage(picture + QStringLiteral(".png")), QStringLiteral("examples"),
                                    QFileInfo(name).completeBaseName());
        const QString info = run(QStringLiteral("pdfinfo"), {pdf});
        // Picks the number from a line such as "Pages:   3". When there is no such line the
        // capture is empty and converts to 0, so the comparison fails for any report that has
        // pages.
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
        EXPECT_EQ(m.captured(1).toInt(), pages) << name.toStdString();
        // The dash sends the text to standard output, where run collects it. The layout option
        // keeps text that stands side by side on the page on one line, so phrases such as "All
        // orders: 1000" can be searched for whole.
        return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    }
};

// The first start with an empty configuration, the examples folder beside
// the program and the SQLite ODBC driver registered.
class ExamplesFirstStartGui : public tabulix::test::PageTest {
protected:
    // The driver manager keeps the configuration folder it reads first, so
    // the examples' data source is made in the program's shared one.
    tabulix::test::PrivateOdbcConfig odbc;
    TemporaryHome home;
    // Initialised when the fixture is constructed, so it holds the earlier folder before SetUp
    // replaces it. TearDown puts it back, since the setting is shared by the whole process.
    const QString savedExamples = AppEnvironment().ExamplesFolder;
    QStringList messages;
    TScopedPromptHandler prompts{[this](const TPromptRequest &request) -> std::optional<int> {
        messages << request.Dialog + u' ' + request.Message;
        return EscapeAnswer(request.Buttons);
    }};

    // Everything here has to be in place before a test creates and shows its window: the start
    // looks for the driver and the examples folder then.
    void SetUp() override
    {
        PageTest::SetUp();
        qputenv("ODBCSYSINI", QFile::encodeName(odbc.folder()));
        qputenv("ODBCINI", QFile::encodeName(odbc.path(QStringLiteral("user-odbc.ini"))));
        // Registers the driver under a section name and the path of its library. The path is
        // fixed, so these tests need the driver installed in exactly that place.
        odbc.write(QStringLiteral("odbcinst.ini"),
                   "[SQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n");
        AppEnvironment().ExamplesFolder = examples;
    }
    void TearDown() override
    {
        AppEnvironment().ExamplesFolder = savedExamples;
        PageTest::TearDown();
    }

    // The main window as the program shows it, after its start.
    static void start(ExampleForm &form)
    {
        // The spy is attached before the window is shown, so a signal sent from within show() is
        // already counted and there is no wait. Otherwise it waits up to ten seconds. A failed
        // ASSERT here leaves only this function; the test that called it continues.
        QSignalSpy shown(&form, &TForm1::AfterShow);
        form.resize(1000, 640);
        form.show();
        ASSERT_TRUE(shown.count() > 0 || shown.wait(10000));
    }

    // What the engine lays out for the report the window holds.
    static QStringList formatted(ExampleForm &form)
    {
        // Works on whatever report the window holds at the moment, so the caller must load or
        // select it first. The data is opened and closed within the call, which lets a test use it
        // twice in a row on different reports.
        TWZReport &report = *form.Report();
        EXPECT_TRUE(form.DataSheet().Open());
        UpdatePageMetrics();
        TPreviewImage image;
        EXPECT_TRUE(report.FormatPages(100, &image, nullptr, nullptr, nullptr));
        QStringList objects;
        // Each printed object becomes one line with its page, kind, band, position, size and text,
        // so two layouts can be compared as plain lists and a difference shows where it lies. The
        // text is filled in last, so a percent sign followed by a digit in it is not taken for a
        // place to fill.
        for (const tabulix::test::PrintedObject &o : tabulix::test::readPrinted(report).objects)
            objects << QStringLiteral("%1 %2 %3 %4,%5 %6x%7 %8")
                           .arg(o.page)
                           .arg(o.kind)
                           .arg(o.band)
                           .arg(o.box.left())
                           .arg(o.box.top())
                           .arg(o.box.width())
                           .arg(o.box.height())
                           .arg(o.text);
        // The lines must be collected before this point, because they are read from the formatted
        // pages.
        report.UnloadPreview();
        form.DataSheet().Close();
        return objects;
    }
};

} // namespace

// Reads the descriptions straight from the templates first, then starts the window and compares
// them with what its grid lists. After that it checks the registered connection, the repository
// and the data source, the last by running a query through ODBC.
TEST_F(ExamplesFirstStartGui, ListsEveryExampleWithItsDescriptionAndRegistersTheDatabaseAndDataSource)
{
    // The description each example carries.
    QMap<QString, QString> descriptions;
    for (const QString &name : QDir(examples).entryList({QStringLiteral("*.dtt")}, QDir::Files, QDir::Name)) {
        TWZReport report;
        report.LoadFromFile(examples + u'/' + name);
        descriptions[name] = report.ReportOptions()->Description();
        EXPECT_FALSE(descriptions[name].trimmed().isEmpty()) << name.toStdString();
    }
    // Guards the comparison below: with an empty folder both maps could be empty and still be
    // equal. The number has to change when an example is added or removed.
    ASSERT_EQ(descriptions.size(), 10);

    ExampleForm form;
    start(form);
    ASSERT_TRUE(form.CurrentRepository());
    EXPECT_EQ(form.CurrentRepository()->Name(), "Tabulix Examples");
    QMap<QString, QString> listed;
    // Row 0 is the heading, so counting starts at 1, and rows without a description record are
    // skipped. The key is the bare file name, as in the map above, so the folder does not matter.
    // Comparing whole maps finds missing, surplus and wrongly described examples alike.
    for (int row = 1; row < form.Grid->RowCount(); ++row)
        if (const TwzReportDescr *descr = form.RowDescr(row))
            listed[QFileInfo(descr->FileName).fileName()] = descr->Description;
    EXPECT_EQ(listed, descriptions);
    tabulix::test::keepArtefact(tabulix::test::grabImage(&form), QStringLiteral("examples"),
                                QStringLiteral("first-start"));

    // The example database and its repository of stored reports.
    EXPECT_TRUE(form.DBConnectionInfoList()->AliasExists(QStringLiteral("Tabulix Examples (SQLite)")));
    TwzReportRepositoryList &repositories = *form.ReportRepositoryList();
    // The index is negative when the name is not found, so 0 or more means the repository is
    // registered.
    ASSERT_GE(repositories.IndexOfName(QStringLiteral("Tabulix Examples - Reports Stored in Database")), 0);

    // The data source "tabulix" reaches the example database.
    EXPECT_TRUE(ODBCDataSourceExists(QStringLiteral("tabulix")));
    EXPECT_TRUE(odbc.read(QStringLiteral("user-odbc.ini")).contains(QFile::encodeName(examples + "/tabulix.sqlite")));
    {
        // The inner block ends the life of the query and the connection object before
        // removeDatabase is called. Qt requires this, as a connection still in use cannot be
        // removed properly.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("examples-dsn"));
        db.setDatabaseName(QStringLiteral("tabulix"));
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery query(QStringLiteral("select count(*) from customers"), db);
        ASSERT_TRUE(query.next()) << query.lastError().text().toStdString();
        EXPECT_EQ(query.value(0).toInt(), 100);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("examples-dsn"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// Formats the report chosen from the database repository, then the one loaded from its file, in
// the same window, and expects identical lists of printed objects.
TEST_F(ExamplesFirstStartGui, TheStoredReportPreviewsTheSamePagesAsItsFileTwin)
{
    ExampleForm form;
    start(form);
    ASSERT_TRUE(form.SetRepository(QStringLiteral("Tabulix Examples - Reports Stored in Database")));
    // Two rows are the heading and one report.
    ASSERT_EQ(form.Grid->RowCount(), 2) << "one stored report";
    const TwzReportDescr *stored = form.RowDescr(1);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->KeyFieldValues, "1");
    // Focusing the row selects the stored report, and processing events gives queued work its
    // turn. The check that follows makes sure the window really holds that report before its
    // layout is taken.
    form.Grid->FocusCell(1, 1, true);
    QCoreApplication::processEvents();
    ASSERT_EQ(form.Report()->ReportOptions()->Description(), stored->Description);
    const QStringList fromDatabase = formatted(form);

    form.Report()->Clear();
    form.Report()->LoadFromFile(examples + QStringLiteral("/orders-by-month.dtt"));
    EXPECT_EQ(form.Report()->ReportOptions()->Description(), stored->Description) << "the file twin";
    const QStringList fromFile = formatted(form);
    // Two empty lists would be equal too, so the layout must have a fair number of objects before
    // the comparison means anything.
    EXPECT_GT(fromFile.size(), 100);
    EXPECT_EQ(fromDatabase, fromFile);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// The program itself, started on an X server with an empty home: it finds
// the examples folder beside itself, shows them in its window and makes the
// example data source.
TEST(ExamplesProgramInterop, StartsIntoItsExamplesOnAnXServer)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    {
        // The block closes the file, so its content is on disk before the program starts and reads
        // it.
        QFile odbcinst(home.filePath(QStringLiteral("odbcinst.ini")));
        ASSERT_TRUE(odbcinst.open(QIODevice::WriteOnly));
        odbcinst.write("[SQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n");
    }
    // Changes a copy of the environment that is passed to the child process only. The home,
    // configuration and data folders all point into the temporary folder, so the user's own
    // settings are neither read nor written.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("ODBCSYSINI"), home.path());
    environment.insert(QStringLiteral("ODBCINI"), home.filePath(QStringLiteral("odbc.ini")));
    // Overrides any platform chosen for the test run, because the script finds the window through
    // the X server.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The paths reach the script as environment variables, which it quotes, so spaces or quotes in
    // them cannot break the script text.
    environment.insert(QStringLiteral("PROGRAM"), QStringLiteral(TABULIX_PROGRAM));
    environment.insert(QStringLiteral("SHOT"), home.filePath(QStringLiteral("first-start.png")));
    // Waits for the main window by its title, lets it settle, takes the
    // screen and closes the program.
    const QString script = QStringLiteral(
        "\"$PROGRAM\" & pid=$!\n"
        "for i in $(seq 150); do\n"
        "  xwininfo -root -tree | grep -q '\"Tabulix Examples - Tabulix\"' && break; sleep 0.2\n"
        "done\n"
        "sleep 2\n"
        "xwininfo -root -tree | grep '\"Tabulix'\n"
        "import -window root \"$SHOT\"\n"
        "kill $pid; wait $pid\n"
        "exit 0\n");
    // The option -a picks a free display number, so parallel runs do not collide. The script looks
    // for the title up to 150 times with 0.2 seconds between, at least 30 seconds in all, and goes
    // on even if it never appears. Its final "exit 0" hides the status of the killed program, so
    // the checks below on the output, the picture and the data source decide the result.
    const tabulix::test::ProgramRun run = tabulix::test::runWithTimeLimit(
        QStringLiteral("xvfb-run"),
        {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x800x24"), QStringLiteral("bash"),
         QStringLiteral("-c"), script},
        120000, {}, environment);
    ASSERT_TRUE(run.succeeded()) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("\"Tabulix Examples - Tabulix\"")) << "the window shows the examples: "
                                                                      << run.out.toStdString();
    const QImage shot(home.filePath(QStringLiteral("first-start.png")));
    // The picture is null when the file is missing or unreadable, which shows that the screen was
    // not captured.
    ASSERT_FALSE(shot.isNull());
    tabulix::test::keepArtefact(shot, QStringLiteral("examples"), QStringLiteral("program-first-start"));
    QFile odbc(home.filePath(QStringLiteral("odbc.ini")));
    ASSERT_TRUE(odbc.open(QIODevice::ReadOnly)) << "the example data source";
    const QByteArray dataSources = odbc.readAll();
    EXPECT_TRUE(dataSources.contains("[tabulix]")) << dataSources.toStdString();
    EXPECT_TRUE(dataSources.contains(QFile::encodeName(examples + "/tabulix.sqlite"))) << dataSources.toStdString();
}

// First builds the list of strings each PDF must contain, keyed by file name, then exports each
// template and searches its text for them. A new example needs an entry in this table and a higher
// count.
TEST_F(ExamplesInterop, EveryExampleFormatsAndItsPdfHoldsTheTotalsOfTheDatabase)
{
    // Checked first because sqlite3 opens a missing path as a new empty database, and the queries
    // would then fail with misleading errors about tables.
    ASSERT_TRUE(QFileInfo(examples + QStringLiteral("/tabulix.sqlite")).isFile());
    const QStringList templates = QDir(examples).entryList({QStringLiteral("*.dtt")}, QDir::Files, QDir::Name);
    ASSERT_EQ(templates.size(), 10);

    // What each PDF must hold, computed by sqlite3 from the same rows.
    const QString amount = QStringLiteral("(select sum(i.Quantity * i.UnitPrice) from order_items i "
                                          "where i.OrderID = o.OrderID)");
    QMap<QString, QStringList> expected;
    // Grouping by the month number alone joins the same month of different years into one sum.
    // These sums are followed by the grand total and the fixed line with the number of orders.
    expected["orders-by-month.dtt"] =
        sqlite("select printf('%.2f', sum(" + amount + ")) from orders o group by strftime('%m', OrderDate)")
        + sqlite("select printf('%.2f', sum(" + amount + ")) from orders o")
        + QStringList{"All orders: 1000"};
    // Gives one line per order, even when two amounts are equal, because the number of lines is
    // later compared with the number of pages.
    expected["invoices.dtt"] =
        sqlite("select printf('%.2f', " + amount + ") from orders o where OrderDate >= '2024-12-22'");
    expected["sales-summary.dtt"] =
        sqlite("select printf('%.2f', sum(i.Quantity * i.UnitPrice)) from order_items i join orders o using (OrderID) "
               "join customers c on c.CustomerID = o.CustomerID group by c.Country")
        + sqlite("select printf('%.2f', sum(Quantity * UnitPrice)) from order_items");
    // BETWEEN includes both end dates, so orders of 1 March and 31 March count.
    expected["orders-by-date-range.dtt"] =
        sqlite("select printf('%.2f', sum(" + amount + ")) from orders o "
               "where OrderDate between '2024-03-01' and '2024-03-31'")
        + sqlite("select 'Orders: ' || count(*) from orders where OrderDate between '2024-03-01' and '2024-03-31'");
    // The left join keeps customers without orders, and coalesce turns a sum over no orders at all
    // into 0.00 instead of an empty line that sqlite would drop.
    expected["customers-by-region.dtt"] =
        sqlite("select printf('%.2f', coalesce(sum(" + amount + "), 0)) from customers c "
               "left join orders o on o.CustomerID = c.CustomerID where c.Region = 'Europe'")
        + sqlite("select 'Customers: ' || count(*) from customers where Region = 'Europe'");
    const QString turnover = QStringLiteral("(select coalesce(sum(i.Quantity * i.UnitPrice), 0) from orders o "
                                            "join order_items i using (OrderID) where o.CustomerID = c.CustomerID)");
    // The limit is strict: a customer with exactly 20000.00 is left out of both the count and the
    // sum.
    expected["best-customers.dtt"] =
        sqlite("select 'Customers above 20,000: ' || count(*) from customers c where " + turnover + " > 20000")
        + sqlite("select 'Their turnover: ' || printf('%.2f', sum(" + turnover + ")) from customers c where " + turnover
                 + " > 20000");
    expected["stock-list.dtt"] = sqlite("select printf('%.2f', sum(UnitsInStock * UnitPrice)) from products");
    expected["product-catalogue.dtt"] =
        sqlite("select count(*) || ' products in ' || CategoryName from products join categories using (CategoryID) "
               "group by CategoryName");
    // Each country appears once, in capitals, because the search in the PDF text is case
    // sensitive.
    expected["customer-labels.dtt"] = sqlite("select upper(Country) from customers group by Country");
    expected["staff-list.dtt"] = sqlite("select count(*) || ' employees' from employees");

    for (const QString &name : templates) {
        // A new window for each template, so no data, report or answers carry over from the
        // previous one.
        ExampleForm form;
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(expected.contains(name)) << "an example without its expected totals";
        int pages = 0;
        QStringList asked;
        QString text;
        // An exception leaving the loop would end the test at the first broken example; caught
        // here, it is recorded as a failure and the next template is tried.
        try {
            text = exportExample(form, name, pages, asked);
        } catch (const Exception &e) {
            ADD_FAILURE() << e.message().toStdString();
            continue;
        }
        EXPECT_GT(pages, 0);
        // Without this an empty query result would leave nothing to search for, and the example
        // would pass unchecked.
        ASSERT_FALSE(expected[name].isEmpty());
        for (const QString &value : expected[name])
            EXPECT_TRUE(text.contains(value)) << value.toStdString();
        if (name == "stock-list.dtt") {
            // One arg call fills both places, so with 3 pages the text must hold "Page 3 of 3".
            // The total is known only after all pages have been laid out, hence the second pass.
            EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of %1").arg(pages))) << "two passes";
        }
        if (name == "customers-by-region.dtt") {
            EXPECT_EQ(asked.size(), 1) << "the macro asked once";
        }
        if (name == "orders-by-date-range.dtt") {
            // Both the names and the order of the two questions must match.
            EXPECT_EQ(asked, QStringList({"DateFrom", "DateTo"}));
        }
        if (name == "invoices.dtt") {
            EXPECT_EQ(pages, expected[name].size()) << "one page per invoice";
        }
    }
}

// Runs the script into two separate folders and compares the results with each other and with the
// files the build made. Output that depends on the time or on unseeded random numbers would fail
// here, as would a build whose data is out of date.
TEST(Examples, TheDataScriptWritesTheSameBytesTwice)
{
    QTemporaryDir first, second;
    const QString script = QStringLiteral(TABULIX_SOURCE_DIR "/examples/make_examples.py");
    run(QStringLiteral("/usr/bin/python3"), {script, first.path(), examples});
    run(QStringLiteral("/usr/bin/python3"), {script, second.path(), examples});
    const QStringList files = QDir(first.path()).entryList({"*.dbf", "*.sqlite"}, QDir::Files);
    ASSERT_EQ(files.size(), 6);
    for (const QString &file : files) {
        QFile a(first.filePath(file)), b(second.filePath(file)), built(examples + u'/' + file);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && built.open(QIODevice::ReadOnly));
        // Kept in a variable because the file is then at its end, and a second readAll on it would
        // return nothing for the other comparison.
        const QByteArray bytes = a.readAll();
        EXPECT_EQ(bytes, b.readAll()) << file.toStdString();
        EXPECT_EQ(bytes, built.readAll()) << file.toStdString() << " differs from the build's";
    }
    // 100 customers, 80 products, 1,000 orders and about 3,000 items.
    EXPECT_EQ(sqlite("select count(*) from customers union all select count(*) from products union all "
                     "select count(*) from orders"),
              QStringList({"100", "80", "1000"}));
    // If the query gives no line, value(0) is an empty string and converts to 0, which the lower
    // limit rejects. Both limits are exclusive, so 2801 to 3199 pass.
    const int items = sqlite("select count(*) from order_items").value(0).toInt();
    EXPECT_GT(items, 2800);
    EXPECT_LT(items, 3200);
    // The length of a NULL is NULL and that of an empty blob is 0, so neither counts: all 80
    // products must have a picture with content.
    EXPECT_EQ(sqlite("select count(*) from products where length(Picture) > 0").value(0), "80");
}
