// Sorting the string grid's data rows by typed columns.

#include "wzcommon/controls/wzStringGrid.h"

#include "platform/graphics/WaitCursor.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumberFormat.h"
#include "wzcommon/foundation/WZSortUtils.h"

#include <QCollator>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <numeric>
#include <optional>
#include <vector>

namespace tabulix {

namespace {

// Brings the result of both text comparisons down to -1, 0 or 1, so that they answer in the same
// range as the numeric branch of compare.
int signOf(int v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A plain decimal of ASCII characters without blanks, the usual cell: read
// without the pattern and the general conversion. Answers false for anything
// else, which then takes the long way. Both conversions round correctly, so
// they give the same value.
bool readPlainDecimal(const QString &text, double &value)
{
    // A longer text is not refused as a number. It only leaves this short path and is judged by
    // the pattern in readDecimal.
    constexpr qsizetype kLongest = 64;
    const qsizetype size = text.size();
    if (size == 0 || size > kLongest)
        return false;
    // There is no terminating zero in here. The first character may be read because size is at
    // least 1; after that the scans test p against end before they read.
    char ascii[kLongest];
    const QChar *chars = text.constData();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = chars[i].unicode();
        if (c >= 0x80)
            return false;
        ascii[i] = char(c);
    }
    const char *p = ascii, *const end = ascii + size;
    // std::from_chars takes a minus but no plus.
    const bool plus = *p == '+';
    if (plus)
        ++p;
    // The number handed over starts behind a plus but at a minus: "+5" is converted from "5", "-5"
    // from "-5".
    const char *const start = p;
    if (!plus && *p == '-')
        ++p;
    const char *const whole = p;
    while (p < end && isAsciiDigit(*p))
        ++p;
    bool digits = p > whole;
    if (p < end && *p == '.') {
        const char *const fraction = ++p;
        while (p < end && isAsciiDigit(*p))
            ++p;
        digits = digits || p > fraction;
    }
    // One digit on either side of the point is enough: "12." and ".5" pass, while "." and "-" end
    // here.
    if (!digits)
        return false;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < end && (*p == '+' || *p == '-'))
            ++p;
        const char *const exponent = p;
        while (p < end && isAsciiDigit(*p))
            ++p;
        // An exponent needs a digit of its own, so "1e5" and "1e+5" go on and "1e" does not.
        if (p == exponent)
            return false;
    }
    if (p != end)
        return false;
    const auto [stop, error] = std::from_chars(start, end, value);
    return error == std::errc() && stop == end;
}

// A decimal number with "." as its point, blanks around it allowed.
bool readDecimal(const QString &text, double &value)
{
    if (readPlainDecimal(text, value))
        return true;
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?\\s*$"));
    if (!number.match(text).hasMatch())
        return false;
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok;
}

// A date written with its day, month and year in a fixed order, whatever
// separates them.
double orderedDateValue(QString text, const QString &order)
{
    // Blank and unreadable dates both become 0.0, so they compare as equal and stay in their
    // former order.
    if (text.trimmed().isEmpty())
        return 0.0;
    FormatSettings settings = DefaultFormatSettings();
    settings.DateSeparator = QLatin1Char('/');
    settings.ShortDateFormat = order;
    static const QRegularExpression separators(QStringLiteral("[.\\-/]"));
    // All separators become the one that the settings name: "31.12.2024" and "31-12-2024" are both
    // read as "31/12/2024".
    text.replace(separators, QStringLiteral("/"));
    TDateTime value = 0;
    return TryStrToDateTime(text, value, settings) ? value : 0.0;
}

// A column's type as the sort sees it, asked once per sort.
struct ColumnFormat {
    TSortStyle Style = ssAlphabetic;
    QString Prefix;
    QString Suffix;
};

// One cell reduced to what its column compares: a text, or a number (with
// a flag for texts of numeric columns that are no number).
struct CellKey {
    QString Text;
    std::optional<QCollatorSortKey> Collated;
    // An empty numeric cell keeps these two defaults and therefore sorts as the number 0, not
    // behind the numbers.
    double Number = 0;
    bool NotANumber = false;
};

