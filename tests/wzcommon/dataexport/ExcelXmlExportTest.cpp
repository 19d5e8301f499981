// Workbooks in the XML spreadsheet form: worksheets of a row limit, typed
// cells, continuing a workbook, and what LibreOffice reads from one.

#include "ExportTestSupport.h"

#include "platform/data/Field.h"
#include "platform/data/MemDataSet.h"
#include "platform/rtl/FormatSettings.h"
#include "wzcommon/dataexport/wzExportExcelXML.h"
#include "wzcommon/dataexport/wzExportXML.h"

#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Returns an empty text when xmllint accepts the file, so a test compares with QString() and a
// failure prints the parser's own message. The fixed prefix keeps the result non-empty even if the
// failed run left nothing in its error output.
QString xmllintErrors(const QString &path)
{
    const ProgramRun r = runWithTimeLimit(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path}, 60000);
    return r.succeeded() ? QString() : QStringLiteral("xmllint: ") + QString::fromUtf8(r.err);
}

// One integer column n counting from 1 to count, so the text of a cell tells which record it came
// from.
std::unique_ptr<TMemDataSet> numbered(int count)
{
    QList<QVariantList> rows;
    for (int i = 1; i <= count; ++i)
        rows << QVariantList{i};
    return memTable({{QStringLiteral("n"), ftInteger}}, rows);
}

// The worksheets of a workbook text, each with the values of its rows.
QList<std::pair<QString, QStringList>> sheets(const QString &text)
{
    // Works line by line and takes the first match of a line, so it relies on the exporter ending
    // lines with CRLF and giving each cell a line of its own. Escaped characters stay escaped in
    // the result, and a cell without a Data element adds nothing.
    QList<std::pair<QString, QStringList>> out;
    static const QRegularExpression sheet(QStringLiteral("<Worksheet ss:Name=\"([^\"]*)\">"));
    static const QRegularExpression data(QStringLiteral("<Data ss:Type=\"[A-Za-z]+\">([^<]*)</Data>"));
    for (const QString &line : text.split(QStringLiteral("\r\n"))) {
        const auto s = sheet.match(line);
        if (s.hasMatch())
            out.append({s.captured(1), {}});
        const auto d = data.match(line);
        // A Data element before the first worksheet is dropped, because last() must not be called
        // on an empty list.
        if (d.hasMatch() && !out.isEmpty())
            out.last().second << d.captured(1);
    }
    return out;
}

} // namespace

// Seven records with three rows a sheet: each sheet starts with the
// header row.
TEST(ExcelXmlExport, WorksheetsOfARowLimit)
{
    QTemporaryDir dir;
    auto ds = numbered(7);
    TWZExport2ExcelXML e;
    EXPECT_EQ(e.GetDescription(), QStringLiteral("Excel XML"));
    EXPECT_EQ(e.SheetRowCount(), 80000);
    // Zero is not taken as a limit: the count still reads 80000 afterwards.
    e.SetSheetRowCount(0);
    EXPECT_EQ(e.SheetRowCount(), 80000);
    // The limit includes the header row, so three rows hold the header and two records. Seven
    // records then need four sheets of 2, 2, 2 and 1 records.
    e.SetSheetRowCount(3);
    const QString path = dir.filePath(QStringLiteral("book.xml"));
    ASSERT_EQ(exportToFile(e, *ds, path), QString());
    EXPECT_EQ(xmllintErrors(path), QString());
    const QString text = QString::fromUtf8(readFile(path));
    using Sheet = std::pair<QString, QStringList>;
    EXPECT_EQ(sheets(text), (QList<Sheet>{{"Sheet1", {"n", "1", "2"}},
                                          {"Sheet2", {"n", "3", "4"}},
                                          {"Sheet3", {"n", "5", "6"}},
                                          {"Sheet4", {"n", "7"}}}));
    // After a run the sheet name is that of the last sheet written.
    EXPECT_EQ(e.SheetName(), QStringLiteral("Sheet4"));

    // A second run with the same exporter starts its own workbook again.
    const QString again = dir.filePath(QStringLiteral("again.xml"));
    ASSERT_EQ(exportToFile(e, *ds, again), QString());
    // Equal bytes cover the records as well as the sheet numbers: all seven must have been read
    // again, and numbering must have gone back to Sheet1.
    EXPECT_EQ(readFile(again), readFile(path));

    // A record that fails where a sheet would start takes the new sheet
    // with it; the next record starts it under the same name.
    TWZExport2ExcelXML skipping;
    skipping.SetSheetRowCount(3);
    // With errors ignored the export goes on after a failed record instead of stopping, so
    // exportToFile still answers with an empty error text.
    skipping.SetErrorHandlingType(ehtIgnore);
    skipping.OnGetCellParams = [](TWZExport *, int, TDBGridCellParams &p) {
        // Records 1 and 2 fill Sheet1, so the record with text 3 is the one that would open
        // Sheet2.
        if (p.Text == QLatin1String("3"))
            throw Exception(QStringLiteral("Record 3 cannot be read."));
    };
    const QString skipped = dir.filePath(QStringLiteral("skipped.xml"));
    ASSERT_EQ(exportToFile(skipping, *ds, skipped), QString());
    EXPECT_EQ(xmllintErrors(skipped), QString());
    // The six remaining records fill three sheets of two. Anything left behind by record 3 would
    // show here as a gap in the sheet names, a sheet with only a header, or a sheet one record
    // short.
    EXPECT_EQ(sheets(QString::fromUtf8(readFile(skipped))),
              (QList<Sheet>{{"Sheet1", {"n", "1", "2"}}, {"Sheet2", {"n", "4", "5"}}, {"Sheet3", {"n", "6", "7"}}}));
}

