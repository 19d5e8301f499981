// Texts of enumerated report-property values, looked up in the language
// module with English as the fallback, so they follow the current language.
#include "app/services/PropertyValueTexts.h"

#include "app/services/myutils.h"

#include <functional>
#include <iterator>

namespace tabulix {

namespace {

// The row's position in its table is the property code, so the order of rows carries meaning and a
// row may not be moved or inserted in the middle. The ids follow no such order: the horizontal
// codes 0, 1, 2 use 40484, 40482, 40483.
struct TextRow {
    int id;
    const char *english;
};

// Asks GetLngText on each call and keeps no result here. The English text is read as Latin-1, so
// the tables must stay within that character set.
QString textOf(const TextRow &row)
{
    return GetLngText(row.id, QString::fromLatin1(row.english));
}

// The row of the code; code 0 for one outside the table.
template <std::size_t N>
QString rowText(const TextRow (&rows)[N], int code)
{
    // The array is passed by reference so that N comes from the table itself. With three rows,
    // codes -1 and 3 both give row 0.
    return textOf(rows[code >= 0 && code < int(N) ? code : 0]);
}

// All lower case, then the first character upper case: "LANDSCAPE" and
// "landscape" both become "Landscape".
QString normalised(const QString &text)
{
    if (text.isEmpty())
        return text;
    // A character outside the basic plane takes two UTF-16 units; cutting after one would split
    // the pair and upper-case half a character.
    const qsizetype first = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    const QString lower = text.toLower();
    return lower.left(first).toUpper() + lower.mid(first);
}

// The first code from `from` to `to` whose text equals the input in any case
// or begins with it; 0 when none does.
int matchCode(const QString &name, int from, int to, const std::function<QString(int)> &textOfCode)
{
    // The comparison of beginnings below respects case, so it relies on this form: "land" becomes
    // "Land", which begins "Landscape". A text with capitals after its first letter can be matched
    // by its beginning only up to the first of them, but as a whole in any case.
    const QString input = normalised(name);
    if (input.isEmpty())
        return 0;
    // The lowest matching code wins. In the English aggregation texts "group" gives 2, the code of
    // "Group 1", and "group 3" gives 4.
    for (int code = from; code <= to; ++code) {
        const QString text = textOfCode(code);
        if (text.compare(input, Qt::CaseInsensitive) == 0 || text.startsWith(input))
            return code;
    }
    return 0;
}

// Indexed by the Landscape flag: false is row 0, true is row 1.
const TextRow orientationRows[] = {{40084, "Portrait"}, {40085, "Landscape"}};
const TextRow horzAlignmentRows[] = {{40484, "Left"}, {40482, "Right"}, {40483, "Center"}};
const TextRow vertAlignmentRows[] = {{40487, "Top"}, {40485, "Bottom"}, {40486, "Center"}};
const TextRow aggregationRangeRows[] = {
    {40341, "Total report"}, {40342, "Page"}, {40343, "Group 1"}, {40344, "Group 2"}, {40345, "Group 3"}};
// Holds codes 0 to 6 only; ShapeTypeToName builds the texts of 7 to 10 from triangleRow and a
// number.
const TextRow shapeRows[] = {{40361, "Rectangle"},
                             {40354, "Rounded rectangle"},
                             {40355, "Ellipse"},
                             {40356, "Horizontal line"},
                             {40357, "Vertical line"},
                             {40358, "Diagonal line from left-bottom"},
                             {40359, "Diagonal line from left-top"}};
const TextRow triangleRow = {40360, "Triangle"};
const TextRow brushStyleRows[] = {{40362, "Solid"},
                                  {40363, "Clear"},
                                  {40364, "Upward left-to-right diagonal"},
                                  {40365, "Downward left-to-right diagonal"},
                                  {40366, "Cross"},
                                  {40367, "Diagonal cross"},
                                  {40368, "Horizontal lines"},
                                  {40369, "Vertical lines"}};
// The first row shares its id 40362 with the brush styles, so a changed translation of "Solid"
// shows in both lists. "Clear" has an id of its own in each.
const TextRow penStyleRows[] = {{40362, "Solid"},        {40370, "Dash"},  {40371, "Dot"},         {40372, "Dash-dot"},
                                {40373, "Dash-dot-dot"}, {40374, "Clear"}, {40375, "Inside frame"}};
const TextRow penModeRows[] = {{40376, "Pen color"},
                               {40377, "Black"},
                               {40378, "White"},
                               {40379, "Unchanged"},
                               {40380, "Inverse of background"},
                               {40381, "Inverse of pen color"},
                               {40382, "Pen color + inverse of background"},
                               {40383, "Masked pen color + inverse of background"},
                               {40384, "Inverse of pen color + background"},
                               {40385, "Masked background + inverse of pen color"},
                               {40386, "Pen color + background"},
                               {40387, "Inverse of <pen color + background>"},
                               {40388, "Masked background + pen color"},
                               {40389, "Inverse of <masked background + pen color>"},
                               {40390, "Either pen color or background (XOR)"},
                               {40391, "Inverse of <either pen color or background>"}};

// The codes have gaps, so this table is searched by value and not indexed like the text tables.
struct CharsetRow {
    quint8 code;
    const char *name;
};
const CharsetRow charsetRows[] = {{0, "ANSI"},          {1, "Default"},      {2, "Symbol"},    {77, "Macintosh"},
                                  {128, "Shift-jis"},   {129, "Hangeul"},    {130, "Johab"},   {134, "GB2312"},
                                  {136, "ChineseBig5"}, {161, "Greek"},      {162, "Turkish"}, {163, "Vietnamese"},
                                  {177, "Hebrew"},      {178, "Arabic"},     {186, "Baltic"},  {204, "Cyrillic"},
                                  {222, "Thai"},        {238, "EastEurope"}, {255, "OEM"}};

} // namespace

QString OrientationToName(bool Landscape)
{
    return textOf(orientationRows[Landscape ? 1 : 0]);
}

// Only the landscape text is tried, as code 1. The portrait text, an empty one and an unknown one
// all give false.
bool NameToOrientation(const QString &Name)
{
    return matchCode(Name, 1, 1, [](int) { return OrientationToName(true); }) == 1;
}

QString HorzAlignmentToName(int Code)
{
    return rowText(horzAlignmentRows, Code);
}

int NameToHorzAlignment(const QString &Name)
{
    // The search starts at 1 because 0 is already the answer when nothing matches; a caller can't
    // tell "Left" from an unknown text. The count must agree with the table: a code past its end
    // would read as row 0, and "Left" would then return that code.
    return matchCode(Name, 1, HorzAlignmentCount - 1, HorzAlignmentToName);
}

QString VertAlignmentToName(int Code)
{
    return rowText(vertAlignmentRows, Code);
}

int NameToVertAlignment(const QString &Name)
{
    return matchCode(Name, 1, VertAlignmentCount - 1, VertAlignmentToName);
}

QString AggregationRangeToName(int Code)
{
    return rowText(aggregationRangeRows, Code);
}

int NameToAggregationRange(const QString &Name)
{
    return matchCode(Name, 1, AggregationRangeCount - 1, AggregationRangeToName);
}

QString ShapeTypeToName(int Code)
{
    // Code 7 gives "Triangle 1" and code 10 "Triangle 4". A code of 11 or more falls through to
    // rowText and reads as the rectangle.
    if (Code >= int(std::size(shapeRows)) && Code < ShapeTypeCount)
        return textOf(triangleRow) + QLatin1Char(' ') + QString::number(Code - 6);
    return rowText(shapeRows, Code);
}

int NameToShapeType(const QString &Name)
{
    // A bare "triangle" is the beginning of all four triangle texts and gives 7, the first of
    // them.
    return matchCode(Name, 1, ShapeTypeCount - 1, ShapeTypeToName);
}

QString BrushStyleToName(int Code)
{
    return rowText(brushStyleRows, Code);
}

int NameToBrushStyle(const QString &Name)
{
    return matchCode(Name, 1, BrushStyleCount - 1, BrushStyleToName);
}

QString PenStyleToName(int Code)
{
    return rowText(penStyleRows, Code);
}

int NameToPenStyle(const QString &Name)
{
    return matchCode(Name, 1, PenStyleCount - 1, PenStyleToName);
}

QString PenModeToName(int Code)
{
    return rowText(penModeRows, Code);
}

int NameToPenMode(const QString &Name)
{
    // Pen modes differ only in their later words, so a beginning is never
    // taken for a whole text here.
    const QString input = normalised(Name);
    // "Pen color" is the text of mode 0 and also begins mode 6. Matching by beginnings would
    // return 6; here no whole text from 1 on is equal, and the final 0 is the right code.
    for (int code = 1; code < PenModeCount; ++code)
        if (!input.isEmpty() && PenModeToName(code).compare(input, Qt::CaseInsensitive) == 0)
            return code;
    return 0;
}

QString CharsetToName(int Charset)
{
    // The stored code is widened to int for the comparison, so 256 matches no row instead of
    // wrapping round to 0.
    for (const CharsetRow &row : charsetRows)
        if (row.code == Charset)
            return QString::fromLatin1(row.name);
    return QString();
}

quint8 NameToCharset(const QString &Name)
{
    // "ANSI" is left to the final 0, which also stands for an unknown name: "Greek" gives 161,
    // "greek" gives 0.
    for (const CharsetRow &row : charsetRows)
        if (row.code != 0 && Name == QLatin1String(row.name))
            return row.code;
    return 0;
}

QStringList CharsetNames()
{
    // A position in this list is not a charset number: "Macintosh" is at index 3 but has number
    // 77. Go back through NameToCharset.
    QStringList names;
    for (const CharsetRow &row : charsetRows)
        names << QString::fromLatin1(row.name);
    return names;
}

} // namespace tabulix
