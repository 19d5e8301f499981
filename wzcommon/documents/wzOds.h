#pragma once

// A forward-only writer of OpenDocument spreadsheets (.ods): sheets one
// after another, their column settings, rows and their cells left to right,
// cell styles and pictures. Sheet markup streams to a file in the package
// folder, so large sheets need little memory; WriteFooter writes the other
// package parts and zips the folder into the target file.

#include "platform/graphics/Colors.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/DateTime.h"
#include "wzcommon/documents/wzPackageFolder.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <memory>

namespace tabulix {

enum TOdsDataType { odtNone, odtText, odtInt, odtFloat, odtBoolean, odtDate, odtDateTime, odtTime, odtImage };
enum TOdsHorzAlignment { ohaLeft, ohaRight, ohaCenter };
enum TOdsVertAlignment { ovaBottom, ovaTop, ovaCenter };
enum TOdsBorderStyle { ocbsNone, ocbsSolid, ocbsDashed, ocbsDotted, ocbsDouble };
enum TOdsBorderWidth { ocbwThin, ocbwMedium, ocbwThick };

struct TOdsSheet {
    QString Name;
    int PaperSize = 9;
    bool IsLandscape = false;
    float LeftMargin = 0;
    float RightMargin = 0;
    float TopMargin = 0;
    float BottomMargin = 0;
    int RowCount = 0; // set when the sheet is closed
    int ColCount = 0;
    // The 0-based header row the auto filter covers; 0 for none.
    int FirstDataRow = 0;
};

struct TOdsDefinedRange {
    QString Name;
    QString SheetName;
    int Row1 = 0, Col1 = 0, Row2 = 0, Col2 = 0;
};

struct TOdsColSetting {
    float WidthInInches = 0;
};

struct TOdsRowSetting {
    float HeightInInches = 0;
};

struct TOdsCol {
    int SheetIndex = 0; // 1-based
    int ColSettingIndex = 0;
    TOdsDataType DataType = odtNone;
    int StyleIndex = -1;
};

struct TOdsRow {
    int r = -1;
    int SpanStartIndex = -1;
    int SpanEndIndex = -1;
    float HeightInInches = 0;
    float MaxHeightInInches = 0;
    bool CustomHeight = false;
    QByteArray Data; // the row's cell markup
    int StyleIndex = 0;
};

struct TOdsHyperlink {
    QString Ref;
    QString URL;
};

struct TOdsFontFace {
    QString Name;
    QString Generic;
    QString Pitch;
};

struct TOdsFontStyle {
    QString Name;
    int Size = 0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strikeout = false;
    TColor Color = clNone;
};

struct TOdsFillStyle {
    TColor Color = clNone;
};

struct TOdsCellAlignment {
    TOdsHorzAlignment Horz = ohaLeft;
    TOdsVertAlignment Vert = ovaBottom;
    int Rotation = 0;
    bool WrapText = false;
    bool operator==(const TOdsCellAlignment &) const = default;
};

struct TOdsBorder {
    TOdsBorderWidth Width = ocbwThin;
    TColor Color = clNone;
    TOdsBorderStyle Style = ocbsNone;
};

struct TOdsCellBorderStyle {
    TOdsBorder LeftStyle, RightStyle, TopStyle, BottomStyle;
};

struct TOdsNumberStyle {
    TOdsDataType DataType = odtFloat;
    QString Mask;
};

struct TOdsStyle {
    QString Name;
    int NumberFormatIndex = -1;
    int FontIndex = -1;
    int FillIndex = -1;
    int BorderIndex = -1;
    TOdsCellAlignment Alignment;
};

struct TOdsMergedRange {
    int Row1 = 0, Col1 = 0, Row2 = 0, Col2 = 0;
};

struct TOdsImage {
    QString FileName; // inside the Pictures folder
    QString ImageType; // "emf", "jpg", "gif" or "png"
    float x = 0, y = 0, Width = 0, Height = 0; // inches
};

using TOdsSheets = QList<TOdsSheet>;
using TOdsDefinedRanges = QList<TOdsDefinedRange>;
using TOdsColSettings = QList<TOdsColSetting>;
using TOdsRowSettings = QList<TOdsRowSetting>;
using TOdsCols = QList<TOdsCol>;
using TOdsHyperlinks = QList<TOdsHyperlink>;
using TOdsFontFaces = QList<TOdsFontFace>;
using TOdsFontStyles = QList<TOdsFontStyle>;
using TOdsFillStyles = QList<TOdsFillStyle>;
using TOdsCellBorderStyles = QList<TOdsCellBorderStyle>;
using TOdsNumberStyles = QList<TOdsNumberStyle>;
using TOdsStyles = QList<TOdsStyle>;
using TOdsMergedCells = QList<TOdsMergedRange>;
using TOdsImages = QList<TOdsImage>;

class TwzOdsDocument {
public:
    TwzOdsDocument();
    // Removes the package folder when the writer made it.
    ~TwzOdsDocument();
    TwzOdsDocument(const TwzOdsDocument &) = delete;
    TwzOdsDocument &operator=(const TwzOdsDocument &) = delete;

