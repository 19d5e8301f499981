// The component text form and its conversions: text to the binary form and
// back, as a template's text form is read.

#include "tests/fuzz/FuzzSupport.h"

#include "platform/classes/StreamForm.h"
#include "platform/rtl/Exceptions.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tabulix;
    if (size > fuzz::kMaxInput)
        return 0;
    const QString text = QString::fromUtf8(fuzz::bytesOf(data, size));
    try {
        const TStreamObject object = ParseTextObject(text);
        const QString written = WriteTextObject(object);
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        WriteBinaryObject(buffer, object);
        buffer.seek(0);
        const TStreamObject again = ReadBinaryObject(buffer);
        // What was written reads back to the same text.
        if (WriteTextObject(again) != written)
            __builtin_trap();
    } catch (const Exception &) {
    }
    try {
        (void)ObjectBinaryToText(ObjectTextToBinary(text));
    } catch (const Exception &) {
    }
    return 0;
}
