/*
 * Writes a dataset export as a SpreadsheetML workbook, one text line at a time. WriteHeader emits
 * the preamble, the style table and the first worksheet, WriteTitle the column headers,
 * WriteRecord the rows with their cells from WriteCell, and WriteFooter closes what is still open.
 * FRowCount and FSheetCount link these steps: the first decides when WriteRecord moves to another
 * sheet, the second gives that sheet its number. ExportToStream resets both, and PrepareAppend
 * raises the sheet number when the output goes on inside an earlier workbook.
 */
#include "wzcommon/dataexport/wzExportExcelXML.h"

#include "platform/classes/PropertyTable.h"
#include "platform/data/Field.h"
#include "platform/data/FieldTypeInfo.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/FormatSettings.h"
#include "wzcommon/documents/WZXml.h"
#include "wzcommon/expressions/wzCalculator.h"
#include "wzcommon/foundation/WZStrUtils.h"

#include <QDateTime>
#include <QIODevice>

namespace tabulix {

namespace {

// The text goes in unescaped, so a caller with free text has to escape it first, as stringData
// does.
QString dataElement(const char *type, const QString &text)
{
    return QStringLiteral("<Data ss:Type=\"") + QLatin1String(type) + QStringLiteral("\">") + text
           + QStringLiteral("</Data>");
}

// The carriage return is replaced after XmlEscape; done before, the ampersand of its character
// reference would be escaped too and the reference would show up as text.
QString stringData(const QString &text)
{
    // A raw carriage return reads back as a line feed.
    return dataElement("String",
                       XmlEscape(StripNulAndDleChars(text), false).replace(QLatin1Char('\r'), QLatin1String("&#13;")));
}

// Gives the fixed form of a DateTime cell whatever the user's date settings are: 5 March 2024,
// 7:08:09 and 4 ms becomes 2024-03-05T07:08:09.004.
QString dateTimeText(TDateTime value)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    DecodeDateTime(value, year, month, day, hour, minute, second, msec);
    const auto two = [](int n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); };
    // Four-digit years: "99-01-01" would read as 1999.
    return QString::number(year).rightJustified(4, QLatin1Char('0')) + QLatin1Char('-') + two(month) + QLatin1Char('-')
           + two(day) + QLatin1Char('T') + two(hour) + QLatin1Char(':') + two(minute) + QLatin1Char(':') + two(second)
           + QLatin1Char('.') + QString::number(msec).rightJustified(3, QLatin1Char('0'));
}

// A computed date: in the user's form, or in the ISO form that expressions
// often give.
bool readDateTime(const QString &text, TDateTime &value)
{
    // The user's form is tried first, so a text that both forms could read follows the user's
    // settings.
    if (TryStrToDateTime(text, value))
        return true;
    const QDateTime iso = QDateTime::fromString(text, Qt::ISODateWithMs);
    // The caller then writes the cell as plain text, so an unreadable date is kept as it was
    // computed.
    if (!iso.isValid())
        return false;
    value = QDateTimeToDateTime(iso);
    return true;
}

// A cell of the title or the header row.
QString titleCell(const QString &text)
{
    return QStringLiteral("    <Cell ss:StyleID=\"TitleFormat\">") + stringData(text) + QStringLiteral("</Cell>");
}

} // namespace

TWZExport2ExcelXML::TWZExport2ExcelXML()
{
    SetFloatFormat(QStringLiteral("0.0000"));
    SetDateTimeFormat(QStringLiteral("mm/dd/yyyy"));
}

void TWZExport2ExcelXML::DefineProperties(TPropertyTable &table) const
{
    TWZExport::DefineProperties(table);
    // These defaults repeat the values set by the constructor and the member initializers; a
    // change to one needs the same change in the other.
    table.SetDefault("SheetName", QString())
        .SetDefault("TableTitle", QString())
        .SetDefault("SheetRowCount", 80000)
        .SetDefault("FloatFormat", QStringLiteral("0.0000"))
        .SetDefault("DateTimeFormat", QStringLiteral("mm/dd/yyyy"))
        .SetStored("DestCols", false);
}

