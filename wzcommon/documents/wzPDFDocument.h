#pragma once

// Writes a PDF 1.2 file object by object, page by page, straight into an
// output stream. Only the open page's content, the contents of the few pages
// still being packed on worker threads and one picture's pixel data are held
// in memory; everything else goes out as soon as it is complete.
//
// Calling order: register fonts and links, WriteHeader, AddXObject (never
// while a page is open), per page WritePageHeader / content / WritePageFooter,
// WriteFooter. Breaking it raises EInvalidOperation, since the object
// numbers handed out would clash. Links may also be added while pages are
// written, for the open page or a later one: they go out with their page,
// so a long document need not hold all of its links.

#include "platform/data/Field.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Picture.h"
#include "wzcommon/documents/wzPdfFonts.h"
#include "wzcommon/documents/wzPdfWriter.h"
#include "wzcommon/foundation/wzTypes.h"

#include <QBuffer>
#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <deque>
#include <future>
#include <initializer_list>
#include <memory>
#include <vector>

class QFontMetricsF;

namespace tabulix {

struct TRectF {
    float Left = 0;
    float Top = 0;
    float Right = 0;
    float Bottom = 0;
    bool operator==(const TRectF &) const = default;
};

struct TPDFPage {
    int ObjectNo = 0;
    int Resources = 0;
    int Contents = 0;
    qint64 StartPos = 0;
    qint64 Length = 0;
    int XObjectStartIndex = -1;
    int XObjectEndIndex = -1;
};
using TPDFPages = QList<TPDFPage>;

struct TPDFHyperlink {
    QString Hyperlink;
    TRectF R;
    int PageNum = 0;
};

// A page's content made apart from the document that writes it (see
// BeginDetachedPage), with the pictures it draws and its links.
struct TPDFPageContent {
    QByteArray Content;
    int XObjectStartIndex = -1;
    int XObjectEndIndex = -1;
    QList<TPDFHyperlink> Links;
};

struct TPDFXObject {
    int ObjectNo = 0;
    QString InternalName;
    int Col = 0;
    int Row = 0;
    int Width = 0;
    int Height = 0;
};
using TPDFXObjects = QList<TPDFXObject>;

struct TPDFFont {
    QString Name;
    QString PDFName;
    QString InternalName;
    bool Bold = false;
    bool Italic = false;
    // Characters per font-size unit of width (PDFTextLenCoef), set when the
    // font is added.
    float LenCoef = 0;
    // Unicode mode: the font files that draw the text, with the glyphs
    // used; made when the font is first drawn.
    std::shared_ptr<TwzPdfFontSet> Faces;
};

class TwzPdfStreamPacker;
// The warning that a document shows characters as boxes: "The fonts of
// this machine have no glyph for ...".
QString MissingGlyphsWarning(const QStringList &Characters);

class TwzPDFDocument {
public:
    explicit TwzPDFDocument(QIODevice *AStream);
    ~TwzPDFDocument();
    TwzPDFDocument(const TwzPDFDocument &) = delete;
    TwzPDFDocument &operator=(const TwzPDFDocument &) = delete;

    // --- registration (before the first image or page; links also later,
    // see above) -------------------------------------------------------------
    static QString PDFFontName(const QString &FontName, bool Bold, bool Italic);
    static QString PDFFontName(const QString &FontName, TFontStyles FontStyle);
    QString CheckAddFont(const QString &AName, bool ABold, bool AItalic);
    QString CheckAddFont(const TFont &AFont);
    void AddFont(const QString &AName, const QString &APDFName, const QString &AInternalName, bool ABold, bool AItalic);
    QString PDFFontInternalName(const QString &FontName, TFontStyles FontStyle, int FontSize, TColor FontColor) const;
    QString CheckAddHyperlink(const QString &AHyperlink, const TRectF &AR, int APageNum);
    void AddHyperlink(const QString &AHyperlink, const TRectF &AR, int APageNum);

    // --- file structure -----------------------------------------------------
    void WriteHeader(bool ACompress, bool AUnicode, int APageHeight, int APageWidth, float APageMarginLeft,
                     float APageMarginTop, float APageMarginRight, float APageMarginBottom, const QString &AInfoAuthor,
                     const QString &AInfoProducer, const QString &AInfoCreator, const QString &AInfoTitle);
    void AddXObject(int ObjCounter, int ACol, int ARow, const TPicture &G);
    // The name of the picture AddXObject gets with ObjCounter.
    static QString XObjectInternalName(int ObjCounter);
    // A page's content is packed on worker threads while the next pages are
    // drawn; its objects go out in order once it is packed, and all of them
    // before any other object.
    void WritePageHeader();
    void WritePageFooter();
    void WriteFooter();
    // The time the document says it was made; none (the default) for now.
    void SetCreationDate(const QDateTime &value) { FCreationDate = value; }
    // Threads that pack page contents beside the one that draws them: -1
    // (the default) for as many as the cores allow, 0 to pack on the
    // drawing thread. Set before the first page.
    void SetPackingWorkers(int value) { FPackingWorkers = value; }

