/*
 * Writes a dataset's mapped fields as delimited or fixed-width text and, for two of its three
 * schemas, a side file that declares the columns. ExportToStream clears the per-run state and
 * hands over to the base export, which works through the overrides here. WriteHeader must come
 * before the title and records, since it collects the column widths that FitToColumn reads. A
 * row's end is written when the next row starts, so WriteFooter closes the last one. WriteRecord
 * takes one of two routes: plain exports encode straight into a reusable record buffer, others go
 * through the base class and WriteCell, and both must give the same text.
 */
#include "wzcommon/dataexport/wzExportText.h"

#include "platform/classes/PropertyTable.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/data/FieldTypeInfo.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/NumberFormat.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dataexport/wzDelimitedRecord.h"
#include "wzcommon/dataexport/wzExportGrid.h"
#include "wzcommon/expressions/wzDBStats.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <cmath>
#include <optional>

namespace tabulix {

namespace {

// The date kinds the schema's date-time format rewrites; a time alone keeps
// its text, as that format would give it a day.
bool isSchemaDateType(TFieldType t)
{
    return IsDateTimeDataType(t) && t != ftTime;
}

// The length of this name serves as the column width when memo contents are not exported: "Memo"
// gives 4, "WideMemo" gives 8.
QString memoTypeName(TFieldType t)
{
    switch (t) {
    case ftFmtMemo: return QStringLiteral("FmtMemo");
    case ftOraClob: return QStringLiteral("OraClob");
    case ftWideMemo: return QStringLiteral("WideMemo");
    default: return QStringLiteral("Memo");
    }
}

// Any schema other than ttADO and ttBDE gets the first name.
QString pick(TTextSchema schema, const char *std, const char *ado, const char *bde)
{
    return QString::fromLatin1(schema == ttADO ? ado : schema == ttBDE ? bde : std);
}

// Gives exactly width characters: at 4, "abcdef" becomes "abcd" and "ab" gets two blanks added.
QString fitted(const QString &value, int width)
{
    return value.size() > width ? value.left(width) : value.leftJustified(width, QLatin1Char(' '));
}

} // namespace

// Gives the type name and width a schema file declares for a field. For numbers the width is a
// minimum that a larger Size overrides: ftInteger with Size 0 gives 18, with Size 25 gives 25.
// CheckMappings turns the result back into a target type, so a type name added here also needs a
// case in SchemaTypeToFieldType, or it reads back as a string.
TSchemaColumn SchemaColumnType(const QString &FieldName, TFieldType FieldType, int Size, TTextSchema Schema,
                               bool BytesAsHexStr, bool IncludeMemo)
{
    switch (FieldType) {
    case ftSmallint:
    case ftWord:
    case ftShortint: return {pick(Schema, "Integer", "Integer", "NUMBER"), qMax(Size, 14)};
    case ftInteger:
    case ftAutoInc:
    case ftLongWord: // the width of an integer here; the table writer's schema gives it 20
        return {pick(Schema, "Integer", "Integer", "NUMBER"), qMax(Size, 18)};
    case ftBoolean: return {pick(Schema, "Bit", "Bit", "BOOL"), 1};
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
    case ftExtended:
    case ftSingle: return {pick(Schema, "FLOAT", "Float", "FLOAT"), qMax(Size, 20)};
    // The ADO width of 20 has room for the 19 characters of "yyyy-mm-dd hh:nn:ss", the longest
    // format WriteSchemaFile picks.
    case ftDate:
    case ftTime: return {pick(Schema, "CHAR", "Date", "CHAR"), Schema == ttADO ? 20 : 12};
    case ftDateTime:
    case ftTimeStamp: return {pick(Schema, "CHAR", "Date", "CHAR"), 20};
    case ftMemo:
    case ftFmtMemo:
    case ftOraClob:
    case ftWideMemo:
        if (IncludeMemo)
            return {pick(Schema, "CHAR", "Memo", "CHAR"), Schema == ttADO ? 4000 : 255};
        // Without the contents, the column is as wide as the name of the memo type.
        return {pick(Schema, "CHAR", "Char", "CHAR"), int(memoTypeName(FieldType).size())};
    case ftLargeint: return {pick(Schema, "Integer", "Integer", "LONGINT"), qMax(Size, 20)};
    default: break;
    }
    // The 254 stays for a text column without a field name, which is how ResolveColumn passes
    // expressions and totals.
    TSchemaColumn c{pick(Schema, "CHAR", "Char", "CHAR"), 254};
    if (FieldType == ftGraphic)
        c.Width = qMax(9, int(FieldName.size()));
    else if (!FieldName.isEmpty()) {
        // Hex text takes two digits per byte, plus 2, and stops at 255: Size 16 gives 34, Size 200
        // gives 255. Other types use their own Size, and a Size of 0 counts as unknown and gives
        // 255.
        if ((FieldType == ftBytes || FieldType == ftVarBytes) && BytesAsHexStr)
            c.Width = qMin(2 * Size + 2, 255);
        else
            c.Width = Size == 0 ? 255 : Size;
    }
    return c;
}

// Not an exact inverse of SchemaColumnType: under ttBDE a small integer becomes "NUMBER" and comes
// back as ftInteger, and under ttADO a date comes back as ftDateTime. ttStd has no branch, so each
// of its names gives ftString, as does any name not listed for the other two.
TFieldType SchemaTypeToFieldType(const QString &TypeName, TTextSchema Schema)
{
    const QString t = TypeName.toUpper();
    if (Schema == ttADO) {
        if (t == QLatin1String("BIT"))
            return ftBoolean;
        if (t == QLatin1String("INTEGER"))
            return ftInteger;
        if (t == QLatin1String("DATE"))
            return ftDateTime;
        if (t == QLatin1String("FLOAT"))
            return ftFloat;
        if (t == QLatin1String("MEMO"))
            return ftMemo;
    } else if (Schema == ttBDE) {
        if (t == QLatin1String("BOOL"))
            return ftBoolean;
        if (t == QLatin1String("NUMBER"))
            return ftInteger;
        if (t == QLatin1String("FLOAT"))
            return ftFloat;
        if (t == QLatin1String("LONGINT"))
            return ftLargeint;
    }
    return ftString;
}

// The standard schema writes no schema file, so its names stay as they are; the other two pass
// theirs through QuoteSpecialName.
QString QuoteSchemaName(const QString &Name, TTextSchema Schema)
{
    return Schema == ttStd ? Name : QuoteSpecialName(Name);
}

// ---- the exporter ------------------------------------------------------------------

TWZExport2Text::TWZExport2Text()
{
    SetEncoding(QStringLiteral("ANSI"));
    SetUseGUIViewSettings(false);
}

// Defined here, where TDelimitedRecord is a complete type, so that destroying FDirectRecord
// compiles.
TWZExport2Text::~TWZExport2Text() = default;

void TWZExport2Text::DefineProperties(TPropertyTable &table) const
{
    TWZExport::DefineProperties(table);
    table.SetWords("Schema", {QStringLiteral("ttStd"), QStringLiteral("ttADO"), QStringLiteral("ttBDE")})
        .SetDefault("Separator", QStringLiteral("\t"))
        .SetDefault("FixedFormat", false)
        .SetDefault("UseGUIViewSettings", false)
        .SetDefault("QuoteChar", QStringLiteral("\""))
        .SetDefault("QuoteAllFields", false)
        .SetDefault("Schema", QStringLiteral("ttStd"))
        .SetDefault("NullValue", QString())
        .SetDefault("TrailingSeparator", false);
}

// An empty separator and fixed format are one state seen through two properties. This setter and
// SetFixedFormat each update the other field directly, so neither calls the other.
void TWZExport2Text::SetSeparator(const QString &value)
{
    if (value == FSeparator)
        return;
    FSeparator = value;
    FFixedFormat = value.isEmpty();
}

// The old separator is not remembered: with ";" set, turning fixed format on and off again leaves
// a tab.
void TWZExport2Text::SetFixedFormat(bool value)
{
    if (value == FFixedFormat)
        return;
    FFixedFormat = value;
    if (value)
        FSeparator.clear();
    else if (FSeparator.isEmpty())
        FSeparator = QStringLiteral("\t");
}

void TWZExport2Text::SetQuoteChar(const QString &value)
{
    if (value == FQuoteChar)
        return;
    // Under ttBDE an empty quote character is replaced by the double quote; the other schemas
    // accept it, and it turns quoting off.
    FQuoteChar = value.isEmpty() && FSchema == ttBDE ? QStringLiteral("\"") : value;
}

void TWZExport2Text::SetQuoteAllFields(bool value)
{
    if (value == FQuoteAllFields)
        return;
    FQuoteAllFields = value;
    // Quoting every field needs a character to quote with. WriteHeader repeats this test, because
    // SetQuoteChar can empty the character afterwards.
    if (value && FQuoteChar.isEmpty())
        FQuoteChar = QStringLiteral("\"");
}

void TWZExport2Text::SetSchema(TTextSchema value)
{
    if (value == FSchema)
        return;
    FSchema = value;
    UpdateEncoding();
}

// The schema limits the encoding. ttADO reduces it to UTF-16 or ANSI, so "UTF-8" becomes UTF-16,
// in line with the two CharacterSet values WriteSchemaFile can state. ttBDE forces ANSI, and ttStd
// keeps the chosen name.
void TWZExport2Text::UpdateEncoding()
{
    if (FSchema == ttADO) {
        const QString name = Encoding().toUpper();
        SetEncodingName(name.startsWith(QLatin1String("UTF")) || name.contains(QLatin1String("UNICODE"))
                            ? QStringLiteral("UTF-16")
                            : QStringLiteral("ANSI"));
    } else if (FSchema == ttBDE) {
        SetEncodingName(QStringLiteral("ANSI"));
    }
    TWZExport::UpdateEncoding();
}

// Fills in default mappings when there are none, and otherwise checks the given ones and adapts
// their target names to the schema. The types and widths of given mappings are left alone.
void TWZExport2Text::CheckMappings()
{
    if (!MappingsNeedCheck())
        return;
    TFieldMappings *mappings = Mappings();
    if (mappings->Count() == 0) {
        mappings->SetTargetDbDrv(ddTXT);
        if (FSchema == ttADO)
            mappings->SetTargetDBE(grwADO);
        else if (FSchema == ttBDE)
            mappings->SetTargetDBE(grwBDE);
        // Each default mapping then takes the type its schema column reads back as. A small
        // integer of Size 0 becomes ftInteger with size 14 under ttBDE, but ftString with size 14
        // under ttStd.
        AddDefaultMappings(true);
        for (int i = 0; i < mappings->Count(); ++i) {
            TFieldMapping *m = mappings->GetItem(i);
            const TSchemaColumn c = SchemaColumnType(m->SrcFieldName(), m->SrcFieldType(), m->SrcFieldSize(), FSchema,
                                                     BytesAsHexStr(), IncludeMemo());
            m->SetTrgFieldType(SchemaTypeToFieldType(c.TypeName, FSchema));
            m->SetTrgFieldSize(c.Width);
        }
    } else {
        mappings->CheckForInvalid();
        for (int i = 0; i < mappings->Count(); ++i) {
            TFieldMapping *m = mappings->GetItem(i);
            m->SetTrgFieldName(QuoteSchemaName(m->TrgFieldName(), FSchema));
        }
    }
    FinishCheckMappings();
}

// Works out name, type, size and schema column for one mapping. Totals take the type of the
// current cell, expressions take the mapping's source type, and the rest look up a field. A
// GridColumn of -1 means no cell is being written, as when the header is prepared.
TWZExport2Text::Column TWZExport2Text::ResolveColumn(int MappingIndex, int GridColumn, bool Totals) const
{
    const TFieldMapping *m = Mappings()->GetItem(MappingIndex);
    Column c;
    c.Name = m->TrgFieldName();
    QString fieldName;
    if (Totals) {
        c.Type = CellParams().DataType;
    } else if (m->SrcIsExpression()) {
        c.Type = m->SrcFieldType();
        c.Size = m->TrgFieldSize() ? m->TrgFieldSize() : m->SrcFieldSize();
    } else {
        const TField *field = nullptr;
        // Without a grid column, the field is found by its source name, ignoring case; the first
        // matching column wins.
        if (DBGrid() && GridColumn < 0) {
            for (int i = 0; i < DBGrid()->ExportColumnCount() && !field; ++i)
                if (DBGrid()->ExportColumnFieldName(i).compare(m->SrcFieldName(), Qt::CaseInsensitive) == 0)
                    field = DBGrid()->ExportColumnField(i);
        } else {
            field = CellField(GridColumn, MappingIndex);
        }
        // FieldType keeps the field's own type even when the mapping's target type replaces it in
        // Type. WriteSchemaFile needs it to tell a date from a time or a date-time.
        c.FieldType = field ? field->DataType() : ftUnknown;
        c.Type = m->TrgFieldType() != ftUnknown ? m->TrgFieldType() : c.FieldType;
        // The first size that is not zero wins: the mapping's target size, then its source size,
        // then the field's own.
        c.Size = m->TrgFieldSize()   ? m->TrgFieldSize()
                 : m->SrcFieldSize() ? m->SrcFieldSize()
                 : field             ? field->Size()
                                     : 0;
        fieldName = field ? field->FieldName() : m->SrcFieldName();
    }
    c.Schema = SchemaColumnType(fieldName, c.Type, c.Size, FSchema, BytesAsHexStr(), IncludeMemo());
    return c;
}

// Describes the columns in Schema.ini for ttADO and in a ".sch" file otherwise. With no export
// file name nothing is written to disk, but the date-time format and the column sizes are still
// set, because the cells depend on them.
void TWZExport2Text::WriteSchemaFile()
{
    const int n = Mappings()->Count();
    std::vector<Column> columns;
    columns.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        columns.push_back(ResolveColumn(i, -1, false));

    const QFileInfo target(ExportFileName());
    if (FSchema == ttADO) {
        FSchemaDateTimeFormat.clear();
        // Judged by the fields' own types: the column type of a date is the
        // schema's Date, which reads back as a date-time.
        for (const Column &c : columns) {
            const TFieldType t = c.FieldType != ftUnknown ? c.FieldType : c.Type;
            // One column with a time part settles the format for the whole file, so the search
            // stops here. A plain date only sets the short format and the search goes on: a date
            // followed by a timestamp ends with "yyyy-mm-dd hh:nn:ss".
            if (t == ftTime || t == ftDateTime || t == ftTimeStamp || t == ftOraTimeStamp) {
                FSchemaDateTimeFormat = QStringLiteral("yyyy-mm-dd hh:nn:ss");
                break;
            }
            if (t == ftDate)
                FSchemaDateTimeFormat = QStringLiteral("yyyy-mm-dd");
        }
        std::optional<TIniFile> ini;
        const QString section = target.fileName();
        if (!ExportFileName().isEmpty()) {
            ini.emplace(SideFilePath(target.absoluteDir().filePath(QStringLiteral("Schema.ini")), true));
            // Clears what an earlier export to the same file name left, such as a Col9 entry when
            // there are now five columns. Sections of other files are not touched.
            ini->EraseSection(section);
        }
        const auto put = [&](const QString &key, const QString &value) {
            if (ini)
                ini->WriteString(section, key, value);
        };
        put(QStringLiteral("ColNameHeader"), IncludeColHeaders() ? QStringLiteral("True") : QStringLiteral("False"));
        put(QStringLiteral("Format"), FSeparator.isEmpty() ? QStringLiteral("FixedLength")
                                      : SeparatorChar() == QLatin1String("\t")
                                          ? QStringLiteral("TABDelimited")
                                          : QStringLiteral("Delimited(") + SeparatorChar() + QLatin1Char(')'));
        put(QStringLiteral("FixedFormat"), QStringLiteral("RaggedEdge"));
        // A comma cannot also be the decimal separator, so the file declares a point.
        // ExportToStream sets the point for the same separator, and the two must agree.
        if (FSeparator == QLatin1String(",")) {
            put(QStringLiteral("CurrencyThousandSymbol"), QString());
            put(QStringLiteral("CurrencyDecimalSymbol"), QStringLiteral("."));
            put(QStringLiteral("DecimalSymbol"), QStringLiteral("."));
        }
        put(QStringLiteral("MaxScanRows"), QStringLiteral("25"));
        const TEncoding *enc = EncodingObject();
        put(QStringLiteral("CharacterSet"), enc == TEncoding::Unicode() || enc == TEncoding::BigEndianUnicode()
                                                ? QStringLiteral("Unicode")
                                                : QStringLiteral("ANSI"));
        if (!FSchemaDateTimeFormat.isEmpty())
            put(QStringLiteral("DateTimeFormat"), FSchemaDateTimeFormat);
        for (int i = 0; i < n; ++i) {
            const Column &c = columns[size_t(i)];
            int width = c.Schema.Width;
            // The header line has to fit too: a "Bit" column of width 1 named "Active" is declared
            // 6 wide.
            if (IncludeColHeaders() && width < c.Name.size())
                width = int(c.Name.size());
            put(QStringLiteral("Col%1").arg(i + 1),
                c.Name + QLatin1Char(' ') + c.Schema.TypeName + QStringLiteral(" Width ") + QString::number(width));
            // The widened width is the one kept, so FitToColumn uses the same number as the schema
            // file.
            if (ColSizes())
                ColSizes()->Add(QString::number(width));
        }
        if (ini)
            ini->UpdateFile();
        return;
    }

    // The ".sch" description of the text driver.
    QStringList lines;
    lines << QLatin1Char('[') + target.completeBaseName() + QLatin1Char(']') << QStringLiteral("CHARSET = ASCII");
    if (FSeparator.isEmpty()) {
        lines << QStringLiteral("FILETYPE = FIXED");
    } else {
        lines << QStringLiteral("FILETYPE = VARYING") << QStringLiteral("QuoteChar =") + FQuoteChar
              << QStringLiteral("SEPARATOR =") + FSeparator;
    }
    // The last number of a field line is the column's start, the sum of the widths before it:
    // widths 18, 20 and 12 start at 0, 18 and 38.
    int offset = 0;
    for (int i = 0; i < n; ++i) {
        const Column &c = columns[size_t(i)];
        const bool isFloat = c.Schema.TypeName == QLatin1String("FLOAT");
        lines << QStringLiteral("Field%1 = %2,%3,%4,%5,%6")
                     .arg(i + 1)
                     .arg(c.Name, c.Schema.TypeName)
                     .arg(c.Schema.Width)
                     .arg(isFloat ? 2 : 0)
                     .arg(offset);
        offset += c.Schema.Width;
        if (ColSizes())
            ColSizes()->Add(QString::number(c.Schema.Width));
    }
    // Placed after the loop so that the column sizes are collected even when there is no file to
    // describe.
    if (ExportFileName().isEmpty())
        return;
    QString text;
    for (const QString &line : lines)
        text += line + LineTerminator();
    writeFileAtomically(SideFilePath(target.absoluteDir().filePath(target.completeBaseName() + QStringLiteral(".sch"))),
                        TEncoding::ANSI()->GetBytes(text), true);
}

// Resets everything one run leaves behind, so that the same exporter can run again with other
// settings. The choice of record route is dropped as well and made anew at the first record.
void TWZExport2Text::ExportToStream(QIODevice &stream)
{
    FFirstRow = true;
    FDirectDecided = false;
    FDirectRecord.reset();
    // Found again each run: a grid's columns may have moved to other fields.
    FDirectFields.clear();
    // With a decimal comma, 1.5 would be written as "1,5" and look like two fields. The point
    // holds just for this run, and WritesRecordsDirectly picks it up because it reads the
    // separator during the run.
    if (FSeparator == QLatin1String(",") && DefaultFormatSettings().DecimalSeparator != QLatin1Char('.')) {
        ScopedFormatSettings point;
        point->DecimalSeparator = QLatin1Char('.');
        TWZExport::ExportToStream(stream);
        return;
    }
    TWZExport::ExportToStream(stream);
}

// A start position wins if the stream reaches that far. With position 100 and a stream of 80
// bytes, append mode goes to the end at 80, and other modes leave the position alone.
void TWZExport2Text::PrepareAppend(QIODevice &stream)
{
    if (StartStreamPos() > 0 && stream.size() >= StartStreamPos())
        stream.seek(StartStreamPos());
    else if (ExportMode() == emAppend)
        stream.seek(stream.size());
}

// Ends the row before rather than the one that begins, so the first call just uses up the flag.
// Title and records share that flag: with a title, the first record writes the title's line end.
void TWZExport2Text::NewRow()
{
    if (FFirstRow) {
        FFirstRow = false;
        return;
    }
    if (ExportOnlyFieldFiles())
        return;
    WriteString((FTrailingSeparator && Delimited() ? SeparatorChar() : QString()) + LineTerminator());
}

// Writes the separator before every cell but the first of a line. Fixed format has none, and in
// single-row mode WriteCell ends each cell with its own line end.
void TWZExport2Text::NewCell()
{
    if (FFirstCell) {
        FFirstCell = false;
        return;
    }
    if (!ExportOnlyFieldFiles() && !SingleRow() && Delimited())
        WriteBytes(SeparatorBytes());
}

// Keeps the encoded separator between cells. The encoding and the separator it was built from are
// compared on each call, so their setters need not reset it. The reference holds until a later
// call rebuilds the bytes.
const QByteArray &TWZExport2Text::SeparatorBytes()
{
    const TEncoding *encoding = EncodingObject();
    if (encoding != FSeparatorBytesEncoding || FSeparatorBytesOf != FSeparator) {
        FSeparatorBytes = encoding->GetBytes(SeparatorChar());
        FSeparatorBytesOf = FSeparator;
        FSeparatorBytesEncoding = encoding;
    }
    return FSeparatorBytes;
}

void TWZExport2Text::WriteHeader()
{
    WriteBOM();
    // Emptied before either route below adds to it; widths from an earlier run would otherwise
    // stay in front and be matched to the wrong mappings.
    if (FFixedFormat)
        EnsureColSizes().Clear();
    if (FQuoteChar.isEmpty() && Delimited() && FQuoteAllFields)
        FQuoteChar = QStringLiteral("\"");
    if (FSchema == ttADO || FSchema == ttBDE) {
        // The schema describes a line holding one record, so several records side by side are not
        // possible here.
        SetDestCols(1);
        WriteSchemaFile();
        if (LogFileWriter())
            *LogFileWriter() << FormatDateTime(QStringLiteral("c"), Now())
                             << QStringLiteral(" Schema file created\r\n");
        return;
    }
    if (!FFixedFormat)
        return;
    // Fixed format without a schema file: the widths are gathered just for fitting. One entry is
    // added per mapping, even for those that get no cell, because FitToColumn looks them up by
    // mapping index.
    for (int i = 0; i < Mappings()->Count(); ++i) {
        const TFieldMapping *m = Mappings()->GetItem(i);
        int width = ResolveColumn(i, -1, false).Schema.Width;
        // An expression gets 254 whatever its type, so a numeric one does not keep the 18 or 20 of
        // its schema column.
        if (m->SrcIsExpression())
            width = 254;
        if (IncludeColHeaders())
            width = qMax(width, int(TEncoding::ANSI()->GetBytes(m->TrgFieldName()).size()));
        ColSizes()->Add(QString::number(width));
    }
}

void TWZExport2Text::WriteTitle()
{
    // The ".sch" file already names the fields, so the data gets no title line.
    if (FSchema == ttBDE)
        return;
    NewRow();
    FFirstCell = true;
    // With several records to a line the names repeat for each: DestCols of 3 and two mappings
    // give six names.
    for (int group = 0; group < DestCols(); ++group) {
        for (int i = 0; i < Mappings()->Count(); ++i) {
            const TFieldMapping *m = Mappings()->GetItem(i);
            // The header has a column wherever the records have a cell.
            if (!HasCell(i))
                continue;
            NewCell();
            QString name = m->TrgFieldName();
            FitToColumn(i, name);
            WriteString(name);
        }
    }
}

// Leaves the value alone when there is no size list, no entry for this mapping, or an entry that
// is not a number of zero or more. A width of 0 empties the value.
void TWZExport2Text::FitToColumn(int MappingIndex, QString &Value) const
{
    if (!ColSizes() || MappingIndex >= ColSizes()->Count())
        return;
    bool ok = false;
    const int width = ColSizes()->Strings(MappingIndex).trimmed().toInt(&ok);
    if (ok && width >= 0)
        Value = fitted(Value, width);
}

// Sets the cell level while a record is written and restores the saved level on success and on
// failure. Totals keep their level and always take the general route.
void TWZExport2Text::WriteRecord(bool KeepBuffered, bool UpdateAggregates)
{
    const TExportLevel saved = ExportLevel();
    if (saved != elTotals)
        SetExportLevel(elCell);
    FFirstCell = true;
    try {
        if (saved != elTotals && WritesRecordsDirectly()) {
            WriteRecordDirectly();
        } else {
            // With DestCols of 3, records 0, 3 and 6 start a line. For the others NewCell writes
            // nothing, since the flag was set just above; it uses the flag up, so the record's
            // first cell puts a separator after the previous record.
            if (RowsExported() % DestCols() != 0)
                NewCell();
            else
                NewRow();
            // The base gets true for KeepBuffered; the caller's own value goes to
            // FinishRecordOutput, after the level is restored.
            TWZExport::WriteRecord(true, UpdateAggregates);
        }
    } catch (...) {
        SetExportLevel(saved);
        throw;
    }
    SetExportLevel(saved);
    FinishRecordOutput(KeepBuffered);
}

// Decides once per run whether records can skip the base class; the answer is kept as whether
// FDirectRecord exists. Each condition rules out something the direct route does not do, such as
// cell events, statistics, field files or fitting to widths. A new feature in WriteCell needs a
// condition here or a counterpart in AppendDirectCell.
bool TWZExport2Text::WritesRecordsDirectly()
{
    if (FDirectDecided)
        return FDirectRecord != nullptr;
    FDirectDecided = true;
    FDirectRecord.reset();
    const TFieldMappings &mappings = *Mappings();
    // A grid gives its columns' fields; only its look could change a cell.
    const bool plain = Delimited() && !FFixedFormat && FSchema == ttStd && !SingleRow() && DestCols() == 1
                       && !(DBGrid() && UseGUIViewSettings()) && SrcDataset() && !OnGetCellParams
                       && !(Stats() && Stats()->Count() > 0) && !mappings.HasTargetFiles() && !ExportOnlyFieldFiles()
                       && !(ColSizes() && ColSizes()->Count() > 0);
    if (!plain)
        return false;
    for (int i = 0; i < mappings.Count(); ++i) {
        if (mappings.GetItem(i)->SrcIsExpression())
            return false;
    }
    const bool singleColumn = mappings.Count() == 1;
    // A null quote turns quoting off, which mirrors the single-column rule in WriteCell.
    const QChar quote = FQuoteChar.isEmpty() || singleColumn ? QChar() : FQuoteChar.at(0);
    const QChar separator = FSeparator.at(0);
    if (!TDelimitedRecord::Supports(EncodingObject(), separator, quote))
        return false;
    FDirectRecord = std::make_unique<TDelimitedRecord>(EncodingObject(), separator, quote, FQuoteAllFields);
    // Encoded once for the run, with the same content NewRow would write.
    FDirectRowEnd = EncodingObject()->GetBytes((FTrailingSeparator ? SeparatorChar() : QString()) + LineTerminator());
    const char16_t point = DefaultFormatSettings().DecimalSeparator.unicode();
    // Only a separator in the ASCII range fits the single byte that AppendShortFloat takes. Any
    // other becomes 0, which sends reals through the general text.
    FDirectDecimalSeparator = point > 0 && point < 0x80 ? char(point) : 0;
    FDirectFields.clear();
    return true;
}

// Looks a mapping's field up on first use and keeps it. The whole list is dropped when the
// dataset, its field generation or the number of mappings changes, because the kept field pointers
// may then no longer apply.
const TWZExport2Text::TDirectField &TWZExport2Text::DirectField(int MappingIndex)
{
    TDataSet *source = SrcDataset();
    if (source != FDirectFieldsOf || source->FieldsGeneration() != FDirectFieldsGeneration
        || FDirectFields.size() != size_t(Mappings()->Count())) {
        FDirectFields.assign(size_t(Mappings()->Count()), TDirectField());
        FDirectFieldsOf = source;
        FDirectFieldsGeneration = source->FieldsGeneration();
    }
    TDirectField &cell = FDirectFields[size_t(MappingIndex)];
    if (cell.Text == TDirectText::Unresolved) {
        int gridColumn = -1;
        TField *field = nullptr;
        ResolveMappingField(*Mappings()->GetItem(MappingIndex), MappingIndex, gridColumn, field);
        // A grid column whose field is gone has the general way's empty text.
        const TFieldType type = field ? field->DataType() : ftUnknown;
        cell.Field = field;
        // Value means the stored text can be used as it is, TrimmedValue that trailing blanks need
        // care, and General that the text has to come from GetFieldText.
        cell.Text = !field || !GivesFieldString(type) ? TDirectText::General
                    : TrimsTrailingSpaces(type)       ? TDirectText::TrimmedValue
                                                      : TDirectText::Value;
    }
    return cell;
}

void TWZExport2Text::WriteRecordDirectly()
{
    TDelimitedRecord &record = *FDirectRecord;
    record.Clear();
    // Does NewRow's work inside the buffer, so that line end and cells go out in one write.
    if (FFirstRow)
        FFirstRow = false;
    else
        record.AppendRaw(FDirectRowEnd);
    const auto write = [&] {
        const std::string &bytes = record.Bytes();
        // The byte array points into the record's buffer without a copy, so the record must not
        // change until WriteBytes returns.
        WriteBytes(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())));
    };
    try {
        const TFieldMappings &mappings = *Mappings();
        bool first = true;
        for (int i = 0; i < mappings.Count(); ++i) {
            const TFieldMapping *m = mappings.GetItem(i);
            // Such mappings get neither a cell nor a separator, so the first flag, not the index,
            // decides where separators go.
            if (!m->TrgFieldComputed().isEmpty() || m->IsTrgAutoInc())
                continue;
            const TDirectField &cell = DirectField(i);
            if (m->TrgFieldName().isEmpty())
                continue;
            if (!first)
                record.AppendRaw(SeparatorBytes());
            first = false;
            AppendDirectCell(cell, i);
        }
    } catch (...) {
        // What the cells before the failing one wrote stays written.
        write();
        throw;
    }
    write();
    // The base WriteRecord does not run on this route, so the count that WriteFooter tests is
    // raised here. A record that fails is not counted.
    SetRowsExported(RowsExported() + 1);
}

