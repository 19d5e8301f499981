// Completion in the SQL editor over the PostgreSQL test server: a table
// whose name needs quotes, a schema of its own, the type names after a
// double colon and the columns of an alias's table.
#include "app/main/MainCompletion.h"
#include "app/main/MainDataPanel.h"
#include "app/main/Unit1.h"
#include "app/main/editors/CompletionPopup.h"
#include "tests/app/services/AppTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/ServerClients.h"
#include "tests/support/TestSupport.h"
#include "tests/wzreport/engine/DataTestSupport.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzreport/engine/wzReportOptions.h"

#include <QScopeGuard>
#include <QTest>
#include <QTimer>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Drives the main window's completion against a live PostgreSQL server and checks both what the
// popup proposes and what accepting a proposal writes into the editor. The test creates its tables
// through the server's client, saves a report so that the window has a folder to show, then
// registers the server as a connection and chooses it. After that, a series of statements runs on
// the same form and popup, each one starting by cancelling what the one before left open.
class CompletionDb : public AppGuiTest {};

TEST_F(CompletionDb, TablesSchemasTypesAndColumnsOfPostgreSQL)
{
    TABULIX_REQUIRE_SERVICE(s, Service::PostgreSQL);
    // "if exists" lets one text serve twice: before the creation, to clear what an aborted run
    // left behind, and in the cleanup.
    const QString drop = QStringLiteral("drop schema if exists hrev cascade; drop table if exists \"order items\";");
    ASSERT_TRUE(runClient(Service::PostgreSQL, s,
                          drop
                              + "create schema hrev; create table hrev.orders (id integer);"
                                "create table \"order items\" (id serial, \"Order Date\" date, note varchar(40));")
                    .ok());
    // Set up before any later ASSERT can leave the test, so the tables are dropped on every way
    // out. The form is declared further down and is therefore destroyed before the guard runs.
    const auto cleanup = qScopeGuard([&] { runClient(Service::PostgreSQL, s, drop); });

    const QString folder = home.path("reports");
    QDir().mkpath(folder);
    {
        TWZReport report;
        report.ReportOptions()->SetDescription("Orders");
        report.SaveToFile(folder + "/orders.dtt");
    }
    TForm1 form;
    form.resize(900, 600);
    form.ChangeDir(folder, "Reports", "Report files");
    TConnectionAttrs attrs;
    describeServerAttrs(attrs, ddPGSQL, s, s.password);
    attrs.SetParamValue(cprName, "Pg");
    form.DBConnectionInfoList()->Add(attrs);
    form.DataPanel().UpdateMRUDBList();
    form.show();
    form.SetDesignTab(TDesignTab::DataSource);
    const int index = form.DataPanel().Controls().DSCombo->findText("Pg");
    ASSERT_GE(index, 0);
    chooseFromList(form.DataPanel().Controls().DSCombo, index);
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    TSQLCompletionProposal *popup = form.Completion().SynCompletionProposal();
    // Puts the cursor at the end of the first part and types only the second, so the trigger comes
    // from real key strokes. The column is counted in UTF-8 bytes: "select * from" gives 13.
    // Execute() then asks for the proposals directly, without waiting for the popup's timer.
    const auto run = [&](const QString &before, const QString &typed) {
        popup->Cancel();
        form.DSMemo->setText(before);
        form.DSMemo->setFocus();
        form.DSMemo->setCursorPosition(0, int(before.toUtf8().size()));
        QTest::keyClicks(form.DSMemo, typed);
        popup->Execute();
    };

    run("select * from", " ");
    ASSERT_TRUE(popup->IsOpen());
    // The test account owns no schema: its tables come qualified.
    EXPECT_TRUE(popup->InsertList.contains("public.order items")) << popup->InsertList.join(", ").toStdString();
    EXPECT_TRUE(popup->InsertList.contains("hrev.orders"));
    // Proposals such as hrev.orders contain a dot, so typing one must not end the token.
    EXPECT_FALSE(popup->EndOfTokenChr.contains('.'));

    run("select * from hrev", ".");
    ASSERT_TRUE(popup->IsOpen());
    // The schema already stands before the dot, so the name is proposed without it.
    EXPECT_EQ(popup->InsertList, QStringList({"orders"}));

    run("select id", "::");
    ASSERT_TRUE(popup->IsOpen());
    EXPECT_FALSE(popup->InsertList.isEmpty());
    // In PostgreSQL serial is shorthand for an integer column with a sequence and cannot be the
    // target of a cast. The substring also catches bigserial and smallserial.
    for (const QString &type : popup->InsertList)
        EXPECT_FALSE(type.toUpper().contains("SERIAL")) << type.toStdString();

    run("select * from \"order items\" o where o", ".");
    ASSERT_TRUE(popup->IsOpen());
    EXPECT_EQ(popup->Tag, 2);
    // The server's reader gives a name that needs quotes in its quotes.
    ASSERT_TRUE(popup->InsertList.contains("\"Order Date\"")) << popup->InsertList.join(", ").toStdString();
    EXPECT_FALSE(popup->EndOfTokenChr.contains('"'));
    // InsertList and ItemList run in parallel, so the index found in one is used in the other.
    const int note = int(popup->InsertList.indexOf("note"));
    ASSERT_GE(note, 0);
    EXPECT_TRUE(TSQLCompletionProposal::PlainColumns(popup->ItemList.at(note)).value(1).endsWith("(40)"))
        << popup->ItemList.at(note).toStdString();
    // SetCurrent() counts the rows on show, while Shown() holds indices into InsertList. The name
    // is therefore looked up twice: first its index, then the row showing that index.
    popup->SetCurrent(int(popup->Shown().indexOf(int(popup->InsertList.indexOf("\"Order Date\"")))));
    popup->Accept();
    EXPECT_EQ(form.DSMemo->text(), "select * from \"order items\" o where o.\"Order Date\"");

    run("select * from ", "public");
    // The accepted name replaces the typed "public" instead of following it, and only the part
    // after the dot gets quotes.
    popup->SetCurrent(int(popup->Shown().indexOf(int(popup->InsertList.indexOf("public.order items")))));
    popup->Accept();
    EXPECT_EQ(form.DSMemo->text(), "select * from public.\"order items\"");
}

} // namespace
