// The designer as the main window opens it on a template of a folder
// repository over a SQLite table of orders: opening another template, saving,
// and the integrated preview.

#include "app/designer/Rep.h"
#include "app/designer/RepTree.h"
#include "app/designer/inspector/Insp.h"
#include "app/designer/wzReportDesignerBox.h"
#include "app/main/Unit1.h"
#include "platform/os/UserPrompt.h"
#include "tests/app/main/AppTestSupport.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/controls/wzStringGridEx.h"
#include "wzreport/engine/wzBand.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportOptions.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

#include <gtest/gtest.h>

namespace tabulix::test {
namespace {

// The orders table: ten columns, two hundred rows.
bool createOrders(const QString &file)
{
    // Stays false unless the open, the create, each insert and the commit succeed, since every
    // step is chained onto the result before it.
    bool made = false;
    {
        // The handle and the query live in this inner block so that both are gone before
        // removeDatabase below; Qt warns that a connection is still in use when a handle outlives
        // it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("designer-orders"));
        db.setDatabaseName(file);
        QSqlQuery q(db);
        made = db.open()
               && q.exec(QStringLiteral("create table orders (ID integer, CUSTOMER varchar(30), CITY varchar(20), "
                                        "ITEM varchar(30), QTY integer, PRICE real, TOTAL real, ORDERED date, "
                                        "PAID integer, NOTE varchar(40))"));
        // One transaction holds all the inserts; without it SQLite would commit each of the two
        // hundred rows on its own, which is much slower.
        made = made && db.transaction();
        // The first failed insert ends the loop. Every value follows from the row number, so the
        // data is the same in each run: row 37 gets Customer 0, City 2, Item 4, quantity 2, price
        // 18, total 36, date 2024-02-10 and paid 1. Days stop at 28, so the date is valid in every
        // month.
        for (int i = 1; made && i <= 200; ++i)
            made = q.exec(QStringLiteral("insert into orders values (%1, 'Customer %2', 'City %3', 'Item %4', %5, "
                                         "%6, %7, '2024-%8-%9', %10, 'Note %1')")
                              .arg(i)
                              .arg(i % 37)
                              .arg(i % 7)
                              .arg(i % 11)
                              .arg(i % 9 + 1)
                              .arg(1.5 * (i % 13 + 1))
                              .arg(1.5 * (i % 13 + 1) * (i % 9 + 1))
                              .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                              .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                              .arg(i % 2));
        made = made && db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("designer-orders"));
    return made;
}

// An empty template over the orders.
void writeOrdersTemplate(const QString &path, const QString &database, const QString &description)
{
    // The report is built in memory, given its query and connection, and written out; no object is
    // placed on it, so a test starts with bare bands.
    TWZReport report;
    report.ReportOptions()->SetDescription(description);
    TwzReportDataOptions &data = *report.DataOptions();
    data.SetDataSourceType(rdstDB);
    data.SetDatasetType(rdstQuery);
    data.SetDatasetText(QStringLiteral("select * from orders order by ID"));
    TConnectionAttrs &attrs = *data.ConnectionAttrs();
    attrs.Initialize(grwFireDAC, ddSQLite, dntFile);
    attrs.SetParamValue(cprName, QStringLiteral("Orders"));
    attrs.SetParamValue(cprDatabase, database);
    report.SaveToFile(path);
}

// Fixture for the main window with its designer. Each test finds two templates over one database
// that differ only in file name and description, so the description tells which of them is loaded.
// A test calls open() first, then design() with the script that acts on the designer.
class DesignerMainGui : public AppGuiTest {
protected:
    void SetUp() override
    {
        AppGuiTest::SetUp();
        // The program registers the report's classes at its start.
        RegisterReportClasses();
        folder = home.path(QStringLiteral("reports"));
        QDir().mkpath(folder);
        database = home.path(QStringLiteral("orders.db"));
        // A fatal failure in SetUp makes GoogleTest skip the test's body, so no test runs over a
        // missing table.
        ASSERT_TRUE(createOrders(database));
        writeOrdersTemplate(folder + QStringLiteral("/orders.dtt"), database, QStringLiteral("Orders"));
        writeOrdersTemplate(folder + QStringLiteral("/other.dtt"), database, QStringLiteral("Other orders"));
    }
    int rowOf(const TForm1 &form, const QString &name) const
    {
        // Row 0 is passed over and rows without a description are skipped. The comparison takes
        // the bare file name, and -1 means that the file is not listed.
        for (int row = 1; row < form.Grid->RowCount(); ++row)
            if (form.RowDescr(row) && QFileInfo(form.RowDescr(row)->FileName).fileName() == name)
                return row;
        return -1;
    }
    void open(TForm1 &form)
    {
        form.resize(1000, 700);
        form.ChangeDir(folder, QStringLiteral("Reports"), QStringLiteral("Report files"));
        form.show();
        // Lets the window handle its showing before the list is searched.
        QCoreApplication::processEvents();
        const int row = rowOf(form, QStringLiteral("orders.dtt"));
        ASSERT_GT(row, 0);
        // The row is selected and its report data loaded by hand; after this form.Report() is the
        // report the tests edit.
        form.Grid->SetRow(row);
        form.UpdateReportData(row, 0, false);
    }
    // Opens the designer from the builder tab and runs the script in its
    // modal loop; the designer is closed afterwards unless the script did.
    void design(TForm1 &form, const std::function<void(TRepFrm &)> &script)
    {
        // SetDesignTab(3) returns only when the designer's modal loop has ended, so the script has
        // to run from inside that loop. A zero-interval timer, started beforehand, fires there
        // until it finds the designer on screen.
        bool ran = false;
        QTimer poll;
        poll.setInterval(0);
        QObject::connect(&poll, &QTimer::timeout, &form, [&] {
            TRepFrm *designer = form.findChild<TRepFrm *>();
            if (!designer || !designer->isVisible())
                return;
            // The script processes events itself; a timer still running would fire again there and
            // start the script a second time.
            poll.stop();
            // Runs however the script ends, also when a failed ASSERT returns from it early.
            // Without it the designer would stay open and the modal loop would never return to the
            // test.
            const auto closing = qScopeGuard([designer] {
                if (designer->isVisible())
                    designer->close();
            });
            QCoreApplication::processEvents();
            // Set before the script, so that a failure within the script is not also reported as a
            // designer that never appeared.
            ran = true;
            script(*designer);
        });
        poll.start();
        form.SetDesignTab(3);
        // Matters when no designer became visible: the timer is still running then, and ran is
        // still false for the check below.
        poll.stop();
        EXPECT_TRUE(ran);
    }
    // The texts of all prompts recorded so far; tests that expect no question compare this with an
    // empty list and print it on failure.
    QStringList messages() const
    {
        QStringList list;
        for (const TPromptRequest &request : prompts)
            list << request.Message;
        return list;
    }

