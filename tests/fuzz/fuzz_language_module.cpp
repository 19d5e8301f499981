// Language modules ("id=text" lines in UTF-8), as the program loads one at
// start or from the Language menu, and the texts then looked up.

#include "tests/fuzz/FuzzSupport.h"

#include "app/services/myutils.h"

#include <QCoreApplication>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tabulix;
    if (size > fuzz::kMaxInput)
        return 0;
    static QTemporaryDir folder;
    static const bool prepared = [] {
        SetLanguageModuleFolder(folder.path());
        // No message box: a module loaded at the start of a run from the
        // command line is only reported, never asked about.
        SetStartedWithArguments(true);
        return true;
    }();
    (void)prepared;
    const QByteArray bytes = fuzz::bytesOf(data, size);
    fuzz::writeOrRemove(folder.filePath(QStringLiteral("german.lng")), &bytes);
    int index = 2;
    if (LoadLanguageModule(true, index)) {
        for (int id : {0, 1, 28, 133, LngVersionTextId, 99999})
            (void)GetLngText(id, QStringLiteral("English"));
    }
    UnloadLanguageModule();
    return 0;
}