// Appends common value types straight from the variant, without building a string first. Whatever
// is not certain to give the same text leaves the switch and takes the general conversion at the
// end.
void TWZExport2Text::AppendDirectCell(const TDirectField &Cell, int MappingIndex)
{
    TDelimitedRecord &record = *FDirectRecord;
    if (!Cell.Field) {
        record.AppendText(GetFieldText(nullptr, MappingIndex));
        return;
    }
    const QVariant &value = Cell.Field->ValueRef();
    if (!value.isValid()) {
        record.AppendText(QString());
        return;
    }
    if (Cell.Text != TDirectText::General && !value.isNull()) {
        const void *data = value.constData();
        switch (value.typeId()) {
        case QMetaType::LongLong: record.AppendInteger(*static_cast<const qlonglong *>(data)); return;
        case QMetaType::Int: record.AppendInteger(*static_cast<const int *>(data)); return;
        case QMetaType::Double:
            // FloatToStr's text; a real it gives back whole keeps it.
            if (FDirectDecimalSeparator
                && record.AppendShortFloat(*static_cast<const double *>(data), FDirectDecimalSeparator))
                return;
            break;
        case QMetaType::Bool:
            if (*static_cast<const bool *>(data))
                record.AppendAscii("True", 4);
            else
                record.AppendAscii("False", 5);
            return;
        case QMetaType::QString: {
            const QString &text = *static_cast<const QString *>(data);
            // A decimal's text has a point, which AsString makes the user's
            // separator.
            if (FDirectDecimalSeparator != '.' && IsDecimalDataType(Cell.Field->DataType()))
                break;
            // Trimming changes nothing when no blank stands at the end: in a trimmed field "AB" is
            // appended directly, while "AB " goes to GetFieldText.
            if (Cell.Text == TDirectText::Value || !text.endsWith(QLatin1Char(' '))) {
                record.AppendText(text);
                return;
            }
            break;
        }
        default: break;
        }
    }
    record.AppendText(ExactFloatText(Cell.Field, GetFieldText(Cell.Field, MappingIndex)));
}

