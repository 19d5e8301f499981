#pragma once

// Splits display-format masks (date and time formats of data columns) into
// tokens and turns date and time masks into OpenDocument number-style
// elements.

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>

namespace tabulix {

class TEncoding;

struct TFormatMaskToken {
    QString TokenString;
    QChar TokenType; // 0 end or none, 1 symbol, else the token's own character
    QString BlanksBeforeToken;
};
using TFormatMaskTokens = QList<TFormatMaskToken>;

// A tokenizer over the text at a stream's position: letters and digits run
// together into symbols (token 1), every other character is a token of its
// own; no blank is skipped. A byte-order mark at the start chooses the
// encoding (the ANSI page otherwise); bad UTF-8 raises "Invalid UTF8 Character".
class TwzFormatMaskParser {
public:
    explicit TwzFormatMaskParser(QIODevice *Stream);
    // Leaves the stream at the current token's start.
    ~TwzFormatMaskParser();
    TwzFormatMaskParser(const TwzFormatMaskParser &) = delete;
    TwzFormatMaskParser &operator=(const TwzFormatMaskParser &) = delete;

    QChar NextToken();
    QString TokenString() const;
    QString TokenBlanks() const { return QString(); }
    qint64 TokenInt() const;
    double TokenFloat() const;
    QString TokenWideString() const;
    bool TokenSymbolIs(const QString &S) const;
    qint64 SourcePos() const { return FOrigin + FTokenStart; }

    QChar Token() const { return FToken; }
    int SourceLine() const { return FSourceLine; }
    QChar FloatType() const { return QChar(); }

private:
    // The character at byte position pos: its code, its length in bytes and
    // whether it is a letter, a digit or (in UTF-8) a word character.
    struct Char {
        char32_t code = 0;
        int length = 1;
        bool letterOrDigit = false;
        bool word = false;
    };
    Char charAt(qsizetype pos) const;

    QIODevice *FStream;
    qint64 FOrigin = 0;
    QByteArray FText;
    qsizetype FSourcePtr = 0;
    qsizetype FTokenStart = 0;
    int FSourceLine = 1;
    QChar FToken;
    const TEncoding *FEncoding = nullptr;
    bool FUtf8 = false;
};

TFormatMaskTokens SplitFormatMask(const QString &Mask);
// Mode 1 date, 2 time, 3 date and time.
QString FormatMaskToOdsNumberStyle(const QString &Mask, int Mode);

} // namespace tabulix
