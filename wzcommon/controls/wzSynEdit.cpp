/*
 * Drives Scintilla through its messages to mark bracket pairs, find words at the caret, shift
 * lines and comment SQL in or out. The lexer holds the keywords of its dialect and passes them on
 * again when the dialect changes; the SQL editor asks it for that dialect when it removes a
 * comment. Interface updates from Scintilla lead to PaintMatchingBrackets, which clears the marks
 * kept in m_marks before it sets new ones. The comment commands note the top line and the caret's
 * side, replace the text, select the result and then restore the top line. Positions in Scintilla
 * messages are byte offsets, not character counts.
 */
#include "wzcommon/controls/wzSynEdit.h"

#include "platform/graphics/Colors.h"
#include "wzcommon/controls/wzControlKit.h"
#include "wzcommon/expressions/WZSQLParser.h"

#define signals Q_SIGNALS
#define slots Q_SLOTS
#include <Qsci/qscilexerhtml.h>
#undef signals
#undef slots

#include <QKeyEvent>

#include <chrono>

namespace tabulix {

TDBDrv SQLDialectToDrv(TSQLDialect dialect)
{
    switch (dialect) {
    case sqlInterbase6: return ddIB;
    case sqlMSSQL7:
    case sqlMSSQL2K: return ddMSSQL;
    case sqlMySQL: return ddMYSQL;
    case sqlOracle: return ddORA;
    case sqlSybase: return ddSYBASE;
    case sqlIngres: return ddIngres;
    // These have no comment rules of their own and take the standard ones. Without a default label
    // a compiler can report a dialect that was added to the enum but not here.
    case sqlStandard:
    case sqlPostgres:
    case sqlNexus: break;
    }
    return ddBdeStd;
}

namespace {

// The keyword list a dialect highlights; PostgreSQL has a list of its own
// even though its comments follow the standard rules.
TDBDrv keywordDrvOf(TSQLDialect dialect)
{
    return dialect == sqlPostgres ? ddPGSQL : SQLDialectToDrv(dialect);
}

// A container indicator, drawn under the text.
constexpr int kBracketIndicator = QsciScintillaBase::INDIC_CONTAINER;

bool isBracketChar(char c)
{
    // std::strchr also finds the terminating zero, so a zero byte, which Scintilla returns for a
    // position outside the text, has to be ruled out first.
    return c != 0 && std::strchr("()<>[]{}", c) != nullptr;
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Brackets are paired only where the lexer styles them as symbols, so a
// bracket inside a string or comment stays alone.
bool isSymbolStyle(const QsciLexer *lexer, int style)
{
    // In HTML the angle brackets carry the style of the tag they belong to, so the tag styles
    // stand in for a symbol style.
    if (qobject_cast<const QsciLexerHTML *>(lexer))
        return style == QsciLexerHTML::Tag || style == QsciLexerHTML::UnknownTag ||
               style == QsciLexerHTML::XMLStart || style == QsciLexerHTML::XMLEnd;
    // A negative value means that the lexer names no brace style; brackets then count in any
    // style.
    const int brace = lexer->braceStyle();
    return brace < 0 || style == brace;
}

bool pairsAngleBrackets(const QsciLexer *lexer)
{
    // Goes by the class name of the actual lexer object. With the SQL lexer a "<" is a comparison
    // and gets no partner.
    const QString name = QString::fromLatin1(lexer->metaObject()->className()).toLower();
    return name.contains(u"html") || name.contains(u"xml");
}

QString trailingBlanks(const QString &s)
{
    qsizetype i = s.size();
    while (i > 0 && s.at(i - 1).isSpace())
        --i;
    return s.mid(i);
}

} // namespace

// --- TwzSQLLexer -------------------------------------------------------------

TwzSQLLexer::TwzSQLLexer(QObject *parent)
    : QsciLexerSQL(parent)
{
    m_keywords = SQLKeywordList(keywordDrvOf(m_dialect)).join(u' ').toLatin1();
}

void TwzSQLLexer::SetSQLDialect(TSQLDialect dialect)
{
    if (dialect == m_dialect)
        return;
    m_dialect = dialect;
    // The list has to live in a member, because keywords hands out a pointer into it.
    m_keywords = SQLKeywordList(keywordDrvOf(dialect)).join(u' ').toLatin1();
    setHashComments(dialect == sqlMySQL);
    if (QsciScintilla *ed = editor()) {
        // QScintilla counts keyword sets from 1 and Scintilla from 0, so this is the set that
        // keywords answers for as 1. The text must then be styled again from start to end, or
        // words already coloured would keep the old dialect's look.
        ed->SendScintilla(QsciScintillaBase::SCI_SETKEYWORDS, 0ul, m_keywords.constData());
        ed->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0l, -1l);
    }
}

const char *TwzSQLLexer::keywords(int set) const
{
    if (set == 1)
        return m_keywords.constData();
    return QsciLexerSQL::keywords(set);
}

// --- TwzSynEdit --------------------------------------------------------------

TwzSynEdit::TwzSynEdit(QWidget *parent)
    : QsciScintilla(parent)
{
    // ReplaceAndSelect computes the end of a selection from UTF-8 bytes and depends on this
    // encoding.
    setUtf8(true);
    setIndentationsUseTabs(false);
    setIndentationWidth(2);
    SendScintilla(SCI_INDICSETSTYLE, kBracketIndicator, long(INDIC_FULLBOX));
    SendScintilla(SCI_INDICSETFORE, kBracketIndicator, long(ColorToRGB(clAqua)));
    SendScintilla(SCI_INDICSETALPHA, kBracketIndicator, 255l);
    SendScintilla(SCI_INDICSETOUTLINEALPHA, kBracketIndicator, 255l);
    SendScintilla(SCI_INDICSETUNDER, kBracketIndicator, 1l);
    // Scintilla sends this after changes of text, styling or selection, so the marks also follow
    // edits that leave the caret in place.
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int) { PaintMatchingBrackets(); });
    connect(this, &QsciScintilla::cursorPositionChanged, this,
            [this](int, int) { FireStatusChange(scCaretX | scCaretY); });
}

