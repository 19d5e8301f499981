#pragma once

// The code editors: an editor that highlights the bracket at the caret and
// its partner, and the SQL editor with its starting text, completion switches
// and comment commands. Highlighting itself comes from the editor's lexer; the
// SQL lexer takes its keywords from the dialect lists of the SQL tokenizer.

#include "wzcommon/foundation/wzTypes.h"

// QScintilla's headers use the plain signal and slot keywords that the
// project switches off.
#define signals Q_SIGNALS
#define slots Q_SLOTS
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>
#undef signals
#undef slots

#include <QFlags>
#include <QString>

#include <functional>

namespace tabulix {

// The SQL dialects of the SQL lexer.
enum TSQLDialect {
    sqlStandard,
    sqlInterbase6,
    sqlMSSQL7,
    sqlMySQL,
    sqlOracle,
    sqlSybase,
    sqlIngres,
    sqlMSSQL2K,
    sqlPostgres,
    sqlNexus
};

// The database kind whose comment rules the comment commands apply.
TDBDrv SQLDialectToDrv(TSQLDialect dialect);

// QScintilla's SQL lexer with the keyword list of a dialect.
class TwzSQLLexer : public QsciLexerSQL {
    Q_OBJECT
public:
    explicit TwzSQLLexer(QObject *parent = nullptr);

    TSQLDialect SQLDialect() const { return m_dialect; }
    void SetSQLDialect(TSQLDialect dialect);

    const char *keywords(int set) const override;

private:
    TSQLDialect m_dialect = sqlStandard;
    QByteArray m_keywords;
};

// A position in the editor's text: column and line, both counted from 1.
struct TBufferCoord {
    int Char = 0;
    int Line = 0;
    bool operator==(const TBufferCoord &) const = default;
};

enum TSynStatusChange { scCaretX = 0x1, scCaretY = 0x2, scModified = 0x4, scSelection = 0x8 };
Q_DECLARE_FLAGS(TSynStatusChanges, TSynStatusChange)
Q_DECLARE_OPERATORS_FOR_FLAGS(TSynStatusChanges)

using TStatusChangeEvent = std::function<void(QObject *sender, TSynStatusChanges changes)>;

class TwzSynEdit : public QsciScintilla {
    Q_OBJECT
public:
    explicit TwzSynEdit(QWidget *parent = nullptr);

    // The word before the caret: from the start of the previous word on the
    // caret's line, or, with periods allowed, every character back to the
    // last blank or control character, so that a qualified name comes whole.
    QString GetCurWord(bool AllowPeriod) const;
    // Replaces the selection (or inserts at the caret) keeping the top line
    // where the caret allows it.
    void InsertText(const QString &AText);
    // Indents or unindents the selected lines (the caret's line without a
    // selection) by the indentation width, with blanks.
    void BlockShift(bool IsIndent);

    // Tick count (milliseconds) of the last key other than Ctrl released
    // while Ctrl was held.
    quint32 LastCtrlKeyActionTickCount() const { return m_lastCtrlKeyActionTickCount; }
    void SetLastCtrlKeyActionTickCount(quint32 ticks) { m_lastCtrlKeyActionTickCount = ticks; }

    TStatusChangeEvent OnStatusChange;

protected:
    // Marks the bracket at the caret and its partner, or clears the marks.
    void PaintMatchingBrackets();
    void FireStatusChange(TSynStatusChanges changes);
    // Restores the top line after a change scrolled the editor, when the
    // caret still stands inside the window counted from that line.
    void RestoreTopLine(int formerTopLine);
    // Byte position of the selection's end, and whether the caret is there.
    bool CaretAtSelectionEnd() const;
    // Replaces the selection by the text and selects the result, the caret
    // at its end or at its start.
    void ReplaceAndSelect(const QString &text, bool caretAtEnd);

    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void setBracketMark(long bytePos);

    quint32 m_lastCtrlKeyActionTickCount = 0;
    long m_marks[2] = {-1, -1};
};

class TSQLEdit : public TwzSynEdit {
    Q_OBJECT
    Q_PROPERTY(QString SQLCompletionText READ SQLCompletionText WRITE SetSQLCompletionText)
    Q_PROPERTY(bool SQLCompletion READ SQLCompletion WRITE SetSQLCompletion)
    Q_PROPERTY(bool FNamesCompletion READ FNamesCompletion WRITE SetFNamesCompletion)
    Q_PROPERTY(bool TNamesCompletion READ TNamesCompletion WRITE SetTNamesCompletion)
public:
    explicit TSQLEdit(QWidget *parent = nullptr);

    QString SQLCompletionText() const { return m_sqlCompletionText; }
    void SetSQLCompletionText(const QString &text) { m_sqlCompletionText = text; }
    bool CanComplete() const { return m_canComplete; }
    void SetCanComplete(bool on) { m_canComplete = on; }
    bool SQLCompletion() const { return m_sqlCompletion; }
    // Switches completion and the readiness for it together.
    void SetSQLCompletion(bool on);
    bool FNamesCompletion() const { return m_fNamesCompletion; }
    void SetFNamesCompletion(bool on) { m_fNamesCompletion = on; }
    bool TNamesCompletion() const { return m_tNamesCompletion; }
    void SetTNamesCompletion(bool on) { m_tNamesCompletion = on; }

    // The dialect of the SQL lexer; standard without one.
    TSQLDialect SQLDialect() const;

    // The first word that is neither blank nor comment, in lower case, and
    // its position; empty (p unchanged) without a lexer or such a word.
    QString SQLFirstWord(TBufferCoord &p);
    // Comments the selection out with /* */, or uncomments it when it starts
    // with "/*"; the selection then covers the new text.
    void CommentOrUncommentSelection();
    // Replaces the selection by itself without comments.
    void DeleteCommentsInSelection();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    QString m_sqlCompletionText = QStringLiteral("SELECT ");
    bool m_canComplete = true;
    bool m_sqlCompletion = true;
    bool m_fNamesCompletion = true;
    bool m_tNamesCompletion = true;
};

} // namespace tabulix