QString TWZExport2ExcelXML::GetCellStyleID(TFieldType DataType) const
{
    // A style name is returned only under the condition on which WriteHeader defines that style.
    // Otherwise a cell would refer to a style ID that the workbook lacks. Integer types get no
    // style.
    switch (DataType) {
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftExtended:
    case ftSingle:
        return FloatFormat().isEmpty() ? QString() : QStringLiteral("Decimal");
    default:
        return IsDateTimeDataType(DataType) && !DateTimeFormat().isEmpty() ? QStringLiteral("DateLiteral") : QString();
    }
}

void TWZExport2ExcelXML::ExportToStream(QIODevice &stream)
{
    // Each run starts its own workbook; one that continues a workbook takes
    // the next sheet number from it (PrepareAppend).
    FRowCount = 0;
    FSheetCount = 1;
    FContinued = false;
    // The settings object lives until the method returns, so the whole base export formats with
    // these separators. Spreadsheet XML needs the point even where the user's locale writes a
    // comma.
    ScopedFormatSettings numbers;
    numbers->DecimalSeparator = QLatin1Char('.');
    numbers->ThousandSeparator = QChar();
    TWZExport::ExportToStream(stream);
}

void TWZExport2ExcelXML::PrepareAppend(QIODevice &stream)
{
    // With no earlier content at the start position nothing is continued: FContinued stays false
    // and WriteHeader writes a full preamble.
    if (StartStreamPos() <= 0 || stream.size() < StartStreamPos())
        return;
    // The marker is encoded like the output, since the search runs over raw bytes and not over
    // decoded text.
    const QByteArray marker = EncodingObject()->GetBytes(QStringLiteral("<Worksheet "));
    int sheets = 0;
    QByteArray carried;
    while (!stream.atEnd()) {
        // A marker may be split between two reads. In a single-byte encoding it has 11 bytes, so
        // the last 10 of each block are put in front of the next one, too few to count a whole
        // marker twice.
        const QByteArray block = carried + stream.read(8192);
        if (block.size() == carried.size())
            break;
        for (qsizetype at = block.indexOf(marker); at >= 0; at = block.indexOf(marker, at + 1))
            ++sheets;
        // The end of a block is read again with the next, minus what could
        // only hold a marker already counted.
        carried = block.right(marker.size() - 1);
    }
    // A workbook that already holds Sheet1 and Sheet2 continues with Sheet3; worksheet names must
    // not repeat within a workbook.
    if (sheets > 0)
        FSheetCount = sheets + 1;
    stream.seek(StartStreamPos());
    FContinued = true;
}

bool TWZExport2ExcelXML::MoreTablesFollow() const
{
    // With three mappings, the tables at index 0 and 1 answer true and the one at index 2 false,
    // which lets WriteFooter close the workbook.
    return MultipleToOneFile() && TableMappings() && MultiExportItemIndex() < TableMappings()->Count() - 1;
}

void TWZExport2ExcelXML::StartWorksheet()
{
    // The number is used as it stands, so a caller that wants a further sheet raises FSheetCount
    // first.
    FSheetName = QStringLiteral("Sheet") + QString::number(FSheetCount);
    PutLine(QStringLiteral(" <Worksheet ss:Name=\"") + FSheetName + QStringLiteral("\">"));
}

void TWZExport2ExcelXML::WriteTableTitle(const QString &Text)
{
    if (Text.isEmpty())
        return;
    // The title takes up a row of the sheet and counts towards SheetRowCount.
    ++FRowCount;
    PutLine(QStringLiteral("   <Row ss:Height=\"20\">"));
    PutLine(titleCell(Text));
    PutLine(QStringLiteral("   </Row>"));
}

