#pragma once

// The enumerated properties of report objects as words of the user's
// language: each code to its translated text, and a typed or picked text
// back to the code. The reverse functions accept any capitalisation and the
// beginning of a text, so that "land" is the landscape orientation.

#include <QString>
#include <QStringList>

namespace tabulix {

// Page orientation (the page option Landscape).
QString OrientationToName(bool Landscape);
bool NameToOrientation(const QString &Name);

// Horizontal alignment: 0 left, 1 right, 2 centre.
QString HorzAlignmentToName(int Code);
int NameToHorzAlignment(const QString &Name);

// Vertical alignment: 0 top, 1 bottom, 2 centre.
QString VertAlignmentToName(int Code);
int NameToVertAlignment(const QString &Name);

// The range an expression aggregates over: 0 the report, 1 the page, 2 to 4
// groups 1 to 3.
QString AggregationRangeToName(int Code);
int NameToAggregationRange(const QString &Name);

// Shape kinds 0 to 10 (7 to 10 are the triangles 1 to 4).
QString ShapeTypeToName(int Code);
int NameToShapeType(const QString &Name);

// Brush styles 0 to 7, pen styles 0 to 6, pen modes 0 to 15.
QString BrushStyleToName(int Code);
int NameToBrushStyle(const QString &Name);
QString PenStyleToName(int Code);
int NameToPenStyle(const QString &Name);
// Only a whole text is accepted, in any capitalisation.
QString PenModeToName(int Code);
int NameToPenMode(const QString &Name);

// Font charset numbers by their untranslated names; a number without a name
// gives an empty text, and only the exact name is accepted.
QString CharsetToName(int Charset);
quint8 NameToCharset(const QString &Name);
// Every charset name, in the order of the numbers.
QStringList CharsetNames();

// Number of codes of each table, from 0 (the orientation has two).
inline constexpr int HorzAlignmentCount = 3;
inline constexpr int VertAlignmentCount = 3;
inline constexpr int AggregationRangeCount = 5;
inline constexpr int ShapeTypeCount = 11;
inline constexpr int BrushStyleCount = 8;
inline constexpr int PenStyleCount = 7;
inline constexpr int PenModeCount = 16;

} // namespace tabulix
