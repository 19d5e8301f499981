#pragma once

// The designer as the main window opens it: a folder repository holding
// two empty templates over a SQLite table of orders (ten columns, two
// hundred rows), the main window showing the folder, and the designer's
// modal loop driven from a zero-delay timer.

#include "app/designer/Rep.h"
#include "app/designer/wzReportDesignerBox.h"
#include "app/main/Unit1.h"
#include "platform/os/UserPrompt.h"
#include "tests/app/services/AppTestSupport.h"
#include "wzcommon/controls/wzStringGridEx.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportOptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSize>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace tabulix::test {

// The orders table: ten columns, two hundred rows.
inline bool createOrders(const QString &file)
{
    bool made = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("designer-orders"));
        db.setDatabaseName(file);
        QSqlQuery q(db);
        made = db.open()
               && q.exec(QStringLiteral("create table orders (ID integer, CUSTOMER varchar(30), CITY varchar(20), "
                                        "ITEM varchar(30), QTY integer, PRICE real, TOTAL real, ORDERED date, "
                                        "PAID integer, NOTE varchar(40))"));
        made = made && db.transaction();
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
inline void writeOrdersTemplate(const QString &path, const QString &database, const QString &description)
{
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
        ASSERT_TRUE(createOrders(database));
        writeOrdersTemplate(folder + QStringLiteral("/orders.dtt"), database, QStringLiteral("Orders"));
        writeOrdersTemplate(folder + QStringLiteral("/other.dtt"), database, QStringLiteral("Other orders"));
    }
    int rowOf(const TForm1 &form, const QString &name) const
    {
        for (int row = 1; row < form.Grid->RowCount(); ++row)
            if (form.RowDescr(row) && QFileInfo(form.RowDescr(row)->FileName).fileName() == name)
                return row;
        return -1;
    }
    // Shows the main window on the folder with a template's row selected.
    void open(TForm1 &form, const QString &name = QStringLiteral("orders.dtt"))
    {
        form.resize(1000, 700);
        form.ChangeDir(folder, QStringLiteral("Reports"), QStringLiteral("Report files"));
        form.show();
        QCoreApplication::processEvents();
        const int row = rowOf(form, name);
        ASSERT_GT(row, 0);
        form.Grid->SetRow(row);
        form.UpdateReportData(row, TDesignTab::Description, false);
    }
    // Opens the designer from the builder tab and runs the script in its
    // modal loop; the designer is closed afterwards unless the script did.
    void design(TForm1 &form, const std::function<void(TRepFrm &)> &script)
    {
        bool ran = false;
        QTimer poll;
        poll.setInterval(0);
        QObject::connect(&poll, &QTimer::timeout, &form, [&] {
            TRepFrm *designer = form.findChild<TRepFrm *>();
            if (!designer || !designer->isVisible())
                return;
            poll.stop();
            const auto closing = qScopeGuard([designer] {
                if (designer->isVisible())
                    designer->close();
            });
            QCoreApplication::processEvents();
            ran = true;
            script(*designer);
        });
        poll.start();
        form.SetDesignTab(TDesignTab::ReportBuilder);
        poll.stop();
        EXPECT_TRUE(ran);
    }
    // An A4 page whatever printers this machine has, wide enough to show
    // the page beside the docked tool windows.
    static void showA4Page(TRepFrm &designer)
    {
        designer.PrinterPageSize = [](bool landscape) -> std::optional<QSize> {
            return landscape ? QSize(1123, 794) : QSize(794, 1123);
        };
        designer.UpdatePageSize();
        designer.resize(1200, 800);
        designer.ReportDesignerBox->RedrawArea(darAll);
    }
    QStringList messages() const
    {
        QStringList list;
        for (const TPromptRequest &request : prompts)
            list << request.Message;
        return list;
    }

    QString folder;
    QString database;
};

} // namespace tabulix::test
