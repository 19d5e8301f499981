#pragma once

// Splits HTML or XML text into tags, comments and text runs that keep the
// blanks before them, so that pieces can be cut out and put back exactly;
// and reads elements, paths, tables, lists, comments and the declared
// character set from those tokens.

#include <QList>
#include <QString>

class QIODevice;

namespace tabulix {

class TEncoding;
class TStrings;

// Token kinds; any other kind is the character of a one-character symbol.
enum THTMLTokenKind : char32_t {
    htEndOfText = 0,
    htIdentifier = 1,
    htString = 2,  // "..." as written, quotes included
    htInteger = 3,
    htFloat = 4,
    htComment = 6, // <!-- ... -->
    htTag = 7,     // < ... >
    htText = 8,    // everything up to the next "<"
};

struct THTMLToken {
    QString TokenString;
    char32_t TokenType = htEndOfText;
    QString BlanksBeforeToken;
};

using THTMLTokens = QList<THTMLToken>;
using THTMLTokensMatrix = QList<THTMLTokens>;

// Reads tokens from a byte stream in the ANSI code page or, after a UTF-8
// byte-order mark, in UTF-8. Without ParseDetails the text between tags is
// one token per run; with it, runs are split into identifiers, numbers,
// double-quoted strings and symbols. The stream is not owned; when the
// parser is destroyed the stream is left at the start of the current token.
class TwzHTMLParser {
public:
    // Reads the first token at once. Raises EParserError for a byte-order
    // mark other than UTF-8's and EAssertionFailed for malformed UTF-8.
    TwzHTMLParser(QIODevice *stream, bool parseDetails);
    ~TwzHTMLParser();
    TwzHTMLParser(const TwzHTMLParser &) = delete;
    TwzHTMLParser &operator=(const TwzHTMLParser &) = delete;

    char32_t NextToken();
    char32_t Token() const { return m_token; }
    QString TokenString() const;
    QString TokenBlanks() const { return m_blanks; }
    qint64 TokenInt() const;
    double TokenFloat() const;
    // A string token without its quotes and with doubled quotes made single;
    // any other token as it stands.
    QString TokenWideString() const;
    bool TokenSymbolIs(const QString &s) const;
    void CheckToken(char32_t token) const;
    void CheckTokenSymbol(const QString &s) const;
    // Stream offset of the current token.
    qint64 SourcePos() const;
    int SourceLine() const { return m_sourceLine; }
    // Offset of the current token in its line, in characters.
    int LinePos() const { return int(m_tokenPtr - m_lineStart); }
    bool ParseDetails() const { return m_parseDetails; }

    [[noreturn]] void Error(const QString &message) const;
    [[noreturn]] void ErrorFmt(const QString &format, const QString &argument) const;
    [[noreturn]] void ErrorStr(const QString &message) const;

private:
    char32_t codePointAt(qsizetype pos, int *length) const;
    void skipBlanks();
    void readDetail();

    QIODevice *m_stream;
    bool m_parseDetails;
    qint64 m_origin = 0;
    int m_preambleLength = 0;
    const TEncoding *m_encoding = nullptr;
    QString m_text;
    qsizetype m_sourcePtr = 0;
    qsizetype m_tokenPtr = 0;
    qsizetype m_lineStart = 0;
    int m_sourceLine = 1;
    char32_t m_token = htEndOfText;
    QString m_blanks;
};

// Tokenizes text. With detectCharset and no encoding the page's own meta
// declaration chooses one. The ANSI and ASCII encodings read the text as
// 8-bit bytes, anything else (none included) as UTF-8. A syntax error ends
// the list quietly with the tokens read so far.
THTMLTokens HTMLTokenize(const QString &text, bool parseDetails, bool keepBlanks, bool detectCharset,
                         bool keepComments, const TEncoding *encoding);
// Tokenizes a file; its byte-order mark decides the encoding (ANSI without
// one), which is returned in *encoding.
THTMLTokens HTMLTokenizeFile(const QString &fileName, bool parseDetails, bool keepBlanks,
                             bool keepComments, const TEncoding **encoding = nullptr);
// The tokens first..last (-1: to the end), each after its blanks.
QString HTMLTokensToText(const THTMLTokens &tokens, qsizetype first, qsizetype last = -1);

// The inner HTML of the first element with that tag (and class and id when
// given, each compared as attr="value" in lower case).
QString GetHTMLElementContent(const QString &text, const QString &tag, const QString &className,
                              const TEncoding *encoding, bool detectCharset, const QString &id);
// The tokens inside the element reached by a path of tag names ("a/b/c").
THTMLTokens GetHTMLTokensByPath(const THTMLTokens &tokens, const QString &path);
// One row per repeated child element under the path.
THTMLTokensMatrix SplitHTMLTokensByTag(const THTMLTokens &tokens, const QString &path);
// Appends one line per table row ("a: b / c") or per text run of another
// element ("- " first for "ul"); true when the list is not empty.
bool HTMLTableToLines(const QString &text, const QString &tag, TStrings &list,
                      const TEncoding *encoding, bool detectCharset, const QString &className,
                      const QString &id);
QString HTMLCommentText(const QString &comment);
// The encoding the first meta element declaring a charset names, as
// <meta charset="..."> or in an http-equiv content; nullptr when none does.
const TEncoding *DetectMetaCharset(const QString &text);

} // namespace tabulix
