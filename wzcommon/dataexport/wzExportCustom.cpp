/*
 * Writes one line of text per record by evaluating a single expression. PrepareAppend or
 * WriteHeader first makes the calculator and its aggregates; WriteRecord then evaluates, puts out
 * the line and runs the base pass, which walks the mappings and counts the record. WriteRecord
 * prepares the calculator itself if there is none yet.
 */
#include "wzcommon/dataexport/wzExportCustom.h"

#include "platform/classes/PropertyTable.h"

#include <QIODevice>

namespace tabulix {

TWZExport2Custom::TWZExport2Custom()
{
    SetEncoding(QStringLiteral("ANSI"));
    SetUseGUIViewSettings(false);
}

void TWZExport2Custom::DefineProperties(TPropertyTable &table) const
{
    TWZExport::DefineProperties(table);
    table.SetDefault("Expression", QString()).SetDefault("UseGUIViewSettings", false);
}

void TWZExport2Custom::ExportToStream(QIODevice &stream)
{
    FFirstRow = true;
    TWZExport::ExportToStream(stream);
}

void TWZExport2Custom::PrepareExpression()
{
    // A calculator made for the mappings' expressions came with the
    // aggregates of this one (OwnExpressions).
    if (!CreateCalculator())
        return;
    TFunctionDescrs calls;
    CollectFunctionCalls(FExpression, calls);
    if (!calls.isEmpty())
        PrepareStats(calls);
}

void TWZExport2Custom::PrepareAppend(QIODevice &stream)
{
    // A start position beyond the end of the stream is not used; in emAppend mode writing then
    // goes on at the end.
    if (StartStreamPos() > 0 && stream.size() >= StartStreamPos())
        stream.seek(StartStreamPos());
    else if (ExportMode() == emAppend)
        stream.seek(stream.size());
    PrepareExpression();
}

void TWZExport2Custom::WriteHeader()
{
    WriteBOM();
    PrepareExpression();
}

void TWZExport2Custom::WriteRecord(bool KeepBuffered, bool UpdateAggregates)
{
    const TExportLevel saved = ExportLevel();
    if (saved != elTotals)
        SetExportLevel(elCell);
    try {
        if (!Calculator())
            PrepareExpression();
        const TExportEvalResult r = Evaluate(FExpression);
        if (!r.Error.isEmpty())
            throw Exception(r.Error);
        PutLine(r.Value);
        // Passing true leaves the decision to FinishRecordOutput below, which gets the caller's
        // own KeepBuffered once the level is restored.
        TWZExport::WriteRecord(true, UpdateAggregates);
    } catch (...) {
        SetExportLevel(saved);
        throw;
    }
    SetExportLevel(saved);
    FinishRecordOutput(KeepBuffered);
}

void TWZExport2Custom::WriteFooter()
{
    FinishTableOutput();
}

} // namespace tabulix
