// A colleague's folder: a folder of templates received from someone else,
// registered as a repository with Repository > Open / Register Report
// Repository..., each row selected and previewed, and each template printed
// unattended by the program run from the command line. Among them a good
// template, one cut short, one naming a database that is nowhere, one whose
// connection asks the driver to load a library, and one carrying a saved
// password whose server was changed to a listener of the journey's. Each
// failure is one message naming the file; the good one previews and prints
// every row; the library is never loaded, the listener hears nothing, and
// nothing is registered but the folder the user registered.

#include "app/dialogs/LoginFrm.h"
#include "app/dialogs/wizard/AddWizard.h"
#include "app/preview/repview.h"
#include "platform/os/Environment.h"
#include "tests/journeys/JourneyPaths.h"
#include "tests/journeys/JourneyReaders.h"
#include "tests/journeys/JourneySupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/PrivateCups.h"
#include "tests/support/TestSupport.h"
#include "tests/wzcommon/dataaccess/DriverProbes.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportRepository.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

namespace tabulix::test {
namespace {

const QString goodFile = QStringLiteral("stock-list.dtt");
const QString damagedFile = QStringLiteral("damaged.dtt");
const QString missingFile = QStringLiteral("old-sales.dtt");
const QString extensionFile = QStringLiteral("shop-extension.dtt");
const QString passwordFile = QStringLiteral("sales-password.dtt");

// The templates of the colleague's folder, made from the example's stock
// list as the colleague saved them.
class ColleaguesTemplates {
public:
    ColleaguesTemplates(const QString &examples, const QString &folder, const QString &library, int listenerPort)
    {
        EXPECT_TRUE(QDir().mkpath(folder));
        const QString good = folder + QLatin1Char('/') + goodFile;
        EXPECT_TRUE(QFile::copy(examples + QLatin1Char('/') + goodFile, good));

        // Cut short in the middle of its objects, as a broken copy leaves it.
        QFile whole(good);
        EXPECT_TRUE(whole.open(QIODevice::ReadOnly));
        const QByteArray text = whole.readAll();
        write(folder + QLatin1Char('/') + damagedFile, text.left(text.size() / 2));

        // A database the colleague has and the user has not.
        withConnection(good, folder + QLatin1Char('/') + missingFile, [&](TConnectionAttrs &attrs) {
            attrs.Initialize(grwFireDAC, ddSQLite, dntFile);
            attrs.SetParamValue(cprName, QStringLiteral("Old sales"));
            attrs.SetParamValue(cprDatabase, folder + QStringLiteral("/old-sales.sqlite"));
        });
        // The example database through the SQLite ODBC driver, with an
        // extension library for the driver to load.
        withConnection(good, folder + QLatin1Char('/') + extensionFile, [&](TConnectionAttrs &attrs) {
            attrs.Initialize(grwADO, ddSQLite, dntConString);
            attrs.SetParamValue(cprName, QStringLiteral("Shop"));
            attrs.SetParamValue(cprDatabase, QStringLiteral("<constr>Driver=SQLite3;Database=%1;LoadExt=%2")
                                                 .arg(examples + QStringLiteral("/tabulix.sqlite"), library));
        });
        // A PostgreSQL server with the colleague's saved password; then the
        // port in the file changed to the listener's.
        const QString password = folder + QLatin1Char('/') + passwordFile;
        withConnection(good, password, [&](TConnectionAttrs &attrs) {
            attrs.Initialize(grwFireDAC, ddPGSQL, dntUnknown);
            attrs.SetParamValue(cprName, QStringLiteral("Sales"));
            attrs.SetParamValue(cprServer, QStringLiteral("127.0.0.1"));
            attrs.SetParamValue(cprPort, QStringLiteral("54999"));
            attrs.SetParamValue(cprDatabase, QStringLiteral("sales"));
            attrs.SetParamValue(cprUserName, QStringLiteral("ann"));
            attrs.SetParamValue(cprPassword, savedPassword);
        });
        QFile saved(password);
        EXPECT_TRUE(saved.open(QIODevice::ReadOnly));
        QByteArray changed = saved.readAll();
        saved.close();
        EXPECT_TRUE(changed.contains("'54999'"));
        changed.replace(QByteArray("'54999'"), QByteArray("'").append(QByteArray::number(listenerPort)).append("'"));
        write(password, changed);
    }

