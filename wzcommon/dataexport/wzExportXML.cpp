/*
 * Writes records as XML in a layout chosen by FXMLSchema: 1 gives a data packet with field
 * descriptions and one attribute per cell, other values give elements under a root tag, and 3
 * leaves out the element around a record. CheckMappings first makes the target names usable and
 * distinct, since they become tag or attribute names unescaped. The base run then calls header,
 * records, cells and footer. To append, PrepareAppend cuts the old document at its closing tag and
 * sets FContinued, which holds back a second declaration.
 */
#include "wzcommon/dataexport/wzExportXML.h"

#include "platform/classes/PropertyTable.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/data/FieldTypeInfo.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/FormatSettings.h"
#include "wzcommon/dataexport/wzExportGrid.h"
#include "wzcommon/documents/WZXml.h"
#include "wzcommon/foundation/WZStrUtils.h"
#include "wzcommon/foundation/wzColDefs.h"

#include <QIODevice>

namespace tabulix {

namespace {

bool isNameChar(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
           || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') || c == QLatin1Char('.')
           || c == QLatin1Char('_');
}

// A value inside a CDATA section: the characters XML cannot hold dropped,
// and "]]>" split so that it does not end the section early.
QString cdataSection(const QString &text)
{
    QString kept = XmlUnescape(XmlEscape(text, false), false);
    // "a]]>b" becomes "a]]]]><![CDATA[>b", two sections that read back as the same text. This has
    // to come before the carriage returns are replaced, because that step inserts "]]>" marks of
    // its own that must stay whole.
    kept.replace(QLatin1String("]]>"), QLatin1String("]]]]><![CDATA[>"));
    // A reader turns a carriage return inside the section into a line feed;
    // it stands outside as a reference.
    kept.replace(QLatin1Char('\r'), QLatin1String("]]>&#13;<![CDATA["));
    return QStringLiteral("<![CDATA[") + kept + QStringLiteral("]]>");
}

// A number as digits, sign, exponent and the decimal separator only (a
// currency text such as "$1,234.50" becomes "1234.50").
QString numberCharacters(const QString &text)
{
    const QChar decimal = DefaultFormatSettings().DecimalSeparator;
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char('E')
            || c == QLatin1Char('e') || c == decimal)
            out += c;
    }
    return out;
}

} // namespace

TWZExport2XML::TWZExport2XML()
{
    // Has to agree with the default that DefineProperties declares for UseGUIViewSettings.
    SetUseGUIViewSettings(false);
}

void TWZExport2XML::DefineProperties(TPropertyTable &table) const
{
    TWZExport::DefineProperties(table);
    table.SetDefault("XMLSchema", 1)
        .SetDefault("XMLRSName", QString())
        .SetDefault("XMLRSTagName", QStringLiteral("recordset"))
        .SetDefault("XMLRecordTagName", QStringLiteral("R1"))
        .SetDefault("XMLUseCData", false)
        .SetDefault("UseGUIViewSettings", false);
}

// Makes a text usable as a tag or attribute name: "Unit Price" becomes "Unit_Price" and "2nd"
// becomes "_2nd". Characters above 127 stay as they are. An empty name stays empty, which
// WriteCell takes as a mapping without output.
QString TWZExport2XML::XmlName(const QString &Name)
{
    QString out = Name;
    for (QChar &c : out) {
        if (c.unicode() < 32 || c.unicode() == 127 || (c.unicode() < 127 && !isNameChar(c)))
            c = QLatin1Char('_');
    }
    if (!out.isEmpty() && (out.front().isDigit() || out.front() == QLatin1Char('-') || out.front() == QLatin1Char('.')))
        out.prepend(QLatin1Char('_'));
    return out;
}