    // --- properties ---------------------------------------------------------
    QString FileName;
    // The package folder; when empty WriteHeader makes a private one.
    QString TempFolder;
    QString Creator;
    QString LastModifiedBy;
    QString Company; // kept, not written
    const QString &AppVersion() const { return FAppVersion; }
    void setAppVersion(const QString &value);
    bool UseMemoryStream = true;
    int MemoryStreamFlushSize = 16384;
    bool UseRawData = false;
    bool AutoFilterAll = false;
    int RowBufferSize = 16384; // kept, no effect
    // The generator written into the meta part, before AppVersion.
    QString ApplicationTitle = QStringLiteral("Tabulix");
    // Screen resolution for picture sizes.
    int PixelsPerInch = 96;

    const TOdsDefinedRanges &DefinedRages() const { return FDefinedRanges; }
    TOdsSheets &Sheets() { return FSheets; }
    int Col() const { return FCol; }
    int Row() const { return FRow; }
    const TOdsImages &Images() const { return FImages; }
    const TOdsMergedCells &MergedCells() const { return FMergedCells; }
    const TOdsHyperlinks &Hyperlinks() const { return FHyperlinks; }
    // The package folder, once WriteHeader has made or opened it.
    const QString &PackageFolder() const { return FPackage.path(); }

    // --- styles -------------------------------------------------------------
    static TOdsFontStyle DefaultFontStyle();
    static TOdsFillStyle DefaultFillStyle();
    static TOdsCellBorderStyle DefaultBorderStyle();
    static TOdsNumberStyle DefaultNumberStyle();
    static bool SameFontStyle(const TOdsFontStyle &FontStyle1, const TOdsFontStyle &FontStyle2);
    static bool SameFillStyle(const TOdsFillStyle &FillStyle1, const TOdsFillStyle &FillStyle2);
    static bool SameBorder(const TOdsBorder &Border1, const TOdsBorder &Border2);
    static bool SameCellBorderStyle(const TOdsCellBorderStyle &BorderStyle1, const TOdsCellBorderStyle &BorderStyle2);
    static bool SameNumberStyle(const TOdsNumberStyle &NumberStyle1, const TOdsNumberStyle &NumberStyle2);

    // The 0-based index of a cell style; the document names it "ce" + index + 1.
    int AddStyle(bool UseFont, bool UseFill, bool UseBorder, bool UseNumberFormat, const TOdsFontStyle &FontStyle,
                 const TOdsFillStyle &FillStyle, const TOdsCellBorderStyle &BorderStyle,
                 const TOdsNumberStyle &NumberStyle, const TOdsCellAlignment &Alignment);

