#pragma once

// Records as an RTF document holding one table: an optional title, a header
// row and one table row per record (or several records side by side), with
// the grid's or the exporter's fonts and colours, cell shading and frames,
// and optionally the pictures of blob cells. The colour and font tables
// stand at the document's start but are known only once every cell is
// written, so the table is written aside first.

#include "platform/graphics/Font.h"
#include "wzcommon/dataexport/wzExport.h"
#include "wzcommon/dataexport/wzExportDocument.h"

#include <QHash>
#include <QStringList>

namespace tabulix {

class TWZExport2RTF : public TWZExport {
    Q_OBJECT
    Q_PROPERTY(QString TableTitle READ TableTitle WRITE SetTableTitle)
    Q_PROPERTY(bool IncludeImages READ IncludeImages WRITE SetIncludeImages)
    Q_PROPERTY(bool ConvertImagesToBMP READ ConvertImagesToBMP WRITE SetConvertImagesToBMP)
    Q_PROPERTY(tabulix::TCellBorderType CellBorderType READ CellBorderType WRITE SetCellBorderType)
public:
    TWZExport2RTF() = default;

    std::unique_ptr<TWZExport> CreateInstance() const override { return std::make_unique<TWZExport2RTF>(); }
    QString GetDescription() const override { return QStringLiteral("RTF"); }
    void DefineProperties(TPropertyTable &table) const override;

    QString TableTitle() const { return FTableTitle; }
    void SetTableTitle(const QString &value) { FTableTitle = value; }
    bool IncludeImages() const { return FIncludeImages; }
    void SetIncludeImages(bool value) { FIncludeImages = value; }
    // Pictures as device-independent bitmaps instead of metafiles.
    bool ConvertImagesToBMP() const { return FConvertImagesToBMP; }
    void SetConvertImagesToBMP(bool value) { FConvertImagesToBMP = value; }
    TCellBorderType CellBorderType() const { return FCellBorderType; }
    void SetCellBorderType(TCellBorderType value) { FCellBorderType = value; }

    const TFont *TableTitleFont() const { return FFonts.TableTitleFont(); }
    const TFont *ColHeadersFont() const { return FFonts.ColHeadersFont(); }
    const TFont *RowsFont() const { return FFonts.RowsFont(); }
    void SetTableTitleFontStr(const QString &s) { FFonts.SetTableTitleFontStr(s); }
    void SetColHeadersFontStr(const QString &s) { FFonts.SetColHeadersFontStr(s); }
    void SetRowsFontStr(const QString &s) { FFonts.SetRowsFontStr(s); }

    // The table goes to a temporary file; then the document start with the
    // colour and font tables, then the table.
    void ExportToStream(QIODevice &stream) override;

    // Text as RTF shows it: "\", "{" and "}" escaped, line breaks and tabs
    // as controls, characters beyond 7 bits as Unicode with an ANSI fallback.
    static QString EscapeText(const QString &Text);

protected:
    void WriteTitle() override;
    void WriteRecord(bool KeepBuffered, bool UpdateAggregates) override;
    void WriteCell(int GridColumn, int MappingIndex, bool Totals) override;
    void WriteFooter() override;

private:
    bool GridStyling() const;
    int Twips(int Pixels) const;
    int ColumnTwips(int MappingIndex) const;
    QString Spacing() const;
    int ColorIndex(TColor Color);
    int FontIndex(const QString &Name);
    // Size, styles, font, colours, then the text as given (escaped by the
    // caller, or a picture).
    QString TextRun(const QString &FontName, TFontStyles Styles, TColor Background, const QString &Text,
                    TColor FontColor, int Size);
    QString CellBorders() const;
    QString CellDefinition(TColor Background, int Right);
    void WriteHeaderCell(int GridColumn, int MappingIndex, const QString &Caption);
    TColor HeaderColor(int MappingIndex) const;
    TColor CellBackColor(int MappingIndex);
    QString PictureText(int GridColumn, int MappingIndex);
    void WriteEmptyGroups();

    QString FTableTitle;
    bool FIncludeImages = false;
    bool FConvertImagesToBMP = false;
    TCellBorderType FCellBorderType = cbtNone;
    TExportDocumentFonts FFonts;
    // The entries of the colour ("%3d%3d%3d" of red, green and blue) and
    // font tables, and where each colour and name stands in them.
    QStringList FColorTable;
    QStringList FFontTable;
    QHash<TColor, int> FColorIndexes;
    QHash<QString, int> FFontIndexes;
    bool FRowOpen = false;
};

} // namespace tabulix
