#pragma once

// The data grid tests' table: a SQLite file of 40 records with a column of
// each kind a cell treats apart, shown in a grid of 70-pixel columns.

#include "platform/data/SqlConnection.h"
#include "platform/data/SqlDataSet.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/wzcommon/controls/ControlsFixtures.h"
#include "wzcommon/controls/wzDBGrid.h"

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

namespace tabulix::test {

// A SQLite table of 40 records: id n, name "r<n>" with trailing blanks,
// amount n / 2, a date, a date-time, a time, a flag, a memo, bytes and a PNG
// picture in record 1 (a blob of no known kind in record 2).
struct RecordsDb {
    QTemporaryDir dir;
    QString path;
    TSQLConnection conn;
    TSQLTable table;
    TDataSource source;
    RecordsDb()
    {
        path = openSqliteFile(conn, dir.path(), QStringLiteral("records.sqlite"));
        conn.ExecSQL(QStringLiteral("create table t (id integer primary key, name varchar(20), amount real, "
                                    "day date, stamp datetime, clock time, flag boolean, memo text, raw blob)"));
        for (int n = 1; n <= 40; ++n) {
            QVariant raw;
            if (n == 1)
                raw = pngOf(QSize(30, 20), Qt::red);
            else if (n == 2)
                raw = QByteArray("no picture at all", 17);
            conn.ExecSQL(QStringLiteral("insert into t values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         QVariantList{n, QStringLiteral("r%1   ").arg(n), n / 2.0,
                                      QStringLiteral("2024-01-%1").arg(n % 28 + 1, 2, 10, QLatin1Char('0')),
                                      QStringLiteral("2024-02-01 10:%1:00").arg(n % 60, 2, 10, QLatin1Char('0')),
                                      QStringLiteral("08:%1:00").arg(n % 60, 2, 10, QLatin1Char('0')), n % 2,
                                      QStringLiteral("memo %1").arg(n), raw});
        }
        table.SetConnection(&conn);
        table.SetTableName(QStringLiteral("t"));
        source.SetDataSet(&table);
    }

    // What sqlite3 reads of the table.
    QString sqlite(const QString &sql) const { return sqliteRead(path, sql); }
};

class DBGridRecordsGui : public GuiTest {
protected:
    void SetUp() override
    {
        grid = std::make_unique<TWZDBGrid>();
        grid->resize(720, 300);
        grid->SetDataSource(&db.source);
        db.table.Open();
        for (int i = 0; i < grid->ColumnCount(); ++i)
            grid->Columns(i)->SetWidth(70);
        showActive(grid.get());
        grid->setFocus();
        QApplication::processEvents();
    }
    void TearDown() override { grid.reset(); }

    // The grid column of a field.
    int col(const char *field) const { return grid->GridColumnOf(grid->ColIndexByName(QString::fromLatin1(field))); }
    QPoint at(int gridCol, int gridRow) const { return grid->GetCellRect(gridCol, gridRow).center(); }

    RecordsDb db;
    std::unique_ptr<TWZDBGrid> grid;
};

} // namespace tabulix::test
