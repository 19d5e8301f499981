// Text tables with their descriptions, as a folder of text files is opened:
// Schema.ini beside the table, or a .sch file of the table's name. The first
// byte picks which description is written, the next two give its length
// (little-endian); the rest is the table.

#include "tests/fuzz/FuzzSupport.h"

#include "platform/data/TextDriver.h"
#include "platform/rtl/Exceptions.h"

#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tabulix;
    if (size < 3 || size > fuzz::kMaxInput)
        return 0;
    static QTemporaryDir dir;
    const fuzz::TwoFiles files = fuzz::splitTwoFiles(data, size);
    const bool sch = files.selector & 1;
    const QString tableName = dir.filePath(QStringLiteral("t.txt"));
    fuzz::writeOrRemove(tableName, &files.second);
    fuzz::writeOrRemove(dir.filePath(QStringLiteral("Schema.ini")), sch ? nullptr : &files.first);
    fuzz::writeOrRemove(dir.filePath(QStringLiteral("t.sch")), sch ? &files.first : nullptr);
    try {
        TTextTableLayout layout;
        ReadTextTableSchema(tableName, layout);
        TTextTableReader reader(tableName, layout);
    } catch (const Exception &) {
    }
    return 0;
}
