// The expression evaluator on a report's expression text. Inputs that name
// a file or folder function are left out: the target never reaches the file
// system, a shell or the network.

#include "tests/fuzz/FuzzSupport.h"

#include "platform/rtl/Exceptions.h"
#include "wzcommon/expressions/wzCalculator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tabulix;
    if (size < 1 || size > 4096)
        return 0;
    const QString text = QString::fromUtf8(fuzz::bytesOf(data + 1, size - 1));
    const QString lower = text.toLower();
    if (lower.contains(QLatin1String("file")) || lower.contains(QLatin1String("dir_")))
        return 0;
    static TWzCalculator calc;
    calc.SetCalcType(TCalcType(data[0] % 4));
    bool cancelled = false;
    quint16 kind = 0;
    try {
        (void)calc.Parse(text, data[0] & 4, cancelled, kind);
    } catch (const Exception &) {
    }
    return 0;
}
