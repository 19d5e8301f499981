// The SQL tokenizer, the script splitter and the table analysis of every
// dialect; the first byte picks the dialect.

#include "tests/fuzz/FuzzSupport.h"

#include "platform/rtl/Exceptions.h"
#include "wzcommon/expressions/WZSQLParser.h"

// Runs one text through the parser's entry points in turn, all with the same dialect. They share
// one try block, so an Exception from an early call ends the input and the later calls never see
// that text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tabulix;
    if (size < 2 || size > fuzz::kMaxInput)
        return 0;
    // The remainder keeps any byte below DBDrvCount.
    const auto drv = TDBDrv(data[0] % DBDrvCount);
    const QString text = QString::fromUtf8(fuzz::bytesOf(data + 1, size - 1));
    try {
        TSQLTokens tokens;
        SQLTokenize(text, drv, 0, false, true, true, 0, 0, 0, tokens);
        TSQLStatements statements;
        SplitSQLScript(text, QStringLiteral(";"), drv, statements, true, true);
        TSQLBranchTables tables;
        TSQLTree tree;
        AnalyzeSQLTables(text, drv, tables, tree, false);
        (void)GetQueryTableName(text, drv);
        (void)GetSelectAllTableName(text, drv);
        QString table, sqlTable;
        // The position argument falls just past the middle: 10 characters give 6.
        qint32 pos = 0;
        FindAliasTable(text, QStringLiteral(";"), drv, table, sqlTable, pos, qint32(text.size() / 2 + 1),
                       QStringLiteral("a"));
    } catch (const Exception &) {
    }
    return 0;
}