void TWZExport2XML::CheckMappings()
{
    if (!MappingsNeedCheck())
        return;
    TFieldMappings *mappings = Mappings();
    if (mappings->Count() == 0) {
        // Runs when no mappings were set; mappings that are already there are checked instead and
        // not filled up.
        AddDefaultMappings(true);
        // A grid column bound to no field has nothing to write.
        for (int i = mappings->Count() - 1; i >= 0; --i) {
            // The loop runs from the end, so a deletion does not shift the entries still to be
            // looked at.
            if (mappings->GetItem(i)->SrcFieldName().isEmpty())
                mappings->Delete(i);
        }
    } else {
        mappings->CheckForInvalid();
    }
    for (int i = 0; i < mappings->Count(); ++i) {
        TFieldMapping *m = mappings->GetItem(i);
        QString name = XmlName(m->TrgFieldName());
        // Compares with case, as XML does, and against the other mappings as they stand now:
        // cleaned ones before this index, raw ones after it. Of two mappings named "A" the first
        // is therefore renamed to "A1" and the second keeps "A".
        const auto taken = [&](const QString &candidate) {
            for (int j = 0; j < mappings->Count(); ++j) {
                if (j != i && mappings->GetItem(j)->TrgFieldName() == candidate)
                    return true;
            }
            return false;
        };
        // The numbers add up on the changed name: if "A" and "A1" are both taken, the next try is
        // "A12". A repeated name would give a row two attributes of the same name, which XML
        // forbids.
        for (int n = 1; !name.isEmpty() && taken(name); ++n)
            name += QString::number(n);
        m->SetTrgFieldName(name);
    }
    FinishCheckMappings();
}

void TWZExport2XML::ExportToStream(QIODevice &stream)
{
    // Cleared before the base run, in which PrepareAppend may set it; a value left from an earlier
    // run would suppress the declaration of a new document.
    FContinued = false;
    TWZExport::ExportToStream(stream);
}

// Marks the place where the records end. For schema 1 that is the end of the rows, not of the
// whole packet, so that appended rows land inside ROWDATA.
QString TWZExport2XML::ClosingTag() const
{
    return FXMLSchema == 1 ? QStringLiteral("</ROWDATA>") : QStringLiteral("</") + FXMLRSTagName + QLatin1Char('>');
}

void TWZExport2XML::PrepareAppend(QIODevice &stream)
{
    // A start position inside the stream means that the output goes on from there, with no closing
    // tag to look for.
    if (StartStreamPos() > 0 && stream.size() >= StartStreamPos()) {
        stream.seek(StartStreamPos());
        FContinued = true;
        return;
    }
    // An empty stream has nothing to continue and becomes a new document with its own declaration.
    if (ExportMode() != emAppend || stream.size() == 0)
        return;
    const qint64 size = stream.size();
    // At most the last 1000 bytes are searched, so the closing tag has to lie within them. A
    // stream of 300 bytes is read from its start.
    const qint64 tailStart = size - qMin<qint64>(size, 1000);
    stream.seek(tailStart);
    const QByteArray tail = stream.read(size - tailStart);
    // Searches for the tag in the bytes of the current encoding, so the old document must have
    // been written in the same one. The last match counts.
    const qsizetype at = tail.lastIndexOf(EncodingObject()->GetBytes(ClosingTag()));
    if (at < 0) {
        const QString message = QStringLiteral("ExpErr-00004: The document '%1' does not end as an exported XML "
                                               "document; it was left unchanged.")
                                    .arg(ExportFileName());
        // When the handler marks the file to be skipped, the method returns without cutting or
        // moving on; otherwise the exception ends the export before anything is written.
        HandleError(message, ExportFileName(), true);
        // Nothing may be written over a document whose end was not found.
        if (!ExportResult().SkipFile)
            throw EExportCancelled(message);
        return;
    }
    // The new records replace the old end, which the footer writes again;
    // whatever followed it goes too.
    const qint64 cut = tailStart + at;
    // With 5000 bytes and the tag found at 960 in the tail, the cut is at 4960. For schema 1 the
    // packet's end tag goes with it.
    if (!TruncateStream(stream, cut))
        HandleError(QStringLiteral("Cannot write file \"%1\".").arg(ExportFileName()), ExportFileName(), true);
    stream.seek(cut);
    FContinued = true;
}

// Gives the type and, through Field, the source field. Field is null for an expression, so a
// caller has to test it before use.
TFieldType TWZExport2XML::SourceType(int MappingIndex, const TField *&Field) const
{
    const TFieldMapping *m = Mappings()->GetItem(MappingIndex);
    Field = nullptr;
    if (m->SrcIsExpression())
        return m->SrcFieldType();
    // A mapping shown in a grid column takes that column's field; the others look the field up by
    // name in the dataset.
    const int column = MappingGridColumn(MappingIndex);
    Field = column >= 0 ? CellField(column, MappingIndex) : SrcDataset()->FieldByName(m->SrcFieldName());
    return Field ? Field->DataType() : ftUnknown;
}

