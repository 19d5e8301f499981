#pragma once

// A forward-only writer of SpreadsheetML workbooks (.xlsx): sheets one after
// another, rows and their cells left to right, merged ranges, links, names,
// cell styles and pictures. Each sheet's rows stream to a file in the
// package folder; closing the document assembles the parts and zips them.

#include "platform/data/Field.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Picture.h"
#include "wzcommon/documents/wzPackageFolder.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace tabulix {

enum TxlsxDataType { xdtNone, xdtText, xdtInlineText, xdtInt, xdtFloat, xdtBoolean, xdtDate };
enum TXlsxHorzAlignment { xhaLeft, xhaRight, xhaCenter };
enum TXlsxVertAlignment { xvaBottom, xvaTop, xvaCenter };
enum TXlsxCellBorderStyle {
    xcbsNone,
    xcbsThin,
    xcbsMedium,
    xcbsThick,
    xcbsDotted,
    xcbsDashed,
    xcbsDashDot,
    xcbsDashDotDot,
    xcbsDouble,
    xcbsHair,
    xcbsMediumDashDot,
    xcbsMediumDashDotDot,
    xcbsMediumDashed,
    xcbsSlantedDashDot
};
enum TXlsxImageAnchor { xiaAbsoluteAnchor, xiaOneCellAnchor, xiaTwoCellAnchor };

struct TXlsxSheet {
    QString Name;
    int PaperSize = 9;
    bool IsLandscape = false;
    float LeftMargin = 0;
    float RightMargin = 0;
    float TopMargin = 0;
    float BottomMargin = 0;
    int FirstDataRow = 0;
};

struct TXlsxColSetting {
    int StartIndex = 0;
    int EndIndex = 0;
    float Width = 0;
    int ActualMaxCharWidth = 0;
    bool CustomWidth = false;
};

struct TXlsxMergedRange {
    int Row1 = 0, Col1 = 0, Row2 = 0, Col2 = 0;
};

struct TXlsxDefinedRange {
    QString Name;
    QString SheetName;
    int Row1 = 0, Col1 = 0, Row2 = 0, Col2 = 0;
};

struct TXlsxFontStyle {
    QString Name;
    int Size = 0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strikeout = false;
    TColor Color = clNone;
};

struct TXlsxFillStyle {
    TColor Color = clNone;
};

struct TXlsxBorderStyle {
    TXlsxCellBorderStyle LeftStyle = xcbsNone, RightStyle = xcbsNone, TopStyle = xcbsNone, BottomStyle = xcbsNone;
    TColor LeftColor = clNone, RightColor = clNone, TopColor = clNone, BottomColor = clNone;
};

struct TxlsxNumberStyle {
    int PredefinedID = 0;
    QString Mask;
};

struct TXlsxCellAlignment {
    TXlsxHorzAlignment Horz = xhaLeft;
    TXlsxVertAlignment Vert = xvaBottom;
    int Rotation = 0;
    bool WrapText = false;
    bool operator==(const TXlsxCellAlignment &) const = default;
};

struct TXlsxStyle {
    int NumberFormatIndex = 0;
    int FontIndex = 0;
    int FillIndex = 0;
    int BorderIndex = 0;
    TXlsxCellAlignment Alignment;
};

struct TXlsxMedia {
    QString Name;
    QString FileName;
    int SheetNum = 0;
    int DrawingNum = 0;
    int Row1 = 0, Col1 = 0, Row2 = 0, Col2 = 0;
    int Width = 0, Height = 0;
    TXlsxImageAnchor Anchor = xiaOneCellAnchor;
};

struct TXlsxDrawing {
    int SheetNum = 0;
    bool IsTextBox = false;
};

// A row of cells buffered before it goes to a sheet, as the report export
// collects a page: one cell per column, from column 0 on.
struct TXlsxTableCell {
    int Index = 0;
    int StyleIndex = 0;
    QString Data;
    TxlsxDataType DataType = xdtNone;
    int Height = 0;
    QString URL;
    int ColSpan = 1;
    int RowSpan = 1;
};
using TXlsxTableCells = QList<TXlsxTableCell>;

struct TXlsxTableRow {
    int StyleIndex = 0;
    int Height = 0; // screen pixels; 0 until set
    bool CustomHeight = false;
    int Tag = 0;
    TXlsxTableCells Cells;
};
using TXlsxTableRows = QList<TXlsxTableRow>;

using TXlsxSheets = QList<TXlsxSheet>;
using TXlsxColSettings = QList<TXlsxColSetting>;
using TXlsxMergedCells = QList<TXlsxMergedRange>;
using TXlsxDefinedRanges = QList<TXlsxDefinedRange>;

class TwzXlsxDocument {
public:
    TwzXlsxDocument();
    ~TwzXlsxDocument();
    TwzXlsxDocument(const TwzXlsxDocument &) = delete;
    TwzXlsxDocument &operator=(const TwzXlsxDocument &) = delete;

