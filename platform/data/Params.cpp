/*
 * Finds named markers in SQL text and keeps a list of parameters with their values. ParseSQL runs
 * a scanner over the statement and creates a parameter for each name not yet in the list, and
 * BoundValue later supplies the value in the parameter's data type. The list owns its parameters;
 * the pointers it hands out stay valid while it grows, until RemoveParam or Clear destroys the
 * object.
 */
#include "platform/data/Params.h"

#include "platform/data/DbError.h"
#include "platform/data/Field.h"

namespace tabulix {

// A null value comes back as an invalid QVariant whatever the data type, and a value of unknown
// type is passed on unconverted.
QVariant TParam::BoundValue() const
{
    if (IsNull() || m_dataType == ftUnknown)
        return IsNull() ? QVariant() : m_value;
    return NormalizeFieldValue(m_dataType, m_value);
}

TParam *TParams::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError::indexOutOfBounds(index);
    return m_items[size_t(index)].get();
}

// Returns the first match in list order, or null when there is none.
TParam *TParams::FindParam(const QString &name) const
{
    for (const auto &p : m_items) {
        if (p->Name().compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    }
    return nullptr;
}

TParam *TParams::ParamByName(const QString &name) const
{
    TParam *p = FindParam(name);
    if (!p)
        throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
    return p;
}

// Does not look for an existing parameter of that name; a second one would be hidden from
// FindParam by the first.
TParam *TParams::CreateParam(const QString &name, TFieldType type)
{
    m_items.push_back(std::make_unique<TParam>(name));
    m_items.back()->SetDataType(type);
    return m_items.back().get();
}

// Compares addresses, not names. The object is destroyed here, so the caller's pointer must not be
// used afterwards; an unknown pointer changes nothing.
void TParams::RemoveParam(TParam *param)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if (it->get() == param) {
            m_items.erase(it);
            return;
        }
    }
}

void TParams::ParseSQL(const QString &sql, const TSQLParamScanner &scanner)
{
    for (const TSQLParamRef &ref : scanner(sql)) {
        // A name used twice in the statement gets one parameter, in the place of its first
        // appearance. Names that differ only in case share it.
        if (!FindParam(ref.name))
            CreateParam(ref.name);
    }
}

// Makes a single pass in which each branch moves i past a whole construct, so that a colon inside
// quotes, comments or dollar bodies is never examined. An unclosed construct swallows the rest of
// the statement.
QList<TSQLParamRef> ScanSQLParams(const QString &sql)
{
    QList<TSQLParamRef> out;
    const int n = int(sql.size());
    auto isNameStart = [](QChar c) { return c.isLetter() || c == QLatin1Char('_'); };
    auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); };
    int i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            // Quoted text or identifier; a doubled quote stays inside.
            int j = i + 1;
            while (j < n) {
                if (sql.at(j) == c) {
                    if (j + 1 < n && sql.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                if (c == QLatin1Char('\'') && sql.at(j) == QLatin1Char('\\') && j + 1 < n)
                    ++j; // backslash escapes of MySQL texts
                ++j;
            }
            // With no closing quote j equals n, and i ends beyond the text, which stops the loop.
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            const int end = int(sql.indexOf(QLatin1Char('\n'), i));
            i = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const int end = int(sql.indexOf(QLatin1String("*/"), i + 2));
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char('$') && (i == 0 || !isNameChar(sql.at(i - 1)))) {
            // $tag$ ... $tag$ bodies
            int j = i + 1;
            while (j < n && isNameChar(sql.at(j)) && sql.at(j) != QLatin1Char('$'))
                ++j;
            if (j < n && sql.at(j) == QLatin1Char('$')) {
                // The tag includes both dollar signs, so a body opened by $fn$ ends only at the
                // next $fn$.
                const QString tag = sql.mid(i, j - i + 1);
                const int end = int(sql.indexOf(tag, j + 1));
                i = end < 0 ? n : end + int(tag.size());
            } else {
                // No second dollar sign follows, as in $1, so scanning resumes after the name
                // characters.
                i = j;
            }
        } else if (c == QLatin1Char(':')) {
            if (i + 1 < n && (sql.at(i + 1) == QLatin1Char(':') || sql.at(i + 1) == QLatin1Char('='))) {
                // Skipping both characters keeps the type in "x::int" from being taken for a
                // parameter.
                i += 2;
                continue;
            }
            // Reached by the third of three colons in a row, which starts no name either.
            if (i > 0 && sql.at(i - 1) == QLatin1Char(':')) {
                ++i;
                continue;
            }
            int j = i + 1;
            if (j < n && isNameStart(sql.at(j))) {
                while (j < n && isNameChar(sql.at(j)))
                    ++j;
                // In "a = :id" this records name "id", start 4 and length 3; the length includes
                // the colon, the name does not.
                out.append(TSQLParamRef{sql.mid(i + 1, j - i - 1), i, j - i});
            }
            // A colon without a name, as in the slice [1:2], is passed over and leaves no entry.
            i = j;
        } else {
            ++i;
        }
    }
    return out;
}

} // namespace tabulix