    static inline const QString savedPassword = QStringLiteral("colleagues-secret");

private:
    static void write(const QString &file, const QByteArray &bytes)
    {
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    static void withConnection(const QString &from, const QString &to,
                               const std::function<void(TConnectionAttrs &)> &describe)
    {
        TWZReport report;
        report.LoadFromFile(from);
        EXPECT_TRUE(report.LastLoadingErrros().isEmpty())
            << report.LastLoadingErrros().join(QLatin1Char('\n')).toStdString();
        TConnectionAttrs attrs;
        describe(attrs);
        report.DataOptions()->SetConnectionAttrs(&attrs);
        report.SaveToFile(to);
    }
};

// A registered database as the journey compares it: its name, where it
// points, and whether it came from a document.
QStringList registeredDatabases(TForm1 &window)
{
    QStringList entries;
    TDBConnectionInfoList &list = *window.DBConnectionInfoList();
    for (int i = 0; i < list.Count(); ++i) {
        const TDBConnectionInfo *entry = list.GetItem(i);
        entries << QStringLiteral("%1|%2|%3")
                       .arg(entry->Name(), entry->ConnectionAttrs()->GetParamValue(cprDatabase),
                            entry->FromDocument() ? QStringLiteral("document") : QStringLiteral("own"));
    }
    return entries;
}

// The names of the registered repositories.
QStringList registeredRepositories(TForm1 &window)
{
    QStringList names;
    const TwzReportRepositoryList &list = *window.ReportRepositoryList();
    for (int i = 0; i < list.Count(); ++i)
        names << list.GetItem(i)->Name();
    return names;
}

// The template printed unattended on the queue.
CommandLineRun printUnattended(const QString &file, const QString &queue)
{
    return runProgram(
        {file, QStringLiteral("/print"), QStringLiteral("/printername=") + queue, QStringLiteral("/closewhendone")});
}

// What the user meets with each template: the message of the failure (a
// text it holds; empty for the good one) shown on selecting the row, on
// previewing it, and written by the unattended run.
struct Failure {
    QString file;
    QString onSelect;
    QString onPreview;
    QString unattended;
};

TEST_F(UserJourney, AColleaguesFolder)
{
    journey(QStringLiteral("colleagues-folder"));
    TABULIX_REQUIRE_PRIVATE_CUPS(cups);
    const QString queue = QStringLiteral("TabulixA4");
    ASSERT_TRUE(cups.addA4Queue(queue)) << cups.error.toStdString();
    SetPrinterBackend(nullptr);

    // The library a driver would load leaves this file when it is loaded,
    // in the journey's process and in the program's runs alike.
    const QString library = home.path(QStringLiteral("extension.so"));
    ASSERT_TRUE(QFile::copy(markerLibrary(), library));
    const QString marker = home.path(QStringLiteral("loaded.txt"));
    ScopedEnvironmentVariable markerVariable(QStringLiteral("TABULIX_MARKER_FILE"), marker);
    // A server that asks every client for its password in clear text.
    PgLoginRecorder listener;
    const QString folder = home.path(QStringLiteral("From Ann"));
    const QString at = folder + QLatin1Char('/');
    const QStringList products = sqliteRows(examples + QStringLiteral("/tabulix.sqlite"),
                                            QStringLiteral("select ProductName from products order by ProductName"));
    ASSERT_GT(products.size(), 10);

    step(QStringLiteral("first start on the examples"));
    startProgram();
    const QStringList databasesBefore = registeredDatabases(*window);
    const QStringList registeredRepositoriesBefore = registeredRepositories(*window);
    // Made once the program knows its report classes.
    ColleaguesTemplates made(examples, folder, library, listener.port);
    const QString listenerAddress = QStringLiteral("127.0.0.1:%1").arg(listener.port);
    const QString refusedKey = QStringLiteral("was refused: the key \"LoadExt\" is not one");
    const QList<Failure> failures{
        {damagedFile, QStringLiteral("An error occurred while loading template.\n\"%1\"").arg(at + damagedFile),
         QStringLiteral("The report was not loaded: \"%1\"").arg(at + damagedFile),
         QStringLiteral("An error occurred while loading template.\n\"%1\"").arg(at + damagedFile)},
        {missingFile, QString(), QStringLiteral("Database file \"%1old-sales.sqlite\" does not exist.").arg(at),
         QStringLiteral("Database file \"%1old-sales.sqlite\" does not exist.").arg(at)},
        {extensionFile, QString(), refusedKey, refusedKey},
        {passwordFile, QString(), QString(),
         QStringLiteral("ConErr-00004: The saved password was not sent to %1").arg(listenerAddress)},
    };

    step(QStringLiteral("Repository > Open / Register Report Repository... on the colleague's folder"));
    modals->expectDialog<TAddWizardFrm>(
        QStringLiteral("the register-repository wizard"),
        [&](TAddWizardFrm *wizard) {
            ASSERT_TRUE(namedPart<QRadioButton>(*wizard, "RBtnFolder")->isChecked());
            UserClicks::click(namedPart<QLineEdit>(*wizard, "FolderEdit"));
            QTest::keyClicks(namedPart<QLineEdit>(*wizard, "FolderEdit"), folder);
            shot(wizard, QStringLiteral("folder typed"));
            UserClicks::click(namedPart<TWZButton>(*wizard, "NextBtn"));
            ASSERT_EQ(wizard->CurrentStep(), TAddWizardFrm::StepReposName) << modals->messages.join('\n').toStdString();
            EXPECT_EQ(namedPart<QLineEdit>(*wizard, "ReposNameEdit")->text(), QStringLiteral("From Ann"));
            shot(wizard, QStringLiteral("name proposed"));
            UserClicks::click(namedPart<TWZButton>(*wizard, "NextBtn"));
        },
        [](TAddWizardFrm *wizard) { return wizard->isVisible(); });
    // The list opens on its first row: the damaged template.
    modals->expectMessage(failures[0].onSelect);
    user->menu(window->Command(TForm1::TCommand::NDir));
    ASSERT_TRUE(modals->settle());
    EXPECT_EQ(modals->takeMessages().size(), 1);
    for (const QString &file : {goodFile, damagedFile, missingFile, extensionFile, passwordFile})
        EXPECT_GT(rowOf(file), 0) << file.toStdString() << " is listed";

    step(QStringLiteral("the good template selected and previewed"));
    selectReport(goodFile);
    user->menu(window->Command(TForm1::TCommand::NPreview));
    ASSERT_TRUE(waitFor([&] { return preview() && !preview()->Formatting; }));
    EXPECT_GT(preview()->Report()->PageCount(), 0);
    EXPECT_EQ(modals->takeMessages(), QStringList());
    shot(window.get(), QStringLiteral("preview"));

    for (const Failure &failure : failures) {
        step(QStringLiteral("%1 selected and previewed").arg(failure.file));
        if (!failure.onSelect.isEmpty())
            modals->expectMessage(failure.onSelect);
        selectReport(failure.file);
        ASSERT_TRUE(modals->settle());
        EXPECT_EQ(modals->takeMessages().size(), failure.onSelect.isEmpty() ? 0 : 1);
        if (failure.file == passwordFile) {
            // The changed server is not given the saved password: the user
            // is asked, and told why.
            modals->expectDialog<TLoginFrm>(QStringLiteral("the login for the changed server"), [&](TLoginFrm *login) {
                EXPECT_TRUE(login->Edit2->text().isEmpty());
                EXPECT_TRUE(login->Label5->text().contains(failure.unattended)) << login->Label5->text().toStdString();
                UserClicks::click(login->CancelBtn);
            });
        } else {
            modals->expectMessage(failure.onPreview);
        }
        user->menu(window->Command(TForm1::TCommand::NPreview));
        ASSERT_TRUE(modals->settle());
        EXPECT_EQ(modals->takeMessages().size(), failure.onPreview.isEmpty() ? 0 : 1) << "one message";
        EXPECT_FALSE(preview() && preview()->Report()->PageCount() > 0) << "nothing previewed";
    }
    EXPECT_FALSE(QFile::exists(at + QStringLiteral("old-sales.sqlite"))) << "no database made in its place";

    step(QStringLiteral("each template printed from the command line"));
    const CommandLineRun good = printUnattended(at + goodFile, queue);
    EXPECT_EQ(good.exitCode, 0) << good.errors.toStdString();
    for (const Failure &failure : failures) {
        const CommandLineRun run = printUnattended(at + failure.file, queue);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.errors.contains(failure.unattended)) << run.errors.toStdString();
    }
    const QStringList jobs = cups.queuedDocuments();
    ASSERT_EQ(jobs.size(), 1) << "only the good template printed";
    const QString printed = pdfText(jobs.first());
    for (const QString &product : products)
        EXPECT_TRUE(printed.contains(product)) << product.toStdString() << " is not printed";