    // --- properties ---------------------------------------------------------
    QString FileName;
    // The package folder; when empty WriteHeader makes a private one.
    QString TempFolder;
    QString Creator;
    QString LastModifiedBy;
    QString Company;
    const QString &AppVersion() const { return FAppVersion; }
    void setAppVersion(const QString &value);
    bool UseSharedStrings = false;
    bool UseMemoryStream = true;
    int MemoryStreamFlushSize = 16384;
    bool UseRawData = false;
    bool AutoFilterAll = false;
    int RowBufferSize = 16384;
    // The application title written as the extended property Application.
    QString ApplicationTitle = QStringLiteral("Tabulix");
    // The hash by which shared texts (their UTF-8) are found again; null
    // takes qHash. Any function gives the same workbook: a text whose hash
    // matches is compared with the kept text before it is taken.
    quint64 (*SharedStringHash)(QByteArrayView Utf8) = nullptr;
    // The most distinct texts the shared strings hold; a new text beyond
    // them goes into its cell inline. The index of shared texts takes
    // about 12 bytes a text, so this bounds the memory of any workbook.
    qint64 SharedStringLimit = 1 << 18;

    const TXlsxDefinedRanges &DefinedRages() const { return FDefinedRanges; }
    TXlsxSheets &Sheets() { return FSheets; }
    int Col() const { return FCol; }
    int Row() const { return FRow; }

    // --- writing ------------------------------------------------------------
    void WriteHeader();
    void AddSheet(const QString &SheetName, int PaperSize, bool IsLandscape, float LeftMargin, float RightMargin,
                  float TopMargin, float BottomMargin);
    void AddColSetting(const TXlsxColSetting &ColSetting);
    int AddRow(int Height, bool CustomHeight);
    int AddColData(const QString &DataVal, TxlsxDataType DataType, int StyleIndex = 0, int RowHeight = 0,
                   const QString &URL = QString());
    // The range's index in the sheet, or -1 when it overlaps a range
    // recorded before (nothing is recorded then).
    int AddMergedCell(int Row1, int Col1, int Row2, int Col2);
    void AddRange(const QString &RangeName, const QString &SheetName, int Row1, int Col1, int Row2, int Col2);
    void WriteFooter();

    // --- styles -------------------------------------------------------------
    static TXlsxFontStyle DefaultFontStyle();
    static TXlsxFillStyle DefaultFillStyle();
    static TXlsxBorderStyle DefaultBorderStyle();
    static TxlsxNumberStyle DefaultNumberStyle();
    static bool SameFontStyle(const TXlsxFontStyle &FontStyle1, const TXlsxFontStyle &FontStyle2);
    static bool SameFillStyle(const TXlsxFillStyle &FillStyle1, const TXlsxFillStyle &FillStyle2);
    static bool SameBorderStyle(const TXlsxBorderStyle &BorderStyle1, const TXlsxBorderStyle &BorderStyle2);
    static bool SameNumberStyle(const TxlsxNumberStyle &NumberStyle1, const TxlsxNumberStyle &NumberStyle2);

    int AddStyle(bool UseFont, bool UseFill, bool UseBorder, bool UseNumberFormat, const TXlsxFontStyle &FontStyle,
                 const TXlsxFillStyle &FillStyle, const TXlsxBorderStyle &BorderStyle,
                 const TxlsxNumberStyle &NumberStyle, const TXlsxCellAlignment &Alignment);
    TXlsxBorderStyle GetBorderStyle(int StyleIndex) const;
    TXlsxFillStyle GetFillStyle(int StyleIndex) const;
    int ChangeBorderStyle(int StyleIndex, const TXlsxBorderStyle &NewStyle);
    int ChangeFillStyle(int StyleIndex, const TXlsxFillStyle &NewStyle);

    // --- pictures -----------------------------------------------------------
    // Anchors the picture at the 0-based cell of the current sheet; a size of
    // 0 x 0 takes the picture's own. -1 for a missing or empty picture.
    int AddImage(const TPicture *g, int Col, int Row, int ImageWidth, int ImageHeight);
    const QList<TXlsxMedia> &Media() const { return FMedia; }

    // Screen resolution used for picture sizes; 96 unless set.
    int PixelsPerInch = 96;

private:
    QString packagePath(const QString &relative) const;
    void requireHeader() const;
    void requireSheet() const;
    void closeSheet();
    void flushRow();
    void writeRowMarkup(const QByteArray &markup);
    void flushMemoryBuffer();
    QString prepareCellText(const QString &text) const;
    // The index of the cell value's text; -1 when the text is new and the
    // shared strings are full.
    qint64 sharedStringIndex(const QString &value);
    void writeSheetPart(int sheetNum, const QString &drawingRelId);
    QString writeSheetRels(int sheetNum);
    void writeStyles();
    void writeWorkbook();
    void writeDrawings();
    void writeWorkbookRels();
    void writeAppProperties();
    void writeContentTypes();
    void writeSharedStrings();
    void writeCoreProperties();
    void writePart(const QString &relative, const QByteArray &markup);
    // Writes the part's start and opens it for the rest.
    void openPartToAppend(const QString &relative, const QByteArray &head, QFile &file);