void TwzSynEdit::FireStatusChange(TSynStatusChanges changes)
{
    if (OnStatusChange)
        CallHandler([&] { OnStatusChange(this, changes); });
}

void TwzSynEdit::setBracketMark(long bytePos)
{
    const long length = SendScintilla(SCI_POSITIONAFTER, bytePos) - bytePos;
    SendScintilla(SCI_INDICATORFILLRANGE, bytePos, length);
    // Takes the first free slot: the bracket at the caret goes to 0, its partner to 1. This needs
    // the reset to -1 and the choice of the current indicator that PaintMatchingBrackets makes
    // beforehand.
    m_marks[m_marks[0] < 0 ? 0 : 1] = bytePos;
}

void TwzSynEdit::PaintMatchingBrackets()
{
    // Erase the marks of the previous caret position first.
    SendScintilla(SCI_SETINDICATORCURRENT, kBracketIndicator);
    const long length = SendScintilla(SCI_GETLENGTH);
    // The text may have become shorter since the marks were set, so a position past its end is
    // only forgotten. This runs before the early returns below, which would otherwise leave old
    // marks standing.
    for (long &mark : m_marks) {
        if (mark >= 0 && mark < length)
            SendScintilla(SCI_INDICATORCLEARRANGE, mark, SendScintilla(SCI_POSITIONAFTER, mark) - mark);
        mark = -1;
    }

    QsciLexer *lx = lexer();
    if (!lx || hasSelectedText())
        return;
    const long caret = SendScintilla(SCI_GETCURRENTPOS);
    if (caret <= 0)
        return;
    const auto charAt = [this](long p) { return char(SendScintilla(SCI_GETCHARAT, p)); };
    // The bracket at the caret wins over the one before it.
    long pos = -1;
    if (caret < length && isBracketChar(charAt(caret)))
        pos = caret;
    else if (isBracketChar(charAt(SendScintilla(SCI_POSITIONBEFORE, caret))))
        pos = SendScintilla(SCI_POSITIONBEFORE, caret);
    if (pos < 0)
        return;

    // Scintilla styles text lazily. Both the style test and SCI_BRACEMATCH, which pairs brackets
    // of equal style, need the styling to reach the end of the text.
    if (SendScintilla(SCI_GETENDSTYLED) < length)
        SendScintilla(SCI_COLOURISE, 0l, -1l);
    if (!isSymbolStyle(lx, int(SendScintilla(SCI_GETSTYLEAT, pos))))
        return;
    const char c = charAt(pos);
    const bool angle = c == '<' || c == '>';
    if (angle && !pairsAngleBrackets(lx))
        return;

    setBracketMark(pos);
    const long partner = SendScintilla(SCI_BRACEMATCH, pos, 0l);
    // Without a partner the bracket at the caret stays marked alone.
    if (partner >= 0)
        setBracketMark(partner);
}

