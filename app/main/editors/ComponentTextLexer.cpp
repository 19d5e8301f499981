/*
 * Colours component text, lines such as "Left = 12" or "object Label1: TLabel", in a QScintilla
 * editor. LineStyles splits one line into tokens and gives a style for each UTF-16 unit; styleText
 * calls it line by line and turns those units into the byte counts Scintilla expects. No state
 * passes from one line to the next, so a line can be styled again by itself.
 */
#include "app/main/editors/ComponentTextLexer.h"

#include <QFont>

namespace tabulix {

namespace {

bool componentTextWord(const QString &word)
{
    static const QStringList words{QStringLiteral("object"), QStringLiteral("inherited"), QStringLiteral("inline"),
                                   QStringLiteral("end"),    QStringLiteral("item"),      QStringLiteral("true"),
                                   QStringLiteral("false")};
    return words.contains(word.toLower());
}

// The dot counts as part of a name, so "Font.Name" is coloured as one property name.
bool componentTextIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.');
}

} // namespace

TComponentTextLexer::TComponentTextLexer(QObject *parent) : QsciLexerCustom(parent)
{
}

QString TComponentTextLexer::description(int style) const
{
    switch (style) {
    case Default: return QStringLiteral("Default");
    case Keyword: return QStringLiteral("Reserved Word");
    case PropertyName: return QStringLiteral("Property Name");
    case String: return QStringLiteral("String");
    case Number: return QStringLiteral("Number");
    case Comment: return QStringLiteral("Comment");
    case Symbol: return QStringLiteral("Symbol");
    // QScintilla takes an empty description to mean that the style number is not used.
    default: return QString();
    }
}

QColor TComponentTextLexer::defaultColor(int style) const
{
    switch (style) {
    case Keyword: return QColor(0x00, 0x00, 0x80);
    case PropertyName: return QColor(0x80, 0x00, 0x00);
    case String: return QColor(0x00, 0x80, 0x00);
    case Number: return QColor(0x00, 0x00, 0xFF);
    case Comment: return QColor(0x80, 0x80, 0x80);
    default: return QColor(0x00, 0x00, 0x00);
    }
}

QFont TComponentTextLexer::defaultFont(int style) const
{
    QFont font = QsciLexerCustom::defaultFont(style);
    if (style == Keyword)
        font.setBold(true);
    if (style == Comment)
        font.setItalic(true);
    return font;
}

// Position decides what a word is: the first one on a line is a keyword or a property name, later
// ones are plain unless a reserved word follows an equals sign. "Left = 12" gives four
// PropertyName, one Symbol and two Number entries with Default for the spaces; in "Visible = True"
// the last word is a Keyword.
QList<int> TComponentTextLexer::LineStyles(const QString &Line)
{
    QList<int> styles(Line.size(), Default);
    const qsizetype n = Line.size();
    qsizetype i = 0;
    bool firstWord = true;
    bool afterEquals = false;
    while (i < n) {
        const QChar c = Line.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        qsizetype from = i;
        int style = Default;
        if (c == QLatin1Char('/') && i + 1 < n && Line.at(i + 1) == QLatin1Char('/')) {
            i = n;
            style = Comment;
        } else if (c == QLatin1Char('{')) {
            while (i < n && Line.at(i) != QLatin1Char('}'))
                ++i;
            // Steps over the closing brace; without one i is already n, and qMin keeps it there.
            i = qMin(n, i + 1);
            style = Comment;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('#')) {
            // A string is quoted pieces and #nn characters run together.
            while (i < n && (Line.at(i) == QLatin1Char('\'') || Line.at(i) == QLatin1Char('#'))) {
                if (Line.at(i) == QLatin1Char('\'')) {
                    ++i;
                    while (i < n) {
                        if (Line.at(i) == QLatin1Char('\'')) {
                            // A doubled quote stands for a quote inside the string and does not
                            // end it, so all 7 characters of 'It''s' are one string.
                            if (i + 1 < n && Line.at(i + 1) == QLatin1Char('\'')) {
                                i += 2;
                                continue;
                            }
                            ++i;
                            break;
                        }
                        ++i;
                    }
                } else {
                    // Takes the digits of a character code, so 'a'#13#10'b' becomes a single
                    // string of 12 characters.
                    ++i;
                    while (i < n && Line.at(i).isDigit())
                        ++i;
                }
            }
            style = String;
        } else if (c.isDigit()
                   || ((c == QLatin1Char('-') || c == QLatin1Char('$')) && i + 1 < n
                       && (Line.at(i + 1).isDigit() || c == QLatin1Char('$')))) {
            // The first character is taken unchecked because it may be a sign or "$". Letters are
            // accepted after it, which covers "$FF" and "1.5E3"; a minus without a digit behind it
            // does not get here and ends up as a Symbol.
            ++i;
            while (i < n && (Line.at(i).isLetterOrNumber() || Line.at(i) == QLatin1Char('.')))
                ++i;
            style = Number;
        } else if (componentTextIdentChar(c)) {
            while (i < n && componentTextIdentChar(Line.at(i)))
                ++i;
            const QString word = Line.mid(from, i - from);
            if (componentTextWord(word) && (firstWord || afterEquals))
                style = Keyword;
            else if (firstWord)
                style = PropertyName;
        } else {
            // Taking one character here guarantees that the loop moves on for any input.
            ++i;
            style = Symbol;
            if (c == QLatin1Char('='))
                afterEquals = true;
        }
        // Indentation never reaches this point, so the first token after it still counts as the
        // first word.
        firstWord = false;
        for (qsizetype k = from; k < i; ++k)
            styles[k] = style;
    }
    return styles;
}

void TComponentTextLexer::styleText(int start, int end)
{
    QsciScintilla *ed = editor();
    if (!ed || start >= end)
        return;
    // Styling goes by whole lines: a line's words depend on its start.
    int line = 0;
    int index = 0;
    ed->lineIndexFromPosition(start, &line, &index);
    // Goes back to the start of the line, as a start in the middle would lose whether a word comes
    // first or follows an equals sign. The last line is likewise finished even when end falls
    // inside it.
    const int lineStart = int(ed->positionFromLineIndex(line, 0));
    const int lastLine = ed->lines() - 1;
    startStyling(lineStart);
    int pos = lineStart;
    while (pos < end && line <= lastLine) {
        // The text includes the line end, so pos lands on the start of the next line after the
        // loop below.
        const QString text = ed->text(line);
        const QList<int> styles = LineStyles(text);
        for (qsizetype k = 0; k < text.size(); ++k) {
            // Styles are counted in UTF-16 units but set in UTF-8 bytes: "é" is one unit and 2
            // bytes. A character outside the basic plane is two units and 4 bytes, so its first
            // half adds nothing and its second half sets all 4.
            const int bytes = text.at(k).isHighSurrogate() ? 0 : QString(text.at(k)).toUtf8().size();
            if (text.at(k).isLowSurrogate()) {
                setStyling(4, styles.at(k));
                pos += 4;
                continue;
            }
            if (bytes > 0) {
                setStyling(bytes, styles.at(k));
                pos += bytes;
            }
        }
        ++line;
    }
}

} // namespace tabulix
