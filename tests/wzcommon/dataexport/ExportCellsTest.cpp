/*
 * Runs exports through a probe that writes no format of its own and keeps what the base exporter
 * hands to WriteCell, so texts, types, colours and alignments can be checked without parsing a
 * file. A small dataset in memory, set directly or through a fake grid, is exported with mappings
 * that come from CheckMappings or SetMappings. Cells are gathered record by record, in mapping
 * order within a record, and totals cells carry a flag. Nothing empties the list between runs, so
 * a probe used twice keeps its earlier cells. A mapping that cannot be resolved surfaces as
 * EExportCancelled.
 */
#include "ExportTestSupport.h"

#include "platform/data/MemDataSet.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StringList.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// What WriteCell received for one cell.
struct Cell {
    // The count covers finished records only, so cells of the first record hold 0 and a test adds
    // 1 to get the record's number.
    int record = 0; // RowsExported when the cell was written
    int mapping = 0;
    // Stays -1 when the cell has no grid column behind it.
    int gridColumn = -1;
    bool totals = false;
    QString text;
    TColor back = clNone;
    TAlignment alignment = taLeftJustify;
    QString fontName;
    TFieldType dataType = ftUnknown;
    bool isNull = false;
};

// Keeps every cell the base record computation hands over.
class TCellProbe : public TWZExport {
    Q_OBJECT
public:
    std::unique_ptr<TWZExport> CreateInstance() const override { return std::make_unique<TCellProbe>(); }
    QString GetDescription() const override { return QStringLiteral("Cells"); }
    std::vector<Cell> Cells;
    QStringList FieldFiles;
    using TWZExport::EnsureColSizes;
    using TWZExport::SetInitializeCellFont;

protected:
    void WriteCell(int GridColumn, int MappingIndex, bool Totals) override
    {
        const TDBGridCellParams &p = CellParams();
        // The braces fill Cell by position, so this order must follow its fields: the mapping
        // comes before the grid column, the other way round than in the parameters.
        Cells.push_back({RowsExported(), MappingIndex, GridColumn, Totals, p.Text, p.BackColor(), p.Alignment,
                         p.FontName, p.DataType, p.IsNull});
        // As soon as one mapping has a target file, WriteFieldFile is called for each cell, and
        // FieldFiles gets one entry per cell, whether or not that cell's mapping names a file.
        if (Mappings()->HasTargetFiles()) {
            QString name;
            WriteFieldFile(GridColumn, MappingIndex, name);
            FieldFiles << name;
        }
    }
};

// id integer, name string, amount float; record 2 holds a null name.
std::unique_ptr<TMemDataSet> smallTable(int records = 4)
{
    auto ds = std::make_unique<TMemDataSet>();
    ds->AddFieldDef(QStringLiteral("id"), ftInteger);
    ds->AddFieldDef(QStringLiteral("name"), ftString, 20);
    ds->AddFieldDef(QStringLiteral("amount"), ftFloat);
    ds->CreateDataSet();
    for (int i = 1; i <= records; ++i) {
        ds->Append();
        ds->FieldByName(QStringLiteral("id"))->SetAsInteger(i);
        // A field left unset between Append and Post stays null.
        if (i != 2)
            ds->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("n%1").arg(i));
        // Amounts are 1.5, 3, 4.5 and so on; the totals test relies on the first three adding up
        // to 9.
        ds->FieldByName(QStringLiteral("amount"))->SetAsFloat(i * 1.5);
        ds->Post();
    }
    ds->First();
    return ds;
}

// Names only the parts of a mapping these tests vary. Totals come before the file here, but AddEx
// takes them in the opposite order. With ftUnknown the source type is left as AddEx set it.
void addMapping(TFieldMappings &m, const QString &src, const QString &trg, TFieldType srcType = ftUnknown,
                const QString &totals = {}, const QString &file = {})
{
    TFieldMapping *item = m.AddEx(src, trg, {}, ftUnknown, 0, 0, false, false, false, {}, {}, {}, {}, file, totals);
    if (srcType != ftUnknown)
        item->SetSrcFieldType(srcType);
}

// Exports into memory and lets exceptions through, which the tests of failing mappings depend on.
QByteArray run(TWZExport &e)
{
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    e.ExportToStream(out);
    return out.data();
}

// The cells of one mapping without its totals, so the index in the result is the index of the
// record.
std::vector<Cell> cellsOf(const std::vector<Cell> &cells, int mapping)
{
    std::vector<Cell> out;
    for (const Cell &c : cells)
        if (c.mapping == mapping && !c.totals)
            out.push_back(c);
    return out;
}

} // namespace