    // --- pages drawn apart from the document --------------------------------
    // A page whose content is kept instead of written: its fonts may still
    // be registered while it is open (no page of the document's own is
    // written). The links added while it is open are its own and come back
    // with its content, so a document drawing many such pages holds none of
    // their links. Content operators and text boxes draw on it.
    void BeginDetachedPage();
    TPDFPageContent EndDetachedPage();
    // A detached page's content packed as this document packs page contents
    // (deflated when compressing); safe on any thread.
    static QByteArray PackPageContent(const QByteArray &Content, bool Compress);
    // Writes a page whose content another document drew (with the same
    // fonts and pictures, registered in the same order) and which was
    // packed with PackPageContent: the same bytes WritePageHeader, the
    // drawing (adding the page's Links) and WritePageFooter give.
    void WritePreparedPage(const TPDFPageContent &Page, const QByteArray &Packed);
    // The open page draws picture Index (of XObjects()).
    void NotePageXObject(int Index);
    const QList<TPDFHyperlink> &Hyperlinks() const { return FHyperlinks; }

    TPDFPages &Pages() { return FPages; }
    const TPDFXObjects &XObjects() const { return FXObjects; }
    const QList<TPDFFont> &Fonts() const { return FFonts; }
    bool PageOpened() const { return FPageOpened; }
    // The characters (or clusters) no font could draw so far, each once:
    // they are drawn as boxes and kept in the text layer.
    QStringList MissingCharacters() const;

    // --- page content (an open page is required) ---------------------------
    void Stream_WriteLine(const QByteArray &Text);
    void Stream_WriteLine(const char *Text);
    void Stream_SetFillColor(TColor Value);
    void Stream_SetStrokeColor(TColor Value);
    void Stream_SetLineWidth(float Value);
    void Stream_MoveTo(float x, float y);
    void Stream_LineTo(float x, float y);
    void Stream_Rectangle(float x, float y, float w, float h);
    void Stream_SetTextMatrix(float Angle, float x, float y);
    void Stream_SetImageBox(float x, float y, float w, float h);

    // Characters per font-size unit of width, to estimate what fits a line.
    static float PDFTextLenCoef(const QString &FontName, bool Bold, bool Italic);
    static QByteArray EscapeText(const QByteArray &s);

    // Wraps, aligns, clips and writes Text in R. With CalcOnly only R is
    // updated (no page needed). Lines beyond the page's last line go to
    // RemainingText; an empty Text draws RemainingText instead.
    void WriteTextBox(const QString &Text, bool CalcOnly, const QString &PDFFontInternalName, int FontSize,
                      TColor FontColor, TAlignment AAlignment, TTextLayout AVertAlignment, bool AWordWrap,
                      bool AClipRect, const TRectF &ClipRect, TRectF &R, TStringArray &RemainingText);
    void WriteWatermark(const QString &AText, TWatermarkType AType, TColor AColor);

    // Number and colour texts of the content stream.
    static QByteArray FormatPDFNumber(double Value);
    static QByteArray ColorToPDFText(TColor Value);
    static QByteArray Num2(double Value); // "%.2f" with a point

private:
    int nextObjectNo() const;
    int reservedTop() const { return 2 + FReservedObjectNumbersCount; }
    void requireRegistrationOpen() const;
    void requireHeader() const;
    void requirePage() const;

    void writeLine(const QByteArray &line);
    // A content line of the open page made of Parts, written as they are
    // without joining them first.
    void writeContentLine(std::initializer_list<QByteArrayView> Parts);
    // "/<name> <size> Tf", kept for the font and size selected last.
    const QByteArray &selectFontLine(const QString &InternalName, int FontSize);
    void writeRaw(const QByteArray &bytes);
    void BeginObject(int number);
    void EndObject();
    void WriteStreamData(const QByteArray &data, bool isCMap, bool neverCompress);
    // A stream's dictionary end and data, packed already; length1 is the
    // unpacked length a font file states (-1 for none).
    void WritePackedStream(const QByteArray &packed, qint64 length1, bool deflated);