// The cell of each data type, exactly as written.
TEST(ExcelXmlExport, CellsByType)
{
    // The separators are swapped to show that numbers in the file do not follow them: 2.5 must
    // still be written with a point.
    ScopedFormatSettings comma;
    comma->DecimalSeparator = QLatin1Char(',');
    comma->ThousandSeparator = QLatin1Char('.');
    // The values aim at the edge cases of a cell: a null, markup characters in a column name and
    // in a text, a time with 4 milliseconds that must be padded to .004, and the control character
    // 0x10, which XML 1.0 cannot hold and which the expected text lacks.
    auto ds = memTable({{QStringLiteral("R&D <id>"), ftInteger},
                        {QStringLiteral("flag"), ftBoolean},
                        {QStringLiteral("stamp"), ftDateTime},
                        {QStringLiteral("name"), ftString, 40},
                        {QStringLiteral("price"), ftFloat},
                        {QStringLiteral("cost"), ftFloat}},
                       {{QVariant(), true, QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 4)), QStringLiteral("a & <b>\x10"),
                         2.5, 1234.5}});
    TWZExport2ExcelXML e;
    e.SetTableTitle(QStringLiteral("Orders & more"));
    e.SetIncludeBOM(false);
    e.SetEncoding(QStringLiteral("UTF-8"));
    e.SetSrcDataset(ds.get());
    // Fills the empty list with one mapping for each of the six fields. It has to come before the
    // expression is added, which then stands seventh.
    e.CheckMappings();
    TFieldMapping *when = e.Mappings()->Add();
    // The source is an expression and not a field, so there is no field to give a type and the
    // mapping states it itself.
    when->SetSrcFieldName(QStringLiteral("vez_expr('2024-03-05 10:11:12')"));
    when->SetSrcFieldType(ftDateTime);
    when->SetTrgFieldName(QStringLiteral("when"));
    // The list has been checked once already; the mark is cleared so that the second call takes in
    // the added mapping too.
    e.Mappings()->SetChecked(false);
    e.CheckMappings();
    // The grid shows the cost as a currency text.
    e.OnGetCellParams = [](TWZExport *, int index, TDBGridCellParams &p) {
        // Index 5 is the cost mapping, counted from 0. Its new text is no longer a plain number,
        // so the cell below becomes a String while keeping the Decimal style; price, left alone,
        // stays a Number.
        if (index == 5)
            p.Text = QStringLiteral("$1,234.50");
    };
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    e.ExportToStream(out);
    const QString text = QString::fromUtf8(out.data());
    EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                                               "<?mso-application progid=\"Excel.Sheet\"?>\r\n")));
    // No mask was set on this exporter, so these are its default float and date formats.
    EXPECT_TRUE(text.contains(QStringLiteral("  <Style ss:ID=\"Decimal\">\r\n   <NumberFormat ss:Format=\"0.0000\"/>\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("   <NumberFormat ss:Format=\"mm/dd/yyyy;@\"/>\r\n")));
    // The part before the first worksheet is checked only by the fragments above; from here on the
    // text is compared whole, including indentation.
    const QString tail = text.mid(text.indexOf(QStringLiteral(" <Worksheet")));
    // A null gives a cell with neither style nor Data, and a boolean is written as the text T. The
    // empty last entry of the list stands for the line break after the closing tag.
    EXPECT_EQ(tail.toStdString(),
              (QStringList{" <Worksheet ss:Name=\"Sheet1\">",
                           "  <Table>",
                           "   <Row ss:Height=\"20\">",
                           "    <Cell ss:StyleID=\"TitleFormat\"><Data ss:Type=\"String\">Orders &amp; more</Data></Cell>",
                           "   </Row>",
                           "   <Row>",
                           "    <Cell ss:StyleID=\"TitleFormat\"><Data ss:Type=\"String\">R&amp;D &lt;id&gt;</Data></Cell>",
                           "    <Cell ss:StyleID=\"TitleFormat\"><Data ss:Type=\"String\">flag</Data></Cell>",
                           "    <Cell ss:StyleID=\"TitleFormat\"><Data ss:Type=\"String\">stamp</Data></Cell>",
                           "    <Cell ss:StyleID=\"TitleFormat\"><Data ss:Type=\"String\">name</Data></Cell>",
                           "    <Cell ss:StyleID=\"TitleFormat\"><Data ss:Type=\"String\">price</Data></Cell>",
                           "    <Cell ss:StyleID=\"TitleFormat\"><Data ss:Type=\"String\">cost</Data></Cell>",
                           "    <Cell ss:StyleID=\"TitleFormat\"><Data ss:Type=\"String\">when</Data></Cell>",
                           "   </Row>",
                           "   <Row>",
                           "    <Cell></Cell>",
                           "    <Cell><Data ss:Type=\"String\">T</Data></Cell>",
                           "    <Cell ss:StyleID=\"DateLiteral\"><Data ss:Type=\"DateTime\">2024-03-05T07:08:09.004</Data></Cell>",
                           "    <Cell><Data ss:Type=\"String\">a &amp; &lt;b&gt;</Data></Cell>",
                           "    <Cell ss:StyleID=\"Decimal\"><Data ss:Type=\"Number\">2.5</Data></Cell>",
                           "    <Cell ss:StyleID=\"Decimal\"><Data ss:Type=\"String\">$1,234.50</Data></Cell>",
                           "    <Cell ss:StyleID=\"DateLiteral\"><Data ss:Type=\"DateTime\">2024-03-05T10:11:12.000</Data></Cell>",
                           "   </Row>",
                           "  </Table>",
                           " </Worksheet>",
                           "</Workbook>",
                           ""})
                  .join(QStringLiteral("\r\n"))
                  .toStdString());
    // The user's separators are back.
    EXPECT_EQ(DefaultFormatSettings().DecimalSeparator, QLatin1Char(','));

    // Without masks no style is declared or used.
    TWZExport2ExcelXML plain;
    plain.SetFloatFormat(QString());
    plain.SetDateTimeFormat(QString());
    // Back to the first record, so the second export does not depend on where the first left the
    // cursor.
    ds->First();
    const QString plainText = QString::fromUtf8(exportToBytes(plain, *ds));
    EXPECT_FALSE(plainText.contains(QStringLiteral("Decimal")));
    EXPECT_FALSE(plainText.contains(QStringLiteral("DateLiteral")));
    // Only the style goes with the mask; the cell is still typed as a Number.
    EXPECT_TRUE(plainText.contains(QStringLiteral("    <Cell><Data ss:Type=\"Number\">2.5</Data></Cell>")));
}