TEST(ExportCells, TextsTypesAndNullsOfPlainRecords)
{
    auto ds = smallTable(3);
    TCellProbe e;
    e.SetSrcDataset(ds.get());
    e.CheckMappings();
    run(e);
    // Three records of three mappings. The cell of a record and mapping, both counted from 0, is
    // at record * 3 + mapping, so index 4 is the null name of record 2.
    ASSERT_EQ(e.Cells.size(), 9u);
    EXPECT_EQ(e.RowsExported(), 3);
    const Cell &name2 = e.Cells[4];
    EXPECT_EQ(name2.mapping, 1);
    EXPECT_EQ(name2.text, QString());
    EXPECT_EQ(name2.dataType, ftUnknown); // a field's type is the field's business
    EXPECT_EQ(e.Cells[0].text, QStringLiteral("1"));
    EXPECT_EQ(e.Cells[2].text, QStringLiteral("1.5"));
    // Unstyled cells: white background, the field's alignment.
    EXPECT_EQ(e.Cells[0].back, clWhite);
    // The integer field aligns right and the string field left, with no grid to say otherwise.
    EXPECT_EQ(e.Cells[0].alignment, taRightJustify);
    EXPECT_EQ(e.Cells[1].alignment, taLeftJustify);
    EXPECT_EQ(e.Cells[0].gridColumn, -1);
}

TEST(ExportCells, AlternateColourFollowsOutputRows)
{
    struct Case {
        int destCols;
        std::vector<int> altRecords; // 1-based
    };
    // With two records side by side the output rows are 1-2, 3-4, 5-6 and 7-8. Every second row is
    // coloured, which gives records 3, 4, 7 and 8; colouring by record would give 2, 4, 6 and 8 in
    // both cases.
    const Case cases[] = {{1, {2, 4, 6, 8}}, {2, {3, 4, 7, 8}}};
    for (const Case &c : cases) {
        auto ds = smallTable(8);
        TCellProbe e;
        e.SetSrcDataset(ds.get());
        e.CheckMappings();
        e.SetDestCols(c.destCols);
        e.SetAlternateRowColor(clAqua);
        run(e);
        std::vector<int> alt;
        // One mapping is enough, and it keeps each record from being listed three times.
        for (const Cell &cell : cellsOf(e.Cells, 0))
            if (cell.back == clAqua)
                alt.push_back(cell.record + 1);
        EXPECT_EQ(alt, c.altRecords) << "DestCols " << c.destCols;
    }
}

TEST(ExportCells, QuotedSourceNameFindsTheFieldAndKeepsItsName)
{
    auto ds = smallTable(1);
    TCellProbe e;
    e.SetSrcDataset(ds.get());
    TFieldMappings m;
    addMapping(m, QStringLiteral("[name]"), QStringLiteral("N"));
    addMapping(m, QStringLiteral("\"amount\""), QStringLiteral("A"));
    e.SetMappings(&m);
    run(e);
    ASSERT_EQ(e.Cells.size(), 2u);
    EXPECT_EQ(e.Cells[0].text, QStringLiteral("n1"));
    // Brackets and quotes help to find the field and are gone from the mapping after the run.
    EXPECT_EQ(e.Mappings()->GetItem(0)->SrcFieldName(), QStringLiteral("name"));
    EXPECT_EQ(e.Mappings()->GetItem(1)->SrcFieldName(), QStringLiteral("amount"));

    TFieldMappings bad;
    addMapping(bad, QStringLiteral("[missing]"), QStringLiteral("M"));
    e.SetMappings(&bad);
    try {
        run(e);
        // FAIL returns from the test instead of throwing, so the handler below cannot swallow it.
        FAIL() << "an unknown field must cancel the export";
    } catch (const EExportCancelled &x) {
        // The message repeats the name as the mapping gave it, brackets included.
        EXPECT_EQ(x.message(), QStringLiteral("ExpErr-00006: Unknown source field name: [missing]."));
    }
}

