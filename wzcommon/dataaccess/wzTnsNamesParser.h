#pragma once

// Reader of Oracle net service name files (tnsnames.ora): a tokenizer of the
// file format and the list of aliases defined in it.

#include <QList>
#include <QString>

#include <memory>

class QIODevice;

namespace tabulix {

class TEncoding;

struct TTnsNamesToken {
    QString TokenString;
    char16_t TokenType = 0;
    QString BlanksBeforeToken;
};
using TTnsNamesTokens = QList<TTnsNamesToken>;

struct TTnsName {
    QString Name;
    QString Host;
    QString Port;
    QString Protocol;
    QString ServiceName;
};
using TTnsNames = QList<TTnsName>;

// Token kinds; any other kind is the code of a single character.
enum : char16_t {
    tnsEndOfText = 0,
    tnsSymbol = 1,
    tnsString = 2,
    tnsInteger = 3,
    tnsFloat = 4,
    tnsComment = 6
};

class TwzTnsNamesParser {
public:
    // Reads from the stream's current position; the stream is not owned.
    // Until the first NextToken the current token is the empty end token.
    explicit TwzTnsNamesParser(QIODevice &stream);
    // Leaves a seekable stream standing at the current token.
    ~TwzTnsNamesParser();
    TwzTnsNamesParser(const TwzTnsNamesParser &) = delete;
    TwzTnsNamesParser &operator=(const TwzTnsNamesParser &) = delete;

    char16_t NextToken();
    char16_t Token() const { return m_token; }
    char16_t FloatType() const { return m_floatType; }
    int SourceLine() const { return m_sourceLine; }
    const TEncoding *Encoding() const { return m_encoding; }

    QString TokenString() const;
    QString TokenWideString() const;
    QString TokenBlanks() const { return m_blanks; }
    bool TokenSymbolIs(const QString &s) const;
    qint64 TokenInt() const;
    double TokenFloat() const;
    qint64 SourcePos() const { return m_origin + m_tokenPtr; }
    int LinePos() const;

    void CheckToken(char16_t kind);
    void CheckTokenSymbol(const QString &s);
    [[noreturn]] void Error(const QString &ident);
    [[noreturn]] void ErrorFmt(const QString &ident, const QString &arg);
    [[noreturn]] void ErrorStr(const QString &message);

private:
    void readBuffer();
    void skipBlanks();

    QIODevice *m_stream;
    qint64 m_origin = 0;
    std::unique_ptr<char[]> m_buffer;
    qsizetype m_bufPtr = 0;
    qsizetype m_sourcePtr = 0;
    qsizetype m_sourceEnd = 0;
    qsizetype m_tokenPtr = 0;
    qsizetype m_stringPtr = 0; // end of the current token
    int m_sourceLine = 1;
    char m_saveChar = 0;
    char16_t m_token = tnsEndOfText;
    char16_t m_floatType = 0;
    QString m_wideStr; // never filled: the format has no wide literals
    QString m_blanks;
    const TEncoding *m_encoding = nullptr;
};

void TnsNamesTokenize(const QString &text, bool includeBlanks, bool includeComments,
                      TTnsNamesTokens &tokens);
// Returns the file's encoding in `encoding`. A file without a byte-order
// mark is read as UTF-8 when it is valid UTF-8, else in the ANSI code page.
void TnsNamesTokenizeFile(const QString &fileName, bool includeBlanks, bool includeComments,
                          TTnsNamesTokens &tokens, const TEncoding *&encoding);
// Appends one entry (Name only) per alias of the file; dotted aliases are
// given whole. Raises EFOpenError when the file cannot be opened.
void GetTnsNames(const QString &fileName, TTnsNames &names);

} // namespace tabulix
