/*
 * Builds the sheet part of a spreadsheet as XML text. Cells collect in the current row's buffer,
 * closeRow wraps that buffer in a row element, and writeContent passes it on to the content file,
 * through a memory buffer if one is in use. Styles, column widths, row heights and pictures sit in
 * shared lists; callers hold 0-based indexes into them, and the markup names are those indexes
 * plus one. The calls must follow the document: header, AddSheet, AddColSetting, WriteSheetCols,
 * then AddRow and AddColData from left to right. Starting a new row or sheet closes the one before
 * it.
 */
#include "wzcommon/documents/wzOds.h"

#include "platform/rtl/DateFormat.h"
#include "platform/rtl/DiskFloor.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumberFormat.h"
#include "wzcommon/documents/WZXml.h"
#include "wzcommon/documents/wzPartBytes.h"
#include "wzcommon/documents/wzSheetText.h"
#include "wzcommon/foundation/wzFileUtils.h"

#include <QDir>

#include <algorithm>
#include <cmath>

namespace tabulix {

namespace {

using partbytes::attr;
using partbytes::findOrAppend;
using partbytes::num;

// A picture name as a file name inside the Pictures folder: characters that
// would lead out of the folder or are not portable become "_".
QString safePictureName(const QString &name)
{
    // The length never changes, since each bad character is swapped for exactly one "_". For
    // example "a/b:c" becomes "a_b_c".
    QString out = name;
    for (QChar &c : out) {
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20 || QStringView(u"*?\"<>|").contains(c))
            c = u'_';
    }
    // Only the first dot needs replacing: ".." becomes "_.", which is no longer the parent folder,
    // and ".x" is no longer a hidden name.
    if (out.startsWith(u'.'))
        out.replace(0, 1, u'_');
    return out;
}

QString two(int v)
{
    // Pads only; a value with more than two digits passes through whole.
    return QString::number(v).rightJustified(2, u'0');
}

} // namespace

// --- free functions ---------------------------------------------------------

TOdsFontStyle MakeOdsFontStyle(const QString &Name, int Size, bool Bold, bool Italic, bool Underline, bool Strikeout,
                               TColor Color)
{
    // The braces fill the members in declaration order. Bold, Italic, Underline and Strikeout
    // share one type, so reordering them in the struct would swap them here without a compile
    // error. The other Make functions depend on member order in the same way.
    return {Name, Size, Bold, Italic, Underline, Strikeout, Color};
}

TOdsFillStyle MakeOdsFillStyle(TColor Color)
{
    return {Color};
}

TOdsBorder MakeOdsBorder(TOdsBorderWidth Width, TColor Color, TOdsBorderStyle Style)
{
    return {Width, Color, Style};
}

TOdsCellBorderStyle MakeOdsCellBorderStyle(const TOdsBorder &Left, const TOdsBorder &Right, const TOdsBorder &Top,
                                           const TOdsBorder &Bottom)
{
    return {Left, Right, Top, Bottom};
}

TOdsNumberStyle MakeOdsNumberStyle(TOdsDataType DataType, const QString &Mask)
{
    return {DataType, Mask};
}

TOdsCellAlignment MakeOdsCellAlignment(TOdsHorzAlignment Horz, TOdsVertAlignment Vert, int Rotation, bool WrapText)
{
    return {Horz, Vert, Rotation, WrapText};
}

TOdsHorzAlignment AlignmentToOdsHorzAlignment(int Alignment)
{
    // Any number other than 1 or 2, negative ones included, falls back to left.
    switch (Alignment) {
    case 1: return ohaRight;
    case 2: return ohaCenter;
    default: return ohaLeft;
    }
}

QString OdsDateTimeText(TDateTime Value)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    DecodeDateTime(Value, y, mo, d, h, mi, s, ms);
    // Four-digit years: a date value needs them.
    const QString date = QString::number(y).rightJustified(4, u'0') + u'-' + two(mo) + u'-' + two(d);
    // The time part is left out only when all four time fields are zero, so a date-time at exactly
    // midnight reads as a plain date. A single millisecond is enough to bring back the full time.
    if (h == 0 && mi == 0 && s == 0 && ms == 0)
        return date;
    return date + u'T' + two(h) + u':' + two(mi) + u':' + two(s) + u'.' + QString::number(ms).rightJustified(3, u'0');
}