    // Pages: the numbers of a new page, its content buffer, and the queue of
    // pages whose content is being packed.
    TPDFPage ReservePage();
    void OpenContent();
    QByteArray CloseContent();
    // The page's dictionary; it lists links firstLink.. (links of them)
    // beside those registered before the first page.
    QByteArray PageObjectLines(const TPDFPage &page, int pageNum, int firstLink, int links) const;
    static QByteArray AnnotationLines(const TPDFHyperlink &h);
    // The pages written or being written, the open one not counted.
    int endedPages() const;
    QByteArray ResourceLines(const TPDFPage &page) const;
    void QueuePage(qsizetype index, std::future<QByteArray> packed);
    void EmitFirstPendingPage();
    void EmitPendingPages();
    TwzPdfStreamPacker &Packer();
    static std::future<QByteArray> readyFuture(const QByteArray &Bytes);
    void WriteImageObject(const TPDFXObject &x, const TPicture &G);
    void WriteFonts();
    void WriteEmbeddedFace(TwzPdfFontFace &face, int systemInfo);
    void WriteToUnicodeCMap(const TwzPdfFontFace &face, const QByteArray &name);
    TwzPdfFontSet &facesOf(TPDFFont &font);
    // The width of a line as drawn, in points.
    double measureLine(TPDFFont &font, int fontSize, const QString &line);
    // Cuts the lines of a wrapped text box again where one is wider than
    // the room.
    void fitLinesToWidth(TPDFFont &font, int fontSize, double room, QStringList &lines);
    // A line in Unicode mode: glyph runs with a font switch where the face
    // changes; face is the face selected so far in the text object.
    void writeGlyphLine(TPDFFont &font, int fontSize, const QString &line, int &face);
    void WriteAnnotations();
    void WriteXRef();
    void WriteTrailer(qint64 xrefPos);

    TPDFFont &fontByInternalName(const QString &name);
    const QFontMetricsF &measureMetrics(const TPDFFont &font, int fontSize);
    // The width of a line drawn in a base font with "Tj": every glyph at
    // its own advance, unkerned, as a viewer places them; -1 when the line
    // holds a character outside the Basic Multilingual Plane.
    double measureBaseLine(const TPDFFont &font, int fontSize, const QString &line);

    QIODevice *FStream;
    qint64 FStreamPos = 0;
    const QByteArray FLineTerminator = QByteArrayLiteral("\r\n");
    const int FFontStartingObjectNo = 4;
    const int FPagesObjectNo = 3;
    int FReservedObjectNumbersCount = 1;
    // Where each object starts, by its number less one (-1 until written).
    std::vector<qint64> FObjectOffsets;
    qint64 FObjectsWritten = 0;
    int FHighestObjectNo = 2;
    QList<TPDFFont> FFonts;
    QList<TPDFHyperlink> FHyperlinks;
    // The indexes into FHyperlinks of each page's links, in the order added:
    // a page looks up its own links, not every link of the document.
    QHash<int, QList<qsizetype>> FHyperlinksByPage;
    // Links added after the first page, by page, until their page is
    // written.
    QHash<int, QList<TPDFHyperlink>> FPageLinks;
    TPDFPages FPages;
    TPDFXObjects FXObjects;
    QByteArray FPDFData;
    std::unique_ptr<QBuffer> FPDFStream;
    std::unique_ptr<TwzPdfWriter> FPDFWriter;
    bool FHeaderWritten = false;
    bool FStructureStarted = false; // an image or page has taken an object number
    bool FPageOpened = false;
    int FPageHeight = 0;
    int FPageWidth = 0;
    float FPageMarginLeft = 0;
    float FPageMarginTop = 0;
    float FPageMarginRight = 0;
    float FPageMarginBottom = 0;
    bool FCompress = false;
    bool FUnicode = false;
    const bool FIncludeInfo = true;
    QHash<QString, std::shared_ptr<QFontMetricsF>> FMetrics;
    QString FSelectedFontName;
    int FSelectedFontSize = 0;
    QByteArray FSelectFontLine;
    // Widths of the lines measured lately, by font, size and line.
    QHash<QString, double> FLineWidths;
    // The advances of a base font's characters at a size, the first 256
    // in a table, the others as they come.
    struct TBaseAdvances {
        QString Name;
        bool Bold = false;
        bool Italic = false;
        int Size = 0;
        std::array<double, 256> Latin{};
        QHash<char16_t, double> Others;
    };
    std::vector<std::unique_ptr<TBaseAdvances>> FBaseAdvances;
    QDateTime FCreationDate;
    int FPackingWorkers = -1;
    std::unique_ptr<TwzPdfStreamPacker> FPacker;
    struct TPendingPage {
        TPDFPage Page;
        QByteArray PageObject;
        QByteArray Resources;
        int FirstLink = 0;
        int LinkCount = 0;
        QByteArrayList Links;
        std::future<QByteArray> Packed;
    };
    std::deque<TPendingPage> FPendingPages;
    // The detached page open, whose pictures are noted here.
    bool FDetached = false;
    TPDFPage FDetachedPage;
    QList<TPDFHyperlink> FDetachedLinks;
};

} // namespace tabulix