// Splits a comparison in two: operator() reads a cell's text into a key, and compare works on
// finished keys only. A sort can so parse and collate each cell once, however often its row is
// compared. Both keys given to compare must come from a maker of the same style, because the
// collating branch expects Collated to be filled.
class KeyMaker {
public:
    explicit KeyMaker(const ColumnFormat &format)
        : m_format(format)
        , m_settings(DefaultFormatSettings())
    {
        if (format.Style == ssAnsiAlphaCase || format.Style == ssAnsiAlphaNoCase)
            m_collator.setCaseSensitivity(format.Style == ssAnsiAlphaCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
    }

    CellKey operator()(const QString &text) const
    {
        CellKey key;
        switch (m_format.Style) {
        case ssAlphaNoCase:
            // Case is dropped here, in the key, so compare can use the same ordinal comparison as
            // for the case-sensitive texts.
            key.Text = text.toUpper();
            break;
        case ssAnsiAlphaCase:
        case ssAnsiAlphaNoCase:
            key.Collated = m_collator.sortKey(text);
            break;
        case ssNumeric:
        case ssFinancial:
            numberKey(text, key);
            break;
        case ssDate: {
            TDateTime value = 0;
            // This style reads dates by the default settings, whereas the two short date styles
            // bring their own order of day and month.
            key.Number = !text.isEmpty() && TryStrToDateTime(text, value, m_settings) ? value : 0.0;
            break;
        }
        case ssShortDateEU:
            key.Number = orderedDateValue(text, QStringLiteral("dd/mm/yyyy"));
            break;
        case ssShortDateUS:
            key.Number = orderedDateValue(text, QStringLiteral("mm/dd/yyyy"));
            break;
        case ssBoolean:
            key.Number = BoolCellText(text) == QLatin1String("TRUE") ? 1.0 : 0.0;
            break;
        default:
            // Ordinal text: the plain, custom, raw, markup and picture columns.
            key.Text = text;
            break;
        }
        return key;
    }

    int compare(const CellKey &a, const CellKey &b) const
    {
        switch (m_format.Style) {
        case ssAnsiAlphaCase:
        case ssAnsiAlphaNoCase:
            return signOf(a.Collated->compare(*b.Collated));
        case ssNumeric:
        case ssFinancial:
            // A text that is no number sorts after every number, so that
            // the order stays consistent.
            if (a.NotANumber || b.NotANumber)
                return a.NotANumber == b.NotANumber ? 0 : (a.NotANumber ? 1 : -1);
            [[fallthrough]];
        case ssDate:
        case ssShortDateEU:
        case ssShortDateUS:
        case ssBoolean:
            // Equal numbers give 0, which lets the next sort column decide.
            return a.Number < b.Number ? -1 : (b.Number < a.Number ? 1 : 0);
        default:
            return signOf(QString::compare(a.Text, b.Text, Qt::CaseSensitive));
        }
    }

private:
    // Strips a formatted number down to what readDecimal takes. With the prefix "$", "." for
    // thousands and "," as the decimal separator, a financial "$1.234,50" becomes "1.234,50", then
    // "1234,50", then "1234.50", and the key is 1234.5.
    void numberKey(QString text, CellKey &key) const
    {
        if (text.isEmpty())
            return;
        if (!m_format.Prefix.isEmpty()) {
            // The first occurrence goes wherever it stands, so a sign in front of the prefix
            // survives: "-$5" becomes "-5".
            const qsizetype at = text.indexOf(m_format.Prefix);
            if (at >= 0)
                text.remove(at, m_format.Prefix.size());
        }
        if (!m_format.Suffix.isEmpty()) {
            const qsizetype at = text.indexOf(m_format.Suffix);
            if (at >= 0)
                text.remove(at, m_format.Suffix.size());
        }
        // This must come before the decimal separator is turned into a point. With "." for
        // thousands, the new point would otherwise be removed as well and "1234,50" would count as
        // 123450.
        if (m_format.Style == ssFinancial)
            text.remove(m_settings.ThousandSeparator);
        if (m_settings.DecimalSeparator != QLatin1Char('.')) {
            // Only the first separator is replaced. A second one stays in the text, so "1,2,3"
            // becomes "1.2,3" and is marked as no number.
            const qsizetype at = text.indexOf(m_settings.DecimalSeparator);
            if (at >= 0)
                text[at] = QLatin1Char('.');
        }
        // A cell that held nothing but its prefix or suffix counts as 0, like an empty one. A cell
        // of blanks is not empty and ends up as no number.
        if (text.isEmpty())
            return;
        key.NotANumber = !readDecimal(text, key.Number);
    }

    ColumnFormat m_format;
    FormatSettings m_settings;
    QCollator m_collator;
};

} // namespace

