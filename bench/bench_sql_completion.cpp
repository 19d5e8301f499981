// SQL completion in the main window's SQL editor over a PostgreSQL database
// of 10,000 tables: each iteration marks the table-name cache dirty, so the
// popup after "FROM " reads every table name from the server again, fills
// the cache and prepares its list. Needs the settings of scripts/services
// (TABULIX_PG_*) in the environment; the tables live in a schema of their
// own, dropped again at the end. The popup's list is checked once outside
// the timed loop.
#include "app/main/MainCompletion.h"
#include "app/main/MainDataPanel.h"
#include "app/main/Unit1.h"
#include "app/main/editors/CompletionPopup.h"
#include "app/services/MainSettings.h"
#include "app/services/myutils.h"
#include "bench/support/BenchMain.h"
#include "bench/support/BenchSupport.h"
#include "platform/data/SqlConnection.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportOptions.h"

#include <QApplication>
#include <QDir>
#include <QSet>
#include <QTemporaryDir>

#include <memory>

namespace {

using namespace tabulix;
using bench::require;

constexpr int kTables = 10000;
const QString kSchema = QStringLiteral("bench_completion");

QString pgSetting(const char *name)
{
    const QByteArray variable = QByteArray("TABULIX_PG_") + name;
    return qEnvironmentVariable(variable.constData());
}

// The schema of 10,000 tables, made once per run and dropped at exit.
class TableSchema {
public:
    bool ensure(QString &skip)
    {
        if (m_ready)
            return true;
        if (pgSetting("PORT").isEmpty()) {
            skip = QStringLiteral("PostgreSQL settings not in the environment");
            return false;
        }
        m_conn = std::make_unique<TSQLConnection>();
        m_conn->SetDriverName(QStringLiteral("QPSQL"));
        m_conn->HostName = pgSetting("HOST");
        m_conn->Port = pgSetting("PORT").toInt();
        m_conn->UserName = pgSetting("USER");
        m_conn->Password = pgSetting("PASSWORD");
        m_conn->DatabaseName = pgSetting("DATABASE");
        try {
            m_conn->Open();
            dropSchema();
            m_conn->ExecSQL(QStringLiteral("create schema %1").arg(kSchema));
            forEveryTable(QStringLiteral("create table %1.orders_%s (id integer, name varchar(40))"));
        } catch (const Exception &e) {
            skip = e.message();
            return false;
        }
        m_ready = true;
        return true;
    }
    ~TableSchema()
    {
        if (!m_ready)
            return;
        try {
            dropSchema();
            // Ignored: the next run drops the schema before it makes it.
        } catch (...) {
        }
    }

private:
    // Runs `statement` (%1 the schema, %s the table's number) for every
    // table, a thousand per transaction: each table takes a lock until its
    // transaction ends, and the server's lock table is finite.
    void forEveryTable(const QString &statement)
    {
        for (int first = 1; first <= kTables; first += 1000)
            m_conn->ExecSQL(QStringLiteral("do $$ begin for i in %1..%2 loop execute format('%3', i); end loop; "
                                           "exception when invalid_schema_name then null; end $$")
                                .arg(first)
                                .arg(first + 999)
                                .arg(statement.arg(kSchema)));
    }
    void dropSchema()
    {
        forEveryTable(QStringLiteral("drop table if exists %1.orders_%s"));
        m_conn->ExecSQL(QStringLiteral("drop schema if exists %1 cascade").arg(kSchema));
    }

    std::unique_ptr<TSQLConnection> m_conn;
    bool m_ready = false;
};

TableSchema *gSchema = nullptr;

// The main window with the database chosen on its data-source panel and the
// SQL editor holding "select * from " with the caret at its end.
struct CompletionWindow {
    TForm1 form;
    TSQLCompletionProposal *popup = nullptr;