    QString FAppVersion = QStringLiteral("1.0");
    TPackageFolder FPackage;
    bool FHeaderWritten = false;
    QDateTime FCreated;
    QDateTime FModified;

    int FSheetNum = 0;
    bool FSheetOpen = false;
    int FRow = -1;
    int FCol = -1;
    int FMinRow = -1, FMaxRow = -1, FMinCol = -1, FMaxCol = -1;
    int FSheetMaxCol = -1; // last column written on the open sheet

    // the current row
    bool FRowStarted = false;
    int FRowHeight = 1;
    int FRowMaxHeight = 1;
    bool FRowCustomHeight = false;
    QByteArray FRowData;
    QByteArray FRowMarkup; // a finished row, without the memory buffer

    std::unique_ptr<QFile> FRowFile;
    QByteArray FMemoryBuffer;
    bool FUseBuffer = false;

    TXlsxSheets FSheets;
    TXlsxColSettings FColSettings;
    // The merged ranges of the open sheet. A range above the rows written
    // so far goes to a file of records as the rows pass it (FMergedRetired
    // ranges, reaching down to row FMergedRetiredBottom at most); the others
    // stay in FMergedCells, indexed by the bands of rows they touch, the
    // first being range number FMergedRetired.
    void retireMergedCells(int Row);
    bool overlapsRetiredMergedCell(int Row1, int Col1, int Row2, int Col2);
    void writeMergedCells(QFile &out);
    QString mergedFilePath() const;
    TXlsxMergedCells FMergedCells;
    QHash<int, QList<int>> FMergedIndex;
    std::unique_ptr<QFile> FMergedFile;
    qint64 FMergedRetired = 0;
    int FMergedRetiredBottom = -1;
    // The links of the open sheet, as records of their cell reference and
    // their target in a file of the package folder (FLinkCount of them).
    void addHyperlink(QByteArrayView Ref, const QString &URL);
    void readHyperlinks(
        const std::function<void(qint64 Number, const QByteArray &Ref, const QByteArray &Target)> &Visit);
    std::unique_ptr<QFile> FLinkFile;
    qint64 FLinkCount = 0;
    TXlsxDefinedRanges FDefinedRanges;
    // The shared strings: their markup goes to a file in the package folder
    // as they come, and only a table of their indexes stays in memory.
    class TSharedStrings;
    std::unique_ptr<TSharedStrings> FSharedStrings;
    QByteArray FSharedText; // the text looked up, kept for its room
    qint64 FSharedStringCount = 0;

    QList<TXlsxFontStyle> FFonts;
    QList<TXlsxFillStyle> FFills;
    QList<TXlsxBorderStyle> FBorders;
    QList<TxlsxNumberStyle> FNumberStyles;
    QList<TXlsxStyle> FStyles;
    QList<TXlsxMedia> FMedia;
    QList<TXlsxDrawing> FDrawings;
};

// --- free functions ---------------------------------------------------------
bool IsValidXlsxSheetName(const QString &Name);
bool IsValidXlsxRangeName(const QString &Name);
int PaperSizeFromName(const QString &PaperName);
TXlsxHorzAlignment AlignmentToXlsxHorzAlignment(TAlignment Alignment);
float XlsxColWidthFromPixels(int Pixels);
TXlsxColSetting MakeXlsxColSetting(int StartIndex, int EndIndex, int Width, int ActualMaxCharWidth, bool CustomWidth);
TXlsxFontStyle MakeXlsxFontStyle(const QString &Name, int Size, bool Bold, bool Italic, bool Underline, bool Strikeout,
                                 TColor Color);
TXlsxFillStyle MakeXlsxFillStyle(TColor Color);
TXlsxBorderStyle MakeXlsxBorderStyle(TXlsxCellBorderStyle LeftStyle, TXlsxCellBorderStyle RightStyle,
                                     TXlsxCellBorderStyle TopStyle, TXlsxCellBorderStyle BottomStyle, TColor LeftColor,
                                     TColor RightColor, TColor TopColor, TColor BottomColor);
TxlsxNumberStyle MakeXlsxNumberStyle(int PredefinedID, const QString &Mask);
TXlsxCellAlignment MakeXlsxCellAlignment(TXlsxHorzAlignment Horz, TXlsxVertAlignment Vert, int Rotation,
                                         bool WrapText);

// Column name of a 1-based column (A, Z, AA, XFD); empty outside 1..16384.
QString XlsxColumnName(int Col);
// "C5" or "$C$5" for a 0-based row and column.
QString XlsxCellRef(int Row, int Col, bool Absolute = false);
// "A1:C5" (corners ordered; one cell without "$"); empty when out of range.
QString XlsxRangeRef(int Row1, int Col1, int Row2, int Col2, bool Absolute);

} // namespace tabulix
