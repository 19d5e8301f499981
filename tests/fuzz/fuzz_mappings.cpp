// Field and table mapping files of the data export, in their text and XML
// forms; the first byte picks the kind. Whatever loads is checked and
// written out again.

#include "tests/fuzz/FuzzSupport.h"

#include "platform/rtl/Exceptions.h"
#include "wzcommon/dataexport/wzFieldMappings.h"
#include "wzcommon/dataexport/wzTableMappings.h"

#include <QBuffer>

namespace {

template <typename Mappings>
void loadAndSave(QByteArray &bytes)
{
    using namespace tabulix;
    Mappings mappings;
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    try {
        mappings.LoadFromStream(in);
    } catch (const Exception &) {
        return;
    }
    try {
        mappings.CheckForInvalid();
    } catch (const Exception &) {
    }
    try {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        mappings.SaveToStream(out);
    } catch (const Exception &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tabulix;
    if (size < 1 || size > fuzz::kMaxInput)
        return 0;
    QByteArray bytes = fuzz::bytesOf(data + 1, size - 1);
    if (data[0] & 1)
        loadAndSave<TTableMappings>(bytes);
    else
        loadAndSave<TFieldMappings>(bytes);
    return 0;
}
