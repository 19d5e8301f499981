#pragma once

// What the exporter tests share: a minimal exporter, a fake data grid and a
// small SQLite table.

#include "platform/data/DataSet.h"
#include "platform/data/MemDataSet.h"
#include "platform/data/SqlConnection.h"
#include "platform/data/SqlDataSet.h"
#include "wzcommon/dataexport/wzExport.h"
#include "wzcommon/dataexport/wzExportGrid.h"
#include "wzcommon/expressions/wzDBStats.h"

#include "tests/support/OfficeConversion.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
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
                throw Exception(
                    QStringLiteral("Record %1 failed.\nSecond line, with 'quotes'.").arg(field->AsInteger()));
            }
        }
        PutLine(cells.join(QLatin1Char('|')));
        SetExportLevel(elRow);
        SetRowsExported(RowsExported() + 1);
        FinishRecordOutput(KeepBuffered);
    }
};

// A memory table of the given columns (name, type, size) and rows; an
// invalid variant is a null.
struct ColumnSpec {
    QString name;
    TFieldType type;
    int size = 0;
    int precision = 0; // a decimal's digits; its size is the scale
};
inline std::unique_ptr<TMemDataSet> memTable(const std::vector<ColumnSpec> &columns, const QList<QVariantList> &rows)
{
    auto ds = std::make_unique<TMemDataSet>();
    for (const ColumnSpec &c : columns)
        ds->AddFieldDef(c.name, c.type, c.size).Precision = c.precision;
    ds->CreateDataSet();
    for (const QVariantList &row : rows) {
        ds->Append();
        for (qsizetype i = 0; i < row.size() && i < qsizetype(columns.size()); ++i)
            if (row.at(i).isValid())
                ds->FieldByName(columns[size_t(i)].name)->SetValue(row.at(i));
        ds->Post();
    }
    ds->First();
    return ds;
}

// A PNG picture of one red colour.
inline QByteArray pngOf(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(200, 30, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// What an exporter writes for a dataset into a stream.
inline QByteArray exportToBytes(TWZExport &e, TDataSet &ds)
{
    e.SetSrcDataset(&ds);
    e.CheckMappings();
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    e.ExportToStream(out);
    return out.data();
}

// Exports a dataset into a file; the failure message, empty when it worked.
inline QString exportToFile(TWZExport &e, TDataSet &ds, const QString &path)
{
    e.SetSrcDataset(&ds);
    e.CheckMappings();
    QString target = path;
    e.ExportToFile(target);
    return e.ExportResult().Fail ? e.ExportResult().ErrorMessage : QString();
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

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

// The cells of a document as LibreOffice reads it, through its CSV filter
// (UTF-8, comma, double quotes), line breaks in cells as bare line feeds;
// false with the log when it fails.
inline bool officeCells(const QString &document, const QString &outDir, QList<QStringList> &rows, QString &log,
                        const QStringList &extraArgs = {})
{
    const OfficeConversion c = convertWithOffice(document, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"),
                                                 outDir, extraArgs, QStringLiteral("csv"));
    log = c.log;
    if (!c.ok)
        return false;
    rows = parseCsv(QString::fromUtf8(readFile(c.outputFile)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    return true;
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
        TAlignment titleAlignment = taLeftJustify;
        int width = 64;
        TColor titleColor = clSilver;
    };
    FakeGrid(TDataSet *dataSet, std::vector<Column> columns) : m_dataSet(dataSet), m_columns(std::move(columns)) {}
    TDataSet *ExportDataSet() const override { return m_dataSet; }
    int ExportColumnCount() const override { return int(m_columns.size()); }
    bool ExportColumnVisible(int i) const override { return m_columns.at(size_t(i)).visible; }
    QString ExportColumnFieldName(int i) const override { return m_columns.at(size_t(i)).fieldName; }
    TField *ExportColumnField(int i) const override { return m_dataSet->FindField(m_columns.at(size_t(i)).fieldName); }
    QString ExportColumnTitleCaption(int i) const override { return m_columns.at(size_t(i)).caption; }
    int ExportColumnWidth(int i) const override { return m_columns.at(size_t(i)).width; }
    bool ExportTitlesVisible() const override { return true; }
    bool ExportVisitSelectedRows(const std::function<bool()> &visit) override
    {
        for (const QByteArray &bookmark : Selected) {
            if (!m_dataSet->BookmarkValid(bookmark))
                continue;
            m_dataSet->GotoBookmark(bookmark);
            if (!visit())
                break;
        }
        return !Selected.isEmpty();
    }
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
    TFont ExportGridFont() const override { return GridFont; }
    TColor ExportFixedColor() const override { return FixedColor; }
    TFont ExportTitleFont() const override
    {
        TFont font;
        font.Name = QStringLiteral("Title Sans");
        font.setSize(9);
        return font;
    }
    TFont ExportColumnTitleFont(int i) const override
    {
        TFont font;
        font.Name = m_columns.at(size_t(i)).fontName;
        font.setSize(9);
        font.Color = clBlue;
        return font;
    }
    TAlignment ExportColumnTitleAlignment(int i) const override { return m_columns.at(size_t(i)).titleAlignment; }
    bool ExportFlat() const override { return Flat; }
    QImage ExportCellGraphic(int i, TDBGridCellParams &params, bool &standard) override
    {
        standard = false;
        return Graphic ? Graphic(i, params, standard) : QImage();
    }
    // The grid's own step: a handler that the test sets.
    void ExportCellParams(int i, TDBGridCellParams &params) override
    {
        if (CellStep)
            CellStep(i, params);
    }
    TColor ExportColumnTitleColor(int i) const override { return m_columns.at(size_t(i)).titleColor; }
    int ExportRowHeightFactor() const override { return RowHeightFactor; }
    bool ExportDrawBool() const override { return DrawBool; }
    bool ExportTrimTrailingSpaces() const override { return TrimTrailingSpaces; }
    // The grid keeps the current record and goes back to it.
    void ExportSaveBookmark() override
    {
        SavedBookmark = m_dataSet->GetBookmark();
        ++BookmarkSaves;
    }
    void ExportRestoreBookmark() override
    {
        if (!SavedBookmark.isEmpty() && m_dataSet->BookmarkValid(SavedBookmark))
            m_dataSet->GotoBookmark(SavedBookmark);
        ++BookmarkRestores;
    }
    TFont GridFont = [] {
        TFont font;
        font.Name = QStringLiteral("Grid Sans");
        return font;
    }();
    int RowHeightFactor = 0;
    bool DrawBool = false;
    bool TrimTrailingSpaces = false;
    QByteArray SavedBookmark;
    int BookmarkSaves = 0;
    int BookmarkRestores = 0;
    QList<QByteArray> Selected;
    TColor GridColor = clYellow;
    TColor FixedColor = clSilver;
    bool Flat = false;
    std::function<void(int, TDBGridCellParams &)> CellStep;
    // The picture the grid shows in a cell; none without it.
    std::function<QImage(int, TDBGridCellParams &, bool &)> Graphic;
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
