/*
 * Builds one record of delimited text as encoded bytes in a single buffer. The constructor narrows
 * the separator and the quote to one byte, so it and the ASCII shortcuts rely on an encoding and
 * characters that Supports accepts. Numbers are formatted on the stack and pass through
 * AppendAscii, while AppendText has its own fast path and falls back to the encoder.
 */
#include "wzcommon/dataexport/wzDelimitedRecord.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/NumberFormat.h"

#include <charconv>
#include <cstring>

namespace tabulix {

bool NeedsDelimitedQuotes(QStringView Text, QChar Separator, QChar Quote)
{
    for (const QChar ch : Text) {
        if (ch == Separator || ch == Quote || ch == u'\t' || ch == u'\n' || ch == u'\r')
            return true;
    }
    return false;
}

bool TDelimitedRecord::Supports(const TEncoding *Encoding, QChar Separator, QChar Quote)
{
    // A null quote passes, as it means no quoting, but a null separator is refused. The bound of
    // 0x80 also keeps both inside the 128 entries of FQuotes.
    if (!Encoding || Separator.unicode() == 0 || Separator.unicode() >= 0x80 || Quote.unicode() >= 0x80)
        return false;
    QByteArray ascii("\t\r\n");
    for (char c = 0x20; c < 0x7F; ++c)
        ascii += c;
    return Encoding->GetBytes(QString::fromLatin1(ascii)) == ascii;
}

TDelimitedRecord::TDelimitedRecord(const TEncoding *Encoding, QChar Separator, QChar Quote, bool QuoteAll)
    : FEncoding(Encoding), FSeparator(char(Separator.unicode())), FQuote(char(Quote.unicode())), FQuoteChar(Quote),
      FSeparatorChar(Separator), FQuoteAll(QuoteAll && !Quote.isNull())
{
    if (FQuote) {
        for (const char c : {FSeparator, FQuote, '\t', '\n', '\r'})
            FQuotes[uchar(c)] = true;
    }
}

void TDelimitedRecord::AppendText(const QString &Text)
{
    // Most cells are ASCII with no quote inside: copied in one pass, as
    // every encoding taken here writes ASCII as it stands, and put in
    // quotes afterwards when they need them.
    const qsizetype length = Text.size();
    const char16_t *chars = reinterpret_cast<const char16_t *>(Text.constData());
    const size_t at = FBytes.size();
    FBytes.resize(at + size_t(length) + 2);
    char *out = FBytes.data() + at;
    char16_t seen = 0;
    bool quoted = FQuoteAll;
    bool doubled = false;
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t c = chars[i];
        seen |= c;
        // The mask keeps the index in range but can flag a non-ASCII character by mistake, as
        // U+012C masks to the comma. That does no harm, because seen then sends the text to the
        // slow path, which decides anew.
        quoted |= FQuotes[c & 0x7F];
        doubled |= c == char16_t(FQuote);
        out[i] = char(c);
    }
    // With a comma and double quotes, a,b has its three bytes moved up by one and the quotes put
    // at 0 and 4, which uses both spare bytes.
    if (seen < 0x80 && !(doubled && FQuote)) {
        if (quoted) {
            std::memmove(out + 1, out, size_t(length));
            out[0] = FQuote;
            out[length + 1] = FQuote;
        } else {
            FBytes.resize(at + size_t(length));
        }
        return;
    }
    FBytes.resize(at);
    if (!FQuote || !(FQuoteAll || NeedsDelimitedQuotes(Text, FSeparatorChar, FQuoteChar))) {
        FEncoding->AppendBytes(Text, FBytes);
        return;
    }
    FBytes += FQuote;
    if (Text.contains(FQuoteChar)) {
        QString twice = Text;
        twice.replace(FQuoteChar, QString(2, FQuoteChar));
        FEncoding->AppendBytes(twice, FBytes);
    } else {
        FEncoding->AppendBytes(Text, FBytes);
    }
    FBytes += FQuote;
}

void TDelimitedRecord::AppendAscii(const char *Text, int Length)
{
    bool quoted = FQuoteAll;
    for (int i = 0; !quoted && i < Length; ++i)
        quoted = FQuotes[uchar(Text[i]) & 0x7F];
    if (!quoted) {
        FBytes.append(Text, size_t(Length));
        return;
    }
    FBytes += FQuote;
    for (int i = 0; i < Length; ++i) {
        if (Text[i] == FQuote)
            FBytes += FQuote;
        FBytes += Text[i];
    }
    FBytes += FQuote;
}

void TDelimitedRecord::AppendInteger(qint64 Value)
{
    char digits[24];
    // The longest value, -9223372036854775808, takes 20 characters, so 24 are enough.
    const auto end = std::to_chars(digits, digits + sizeof digits, Value).ptr;
    AppendAscii(digits, int(end - digits));
}

bool TDelimitedRecord::AppendShortFloat(double Value, char DecimalSeparator)
{
    char text[32];
    const int length = ShortFloatToChars(Value, DecimalSeparator, text);
    if (length == 0)
        return false;
    // Quotes are still decided here: 1,5 is quoted when the comma is also the field separator.
    AppendAscii(text, length);
    return true;
}

} // namespace tabulix
