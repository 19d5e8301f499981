#pragma once

// The ready-made tabular layout of a new report: a title, one column per
// field with a heading and a data object chosen by the field's type, group
// headings and totals, and the report file name and page number in the page
// footer, in one of six looks. The generator only creates and sets report
// objects: it opens no data and saves nothing, and errors of the report's
// operations reach the caller.

#include <QString>

namespace tabulix {

class TStrings;
class TWZReport;

// The looks of the generated layout.
enum TReportViewSchema : int {
    rvsModern,
    rvsClassic,
    rvsElegant,
    rvsShadowed,
    rvsRounded,
    rvsGrayed,
};
inline constexpr int ReportViewSchemaCount = 6;

// How the generated objects are named: 0 they keep the names they got, 1
// data objects after their field, 2 data objects by kind and field.
// Headings, shapes and totals are named by kind and field unless 0.
enum TReportNameSchema : int { rnsNone, rnsField, rnsKindAndField };

// Fills Report (new or cleared). Fields lists the columns in order; a name
// that begins with "vez_expr" is an expression column. Without Fields the
// fields of the report's open dataset are taken, and without either there
// are no columns; BlankReport makes none at all. Group levels follow the
// report's grouping expressions; the report's modified flag is cleared.
void GenerateReportObjects(bool BlankReport, const TStrings *Fields, const QString &Title, int ViewSchema,
                           int NameSchema, bool HasTitle, bool TemplateFileName, bool Totals, bool GroupHeaders,
                           bool GroupFooters, bool PageTotals, bool PageNumbering, TWZReport &Report);

// Height in pixels of "I" in the main window's font (the application's) on
// the report engine's screen, which the generated bands are made of.
int GeneratorLineHeightPix();

} // namespace tabulix
