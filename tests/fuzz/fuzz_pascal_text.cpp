// The component-text tokenizer over text in memory and over a stream, and
// the content detection that rests on it.

#include "tests/fuzz/FuzzSupport.h"

#include "platform/rtl/Exceptions.h"
#include "wzcommon/expressions/wzContentDetection.h"
#include "wzcommon/expressions/wzPascalParser.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tabulix;
    if (size > fuzz::kMaxInput)
        return 0;
    QByteArray bytes = fuzz::bytesOf(data, size);
    const QString text = QString::fromUtf8(bytes);
    TPascalTokens tokens;
    PascalTokenize(text, true, true, tokens, false);
    try {
        PascalTokenize(text, false, false, tokens, true);
    } catch (const Exception &) {
    }
    try {
        QBuffer stream(&bytes);
        stream.open(QIODevice::ReadOnly);
        TwzPascalParser parser(stream);
        for (int i = 0; i < 100000 && parser.Token() != ptEndOfText; ++i) {
            (void)parser.TokenString();
            parser.NextToken();
        }
    } catch (const Exception &) {
    }
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    (void)DetectContentFormat(stream);
    if (stream.pos() != 0)
        __builtin_trap(); // the detection keeps the position
    return 0;
}
