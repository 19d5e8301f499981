#pragma once

// Texts that the spreadsheet writers (XLSX and ODS) prepare the same way:
// the normalised application version, cell texts cut to a cell's limit,
// column letters, and the file type a picture is stored as.

#include "platform/graphics/Picture.h"

#include <QString>

namespace tabulix {

// The longest text a spreadsheet cell holds.
constexpr int MaxSheetCellText = 32767;

// The version text a writer keeps for `value`: trimmed; `current` when equal;
// "0.0" when empty; otherwise second and later points are dropped, ".0" is
// added when there is no point, and at most four characters follow the point.
QString NormalizeAppVersion(const QString &current, const QString &value);

// A cell text as markup: XML-escaped (double quotes kept) unless `raw`, then
// cut to MaxSheetCellText without splitting an entity or a surrogate pair.
QString PrepareSheetCellText(const QString &text, bool raw);

// Letters of a 1-based column (1 "A", 26 "Z", 27 "AA"); empty outside
// 1..lastColumn.
QString SheetColumnLetters(int col, int lastColumn);

// A sheet name as a formula or a range address needs it: in apostrophes
// (doubled inside) unless it is a plain name: letters, digits, "_" and,
// where the address language does not separate sheet and cell by a point,
// ".", not starting with a digit.
QString QuotedSheetName(const QString &name, bool pointIsPlain = true);

// The extension ("emf", "jpg", "gif" or "png") and the kind a picture is
// saved as inside a package: metafiles, JPEG and GIF keep their own kind,
// everything else becomes PNG.
QString PackagePictureType(const TPicture &picture, TGraphicKind &saveAs);

} // namespace tabulix