// Reshapes a cell's text to suit its declared schema type; types without a branch, such as plain
// strings, pass unchanged. Fitting again is needed in fixed format because the new text can differ
// in length from the column.
QString TWZExport2Text::SchemaValue(const Column &C, int MappingIndex, QString Value) const
{
    const bool sized = FFixedFormat && ColSizes();
    if (IsIntegerDataType(C.Type)) {
        const QString before = Value;
        const double number = StrToFloat(Value.trimmed());
        // Rounds to a whole number, with halves going to the even neighbour in the default
        // rounding mode: 2.5 gives "2" and 3.5 gives "4".
        Value = QString::number(qint64(std::nearbyint(number)));
        if (Value != before && sized)
            FitToColumn(MappingIndex, Value);
    } else if (C.Type == ftBoolean) {
        // Keeps the first letter, so "True" becomes "T". Under ttADO a value of blanks counts as
        // false.
        Value = FSchema == ttADO && Value.trimmed().isEmpty() ? QStringLiteral("F") : Value.left(1);
        if (sized)
            FitToColumn(MappingIndex, Value);
    } else if (isSchemaDateType(C.Type) && FSchema == ttADO && !FSchemaDateTimeFormat.isEmpty()) {
        TDateTime stamp = 0;
        // Text that does not parse as a date stays as it is.
        if (!Value.trimmed().isEmpty() && TryStrToDateTime(Value.trimmed(), stamp)) {
            Value = FormatDateTime(FSchemaDateTimeFormat, stamp);
            if (sized)
                FitToColumn(MappingIndex, Value);
        }
    } else if (IsMemoDataType(C.Type) || C.Type == ftBytes || C.Type == ftVarBytes) {
        if (IsMemoDataType(C.Type)) {
            // Line breaks would split the record. Each character is replaced by itself, so a CR LF
            // pair leaves two blanks; tabs go too when they separate the cells.
            Value.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
            if (SeparatorChar() == QLatin1String("\t"))
                Value.replace(QLatin1Char('\t'), QLatin1Char(' '));
        }
        Value = Value.left(C.Schema.Width);
    }
    return Value;
}

