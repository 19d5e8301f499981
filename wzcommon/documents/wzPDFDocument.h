#pragma once

// Writes a PDF 1.2 file object by object, page by page, straight into an
// output stream. Only the open page's content and one picture's pixel data
// are held in memory; everything else goes out as soon as it is complete.
//
// Calling order: register fonts and links, WriteHeader, AddXObject (never
// while a page is open), per page WritePageHeader / content / WritePageFooter,
// WriteFooter. Breaking it raises EInvalidOperation, since the object
// numbers handed out would clash.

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
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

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

struct TPDFObject {
    int ObjectNo = 0;
    qint64 StartPos = 0;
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
    // Unicode mode: the font files that draw the text, with the glyphs
    // used; made when the font is first drawn.
    std::shared_ptr<TwzPdfFontSet> Faces;
};

struct TPDFHyperlink {
    QString Hyperlink;
    TRectF R;
    int PageNum = 0;
};

// The warning that a document shows characters as boxes: "The fonts of
// this machine have no glyph for ...".
QString MissingGlyphsWarning(const QStringList &Characters);

class TwzPDFDocument {
public:
    explicit TwzPDFDocument(QIODevice *AStream);
    ~TwzPDFDocument();
    TwzPDFDocument(const TwzPDFDocument &) = delete;
    TwzPDFDocument &operator=(const TwzPDFDocument &) = delete;

    // --- registration (before the first image or page) ---------------------
    static QString PDFFontName(const QString &FontName, bool Bold, bool Italic);
    static QString PDFFontName(const QString &FontName, TFontStyles FontStyle);
    QString CheckAddFont(const QString &AName, bool ABold, bool AItalic);
    QString CheckAddFont(const TFont &AFont);
    void AddFont(const QString &AName, const QString &APDFName, const QString &AInternalName, bool ABold,
                 bool AItalic);
    QString PDFFontInternalName(const QString &FontName, TFontStyles FontStyle, int FontSize,
                                TColor FontColor) const;
    QString CheckAddHyperlink(const QString &AHyperlink, const TRectF &AR, int APageNum);
    void AddHyperlink(const QString &AHyperlink, const TRectF &AR, int APageNum);

    // --- file structure -----------------------------------------------------
    void WriteHeader(bool ACompress, bool AUnicode, int APageHeight, int APageWidth, float APageMarginLeft,
                     float APageMarginTop, float APageMarginRight, float APageMarginBottom,
                     const QString &AInfoAuthor, const QString &AInfoProducer, const QString &AInfoCreator,
                     const QString &AInfoTitle);
    void AddXObject(int ObjCounter, int ACol, int ARow, const TPicture &G);
    void WritePageHeader();
    void WritePageFooter();
    void WriteFooter();

    TPDFPages &Pages() { return FPages; }
    const TPDFXObjects &XObjects() const { return FXObjects; }
    const QList<TPDFFont> &Fonts() const { return FFonts; }
    bool PageOpened() const { return FPageOpened; }
    // The characters (or clusters) no font could draw so far, each once:
    // they are drawn as boxes and kept in the text layer.
    QStringList MissingCharacters() const;

    // --- page content (an open page is required) ---------------------------
    void Stream_WriteLine(const QByteArray &Text);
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
    void writeRaw(const QByteArray &bytes);
    void BeginObject(int number);
    void EndObject();
    void WriteStreamData(const QByteArray &data, bool isCMap, bool neverCompress);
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

    QIODevice *FStream;
    qint64 FStreamPos = 0;
    const QByteArray FLineTerminator = QByteArrayLiteral("\r\n");
    const int FFontStartingObjectNo = 4;
    const int FPagesObjectNo = 3;
    int FReservedObjectNumbersCount = 1;
    QList<TPDFObject> FObjects;
    int FHighestObjectNo = 2;
    QList<TPDFFont> FFonts;
    QList<TPDFHyperlink> FHyperlinks;
    // The indexes into FHyperlinks of each page's links, in the order added:
    // a page looks up its own links, not every link of the document.
    QHash<int, QList<qsizetype>> FHyperlinksByPage;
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
    class Deflater;
    std::unique_ptr<Deflater> FDeflater;
};

} // namespace tabulix