QByteArray OdsInches(double Value)
{
    // Rounds to four decimals and then trims: 1.25 goes "1.2500", "1.25", and 2 goes "2.0000",
    // "2.", "2". The fixed four decimals guarantee a point, which stops the zero loop before it
    // can reach the whole part, so 10 does not shrink to 1.
    QByteArray s = QByteArray::number(std::round(Value * 10000.0) / 10000.0, 'f', 4);
    while (s.endsWith('0'))
        s.chop(1);
    if (s.endsWith('.'))
        s.chop(1);
    // A tiny negative such as -0.00001 rounds to negative zero and would otherwise be written with
    // its sign.
    if (s == "-0")
        s = "0";
    return s;
}

QString OdsCellAddress(int Row, int Col, bool Absolute)
{
    const QString dollar = Absolute ? QStringLiteral("$") : QString();
    // Both numbers are 0-based here and 1-based in the address: row 4, column 2 gives "C5", or
    // "$C$5" when absolute.
    return dollar + SheetColumnLetters(Col + 1, 16384) + dollar + QString::number(Row + 1);
}

// --- document -----------------------------------------------------------------

TwzOdsDocument::TwzOdsDocument() = default;

TwzOdsDocument::~TwzOdsDocument()
{
    // The content file is closed before an owned package folder goes.
    FContentFile.reset();
    FPackage.close();
}

void TwzOdsDocument::setAppVersion(const QString &value)
{
    FAppVersion = NormalizeAppVersion(FAppVersion, value);
}

TOdsFontStyle TwzOdsDocument::DefaultFontStyle()
{
    return {};
}

TOdsFillStyle TwzOdsDocument::DefaultFillStyle()
{
    return {};
}

TOdsCellBorderStyle TwzOdsDocument::DefaultBorderStyle()
{
    return {};
}

TOdsNumberStyle TwzOdsDocument::DefaultNumberStyle()
{
    // The member defaults apply, so the data type is odtFloat with an empty mask, not odtNone.
    return {};
}

bool TwzOdsDocument::SameFontStyle(const TOdsFontStyle &FontStyle1, const TOdsFontStyle &FontStyle2)
{
    // Font names compare without regard to case, so "Arial" and "ARIAL" count as one font. All
    // other members must match exactly.
    return FontStyle1.Name.compare(FontStyle2.Name, Qt::CaseInsensitive) == 0 && FontStyle1.Size == FontStyle2.Size
           && FontStyle1.Bold == FontStyle2.Bold && FontStyle1.Italic == FontStyle2.Italic
           && FontStyle1.Underline == FontStyle2.Underline && FontStyle1.Strikeout == FontStyle2.Strikeout
           && FontStyle1.Color == FontStyle2.Color;
}

bool TwzOdsDocument::SameFillStyle(const TOdsFillStyle &FillStyle1, const TOdsFillStyle &FillStyle2)
{
    return FillStyle1.Color == FillStyle2.Color;
}

bool TwzOdsDocument::SameBorder(const TOdsBorder &Border1, const TOdsBorder &Border2)
{
    return Border1.Width == Border2.Width && Border1.Color == Border2.Color && Border1.Style == Border2.Style;
}

bool TwzOdsDocument::SameCellBorderStyle(const TOdsCellBorderStyle &BorderStyle1,
                                         const TOdsCellBorderStyle &BorderStyle2)
{
    return SameBorder(BorderStyle1.LeftStyle, BorderStyle2.LeftStyle)
           && SameBorder(BorderStyle1.RightStyle, BorderStyle2.RightStyle)
           && SameBorder(BorderStyle1.TopStyle, BorderStyle2.TopStyle)
           && SameBorder(BorderStyle1.BottomStyle, BorderStyle2.BottomStyle);
}

bool TwzOdsDocument::SameNumberStyle(const TOdsNumberStyle &NumberStyle1, const TOdsNumberStyle &NumberStyle2)
{
    // Unlike font names, masks are case-sensitive.
    return NumberStyle1.DataType == NumberStyle2.DataType && NumberStyle1.Mask == NumberStyle2.Mask;
}

