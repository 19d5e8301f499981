// Saved connection lists and the SQL history, as read from the user's
// settings folder; the first byte picks the reader.

#include "tests/fuzz/FuzzSupport.h"

#include "platform/rtl/Exceptions.h"
#include "wzcommon/dataaccess/wzDBConnection.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tabulix;
    if (size < 1 || size > fuzz::kMaxInput)
        return 0;
    QByteArray bytes = fuzz::bytesOf(data + 1, size - 1);
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    try {
        if (data[0] & 1) {
            TDBConnectionInfoList list;
            list.LoadFromStream(stream);
        } else {
            TSQLList history;
            history.LoadFromStream(stream);
        }
    } catch (const Exception &) {
    }
    return 0;
}