QString TwzSynEdit::GetCurWord(bool AllowPeriod) const
{
    int line = 0;
    int index = 0;
    getCursorPosition(&line, &index);
    const QString before = text(line).left(index);
    qsizetype start = before.size();
    if (AllowPeriod) {
        // Stops at codes up to 32 only. With the caret behind "select a.na" this gives "a.na", the
        // other branch "na".
        while (start > 0 && before.at(start - 1).unicode() >= 33)
            --start;
    } else {
        // Goes back over other characters first and over the word after that, but the result still
        // runs up to the caret: "foo (" comes back whole, not as "foo".
        while (start > 0 && !isWordChar(before.at(start - 1)))
            --start;
        while (start > 0 && isWordChar(before.at(start - 1)))
            --start;
    }
    return before.mid(start);
}

void TwzSynEdit::RestoreTopLine(int formerTopLine)
{
    if (firstVisibleLine() == formerTopLine)
        return;
    int line = 0;
    int index = 0;
    getCursorPosition(&line, &index);
    if (line >= formerTopLine && line - formerTopLine < int(SendScintilla(SCI_LINESONSCREEN)))
        setFirstVisibleLine(formerTopLine);
}

bool TwzSynEdit::CaretAtSelectionEnd() const
{
    return SendScintilla(SCI_GETCURRENTPOS) == SendScintilla(SCI_GETSELECTIONEND);
}

void TwzSynEdit::ReplaceAndSelect(const QString &text, bool caretAtEnd)
{
    const long start = SendScintilla(SCI_GETSELECTIONSTART);
    replaceSelectedText(text);
    // Counted in bytes, not characters: an "é" moves the end by two.
    const long end = start + long(text.toUtf8().size());
    // The second position of SCI_SETSEL is where the caret goes, so the order of the two decides
    // its side.
    if (caretAtEnd)
        SendScintilla(SCI_SETSEL, start, end);
    else
        SendScintilla(SCI_SETSEL, end, start);
}

void TwzSynEdit::InsertText(const QString &AText)
{
    if (AText.isEmpty())
        return;
    const int top = firstVisibleLine();
    replaceSelectedText(AText);
    RestoreTopLine(top);
    const long caret = SendScintilla(SCI_GETCURRENTPOS);
    if (AText.endsWith(u' ') && caret < SendScintilla(SCI_GETLENGTH))
        SendScintilla(SCI_SETEMPTYSELECTION, SendScintilla(SCI_POSITIONAFTER, caret));
}

void TwzSynEdit::BlockShift(bool IsIndent)
{
    int lineFrom = 0;
    int indexFrom = 0;
    int lineTo = 0;
    int indexTo = 0;
    if (hasSelectedText()) {
        getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        // A selection ending at a line's start leaves that line alone.
        if (indexTo == 0 && lineTo > lineFrom)
            --lineTo;
    } else {
        getCursorPosition(&lineFrom, &indexFrom);
        lineTo = lineFrom;
    }
    // Groups the line changes, so that one undo takes back the whole shift.
    beginUndoAction();
    for (int line = lineFrom; line <= lineTo; ++line) {
        if (IsIndent)
            indent(line);
        else
            unindent(line);
    }
    endUndoAction();
}