// A workbook continued at a start position takes the next sheet number;
// the file then holds one workbook of all sheets.
TEST(ExcelXmlExport, ContinuingAWorkbook)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xml"));
    auto ds = numbered(5);
    TWZExport2ExcelXML e;
    e.SetSheetRowCount(2);
    // Without a header row the whole limit goes to records, so five records make sheets of 2, 2
    // and 1.
    e.SetIncludeColHeaders(false);
    ASSERT_EQ(exportToFile(e, *ds, path), QString());
    const QByteArray first = readFile(path);
    // An offset in bytes, taken from the raw file and not from decoded text, because it is used as
    // a stream position. A missing tag would give -1, which the assertion stops.
    const qint64 end = first.lastIndexOf("</Workbook>");
    ASSERT_GT(end, 0);

    TWZExport2ExcelXML more;
    // Writing starts on top of the old closing tag, and the run adds its own after the new sheet.
    // This exporter is new and has written no sheets itself, so the number 4 can only come from
    // what the file already holds.
    more.SetStartStreamPos(end);
    auto extra = numbered(1);
    ASSERT_EQ(exportToFile(more, *extra, path), QString());
    EXPECT_EQ(xmllintErrors(path), QString());
    const QString text = QString::fromUtf8(readFile(path));
    using Sheet = std::pair<QString, QStringList>;
    // The added sheet has a header row because that setting belongs to the exporter, and only the
    // first one turned it off.
    EXPECT_EQ(sheets(text), (QList<Sheet>{{"Sheet1", {"1", "2"}}, {"Sheet2", {"3", "4"}}, {"Sheet3", {"5"}},
                                          {"Sheet4", {"n", "1"}}}));
    // A single declaration shows that the continuing run did not write the workbook's opening
    // again.
    EXPECT_EQ(text.count(QStringLiteral("<?xml")), 1);

    // Appending without a position is refused, the file unchanged.
    TWZExport2ExcelXML append;
    append.SetExportMode(emAppend);
    const QByteArray before = readFile(path);
    // exportToFile answers with the error text, so a text that is not empty means the export was
    // refused.
    EXPECT_FALSE(exportToFile(append, *extra, path).isEmpty());
    EXPECT_EQ(readFile(path), before);
}

