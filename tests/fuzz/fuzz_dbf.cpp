// dBase tables with their memo files, as a folder of tables is opened. The
// first byte picks the memo file written beside the table (none, .dbt or
// .fpt), the next two give the table's length (little-endian); the rest after
// the table is the memo file.

#include "tests/fuzz/FuzzSupport.h"

#include "platform/data/DbfDriver.h"
#include "platform/rtl/Exceptions.h"

#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tabulix;
    if (size < 3 || size > fuzz::kMaxInput)
        return 0;
    static QTemporaryDir dir;
    const fuzz::TwoFiles files = fuzz::splitTwoFiles(data, size);
    const int memoKind = files.selector % 3;
    const QString tableName = dir.filePath(QStringLiteral("t.dbf"));
    fuzz::writeOrRemove(tableName, &files.first);
    fuzz::writeOrRemove(dir.filePath(QStringLiteral("t.dbt")), memoKind == 1 ? &files.second : nullptr);
    fuzz::writeOrRemove(dir.filePath(QStringLiteral("t.fpt")), memoKind == 2 ? &files.second : nullptr);
    try {
        TDbfTableReader reader(tableName);
        QVariantList values;
        // Enough records to reach every field kind; the count is the file's.
        for (int n = 0; n < 4096 && reader.ReadNext(values); ++n) {
        }
    } catch (const Exception &) {
    }
    return 0;
}