// Writes one cell on the general route. A mapping without a target name adds nothing to the line,
// but its field file is still written.
void TWZExport2Text::WriteCell(int GridColumn, int MappingIndex, bool Totals)
{
    const TFieldMapping *m = Mappings()->GetItem(MappingIndex);
    if (!m->TrgFieldName().isEmpty()) {
        NewCell();
        TDBGridCellParams &p = CellParams();
        // A real keeps every place it has, not the 15 digits of its text.
        QString value = Totals || m->SrcIsExpression() ? p.Text
                                                       : ExactFloatText(CellField(GridColumn, MappingIndex), p.Text);
        // Comes before quoting, so that cutting to a width cannot remove a closing quote.
        if ((FSchema == ttADO || FSchema == ttBDE) && !value.isEmpty()) {
            Column c = ResolveColumn(MappingIndex, GridColumn, Totals);
            // An expression's real type is known once the cell is evaluated. Only the type is
            // replaced; the width still comes from the type the mapping declared.
            if (m->SrcIsExpression() && !Totals)
                c.Type = p.DataType;
            value = SchemaValue(c, MappingIndex, value);
        }
        const bool singleColumn = DestCols() == 1 && Mappings()->Count() == 1;
        // With a single column there is no separator to protect, so the value is written bare.
        if (Delimited() && !FQuoteChar.isEmpty() && !singleColumn) {
            const QChar quote = FQuoteChar.at(0);
            const QChar sep = FSeparator.at(0);
            if (FQuoteAllFields || NeedsDelimitedQuotes(value, sep, quote)) {
                // Quotes inside are doubled before the outer ones are added: a"b becomes "a""b".
                value.replace(quote, QString(quote) + quote);
                value = quote + value + quote;
            }
        }
        if (SingleRow()) {
            // A cell without a grid column has its target name as caption.
            const QString caption = DBGrid() && GridColumn >= 0 ? DBGrid()->ExportColumnTitleCaption(GridColumn)
                                                                : m->TrgFieldName();
            // Each cell has a line of its own here, with a tab after the caption whatever the
            // separator is.
            WriteString(caption + QLatin1Char('\t') + value + LineTerminator());
        } else {
            WriteString(value);
        }
    }
    if (Mappings()->HasTargetFiles()) {
        QString fileName;
        WriteFieldFile(GridColumn, MappingIndex, fileName);
    }
}

// Ends the last row, which no further NewRow call does. With no records exported, no line end is
// added.
void TWZExport2Text::WriteFooter()
{
    if (RowsExported() > 0)
        WriteString((FTrailingSeparator && Delimited() ? SeparatorChar() : QString()) + LineTerminator());
    FinishTableOutput();
}

} // namespace tabulix
