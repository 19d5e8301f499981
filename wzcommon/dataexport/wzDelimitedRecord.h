#pragma once

// The bytes of one record of delimited text, gathered in a buffer that is
// used again for every record: numbers formatted straight into it and texts
// encoded into it, without a string of their own per cell. A cell is put in
// quotes where it holds the separator, the quote, a tab or a line break, or
// always when asked; quotes inside are doubled. Only for encodings that
// write the ASCII characters as those bytes (UTF-8 and the ANSI-like code
// pages), which Supports tells.

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringView>

#include <string>

namespace tabulix {

class TEncoding;

// Whether a cell's text must stand in quotes: it holds the separator, the
// quote, a tab or a line break.
bool NeedsDelimitedQuotes(QStringView Text, QChar Separator, QChar Quote);

class TDelimitedRecord {
public:
    // Whether the encoding writes every printable ASCII character, tab, CR
    // and LF as that one byte, and the separator and the quote (null for
    // none) are among them.
    static bool Supports(const TEncoding *Encoding, QChar Separator, QChar Quote);

    // Quote null: cells are never quoted, also under QuoteAll.
    TDelimitedRecord(const TEncoding *Encoding, QChar Separator, QChar Quote, bool QuoteAll);

    void Clear() { FBytes.clear(); }
    const std::string &Bytes() const { return FBytes; }

    // Bytes already in the output's encoding (line ends, separators).
    void AppendRaw(const QByteArray &Bytes) { FBytes.append(Bytes.constData(), size_t(Bytes.size())); }
    void AppendText(const QString &Text);
    // ASCII text, such as "True".
    void AppendAscii(const char *Text, int Length);
    void AppendInteger(qint64 Value);
    // FloatToStr's text of the value with the decimal separator given, when
    // that is the short text that reads back as the value; false, with
    // nothing written, for any other value.
    bool AppendShortFloat(double Value, char DecimalSeparator);

private:
    const TEncoding *FEncoding;
    char FSeparator;
    char FQuote;
    QChar FQuoteChar;
    QChar FSeparatorChar;
    bool FQuoteAll;
    // The ASCII characters that put a cell in quotes.
    bool FQuotes[128] = {};
    std::string FBytes;
};

} // namespace tabulix
