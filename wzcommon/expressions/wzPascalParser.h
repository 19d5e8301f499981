#pragma once

// Tokenizer for component text and the report expression language. Every
// token keeps the white space before it, and comments, the comparison
// operators and the \n, \r, \t escapes are tokens of their own, so callers
// can rebuild the text exactly from the token list.

#include <QByteArray>
#include <QString>

#include <initializer_list>
#include <memory>
#include <vector>

class QIODevice;

namespace tabulix {

class TEncoding;
class TStrings;

// Token kinds; any other kind is the code of a one-character token
// (for example '(' is 40, ';' is 59, '/' is 47).
enum TPascalTokenKind : char16_t {
    ptEndOfText = 0,
    ptSymbol = 1,     // identifier; also <, <=, <>, >, >= and a lone backslash
    ptString = 2,     // literal as written, quotes and #nnn codes included
    ptInteger = 3,    // digits with optional sign, a lone sign, $hex
    ptFloat = 4,      // a number holding '.', 'E' or 'e'
    ptWideString = 5, // literal with a #nnn code above 127: the decoded value
    ptComment = 6,    // { ... } or // to the end of the line
    ptEscape = 7,     // \n, \r or \t
};

struct TPascalToken {
    QString TokenString;
    QString BlanksBeforeToken;
    char16_t TokenType = ptEndOfText;
    qint32 TokenPos = 0; // byte offset in the encoded text, from 0
};

using TPascalTokens = std::vector<TPascalToken>;

struct TDfmObject {
    qint32 LineNumber = 0;
    QString Text;
    QString ComponentName;
    QString ClassName;
};

using TDfmObjects = std::vector<TDfmObject>;

class TwzPascalParser {
public:
    // Reads from the stream's current position; the stream is not owned.
    // Raises EParserError for a byte-order mark other than UTF-8.
    explicit TwzPascalParser(QIODevice &stream);
    // Tokenizes bytes held in memory (ANSI, or UTF-8 with its preamble).
    explicit TwzPascalParser(const QByteArray &bytes);
    // Puts the stream back at the start of the current token.
    ~TwzPascalParser();
    TwzPascalParser(const TwzPascalParser &) = delete;
    TwzPascalParser &operator=(const TwzPascalParser &) = delete;

    char16_t NextToken();
    char16_t Token() const { return m_token; }
    int SourceLine() const { return m_sourceLine; }
    char16_t FloatType() const { return m_floatType; }
    QString TokenString() const;
    QString TokenWideString() const;
    QString TokenBlanks() const { return m_blanks; }
    qint64 SourcePos() const { return m_origin + m_tokenPtr; }
    int LinePos() const;
    bool TokenSymbolIs(const QString &s) const;
    QString TokenComponentIdent();
    qint64 TokenInt() const;
    double TokenFloat() const;
    void CheckToken(char16_t t) const;
    void CheckTokenSymbol(const QString &s) const;
    [[noreturn]] void Error(const QString &message) const;
    [[noreturn]] void ErrorFmt(const QString &format, std::initializer_list<QString> args) const;
    [[noreturn]] void ErrorStr(const QString &message) const;
    void HexToBinary(QIODevice &stream);

    // ANSI or UTF-8, as found at the start of the text.
    const TEncoding *Encoding() const { return m_encoding; }
    // TokenString and TokenWideString without raising: false when the
    // token's bytes are not valid in the text's encoding.
    bool TryTokenString(QString &out) const;
    bool TryTokenWideString(QString &out) const;

private:
    void init(qsizetype capacity);
    void readBuffer(qsizetype keepFrom);
    qint64 readSource(char *dst, qint64 max);
    void skipBlanks();
    char16_t scanString();
    enum CharClass { ccOther, ccIdentStart, ccIdentPart };
    // Class of the character at `pos`; *length gets its byte count.
    CharClass classAt(qsizetype pos, int *length) const;
    QString decodeBytes(const char *p, qsizetype n, bool *ok) const;

    QIODevice *m_stream = nullptr;
    QByteArray m_memory; // in-memory source
    qsizetype m_memoryPos = 0;
    qint64 m_origin = 0;
    std::unique_ptr<char[]> m_storage;
    char *m_buffer = nullptr;
    qsizetype m_bufSize = 0; // bytes the source may fill
    qsizetype m_bufPtr = 0;  // fill end
    qsizetype m_sourcePtr = 0;
    qsizetype m_sourceEnd = 0;
    qsizetype m_tokenPtr = 0;
    int m_sourceLine = 1;
    char m_saveChar = 0;
    char16_t m_token = ptEndOfText;
    char16_t m_floatType = 0;
    QString m_wideStr;
    bool m_wideOk = true;
    QString m_blanks;
    const TEncoding *m_encoding = nullptr;
    bool m_utf8 = false;
};

void PascalTokenize(const QString &Text, bool IncludeBlanks, bool IncludeComments,
                    TPascalTokens &Tokens, bool RaiseErrors = false);
// Tokens that join back to Text exactly: blanks, comments, and string
// literals as written. False, with Tokens incomplete, when the text cannot
// be read to its end.
bool PascalTokenizeSource(const QString &Text, TPascalTokens &Tokens);
int CountPascalTokens(const QString &Text);
// Adds one line per statement; the last statement needs no ';'.
void SplitPascalStatements(const QString &Text, TStrings &Statements);
void ReadDfmObjects(const QString &Text, int Level, bool IncludeBlanks, TDfmObjects &Objects);
QString EscapeLineBreaks(const QString &Text);
QString UnescapeLineBreaks(const QString &Text);

} // namespace tabulix