// Answers in ascending terms. A sort direction is not applied here, so a caller with a descending
// column has to turn the sign.
int TwzStringGrid::CompareCells(int col, int row1, int row2)
{
    ColumnFormat format;
    GetColFormat(col, format.Style, format.Prefix, format.Suffix);
    const KeyMaker keys(format);
    return keys.compare(keys(Cells(col, row1)), keys(Cells(col, row2)));
}

void TwzStringGrid::SortBy(const QString &columns)
{
    QStringList items = columns.split(QLatin1Char(';'));
    // An empty list only drops the sort keys; the rows stay where they are.
    if (columns.isEmpty()) {
        Unsort();
        return;
    }
    TwzGridSortItems keys;
    for (QString item : items) {
        item = item.trimmed();
        QString column = item, word;
        // The first blank parts the column number from the direction. "2; 0 desc" gives column 2
        // ascending, then column 0 descending; any word that does not begin with "desc" means
        // ascending.
        const qsizetype blank = item.indexOf(QLatin1Char(' '));
        if (blank >= 0) {
            column = item.left(blank).trimmed();
            word = item.mid(blank + 1).trimmed().toLower();
        }
        const int col = StrToInt(column);
        keys << TwzGridSortItem::Create(col, word.startsWith(QLatin1String("desc")) ? sdDescending : sdAscending);
    }
    SortBy(keys);
}

void TwzStringGrid::SortBy(const TwzGridSortItems &sortItems)
{
    // With fewer than two data rows there is nothing to move. The keys are still remembered, so
    // that a later Sort can use them, but AfterSort is not called.
    if (RowCount() < FixedRows() + 2) {
        m_sortItems = sortItems;
        return;
    }
    TWaitCursor hourglass;
    // Does its work in the destructor, so that the viewport updates again even when sorting
    // throws. The current row's texts must be taken before any row moves. Among rows with equal
    // texts the topmost one gets the focus.
    struct Restore {
        TwzStringGrid *grid;
        QStringList current;
        ~Restore()
        {
            // The row the user was on follows its content.
            for (int r = grid->FixedRows(); r < grid->RowCount(); ++r) {
                if (grid->Rows(r) == current) {
                    if (r != grid->Row())
                        grid->FocusCell(grid->Col(), r, true);
                    break;
                }
            }
            grid->viewport()->setUpdatesEnabled(true);
            grid->viewport()->update();
        }
    };
    FlashEditorBuffer();
    {
        Restore restore{this, Rows(Row())};
        viewport()->setUpdatesEnabled(false);
        const int first = FixedRows();
        const int count = RowCount() - first;
        if (!m_ignoreObjectsOnSorting) {
            // A stable merge sort gives the order of neighbour exchanges that
            // only swap rows strictly out of order.
            std::vector<KeyMaker> makers;
            // Indexed by sort key first, then by data row counted from the first row below the
            // fixed ones.
            std::vector<std::vector<CellKey>> keys;
            for (const TwzGridSortItem &item : sortItems) {
                ColumnFormat format;
                GetColFormat(item.Col, format.Style, format.Prefix, format.Suffix);
                makers.emplace_back(format);
                std::vector<CellKey> column;
                column.reserve(size_t(count));
                for (int r = 0; r < count; ++r)
                    column.push_back(makers.back()(Cells(item.Col, first + r)));
                keys.push_back(std::move(column));
            }
            const size_t rowTotal = size_t(count);
            std::vector<int> order(rowTotal);
            std::iota(order.begin(), order.end(), 0);
            // The first key that differs decides. Equal rows must answer false in both directions,
            // which is why descending tests c > 0 instead of negating the ascending answer; only
            // so do they keep their former order.
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                for (size_t k = 0; k < makers.size(); ++k) {
                    const int c = makers[k].compare(keys[k][size_t(a)], keys[k][size_t(b)]);
                    if (c != 0)
                        return sortItems[qsizetype(k)].SortDirection == sdAscending ? c < 0 : c > 0;
                }
                return false;
            });
            // Rows move through SwapRows, so derived grids move what they
            // keep beside the rows.
            std::vector<int> at(rowTotal), where(rowTotal);
            std::iota(at.begin(), at.end(), 0);
            std::iota(where.begin(), where.end(), 0);
            for (int i = 0; i < count; ++i) {
                const int wanted = order[size_t(i)];
                const int j = where[size_t(wanted)];
                if (j == i)
                    continue;
                SwapRows(first + i, first + j);
                // The displaced row must be read before at[i] is overwritten. Both arrays then
                // change together, or the next lookup in where would name a wrong row.
                const int displaced = at[size_t(i)];
                at[size_t(j)] = displaced;
                where[size_t(displaced)] = j;
                at[size_t(i)] = wanted;
                where[size_t(wanted)] = i;
            }
        } else {
            // This way sorts a copy of the texts and writes it back to m_cells. SwapRows is not
            // called, so nothing that derived grids move there follows the rows.
            TSortStyles styles;
            for (int c = 0; c < ColCount(); ++c) {
                TSortStyle style = ssAlphabetic;
                QString prefix, suffix;
                GetColFormat(c, style, prefix, suffix);
                styles << style;
            }
            TStringMatrix matrix;
            matrix.reserve(count);
            for (int r = first; r < RowCount(); ++r)
                matrix << Rows(r);
            SortStringMatrix(matrix, styles, sortItems);
            for (int r = 0; r < count; ++r)
                m_cells[first + r] = matrix[r];
        }
    }
    SetSortItems(sortItems);
    if (AfterSort)
        CallHandler([this] { AfterSort(this); });
}