TEST(ExportCells, GridStylingTakesColumnsAndTheGridsCellStep)
{
    auto ds = smallTable(2);
    // Only two of the three fields have a column, so two records give four cells. The name column
    // sets no colour of its own and must fall back to the grid's, while its font overrides the
    // grid's.
    FakeGrid grid(ds.get(), {{QStringLiteral("id"), QStringLiteral("Id"), true, clLime, taCenter},
                             {QStringLiteral("name"), QStringLiteral("Name"), true, clNone, taRightJustify,
                              QStringLiteral("Courier New")}});
    // The step sees the text already made from the field and changes it, so 1 becomes #1.
    grid.CellStep = [](int column, TDBGridCellParams &p) {
        if (column == 0)
            p.Text = QStringLiteral("#") + p.Text;
    };
    TCellProbe e;
    e.SetDBGrid(&grid);
    e.SetUseGUIViewSettings(true);
    e.CheckMappings();
    run(e);
    ASSERT_EQ(e.Cells.size(), 4u);
    EXPECT_EQ(e.Cells[0].text, QStringLiteral("#1"));
    EXPECT_EQ(e.Cells[0].back, clLime);
    EXPECT_EQ(e.Cells[0].alignment, taCenter);
    EXPECT_EQ(e.Cells[0].fontName, QStringLiteral("Arial"));
    EXPECT_EQ(e.Cells[0].gridColumn, 0);
    EXPECT_EQ(e.Cells[1].back, clYellow); // the grid's colour
    EXPECT_EQ(e.Cells[1].fontName, QStringLiteral("Courier New"));
    // The null name of record 2.
    EXPECT_TRUE(e.Cells[3].isNull);
    EXPECT_EQ(e.Cells[3].text, QString());

    // Without grid styling the exporter's event styles the cell instead.
    TCellProbe plain;
    plain.SetDBGrid(&grid);
    plain.SetUseGUIViewSettings(false);
    // Without an initialized font the cell's font name stays empty, which the last check of this
    // test expects.
    plain.SetInitializeCellFont(false);
    plain.CheckMappings();
    QList<int> asked;
    plain.OnGetCellParams = [&](TWZExport *, int mapping, TDBGridCellParams &p) {
        asked << mapping;
        p.SetBackColor(clRed);
    };
    run(plain);
    // The event runs once for each cell, with the mapping's index. The text below has no # in
    // front, so the grid's own step was not run.
    EXPECT_EQ(asked, (QList<int>{0, 1, 0, 1}));
    EXPECT_EQ(plain.Cells[0].text, QStringLiteral("1"));
    EXPECT_EQ(plain.Cells[0].back, clRed);
    EXPECT_EQ(plain.Cells[0].fontName, QString());
}

TEST(ExportCells, ColumnSizesCutOrPadTexts)
{
    auto ds = smallTable(1);
    struct Case {
        QStringList lines;
        QStringList texts;
    };
    // A line is either a width for the column at its position or name=width. In the first case
    // widths 3, 1 and 5 turn 1, n1 and 1.5 into a padded 1, a cut n and a padded 1.5. Columns
    // without a width keep their text, as in the other two cases.
    const Case cases[] = {
        {{QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("5")},
         {QStringLiteral("1  "), QStringLiteral("n"), QStringLiteral("1.5  ")}},
        {{QStringLiteral("name=4")}, {QStringLiteral("1"), QStringLiteral("n1  "), QStringLiteral("1.5")}},
        {{QStringLiteral("2")}, {QStringLiteral("1 "), QStringLiteral("n1"), QStringLiteral("1.5")}},
    };
    for (const Case &c : cases) {
        // A new probe for each case, so neither sizes nor cells carry over from the one before.
        TCellProbe e;
        e.SetSrcDataset(ds.get());
        e.CheckMappings();
        for (const QString &line : c.lines)
            e.EnsureColSizes().Add(line);
        run(e);
        QStringList texts;
        for (const Cell &cell : e.Cells)
            texts << cell.text;
        EXPECT_EQ(texts, c.texts) << c.lines.join(QLatin1Char(',')).toStdString();
    }
}