    // Holds no trailing slash; the tests append "/" and the file name.
    QString folder;
    QString database;
};

// Ctrl+O in the tree asks for a template file and loads it after the save
// question; the main window's list then selects it.
TEST_F(DesignerMainGui, OpenInTheTreeAsksForATemplateAndLoadsItAfterTheSaveQuestion)
{
    TForm1 form;
    open(form);
    // The handler always names other.dtt, so whether the template is loaded depends on the answer
    // to the save question alone.
    QList<FileRequest> requests;
    ScopedFileRequestHandler files([&](const FileRequest &request) -> std::optional<QString> {
        requests << request;
        return folder + QStringLiteral("/other.dtt");
    });
    design(form, [&](TRepFrm &designer) {
        TWZReport *report = form.Report();
        report->ReportOptions()->SetAuthor(QStringLiteral("Edited"));
        // The save question is about this flag; the checks below follow it through Cancel, which
        // leaves it set, and No, which ends with it cleared.
        report->SetModified(true);
        QTreeWidget *tree = designer.TreeFrm->Tree();
        tree->setFocus();
        // Cancel keeps the edited report.
        answer = IDCANCEL;
        QTest::keyClick(tree, Qt::Key_O, Qt::ControlModifier);
        // The file was asked for although the answer was Cancel, so the file request comes before
        // the save question. The count is asserted because the next lines index the list.
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests[0].kind, FileRequest::Open);
        EXPECT_EQ(requests[0].title, QStringLiteral("Open Report Template"));
        EXPECT_EQ(requests[0].filter, QStringLiteral("Dynamic report templates (*.dtt)|*.dtt|All files (*.*)|*.*"));
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_TRUE(prompts[0].Message.startsWith(QStringLiteral("Report template was changed.")));
        EXPECT_EQ(prompts[0].Buttons, MB_YESNOCANCEL);
        EXPECT_EQ(report->ReportOptions()->Description(), QStringLiteral("Orders"));
        EXPECT_TRUE(report->Modified());

        // No drops the edit and lets the load go ahead.
        answer = IDNO;
        QTest::keyClick(tree, Qt::Key_O, Qt::ControlModifier);
        // The template is loaded into the same report object, so pointers to the report itself
        // stay valid across the load.
        EXPECT_EQ(form.Report(), report);
        EXPECT_EQ(report->ReportOptions()->Description(), QStringLiteral("Other orders"));
        EXPECT_FALSE(report->Modified());
        EXPECT_EQ(form.Grid->Row(), rowOf(form, QStringLiteral("other.dtt")));
        EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
        EXPECT_TRUE(designer.windowTitle().endsWith(QStringLiteral("other.dtt")));
        keepArtefact(grabImage(&designer), QStringLiteral("designer-commands"), QStringLiteral("opened-other"));
    });
}

// Save writes the template through the main window and the inspector's
// engine-version row shows what saving wrote.
TEST_F(DesignerMainGui, SaveWritesTheTemplateAndShowsItsEngineVersion)
{
    TForm1 form;
    open(form);
    const QString file = folder + QStringLiteral("/orders.dtt");
    // A made-up old version, so that saving has something to replace. The later check asks only
    // for a different value and need not know the current version.
    form.Report()->ReportOptions()->SetEngineVersion(QStringLiteral("1.0.0.0"));
    design(form, [&](TRepFrm &designer) {
        TWZReport *report = form.Report();
        designer.ReportDesignerBox->SelectReport();
        QCoreApplication::processEvents();
        // The row is looked up while the report is selected, because the inspector's rows belong
        // to the selection. The same row is read again after saving.
        const int row = designer.GetRow(QStringLiteral("3"));
        ASSERT_GE(row, 0);
        report->ReportOptions()->SetAuthor(QStringLiteral("Designer"));
        report->SetModified(true);
        // The edit was made on the report directly and not through a designer command, so the
        // commands are refreshed by hand before Save is expected to be enabled.
        designer.UpdateReportState();
        ASSERT_TRUE(designer.Command(QStringLiteral("NSave1"))->isEnabled());
        designer.ReportDesignerBox->setFocus();
        QTest::keyClick(designer.ReportDesignerBox->viewport(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(report->Modified());
        EXPECT_FALSE(designer.Command(QStringLiteral("NSave1"))->isEnabled());
        EXPECT_NE(report->ReportOptions()->EngineVersion(), QStringLiteral("1.0.0.0"));
        EXPECT_EQ(designer.InspFrm->Grid->Cells(1, row), report->ReportOptions()->EngineVersion());
    });
    // A second report reads the file after the designer has closed, which proves that the change
    // reached the disk and not just the report in memory.
    TWZReport saved;
    saved.LoadFromFile(file);
    EXPECT_EQ(saved.ReportOptions()->Author(), QStringLiteral("Designer"));
    // Neither saving nor closing afterwards asked anything, as a saved report has no changes to
    // ask about.
    EXPECT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('\n')).toStdString();
}

// With the integrated preview the Preview command closes the designer and
// the main window shows the formatted report on its preview page.
TEST_F(DesignerMainGui, IntegratedPreviewClosesTheDesignerForTheMainWindowsPreviewPage)
{
    TForm1 form;
    form.Settings.IntegratedPreview = true;
    open(form);
    bool closedByPreview = false;
    design(form, [&](TRepFrm &designer) {
        designer.ReportDesignerBox->setFocus();
        QTest::keyClick(designer.ReportDesignerBox->viewport(), Qt::Key_P, Qt::ControlModifier);
        // Noted inside the script, because design() closes any designer still visible and
        // afterwards both outcomes would look the same.
        closedByPreview = !designer.isVisible();
    });
    EXPECT_TRUE(closedByPreview);
    EXPECT_EQ(form.Pages->currentWidget(), form.PreviewSheet);
    EXPECT_TRUE(form.PreviewWindowExists());
    keepArtefact(grabImage(&form), QStringLiteral("designer-commands"), QStringLiteral("integrated-preview"));
}

// A short design session: headings and database texts placed from the
// palette and named in the inspector, bold with Ctrl+B, every step undone
// and redone; Save writes the template and the designer opens again on it.
TEST_F(DesignerMainGui, DesignSessionPlacesObjectsUndoesEachStepAndReopensAsSaved)
{
    {
        // Bands 2 and 4 are made visible in the file before the main window loads it; the session
        // below places its headings on band 2 and its database texts on band 4.
        TWZReport session;
        session.LoadFromFile(folder + QStringLiteral("/orders.dtt"));
        for (int band : {2, 4})
            session.Bands[band]->SetVisible(true);
        session.SaveToFile(folder + QStringLiteral("/orders.dtt"));
    }
    TForm1 form;
    open(form);
    QString saved;
    int step = 0;
    design(form, [&](TRepFrm &designer) {
        TwzReportDesignerBox *box = designer.ReportDesignerBox;
        TWZReport *report = form.Report();
        // An A4 page whatever printers this machine has.
        designer.PrinterPageSize = [](bool landscape) -> std::optional<QSize> {
            // A4 at 96 pixels per inch: 210 mm gives 794 and 297 mm gives 1123.
            return landscape ? QSize(1123, 794) : QSize(794, 1123);
        };
        // The new page size has to be in effect before any band position is read for a click.
        designer.UpdatePageSize();
        box->RedrawArea(darAll);
        // Pictures are numbered in the order taken, from 01-opened through 02-heading-1 to
        // 09-saved.
        const auto shot = [&](const QString &name) {
            QCoreApplication::processEvents();
            keepArtefact(grabImage(&designer), QStringLiteral("designer-session"),
                         QStringLiteral("%1-%2").arg(++step, 2, 10, QLatin1Char('0')).arg(name));
        };
        const auto steps = [report] { return int(report->UndoRedoManager()->UndoList().size()); };
        // Undoing what a step recorded gives the text before it, redoing
        // it the text after.
        const auto checkUndo = [&](const QString &before, int stepsBefore) {
            // A step may record several undo entries, as placing a label and typing its text can,
            // so the growth of the undo list says how often to undo. The whole report text is
            // compared both ways, and the report is left as the step made it, ready for the next
            // one.
            const QString after = report->AsText();
            const int recorded = steps() - stepsBefore;
            // With nothing recorded both loops would be empty and undo would not be tested at all.
            ASSERT_GT(recorded, 0);
            for (int i = 0; i < recorded; ++i)
                designer.UndoBtnClick();
            EXPECT_EQ(report->AsText(), before);
            for (int i = 0; i < recorded; ++i)
                designer.RedoBtnClick();
            EXPECT_EQ(report->AsText(), after);
        };
        // Presses the palette button, then clicks at an offset from the band's top left corner in
        // viewport coordinates. The new object is expected to be the selected one; the callers
        // check the result for null.
        const auto place = [&](int kind, int band, QPoint inBand) {
            QTest::mouseClick(designer.PaletteButton(kind), Qt::LeftButton);
            const QPoint at = box->BandRectOnScreen(band).topLeft() + inBand;
            QTest::mousePress(box->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QTest::mouseRelease(box->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            return box->SelectedObject();
        };
        shot(QStringLiteral("opened"));
        const char *headings[] = {"Customer", "City", "Total"};
        // Undo and redo make objects anew: they are found again by name.
        QStringList heads;
        for (int i = 0; i < 3; ++i) {
            const QString before = report->AsText();
            const int stepsBefore = steps();
            // The headings stand 160 pixels apart, at 8, 168 and 328 from the band's left edge.
            // The cast gives null if something other than a label was placed.
            auto *label = qobject_cast<TWZLabel *>(place(0, 2, QPoint(8 + 160 * i, 4)));
            ASSERT_NE(label, nullptr);
            designer.Inspector->ApplyRowValue(301, QString::fromLatin1(headings[i]));
            EXPECT_EQ(label->Text(), QString::fromLatin1(headings[i]));
            heads << label->Name();
            // Undo removes the label and redo creates another, so the label pointer must not be
            // used after this call.
            checkUndo(before, stepsBefore);
            shot(QStringLiteral("heading-%1").arg(i + 1));
        }
        for (int i = 0; i < 3; ++i) {
            const QString before = report->AsText();
            const int stepsBefore = steps();
            // Only the placing is recorded here, and the pointer is not kept because checkUndo
            // replaces the object.
            ASSERT_NE(place(1, 4, QPoint(8 + 160 * i, 2)), nullptr);
            checkUndo(before, stepsBefore);
            shot(QStringLiteral("data-%1").arg(i + 1));
        }
        // Bold on the three headings, one step.
        const QString before = report->AsText();
        const int stepsBefore = steps();
        // Searches the report at every call, so it finds the current object also after an undo and
        // redo.
        const auto heading = [report](const QString &name) {
            return qobject_cast<TWZLabel *>(report->FindReportObject(name));
        };
        for (int i = 0; i < 3; ++i) {
            ASSERT_NE(heading(heads[i]), nullptr);
            // The first call starts a new selection and drops the database text placed last; the
            // other two add to it.
            box->SelectReportObject(heading(heads[i]), i > 0);
        }
        box->setFocus();
        QTest::keyClick(box->viewport(), Qt::Key_B, Qt::ControlModifier);
        for (const QString &name : heads)
            EXPECT_TRUE(heading(name)->FontBold()) << name.toStdString();
        // Three labels changed by one command make one undo entry, so a single undo takes the bold
        // off all of them.
        EXPECT_EQ(steps() - stepsBefore, 1);
        checkUndo(before, stepsBefore);
        shot(QStringLiteral("bold"));

        QTest::keyClick(box->viewport(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(report->Modified());
        // Taken after saving, because saving itself writes the engine version into the report.
        saved = report->AsText();
        shot(QStringLiteral("saved"));
    });
    ASSERT_FALSE(saved.isEmpty());
    TWZReport fromFile;
    fromFile.LoadFromFile(folder + QStringLiteral("/orders.dtt"));
    EXPECT_EQ(fromFile.AsText(), saved);
    // The same main window opens the designer a second time, now on the saved template.
    design(form, [&](TRepFrm &designer) {
        EXPECT_EQ(form.Report()->AsText(), saved);
        // The tree shows the three headings under band 2.
        EXPECT_EQ(designer.TreeFrm->BandNode(2)->childCount(), 3);
        // Whatever printers the machine has, the page has a size.
        EXPECT_GT(designer.ReportDesignerBox->PageWidth(), 0);
        keepArtefact(grabImage(&designer), QStringLiteral("designer-session"), QStringLiteral("reopened"));
    });
    EXPECT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('\n')).toStdString();
}

// A main window whose preview runs are recorded with the state of the data.
class PreviewRecordingForm : public TForm1 {
public:
    QStringList runs;
    // Replaces the real preview, so no preview is produced; what counts is whether the data was
    // already open at the moment of the call.
    void RunPreview(TwzReportExportType, const QString &) override
    {
        runs << (IsDataOpen() ? QStringLiteral("preview over open data") : QStringLiteral("preview"));
    }
};

// Without the integrated preview the designer stays open: the main window
// opens the data and runs the preview over it.
TEST_F(DesignerMainGui, SeparatePreviewOpensTheDataAndKeepsTheDesigner)
{
    PreviewRecordingForm form;
    form.Settings.IntegratedPreview = false;
    open(form);
    design(form, [&](TRepFrm &designer) {
        designer.ReportDesignerBox->setFocus();
        QTest::keyClick(designer.ReportDesignerBox->viewport(), Qt::Key_P, Qt::ControlModifier);
        // Checked within the script, before design() closes the designer. The list comparison also
        // proves that the preview ran exactly once.
        EXPECT_TRUE(designer.isVisible());
        EXPECT_EQ(form.runs, QStringList{QStringLiteral("preview over open data")});
    });
    EXPECT_NE(form.Pages->currentWidget(), form.PreviewSheet);
}

} // namespace
} // namespace tabulix::test
