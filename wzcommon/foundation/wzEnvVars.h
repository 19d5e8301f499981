#pragma once

// Expansion of environment-variable references in a text: "$(NAME)" first,
// then "%NAME%". The "$(" ")" references are found with a small tokenizer
// that keeps the blanks before every token.

#include <QByteArray>
#include <QList>
#include <QString>

class QIODevice;

namespace tabulix {

class TEncoding;
class TStrings;

// Token kinds besides the symbol characters themselves.
enum : char32_t {
    toEOF = 0,
    toSymbol = 1,
    toInteger = 3,
    toFloat = 4,
};

struct TVarToken {
    QString TokenString;
    QString BlanksBeforeToken;
    char32_t TokenType = toEOF;
};

using TVarTokens = QList<TVarToken>;

// Reads tokens from a byte stream in the ANSI code page or, after a UTF-8
// byte-order mark, in UTF-8. The stream is not owned; when the parser is
// destroyed the stream is left at the start of the current token.
class TwzVarParser {
public:
    explicit TwzVarParser(QIODevice *stream);
    ~TwzVarParser();
    TwzVarParser(const TwzVarParser &) = delete;
    TwzVarParser &operator=(const TwzVarParser &) = delete;

    char32_t NextToken();
    char32_t Token() const { return m_token; }
    QString TokenString() const;
    QString TokenBlanks() const { return m_blanks; }
    qint64 TokenInt() const;
    double TokenFloat() const;
    QString TokenWideString() const;
    bool TokenSymbolIs(const QString &s) const;
    QString TokenComponentIdent();
    void CheckToken(char32_t token) const;
    void CheckTokenSymbol(const QString &s) const;
    qint64 SourcePos() const;
    void HexToBinary(QIODevice &stream);

    [[noreturn]] void Error(const QString &message) const;
    [[noreturn]] void ErrorFmt(const QString &format, const QString &argument) const;
    [[noreturn]] void ErrorStr(const QString &message) const;

    char FloatType() const { return m_floatType; }
    int SourceLine() const { return m_sourceLine; }
    int LinePos() const;

private:
    char32_t decodeAt(qsizetype pos, int *length) const;
    void skipBlanks();
    bool isUtf8() const;

    QIODevice *m_stream;
    qint64 m_origin = 0; // stream offset of m_data[0]
    QByteArray m_data;
    qsizetype m_sourcePtr = 0;
    qsizetype m_tokenPtr = 0;
    qsizetype m_lineStart = 0;
    int m_sourceLine = 1;
    char32_t m_token = toEOF;
    char m_floatType = 0;
    QString m_blanks;
    const TEncoding *m_encoding = nullptr;
};

QString ExpandVariables(const QString &text);
QString ReadEnvironmentVariable(const QString &name);
int ReadEnvironmentBlock(TStrings &list);
int CountVarReferences(const QString &text);
TVarTokens TokenizeVars(const QString &text, bool keepBlanks, int maxTokens,
                        const TEncoding *encoding);

} // namespace tabulix
