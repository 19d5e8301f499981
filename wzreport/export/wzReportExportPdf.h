#pragma once

// Exports formatted pages to PDF with their layout: every object at its own
// place on a page of the report's paper size, labels as text in the standard
// fonts, images, shapes and check boxes as pictures, backgrounds and frames
// as vector fills and lines, and hyperlinks as link annotations.

#include "wzcommon/documents/wzPDFDocument.h"
#include "wzreport/export/wzReportExport.h"

#include <QList>

#include <memory>

namespace tabulix {

struct TPDFObjectPointer {
    qint64 StreamPos = 0;
    int ObjectType = 0;
    int PageNumber = 0;
    QString PDFInternalFontName;
    int PDFXObjectIndex = -1;
    int PDFXObjectImageWidth = 0;
    int PDFXObjectImageHeight = 0;
};
using TPDFObjectPointers = QList<TPDFObjectPointer>;

// Points of a length in screen pixels.
float PixelsToPoints(float Pixels);
int PixelsToPointsRounded(float Pixels);
// A pixel box on a page PageHeight points high in PDF coordinates: Bottom is
// the upper edge, Top the lower one.
TRectF PixelRectToPDFRect(int PageHeight, int Left, int Width, int Top, int Height);

class TwzReportExportPdf : public TwzReportExport {
public:
    explicit TwzReportExportPdf(TWZReport *Report);
    ~TwzReportExportPdf() override;

    QString DocTitle() const { return FDocTitle; }
    void SetDocTitle(const QString &value) { FDocTitle = value; }
    QString Author() const { return FAuthor; }
    void SetAuthor(const QString &value) { FAuthor = value; }
    // The creator entry of the document.
    QString ApplicationTitle = QStringLiteral("Tabulix");

protected:
    void BeginExport() override;
    void EndExport() override;
    void BeginPage(int PageNum) override;
    void EndPage() override;
    void WriteObject(TWZPrintable *Obj, bool PageLevel, const TwzReportCellPosition &Position,
                     const QRect &R) override;

private:
    TRectF DrawBackgroundAndFrame(TWZPrintable &Obj);
    void DrawPicture(const TPDFObjectPointer &Pointer, float x, float y, float w, float h);
    void CollectObjects(bool &Unicode);
    void WritePictures();

    std::unique_ptr<TwzPDFDocument> FDoc;
    QString FDocTitle;
    QString FAuthor;
    bool FNeedProcessXObjects = false;
    int FXObjectCounter = 0;
    // One for each printed object; a reference's Tag is its pointer.
    TPDFObjectPointers FObjectPointers;
    int FPDFPageWidth = 0;
    int FPDFPageHeight = 0;
};

} // namespace tabulix