int TwzOdsDocument::AddStyle(bool UseFont, bool UseFill, bool UseBorder, bool UseNumberFormat,
                             const TOdsFontStyle &FontStyle, const TOdsFillStyle &FillStyle,
                             const TOdsCellBorderStyle &BorderStyle, const TOdsNumberStyle &NumberStyle,
                             const TOdsCellAlignment &Alignment)
{
    TOdsStyle style;
    // An unused part gets -1 and its argument is ignored. Two calls that differ only in an unused
    // part therefore end up with the same style.
    style.FontIndex = UseFont ? findOrAppend(FFonts, FontStyle, SameFontStyle) : -1;
    style.FillIndex = UseFill ? findOrAppend(FFills, FillStyle, SameFillStyle) : -1;
    style.BorderIndex = UseBorder ? findOrAppend(FBorders, BorderStyle, SameCellBorderStyle) : -1;
    style.NumberFormatIndex = UseNumberFormat ? findOrAppend(FNumberStyles, NumberStyle, SameNumberStyle) : -1;
    style.Alignment = Alignment;
    // Looks for an equal style, newest first. The parts were already reduced to indexes, so
    // comparing the numbers and the alignment is enough; Name takes no part in it. Styles are only
    // appended, so indexes handed out earlier stay valid.
    for (qsizetype i = FStyles.size() - 1; i >= 0; --i) {
        const TOdsStyle &s = FStyles.at(i);
        if (s.FontIndex == style.FontIndex && s.FillIndex == style.FillIndex && s.BorderIndex == style.BorderIndex
            && s.NumberFormatIndex == style.NumberFormatIndex && s.Alignment == style.Alignment)
            return int(i);
    }
    style.Name = QStringLiteral("ce%1").arg(FStyles.size());
    FStyles.append(style);
    return int(FStyles.size()) - 1;
}

QString TwzOdsDocument::packagePath(const QString &relative) const
{
    return FPackage.filePath(relative);
}

void TwzOdsDocument::requireHeader() const
{
    if (!FHeaderWritten)
        throw EInvalidOperation(QStringLiteral("The spreadsheet header has not been written."));
    if (FFooterWritten)
        throw EInvalidOperation(QStringLiteral("The spreadsheet has already been completed."));
}

void TwzOdsDocument::requireSheet() const
{
    // The header check runs first, so its message wins when both the header and the sheet are
    // missing.
    requireHeader();
    if (!FSheetOpen)
        throw EInvalidOperation(QStringLiteral("Rows and cells need an open sheet: call AddSheet first."));
}

void TwzOdsDocument::flushMemoryBuffer()
{
    // This exit also covers the time before the first AddSheet, when FContentFile is still null.
    if (FMemoryBuffer.isEmpty())
        return;
    if (FContentFile->write(FMemoryBuffer) != FMemoryBuffer.size())
        throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2")
                              .arg(QDir::toNativeSeparators(FContentFile->fileName()), FContentFile->errorString()));
    // Reached only after a complete write; when the write fails, the exception leaves the buffer
    // filled.
    FMemoryBuffer.clear();
}

void TwzOdsDocument::writeContent(const QByteArray &markup)
{
    if (UseMemoryStream) {
        FMemoryBuffer += markup;
        // The size is tested after the append, so a piece is never split and the buffer may pass
        // the limit. With the default of 16384, a row of 20000 bytes is flushed as soon as it is
        // added.
        if (FMemoryBuffer.size() >= MemoryStreamFlushSize)
            flushMemoryBuffer();
        return;
    }
    // UseMemoryStream is public and may be switched off midway. Markup still waiting in the buffer
    // has to go out first, or it would land after newer markup.
    flushMemoryBuffer();
    if (FContentFile->write(markup) != markup.size())
        throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2")
                              .arg(QDir::toNativeSeparators(FContentFile->fileName()), FContentFile->errorString()));
}

void TwzOdsDocument::closeRow()
{
    // Makes the call harmless when no row is open, so AddRow and closeSheet can call it without
    // checking.
    if (!FRowOpen)
        return;
    FRowOpen = false;
    if (FCurrentRow.MaxHeightInInches > FCurrentRow.HeightInInches) {
        // Kept on the record; the style chosen when the row opened stands.
        FCurrentRow.HeightInInches = FCurrentRow.MaxHeightInInches;
        FCurrentRow.CustomHeight = true;
    }
    QByteArray row;
    // The extra 64 bytes leave room for the row's opening and closing tags.
    row.reserve(FCurrentRow.Data.size() + 64);
    row += "<table:table-row table:style-name=\"ro" + num(FCurrentRow.StyleIndex + 1) + "\">";
    row += FCurrentRow.Data;
    row += "</table:table-row>";
    writeContent(row);
}

