#include "wzcommon/dataexport/wzExportSylk.h"

#include "platform/classes/PropertyTable.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/data/FieldTypeInfo.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/FormatSettings.h"
#include "wzcommon/expressions/wzCalculator.h"

namespace tabulix {

namespace {

// The largest integer a real holds with every place.
constexpr qint64 kSylkExactInteger = qint64(1) << 53;

} // namespace

TWZExport2Sylk::TWZExport2Sylk()
{
    SetEncodingObject(TEncoding::ASCII());
    SetIncludeBOM(false);
    SetUseGUIViewSettings(false);
}

void TWZExport2Sylk::DefineProperties(TPropertyTable &table) const
{
    TWZExport::DefineProperties(table);
    table.SetDefault("FileCreator", QStringLiteral("VEZ"))
        .SetDefault("IncludeBOM", false)
        .SetDefault("UseGUIViewSettings", false);
}

QString TWZExport2Sylk::QuoteText(const QString &Text)
{
    QString out = Text;
    out.replace(QLatin1Char(';'), QLatin1String(";;"));
    const QString escape = QString(QChar(27)) + QStringLiteral(" :");
    out.replace(QLatin1String("\r\n"), escape);
    out.replace(QLatin1Char('\r'), escape);
    out.replace(QLatin1Char('\n'), escape);
    return QLatin1Char('"') + out + QLatin1Char('"');
}

void TWZExport2Sylk::PutCell(const QString &Value)
{
    QString line = QStringLiteral("C;X") + QString::number(FCol) + QLatin1Char(';');
    if (FCol == 1)
        line += QLatin1Char('Y') + QString::number(FRow) + QLatin1Char(';');
    PutLine(line + QLatin1Char('K') + Value);
}

void TWZExport2Sylk::WriteHeader()
{
    PutLine(QStringLiteral("ID;P") + FFileCreator);
}

void TWZExport2Sylk::WriteTitle()
{
    if (Mappings()->Count() == 0)
        return;
    FRow = 1;
    FCol = 0;
    for (int i = 0; i < Mappings()->Count(); ++i) {
        const TFieldMapping *m = Mappings()->GetItem(i);
        // Columns follow the cells of the records, which leave out mappings
        // without a target name.
        if (!HasCell(i))
            continue;
        ++FCol;
        PutCell(QuoteText(m->TrgFieldName()));
    }
}

void TWZExport2Sylk::WriteRecord(bool KeepBuffered, bool UpdateAggregates)
{
    const TExportLevel saved = ExportLevel();
    if (saved != elTotals)
        SetExportLevel(elCell);
    FCol = 0;
    FRow = RowsExported() + 1 + (IsTitleRowWritten() ? 1 : 0);
    try {
        // Numbers are written with a point, whatever the user's separator.
        ScopedFormatSettings point;
        point->DecimalSeparator = QLatin1Char('.');
        TWZExport::WriteRecord(true, UpdateAggregates);
    } catch (...) {
        SetExportLevel(saved);
        throw;
    }
    SetExportLevel(saved);
    FinishRecordOutput(KeepBuffered);
}

void TWZExport2Sylk::WriteCell(int GridColumn, int MappingIndex, bool Totals)
{
    const TFieldMapping *m = Mappings()->GetItem(MappingIndex);
    if (!m->TrgFieldName().isEmpty()) {
        ++FCol;
        TDBGridCellParams &p = CellParams();
        const TField *field = CellField(GridColumn, MappingIndex);
        const bool expression = Totals || m->SrcIsExpression();
        const TFieldType type = expression ? p.DataType : (field ? field->DataType() : ftUnknown);
        const bool empty = !expression && ((GridColumn >= 0 && !field) || (field && field->IsNull()))
                           && !IsAsciiTableDataset(SrcDataset());
        if (empty) {
            // The first cell of a row is written so that the row exists.
            if (FCol == 1)
                PutCell(QStringLiteral("\"\""));
        } else if (IsNumberCellType(type) && IsNumberText(p.Text, true)) {
            const QString number = (expression ? p.Text : ExactFloatText(field, p.Text)).trimmed();
            // A reader takes a number for a real: an integer past 2^53 would
            // lose its last places, so it stands as the text of its digits.
            // A real keeps every place it has, not the 15 digits of its text.
            bool whole = false;
            const qint64 value = number.toLongLong(&whole);
            if (whole && IsIntegerDataType(type) && (value > kSylkExactInteger || value < -kSylkExactInteger))
                PutCell(QuoteText(number));
            else
                PutCell(number);
        } else if ((type == ftBytes || type == ftVarBytes) && !p.Text.isEmpty()) {
            PutCell(QLatin1Char('"') + p.Text + QLatin1Char('"'));
        } else {
            // Also a numeric cell whose text is no number: as text, so the
            // record stays readable.
            PutCell(QuoteText(p.Text));
        }
    }
    if (Mappings()->HasTargetFiles()) {
        QString fileName;
        WriteFieldFile(GridColumn, MappingIndex, fileName);
    }
}

void TWZExport2Sylk::WriteFooter()
{
    PutLine(QStringLiteral("E"));
}

} // namespace tabulix
