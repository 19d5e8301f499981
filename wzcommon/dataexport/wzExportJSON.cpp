/*
 * Exports records as JSON objects, one per record, in one of two modes. In object mode WriteCell
 * turns each named cell into JSON text and queues it in FMembers, and WriteRecord writes the
 * finished object in one piece. In raw mode WriteCell writes straight to the output, with the
 * opening brace from NewCell and the closing one from WriteRecord. FFirstRow, reset by
 * ExportToStream, and FFirstCell, reset by WriteRecord, keep separators from appearing before the
 * first record or member.
 */
#include "wzcommon/dataexport/wzExportJSON.h"

#include "platform/classes/PropertyTable.h"
#include "platform/data/Field.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/FormatSettings.h"
#include "wzcommon/foundation/WZStrUtils.h"

#include <QIODevice>
#include <QRegularExpression>

namespace tabulix {

namespace {

enum class MemberKind { Quoted, FormattedMemo, Bytes, None, Number };

// Sorts field types by how WriteCell must render them, in both modes. A type not listed, such as
// text or a date, falls to Quoted, so a new numeric type has to be added here to be written
// without quotes.
MemberKind memberKind(TFieldType t)
{
    switch (t) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftAutoInc:
    case ftLargeint:
    case ftFMTBcd:
    case ftLongWord:
    case ftShortint:
    case ftExtended:
    case ftSingle:
        return MemberKind::Number;
    case ftFmtMemo:
        return MemberKind::FormattedMemo;
    case ftBytes:
    case ftVarBytes:
        return MemberKind::Bytes;
    case ftBlob:
    case ftGraphic:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftCursor:
    case ftADT:
    case ftArray:
    case ftReference:
    case ftDataSet:
    case ftOraBlob:
    case ftVariant:
    case ftInterface:
    case ftIDispatch:
    case ftOraInterval:
    case ftConnection:
    case ftParams:
    case ftStream:
    case ftTimeStampOffset:
    case ftObject:
        return MemberKind::None;
    default:
        return MemberKind::Quoted;
    }
}

// Accepts just the number grammar of JSON: "-0.5" and "1e10" pass, while "007", "+5", ".5" and
// "3,5" do not and must be repaired or quoted by the caller.
bool isJsonNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][+-]?[0-9]+)?$"));
    return number.match(text).hasMatch();
}

} // namespace

TWZExport2JSON::TWZExport2JSON()
{
    // ANSI loses nothing in the names and values of object mode, since JsonString escapes what
    // lies beyond ASCII.
    SetEncoding(QStringLiteral("ANSI"));
    // With one record across, the remainder taken in WriteRecord is 0 for each record, so each
    // goes through NewRow.
    SetDestCols(1);
    SetTimeFormat(QStringLiteral("hh:nn:ss"));
    SetDateTimeFormat(QStringLiteral("yyyy-mm-dd hh:nn:ss"));
    SetTimeStampFormat(QStringLiteral("yyyy-mm-dd'T'hh:nn:ss.zzz"));
    SetUseGUIViewSettings(false);
}

void TWZExport2JSON::DefineProperties(TPropertyTable &table) const
{
    // These defaults repeat the initial values of the fields and the constructor's setting; change
    // both together.
    TWZExport::DefineProperties(table);
    table.SetDefault("Separator", QStringLiteral(","))
        .SetDefault("UseGUIViewSettings", false)
        .SetDefault("QuoteChar", QStringLiteral("\""))
        .SetDefault("QuoteAllFields", false)
        .SetDefault("NullValue", QString())
        .SetDefault("UseRawData", false);
}

void TWZExport2JSON::SetQuoteAllFields(bool value)
{
    FQuoteAllFields = value;
    if (value && FQuoteChar.isEmpty())
        FQuoteChar = QStringLiteral("\"");
}