void TwzOdsDocument::closeSheet()
{
    // The last row is still held in FCurrentRow and must be written before the table's end tag.
    closeRow();
    // FSheetNum is 1-based while the list is 0-based. A sheet without rows leaves FRow and FCol at
    // -1, so both counts come out as 0.
    TOdsSheet &sheet = FSheets[FSheetNum - 1];
    sheet.RowCount = FRow + 1;
    sheet.ColCount = FCol + 1;
    writeContent("</table:table>");
    FSheetOpen = false;
}

void TwzOdsDocument::AddSheet(const QString &SheetName, int PaperSize, bool IsLandscape, float LeftMargin,
                              float RightMargin, float TopMargin, float BottomMargin)
{
    requireHeader();
    // The previous sheet must be closed before FSheetNum, FRow and FCol change, because closeSheet
    // reads all three.
    if (FSheetOpen)
        closeSheet();
    ++FSheetNum;
    FRow = -1;
    FCol = -1;
    TOdsSheet sheet;
    sheet.Name = SheetName;
    sheet.PaperSize = PaperSize;
    sheet.IsLandscape = IsLandscape;
    sheet.LeftMargin = LeftMargin;
    sheet.RightMargin = RightMargin;
    sheet.TopMargin = TopMargin;
    sheet.BottomMargin = BottomMargin;
    FSheets.append(sheet);
    // The file is created with the first sheet and stays open for the later ones, so all tables
    // follow each other in a single stream.
    if (!FContentFile) {
        const QString path = packagePath(QStringLiteral("_content.xml"));
        auto file = std::make_unique<TFlooredFile<QFile>>(TDiskFloor::ForFile(path), path);
        if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw EFOpenError(QStringLiteral("Cannot create file \"%1\". %2")
                                  .arg(QDir::toNativeSeparators(path), file->errorString()));
        // The member is set only after a successful open, so a non-null FContentFile is one that
        // was opened.
        FContentFile = std::move(file);
        // The spare 4096 bytes allow for the piece that carries the buffer past the flush size.
        if (UseMemoryStream)
            FMemoryBuffer.reserve(MemoryStreamFlushSize + 4096);
    }
    // The name is escaped for use in an attribute here, while the sheet record keeps the caller's
    // text.
    writeContent("<table:table table:name=\"" + attr(SheetName) + "\" table:style-name=\"ta1\">");
    FSheetOpen = true;
}

void TwzOdsDocument::AddColSetting(float WidthInInches, TOdsDataType DataType, const QString &Mask)
{
    requireSheet();
    TOdsCol col;
    col.SheetIndex = FSheetNum;
    // Columns of equal width share one width entry, yet each call still adds its own column
    // record. Two columns of 1.5 inches give two records with the same ColSettingIndex.
    col.ColSettingIndex = findOrAppend(FColSettings, TOdsColSetting{WidthInInches},
                                       [](const TOdsColSetting &a, const TOdsColSetting &b) {
                                           return a.WidthInInches == b.WidthInInches;
                                       });
    col.DataType = DataType;
    // Only boolean, date and time columns get a default cell style built from the mask. For other
    // types the mask is ignored and -1 makes WriteSheetCols name the "Default" style.
    switch (DataType) {
    case odtBoolean:
    case odtDate:
    case odtDateTime:
    case odtTime:
        col.StyleIndex = AddStyle(false, false, false, true, DefaultFontStyle(), DefaultFillStyle(),
                                  DefaultBorderStyle(), MakeOdsNumberStyle(DataType, Mask),
                                  MakeOdsCellAlignment(ohaLeft, ovaTop, 0, false));
        break;
    default: col.StyleIndex = -1; break;
    }
    FCols.append(col);
}

void TwzOdsDocument::WriteSheetCols()
{
    requireSheet();
    QByteArray x;
    // FCols holds the columns of all sheets, so the sheet number picks out the current ones, in
    // the order they were added. The markup is written at once: call this once per sheet, after
    // its AddColSetting calls and before its rows, since OpenDocument places columns ahead of
    // rows.
    for (const TOdsCol &c : std::as_const(FCols)) {
        if (c.SheetIndex != FSheetNum)
            continue;
        x += "<table:table-column table:style-name=\"co" + num(c.ColSettingIndex + 1)
             + "\" table:default-cell-style-name=\""
             + (c.StyleIndex >= 0 ? QByteArray("ce" + num(c.StyleIndex + 1)) : QByteArray("Default")) + "\"/>";
    }
    writeContent(x);
}

