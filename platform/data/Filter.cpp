/*
 * Turns the text of a record filter into a tree of conditions that is then tested against lists of
 * field values. The text is first split completely into tokens; a recursive-descent parser reads
 * them left to right, resolving field names to indexes and converting literals to the stored form
 * of the field beside them. Testing a record therefore needs no name look-up. The value list must
 * follow the order of the field definitions used for parsing.
 */
#include "platform/data/Filter.h"

#include "platform/data/FieldTypeInfo.h"

#include <QRegularExpression>

namespace tabulix {

namespace {

enum TokKind { ftkEnd, ftkIdent, ftkField, ftkString, ftkNumber, ftkOp, ftkLParen, ftkRParen };

struct Tok {
    TokKind kind = ftkEnd;
    QString text;
    int pos = 0;
};

// Positions are 0-based in the tokenizer and parser; the message shows them 1-based.
[[noreturn]] void filterError(const QString &what, int pos)
{
    throw EDatabaseError(QStringLiteral("Invalid filter: %1 at position %2").arg(what).arg(pos + 1));
}

// Ends the list with an ftkEnd token placed at the text's length, so the parser has a current
// token even after the last word, and an error there points just past the text.
QList<Tok> tokenize(const QString &s)
{
    QList<Tok> out;
    int i = 0;
    const int n = int(s.size());
    while (i < n) {
        const QChar c = s.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Tok t;
        t.pos = i;
        if (c == QLatin1Char('\'')) {
            QString v;
            ++i;
            for (;;) {
                if (i >= n)
                    filterError(QStringLiteral("unterminated text"), t.pos);
                if (s.at(i) == QLatin1Char('\'')) {
                    // A doubled quote stands for one quote inside the text: 'O''Brien' gives
                    // O'Brien. A single one closes it.
                    if (i + 1 < n && s.at(i + 1) == QLatin1Char('\'')) {
                        v += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                v += s.at(i++);
            }
            t.kind = ftkString;
            t.text = v;
        } else if (c == QLatin1Char('[') || c == QLatin1Char('"')) {
            // The first closing mark ends the name; there is no escape for it. Such names get
            // their own token kind, so [and] or [null] is a field while the bare word is a
            // keyword.
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('"');
            const int end = int(s.indexOf(close, i + 1));
            if (end < 0)
                filterError(QStringLiteral("unterminated field name"), t.pos);
            t.kind = ftkField;
            t.text = s.mid(i + 1, end - i - 1);
            i = end + 1;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s.at(i + 1).isDigit())
                   || (c == QLatin1Char('-') && i + 1 < n && (s.at(i + 1).isDigit() || s.at(i + 1) == QLatin1Char('.'))
                       && (out.isEmpty() || out.last().kind == ftkOp || out.last().kind == ftkLParen
                           || out.last().kind == ftkIdent))) {
            int j = i + 1;
            while (j < n && (s.at(j).isDigit() || s.at(j) == QLatin1Char('.')
                             || s.at(j) == QLatin1Char('e') || s.at(j) == QLatin1Char('E')))
                ++j;
            t.kind = ftkNumber;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            int j = i + 1;
            while (j < n && (s.at(j).isLetterOrNumber() || s.at(j) == QLatin1Char('_')
                             || s.at(j) == QLatin1Char('$')))
                ++j;
            t.kind = ftkIdent;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('(')) {
            t.kind = ftkLParen;
            ++i;
        } else if (c == QLatin1Char(')')) {
            t.kind = ftkRParen;
            ++i;
        } else if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('=')
                   || c == QLatin1Char('!')) {
            QString op(c);
            if (i + 1 < n && (s.at(i + 1) == QLatin1Char('=')
                              || (c == QLatin1Char('<') && s.at(i + 1) == QLatin1Char('>'))))
                op += s.at(i + 1);
            if (op == QLatin1String("!"))
                filterError(QStringLiteral("unexpected '!'"), i);
            // Both spellings of inequality become '<>', the one CompareNode tests for.
            if (op == QLatin1String("!="))
                op = QStringLiteral("<>");
            t.kind = ftkOp;
            t.text = op;
            i += int(op.size() == 2 || s.mid(i, 2) == QLatin1String("!=") ? 2 : 1);
        } else {
            filterError(QStringLiteral("unexpected '%1'").arg(c), i);
        }
        out.append(t);
    }
    Tok end;
    end.pos = n;
    out.append(end);
    return out;
}

// --- expression tree

struct Operand {
    int field = -1; // index, or -1 for a literal
    QVariant literal;
    // A number's text, which a decimal field takes whole.
    QString numberText;
};

class Node : public TFilterExpression {
};

// Joins two conditions with AND, or with OR when isOr is set; the right one is not evaluated when
// the left one decides.
class AndNode : public Node {
public:
    AndNode(std::unique_ptr<Node> a, std::unique_ptr<Node> b, bool isOr)
        : m_a(std::move(a)), m_b(std::move(b)), m_or(isOr) {}
    bool Matches(const QVariantList &v) const override
    {
        return m_or ? (m_a->Matches(v) || m_b->Matches(v)) : (m_a->Matches(v) && m_b->Matches(v));
    }

private:
    std::unique_ptr<Node> m_a, m_b;
    bool m_or;
};

// Inverts plain true and false; there is no third, unknown result. For a null A, 'not A = 1'
// matches, because the comparison inside is false, while 'A <> 1' does not.
class NotNode : public Node {
public:
    explicit NotNode(std::unique_ptr<Node> a) : m_a(std::move(a)) {}
    bool Matches(const QVariantList &v) const override { return !m_a->Matches(v); }

private:
    std::unique_ptr<Node> m_a;
};

// An index beyond the end of the list gives an invalid QVariant, which the nodes treat as null.
QVariant valueOf(const Operand &o, const QVariantList &v)
{
    return o.field >= 0 ? v.value(o.field) : o.literal;
}

bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

class NullNode : public Node {
public:
    NullNode(Operand a, bool negate) : m_a(std::move(a)), m_negate(negate) {}
    bool Matches(const QVariantList &v) const override { return isNull(valueOf(m_a, v)) != m_negate; }

private:
    Operand m_a;
    bool m_negate;
};

// Compares two operands, at least one of them a field. Non-null literals arrive already converted
// by parseCompare, except a prefix pattern, which keeps its trailing '*'.
class CompareNode : public Node {
public:
    CompareNode(Operand a, QString op, Operand b, bool ci, bool partial, TFieldType type)
        : m_a(std::move(a)), m_op(std::move(op)), m_b(std::move(b)), m_ci(ci), m_partial(partial), m_type(type)
    {
    }
    bool Matches(const QVariantList &v) const override
    {
        const QVariant a = valueOf(m_a, v);
        const QVariant b = valueOf(m_b, v);
        // A null on either side fails the test whatever the operator, '<>' included. 'A = null'
        // thus matches no record; IS NULL is the way to ask.
        if (isNull(a) || isNull(b))
            return false;
        if (m_partial) {
            // Drops the '*': 'Sm*' looks for values starting with Sm. A lone '*' leaves an empty
            // prefix, which every non-null value starts with.
            const QString prefix = b.toString();
            const bool hit = a.toString().startsWith(prefix.left(prefix.size() - 1),
                                                     m_ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
            return m_op == QLatin1String("=") ? hit : !hit;
        }
        const int c = CompareFieldValues(a, b, m_ci, m_type);
        if (m_op == QLatin1String("="))
            return c == 0;
        if (m_op == QLatin1String("<>"))
            return c != 0;
        if (m_op == QLatin1String("<"))
            return c < 0;
        if (m_op == QLatin1String(">"))
            return c > 0;
        if (m_op == QLatin1String("<="))
            return c <= 0;
        return c >= 0;
    }

private:
    Operand m_a;
    QString m_op;
    Operand m_b;
    bool m_ci;
    bool m_partial;
    // The type of the field compared: decimals compare by their values.
    TFieldType m_type;
};

// Translates the pattern once, in the constructor, into a regular expression that must cover the
// whole value: 'A_%' becomes A..* and so needs at least two characters. Characters other than %
// and _ are escaped and stand for themselves.
class LikeNode : public Node {
public:
    LikeNode(Operand a, const QString &pattern, bool ci, bool negate)
        : m_a(std::move(a)), m_negate(negate)
    {
        QString rx;
        for (const QChar c : pattern) {
            if (c == QLatin1Char('%'))
                rx += QLatin1String(".*");
            else if (c == QLatin1Char('_'))
                rx += QLatin1Char('.');
            else
                rx += QRegularExpression::escape(QString(c));
        }
        m_rx.setPattern(QRegularExpression::anchoredPattern(rx));
        // Lets % and _ match line breaks too, which memo text may contain.
        QRegularExpression::PatternOptions po = QRegularExpression::DotMatchesEverythingOption;
        if (ci)
            po |= QRegularExpression::CaseInsensitiveOption;
        m_rx.setPatternOptions(po);
    }
    bool Matches(const QVariantList &v) const override
    {
        const QVariant a = valueOf(m_a, v);
        // Null fails both LIKE and NOT LIKE; without this test it would be matched as an empty
        // string.
        if (isNull(a))
            return false;
        return m_rx.match(a.toString()).hasMatch() != m_negate;
    }

private:
    Operand m_a;
    QRegularExpression m_rx;
    bool m_negate;
};

// Has one method per level of precedence, from parseOr down to parseCompare, so 'A=1 or B=2 and
// C=3' groups as A=1 or (B=2 and C=3). Each leaves m_i on the first token it did not use. The
// field definitions are held by reference and needed only during parsing, since the nodes keep
// indexes and types.
class Parser {
public:
    Parser(const QString &text, const TFieldDefs &defs, TFilterOptions options)
        : m_toks(tokenize(text)), m_defs(defs), m_options(options) {}

