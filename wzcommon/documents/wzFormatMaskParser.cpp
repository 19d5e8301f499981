/*
 * Reads a display-format mask as a run of tokens and maps date and time masks to OpenDocument
 * number-style elements. The parser loads the rest of its stream once, then works on byte
 * positions: the token start and the source pointer frame the current token, and its text is
 * decoded from those bytes on request. SplitFormatMask drives it over a buffer until the null
 * token, and FormatMaskToOdsNumberStyle chooses an element for each token by its first letter, its
 * length and the hours token before it.
 */
#include "wzcommon/documents/wzFormatMaskParser.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumberFormat.h"
#include "wzcommon/documents/WZXml.h"

#include <QBuffer>

#include <cctype>

namespace tabulix {

TwzFormatMaskParser::TwzFormatMaskParser(QIODevice *Stream)
    : FStream(Stream)
{
    // A sequential device has no position to return to, so the origin stays 0 and the destructor
    // does not seek.
    FOrigin = FStream->isSequential() ? 0 : FStream->pos();
    // The whole text is read: a window of fixed size would drop long masks.
    FText = FStream->readAll();
    // A zero byte ends the text; read as a token it would look like the null token that marks the
    // end.
    const qsizetype zero = FText.indexOf('\0');
    if (zero >= 0)
        FText.truncate(zero);
    int bom = 0;
    FEncoding = TEncoding::DetectBOM(FText, &bom);
    if (!FEncoding)
        FEncoding = TEncoding::ANSI();
    FUtf8 = FEncoding == TEncoding::UTF8();
    FSourcePtr = FTokenStart = bom;
}

TwzFormatMaskParser::~TwzFormatMaskParser()
{
    // The stream must outlive the parser, since it is moved here.
    if (!FStream->isSequential())
        FStream->seek(FOrigin + FTokenStart);
}

TwzFormatMaskParser::Char TwzFormatMaskParser::charAt(qsizetype pos) const
{
    Char c;
    const auto b = uchar(FText.at(pos));
    // In encodings other than UTF-8 one byte is one character, and bytes from 128 up count as
    // neither letter nor digit.
    if (b < 128 || !FUtf8) {
        c.code = b;
        c.letterOrDigit = b < 128 && (std::isalnum(b) != 0);
        return c;
    }
    int extra;
    // Bytes 128 to 193 cannot start a character: they are continuation bytes or the leads of
    // overlong forms.
    if (b >= 194 && b <= 223)
        extra = 1;
    else if (b >= 224 && b <= 239)
        extra = 2;
    else if (b >= 240 && b <= 247)
        extra = 3;
    else
        throw EConvertError(QStringLiteral("Invalid UTF8 Character"));
    if (pos + extra >= FText.size())
        throw EConvertError(QStringLiteral("Invalid UTF8 Character"));
    const QString s = QString::fromUtf8(FText.mid(pos, extra + 1));
    const QList<uint> ucs = s.toUcs4();
    // The decoder puts U+FFFD in place of malformed bytes, so a genuine U+FFFD in the text is
    // refused as well.
    if (ucs.size() != 1 || ucs.front() == 0xFFFD)
        throw EConvertError(QStringLiteral("Invalid UTF8 Character"));
    c.code = ucs.front();
    c.length = extra + 1;
    switch (QChar::category(c.code)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_Letter: c.letterOrDigit = true; break;
    case QChar::Other_Format:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Number_DecimalDigit:
    // Such characters continue a symbol but cannot start one. An ASCII underscore returned earlier
    // without this flag, so it splits symbols.
    case QChar::Punctuation_Connector: c.word = true; break;
    default: break;
    }
    return c;
}

QChar TwzFormatMaskParser::NextToken()
{
    // Set before any character is read, so a decoding error leaves the start at the token that
    // failed.
    FTokenStart = FSourcePtr;
    if (FSourcePtr >= FText.size()) {
        FToken = QChar();
        return FToken;
    }
    const Char first = charAt(FSourcePtr);
    if (first.letterOrDigit) {
        FSourcePtr += first.length;
        while (FSourcePtr < FText.size()) {
            const Char c = charAt(FSourcePtr);
            if (!c.letterOrDigit && !c.word)
                break;
            FSourcePtr += c.length;
        }
        FToken = QChar(1);
        return FToken;
    }
    FSourcePtr += first.length;
    if (first.code == '\n')
        ++FSourceLine;
    // A character above U+FFFF does not fit a QChar and is reported as U+FFFD; TokenString still
    // returns the real one.
    FToken = first.code <= 0xFFFF ? QChar(char16_t(first.code)) : QChar(0xFFFD);
    return FToken;
}

QString TwzFormatMaskParser::TokenString() const
{
    return FEncoding->GetString(FText.mid(FTokenStart, FSourcePtr - FTokenStart));
}

qint64 TwzFormatMaskParser::TokenInt() const
{
    bool ok = false;
    // A sign is a token of its own, so "-5" arrives as "-" and then "5"; "12h" is one symbol and
    // raises the error.
    const qint64 v = TokenString().toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(TokenString()));
    return v;
}

