// Data-link files (".udl"): the init string read from the file a connection
// names, and that string taken apart as the data access reads it.

#include "tests/fuzz/FuzzSupport.h"

#include "platform/data/AdoConnectionString.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/dataaccess/wzADOUtils.h"

#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tabulix;
    if (size > fuzz::kMaxInput)
        return 0;
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("source.udl"));
    const QByteArray bytes = fuzz::bytesOf(data, size);
    fuzz::writeOrRemove(path, &bytes);
    try {
        (void)ReadDataLinkInitString(path);
    } catch (const Exception &) {
    }
    // What a template's connection names: the file, then its parts.
    const QString reference = QStringLiteral("FILE NAME=") + path;
    try {
        const QString init = GetConnectionStringFromUdl(reference);
        (void)GetConnectionStringUserId(reference);
        (void)GetConnectionStringDriverName(init);
        (void)GetDbDriverFromProvider(init);
        (void)RemoveConnectionStringPasswords(init);
    } catch (const Exception &) {
    }
    return 0;
}
