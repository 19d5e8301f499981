/*
 * Writes records as binary cell records between a begin and an end record, with FRow and FCol as
 * the write position the methods share. The base class drives header, titles, records and footer;
 * WriteCell turns a value into a number, text or blank record, then moves the position on. Records
 * may stand side by side in DestCols groups, and when the rows run out the export stops or goes on
 * in a block further right. ExportToStream resets the position before the base run, so the object
 * can be used again.
 */
#include "wzcommon/dataexport/wzExportXLS.h"

#include "platform/classes/PropertyTable.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumberFormat.h"
#include "wzcommon/dataexport/wzExportDocument.h"
#include "wzcommon/dataexport/wzExportGrid.h"
#include "wzcommon/expressions/wzCalculator.h"
#include "wzcommon/foundation/wzBiffRecords.h"

namespace tabulix {

namespace {

// Sign and decimal digits only; the value is read into Value.
bool readIntegerText(const QString &Text, qint64 &Value)
{
    const QString t = Text.trimmed();
    if (t.isEmpty())
        return false;
    // A sign counts at the first place alone, so "-12" reads as -12 while "1.5" is refused. A lone
    // "-" passes this loop but fails in toLongLong, as does a number too big for 64 bits.
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (!c.isDigit() && !(i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+'))))
            return false;
    }
    bool ok = false;
    Value = t.toLongLong(&ok);
    return ok;
}

} // namespace

TWZExport2XLS::TWZExport2XLS()
{
    // Has to agree with the default that DefineProperties declares for UseGUIViewSettings.
    SetUseGUIViewSettings(false);
}

void TWZExport2XLS::DefineProperties(TPropertyTable &table) const
{
    TWZExport::DefineProperties(table);
    table.SetDefault("TableTitle", QString())
        .SetDefault("AddBlocksOnLimit", false)
        .SetDefault("BlockGap", true)
        .SetDefault("UseGUIViewSettings", false)
        .SetStored("LineTerminator", false);
}

void TWZExport2XLS::ExportToStream(QIODevice &stream)
{
    FCol = 0;
    FRow = 0;
    // Every export starts a sheet of its own, in its first block.
    FBlockCount = 1;
    FCurrentBlock = 1;
    FCurrentBlockFirstCol = 0;
    FCurrentBlockColHeadersWritten = false;
    // Becomes 1 when WriteHeader puts out a title row.
    FTopOffset = 0;
    TWZExport::ExportToStream(stream);
}

void TWZExport2XLS::WriteCellRecord(const QByteArray &Record)
{
    WriteBytes(Record);
}

void TWZExport2XLS::WriteTextCell(const QByteArray &AValue)
{
    // FCol can stand past the last column once a row is full; the text is then dropped, not
    // wrapped.
    if (FCol > TBiffRecords::LastCol)
        return;
    QByteArray record;
    TBiffRecords::Label(record, FRow, FCol, AValue);
    WriteCellRecord(record);
}

void TWZExport2XLS::WriteText(const QString &Text)
{
    WriteTextCell(TEncoding::ANSI()->GetBytes(Text.left(TBiffRecords::MaxTextLength)));
}

// MoveOn finds the end of a record from this count, so it has to match the number of mappings for
// which WriteCell moves the position.
int TWZExport2XLS::CellMappingCount() const
{
    int n = 0;
    for (int i = 0; i < Mappings()->Count(); ++i) {
        const TFieldMapping *m = Mappings()->GetItem(i);
        if (!m->TrgFieldName().isEmpty() && m->TrgFieldComputed().isEmpty() && !m->IsTrgAutoInc())
            ++n;
    }
    return n;
}

void TWZExport2XLS::WriteHeader()
{
    QByteArray record;
    TBiffRecords::BeginOfFile(record);
    WriteCellRecord(record);
    QString title = FTableTitle;
    // In a run over several tables the item's own title replaces TableTitle even when it is empty,
    // and then there is no title row.
    if (MultiExportItemIndex() >= 0 && TableMappings() && MultiExportItemIndex() < TableMappings()->Count())
        title = TableMappings()->GetItem(MultiExportItemIndex())->TrgTableTitle();
    if (!title.isEmpty()) {
        WriteText(title);
        ++FRow;
        // MoveOn starts later blocks at this row, which keeps them below the title.
        ++FTopOffset;
    }
}

void TWZExport2XLS::WriteTitle()
{
    if (IncludeColHeaders()) {
        // The captions repeat for the records standing side by side: two groups of three cells
        // give six captions.
        for (int group = 0; group < DestCols(); ++group) {
            for (int i = 0; i < Mappings()->Count(); ++i) {
                const TFieldMapping *m = Mappings()->GetItem(i);
                if (!HasCell(i))
                    continue;
                WriteText(m->TrgFieldName());
                if (FCol <= TBiffRecords::LastCol)
                    ++FCol;
            }
        }
        ++FRow;
        FCol = FCurrentBlockFirstCol;
    }
    // Set with the captions switched off too; otherwise WriteRecord would come back here for each
    // record.
    FCurrentBlockColHeadersWritten = true;
}

void TWZExport2XLS::WriteRecord(bool KeepBuffered, bool UpdateAggregates)
{
    // MoveOn clears the flag when it opens a block, so the new block's captions are written when a
    // record arrives for it.
    if (!FCurrentBlockColHeadersWritten)
        WriteTitle();
    // Taken after the titles, because WriteTitle puts FCol back to the block's first column.
    FCurrentDBRecordFirstCol = FCol;
    TWZExport::WriteRecord(KeepBuffered, UpdateAggregates);
}

void TWZExport2XLS::RestoreRowState()
{
    TWZExport::RestoreRowState();
    FCol = quint16(FCurrentDBRecordFirstCol);
}

void TWZExport2XLS::WriteValue(int GridColumn, int MappingIndex, bool Totals)
{
    const TFieldMapping *m = Mappings()->GetItem(MappingIndex);
    TDBGridCellParams &p = CellParams();
    const bool expression = Totals || m->SrcIsExpression();
    const TField *field = expression ? nullptr : CellField(GridColumn, MappingIndex);
    const TFieldType type = expression ? p.DataType : (field ? field->DataType() : ftUnknown);

    if (SingleRow()) {
        // A cell without a grid column has its target name as caption.
        WriteText(DBGrid() && GridColumn >= 0 ? DBGrid()->ExportColumnTitleCaption(GridColumn) : m->TrgFieldName());
        ++FCol;
    }
    if (FCol > TBiffRecords::LastCol)
        return;

    QByteArray record;
    const bool emptyField = (GridColumn >= 0 && !field) || (field && field->IsNull());
    if ((emptyField && !IsAsciiTableDataset(SrcDataset())) || (expression && p.IsNull)) {
        TBiffRecords::Blank(record, FRow, FCol);
        WriteCellRecord(record);
        return;
    }
    switch (SheetValueKind(type)) {
    case svkInt: {
        qint64 value = 0;
        // The text decides whether there is a number; the field, if there is one, then supplies
        // the value. A text such as "n/a" leaves a blank cell.
        if (readIntegerText(p.Text, value)) {
            if (field)
                value = field->AsLargeInt();
            TBiffRecords::Integer(record, FRow, FCol, value);
        } else {
            TBiffRecords::Blank(record, FRow, FCol);
        }
        break;
    }
    case svkFloat:
        if (field) {
            QString text = p.Text;
            // The check sees a point as the decimal separator: "3,5" is tested as "3.5" where the
            // comma is the separator. The number written comes from the field, not from this text.
            const qsizetype sep = text.indexOf(DefaultFormatSettings().DecimalSeparator);
            if (sep >= 0)
                text[sep] = QLatin1Char('.');
            if (IsNumberText(text, true))
                TBiffRecords::Number(record, FRow, FCol, field->AsFloat());
            else
                TBiffRecords::Blank(record, FRow, FCol);
        } else {
            TBiffRecords::Number(record, FRow, FCol, StrToFloat(p.Text.trimmed()));
        }
        break;
    default: // dates and times too, as their texts
        // WriteText writes its own record, so the write after the switch must be skipped.
        WriteText(p.Text);
        return;
    }
    WriteCellRecord(record);
}

void TWZExport2XLS::WriteCell(int GridColumn, int MappingIndex, bool Totals)
{
    const TFieldMapping *m = Mappings()->GetItem(MappingIndex);
    if (!m->TrgFieldName().isEmpty()) {
        WriteValue(GridColumn, MappingIndex, Totals);
        if (SingleRow()) {
            if (FRow >= TBiffRecords::LastRow)
                StopExport();
            else
                ++FRow;
            FCol = 0;
        } else {
            MoveOn();
        }
    }
    if (Mappings()->HasTargetFiles()) {
        QString fileName;
        WriteFieldFile(GridColumn, MappingIndex, fileName);
    }
}

void TWZExport2XLS::MoveOn()
{
    const int n = CellMappingCount();
    // Counts the cells of the current row within its block, from 1. With three cells a record, two
    // groups and a block starting at column 0, column 5 gives p = 6: 6 % 3 is 0 and 6 / 3 is 2, so
    // the row is full.
    const int p = int(FCol) - int(FCurrentBlockFirstCol) + 1;
    if (n > 0 && p % n == 0 && p / n == DestCols()) {
        if (FRow < TBiffRecords::LastRow) {
            ++FRow;
            FCol = FCurrentBlockFirstCol;
        } else if (FAddBlocksOnLimit) {
            // With FCol at 5 and a gap of 1 the next block starts at column 7. Just its first
            // column is checked here; a block too wide for what is left stops at the column test
            // at the end.
            const int first = int(FCol) + 1 + FBlockGap;
            if (first <= TBiffRecords::LastCol) {
                FRow = quint16(FTopOffset);
                ++FBlockCount;
                ++FCurrentBlock;
                FCurrentBlockFirstCol = quint16(first);
                FCol = quint16(first);
                FCurrentBlockColHeadersWritten = false;
            } else {
                StopExport();
            }
        } else {
            StopExport();
        }
        return;
    }
    ++FCol;
    if (FCol > TBiffRecords::LastCol)
        StopExport();
}

void TWZExport2XLS::StopExport()
{
    // Clears the in-progress flag and returns normally, so more cells of the current record may
    // still arrive; WriteValue drops those past the last column.
    SetInProgress(false);
}

void TWZExport2XLS::WriteFooter()
{
    // Comes before the end record, so a handler can still add cells with WriteTextCell.
    if (OnBeforeWriteFooter)
        OnBeforeWriteFooter(this);
    QByteArray record;
    TBiffRecords::EndOfFile(record);
    WriteCellRecord(record);
}

} // namespace tabulix
