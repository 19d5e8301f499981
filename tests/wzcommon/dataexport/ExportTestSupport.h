#pragma once

// What the exporter tests share: a minimal exporter, a fake data grid and a
// small SQLite table.

#include "platform/data/DataSet.h"
#include "platform/data/SqlConnection.h"
#include "platform/data/SqlDataSet.h"
#include "wzcommon/dataexport/wzExport.h"
#include "wzcommon/dataexport/wzExportGrid.h"
#include "wzcommon/expressions/wzDBStats.h"

#include <QTemporaryDir>

#include <functional>

#include <memory>
#include <vector>

namespace tabulix::test {

// The smallest complete exporter: "H", "T" and "F" lines for header, title
// and footer, and one line of the mappings' texts joined by "|" per record.
// A record whose id is in FailingIds fails half way through its line.
class TProbeExport : public TWZExport {
    Q_OBJECT
public:
    std::unique_ptr<TWZExport> CreateInstance() const override { return std::make_unique<TProbeExport>(); }
    QString GetDescription() const override { return QStringLiteral("Probe"); }
    QList<TExportMode> ContinuableModes() const override { return Continuable; }

    QList<int> FailingIds;
    QList<TExportMode> Continuable;
    using TWZExport::GetFieldText;

protected:
    void WriteHeader() override
    {
        WriteBOM();
        PutLine(QStringLiteral("H"));
    }
    void WriteTitle() override { PutLine(QStringLiteral("T")); }
    void PrepareAppend(QIODevice &stream) override { stream.seek(stream.size()); }
    void WriteFooter() override { PutLine(QStringLiteral("F")); }
    void WriteRecord(bool KeepBuffered, bool UpdateAggregates) override
    {
        SetExportLevel(elCell);
        if (UpdateAggregates && Stats())
            Stats()->FillAll(Calculator(), 0, true, true);
        QStringList cells;
        for (int i = 0; i < Mappings()->Count(); ++i) {
            const QString name = Mappings()->GetItem(i)->SrcFieldName();
            const TField *field = SrcDataset()->FindField(name);
            if (!field)
                throw Exception(QStringLiteral("ExpErr-00006: Unknown source field name: %1.").arg(name));
            cells << GetFieldText(field, i);
            if (i == 0 && FailingIds.contains(field->AsInteger())) {
                WriteString(cells.join(QLatin1Char('|')));
                throw Exception(QStringLiteral("Record %1 failed.\nSecond line, with 'quotes'.").arg(field->AsInteger()));
            }
        }
        PutLine(cells.join(QLatin1Char('|')));
        SetExportLevel(elRow);
        SetRowsExported(RowsExported() + 1);
        FinishRecordOutput(KeepBuffered);
    }
};

// The rows of comma-separated text with double-quoted fields, as a
// spreadsheet program writes them.
inline QList<QStringList> parseCsv(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            row << field;
            field.clear();
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            row << field;
            rows << row;
            row.clear();
            field.clear();
        } else {
            field += c;
        }
    }
    if (!field.isEmpty() || !row.isEmpty())
        rows << (row << field);
    return rows;
}

// A grid over a dataset with the columns a test describes.
class FakeGrid : public IwzExportGrid {
public:
    struct Column {
        QString fieldName;
        QString caption;
        bool visible = true;
        TColor color = clNone;
        TAlignment alignment = taLeftJustify;
        QString fontName = QStringLiteral("Arial");
    };
    FakeGrid(TDataSet *dataSet, std::vector<Column> columns)
        : m_dataSet(dataSet)
        , m_columns(std::move(columns))
    {
    }
    TDataSet *ExportDataSet() const override { return m_dataSet; }
    int ExportColumnCount() const override { return int(m_columns.size()); }
    bool ExportColumnVisible(int i) const override { return m_columns.at(size_t(i)).visible; }
    QString ExportColumnFieldName(int i) const override { return m_columns.at(size_t(i)).fieldName; }
    TField *ExportColumnField(int i) const override { return m_dataSet->FindField(m_columns.at(size_t(i)).fieldName); }
    QString ExportColumnTitleCaption(int i) const override { return m_columns.at(size_t(i)).caption; }
    int ExportColumnWidth(int) const override { return 64; }
    bool ExportTitlesVisible() const override { return true; }
    QList<QByteArray> ExportSelectedRows() const override { return Selected; }
    TFont ExportColumnFont(int i) const override
    {
        TFont font;
        font.Name = m_columns.at(size_t(i)).fontName;
        font.setSize(11);
        font.Style = {fsBold};
        font.Color = clRed;
        return font;
    }
    TColor ExportColumnColor(int i) const override { return m_columns.at(size_t(i)).color; }
    TAlignment ExportColumnAlignment(int i) const override { return m_columns.at(size_t(i)).alignment; }
    TColor ExportGridColor() const override { return GridColor; }
    // The grid's own step: a handler that the test sets.
    void ExportCellParams(int i, TDBGridCellParams &params) override
    {
        if (CellStep)
            CellStep(i, params);
    }
    QList<QByteArray> Selected;
    TColor GridColor = clYellow;
    std::function<void(int, TDBGridCellParams &)> CellStep;
    std::vector<Column> &Columns() { return m_columns; }

private:
    TDataSet *m_dataSet;
    std::vector<Column> m_columns;
};

// A SQLite file with the table items(id, name, amount, flag, stamp, data)
// of ten rows; row 4 holds nulls in every column but id.
class SQLiteItems {
public:
    SQLiteItems()
    {
        conn.SetDriverName(QStringLiteral("QSQLITE"));
        conn.DatabaseName = dir.filePath(QStringLiteral("items.sqlite"));
        conn.Open();
        conn.ExecSQL(QStringLiteral("create table items (id integer primary key, name varchar(20), "
                                    "amount numeric(10,2), flag boolean, stamp datetime, data blob)"));
        for (int i = 1; i <= 10; ++i) {
            if (i == 4) {
                conn.ExecSQL(QStringLiteral("insert into items (id) values (4)"));
                continue;
            }
            conn.ExecSQL(QStringLiteral("insert into items values (?, ?, ?, ?, ?, ?)"),
                         QVariantList{i, QStringLiteral("item %1").arg(i), i * 2.5 + (i % 3), i % 2 == 0,
                                      QStringLiteral("2024-03-%1 10:00:00").arg(i, 2, 10, QLatin1Char('0')),
                                      QByteArray("\x0F\xA0", 2)});
        }
        table.SetConnection(&conn);
        table.SetTableName(QStringLiteral("items"));
        table.Open();
    }
    QTemporaryDir dir;
    TSQLConnection conn;
    TSQLTable table;
};

} // namespace tabulix::test
