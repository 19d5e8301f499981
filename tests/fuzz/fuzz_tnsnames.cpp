// tnsnames.ora files.

#include "tests/fuzz/FuzzSupport.h"

#include "platform/rtl/Exceptions.h"
#include "wzcommon/dataaccess/wzTnsNamesParser.h"

#include <QTemporaryFile>

// Feeds the same bytes in twice, as decoded text and then as a file on disk. Separate try blocks
// let the file pass run even when tokenizing throws.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tabulix;
    if (size > fuzz::kMaxInput)
        return 0;
    const QByteArray bytes = fuzz::bytesOf(data, size);
    try {
        TTnsNamesTokens tokens;
        TnsNamesTokenize(QString::fromUtf8(bytes), true, true, tokens);
    } catch (const Exception &) {
    }
    QTemporaryFile file;
    if (!file.open())
        return 0;
    file.write(bytes);
    // GetTnsNames gets only the name, so buffered bytes must reach the file first.
    file.flush();
    try {
        TTnsNames names;
        GetTnsNames(file.fileName(), names);
    } catch (const Exception &) {
    }
    return 0;
}