// Builds the text that follows "fieldtype=" in the header, quotes included, because further
// attributes such as SUBTYPE or WIDTH may follow the type.
QString TWZExport2XML::FieldSpecification(int MappingIndex) const
{
    const TField *field = nullptr;
    const TFieldType type = SourceType(MappingIndex, field);
    QString spec;
    switch (type) {
    case ftSmallint:
    case ftShortint:
    case ftInteger:
    case ftLargeint:
    case ftWord: spec = QStringLiteral("\"i4\""); break;
    case ftBoolean: spec = QStringLiteral("\"boolean\""); break;
    case ftFloat:
    case ftExtended:
    case ftSingle:
    case ftBCD: spec = QStringLiteral("\"r8\""); break;
    case ftCurrency: spec = QStringLiteral("\"r8\" SUBTYPE=\"Money\""); break;
    case ftDate: spec = QStringLiteral("\"date\""); break;
    case ftTime: spec = QStringLiteral("\"time\""); break;
    case ftDateTime:
    case ftTimeStamp:
    case ftOraTimeStamp: spec = QStringLiteral("\"datetime\""); break;
    case ftAutoInc: spec = QStringLiteral("\"i4\" SUBTYPE=\"Autoinc\""); break;
    default: {
        int width = 254;
        // Binary fields count two characters a byte plus two, at most 254: size 16 gives 34, and
        // size 200 gives 254 rather than 402. Other fields use their own size, and a mapping
        // without a field gets 254.
        if (field && (type == ftBytes || type == ftVarBytes))
            width = qMin(field->Size() * 2 + 2, 254);
        else if (field)
            width = field->Size();
        spec = QStringLiteral("\"string\" WIDTH=\"%1\"").arg(width);
    }
    }
    if (field && field->Required())
        spec += QStringLiteral(" required=\"true\"");
    if (field && field->ReadOnly())
        spec += QStringLiteral(" readonly=\"true\"");
    return spec;
}

void TWZExport2XML::WriteHeader()
{
    UpdateEncoding();
    // A declaration may stand just at the start of a document, so the later tables of a shared
    // file and continued output go without one.
    if ((!MultipleToOneFile() || MultiExportItemIndex() <= 0) && !FContinued) {
        WriteBOM();
        // The declaration names the encoding the bytes are in, also for the
        // 8-bit pages and an empty Encoding, which a reader would take for
        // UTF-8.
        PutLine(XmlDeclaration(XmlEncodingName(EncodingObject()), FXMLSchema == 0 || FXMLSchema == 1));
    }
    if (OnAfterWriteHeader)
        OnAfterWriteHeader(this);
    if (FXMLSchema != 1) {
        const QString name = FXMLRSName.trimmed();
        // FXMLRSName goes inside the opening tag as it stands, so it has to be attribute text
        // already; ClosingTag repeats the tag name without it.
        PutLine(QLatin1Char('<') + FXMLRSTagName + (name.isEmpty() ? QString() : QLatin1Char(' ') + name)
                + QLatin1Char('>'));
        return;
    }
    PutLine(QStringLiteral("<DATAPACKET Version=\"2.0\">"));
    PutLine(QStringLiteral("<METADATA>"));
    PutLine(QStringLiteral("<FIELDS>"));
    // A field wherever the rows have an attribute.
    for (int i = 0; i < Mappings()->Count(); ++i)
        if (HasCell(i))
            PutLine(QStringLiteral("<FIELD attrname=\"") + Mappings()->GetItem(i)->TrgFieldName()
                    + QStringLiteral("\" fieldtype=") + FieldSpecification(i) + QStringLiteral("/>"));
    PutLine(QStringLiteral("</FIELDS>"));
    PutLine(QStringLiteral("</METADATA>"));
    PutLine(QStringLiteral("<ROWDATA>"));
}