double TwzFormatMaskParser::TokenFloat() const
{
    double v = 0;
    if (!TryStrToFloat(TokenString(), v))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(TokenString()));
    return v;
}

QString TwzFormatMaskParser::TokenWideString() const
{
    return FToken == QChar(2) ? TokenString() : QString();
}

bool TwzFormatMaskParser::TokenSymbolIs(const QString &S) const
{
    // Compares the whole symbol, so "yy" does not match "yyyy".
    return FToken == QChar(1) && TokenString().compare(S, Qt::CaseInsensitive) == 0;
}

TFormatMaskTokens SplitFormatMask(const QString &Mask)
{
    // UTF-8 behind its mark keeps letters the ANSI page cannot hold.
    QByteArray bytes = TEncoding::UTF8()->GetPreamble() + Mask.toUtf8();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The list starts with one empty token, so it is never empty; loops over it must skip that
    // entry.
    TFormatMaskTokens tokens{TFormatMaskToken{}};
    try {
        TwzFormatMaskParser parser(&buffer);
        while (!parser.NextToken().isNull())
            tokens.append({parser.TokenString(), parser.Token(), parser.TokenBlanks()});
    } catch (const Exception &) {
        // A tokenising error ends the list; what was read stands.
    }
    return tokens;
}

QString FormatMaskToOdsNumberStyle(const QString &Mask, int Mode)
{
    const bool date = Mode == 1 || Mode == 3;
    const bool time = Mode == 2 || Mode == 3;
    const auto element = [](const char *name, bool isLong) -> QString {
        return QStringLiteral("<number:") + QLatin1String(name)
               + (isLong ? QStringLiteral(" number:style=\"long\"/>") : QStringLiteral("/>"));
    };
    QString out;
    // Set after an hours token until the next symbol: an "m" there is minutes.
    bool afterHours = false;
    // Blanks at the ends are dropped, while those inside become text elements.
    for (const TFormatMaskToken &t : SplitFormatMask(Mask.trimmed())) {
        const QString &s = t.TokenString;
        if (s.isEmpty())
            continue;
        const bool symbol = t.TokenType == QChar(1);
        // Tested before the month, as "m" can mean either. In mode 3, "hh:mm" gives hours and
        // minutes: the colon is no symbol and keeps the flag. In "hh:nn dd/mm" the "nn" clears it,
        // so "mm" is the month.
        const bool minutesAfterHours = time && afterHours && s.startsWith(u'm', Qt::CaseInsensitive);
        if (symbol)
            afterHours = false;
        if (minutesAfterHours)
            out += element("minutes", s.size() > 1);
        else if (date && s.startsWith(u'y'))
            out += element("year", s.size() > 3);
        else if (date && s.startsWith(u'm', Qt::CaseInsensitive))
            out += element("month", s.size() > 1);
        else if (date && s.startsWith(u'd'))
            out += element("day", s.size() > 1);
        else if (time && s.startsWith(u'h')) {
            out += element("hours", s.size() > 1);
            afterHours = true;
        } else if (time && s.startsWith(u'n'))
            out += element("minutes", s.size() > 1);
        else if (time && s.startsWith(u's'))
            out += element("seconds", s.size() > 1);
        else if (time && (s.compare(u"am", Qt::CaseInsensitive) == 0 || s.compare(u"pm", Qt::CaseInsensitive) == 0))
            out += QStringLiteral("<number:am-pm/>");
        else
            out += QStringLiteral("<number:text>") + XmlEscape(s, false) + QStringLiteral("</number:text>");
    }
    return out;
}

} // namespace tabulix
