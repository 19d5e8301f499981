#pragma once

// Records as a table in a PDF document: an optional title, a header row of
// target names and one row per record, with cell backgrounds, optional
// frames, word-wrapped texts that continue on the next page when a row does
// not fit, and the pictures of picture fields. Everything is drawn through
// the PDF document writer straight into the export's output stream; lengths
// are points, and the exporter keeps its vertical position as the distance
// from the page top.

#include "platform/graphics/Font.h"
#include "wzcommon/dataexport/wzExport.h"
#include "wzcommon/dataexport/wzExportDocument.h"
#include "wzcommon/foundation/wzTypes.h"

#include <QList>
#include <QString>

#include <memory>

namespace tabulix {

class TwzPDFDocument;
struct TPDFXObject;
struct TRectF;

// One column of the table: the header cell's and the rows' look, the width
// in points, and the lines of the current row that did not fit the page.
struct TPDFColumn {
    QString TitleFontInternalName;
    TColor TitleFontColor = clBlack;
    int TitleFontSize = 10;
    TAlignment TitleAlignment = taLeftJustify;
    TColor TitleBackColor = clWhite;
    QString FontInternalName;
    TColor FontColor = clBlack;
    int FontSize = 10;
    TAlignment Alignment = taLeftJustify;
    TColor BackColor = clWhite;
    qint32 PDFWidth = 0;
    TStringArray Buffer;
};

// The three optional fonts are the document exporters' own (see
// TExportDocumentFonts).
class TWZExport2PDF : public TWZExport, public TExportDocumentFonts {
    Q_OBJECT
    Q_PROPERTY(bool Linearized READ Linearized WRITE SetLinearized)
    Q_PROPERTY(tabulix::TCellBorderType CellBorderType READ CellBorderType WRITE SetCellBorderType)
    Q_PROPERTY(bool IncludeImages READ IncludeImages WRITE SetIncludeImages)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(bool Compress READ Compress WRITE SetCompress)
    Q_PROPERTY(bool TextToUnicode READ TextToUnicode WRITE SetTextToUnicode)
    Q_PROPERTY(tabulix::TImageCellDrawType ImageCellDrawType READ ImageCellDrawType WRITE SetImageCellDrawType)
    Q_PROPERTY(QString TableTitle READ TableTitle WRITE SetTableTitle)
    Q_PROPERTY(QString InfoCreator READ InfoCreator WRITE SetInfoCreator)
    Q_PROPERTY(QString InfoTitle READ InfoTitle WRITE SetInfoTitle)
    Q_PROPERTY(QString InfoAuthor READ InfoAuthor WRITE SetInfoAuthor)
    Q_PROPERTY(QString InfoProducer READ InfoProducer WRITE SetInfoProducer)
public:
    TWZExport2PDF();
    ~TWZExport2PDF() override;

    std::unique_ptr<TWZExport> CreateInstance() const override { return std::make_unique<TWZExport2PDF>(); }
    QString GetDescription() const override { return QStringLiteral("PDF"); }
    void DefineProperties(TPropertyTable &table) const override;

    // Kept with the options; the document is the same either way.
    bool Linearized() const { return FLinearized; }
    void SetLinearized(bool value) { FLinearized = value; }
    TCellBorderType CellBorderType() const { return FCellBorderType; }
    void SetCellBorderType(TCellBorderType value) { FCellBorderType = value; }
    bool IncludeImages() const { return FIncludeImages; }
    void SetIncludeImages(bool value) { FIncludeImages = value; }
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value) { FWordWrap = value; }
    bool Compress() const { return FCompress; }
    void SetCompress(bool value) { FCompress = value; }
    // Unicode text with embedded fonts; also makes the standard fonts Arial.
    bool TextToUnicode() const { return FTextToUnicode; }
    void SetTextToUnicode(bool value) { FTextToUnicode = value; }
    TImageCellDrawType ImageCellDrawType() const { return FImageCellDrawType; }
    void SetImageCellDrawType(TImageCellDrawType value) { FImageCellDrawType = value; }
    QString TableTitle() const { return FTableTitle; }
    void SetTableTitle(const QString &value) { FTableTitle = value; }
    QString InfoCreator() const { return FInfoCreator; }
    void SetInfoCreator(const QString &value) { FInfoCreator = value; }
    QString InfoTitle() const { return FInfoTitle; }
    void SetInfoTitle(const QString &value) { FInfoTitle = value; }
    QString InfoAuthor() const { return FInfoAuthor; }
    void SetInfoAuthor(const QString &value) { FInfoAuthor = value; }
    QString InfoProducer() const { return FInfoProducer; }
    void SetInfoProducer(const QString &value) { FInfoProducer = value; }

    // Text in the system's ANSI code page across the open page.
    void WriteWatermark(const QString &AText, TWatermarkType AType, TColor AColor);

    // The page as the run leaves it: US Letter, turned when the table is
    // wider than the room between the margins.
    int PageWidth() const { return FPageWidth; }
    int PageHeight() const { return FPageHeight; }
    const QList<TPDFColumn> &Columns() const { return FColumns; }

protected:
    void WriteHeader() override;
    void WriteFooter() override;
    void WriteTitle() override;
    void WriteRecord(bool KeepBuffered, bool UpdateAggregates) override;
    void WriteCell(int GridColumn, int MappingIndex, bool Totals) override;
    void RestoreRowState() override;
    // Pictures are written as image objects before the first row, in a
    // pass of their own over the records.
    bool VisitsRecordsTwice() const override;

private:
    bool GridStyling() const;
    float BorderWidth() const;
    void SetUpColumns(bool &HasPictures);
    void WritePictures();
    void CheckPageBreak();
    void NewPageLineWidth();
    void DrawBox(float x, float w, float h, TColor Stroke, TColor Fill);
    void DrawPicture(const TPDFXObject &Image, const TRectF &R);

    std::unique_ptr<TwzPDFDocument> FDocument;
    QList<TPDFColumn> FColumns;
    qint32 FCurrentRow = 0;
    bool FCalculatingRowHeight = false;
    float FCurrentRowHeight = 0;
    bool FRowPageBreak = false;
    float FVertOffset = 36;
    qint32 FPageHeight = 792;
    qint32 FPageWidth = 612;
    float FPageMargin = 36;
    qint32 FDefaultFontSize = 10;

    bool FLinearized = true;
    TCellBorderType FCellBorderType = cbtNone;
    bool FIncludeImages = true;
    bool FWordWrap = true;
    bool FCompress = true;
    bool FTextToUnicode = false;
    TImageCellDrawType FImageCellDrawType = icdFitWithProportions;
    QString FTableTitle;
    QString FInfoCreator;
    QString FInfoTitle;
    QString FInfoAuthor;
    QString FInfoProducer;
};

} // namespace tabulix