    CompletionWindow()
    {
        const QString folder = bench::scratchFolder().filePath(QStringLiteral("reports"));
        QDir().mkpath(folder);
        {
            TWZReport report;
            report.ReportOptions()->SetDescription(QStringLiteral("Orders"));
            report.SaveToFile(folder + QStringLiteral("/orders.dtt"));
        }
        form.resize(900, 600);
        form.ChangeDir(folder, QStringLiteral("Reports"), QStringLiteral("Report files"));
        TConnectionAttrs attrs;
        attrs.Initialize(grwFireDAC, ddPGSQL, dntUnknown);
        attrs.SetParamValue(cprName, QStringLiteral("Pg"));
        attrs.SetParamValue(cprServer, pgSetting("HOST"));
        attrs.SetParamValue(cprPort, pgSetting("PORT"));
        attrs.SetParamValue(cprDatabase, pgSetting("DATABASE"));
        attrs.SetParamValue(cprUserName, pgSetting("USER"));
        attrs.SetParamValue(cprPassword, pgSetting("PASSWORD"));
        form.DBConnectionInfoList()->Add(attrs);
        form.DataPanel().UpdateMRUDBList();
        form.show();
        form.SetDesignTab(TDesignTab::DataSource);
        const int index = form.DataPanel().Controls().DSCombo->findText(QStringLiteral("Pg"));
        require(index >= 0, QStringLiteral("the database is not in the panel's list"));
        form.DataPanel().Controls().DSCombo->setCurrentIndex(index);
        Q_EMIT form.DataPanel().Controls().DSCombo->activated(index);
        form.activateWindow();
        QApplication::setActiveWindow(&form);
        QApplication::processEvents();
        popup = form.Completion().SynCompletionProposal();
        const QString text = QStringLiteral("select * from ");
        form.DSMemo->setText(text);
        form.DSMemo->setFocus();
        form.DSMemo->setCursorPosition(0, int(text.toUtf8().size()));
    }

    // Reads the table names afresh and prepares the popup.
    void complete()
    {
        popup->Cancel();
        form.Completion().MarkTableNameCacheDirty();
        popup->Execute();
    }
};

void BM_CompletionAfterFromOverTenThousandTables(benchmark::State &state)
{
    QString skip;
    if (!gSchema->ensure(skip)) {
        state.SkipWithError(skip.toStdString().c_str());
        return;
    }
    CompletionWindow window;
    // Every table the server holds, each once under its own name, and no
    // other of the schema: the list of the first read and of the last.
    const auto requireEveryTable = [&window] {
        require(window.popup->IsOpen(), QStringLiteral("the popup did not open after FROM"));
        const QString prefix = kSchema + QLatin1String(".orders_");
        QSet<QString> ours;
        int listed = 0;
        for (const QString &name : window.popup->InsertList) {
            if (name.startsWith(kSchema + u'.')) {
                ours.insert(name);
                ++listed;
            }
        }
        for (int n = 1; n <= kTables; ++n)
            require(ours.contains(prefix + QString::number(n)),
                    QStringLiteral("the popup lacks %1%2").arg(prefix).arg(n));
        require(listed == kTables && ours.size() == kTables,
                QStringLiteral("the popup lists %1 names of the schema for its %2 tables").arg(listed).arg(kTables));
    };
    window.complete();
    requireEveryTable();

    for (auto _ : state) {
        window.complete();
        benchmark::DoNotOptimize(window.popup->InsertList.size());
    }
    requireEveryTable();
    state.SetItemsProcessed(state.iterations() * kTables);
    bench::reportPeakMemory(state);
}
BENCHMARK(BM_CompletionAfterFromOverTenThousandTables)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    // Questions are answered with Escape, as a user who keeps the text typed.
    tabulix::TScopedPromptHandler escape([](const tabulix::TPromptRequest &request) -> std::optional<int> {
        return tabulix::EscapeAnswer(request.Buttons);
    });
    std::unique_ptr<TableSchema> schema;
    tabulix::bench::BenchProgram program;
    program.Application = tabulix::bench::BenchApplication::Widgets;
    program.PrivateHome = true;
    program.Prepare = [&schema] {
        tabulix::MainSettings() = tabulix::TMainSettings();
        schema = std::make_unique<TableSchema>();
        gSchema = schema.get();
        return true;
    };
    // The schema is dropped before the application goes, also when a check
    // stops the run.
    tabulix::bench::releaseBeforeTheApplication([&schema] {
        gSchema = nullptr;
        schema.reset();
    });
    return tabulix::bench::runBenchmarkProgram(argc, argv, program);
}