void TWZExport2ExcelXML::WriteHeader()
{
    // The encoding has to be settled before the byte order mark and the XML declaration, which
    // both depend on it.
    UpdateEncoding();
    // The preamble and the styles belong to the workbook, so only its first table writes them. An
    // index below 0 means that no mapping of a set is selected, and also counts as first.
    if ((!MultipleToOneFile() || MultiExportItemIndex() <= 0) && !FContinued) {
        WriteBOM();
        PutLine(XmlDeclaration(XmlEncodingName(EncodingObject()), true));
        for (const char *line :
             {"<?mso-application progid=\"Excel.Sheet\"?>",
              "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" ",
              " xmlns:o=\"urn:schemas-microsoft-com:office:office\" ",
              " xmlns:x=\"urn:schemas-microsoft-com:office:excel\" ",
              " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\" ",
              " xmlns:html=\"http://www.w3.org/TR/REC-html40\">", " <Styles>",
              "  <Style ss:ID=\"Default\" ss:Name=\"Normal\">", "   <Alignment ss:Vertical=\"Bottom\"/>",
              "   <Borders/>", "   <Font ss:FontName=\"Arial\"/>", "   <Interior/>", "   <NumberFormat/>",
              "   <Protection/>", "  </Style>", "  <Style ss:ID=\"TitleFormat\">", "   <Font ss:Bold=\"1\"/>",
              "  </Style>"})
            PutLine(QLatin1String(line));
        if (!FloatFormat().isEmpty()) {
            PutLine(QStringLiteral("  <Style ss:ID=\"Decimal\">"));
            PutLine(QStringLiteral("   <NumberFormat ss:Format=\"") + XmlEscape(FloatFormat(), true)
                    + QStringLiteral("\"/>"));
            PutLine(QStringLiteral("  </Style>"));
        }
        if (!DateTimeFormat().isEmpty()) {
            PutLine(QStringLiteral("  <Style ss:ID=\"DateLiteral\">"));
            // The default format comes out as mm/dd/yyyy;@ where the last section shows text cells
            // unchanged.
            PutLine(QStringLiteral("   <NumberFormat ss:Format=\"") + XmlEscape(DateTimeFormat(), true)
                    + QStringLiteral(";@\"/>"));
            PutLine(QStringLiteral("  </Style>"));
        }
        PutLine(QStringLiteral(" </Styles>"));
    }
    StartWorksheet();
    PutLine(QStringLiteral("  <Table>"));
    QString title = FTableTitle;
    // A table of a mapping set brings its own title, even an empty one, in place of TableTitle.
    if (MultiExportItemIndex() >= 0 && TableMappings() && MultiExportItemIndex() < TableMappings()->Count())
        title = TableMappings()->GetItem(MultiExportItemIndex())->TrgTableTitle();
    WriteTableTitle(title);
}

void TWZExport2ExcelXML::WriteTitle()
{
    ++FRowCount;
    PutLine(QStringLiteral("   <Row>"));
    // The headers repeat once for each record placed side by side: fields A and B with DestCols 2
    // give A, B, A, B.
    for (int group = 0; group < DestCols(); ++group) {
        // A header cell wherever the records have a cell.
        for (int i = 0; i < Mappings()->Count(); ++i)
            if (HasCell(i))
                PutLine(titleCell(Mappings()->GetItem(i)->TrgFieldName()));
    }
    PutLine(QStringLiteral("   </Row>"));
}

void TWZExport2ExcelXML::WriteRecord(bool KeepBuffered, bool UpdateAggregates)
{
    // A record that fails leaves the counts as they were: its output,
    // a worksheet it started included, is dropped with it.
    const int rowCount = FRowCount, sheetCount = FSheetCount;
    const QString sheetName = FSheetName;
    // At cell level the policies that drop failing records hold the
    // record's output, a new worksheet's start included, until it is whole.
    const TExportLevel saved = ExportLevel();
    if (saved != elTotals)
        SetExportLevel(elCell);
    try {
        // DestCols records share one row. With DestCols 3, the records that find 0, 3 or 6
        // exported open a row, and the others carry on in the open one.
        const bool startsRow = RowsExported() % DestCols() == 0;
        if (startsRow)
            ++FRowCount;
        // With a header row, no table title and DestCols 1, record 79999 takes row 80000. The next
        // record would be row 80001, so it starts a new sheet.
        if (FRowCount > FSheetRowCount) {
            // The pending record is row 1 of the new sheet; a repeated header row then raises the
            // count to 2 in WriteTitle.
            FRowCount = 1;
            ++FSheetCount;
            PutLine(QStringLiteral("  </Table>"));
            PutLine(QStringLiteral(" </Worksheet>"));
            StartWorksheet();
            PutLine(QStringLiteral("  <Table>"));
            WriteString(QString());
            if (IsTitleRowWritten())
                WriteTitle();
        }
        if (startsRow)
            PutLine(QStringLiteral("   <Row>"));
        // The base is told to keep the output buffered whatever the caller asked for, because the
        // row end is still to come. The caller's own choice goes to FinishRecordOutput below.
        TWZExport::WriteRecord(true, UpdateAggregates);
        // This test relies on the base call having counted the record: with DestCols 3 the row
        // closes when the count reaches 3.
        if (RowsExported() % DestCols() == 0)
            PutLine(QStringLiteral("   </Row>"));
    } catch (...) {
        FRowCount = rowCount;
        FSheetCount = sheetCount;
        FSheetName = sheetName;
        SetExportLevel(saved);
        throw;
    }
    SetExportLevel(saved);
    FinishRecordOutput(KeepBuffered);
}