    step(QStringLiteral("nothing loaded, nothing sent, nothing registered but the folder"));
    EXPECT_FALSE(QFile::exists(marker)) << "the extension library was loaded";
    EXPECT_EQ(listener.passwords(), QStringList());
    EXPECT_FALSE(listener.everything().contains(ColleaguesTemplates::savedPassword.toUtf8()));
    // Also in the program started again: only what the user chose is
    // registered, under the name the user gave it. The folder's repository
    // reaches its files through a folder entry of its own name; the
    // templates' databases stand marked as theirs.
    exitProgram();
    modals->expectMessage(failures[0].onSelect);
    startProgram();
    ASSERT_TRUE(modals->settle());
    QStringList repositoriesAdded = registeredRepositories(*window);
    for (const QString &name : registeredRepositoriesBefore)
        EXPECT_EQ(repositoriesAdded.removeAll(name), 1) << name.toStdString() << " is kept once";
    EXPECT_EQ(repositoriesAdded.join(", ").toStdString(), "From Ann");
    const QStringList databasesAfter = registeredDatabases(*window);
    for (const QString &entry : databasesBefore)
        EXPECT_TRUE(databasesAfter.contains(entry)) << entry.toStdString() << " changed";
    QStringList ownAdded;
    for (const QString &entry : databasesAfter)
        if (!databasesBefore.contains(entry) && !entry.endsWith(QLatin1String("|document")))
            ownAdded << entry;
    EXPECT_EQ(ownAdded.join(", ").toStdString(), QStringLiteral("From Ann|%1|own").arg(folder).toStdString());
}

} // namespace
} // namespace tabulix::test
