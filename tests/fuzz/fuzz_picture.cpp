// Pictures as they come from files, data fields and templates: decoding with
// its size limits, the kind read from a stream's first bytes, and the content
// detection that tells templates, prepared reports and markup apart. A small
// decoded picture is also written again as GIF and metafile, the two
// encoders of our own.

#include "tests/fuzz/FuzzSupport.h"

#include "platform/graphics/Picture.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/expressions/wzContentDetection.h"
#include "wzcommon/foundation/wzGraphicUtils.h"

#include <QBuffer>
#include <QCoreApplication>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The image readers are plugins, found through the application.
    static QCoreApplication *app = new QCoreApplication(*argc, *argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tabulix;
    if (size > fuzz::kMaxInput)
        return 0;
    QByteArray bytes = fuzz::bytesOf(data, size);
    {
        QBuffer stream(&bytes);
        stream.open(QIODevice::ReadOnly);
        int headerSize = 0;
        GraphicClassFromStream(stream, headerSize);
        stream.seek(0);
        DetectContentFormat(stream);
    }
    try {
        const TPicture picture = TPicture::fromData(bytes);
        if (picture.width() <= 64 && picture.height() <= 64) {
            picture.toData(gkGIF);
            picture.toData(gkMetafile);
        }
    } catch (const Exception &) {
    }
    return 0;
}