void TwzSynEdit::keyReleaseEvent(QKeyEvent *event)
{
    if ((event->modifiers() & Qt::ControlModifier) && event->key() != Qt::Key_Control) {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        // Milliseconds of a steady clock cut to 32 bits; the count starts again at 0 after about
        // 49.7 days.
        m_lastCtrlKeyActionTickCount =
            quint32(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    }
    QsciScintilla::keyReleaseEvent(event);
}

// --- TSQLEdit ----------------------------------------------------------------

TSQLEdit::TSQLEdit(QWidget *parent)
    : TwzSynEdit(parent)
{
}

void TSQLEdit::SetSQLCompletion(bool on)
{
    // A call that changes nothing must not touch m_canComplete, which SetCanComplete may have set
    // on its own.
    if (on == m_sqlCompletion)
        return;
    m_sqlCompletion = on;
    m_canComplete = on;
}

TSQLDialect TSQLEdit::SQLDialect() const
{
    if (const auto *sql = qobject_cast<const TwzSQLLexer *>(lexer()))
        return sql->SQLDialect();
    return sqlStandard;
}

void TSQLEdit::keyPressEvent(QKeyEvent *event)
{
    // Set before the base class handles the key, so a status handler called by the resulting caret
    // move already sees the new value.
    m_canComplete = m_sqlCompletion && event->key() != Qt::Key_Backspace && event->key() != Qt::Key_Delete;
    TwzSynEdit::keyPressEvent(event);
}

void TSQLEdit::focusInEvent(QFocusEvent *event)
{
    TwzSynEdit::focusInEvent(event);
    // Only an empty, writable editor gets the starting text. It is selected, so the first typed
    // character replaces it.
    if (m_sqlCompletion && !isReadOnly() && text().trimmed().isEmpty()) {
        setText(m_sqlCompletionText);
        selectAll();
    }
    FireStatusChange(scCaretX);
}

QString TSQLEdit::SQLFirstWord(TBufferCoord &p)
{
    QsciLexer *lx = lexer();
    if (!lx)
        return {};
    const long length = SendScintilla(SCI_GETLENGTH);
    // Comments are recognised by their style, so the styling must be complete before the search.
    if (SendScintilla(SCI_GETENDSTYLED) < length)
        SendScintilla(SCI_COLOURISE, 0l, -1l);
    // Unsigned, because a byte of a multi-byte UTF-8 character could be negative as a plain char
    // and would pass for a blank below.
    const auto byteAt = [this](long pos) { return static_cast<unsigned char>(SendScintilla(SCI_GETCHARAT, pos)); };
    const auto styleAt = [this](long pos) { return int(SendScintilla(SCI_GETSTYLEAT, pos)); };
    for (long pos = 0; pos < length; pos = SendScintilla(SCI_POSITIONAFTER, pos)) {
        const int style = styleAt(pos);
        if (byteAt(pos) <= 32 || lx->description(style).contains(u"comment", Qt::CaseInsensitive))
            continue;
        long end = pos;
        // The word also ends where the style changes: in "select*" the operator style of "*" ends
        // it after "select".
        while (end < length && styleAt(end) == style && byteAt(end) > 32)
            end = SendScintilla(SCI_POSITIONAFTER, end);
        int line = 0;
        int index = 0;
        lineIndexFromPosition(int(pos), &line, &index);
        p = TBufferCoord{index + 1, line + 1};
        return text(int(pos), int(end)).toLower();
    }
    return {};
}

void TSQLEdit::CommentOrUncommentSelection()
{
    const int top = firstVisibleLine();
    // Must be read before the replacement, which moves the caret and may scroll.
    const bool caretAtEnd = CaretAtSelectionEnd();
    if (!hasSelectedText())
        return;
    const QString selected = selectedText();
    QString newText;
    if (selected.startsWith(u"/*")) {
        // The blanks behind the comment are set aside, so that the text to uncomment ends with the
        // comment itself, and are added again afterwards.
        const QString trailing = trailingBlanks(selected);
        QString result = UncommentSQLText(selected.left(selected.size() - trailing.size()),
                                          SQLDialectToDrv(SQLDialect()));
        const QString resultTrailing = trailingBlanks(result);
        result.chop(resultTrailing.size());
        newText = result + trailing + resultTrailing;
    } else {
        newText = u"/*" + selected;
        // Only a "*/" of the selection itself can close the new comment: a
        // lone "/" selected must not read as "/*/".
        const qsizetype close = newText.indexOf(u"*/", 2);
        if (close < 0 || close != newText.size() - 2)
            newText += u"*/";
    }
    ReplaceAndSelect(newText, caretAtEnd);
    RestoreTopLine(top);
}

void TSQLEdit::DeleteCommentsInSelection()
{
    const int top = firstVisibleLine();
    const bool caretAtEnd = CaretAtSelectionEnd();
    ReplaceAndSelect(DeleteSQLComments(selectedText(), ddBdeStd), caretAtEnd);
    RestoreTopLine(top);
}

} // namespace tabulix

// The meta-object code of this file's classes, compiled with it.
#include "moc_wzSynEdit.cpp"