void TWZExport2ExcelXML::WriteCell(int GridColumn, int MappingIndex, bool Totals)
{
    const TFieldMapping *m = Mappings()->GetItem(MappingIndex);
    if (!m->TrgFieldName().isEmpty()) {
        const TDBGridCellParams &p = CellParams();
        const TField *field = nullptr;
        const TFieldType type = CellDataType(GridColumn, MappingIndex, Totals, field);
        const bool expression = Totals || m->SrcIsExpression();
        // An expression has no field to ask, so its null state comes from the cell parameters. A
        // plain mapping whose field was not found counts as null.
        const bool isNull = expression ? p.IsNull : (!field || field->IsNull());
        QString line = QStringLiteral("    <Cell");
        const QString style = GetCellStyleID(type);
        if (!style.isEmpty())
            line += QStringLiteral(" ss:StyleID=\"") + style + QLatin1Char('"');
        line += QLatin1Char('>');
        // A null still gives an empty cell: cells are placed by their order, and leaving one out
        // would shift the rest of the row to the left.
        if (!isNull) {
            if (IsNumberCellType(type)) {
                // A text that is no number (a currency sign, a mask) stays
                // text rather than reading as 0.
                // A real keeps every place it has.
                const QString number = (expression ? p.Text : ExactFloatText(field, p.Text)).trimmed();
                line += IsNumberText(number, true) ? dataElement("Number", number) : stringData(p.Text);
            } else if (type == ftBoolean) {
                // Only the first character is written, so True becomes T.
                line += dataElement("String", XmlEscape(p.Text.left(1), false));
            } else if (IsDateTimeDataType(type)) {
                TDateTime value = 0;
                if (field)
                    line += dataElement("DateTime", dateTimeText(field->AsDateTime()));
                else if (readDateTime(p.Text.trimmed(), value))
                    line += dataElement("DateTime", dateTimeText(value));
                else
                    line += stringData(p.Text);
            } else {
                line += stringData(p.Text);
            }
        }
        PutLine(line + QStringLiteral("</Cell>"));
    }
    // This stands outside the name test, so a mapping without a target field name can still write
    // its file.
    if (Mappings()->HasTargetFiles()) {
        QString fileName;
        WriteFieldFile(GridColumn, MappingIndex, fileName);
    }
}

void TWZExport2ExcelXML::WriteFooter()
{
    // The last row may be only partly filled: 7 records with DestCols 3 leave the third row open
    // after one record.
    if (RowsExported() % DestCols() != 0)
        PutLine(QStringLiteral("   </Row>"));
    PutLine(QStringLiteral("  </Table>"));
    PutLine(QStringLiteral(" </Worksheet>"));
    // While more tables follow in the same file, the workbook element stays open for their
    // worksheets.
    if (!MoreTablesFollow())
        PutLine(QStringLiteral("</Workbook>"));
    FinishTableOutput();
}

void TWZExport2ExcelXML::WriteWatermark(const QString &AText)
{
    if (!AText.isEmpty())
        PutLine(QStringLiteral("<!-- ") + AText + QStringLiteral(" -->"));
}

} // namespace tabulix