    std::unique_ptr<Node> parse()
    {
        auto n = parseOr();
        // Leftover tokens, such as the second ')' in '(A=1))', are an error rather than ignored.
        if (cur().kind != ftkEnd)
            filterError(QStringLiteral("unexpected '%1'").arg(tokenText(cur())), cur().pos);
        return n;
    }

private:
    const Tok &cur() const { return m_toks.at(m_i); }
    bool isWord(const char *w) const
    {
        return cur().kind == ftkIdent && cur().text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    static QString tokenText(const Tok &t)
    {
        switch (t.kind) {
        case ftkEnd: return QStringLiteral("end of text");
        case ftkLParen: return QStringLiteral("(");
        case ftkRParen: return QStringLiteral(")");
        default: return t.text;
        }
    }

    std::unique_ptr<Node> parseOr()
    {
        auto left = parseAnd();
        while (isWord("or")) {
            ++m_i;
            left = std::make_unique<AndNode>(std::move(left), parseAnd(), true);
        }
        return left;
    }
    std::unique_ptr<Node> parseAnd()
    {
        auto left = parseNot();
        while (isWord("and")) {
            ++m_i;
            left = std::make_unique<AndNode>(std::move(left), parseNot(), false);
        }
        return left;
    }
    // Binds tighter than AND: 'not A=1 and B=2' negates only A=1. The recursion accepts repeated
    // NOTs.
    std::unique_ptr<Node> parseNot()
    {
        if (isWord("not")) {
            ++m_i;
            return std::make_unique<NotNode>(parseNot());
        }
        return parseCompare();
    }
    std::unique_ptr<Node> parseCompare()
    {
        // A parenthesis here opens a whole condition, not a value, so '(A) = 1' fails at the ')'.
        if (cur().kind == ftkLParen) {
            ++m_i;
            auto inner = parseOr();
            if (cur().kind != ftkRParen)
                filterError(QStringLiteral("')' expected"), cur().pos);
            ++m_i;
            return inner;
        }
        Operand a = parseOperand();
        const bool ci = m_options & foCaseInsensitive;
        if (isWord("is")) {
            ++m_i;
            bool negate = false;
            if (isWord("not")) {
                negate = true;
                ++m_i;
            }
            if (!isWord("null"))
                filterError(QStringLiteral("NULL expected"), cur().pos);
            ++m_i;
            return std::make_unique<NullNode>(std::move(a), negate);
        }
        // This NOT follows an operand, as in A not like 'x%'; parseNot handles the one before a
        // condition.
        bool negate = false;
        if (isWord("not")) {
            negate = true;
            ++m_i;
            if (!isWord("like"))
                filterError(QStringLiteral("LIKE expected"), cur().pos);
        }
        if (isWord("like")) {
            ++m_i;
            if (cur().kind != ftkString)
                filterError(QStringLiteral("pattern text expected"), cur().pos);
            const QString pattern = cur().text;
            ++m_i;
            return std::make_unique<LikeNode>(std::move(a), pattern, ci, negate);
        }
        if (cur().kind != ftkOp)
            filterError(QStringLiteral("comparison expected before '%1'").arg(tokenText(cur())), cur().pos);
        const QString op = cur().text;
        ++m_i;
        Operand b = parseOperand();
        // Two literals would leave no field to give the comparison its type, and m_defs below
        // would be indexed with -1.
        if (a.field < 0 && b.field < 0)
            filterError(QStringLiteral("a comparison needs a field"), cur().pos);
        // Literals take the type of the field they are compared with.
        bool partial = false;
        // With fields on both sides the left one sets the type, and nothing is converted.
        Operand *field = a.field >= 0 ? &a : &b;
        Operand *other = a.field >= 0 ? &b : &a;
        if (other->field < 0 && !isNull(other->literal)) {
            const TFieldType type = m_defs[field->field].DataType;
            const QString text = other->literal.toString();
            // A trailing '*' means a prefix only for a literal on the right of '=' or '<>' against
            // a string or memo field. That literal stays as written; with '<', 'Sm*' is converted
            // and compared as ordinary text.
            if ((op == QLatin1String("=") || op == QLatin1String("<>")) && other == &b
                && !(m_options & foNoPartialCompare) && text.endsWith(QLatin1Char('*'))
                && (IsStringDataType(type) || IsMemoDataType(type))) {
                partial = true;
            } else {
                try {
                    // A decimal field gets the number as typed, so 0.1 is not first rounded to the
                    // nearest double. A quoted literal has no numberText and is converted from its
                    // string.
                    other->literal = NormalizeFieldValue(type, IsDecimalDataType(type) && !other->numberText.isEmpty()
                                                                   ? QVariant(other->numberText)
                                                                   : other->literal);
                } catch (const EConvertError &e) {
                    filterError(e.message(), cur().pos);
                }
            }
        }
        return std::make_unique<CompareNode>(std::move(a), op, std::move(b), ci, partial,
                                             m_defs[field->field].DataType);
    }
    // Consumes exactly one token or throws, also at the end token, so m_i never runs past the
    // list.
    Operand parseOperand()
    {
        const Tok t = cur();
        Operand o;
        switch (t.kind) {
        case ftkString:
            o.literal = t.text;
            break;
        case ftkNumber: {
            bool ok = false;
            const double d = t.text.toDouble(&ok);
            if (!ok)
                filterError(QStringLiteral("invalid number '%1'").arg(t.text), t.pos);
            o.literal = d;
            o.numberText = t.text;
            break;
        }
        case ftkIdent:
            if (t.text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
                o.literal = true;
                break;
            }
            if (t.text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
                o.literal = false;
                break;
            }
            // Leaves field at -1 and the literal invalid, which is how null is represented.
            if (t.text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
                break;
            [[fallthrough]];
        case ftkField:
            o.field = m_defs.IndexOf(t.text);
            if (o.field < 0)
                filterError(QStringLiteral("field '%1' not found").arg(t.text), t.pos);
            break;
        default:
            filterError(QStringLiteral("value expected before '%1'").arg(tokenText(t)), t.pos);
        }
        ++m_i;
        return o;
    }

    QList<Tok> m_toks;
    int m_i = 0;
    const TFieldDefs &m_defs;
    TFilterOptions m_options;
};

} // namespace

// The tree refers to neither the parser, the text nor the definitions, so it can outlive them.
// Field indexes are fixed here: if the fields are reordered, the text must be parsed again. Empty
// text is an error, not a filter that accepts everything.
std::unique_ptr<TFilterExpression> TFilterExpression::Parse(const QString &text, const TFieldDefs &defs,
                                                            TFilterOptions options)
{
    Parser parser(text, defs, options);
    return parser.parse();
}

} // namespace tabulix