// LibreOffice reads the workbook to the source's cells.
TEST(ExcelXmlExportOfficeInterop, LibreOfficeReadsTheCells)
{
    QTemporaryDir dir;
    // Covers quotes, letters outside ASCII, markup characters, a negative number and a record of
    // nulls around one text.
    auto ds = memTable({{QStringLiteral("id"), ftInteger},
                        {QStringLiteral("name"), ftString, 30},
                        {QStringLiteral("price"), ftFloat},
                        {QStringLiteral("paid"), ftBoolean}},
                       {{1, QString::fromUtf8("Ünïcode, \"quoted\""), 2.25, true},
                        {2, QString::fromUtf8("Кириллица <tag> & more"), -1000.5, false},
                        {QVariant(), QStringLiteral("no id"), QVariant(), QVariant()}});
    TWZExport2ExcelXML e;
    e.SetEncoding(QStringLiteral("UTF-8"));
    // The default mask has four decimals, with which 2.25 could be read back as 2.2500.
    e.SetFloatFormat(QString());
    e.OnGetCellParams = [](TWZExport *, int index, TDBGridCellParams &p) {
        // The price is matched by its unformatted text, so only record 2 gets the currency form,
        // which must come back as the same text.
        if (index == 2 && p.Text == QLatin1String("-1000.5"))
            p.Text = QStringLiteral("-$1,000.50");
    };
    const QString path = dir.filePath(QStringLiteral("book.xml"));
    ASSERT_EQ(exportToFile(e, *ds, path), QString());
    QList<QStringList> cells;
    QString log;
    ASSERT_TRUE(officeCells(path, dir.filePath(QStringLiteral("out")), cells, log)) << log.toStdString();
    const QList<QStringList> expected{{"id", "name", "price", "paid"},
                                      {"1", QString::fromUtf8("Ünïcode, \"quoted\""), "2.25", "T"},
                                      {"2", QString::fromUtf8("Кириллица <tag> & more"), "-$1,000.50", "F"},
                                      {"", "no id", "", ""}};
    EXPECT_EQ(cells, expected);
}

// A mapping the target fills itself (an identity column) has no cell in the
// rows, and so none in the header row or among a data packet's fields.
TEST(ExcelXmlExport, HeaderCellsMatchTheRowCells)
{
    auto ds = numbered(2);
    // Both exporters get the same two mappings: n reads a field, while the other names no source
    // and is marked as an identity column.
    const auto withIdentity = [](TWZExport &e) {
        TFieldMapping *n = e.Mappings()->Add();
        n->SetSrcFieldName(QStringLiteral("n"));
        n->SetTrgFieldName(QStringLiteral("n"));
        TFieldMapping *id = e.Mappings()->Add();
        id->SetTrgFieldName(QStringLiteral("auto"));
        id->SetTrgFieldIdentityType(QStringLiteral("ALWAYS"));
    };
    TWZExport2ExcelXML sheet;
    withIdentity(sheet);
    const QString text = QString::fromUtf8(exportToBytes(sheet, *ds));
    // One header cell and two record cells. A header for the identity column would make it four
    // and shift the titles against the values.
    EXPECT_EQ(text.count(QStringLiteral("<Cell")), 3) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral(">auto<")));

    TWZExport2XML packet;
    withIdentity(packet);
    ds->First();
    const QString xml = QString::fromUtf8(exportToBytes(packet, *ds));
    // The space after the name keeps an enclosing FIELDS element from being counted.
    EXPECT_EQ(xml.count(QStringLiteral("<FIELD ")), 1) << xml.toStdString();
    // The row carries n as its only attribute, so the identity column is missing from the values
    // too.
    EXPECT_TRUE(xml.contains(QStringLiteral("<ROW n=\"2\"/>")));
}