    // --- writing ------------------------------------------------------------
    void WriteHeader();
    void AddSheet(const QString &SheetName, int PaperSize, bool IsLandscape, float LeftMargin, float RightMargin,
                  float TopMargin, float BottomMargin);
    void AddColSetting(float WidthInInches, TOdsDataType DataType, const QString &Mask);
    void WriteSheetCols();
    int AddRow(float HeightInInches, bool CustomHeight);
    // The 0-based column of the written cell.
    int AddColData(const QString &DataVal, TOdsDataType DataType, int StyleIndex = -1, int RowHeight = 0,
                   const QString &URL = QString(), int ImageIndex = -1);
    // Saves the picture into the package once per name; -1 for a missing or
    // empty picture. A size of 0 x 0 takes the picture's own.
    int AddImage(const TPicture *g, const QString &ImgName, int ImageWidth, int ImageHeight);
    void AddMergedCell(int Row1, int Col1, int Row2, int Col2);
    void AddRange(const QString &RangeName, const QString &SheetName, int Row1, int Col1, int Row2, int Col2);
    void WriteFooter();

private:
    QString packagePath(const QString &relative) const;
    void requireHeader() const;
    void requireSheet() const;
    void closeRow();
    void closeSheet();
    void writeContent(const QByteArray &markup);
    void flushMemoryBuffer();
    int rowHeightIndex(float height);

    // package parts (wzOdsPackage.cpp)
    void collectFontFaces();
    QByteArray fontFaceDecls() const;
    QByteArray cellStyleMarkup(int index) const;
    void writePart(const QString &relative, const QByteArray &markup);
    void writeStyles();
    void writeManifestRdf();
    void writeSettings();
    void writeManifest();
    void writeContentPart();
    void writeMeta();

    QString FAppVersion = QStringLiteral("1.0");
    TPackageFolder FPackage;
    bool FHeaderWritten = false;
    bool FFooterWritten = false;
    TDateTime FCreated = 0;
    TDateTime FModified = 0;

    std::unique_ptr<QFile> FContentFile;
    QByteArray FMemoryBuffer;

    int FSheetNum = 0;
    bool FSheetOpen = false;
    int FMinRow = -1, FMaxRow = -1, FMinCol = -1, FMaxCol = -1;
    int FRow = -1;
    int FCol = -1;
    bool FRowOpen = false;
    TOdsRow FCurrentRow;

    TOdsSheets FSheets;
    TOdsCols FCols;
    TOdsDefinedRanges FDefinedRanges;
    TOdsHyperlinks FHyperlinks;
    TOdsColSettings FColSettings;
    TOdsRowSettings FRowSettings;
    TOdsMergedCells FMergedCells;
    TOdsImages FImages;
    TOdsFontFaces FFontFaces;
    TOdsFontStyles FFonts;
    TOdsFillStyles FFills;
    TOdsCellBorderStyles FBorders;
    TOdsNumberStyles FNumberStyles;
    TOdsStyles FStyles;
};

// --- free functions ---------------------------------------------------------
TOdsFontStyle MakeOdsFontStyle(const QString &Name, int Size, bool Bold, bool Italic, bool Underline, bool Strikeout,
                               TColor Color);
TOdsFillStyle MakeOdsFillStyle(TColor Color);
TOdsBorder MakeOdsBorder(TOdsBorderWidth Width, TColor Color, TOdsBorderStyle Style);
TOdsCellBorderStyle MakeOdsCellBorderStyle(const TOdsBorder &Left, const TOdsBorder &Right, const TOdsBorder &Top,
                                           const TOdsBorder &Bottom);
TOdsNumberStyle MakeOdsNumberStyle(TOdsDataType DataType, const QString &Mask);
TOdsCellAlignment MakeOdsCellAlignment(TOdsHorzAlignment Horz, TOdsVertAlignment Vert, int Rotation, bool WrapText);
// 0 left, 1 right, 2 centre.
TOdsHorzAlignment AlignmentToOdsHorzAlignment(int Alignment);

// The date-value text of a date-time: "2023-03-15T12:00:00.000" with a time
// of day, "2023-03-15" without.
QString OdsDateTimeText(TDateTime Value);
// A length in inches with at most four decimals and a point: 1.25, 0.178.
QByteArray OdsInches(double Value);
// "A1" (relative) or "$A$1" (absolute) for a 0-based row and column.
QString OdsCellAddress(int Row, int Col, bool Absolute);

} // namespace tabulix
