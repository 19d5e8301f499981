// A team's database: the team's PostgreSQL server registered through the
// open-data-source dialog while its table of reports is registered as a
// repository (Repository > Open / Register Report Repository...), a report
// made with Report > New... from the team's orders table and stored as a
// record of that table, the program started again and the report reopened
// from the repository's list and previewed, saved as a file with Report >
// Save As... and printed unattended from the command line: exit 0, and the
// job in the queue holds every row the server holds.

#include "app/dialogs/ImportFields.h"
#include "app/dialogs/OpenFrm.h"
#include "app/dialogs/wizard/AddWizard.h"
#include "app/preview/repview.h"
#include "tests/journeys/JourneyPaths.h"
#include "tests/journeys/JourneyReaders.h"
#include "tests/journeys/JourneySupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/PrivateCups.h"
#include "tests/support/ServerClients.h"
#include "tests/support/TestSupport.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzButtonGroup.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzListBox.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzreport/engine/wzReportRepository.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

namespace tabulix::test {
namespace {

// One long test drives the program's own windows and then checks the outcome from outside, through
// the PostgreSQL client and the print queue. The small helpers turn clicks and typing into mouse
// and key events on the widgets. The steps feed each other: the alias typed into the
// open-data-source dialog is what the new-report wizard picks, the record's key is what the list
// is searched for after the restart, and the preview's page count is what the printed job must
// match. A step therefore cannot be moved or run without those before it.
const QString ordersTable = QStringLiteral("journey_team_orders");
const QString reportsTable = QStringLiteral("journey_team_reports");
const QString teamDatabase = QStringLiteral("Team");
const QString teamRepository = QStringLiteral("Team reports");
const QString reportKey = QStringLiteral("Orders by city");

// Clicks a radio button on its circle.
void choose(QRadioButton *radio)
{
    // A radio button can be laid out wider than its circle and label, and Qt ignores a press on
    // the empty part, so the click aims at the left edge.
    UserClicks::click(radio, QPoint(6, radio->height() / 2));
    // An ASSERT in a helper leaves only that helper: the failure is recorded, but the calling code
    // goes on with its next line. The same holds for the lambdas below.
    ASSERT_TRUE(radio->isChecked()) << radio->objectName().toStdString();
}

// Clicks an item of a list.
void clickItem(QListWidget *list, const QString &text)
{
    // The match is by prefix and ignores case, so an entry with more text after the name is found
    // too. If several entries match, the first one is taken.
    const QList<QListWidgetItem *> items = list->findItems(text, Qt::MatchStartsWith);
    ASSERT_FALSE(items.isEmpty()) << text.toStdString() << " is not listed";
    // visualItemRect is in viewport coordinates, so the rectangle of an item scrolled out of view
    // lies outside the viewport and the click would miss it.
    list->scrollToItem(items.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(items.first()).center());
    ASSERT_EQ(list->currentItem(), items.first());
}

// Types a value into a cell of a text grid: a click on the cell, the editor
// opened and the text typed over what it held, ended with Enter.
void typeIntoCell(TwzStringGrid *grid, int col, int row, const QString &text)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->CellRect(col, row).center());
    grid->ShowEditor();
    QLineEdit *editor = grid->InplaceEditor();
    ASSERT_NE(editor, nullptr);
    // Typed characters go in at the cursor, so the old text is cleared first. The Delete key also
    // makes an empty value leave an empty cell instead of the old text.
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
}

// The row of a text grid whose first column holds the key.
int gridRow(TwzStringGrid *grid, const QString &key)
{
    // Compares exactly, including case, and returns the first match. The search starts at row 0,
    // so a title row is searched as well; callers must check for -1 before using the result as a
    // row.
    for (int r = 0; r < grid->RowCount(); ++r)
        if (grid->Cells(0, r) == key)
            return r;
    return -1;
}

