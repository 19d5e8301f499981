#pragma once

// SQL text split into tokens by the rules of a database dialect. Every token
// keeps the white space before it and its 1-based character position, so
// callers can rebuild the text exactly, rebuild it without comments, or point
// back into it. On top of the tokenizer: script splitting, statement kinds
// and the tables (and aliases) a query reads.

#include "wzcommon/foundation/wzTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <vector>

class QIODevice;

namespace tabulix {

class TEncoding;

// Token kinds; any other kind is the code of a one-character token (for
// example '(' is 40, ',' is 44, ';' is 59, ':' is 58).
enum TSQLTokenKind : char16_t {
    stEndOfText = 0,
    stIdentifier = 1,  // a name, or a bracketed name [...]
    stString = 2,      // '...' literal, "..." name, `...` name (MySQL), quotes included
    stInteger = 3,     // digits, optionally after '-'; a lone '-'
    stFloat = 4,       // a number followed by '.', '+', '-', digits, 'E', or a type letter
    stComment = 5,     // -- ..., /* ... */, # ... (MySQL), { ... } (Informix)
    stParameter = 6,   // :name or :'quoted name'
    stPlaceholder = 7, // <<name>>
    stWideString = 8,  // never produced
    stVariable = 9,    // @name (SQL Server, Sybase)
};

struct TSQLToken {
    QString TokenString;
    QString BlanksBeforeToken;
    char16_t TokenType = stEndOfText;
    QString AddData; // the declared type of a parameter (ParamType comment)
    qint32 Offset = 0; // 1-based character position in the text
};

using TSQLTokens = std::vector<TSQLToken>;

class TWZSQLParser {
public:
    // Reads from the stream's current position to its end; the stream is
    // not owned. The text is ANSI, or UTF-8 after its byte-order mark; any
    // other mark raises "ANSI or UTF8 encoding expected". The first token is
    // read by the caller's first NextToken.
    explicit TWZSQLParser(QIODevice &stream);
    // Tokenizes a text held in memory. Characters outside ASCII are
    // classified by their Unicode category, as in UTF-8 text.
    explicit TWZSQLParser(const QString &text);
    // Puts a seekable stream back at the start of the current token.
    ~TWZSQLParser();
    TWZSQLParser(const TWZSQLParser &) = delete;
    TWZSQLParser &operator=(const TWZSQLParser &) = delete;

    char16_t NextToken();
    char16_t Token() const { return m_token; }
    int SourceLine() const { return m_sourceLine; }
    int LinePos() const;
    char16_t FloatType() const { return m_floatType; }
    TDBDrv DBDrv() const { return m_dbDrv; }
    void SetDBDrv(TDBDrv d) { m_dbDrv = d; }

    QString TokenString() const;
    QString TokenWideString() const;
    QString TokenBlanks() const;
    // Stream position of the current token (bytes, preamble included).
    qint64 SourcePos() const;
    bool TokenSymbolIs(const QString &s) const;
    QString TokenComponentIdent();
    qint64 TokenInt() const;
    double TokenFloat() const;
    void CheckToken(char16_t t) const;
    void CheckTokenSymbol(const QString &s) const;
    [[noreturn]] void Error(const QString &ident) const;
    [[noreturn]] void ErrorFmt(const QString &ident, std::initializer_list<QString> args) const;
    [[noreturn]] void ErrorStr(const QString &message) const;
    void HexToBinary(QIODevice &stream);

    // Start and length of the current token and its blanks, as indexes into
    // the decoded text (what the tokenizer functions count positions in).
    qsizetype TokenStart() const { return m_tokenStart; }
    qsizetype TokenLength() const { return m_pos - m_tokenStart; }
    qsizetype BlanksStart() const { return m_blanksStart; }
    const QString &Text() const { return m_text; }

private:
    void skipBlanks();
    bool isLetterAt(qsizetype p, int *len) const;
    bool isNamePartAt(qsizetype p, int *len) const;
    void runToLineEnd();
    char16_t scanToken();
    void scanNameRest(bool hashes);
    char16_t scanNumberOrLineComment(char16_t c);
    void skipPast(char16_t close);
    void skipQuoted(char16_t quote, bool backslash, bool lineEnds);
    void skipBlockComment();
    bool scanPlaceholder();
    char16_t scanColon();
    qint64 byteOffset(qsizetype index) const;