QString TWZExport2JSON::JsonString(const QString &Text)
{
    QString out;
    out.reserve(Text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : Text) {
        switch (c.unicode()) {
        case '\b': out += QLatin1String("\\b"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\f': out += QLatin1String("\\f"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '"': out += QLatin1String("\\\""); break;
        case '/': out += QLatin1String("\\/"); break;
        case '\\': out += QLatin1String("\\\\"); break;
        default:
            if (c.unicode() < 32 || c.unicode() > 127)
                out += QLatin1String("\\u")
                       + QString::number(c.unicode(), 16).rightJustified(4, QLatin1Char('0')).toUpper();
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

void TWZExport2JSON::CheckMappings()
{
    // Without this return, the target names would pass through QuoteSpecialName again on every
    // call.
    if (!MappingsNeedCheck())
        return;
    TFieldMappings *mappings = Mappings();
    if (mappings->Count() == 0)
        AddDefaultMappings(true);
    else
        mappings->CheckForInvalid();
    for (int i = 0; i < mappings->Count(); ++i) {
        TFieldMapping *m = mappings->GetItem(i);
        m->SetTrgFieldName(QuoteSpecialName(m->TrgFieldName()));
    }
    FinishCheckMappings();
}

void TWZExport2JSON::ExportToStream(QIODevice &stream)
{
    FFirstRow = true;
    // With a decimal comma, 3,5 in raw mode would look like two members. The point is therefore
    // set for the whole export, and the scoped object has to outlive the call to the base class.
    if (FSeparator == QLatin1String(",") && DefaultFormatSettings().DecimalSeparator != QLatin1Char('.')) {
        ScopedFormatSettings point;
        point->DecimalSeparator = QLatin1Char('.');
        TWZExport::ExportToStream(stream);
        return;
    }
    TWZExport::ExportToStream(stream);
}

void TWZExport2JSON::PrepareAppend(QIODevice &stream)
{
    // A known start position that lies within the stream wins over looking at its end; no
    // separator is written in that case.
    if (StartStreamPos() > 0 && stream.size() >= StartStreamPos()) {
        stream.seek(StartStreamPos());
        return;
    }
    if (ExportMode() != emAppend || stream.size() == 0)
        return;
    const qint64 size = stream.size();
    // Up to 100 bytes are enough to find the last visible character. A multi-byte character cut at
    // the front of the piece does no harm, as just the end is tested, and trimming removes the
    // line end left by WriteFooter.
    const qint64 tail = qMin<qint64>(size, 100);
    stream.seek(size - tail);
    const QString last = EncodingObject()->GetString(stream.read(tail)).trimmed();
    // Reading has moved the position, so go back to the end before anything is written.
    stream.seek(size);
    if (last.endsWith(QLatin1Char('}')))
        WriteString(SeparatorChar() + LineTerminator());
}

void TWZExport2JSON::WriteHeader()
{
    WriteBOM();
    // SetQuoteAllFields fills in a missing quote character too, but SetQuoteChar may have emptied
    // it since.
    if (FQuoteChar.isEmpty() && FQuoteAllFields)
        FQuoteChar = QStringLiteral("\"");
}

void TWZExport2JSON::NewRow()
{
    // The separator is written ahead of a record rather than after it, so none trails the last
    // one. With an empty Separator just the line end is left between records.
    if (FFirstRow) {
        FFirstRow = false;
        return;
    }
    if (!ExportOnlyFieldFiles())
        WriteString(SeparatorChar() + LineTerminator());
}

void TWZExport2JSON::NewCell()
{
    // The first call for a record opens the object in raw mode; later calls write the separator
    // between members.
    if (FFirstCell) {
        FFirstCell = false;
        if (FUseRawData && !ExportOnlyFieldFiles())
            WriteString(QStringLiteral("{"));
        return;
    }
    if (!ExportOnlyFieldFiles() && !FSeparator.isEmpty())
        WriteString(SeparatorChar());
}

void TWZExport2JSON::WriteRecord(bool KeepBuffered, bool UpdateAggregates)
{
    const TExportLevel saved = ExportLevel();
    // Totals keep their own level; other records are written at cell level, and the saved level is
    // put back on both ways out.
    if (saved != elTotals)
        SetExportLevel(elCell);
    FFirstCell = true;
    FMembers.clear();
    try {
        if (RowsExported() % DestCols() != 0)
            NewCell();
        else
            NewRow();
        // Passes true instead of the caller's KeepBuffered, because the end of the object is still
        // to be written. The caller's value goes to FinishRecordOutput at the end.
        TWZExport::WriteRecord(true, UpdateAggregates);
        if (FUseRawData) {
            if (!ExportOnlyFieldFiles())
                WriteString(QStringLiteral("}"));
        } else {
            // Members are joined with a comma whatever Separator holds. The pairs ID with 7 and
            // NAME with "Bo" give {"ID":7,"NAME":"Bo"}.
            QString text = QStringLiteral("{");
            for (size_t i = 0; i < FMembers.size(); ++i) {
                if (i > 0)
                    text += QLatin1Char(',');
                text += JsonString(FMembers[i].first) + QLatin1Char(':') + FMembers[i].second;
            }
            WriteString(text + QLatin1Char('}'));
        }
    } catch (...) {
        FMembers.clear();
        SetExportLevel(saved);
        throw;
    }
    FMembers.clear();
    SetExportLevel(saved);
    FinishRecordOutput(KeepBuffered);
}

void TWZExport2JSON::WriteCell(int GridColumn, int MappingIndex, bool Totals)
{
    const TFieldMapping *m = Mappings()->GetItem(MappingIndex);
    // A mapping without a target name adds no member, but it still reaches the field file step
    // below.
    if (!m->TrgFieldName().isEmpty()) {
        const TDBGridCellParams &p = CellParams();
        const bool expression = Totals || m->SrcIsExpression();
        const TField *field = nullptr;
        const TFieldType type = CellDataType(GridColumn, MappingIndex, Totals, field);
        // A field tells for itself whether it is null; for expressions and totals the flag in the
        // cell parameters counts.
        const bool isNull = (field && field->IsNull()) || (expression && p.IsNull);
        const MemberKind kind = memberKind(type);
        QString value;
        if (FUseRawData) {
            NewCell();
            if (isNull)
                value = QStringLiteral("null");
            else if (kind == MemberKind::Number)
                value = p.Text.isEmpty() ? QStringLiteral("null") : p.Text;
            else if (kind == MemberKind::FormattedMemo)
                value = FQuoteChar + field->AsString() + FQuoteChar;
            else if (kind == MemberKind::Bytes && BytesAsHexStr())
                value = FQuoteChar + p.Text + FQuoteChar;
            else if (kind == MemberKind::Bytes || kind == MemberKind::None)
                value = QStringLiteral("null"); // keeps the line valid JSON
            else
                value = FQuoteChar + p.Text + FQuoteChar;
            // CheckMappings may have left the name in quotes already, so they are added just where
            // they are lacking.
            const QString name = IsDoubleQuoted(m->TrgFieldName()) ? m->TrgFieldName()
                                                                   : QLatin1Char('"') + m->TrgFieldName() + QLatin1Char('"');
            WriteString(name + QLatin1Char(':') + value);
        } else {
            if (isNull) {
                value = QStringLiteral("null");
            } else if (kind == MemberKind::Number) {
                // A JSON number holds a point and nothing else, and a real
                // every place it has.
                QString number = (expression ? p.Text : ExactFloatText(field, p.Text)).trimmed();
                // Swaps the first decimal separator for a point and tests again. With a decimal
                // comma "3,5" becomes 3.5, while "1.234,5" becomes "1.234.5", fails, and is
                // written as a string from the displayed text. An empty text gives null.
                if (!isJsonNumber(number)) {
                    const qsizetype sep = number.indexOf(DefaultFormatSettings().DecimalSeparator);
                    if (sep >= 0)
                        number[sep] = QLatin1Char('.');
                }
                value = number.isEmpty() ? QStringLiteral("null")
                        : isJsonNumber(number) ? number
                                               : JsonString(p.Text);
            } else if (kind == MemberKind::None || (kind == MemberKind::Bytes && !BytesAsHexStr())) {
                value = QStringLiteral("\"\"");
            } else if (kind == MemberKind::FormattedMemo && field) {
                // Takes the whole memo from the field; when there is none, the branch below uses
                // the displayed text.
                value = JsonString(field->AsString());
            } else {
                value = JsonString(p.Text);
            }
            FMembers.emplace_back(m->TrgFieldName(), value);
        }
    }
    // Stands outside the name check so that columns without a member can still have their files
    // written.
    if (Mappings()->HasTargetFiles()) {
        QString fileName;
        WriteFieldFile(GridColumn, MappingIndex, fileName);
    }
}

void TWZExport2JSON::WriteFooter()
{
    // Ends the last record's line, which NewRow does just between records; an export without rows
    // gets no empty line.
    if (RowsExported() > 0)
        WriteString(LineTerminator());
    FinishTableOutput();
}

} // namespace tabulix