// The program lives three times here: once to register and create, once to reopen and save as a
// file, and once from the command line to print. Only the settings, the server's tables and the
// saved file carry anything from one life to the next.
TEST_F(UserJourney, ATeamsDatabase)
{
    journey(QStringLiteral("teams-database"));
    TABULIX_REQUIRE_SERVICE(s, Service::PostgreSQL);
    TABULIX_REQUIRE_PRIVATE_CUPS(cups);
    const QString queue = QStringLiteral("TabulixA4");
    ASSERT_TRUE(cups.addA4Queue(queue)) << cups.error.toStdString();
    SetPrinterBackend(nullptr);

    // The team's tables: 300 orders, and a table for the reports.
    const QString drop = QStringLiteral("drop table if exists %1; drop table if exists %2;")
                             .arg(ordersTable, reportsTable);
    // The drop comes first so that tables left by an interrupted run do not make the create fail.
    // The rows are computed from i: order 8 belongs to 'Team customer 8' in 'City 1' (8 % 7) with
    // an amount of 20.00. The distinct customer names are what the printed job is searched for at
    // the end.
    const ClientRun made = runClient(
        Service::PostgreSQL, s,
        drop
            + QStringLiteral("create table %1 (id integer primary key, customer varchar(40), city varchar(30), "
                             "amount numeric(10,2));"
                             "insert into %1 select i, 'Team customer ' || i, 'City ' || (i % 7), i * 2.5 "
                             "from generate_series(1, 300) i;"
                             "create table %2 (name varchar(60) primary key, report bytea);")
                  .arg(ordersTable, reportsTable));
    ASSERT_TRUE(made.ok()) << made.err.toStdString();
    // Runs on every way out of the test, including a failed ASSERT. It captures s and drop by
    // reference, which works because both are declared earlier and so are destroyed later.
    const auto cleanup = qScopeGuard([&] { runClient(Service::PostgreSQL, s, drop); });

    step(QStringLiteral("first start on the examples"));
    startProgram();

    step(QStringLiteral("Repository > Open / Register Report Repository...: the team's server registered in the "
                        "open-data-source dialog, its table of reports as the repository"));
    // The handler is registered before the menu command further down opens the wizard. What it
    // should do has to be known by then, because the dialog is worked while it is open.
    modals->expectDialog<TAddWizardFrm>(
        QStringLiteral("the register-repository wizard"),
        [&](TAddWizardFrm *wizard) {
            choose(namedPart<QRadioButton>(*wizard, "RBtnDatabase"));
            // Registered from inside the wizard's handler, ahead of the click on DSComboBtn that
            // brings this second dialog up.
            modals->expectDialog<TOpenFrm>(
                QStringLiteral("the open-data-source dialog"),
                [&](TOpenFrm *dialog) {
                    // The position in Interfaces() doubles as the button's index in the group.
                    // indexOf gives -1 for an interface that is not offered, hence the check
                    // before Buttons(fd).
                    const int fd = int(dialog->Interfaces().indexOf(grwFireDAC));
                    ASSERT_GE(fd, 0);
                    UserClicks::click(dialog->GrpInterface->Buttons(fd));
                    clickItem(dialog->LstDBType, QStringLiteral("PostgreSQL"));
                    // Only the first entry has to name std::pair: the element type is deduced from
                    // it, and the bare braces after it are converted to that type.
                    for (const auto &[key, value] : {std::pair{QStringLiteral("Server"), s.host},
                                                     {QStringLiteral("Port"), QString::number(s.port)},
                                                     {QStringLiteral("Database"), s.database},
                                                     {QStringLiteral("User_Name"), s.user},
                                                     {QStringLiteral("Password"), s.password}}) {
                        // The row is looked up by the parameter's name, so the order of the rows
                        // in the grid does not matter. Column 0 holds the name and column 1 the
                        // value.
                        const int row = gridRow(dialog->grdConParams, key);
                        ASSERT_GE(row, 0) << key.toStdString();
                        typeIntoCell(dialog->grdConParams, 1, row, value);
                    }
                    QLineEdit *alias = dialog->CmbAlias->lineEdit();
                    UserClicks::click(alias);
                    // Selects whatever alias is already in the box, so that the typed one replaces
                    // it rather than being added to it.
                    QTest::keyClick(alias, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClicks(alias, teamDatabase);
                    shot(dialog, QStringLiteral("the team's server"));
                    UserClicks::click(dialog->OKBtn);
                },
                [](TOpenFrm *dialog) { return dialog->isVisible(); });
            UserClicks::click(namedPart<TwzSoftButton>(*wizard, "DSComboBtn"));
            // The combo box is read only after the nested dialog has been dealt with. Its text
            // then shows that the new alias was taken over by the wizard.
            ASSERT_TRUE(modals->settle());
            ASSERT_EQ(namedPart<TWZCombobox>(*wizard, "DSCombo")->currentText(), teamDatabase)
                << modals->messages.join('\n').toStdString();
            choose(namedPart<QRadioButton>(*wizard, "RBtnTable"));
            // The tables are listed with their schema, so the bare table name would not be the
            // entry to pick.
            pickFromCombo(namedPart<TWZCombobox>(*wizard, "CmbTableName"), QStringLiteral("public.") + reportsTable);
            shot(wizard, QStringLiteral("database step"));
            UserClicks::click(namedPart<TWZButton>(*wizard, "NextBtn"));
            ASSERT_EQ(wizard->CurrentStep(), TAddWizardFrm::StepFields) << modals->messages.join('\n').toStdString();
            // The key column goes to the chosen fields, while the bytea column is named separately
            // as the one that holds the report.
            clickItem(namedPart<QListWidget>(*wizard, "FldList"), QStringLiteral("name"));
            UserClicks::click(namedPart<TwzSoftButton>(*wizard, "RightBtn"));
            pickFromCombo(namedPart<TWZCombobox>(*wizard, "CmbReportField"), QStringLiteral("report"));
            shot(wizard, QStringLiteral("key and report fields"));
            UserClicks::click(namedPart<TWZButton>(*wizard, "NextBtn"));
            ASSERT_EQ(wizard->CurrentStep(), TAddWizardFrm::StepReposName) << modals->messages.join('\n').toStdString();
            UserClicks::click(namedPart<QLineEdit>(*wizard, "ReposNameEdit"));
            QTest::keyClick(namedPart<QLineEdit>(*wizard, "ReposNameEdit"), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(namedPart<QLineEdit>(*wizard, "ReposNameEdit"), teamRepository);
            UserClicks::click(namedPart<TWZButton>(*wizard, "NextBtn"));
        },
        [](TAddWizardFrm *wizard) { return wizard->isVisible(); });
    user->menu(window->Command(TForm1::TCommand::NDir));
    ASSERT_TRUE(modals->settle());
    EXPECT_EQ(window->RepositoryName(), teamRepository);
    // Taking the messages also empties the list, so the same check after the next step covers that
    // step alone.
    EXPECT_EQ(modals->takeMessages(), QStringList());

    step(QStringLiteral("Report > New... over the team's orders table, stored as a record of the repository"));
    modals->expectDialog<TAddWizardFrm>(
        QStringLiteral("the new-report wizard"),
        [&](TAddWizardFrm *wizard) {
            pickFromCombo(namedPart<TWZCombobox>(*wizard, "DSCombo"), teamDatabase);
            choose(namedPart<QRadioButton>(*wizard, "RBtnTable"));
            pickFromCombo(namedPart<TWZCombobox>(*wizard, "CmbTableName"), QStringLiteral("public.") + ordersTable);
            UserClicks::click(namedPart<TWZButton>(*wizard, "NextBtn"));
            ASSERT_EQ(wizard->CurrentStep(), TAddWizardFrm::StepFields) << modals->messages.join('\n').toStdString();
            UserClicks::click(namedPart<TwzSoftButton>(*wizard, "AllBtn"));
            shot(wizard, QStringLiteral("fields"));
            // Each click on Next must advance to exactly the next page in this order. Inside the
            // loop, step is the page number and hides the journey's step().
            for (int step : {TAddWizardFrm::StepSchema, TAddWizardFrm::StepPrinter, TAddWizardFrm::StepPage,
                             TAddWizardFrm::StepProperties}) {
                UserClicks::click(namedPart<TWZButton>(*wizard, "NextBtn"));
                ASSERT_EQ(wizard->CurrentStep(), step);
            }
            UserClicks::click(namedPart<QPlainTextEdit>(*wizard, "TitleMemo"));
            QTest::keyClick(namedPart<QPlainTextEdit>(*wizard, "TitleMemo"), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(namedPart<QPlainTextEdit>(*wizard, "TitleMemo"), QStringLiteral("The team's orders"));
            // The last click on Next asks for the new record's key, so this handler has to be in
            // place before it. The table's key is the single field name, which leaves one value to
            // type, in row 1.
            modals->expectDialog<TfrmFields>(QStringLiteral("the new record's key"), [&](TfrmFields *keys) {
                typeIntoCell(keys->Grid, 1, 1, reportKey);
                shot(keys, QStringLiteral("key typed"));
                UserClicks::click(keys->OkBtn);
            });
            UserClicks::click(namedPart<TWZButton>(*wizard, "NextBtn"));
        },
        [](TAddWizardFrm *wizard) { return wizard->isVisible(); });
    user->menu(window->Command(TForm1::TCommand::NNew));
    ASSERT_TRUE(modals->settle());
    EXPECT_EQ(modals->takeMessages(), QStringList());
    // PostgreSQL turns the comparison into the text true or false, so a stored report gives
    // "Orders by city|true". An empty one would end in "|false", and a null one would make the
    // whole result null.
    EXPECT_EQ(clientScalar(Service::PostgreSQL, s,
                           QStringLiteral("select name || '|' || (length(report) > 0) from %1").arg(reportsTable)),
              reportKey + QStringLiteral("|true"));

    step(QStringLiteral("the program closed and started again, the report reopened from the repository's list"));
    exitProgram();
    startProgram();
    ASSERT_EQ(window->RepositoryName(), teamRepository);
    int row = -1;
    // Starts at 1 to pass over the title row. A row may have no description, so the pointer is
    // tested before its key is compared; row stays -1 if nothing matches.
    for (int r = 1; r < window->Grid->RowCount(); ++r)
        if (const TwzReportDescr *descr = window->RowDescr(r); descr && descr->KeyFieldValues == reportKey)
            row = r;
    ASSERT_GT(row, 0) << "the record is listed";
    QTest::mouseClick(window->Grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      window->Grid->CellRect(1, row).center());
    ASSERT_TRUE(waitFor([&] { return window->Grid->Row() == row; }));
    user->menu(window->Command(TForm1::TCommand::NPreview));
    // The preview may not exist yet when the command returns, and its pages are still being made
    // while Formatting is set. Counting them earlier could give too few.
    ASSERT_TRUE(waitFor([&] { return preview() && !preview()->Formatting; }));
    // Kept as a number because the preview is gone once the program exits, while the count is
    // needed for the printed job.
    const int pages = preview()->Report()->PageCount();
    EXPECT_GT(pages, 1);
    EXPECT_EQ(modals->takeMessages(), QStringList());
    shot(window.get(), QStringLiteral("preview"));

    // The command line names reports by file or folder only, so a record
    // that is to print unattended goes out as a file first.
    step(QStringLiteral("Report > Save As... a file for the scheduled print"));
    const QString scheduled = home.path(QStringLiteral("scheduled"));
    ASSERT_TRUE(QDir().mkpath(scheduled));
    const QString file = scheduled + QStringLiteral("/team-orders.dtt");
    // The file name is supplied before the command that asks for it.
    answerFile(file);
    user->menu(window->Command(TForm1::TCommand::NSaveAs));
    ASSERT_TRUE(modals->settle());
    ASSERT_TRUE(QFileInfo::exists(file));
    exitProgram();

    step(QStringLiteral("printed unattended from the command line"));
    const CommandLineRun run = runProgram(
        {file, QStringLiteral("/print"), QStringLiteral("/printername=") + queue, QStringLiteral("/closewhendone")});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QStringList jobs = cups.queuedDocuments();
    // Exactly one job must be there before first() may be called on the list.
    ASSERT_EQ(jobs.size(), 1);
    const QString printed = pdfText(jobs.first());
    EXPECT_EQ(pdfPages(jobs.first()), pages);
    const QStringList rows = clientRows(Service::PostgreSQL, s,
                                        QStringLiteral("select customer from %1 order by id").arg(ordersTable));
    ASSERT_EQ(rows.size(), 300);
    QStringList missing;
    // The word boundaries keep a short name from being found inside a longer one: "Team customer
    // 3" must not count as present because "Team customer 30" is. The names hold just letters,
    // digits and spaces, so nothing in them needs escaping in the pattern.
    for (const QString &customer : rows)
        if (!QRegularExpression(QStringLiteral("\\b%1\\b").arg(customer.trimmed())).match(printed).hasMatch())
            missing << customer;
    // All the missing customers are gathered first, so a failure names every one of them instead
    // of the first.
    EXPECT_TRUE(missing.isEmpty()) << missing.join(", ").toStdString();
}

} // namespace
} // namespace tabulix::test
