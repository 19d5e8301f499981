#pragma once

// What the document exporters (HTML, XLSX, ODS) share: cell frames, their
// three optional fonts, and the picture held by a blob field.

#include "platform/data/FieldType.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Picture.h"
#include "wzcommon/foundation/wzTypes.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace tabulix {

class TField;

enum TCellBorderType { cbtNone, cbtThin, cbtMedium, cbtThick };
// The names saved options give the cell frames, in the enumeration's order.
QStringList CellBorderTypeWords();

// The kind of value a spreadsheet cell holds, whatever the format calls it.
enum TSheetValueKind { svkText, svkInt, svkFloat, svkBoolean, svkDate, svkTime, svkDateTime, svkImage };
// The kind of cell a field type gives (svkText for every other type).
TSheetValueKind SheetValueKind(TFieldType Type);

// The table title, column header and row fonts of a document exporter; none
// is set until a font text gives it.
class TExportDocumentFonts {
public:
    const TFont *TableTitleFont() const { return FTableTitleFont.get(); }
    const TFont *ColHeadersFont() const { return FColHeadersFont.get(); }
    const TFont *RowsFont() const { return FRowsFont.get(); }
    // A font text ("name; size; styles; colour"); blank leaves the font.
    void SetTableTitleFontStr(const QString &s) { ApplyFontText(FTableTitleFont, s); }
    void SetColHeadersFontStr(const QString &s) { ApplyFontText(FColHeadersFont, s); }
    void SetRowsFontStr(const QString &s) { ApplyFontText(FRowsFont, s); }

    // Trims the text; a non-empty one creates the font when there is none
    // and applies the text to it.
    static void ApplyFontText(std::unique_ptr<TFont> &font, const QString &s);

private:
    std::unique_ptr<TFont> FTableTitleFont;
    std::unique_ptr<TFont> FColHeadersFont;
    std::unique_ptr<TFont> FRowsFont;
};

// The font of menus on this screen; the framework's default font without
// one. Unstyled exports write their cells in it.
TFont ScreenMenuFont();

// The picture a binary blob field holds: a graphic field's picture behind
// its header, or blob content whose signature names a picture class (text
// content holds none); empty when there is none. Damaged picture data
// raises EInvalidGraphic. Source receives the picture's bytes as stored.
TPicture FieldPicture(const TField *field, QByteArray *source = nullptr);

} // namespace tabulix
