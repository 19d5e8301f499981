// A received template's SQL in the main window: where its data opens (the
// Open data source button, the preview) a statement that writes is refused
// before it runs, with the message read back, even when the template's
// connection is the one the user registered for the same file, and after
// the user edited part of it. SQL the user types in the editor runs as the
// user wrote it.

#include "app/main/MainDataPanel.h"
#include "app/main/MainDataSheet.h"
#include "app/main/Unit1.h"
#include "app/services/myutils.h"
#include "tests/app/main/MainWindowInput.h"
#include "tests/app/services/AppTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "wzcommon/controls/wzControlKit.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzreport/engine/wzReportDataOptions.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabBar>
#include <QTest>

using namespace tabulix;
using namespace tabulix::test;

namespace {

class ReportStatementsGui : public AppGuiTest {
protected:
    void SetUp() override
    {
        AppGuiTest::SetUp();
        // Failures of event handlers reach the message box, as in the program.
        previousErrors = SetControlErrorHandler([](const QString &message) { ShowApplicationError(message); });
        database = home.path("shop.db");
        ASSERT_TRUE(createSQLiteTable(database, "create table t (id integer primary key, name text)"));
        sqlite("insert into t (name) values ('a'), ('b'), ('c')");
        ASSERT_EQ(sqlite("select count(*) from t").toInt(), 3);
        folder = home.path("reports");
        QDir().mkpath(folder);
    }
    QVariant sqlite(const QString &sql) const
    {
        QVariant value;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
            db.setDatabaseName(database);
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(sql) && q.next())
                    value = q.value(0);
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
        return value;
    }
    static void attrsOf(TConnectionAttrs &attrs, const char *name, const QString &file)
    {
        attrs.Initialize(grwFireDAC, ddSQLite, dntFile);
        attrs.SetParamValue(cprName, QString::fromLatin1(name));
        attrs.SetParamValue(cprDatabase, file);
    }
    void saveTemplate(const QString &file, const QString &sql) const
    {
        TWZReport report;
        TwzReportDataOptions *data = report.DataOptions();
        data->SetDataSourceType(rdstDB);
        TConnectionAttrs attrs;
        attrsOf(attrs, "Shop", database);
        data->SetConnectionAttrs(&attrs);
        data->SetDatasetType(rdstQuery);
        data->SetDatasetText(sql);
        report.SaveToFile(folder + QLatin1Char('/') + file);
    }
    static void click(QWidget *widget, const QPoint &at)
    {
        ASSERT_TRUE(widget->isEnabled());
        QTest::mouseClick(widget, Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    }
    static int rowOf(TForm1 &form, const QString &file)
    {
        for (int row = 1; row < form.Grid->RowCount(); ++row)
            if (form.Grid->Cells(1, row) == file)
                return row;
        return -1;
    }
    // The refusal among the messages shown since the last call.
    bool refused(const QString &why)
    {
        const QStringList shown = promptMessages();
        prompts.clear();
        for (const QString &message : shown)
            if (message.contains(QStringLiteral("The statement was refused before it ran: ") + why))
                return true;
        ADD_FAILURE() << "shown: " << shown.join(QLatin1String(" | ")).toStdString();
        return false;
    }

    void TearDown() override
    {
        SetControlErrorHandler(previousErrors);
        AppGuiTest::TearDown();
    }

    QString database;
    QString folder;
    TControlErrorHandler previousErrors;
};

TEST_F(ReportStatementsGui, ATemplatesStatementIsRefusedWhereItsDataOpensTheUsersTypedStatementRuns)
{
    saveTemplate(QStringLiteral("wipe.dtt"), QStringLiteral("delete from t returning id"));
    TForm1 form;
    // The user registered the same file earlier.
    TConnectionAttrs own;
    attrsOf(own, "Own", database);
    form.DBConnectionInfoList()->Add(own);
    form.resize(900, 600);
    form.ChangeDir(folder, QStringLiteral("Reports"), QStringLiteral("Report files"));
    showActive(&form);

    const int row = rowOf(form, QStringLiteral("wipe.dtt"));
    ASSERT_GT(row, 0);
    click(form.Grid->viewport(), form.Grid->CellRect(1, row).center());
    click(form.DesignPages, form.DesignPages->tabRect(1).center());
    ASSERT_EQ(form.DesignPages->currentIndex(), 1);

    // The data sheet's button, then the preview's key.
    prompts.clear();
    TwzSoftButton *open = form.DataPanel().Controls().OpenDSBtn;
    click(open, open->rect().center());
    EXPECT_TRUE(refused(QStringLiteral("it writes to the table \"t\"")));
    EXPECT_FALSE(form.DataSheet().IsOpen());
    keepArtefact(grabImage(&form), "app", "report-statement-refused");
    pressKey(form, Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(refused(QStringLiteral("it writes to the table \"t\"")));
    EXPECT_EQ(sqlite("select count(*) from t").toInt(), 3);

    // Editing part of the template's statement leaves the rest of it the
    // template's: it still only reads.
    form.DSMemo->setFocus();
    form.DSMemo->setCursorPosition(0, int(form.DSMemo->text().size()));
    QTest::keyClicks(form.DSMemo, QStringLiteral(", name"));
    QCoreApplication::processEvents();
    ASSERT_EQ(form.DSMemo->text(), QStringLiteral("delete from t returning id, name"));
    click(open, open->rect().center());
    EXPECT_TRUE(refused(QStringLiteral("it writes to the table \"t\"")));
    EXPECT_FALSE(form.DataSheet().IsOpen());
    EXPECT_EQ(sqlite("select count(*) from t").toInt(), 3);

    // What the user types in the editor runs as written.
    form.DSMemo->setFocus();
    form.DSMemo->selectAll();
    QTest::keyClicks(form.DSMemo, QStringLiteral("delete from t where id = 1 returning id"));
    QCoreApplication::processEvents();
    click(open, open->rect().center());
    EXPECT_TRUE(form.DataSheet().IsOpen()) << promptMessages().join(QLatin1String(" | ")).toStdString();
    EXPECT_EQ(sqlite("select count(*) from t").toInt(), 2);
}

} // namespace
