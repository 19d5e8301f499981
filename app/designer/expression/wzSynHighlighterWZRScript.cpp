/*
 * Splits the editor's text into tokens line by line and gives each run a style number, which is
 * how report expressions and print scripts get their colours. The editor asks styleText for a byte
 * range; it works on whole lines, hands each to styleLine and carries an open brace comment onward
 * in the editor's line states. IsKeyword tells keywords from other identifiers with a set that
 * rebuildKeywordSet derives from the comma text and the case setting. Changing either only
 * rebuilds that set; Restyle is the call that colours the present text again.
 */
#include "app/designer/expression/wzSynHighlighterWZRScript.h"

// The editor library's headers use these two words as keywords, so they are defined just for the
// include and removed after it, which leaves them free as ordinary names below.
#define signals Q_SIGNALS
#define slots Q_SLOTS
#include <Qsci/qsciscintilla.h>
#undef signals
#undef slots

namespace tabulix {

namespace {

bool synIsBlank(QChar c)
{
    // Tabs and line breaks count as blanks too, so the break that ends a line gets the space style
    // unless an open brace comment covers it.
    return c.unicode() <= 32;
}

bool synIsIdentStart(QChar c)
{
    return c == u'_' || (c.unicode() < 128 ? (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') : c.isLetter());
}

bool synIsIdentChar(QChar c)
{
    // Digits may follow but not start an identifier: "a1" is one identifier, while "1a" is the
    // number "1" and the identifier "a".
    return synIsIdentStart(c) || (c.unicode() < 128 ? c.isDigit() : c.isNumber());
}

bool synIsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Where the line's text ends before its line break.
qsizetype synContentEnd(const QString &line)
{
    qsizetype end = line.size();
    while (end > 0 && (line.at(end - 1) == u'\n' || line.at(end - 1) == u'\r'))
        --end;
    return end;
}

// The end of the number starting at i: digits, a fraction, an exponent.
qsizetype synNumberEnd(const QString &line, qsizetype i, qsizetype end)
{
    while (i < end && synIsDigit(line.at(i)))
        ++i;
    // The point belongs to the number only when a digit follows: "12.5" is one number, "12." is
    // the number "12" and a symbol.
    if (i + 1 < end && line.at(i) == u'.' && synIsDigit(line.at(i + 1))) {
        ++i;
        while (i < end && synIsDigit(line.at(i)))
            ++i;
    }
    // The exponent is taken only once a digit is found after the optional sign. "1e+5" is one
    // number; for "1e+" the end stays behind the "1", and the "e" is read as an identifier.
    if (i < end && (line.at(i) == u'e' || line.at(i) == u'E')) {
        qsizetype j = i + 1;
        if (j < end && (line.at(j) == u'+' || line.at(j) == u'-'))
            ++j;
        if (j < end && synIsDigit(line.at(j))) {
            i = j;
            while (i < end && synIsDigit(line.at(i)))
                ++i;
        }
    }
    return i;
}

} // namespace

const QString &TSynWZRScriptSyn::DefaultKeyWords()
{
    static const QString words = QStringLiteral(
        "^,*,/,mod,div,+,-,not,and,or,xor,>,<,=,<>,>=,<=,date,time,date_time,emptystr,dbnull,max,min,ceil,power,int,"
        "abs,frac,sqrt,round,exp,ln,cos,sin,tan,atan,format_date_time,format_float,compare_date_time,add_date_time,"
        "date_time_diff,pos,substr_count,concat,unquote,file_created,file_last_modified,file_last_accessed,file_size,"
        "file_exists,dir_exists,file_version,extract_file_name,extract_file_ext,extract_file_dir,extract_file_path,"
        "extract_file_text,length,trim,trim_left,trim_right,remove_digits,digits_only,char,substr,string_replace,lpad,"
        "rpad,to_string,to_number,upper,lower,capitalize,pretty,rgb,parse,number_to_words,ordinal_number,"
        "quantitative_numeral,iif,LEFT,TOP,HEIGHT,WIDTH,VISIBLE,VARIABLES,");
    return words;
}

TSynWZRScriptSyn::TSynWZRScriptSyn(QObject *parent) : QsciLexerCustom(parent)
{
    SetKeyWords(DefaultKeyWords());
}

void TSynWZRScriptSyn::SetKeyWords(const QString &commaText)
{
    m_keyWordsText = commaText;
    rebuildKeywordSet();
}

void TSynWZRScriptSyn::SetCaseSensitive(bool on)
{
    if (on == m_caseSensitive)
        return;
    m_caseSensitive = on;
    rebuildKeywordSet();
}

void TSynWZRScriptSyn::rebuildKeywordSet()
{
    m_keyWords.clear();
    for (const QString &word : m_keyWordsText.split(u',')) {
        const QString w = word.trimmed();
        // Words are folded to lower case here exactly as IsKeyword folds its argument; the two
        // must agree, or no word with capitals such as "LEFT" would match.
        if (!w.isEmpty())
            m_keyWords.insert(m_caseSensitive ? w : w.toLower());
    }
}

bool TSynWZRScriptSyn::IsKeyword(const QString &word) const
{
    return m_keyWords.contains(m_caseSensitive ? word : word.toLower());
}

const char *TSynWZRScriptSyn::language() const
{
    return "WZR Script";
}

QString TSynWZRScriptSyn::description(int style) const
{
    switch (style) {
    case tkDefault: return QStringLiteral("Default");
    case tkComment: return QStringLiteral("Comment");
    case tkIdentifier: return QStringLiteral("Identifier");
    case tkKey: return QStringLiteral("Reserved Word");
    case tkNumber: return QStringLiteral("Number");
    case tkSpace: return QStringLiteral("Space");
    case tkString: return QStringLiteral("String");
    case tkSymbol: return QStringLiteral("Symbol");
    default: return QString();
    }
}

const char *TSynWZRScriptSyn::wordCharacters() const
{
    return "_0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
}

QFont TSynWZRScriptSyn::defaultFont(int style) const
{
    // Comments in italics and keywords in bold, as list-driven highlighters
    // show them until the user's colours are applied.
    QFont f = QsciLexerCustom::defaultFont(style);
    if (style == tkComment)
        f.setItalic(true);
    else if (style == tkKey)
        f.setBold(true);
    return f;
}

void TSynWZRScriptSyn::Restyle()
{
    // The length is in bytes, the unit styleText expects. Without an editor there is nothing to
    // style.
    if (QsciScintilla *ed = editor())
        styleText(0, int(ed->SendScintilla(QsciScintillaBase::SCI_GETLENGTH)));
}

void TSynWZRScriptSyn::styleText(int start, int end)
{
    QsciScintilla *ed = editor();
    if (!ed)
        return;
    using B = QsciScintillaBase;
    // Styling starts at the beginning of the line that holds the start position, since a token
    // can't be judged from its middle.
    int line = int(ed->SendScintilla(B::SCI_LINEFROMPOSITION, long(start)));
    const int lastLine = int(ed->SendScintilla(B::SCI_LINEFROMPOSITION, long(end)));
    const int lineCount = ed->lines();
    // A brace comment may run over lines: each line keeps whether one is
    // open at its end, and styling goes on past the asked range while that
    // changes.
    bool inComment = line > 0 && ed->SendScintilla(B::SCI_GETLINESTATE, long(line - 1)) != 0;
    startStyling(int(ed->SendScintilla(B::SCI_POSITIONFROMLINE, long(line))));
    for (; line < lineCount; ++line) {
        styleLine(ed->text(line), inComment);
        const long state = inComment ? 1 : 0;
        const long previous = ed->SendScintilla(B::SCI_GETLINESTATE, long(line));
        ed->SendScintilla(B::SCI_SETLINESTATE, long(line), state);
        if (line >= lastLine && previous == state)
            break;
    }
}

void TSynWZRScriptSyn::styleLine(const QString &line, bool &inComment)
{
    const qsizetype n = line.size();
    const qsizetype contentEnd = synContentEnd(line);
    const auto styleRun = [this, &line](qsizetype from, qsizetype to, int style) {
        // The string counts UTF-16 units but the editor counts UTF-8 bytes: "é" is one unit and
        // two bytes. A wrong count would shift the styles of everything behind it.
        if (to > from)
            setStyling(int(QStringView(line).mid(from, to - from).toUtf8().size()), style);
    };
    qsizetype i = 0;
    if (inComment) {
        const qsizetype close = line.indexOf(u'}');
        if (close < 0) {
            // The line lies wholly inside the comment, so inComment stays true for the next one.
            styleRun(0, n, tkComment);
            return;
        }
        styleRun(0, close + 1, tkComment);
        inComment = false;
        i = close + 1;
    }
    while (i < n) {
        const QChar c = line.at(i);
        qsizetype j = i + 1;
        int style = tkSymbol;
        if (c == u'{') {
            const qsizetype close = line.indexOf(u'}', i + 1);
            if (close < 0) {
                styleRun(i, n, tkComment);
                inComment = true;
                return;
            }
            j = close + 1;
            style = tkComment;
        } else if (c == u'/' && i + 1 < contentEnd && line.at(i + 1) == u'/') {
            // The comment stops before the line break and leaves inComment alone, so it can't
            // reach the next line.
            j = contentEnd;
            style = tkComment;
        } else if (synIsBlank(c)) {
            while (j < n && synIsBlank(line.at(j)))
                ++j;
            style = tkSpace;
        } else if (c == u'\'') {
            const qsizetype close = line.indexOf(u'\'', i + 1);
            // An unclosed string ends with its line. A doubled quote needs no case of its own:
            // 'a''b' comes out as two strings side by side in the same style.
            j = close < 0 || close >= contentEnd ? contentEnd : close + 1;
            style = tkString;
        } else if (synIsDigit(c)) {
            j = synNumberEnd(line, i, contentEnd);
            style = tkNumber;
        } else if (synIsIdentStart(c)) {
            while (j < contentEnd && synIsIdentChar(line.at(j)))
                ++j;
            style = IsKeyword(line.mid(i, j - i)) ? tkKey : tkIdentifier;
        } else if (c.isHighSurrogate() && j < n && line.at(j).isLowSurrogate()) {
            // A character beyond the basic plane takes two units. Both must go into one run, as
            // half a pair has no UTF-8 form and its byte count would be wrong.
            ++j;
        }
        styleRun(i, j, style);
        // Each branch leaves j beyond i, so the loop ends, and the runs follow one another without
        // a gap, as setStyling requires.
        i = j;
    }
}

} // namespace tabulix

// The meta-object code of this file's classes, compiled with it.
#include "moc_wzSynHighlighterWZRScript.cpp"