    QIODevice *m_stream = nullptr;
    qint64 m_origin = 0;       // stream position of the text's first byte
    int m_preamble = 0;        // bytes of the byte-order mark
    QString m_text;            // decoded text, a zero after its last character
    const QChar *m_data = nullptr; // its characters and the zero
    qsizetype m_length = 0;    // characters before the terminating zero
    bool m_unicode = true;     // classify characters above 127 by category
    bool m_ansi = false;       // m_text holds ANSI bytes one per character
    bool m_invalidUtf8 = false; // the text was cut at a bad UTF-8 sequence
    qsizetype m_pos = 0;
    qsizetype m_tokenStart = 0;
    qsizetype m_blanksStart = 0;
    int m_sourceLine = 1;
    char16_t m_token = stEndOfText;
    char16_t m_floatType = 0;
    TDBDrv m_dbDrv = ddBdeStd;
    // The last run of characters found to hold no ">>" from m_openRunFrom
    // to its end m_openRunEnd.
    qsizetype m_openRunFrom = -1;
    qsizetype m_openRunEnd = -2;
    mutable qsizetype m_byteCacheIndex = 0;
    mutable qint64 m_byteCacheOffset = 0;
};

// Fills Tokens. TokenKind 0 lists every kind; Mode 1 stops after the first
// keyword, Mode 2 keeps only the query block that holds Position (1-based);
// MaxTokens 0 means no limit.
void SQLTokenize(const QString &Text, TDBDrv DBDrv, char16_t TokenKind, bool UniqueTokens,
                 bool IncludeComments, bool IncludeBlanks, int Mode, qint32 Position,
                 qint32 MaxTokens, TSQLTokens &Tokens);
void DeleteSQLToken(TSQLTokens &Tokens, qsizetype Index);
qsizetype IndexOfSQLToken(const QString &Word, const TSQLTokens &Tokens);
QString JoinSQLTokens(const TSQLTokens &Tokens, qsizetype First, qsizetype Last);
bool ContainsSQLTokenSequence(const QString &Text, const TSQLTokens &Tokens, TDBDrv DBDrv,
                              bool IncludeBlanks, bool IncludeComments);
bool IsSQLKeyword(const QString &Word, TDBDrv DBDrv);
// The keywords of the dialect's list, in lower case and sorted.
QStringList SQLKeywordList(TDBDrv DBDrv);
QString GetFirstSQLWord(const QString &Text, TDBDrv DBDrv);
QString GetSQLOrderByClause(const QString &Text, TDBDrv DBDrv);
// Body: the query without its trailing ORDER BY, or wrapped as a derived
// table where the sort is by name; Tail: what followed the ORDER BY clause
// (LIMIT, OFFSET/FETCH, FOR ...), to be appended after the new sort.
void SplitTrailingOrderBy(const QString &Text, TDBDrv DBDrv, QString &Tail, QString &Body);
QString WrapSQLText(const QString &Text, TDBDrv DBDrv);
QString DeleteSQLComments(const QString &Text, TDBDrv DBDrv);
QString UncommentSQLText(const QString &Text, TDBDrv DBDrv);
QString UnquoteSQLIdentifiers(const QString &Text, TDBDrv DBDrv);
void ParseForeignKeyClause(const QString &Text, TDBDrv DBDrv, QString &Columns,
                           QString &RefColumns, QString &RefTable);

// --- scripts, statement kinds and table analysis -----------------------------

struct TSQLStatement {
    qint32 LineNumber = 0;
    qint32 StartPos = 0;
    qint32 EndPos = 0;
    qint32 Offset = 0;
    QString Text;
    QString FirstKeyword;
    QString SecondKeyword;
    QString ThirdKeyword;
    TSQLCommandType CommandType = sqlOther;
};

using TSQLStatements = std::vector<TSQLStatement>;

enum TSQLSection {
    ssqlNone,
    ssqlSelect,
    ssqlFrom,
    ssqlWhere,
    ssqlGroupBy,
    ssqlHaving,
    ssqlOrderBy,
    ssqlInsertInto,
    ssqlInsertValues,
    ssqlMergeInto,
    ssqlMergeUsing,
    ssqlUpdate,
    ssqlSet,
    ssqlDelete,
    ssqlReturning,
    ssqlOnConflict
};

struct TSQLBranch {
    qint32 ParentId = -1;
    TSQLSection ParentSection = ssqlNone;
    TSQLSection StartSection = ssqlNone;
    TSQLSection EndSection = ssqlNone;
    QString StartTokenString;
    qint32 StartOffset = 0;
    QString EndTokenString;
    qint32 EndOffset = 0;
};

using TSQLTree = std::vector<TSQLBranch>;

struct TSQLBranchTable {
    qint32 BranchId = 0;
    QString TableName;
    QString SQLTableName;
    QString TableAlias;
    qint32 TablePos = 0;
};

using TSQLBranchTables = std::vector<TSQLBranchTable>;

void SplitSQLScript(const QString &Script, const QString &Separator, TDBDrv DBDrv,
                    TSQLStatements &Statements, bool IncludeDelimiterStatements,
                    bool IncludeComments);
// The same statements, each handed to `Statement` as soon as it ends and
// kept nowhere: a script of any length takes the memory of its longest
// statement.
void SplitSQLScript(const QString &Script, const QString &Separator, TDBDrv DBDrv,
                    const std::function<void(TSQLStatement &&)> &Statement, bool IncludeDelimiterStatements,
                    bool IncludeComments);
// Text: in the script, out the statement's text.
bool GetScriptStatementAtPosition(const QString &Separator, TDBDrv DBDrv, qint32 Position,
                                  QString &Text, qint32 &Offset, qint32 &EndPos,
                                  qint32 &StartPos, qint32 &LineNumber);
// Text: in a statement, out the query block under Position.
bool GetSQLBlockAtPosition(TDBDrv DBDrv, qint32 Position, qint32 &Offset, QString &Text);
TSQLCommandType ClassifySQLKeywords(const QString &Text, const QString &FirstKeyword,
                                    const QString &SecondKeyword, TDBDrv DBDrv,
                                    const QString &ThirdKeyword);
TSQLCommandType GetSQLCommandType(const QString &Text, TDBDrv DBDrv);
void AnalyzeSQLTables(const QString &Text, TDBDrv DBDrv, TSQLBranchTables &Tables,
                      TSQLTree &Tree, bool NoAliases);
QString NormalizeSQLTableName(const QString &Name, TDBDrv DBDrv);
void FindAliasTable(const QString &Script, const QString &Separator, TDBDrv DBDrv,
                    QString &TableName, QString &SQLTableName, qint32 &TablePos,
                    qint32 Position, const QString &Alias);
QString GetQueryTableName(const QString &Text, TDBDrv DBDrv);
QString GetSelectAllTableName(const QString &Text, TDBDrv DBDrv);

} // namespace tabulix