TEST(ExportCells, ExpressionsAndTotals)
{
    auto ds = smallTable(3);
    TCellProbe e;
    e.SetSrcDataset(ds.get());
    TFieldMappings m;
    // The total sums amount although the mapping shows id: 1.5 + 3 + 4.5 = 9.
    addMapping(m, QStringLiteral("id"), QStringLiteral("Id"), ftUnknown,
               QStringLiteral("dataset_sum(1, 0, 'amount')"));
    addMapping(m, QStringLiteral("vez_expr(2 * 21)"), QStringLiteral("X"), ftInteger);
    e.SetMappings(&m);
    run(e);
    const std::vector<Cell> exprs = cellsOf(e.Cells, 1);
    ASSERT_EQ(exprs.size(), 3u);
    EXPECT_EQ(exprs[0].text, QStringLiteral("42"));
    // A cell from an expression carries the mapping's type, unlike a field's cell, which reports
    // ftUnknown.
    EXPECT_EQ(exprs[0].dataType, e.Mappings()->GetItem(1)->SrcFieldType());
    EXPECT_NE(exprs[0].dataType, ftUnknown);
    EXPECT_EQ(exprs[0].alignment, taRightJustify);
    std::vector<Cell> totals;
    for (const Cell &c : e.Cells)
        if (c.totals)
            totals.push_back(c);
    // The totals row has a cell for each mapping, including the one that asks for no total.
    ASSERT_EQ(totals.size(), 2u);
    EXPECT_EQ(totals[0].text, QStringLiteral("9"));
    // The type follows the totals expression and not the integer field of the mapping.
    EXPECT_EQ(totals[0].dataType, ftFloat);
    EXPECT_EQ(e.RowsExported(), 3); // the totals row is no record

    // A source expression that fails while a record is written.
    TFieldMappings broken;
    // No field is called nope, so the expression itself is well formed but fails when evaluated.
    // The message must quote it in full.
    addMapping(broken, QStringLiteral("vez_expr(dataset_field_val(1, 'nope'))"), QStringLiteral("B"), ftString);
    try {
        e.SetMappings(&broken);
        run(e);
        FAIL() << "a broken expression must cancel the export";
    } catch (const EExportCancelled &x) {
        EXPECT_EQ(x.message(), QStringLiteral("MapErr-00003: Invalid expression:\r\n"
                                              "vez_expr(dataset_field_val(1, 'nope')).")) << x.message().toStdString();
    }
}

TEST(ExportCells, FieldFilesHoldTextsAndPictures)
{
    QTemporaryDir dir;
    auto ds = std::make_unique<TMemDataSet>();
    ds->AddFieldDef(QStringLiteral("id"), ftInteger);
    ds->AddFieldDef(QStringLiteral("note"), ftString, 20);
    ds->AddFieldDef(QStringLiteral("pic"), ftBlob);
    ds->AddFieldDef(QStringLiteral("path"), ftString, 200);
    ds->CreateDataSet();
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QByteArray png = TPicture(image).toData(gkPNG);
    // Five bytes that are no picture. The length is given, so it does not depend on where the
    // literal ends.
    const QByteArray raw("\x01\x02\x03zz", 5);
    for (int i = 1; i <= 2; ++i) {
        ds->Append();
        ds->FieldByName(QStringLiteral("id"))->SetAsInteger(i);
        ds->FieldByName(QStringLiteral("note"))->SetAsString(QStringLiteral("héllo %1").arg(i));
        ds->FieldByName(QStringLiteral("pic"))->SetAsBytes(i == 1 ? png : raw);
        ds->FieldByName(QStringLiteral("path"))->SetAsString(QStringLiteral("pic%1.jpg").arg(i));
        ds->Post();
    }
    ds->First();
    TCellProbe e;
    e.SetSrcDataset(ds.get());
    TFieldMappings m;
    addMapping(m, QStringLiteral("id"), QStringLiteral("Id"));
    // An empty target name with a file name sends the value to a file. The name is the same for
    // both records, so the second overwrites the first.
    addMapping(m, QStringLiteral("note"), QString(), ftUnknown, {}, QStringLiteral("note.txt"));
    // Here the file name is an expression over the current record, which gives pic1.jpg and
    // pic2.jpg.
    addMapping(m, QStringLiteral("pic"), QString(), ftUnknown, {},
               QStringLiteral("vez_expr(dataset_field_val(1, 'path'))"));
    e.SetMappings(&m);
    // Field files are named below the export file's folder.
    QString target = dir.filePath(QStringLiteral("out.txt"));
    e.ExportToFile(target);
    // An export to a file reports failure in its result, so that is checked before the field files
    // are opened.
    ASSERT_FALSE(e.ExportResult().Fail) << e.ExportResult().ErrorMessage.toStdString();
    QFile note(dir.filePath(QStringLiteral("note.txt")));
    ASSERT_TRUE(note.open(QIODevice::ReadOnly));
    // The text of record 2, the last written, as UTF-8 with a byte order mark in front.
    EXPECT_EQ(note.readAll(), QByteArray("\xEF\xBB\xBFh\xC3\xA9llo 2"));
    // A picture is saved in the format the name asks for; unknown content
    // as it is.
    const TPicture pic1 = TPicture::loadFromFile(dir.filePath(QStringLiteral("pic1.jpg")));
    // The field held PNG data, so a JPEG here proves the picture was converted to suit the name's
    // extension and not just copied.
    EXPECT_EQ(pic1.kind(), gkJPEG);
    EXPECT_EQ(pic1.width(), 3);
    QFile pic2(dir.filePath(QStringLiteral("pic2.jpg")));
    ASSERT_TRUE(pic2.open(QIODevice::ReadOnly));
    EXPECT_EQ(pic2.readAll(), raw);
}

#include "ExportCellsTest.moc"
