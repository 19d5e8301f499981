/*
 * Orders the rows of a string matrix by one or more columns, each under its own rule: code-unit
 * order, system-locale collation, number, date or boolean. The sort turns each sort column into
 * keys first, then sorts a list of row indexes against those keys, and moves the rows into place
 * last. A separate function compares two single cells under the same rules without prepared keys.
 * Both routes share the cell lookup and the number conversion, so a change to a rule in one
 * comparison switch has to be repeated in the other.
 */
#include "wzcommon/foundation/WZSortUtils.h"

#include "platform/rtl/DateFormat.h"
#include "platform/rtl/FormatSettings.h"

#include <QCollator>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <numeric>
#include <variant>

namespace tabulix {

namespace {

// The plain number conversion: blanks before, a sign, digits with a "."
// decimal point, an exponent. A text that is not such a number counts as 0.
double plainNumber(const QString &text)
{
    // The pattern allows blanks before the number but not spaces after it, so "12 " counts as 0.
    // Words such as "nan" fail too, which keeps NaN out of the sort, where it would break the
    // ordering.
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?$"));
    if (text.isEmpty() || !number.match(text).hasMatch())
        return 0.0;
    return text.trimmed().toDouble();
}

double numberValue(QString text, const FormatSettings &settings)
{
    // Only the first separator is replaced. With "," as separator "1,5" gives 1.5, "1,2,3" becomes
    // "1.2,3" and counts as 0, and "1.5" is still read as 1.5.
    if (settings.DecimalSeparator != QLatin1Char('.')) {
        const qsizetype at = text.indexOf(settings.DecimalSeparator);
        if (at >= 0)
            text[at] = QLatin1Char('.');
    }
    return plainNumber(text);
}

double dateValue(const QString &text, const FormatSettings &settings)
{
    // Empty and unreadable dates share the key 0, so they compare equal to each other.
    TDateTime value = 0;
    if (text.isEmpty() || !TryStrToDateTime(text, value, settings))
        return 0.0;
    return value;
}

bool isTrue(const QString &text)
{
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

template<typename T>
int sign(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int signOf(int v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// Rows may differ in length: a cell outside the matrix or past the end of its row reads as an
// empty string.
QString cellOf(const TStringMatrix &matrix, int row, int col)
{
    if (row < 0 || row >= matrix.size())
        return {};
    const TStringArray &cells = matrix.at(row);
    return col >= 0 && col < cells.size() ? cells.at(col) : QString();
}

// One column's cells prepared once for the sort, so that numbers and dates
// are converted n times rather than at every comparison.
class ColumnKeys {
public:
    // Fills either m_texts or m_numbers, depending on the style, with one entry per row, so
    // compare() can index them by the row's original number.
    ColumnKeys(const TStringMatrix &matrix, int col, TSortStyle style)
        : m_style(style)
    {
        const FormatSettings &settings = DefaultFormatSettings();
        switch (style) {
        case ssAnsiAlphaCase:
        case ssAnsiAlphaNoCase:
            m_collator.setCaseSensitivity(style == ssAnsiAlphaCase ? Qt::CaseSensitive
                                                                   : Qt::CaseInsensitive);
            // The collated styles need the cell texts as well as the collator setting.
            [[fallthrough]];
        case ssAlphabetic:
        case ssAlphaCase:
            for (int r = 0; r < matrix.size(); ++r)
                m_texts.append(cellOf(matrix, r, col));
            break;
        case ssAlphaNoCase:
            for (int r = 0; r < matrix.size(); ++r)
                m_texts.append(UpperAscii(cellOf(matrix, r, col)));
            break;
        case ssNumeric:
        case ssFinancial:
        case ssDate:
        case ssBoolean:
            m_numbers.reserve(matrix.size());
            for (int r = 0; r < matrix.size(); ++r)
                m_numbers.push_back(numberKey(cellOf(matrix, r, col), style, settings));
            break;
        default:
            break;
        }
    }

    static double numberKey(QString text, TSortStyle style, const FormatSettings &settings)
    {
        switch (style) {
        case ssFinancial:
            // Grouping marks go first: with "." for thousands and "," for decimals, "1.234,5"
            // becomes "1234,5" and then 1234.5. Under ssNumeric they stay in and can turn the cell
            // into 0.
            text.remove(settings.ThousandSeparator);
            return numberValue(text, settings);
        case ssNumeric:
            return numberValue(text, settings);
        case ssDate:
            return dateValue(text, settings);
        case ssBoolean:
            // Anything but "true" counts as false, and false sorts before true in ascending order.
            return isTrue(text) ? 1.0 : 0.0;
        default:
            return 0.0;
        }
    }

    int compare(int row1, int row2) const
    {
        switch (m_style) {
        case ssAlphabetic:
        case ssAlphaCase:
        case ssAlphaNoCase:
            // ssAlphaNoCase can share the case-sensitive comparison because its texts went through
            // UpperAscii when the keys were built.
            return signOf(QString::compare(m_texts.at(row1), m_texts.at(row2), Qt::CaseSensitive));
        case ssAnsiAlphaCase:
        case ssAnsiAlphaNoCase:
            return signOf(m_collator.compare(m_texts.at(row1), m_texts.at(row2)));
        case ssNumeric:
        case ssFinancial:
        case ssDate:
        case ssBoolean:
            return sign(m_numbers[size_t(row1)], m_numbers[size_t(row2)]);
        default:
            return 0;
        }
    }

private:
    TSortStyle m_style;
    QStringList m_texts;
    std::vector<double> m_numbers;
    QCollator m_collator{QLocale::system()};
};

TSortStyle styleOf(const TSortStyles &styles, int col)
{
    // A column without a style has no rule: its cells compare equal.
    return col >= 0 && col < styles.size() ? styles.at(col) : ssCustom;
}

} // namespace

// Returns -1, 0 or 1 for ascending order; the caller applies any direction. The style sits between
// the two row numbers in the argument list.
int CompareMatrixCells(const TStringMatrix &matrix, int col, int row1, TSortStyle style, int row2)
{
    const QString a = cellOf(matrix, row1, col);
    const QString b = cellOf(matrix, row2, col);
    switch (style) {
    case ssAlphabetic:
    case ssAlphaCase:
        return signOf(QString::compare(a, b, Qt::CaseSensitive));
    case ssAlphaNoCase:
        return signOf(QString::compare(UpperAscii(a), UpperAscii(b), Qt::CaseSensitive));
    case ssAnsiAlphaCase:
    case ssAnsiAlphaNoCase: {
        QCollator collator{QLocale::system()};
        collator.setCaseSensitivity(style == ssAnsiAlphaCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
        return signOf(collator.compare(a, b));
    }
    case ssNumeric:
    case ssFinancial:
    case ssDate:
    case ssBoolean: {
        const FormatSettings &settings = DefaultFormatSettings();
        return sign(ColumnKeys::numberKey(a, style, settings), ColumnKeys::numberKey(b, style, settings));
    }
    default:
        return 0;
    }
}

void SortStringMatrix(TStringMatrix &matrix, const TSortStyles &styles,
                      const TwzGridSortItems &sortItems)
{
    if (matrix.size() < 2 || sortItems.isEmpty())
        return;
    std::vector<ColumnKeys> keys;
    std::vector<bool> ascending;
    keys.reserve(size_t(sortItems.size()));
    for (const TwzGridSortItem &item : sortItems) {
        // The position in sortItems sets the priority: a later item only decides between rows that
        // tie on all earlier ones.
        keys.emplace_back(matrix, item.Col, styleOf(styles, item.Col));
        ascending.push_back(item.SortDirection == sdAscending);
    }
    std::vector<int> order(size_t(matrix.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        for (size_t k = 0; k < keys.size(); ++k) {
            const int c = keys[k].compare(a, b);
            if (c != 0)
                return ascending[k] ? c < 0 : c > 0;
        }
        // Rows equal on every key must give false, as std::stable_sort requires a strict ordering.
        return false;
    });
    TStringMatrix sorted;
    sorted.reserve(matrix.size());
    // Each index occurs once in the order, so no row is moved from twice.
    for (int r : order)
        sorted.append(std::move(matrix[r]));
    matrix = std::move(sorted);
}

} // namespace tabulix
