// The binary component form, as a template in binary form is read.

#include "tests/fuzz/FuzzSupport.h"

#include "platform/classes/StreamForm.h"
#include "platform/rtl/Exceptions.h"

#include <QBuffer>

// Feeds the same bytes to the stream reader, whose object is written out as text, and then to the
// one-call conversion.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tabulix;
    if (size > fuzz::kMaxInput)
        return 0;
    QByteArray bytes = fuzz::bytesOf(data, size);
    try {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        const TStreamObject object = ReadBinaryObject(buffer);
        (void)WriteTextObject(object);
    } catch (const Exception &) {
    }
    // A separate try, so input the first reader refuses still reaches this conversion.
    try {
        (void)ObjectBinaryToText(bytes);
    } catch (const Exception &) {
    }
    return 0;
}
