// Next on the Database step of the new-report wizard over a SQLite table of
// 100,000 rows: the dataset is made through the main window, opened, the
// field lists are filled and the data grid paints its first page. Each
// iteration goes back and on with another text, so that the dataset is made
// and opened again. The field list and the grid's rows are checked once
// outside the timed loop.
#include "app/dialogs/wizard/AddWizard.h"
#include "app/main/MainWizard.h"
#include "app/main/Unit1.h"
#include "app/services/MainSettings.h"
#include "app/services/myutils.h"
#include "bench/support/BenchMain.h"
#include "bench/support/BenchSupport.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzDBGridEx.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportOptions.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QListWidget>
#include <QTemporaryDir>

#include <memory>

namespace {

using namespace tabulix;
using bench::require;

constexpr int kRows = 100000;

QString ordersDatabase()
{
    static const QString file = [] {
        const QString path = bench::scratchFolder().filePath(QStringLiteral("orders.sqlite"));
        require(bench::runSqlite3(path,
                                  QStringLiteral("CREATE TABLE orders (ID INTEGER PRIMARY KEY, CUSTOMER VARCHAR(40), "
                                                 "CITY VARCHAR(30), AMOUNT NUMERIC(10,2), QTY INTEGER, ORDERED DATE, "
                                                 "SHIPPED DATE, A INTEGER, B INTEGER, NOTE TEXT);"
                                                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE "
                                                 "i<100000) INSERT INTO orders SELECT i, 'Customer ' || i, 'City ' || "
                                                 "(i % 7), i * 1.5, i % 9, '2024-01-01', '2024-01-02', i, i * 2, "
                                                 "'note ' || i FROM n;")),
                QStringLiteral("the orders database could not be made"));
        return path;
    }();
    return file;
}

struct WizardWindow {
    TForm1 form;
    std::unique_ptr<TAddWizardFrm> wizard;
    // A part of the wizard, found by its object name.
    template <class T>
    T *part(const char *name) const
    {
        T *found = wizard->findChild<T *>(QString::fromLatin1(name));
        require(found != nullptr, QStringLiteral("the wizard has no part named %1").arg(QLatin1String(name)));
        return found;
    }
    WizardWindow()
    {
        const QString folder = bench::scratchFolder().filePath(QStringLiteral("reports"));
        QDir().mkpath(folder);
        {
            TWZReport report;
            report.ReportOptions()->SetDescription(QStringLiteral("Orders"));
            report.SaveToFile(folder + QStringLiteral("/orders.dtt"));
        }
        form.ChangeDir(folder, QStringLiteral("Reports"), QStringLiteral("Report files"));
        TConnectionAttrs attrs;
        attrs.Initialize(grwFireDAC, ddSQLite, dntFile);
        attrs.SetParamValue(cprName, QStringLiteral("Orders"));
        attrs.SetParamValue(cprDatabase, ordersDatabase());
        form.DBConnectionInfoList()->Add(attrs);
        wizard = std::make_unique<TAddWizardFrm>(&form, form.Wizard().Context());
        wizard->resize(680, 620);
        wizard->show();
        QApplication::processEvents();
        // Chosen in the list as the user chooses it.
        auto *databases = part<TWZCombobox>("DSCombo");
        const int index = databases->findText(QStringLiteral("Orders"));
        require(index >= 0, QStringLiteral("the database is not in the wizard's list"));
        databases->setCurrentIndex(index);
        Q_EMIT databases->activated(index);
    }
    // Back to the Database step and Next with the query, until the grid has
    // painted its rows.
    void next(const QString &sql)
    {
        if (wizard->CurrentStep() != TAddWizardFrm::StepDatabase)
            part<TWZButton>("BackBtn")->click();
        part<TSQLEdit>("Memo")->setText(sql);
        auto *next = part<TWZButton>("NextBtn");
        next->setFocus();
        next->click();
        part<TwzDBGridEx>("DBGrid")->repaint();
    }
};

void BM_WizardNextOverHundredThousandRows(benchmark::State &state)
{
    WizardWindow window;
    window.next(QStringLiteral("select * from orders"));
    require(window.wizard->CurrentStep() == TAddWizardFrm::StepFields,
            QStringLiteral("the wizard did not reach the Fields step"));
    auto *fields = window.part<QListWidget>("FldList");
    require(fields->count() == 10, QStringLiteral("the field list is not the table's ten fields"));
    require(window.wizard->DataSet() && window.wizard->DataSet()->Active(), QStringLiteral("the dataset is not open"));

    int turn = 0;
    for (auto _ : state) {
        // Another text each time: the dataset is made and opened again.
        window.next(turn++ % 2 == 0 ? QStringLiteral("select * from orders where ID > 0")
                                    : QStringLiteral("select * from orders"));
        benchmark::DoNotOptimize(fields->count());
    }
    // After the timed loop: the dataset reaches every row, and holds every
    // value of every row as the table was made (the grid kept still).
    TDataSet *data = window.wizard->DataSet();
    require(data->RecordCount() == kRows, QStringLiteral("the dataset does not hold every row"));
    data->DisableControls();
    int row = 0;
    for (data->First(); !data->Eof(); data->Next()) {
        ++row;
        const QVariant made[] = {row,
                                 QStringLiteral("Customer %1").arg(row),
                                 QStringLiteral("City %1").arg(row % 7),
                                 row * 1.5,
                                 row % 9,
                                 QDate(2024, 1, 1),
                                 QDate(2024, 1, 2),
                                 row,
                                 row * 2,
                                 QStringLiteral("note %1").arg(row)};
        for (int c = 0; c < 10; ++c) {
            const QVariant held = data->Fields(c)->AsVariant();
            const bool same = made[c].typeId() == QMetaType::QString ? held.toString() == made[c].toString()
                              : made[c].typeId() == QMetaType::QDate ? held.toDate() == made[c].toDate()
                                                                     : held.toDouble() == made[c].toDouble();
            require(same, QStringLiteral("row %1, field %2 reads %3; the table holds %4")
                              .arg(row)
                              .arg(data->Fields(c)->FieldName(), held.toString(), made[c].toString()));
        }
    }
    data->First();
    data->EnableControls();
    require(row == kRows, QStringLiteral("%1 of the %2 rows read").arg(row).arg(kRows));
    state.SetItemsProcessed(state.iterations() * kRows);
    bench::reportPeakMemory(state);
}
BENCHMARK(BM_WizardNextOverHundredThousandRows)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    tabulix::TScopedPromptHandler escape([](const tabulix::TPromptRequest &request) -> std::optional<int> {
        return tabulix::EscapeAnswer(request.Buttons);
    });
    tabulix::bench::BenchProgram program;
    program.Application = tabulix::bench::BenchApplication::Widgets;
    program.PrivateHome = true;
    program.Prepare = [] {
        tabulix::MainSettings() = tabulix::TMainSettings();
        return true;
    };
    return tabulix::bench::runBenchmarkProgram(argc, argv, program);
}