int TwzOdsDocument::rowHeightIndex(float height)
{
    // Heights are compared exactly, so values that differ only by float rounding get separate
    // entries.
    return findOrAppend(FRowSettings, TOdsRowSetting{height}, [](const TOdsRowSetting &a, const TOdsRowSetting &b) {
        return a.HeightInInches == b.HeightInInches;
    });
}

int TwzOdsDocument::AddRow(float HeightInInches, bool CustomHeight)
{
    requireSheet();
    // Writes out the previous row; this must come before FCurrentRow is reset below, which would
    // discard its cells.
    closeRow();
    ++FRow;
    FCol = -1;
    FCurrentRow.r = FRow;
    FCurrentRow.SpanStartIndex = -1;
    FCurrentRow.SpanEndIndex = -1;
    FCurrentRow.HeightInInches = HeightInInches;
    FCurrentRow.MaxHeightInInches = HeightInInches;
    FCurrentRow.CustomHeight = CustomHeight;
    FCurrentRow.Data.clear();
    // The style is fixed here, before any cell is known. A row without a custom height uses entry
    // 0, written as "ro1".
    FCurrentRow.StyleIndex = CustomHeight ? rowHeightIndex(HeightInInches) : 0;
    FRowOpen = true;
    // AddSheet resets FRow but not these limits, so they run across all sheets: with sheets of 5
    // and 3 rows, FMaxRow stays 4.
    if (FMinRow == -1)
        FMinRow = 0;
    FMaxRow = std::max(FMaxRow, FRow);
    return FRow;
}

int TwzOdsDocument::AddColData(const QString &DataVal, TOdsDataType DataType, int StyleIndex, int RowHeight,
                               const QString &URL, int ImageIndex)
{
    requireSheet();
    // A cell may be added without AddRow; it then opens a row with no height of its own.
    if (!FRowOpen)
        AddRow(0, false);
    ++FCol;
    QByteArray &c = FCurrentRow.Data;
    c += "<table:table-cell";
    if (StyleIndex >= 0)
        c += " table:style-name=\"ce" + num(StyleIndex + 1) + '"';
    // Text takes precedence: a picture index counts only when DataVal is empty.
    if (!DataVal.isEmpty()) {
        QString shown = PrepareSheetCellText(DataVal, UseRawData);
        // Stays null for odtNone and odtImage; such a cell shows its text but carries no value
        // type.
        const char *type = nullptr;
        switch (DataType) {
        case odtText: type = "string"; break;
        case odtInt:
        case odtFloat: type = "float"; break;
        case odtBoolean: type = "boolean"; break;
        case odtDate:
        case odtDateTime:
        case odtTime: type = "date"; break;
        default: break;
        }
        if (type) {
            // Values go into attributes: quotes are escaped there even where
            // the cell text keeps them.
            const QByteArray value = UseRawData ? DataVal.toUtf8() : attr(DataVal);
            c += QByteArray(" office:value-type=\"") + type + '"';
            switch (DataType) {
            case odtInt:
            // The number is not parsed or reformatted, so DataVal must already have the form
            // OpenDocument expects, with a point as the decimal separator.
            case odtFloat: c += " office:value=\"" + value + '"'; break;
            case odtBoolean: c += " office:boolean-value=\"" + value.toLower() + '"'; break;
            case odtDate:
            case odtDateTime:
            case odtTime: {
                const FormatSettings &fs = DefaultFormatSettings();
                // Dates arrive as the day number in text form, read with the default format
                // settings. With a point as separator, "45000.5" becomes the date value
                // 2023-03-15T12:00:00.000. Text that is not a number does not belong here.
                const TDateTime v = StrToFloat(DataVal, fs);
                c += " office:date-value=\"" + OdsDateTimeText(v).toLatin1() + '"';
                // Replaces the raw day number as the visible text, so the reader sees a formatted
                // date.
                shown = XmlEscape(FormatDateTime(QStringLiteral("c"), v, fs), false);
                break;
            }
            default: break;
            }
            c += QByteArray(" calcext:value-type=\"") + type + '"';
        }
        // The text is inserted without further escaping, so whatever fills "shown" has to be ready
        // as markup.
        c += "><text:p>" + shown.toUtf8() + "</text:p></table:table-cell>";
    } else if (ImageIndex < 0 || ImageIndex >= FImages.size()) {
        // An index of -1 or beyond the list gives an empty cell. It must still be written, because
        // a cell's column follows from its position in the row.
        c += "/>";
    } else {
        // The frame refers to the saved file by its name in the Pictures folder. AddImage sets
        // only the size, so x and y are 0 unless something else fills them.
        const TOdsImage &img = FImages.at(ImageIndex);
        c += "><draw:frame draw:z-index=\"0\" draw:name=\"Image " + num(ImageIndex + 1)
             + "\" draw:style-name=\"gr1\" draw:text-style-name=\"P1\" svg:width=\"" + OdsInches(img.Width)
             + "in\" svg:height=\"" + OdsInches(img.Height) + "in\" svg:x=\"" + OdsInches(img.x) + "in\" svg:y=\""
             + OdsInches(img.y) + "in\"><draw:image xlink:href=\"Pictures/" + attr(img.FileName)
             + "\" xlink:type=\"simple\" xlink:show=\"embed\" xlink:actuate=\"onLoad\" draw:mime-type=\"image/"
             + attr(img.ImageType) + "\"><text:p/></draw:image></draw:frame></table:table-cell>";
    }
    // Ref is the relative address of this cell: row 2, column 1 gives "B3".
    if (!URL.isEmpty())
        FHyperlinks.append({OdsCellAddress(FRow, FCol, false), URL});
    // Keeps the largest height asked for by any cell; closeRow compares it with the row's own
    // height.
    FCurrentRow.MaxHeightInInches = std::max(FCurrentRow.MaxHeightInInches, float(RowHeight));
    if (FMinCol == -1)
        FMinCol = 0;
    FMaxCol = std::max(FMaxCol, FCol);
    return FCol;
}

