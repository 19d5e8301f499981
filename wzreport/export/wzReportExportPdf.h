#pragma once

// Exports formatted pages to PDF with their layout: every object at its own
// place on a page of the report's paper size, labels as text in the standard
// fonts, images, shapes and check boxes as pictures, backgrounds and frames
// as vector fills and lines, and hyperlinks as link annotations.

#include "wzcommon/documents/wzPDFDocument.h"
#include "wzreport/export/wzReportExport.h"

#include <QDateTime>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tabulix {

// A picture the document holds for a printed object: where the object's
// record is, and its image's number (-1 for an object without a picture).
struct TPDFPictureObject {
    qint64 StreamPos = 0;
    int PDFXObjectIndex = -1;
};

// Points of a length in screen pixels.
float PixelsToPoints(float Pixels);
int PixelsToPointsRounded(float Pixels);
// A pixel box on a page PageHeight points high in PDF coordinates: Bottom is
// the upper edge, Top the lower one.
TRectF PixelRectToPDFRect(int PageHeight, int Left, int Width, int Top, int Height);

// The paper the pages are put on when it is not the report's own (a
// printer's): its size in points, where the report page's upper left corner
// lies on it and the part of it that takes ink, both in points from the
// paper's upper left corner.
struct TPdfPaperPlacement {
    QSizeF Paper;
    QPointF Origin;
    QRectF Printable;
};

class TwzReportExportPdf : public TwzReportExport {
public:
    explicit TwzReportExportPdf(TWZReport *Report);
    ~TwzReportExportPdf() override;

    QString DocTitle() const { return FDocTitle; }
    void SetDocTitle(const QString &value) { FDocTitle = value; }
    QString Author() const { return FAuthor; }
    void SetAuthor(const QString &value) { FAuthor = value; }
    // Pages on other paper; none (the default) for the report's own paper.
    void SetPaperPlacement(const std::optional<TPdfPaperPlacement> &value) { FPlacement = value; }
    // The creator entry of the document.
    QString ApplicationTitle = QStringLiteral("Tabulix");
    // The time the document says it was made; none (the default) for now.
    void SetCreationDate(const QDateTime &value) { FCreationDate = value; }
    // Threads that pack page contents beside the drawing one (see
    // TwzPDFDocument::SetPackingWorkers); -1 (the default) as the cores
    // allow.
    void SetPackingWorkers(int value) { FPackingWorkers = value; }

    // --- pages drawn while the report is formatted --------------------------
    // The export of a report being formatted, a page at a time as pages are
    // formatted (TwzReportPdfPipeline runs it): BeginStreamedPages before
    // formatting, StreamPage for each page in turn (on any one thread, the
    // page file read through PageFile, a reader of the page file of the
    // caller's), WriteStreamedPages once formatting ended. The file is the
    // one Execute writes for the same pages.
    void BeginStreamedPages(QIODevice &PageFile);
    // Draws page PageNum from the boxes its formatting stored into Page (its
    // content, to be packed with TwzPDFDocument::PackPageContent, its
    // pictures and its links): false, with nothing drawn, when the
    // document needs characters beyond the ANSI code page, which pages drawn
    // this way cannot take; the export then writes the pages the usual way.
    bool StreamPage(int PageNum, const QByteArray &Boxes, TPDFPageContent &Page);
    // Writes the file from the pages drawn (their pictures), their packed
    // contents coming from Packed (by page number), which also gives back
    // the page's links into Page.Links; false, with nothing written, when
    // the pictures came out otherwise than the pages drew them.
    bool WriteStreamedPages(const std::vector<TPDFPageContent> &Pages,
                            const std::function<QByteArray(int PageNum, TPDFPageContent &Page)> &Packed);

protected:
    void BeginExport() override;
    void EndExport() override;
    void BeginPage(int PageNum) override;
    void EndPage() override;
    void WriteObject(TWZPrintable *Obj, bool PageLevel, const TwzReportCellPosition &Position, const QRect &R) override;

private:
    TRectF DrawBackgroundAndFrame(TWZPrintable &Obj);
    void DrawPicture(int XObjectIndex, float x, float y, float w, float h);
    void CollectObjects(bool &Unicode);
    // Adds the object's link, when it has one a PDF may hold, to its page.
    void AddLink(TWZPrintable &Object, qint32 PageNum, const QRect &R);
    // What the header needs of one object read back: its font, whether its
    // text fits the ANSI code page, its picture; its link when the page is
    // drawn to be written later. Tag receives the picture's number.
    void CollectObject(TWZPrintable &Object, qint32 ObjectType, qint32 PageNum, const QRect &R, qint64 StreamPos,
                       qint32 &Tag, bool &Unicode);
    // A new document with the menu font as F0, and the page size in points.
    void StartDocument(QIODevice *Stream);
    void WriteDocumentHeader(bool Unicode);
    void WritePictures();
    // The image number of the picture object being written.
    int NextPictureIndex();
    QString InternalFontName(const QString &Name, bool Bold, bool Italic);

    std::unique_ptr<TwzPDFDocument> FDoc;
    QString FDocTitle;
    QString FAuthor;
    bool FNeedProcessXObjects = false;
    int FXObjectCounter = 0;
    // The document's header names every font and picture before the first
    // page, so the objects are read twice. The first read keeps only the
    // pictures, in stored order: the pages go out in that order when their
    // boxes are read a page at a time, and otherwise a reference's Tag is
    // its picture.
    std::vector<TPDFPictureObject> FPictures;
    size_t FNextPicture = 0;
    // The font of the last label, looked up again for most labels.
    QString FLastFont;
    bool FLastFontBold = false;
    bool FLastFontItalic = false;
    QString FLastFontName;
    int FPDFPageWidth = 0;
    int FPDFPageHeight = 0;
    std::optional<TPdfPaperPlacement> FPlacement;
    QDateTime FCreationDate;
    int FPackingWorkers = -1;
    // Streamed pages: drawn detached on a document of their own, which
    // writes its header into FStreamHeader.
    bool FStreaming = false;
    bool FStreamUnicode = false;
    QByteArray FStreamHeader;
    TPDFPageContent FStreamedPage;
};

} // namespace tabulix