void TwzStringGrid::Sort()
{
    // Passes a copy, because SortBy takes a reference and updates the sort items on its way.
    if (!m_sortItems.isEmpty())
        SortBy(TwzGridSortItems(m_sortItems));
}

void TwzStringGrid::Unsort()
{
    // The copy is needed after the clearing, to repaint the header cells of the columns that were
    // sorted.
    const TwzGridSortItems old = m_sortItems;
    m_sortItems.clear();
    for (const TwzGridSortItem &item : old)
        InvalidateCell(item.Col, 0);
}

void TwzStringGrid::FixedCellClick(int col, int row)
{
    // With an OnFixedCellClick handler assigned, the click belongs to the base class and no
    // automatic sort follows.
    if (!(Options() & goFixedRowClick) || OnFixedCellClick) {
        TStringGrid::FixedCellClick(col, row);
        return;
    }
    // Only header cells sort; a click on a fixed column beside the data rows ends here.
    if (!m_autoSort || row >= FixedRows() || col < 0)
        return;
    const TSortDirection direction = GetSortDirection(col) == sdAscending ? sdDescending : sdAscending;
    const TwzGridSortItems before = m_sortItems;
    TwzGridSortItems keys;
    // Shift extends the existing sort: a new column becomes the last key, a known one changes its
    // direction but keeps its rank. Without Shift, or with nothing sorted yet, the clicked column
    // becomes the only key.
    if (!before.isEmpty() && (m_clickModifiers & Qt::ShiftModifier)) {
        keys = before;
        auto it = std::find_if(keys.begin(), keys.end(), [col](const TwzGridSortItem &k) { return k.Col == col; });
        if (it == keys.end())
            keys << TwzGridSortItem::Create(col, direction);
        else
            it->SortDirection = direction;
    } else {
        keys << TwzGridSortItem::Create(col, direction);
    }
    SortBy(keys);
    // Columns that have just lost their place among the keys need their header repainted too.
    for (const TwzGridSortItem &item : before)
        InvalidateCell(item.Col, row);
}

} // namespace tabulix