int TwzOdsDocument::AddImage(const TPicture *g, const QString &ImgName, int ImageWidth, int ImageHeight)
{
    // Tested before requireHeader, so a missing picture returns -1 even when no header has been
    // written.
    if (!g || g->isEmpty())
        return -1;
    requireHeader();
    FPackage.makeFolder(QStringLiteral("Pictures"));
    TGraphicKind format = gkPNG;
    const QString type = PackagePictureType(*g, format);
    // Names are compared without case because "Logo.png" and "logo.png" would be the same file on
    // some file systems.
    const auto listed = [this](const QString &fileName) {
        for (qsizetype i = 0; i < FImages.size(); ++i) {
            if (FImages.at(i).FileName.compare(fileName, Qt::CaseInsensitive) == 0)
                return int(i);
        }
        return -1;
    };
    QString fileName;
    if (!ImgName.isEmpty()) {
        fileName = safePictureName(ImgName) + u'.' + type;
        const int known = listed(fileName);
        // A known name returns the first entry as it is: the new picture is not saved and the
        // sizes passed now are ignored.
        if (known >= 0)
            return known;
    } else {
        // A numbered name never takes the file of a picture named so.
        int n = int(FImages.size()) + 1;
        // Counting starts after the current number of pictures and moves on while the name is
        // taken. With three pictures, "Image4" is tried first, then "Image5".
        do
            fileName = QStringLiteral("Image%1.").arg(n++) + type;
        while (listed(fileName) >= 0);
    }
    g->saveToFile(packagePath(QStringLiteral("Pictures/") + fileName), format);
    // The picture's own size is used only when both values are 0; a single 0 is kept as given.
    if (ImageWidth == 0 && ImageHeight == 0) {
        ImageWidth = g->width();
        ImageHeight = g->height();
    }
    // A resolution of 0 or less falls back to 96. The double type keeps the divisions below from
    // being cut to whole inches: 120 pixels at 96 give 1.25.
    const double ppi = PixelsPerInch > 0 ? PixelsPerInch : 96;
    TOdsImage img;
    img.FileName = fileName;
    img.ImageType = type;
    img.Width = float(ImageWidth / ppi);
    img.Height = float(ImageHeight / ppi);
    FImages.append(img);
    return int(FImages.size()) - 1;
}

void TwzOdsDocument::AddMergedCell(int Row1, int Col1, int Row2, int Col2)
{
    // Only records the corners; nothing goes to the content file and no open sheet is required.
    FMergedCells.append({Row1, Col1, Row2, Col2});
}

void TwzOdsDocument::AddRange(const QString &RangeName, const QString &SheetName, int Row1, int Col1, int Row2,
                              int Col2)
{
    // The range names its sheet by text, which is not checked against the sheets added so far.
    FDefinedRanges.append({RangeName, SheetName, Row1, Col1, Row2, Col2});
}

} // namespace tabulix