// Puts the record's opening and closing markup around the cells that the base class writes through
// WriteCell. For schema 1 the ROW tag stays open while the cells add their attributes.
void TWZExport2XML::WriteRecord(bool KeepBuffered, bool UpdateAggregates)
{
    const TExportLevel saved = ExportLevel();
    // Cells are written at cell level except within totals, which keep theirs. The former level
    // comes back on both ways out, also after an exception.
    if (saved != elTotals)
        SetExportLevel(elCell);
    try {
        if (FXMLSchema == 1)
            WriteString(QStringLiteral("<ROW"));
        else if (FXMLSchema != 3)
            PutLine(QStringLiteral("  <") + FXMLRecordTagName + QLatin1Char('>'));
        // Passes true whatever the caller asked for, because the closing markup is still to come;
        // FinishRecordOutput applies the caller's choice once the record is complete.
        TWZExport::WriteRecord(true, UpdateAggregates);
        if (FXMLSchema == 1)
            PutLine(QStringLiteral("/>"));
        else if (FXMLSchema != 3)
            PutLine(QStringLiteral("  </") + FXMLRecordTagName + QLatin1Char('>'));
    } catch (...) {
        SetExportLevel(saved);
        throw;
    }
    SetExportLevel(saved);
    FinishRecordOutput(KeepBuffered);
}

void TWZExport2XML::WriteCell(int GridColumn, int MappingIndex, bool Totals)
{
    const TFieldMapping *m = Mappings()->GetItem(MappingIndex);
    const QString name = m->TrgFieldName();
    if (!name.isEmpty()) {
        const TDBGridCellParams &p = CellParams();
        const TField *field = nullptr;
        const TFieldType type = CellDataType(GridColumn, MappingIndex, Totals, field);
        // A real keeps every place it has, not the 15 digits of its text.
        QString value = Totals || m->SrcIsExpression() ? p.Text : ExactFloatText(field, p.Text);
        bool cdata = false;
        if (IsTextDataType(type)) {
            value = StripNulAndDleChars(value);
            // CDATA is for element content, so attributes and the other schemas take the escaped
            // way below.
            if (FXMLSchema == 0 && FXMLUseCData) {
                value = cdataSection(value);
                cdata = true;
            }
        }
        if (!cdata) {
            // Numeric values lose currency signs and group separators before they are escaped.
            if (type == ftInteger || type == ftFloat || type == ftExtended || type == ftSingle
                || (field && IsNumericFieldType(field->DataType())))
                value = numberCharacters(value);
            // Every value is escaped, whatever its type, so the document
            // stays well-formed.
            value = XmlEscape(value, FXMLSchema == 1);
            // A raw carriage return reads back as a line feed.
            value.replace(QLatin1Char('\r'), QLatin1String("&#13;"));
        }
        // The references go in after the escaping; the other way round their "&" would be escaped
        // too, and "&#9;" would read back as text instead of a tab.
        if (FXMLSchema == 1) {
            // Line breaks and tabs as references: an XML reader turns them
            // into blanks in an attribute otherwise.
            value.replace(QLatin1Char('\r'), QLatin1String("&#13;"))
                .replace(QLatin1Char('\n'), QLatin1String("&#10;"))
                .replace(QLatin1Char('\t'), QLatin1String("&#9;"));
            // An empty value still gives its attribute, as in Name="".
            WriteString(QLatin1Char(' ') + name + QStringLiteral("=\"") + value + QLatin1Char('"'));
        } else if (value.isEmpty()) {
            // A value in CDATA does not come here even when its text is empty, since the section
            // marks are part of it.
            PutLine(QStringLiteral("    <") + name + QStringLiteral("/>"));
        } else {
            PutLine(QStringLiteral("    <") + name + QLatin1Char('>') + value + QStringLiteral("</") + name
                    + QLatin1Char('>'));
        }
    }
    // Stands outside the name test, so a mapping without a target name can still write its file.
    if (Mappings()->HasTargetFiles()) {
        QString fileName;
        WriteFieldFile(GridColumn, MappingIndex, fileName);
    }
}

void TWZExport2XML::WriteFooter()
{
    if (FXMLSchema == 1) {
        // The same text as ClosingTag gives for schema 1. The two have to stay alike, or a later
        // append would not find where the rows end.
        PutLine(QStringLiteral("</ROWDATA>"));
        PutLine(QStringLiteral("</DATAPACKET>"));
    } else {
        PutLine(ClosingTag());
    }
    if (OnBeforeWriteFooter)
        OnBeforeWriteFooter(this);
    FinishTableOutput();
}

// Written as an XML comment, so it adds no element or value to the records. An empty text writes
// nothing.
void TWZExport2XML::WriteWatermark(const QString &AText)
{
    if (!AText.isEmpty())
        PutLine(QStringLiteral("<!-- ") + AText + QStringLiteral(" -->"));
}

} // namespace tabulix
