// The HTML tokenizer and the readers built on it.

#include "tests/fuzz/FuzzSupport.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/expressions/wzHTMLParser.h"

// Tokenizes the input once and hands those tokens to the text, path and tag readers, then gives
// the raw text to the table and charset readers.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tabulix;
    if (size > fuzz::kMaxInput)
        return 0;
    const QString text = QString::fromUtf8(fuzz::bytesOf(data, size));
    // One try spans all the calls, so an Exception from an earlier one skips those after it.
    try {
        const THTMLTokens tokens = HTMLTokenize(text, true, true, true, true, nullptr);
        (void)HTMLTokensToText(tokens, 0);
        (void)GetHTMLTokensByPath(tokens, QStringLiteral("html/body/table"));
        (void)SplitHTMLTokensByTag(tokens, QStringLiteral("table/tr"));
        TStringList lines;
        (void)HTMLTableToLines(text, QStringLiteral("table"), lines, nullptr, true, QString(), QString());
        (void)DetectMetaCharset(text);
    } catch (const Exception &) {
    }
    return 0;
}
