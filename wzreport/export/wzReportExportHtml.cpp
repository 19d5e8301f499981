/*
 * Writes a report as one HTML page, laid out either as absolutely placed divisions or as a table,
 * depending on FDocumentLayout. The style sheet belongs in the head but is complete only after the
 * last object, so BeginExport leaves the head open and page content collects in temporary files.
 * WriteObject turns objects into divisions or cells, registering their looks in FStyles, and
 * EndPage passes them on as text. EndExport then writes the styles, closes the head and copies the
 * collected text into the body. In the table layout FCurRow and FCurCol form a cursor that moves
 * forward, so objects must arrive in row and column order.
 */
#include "wzreport/export/wzReportExportHtml.h"

#include "platform/graphics/Picture.h"
#include "platform/rtl/DiskFloor.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StagedFiles.h"
#include "wzcommon/foundation/WZStrUtils.h"
#include "wzcommon/foundation/wzFileUtils.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzPageObjectKind.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportOptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QUrl>

#include <optional>

namespace tabulix {

namespace {

// A CSS string: quotes, backslashes, line ends and angle brackets escaped,
// so that no name can end the string, the rule or the style element.
QString cssString(const QString &Text)
{
    QString s = QStringLiteral("\"");
    // Escapes for angle brackets and control characters are a backslash, the code in hex and a
    // space. The space ends the escape: "<b" becomes "\3C b", while "\3Cb" would be read as the
    // single character U+03CB.
    for (QChar c : Text) {
        if (c == u'"' || c == u'\\')
            s += u'\\' + QString(c);
        else if (c == u'<' || c == u'>' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            s += u'\\' + QString::number(c.unicode(), 16).toUpper() + u' ';
        else
            s += c;
    }
    return s + u'"';
}

// True when a font name can stand in a style sheet without quotes. A space is enough to fail, so a
// name of two words goes through cssString instead.
bool isPlainCssName(const QString &Name)
{
    if (Name.isEmpty() || Name.at(0).isDigit())
        return false;
    for (QChar c : Name) {
        if (!(c.isLetterOrNumber() || c == u'-' || c == u'_'))
            return false;
    }
    return true;
}

} // namespace

// Pen styles other than 1 and 2 are drawn solid, so an unknown number still gives a visible line.
TCssBorderStyle PenStyleToCssBorderStyle(int PenStyle)
{
    switch (PenStyle) {
    case 1: return cbsDashed;
    case 2: return cbsDotted;
    default: return cbsSolid;
    }
}

// Maps a font name to a CSS family list. The tests run from top to bottom and the first hit wins:
// "MS Sans Serif" has both words and gets the Arial list, while "Open Sans" matches nothing and
// comes back quoted. An empty name stays empty, which AddCellStyle takes as no font given. The
// result already carries its quotes and must not be quoted again.
QString CssFontFamily(const QString &FontName)
{
    const QString name = FontName.toLower();
    if (name.contains(u"sans") && name.contains(u"serif"))
        return QStringLiteral("Arial, Helvetica, sans-serif");
    if (name.contains(u"arial") || name.contains(u"helvetica"))
        return QStringLiteral("Arial, Helvetica, sans-serif");
    if (name.startsWith(u"times"))
        return QStringLiteral("\"Times New Roman\", Times, serif");
    if (name.contains(u"courier"))
        return QStringLiteral("\"Courier New\", Courier, monospace");
    if (name.startsWith(u"georgia"))
        return QStringLiteral("Georgia, \"Times New Roman\", Times, serif");
    if (name.startsWith(u"verdana"))
        return QStringLiteral("Verdana, Arial, Helvetica, sans-serif");
    if (name.startsWith(u"geneva"))
        return QStringLiteral("Geneva, Arial, Helvetica, sans-serif");
    if (FontName.isEmpty() || isPlainCssName(FontName))
        return FontName;
    return cssString(FontName);
}

TwzReportExportHtml::TwzReportExportHtml(TWZReport *Report) : TwzReportExport(Report)
{
    // The divisions keep the order in which the page was printed.
    FSortObjects = false;
}

TwzReportExportHtml::~TwzReportExportHtml() = default;

// Keeps FSortObjects in step with the layout. The table needs sorted objects because WriteObject
// drops an object whose column the cursor has already passed.
void TwzReportExportHtml::SetDocumentLayout(THtmlDocumentLayout value)
{
    if (value == FDocumentLayout)
        return;
    FDocumentLayout = value;
    FSortObjects = value == hdlTable;
}

// Writes text so that characters the target encoding can't hold survive as numeric references.
// Unicode encodings, and ANSI text that fits the code page, go out unchanged. Otherwise the text
// is rebuilt character by character. The references are added here, after HtmlEscape has run on
// the content; escaping afterwards would turn their ampersands into visible text.
void TwzReportExportHtml::Emit(QIODevice &Stream, const QString &Text)
{
    const bool unicode = FEncodingObj == TEncoding::UTF8() || FEncodingObj == TEncoding::Unicode()
                         || FEncodingObj == TEncoding::BigEndianUnicode();
    const bool ansi = FEncodingObj == TEncoding::ANSI();
    if (unicode || (ansi && FitsAnsiCodePage(Text))) {
        WriteText(Stream, Text);
        return;
    }
    QString text;
    text.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text.at(i);
        if (c.unicode() < 0x80) {
            text += c;
            continue;
        }
        char32_t code = c.unicode();
        QString piece(c);
        // A surrogate pair is one character and must give one reference: U+1F600 is stored as D83D
        // DE00 and becomes &#128512;. The index is moved past the second half so that it isn't
        // written again.
        if (c.isHighSurrogate() && i + 1 < Text.size() && Text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, Text.at(i + 1));
            piece += Text.at(++i);
        }
        // Under ANSI a character that fits is kept even if its neighbours don't. Under an encoding
        // that is neither ANSI nor Unicode, everything from 0x80 up becomes a reference.
        if (ansi && FitsAnsiCodePage(piece))
            text += piece;
        else
            text += QStringLiteral("&#") + QString::number(quint32(code)) + u';';
    }
    WriteText(Stream, text);
}

void TwzReportExportHtml::EmitLine(const QString &Text)
{
    Emit(*FStream, Text + FLineSeparator);
}

// Appends a temporary file to the output as raw bytes. Its text was encoded by Emit on the way in,
// so it must not pass through Emit a second time.
void TwzReportExportHtml::EmitPart(QTemporaryFile &Part)
{
    // The file was just written, so its position is at the end: without the flush and the seek the
    // loop would miss buffered text or read nothing.
    if (!Part.flush() || !Part.seek(0))
        throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(Part.fileName(), Part.errorString()));
    QByteArray chunk;
    // Copies in pieces of 1 MiB, so memory use doesn't grow with the length of the report.
    while (!(chunk = Part.read(1 << 20)).isEmpty()) {
        if (FStream->write(chunk) != chunk.size())
            throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(FFileName, FStream->errorString()));
    }
    // An empty read means either the end of the file or a failure; the error state tells them
    // apart, so that a half-read part isn't taken for a whole one.
    if (Part.error() != QFileDevice::NoError)
        throw EReadError(QStringLiteral("Cannot read file \"%1\". %2").arg(Part.fileName(), Part.errorString()));
}

namespace {

// Gives an open temporary file owned by the caller. QTemporaryFile removes itself from disk when
// destroyed, so resetting the pointer, or an exception that unwinds it, also cleans up.
std::unique_ptr<QTemporaryFile> newPart()
{
    std::unique_ptr<QTemporaryFile> part = std::make_unique<TFlooredFile<QTemporaryFile>>(
        TDiskFloor::ForTemporaryFiles());
    if (!part->open())
        throw EFOpenError(QStringLiteral("Cannot create a temporary file. %1").arg(part->errorString()));
    return part;
}

} // namespace

void TwzReportExportHtml::BeginExport()
{
    // Divisions stand at their own places: they need neither the grid nor
    // the boxes of every object held at once.
    FCompactPositions = FDocumentLayout == hdlDivs;
    FRefsPageByPage = FCompactPositions;
    // The table layout measures with these positions: SumColumnWidths and the table width use the
    // column edges, AddEmptyRow the row edges.
    FCalculateColumnAndRowPositions = FDocumentLayout == hdlTable;
    TwzReportExport::BeginExport();
    UpdateEncoding();
    WritePreamble();
    // MakeObjectImageTag compares with "PNG" exactly, so " png " has to be brought to that form
    // first. Other values lead to JPEG.
    FTargetImageType = FTargetImageType.trimmed().toUpper();
    FPictureCounter = 0;
    FRowOpened = false;
    if (FHTMLVer >= 5.0f)
        EmitLine(QStringLiteral("<!DOCTYPE html>"));
    else if (FHTMLVer >= 4.0f)
        EmitLine(QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">"));
    else
        EmitLine(QString());
    EmitLine(QStringLiteral("<html>"));
    EmitLine(QStringLiteral("<head>"));
    if (!FEncoding.isEmpty()) {
        if (FHTMLVer >= 5.0f)
            EmitLine(QStringLiteral("<meta charset=\"") + HtmlEscape(FEncoding) + QStringLiteral("\">"));
        else
            EmitLine(QStringLiteral("<meta http-equiv=\"content-type\" content=\"text/html; charset=")
                     + HtmlEscape(FEncoding) + QStringLiteral("\">"));
    }
    EmitLine(QStringLiteral("<title>") + HtmlEscape(FDocTitle) + QStringLiteral("</title>"));
    // Content is held back in two files, table rows in FBuffer and divisions in FDivBuffer, until
    // the style sheet can be written ahead of them.
    FBuffer = newPart();
    FDivBuffer = newPart();
    FStyles.clear();
    FDivs.clear();
}

// Completes the document in the order HTML needs: style sheet, end of head, divisions, then the
// table. FStyles must be final by the time the style sheet is made, since the buffered text
// already refers to its entries.
void TwzReportExportHtml::EndExport()
{
    TwzReportExport::EndExport();
    if (FRowOpened)
        EndRow();
    const bool table = FDocumentLayout == hdlTable;
    if (!FStyles.isEmpty())
        Emit(*FStream,
             MakeCssStyleSheet(FStyles, table, FLineSeparator, FHTMLVer, FLineSeparator, QStringLiteral("  ")));
    EmitLine(QStringLiteral("</head>"));
    EmitLine(QStringLiteral("<body>"));
    // Divisions are kept page by page as text: a long report has many.
    if (!FDivs.isEmpty())
        Emit(*FDivBuffer, HtmlDivsToText(FDivs, FStyles, FLineSeparator));
    FDivs.clear();
    EmitPart(*FDivBuffer);
    FDivBuffer.reset();
    if (table) {
        const TwzReportPageOptions &page = *FReport->PageOptions();
        // The last column edge serves as the table width in pixels; a report without columns gets
        // 0.
        const int width = FColumnPositions.isEmpty() ? 0 : FColumnPositions.last();
        EmitLine(QStringLiteral("<table style=\"width:%1px; background:#FFFFFF; border-spacing:0; "
                                "border-collapse:collapse; padding:0; margin:%2px %3px %4px %5px;\">")
                     .arg(width)
                     .arg(page.TopMarginPix())
                     .arg(page.RightMarginPix())
                     .arg(page.BottomMarginPix())
                     .arg(page.LeftMarginPix()));
        EmitPart(*FBuffer);
        EmitLine(QStringLiteral("</table>"));
    }
    FBuffer.reset();
    EmitLine(QStringLiteral("</body>"));
    EmitLine(QStringLiteral("</html>"));
}

// Starts a page with an empty row list and, from page 2 on, moves FPageOffset, which WriteObject
// adds to the top of divisions so that pages follow one another down the document.
void TwzReportExportHtml::BeginPage(int PageNum)
{
    FRows.clear();
    if (PageNum >= 2) {
        const TwzReportPageOptions &page = *FReport->PageOptions();
        if (FSeparatePages) {
            FPageOffset += page.PageH;
        } else {
            // The next page goes on right below the last object written.
            int step = FLowestBottom - page.TopMarginPix();
            // Bands 0 and 2 are left out of later pages by WriteObject, so their height must not
            // leave a gap. With a lowest bottom of 900, a top margin of 40 and bands of 60 and 30,
            // the step is 770. The first object below those bands, at 130 on its page, then lands
            // at 900.
            for (int band : {0, 2}) {
                if (FReport->Bands[size_t(band)] && FReport->Bands[size_t(band)]->Visible())
                    step -= FReport->Bands[size_t(band)]->HeightPix();
            }
            FPageOffset += step;
        }
        // FLowestBottom is measured within a page, without FPageOffset, so it starts afresh here
        // while the offset keeps adding up.
        FLowestBottom = 0;
    }
    TwzReportExport::BeginPage(PageNum);
}

// Opens a row in the look of the last band seen. WriteObject therefore sets FLastBandStyle before
// it calls this.
void TwzReportExportHtml::NewRow()
{
    TwzReportExport::NewRow();
    if (FDocumentLayout == hdlTable) {
        THtmlTableRow row;
        row.StyleIndex = FLastBandStyle;
        FRows.append(row);
    }
    FRowOpened = true;
}

// Closes the open row, and does nothing when none is open, so a repeated call is harmless. In the
// table layout the columns right of the last object are filled first.
void TwzReportExportHtml::EndRow()
{
    if (!FRowOpened)
        return;
    if (FDocumentLayout == hdlTable && !FRows.isEmpty()) {
        // FCurCol is the next free column and FColCount counts column edges, one more than there
        // are columns. With 4 edges and FCurCol at 1, columns 1 and 2 are filled.
        while (FCurCol < FColCount - 1) {
            AddEmptyCell();
            ++FCurCol;
        }
        THtmlTableRow &row = FRows.last();
        // A row without a height of its own takes the largest height among its cells' styles.
        // Style indexes start at 1 and 0 means no style, hence the range test and the minus one.
        if (row.Height == 0) {
            for (const THtmlTableCell &cell : std::as_const(row.Cells)) {
                if (cell.StyleIndex > 0 && cell.StyleIndex <= FStyles.size())
                    row.Height = std::max(row.Height, FStyles.at(cell.StyleIndex - 1).Height);
            }
        }
    }
    FRowOpened = false;
}

// Moves the finished page from memory to the temporary files. The divisions are cleared once
// written, or EndExport would write them again. FStyles is kept, since its indexes hold for the
// whole document.
void TwzReportExportHtml::EndPage()
{
    TwzReportExport::EndPage();
    if (FDocumentLayout == hdlTable)
        Emit(*FBuffer, HtmlTableRowsToText(FRows, FLineSeparator));
    if (!FDivs.isEmpty())
        Emit(*FDivBuffer, HtmlDivsToText(FDivs, FStyles, FLineSeparator));
    FDivs.clear();
    FLastRowOfPreviousPage = FCurRow;
}

// Width in pixels of Count columns from First on, cut off at the last edge. With edges 0, 100, 250
// and 300, First 1 and Count 2 give 150 + 50 = 200. A start outside the grid gives 0.
int TwzReportExportHtml::SumColumnWidths(int First, int Count) const
{
    if (First < 0 || First >= FColCount || Count < 1)
        return 0;
    int sum = 0;
    for (int c = First; c < First + Count && c + 1 < FColCount; ++c)
        sum += FColumnPositions[c + 1] - FColumnPositions[c];
    return sum;
}

// Tells whether a cell from a row above reaches down over this column of the current row. Rows are
// compared by their place in FRows, not by the Row argument, and as FRows starts empty on each
// page, spans don't reach across pages.
bool TwzReportExportHtml::IsCellCovered(int Row, int Col) const
{
    Q_UNUSED(Row);
    // The current row is the last of the page's rows.
    const qsizetype current = FRows.size() - 1;
    for (qsizetype place = current - 1; place >= 0; --place) {
        for (const THtmlTableCell &cell : FRows.at(place).Cells) {
            // Cells are appended from left to right, so once one starts beyond Col the rest of
            // that row can't cover it.
            if (cell.Index > Col)
                break;
            // A cell in place 2 with Index 1, ColSpan 2 and RowSpan 3 takes columns 1 to 2 in
            // places 2 to 4. It covers column 2 while the current row is at place 4, but no longer
            // at place 5.
            if (cell.Index + cell.ColSpan - 1 >= Col && place + cell.RowSpan - 1 >= current)
                return true;
        }
    }
    return false;
}

// Adds a filler cell at FCurCol that carries just the column's width. A place covered by a row
// span is left out, because an extra cell there would push the rest of the row to the right. The
// cursor isn't moved here; the callers do that.
void TwzReportExportHtml::AddEmptyCell()
{
    if (FCurRow < 0 || FCurCol < 0 || FRows.isEmpty() || IsCellCovered(FCurRow, FCurCol))
        return;
    THtmlTableCell cell;
    cell.Index = FCurCol;
    cell.StyleIndex = AddCellStyle(cpStatic, QString(), 0, QString(), 0, 0, 2, 0, true, QString(), QString(), 0, 0, 0,
                                   0, SumColumnWidths(FCurCol, 1), 0, 0, 0);
    FRows.last().Cells.append(cell);
}

// Stands for a grid row in which no object starts. Its height comes from the row edges, 40 and 65
// giving 25, and is set before EndRow so that the fallback there doesn't replace it.
void TwzReportExportHtml::AddEmptyRow()
{
    NewRow();
    if (!FRows.isEmpty() && FCurRow >= 0 && FCurRow + 1 < FRowPositions.size())
        FRows.last().Height = FRowPositions[FCurRow + 1] - FRowPositions[FCurRow];
    EndRow();
}

// Fills the gap before an object and leaves the cursor on the object's last column. From FCurCol 1
// with Col 3 and Span 2, columns 1 and 2 are filled and FCurCol becomes 4; WriteObject then adds
// one to reach the next free column, 5.
void TwzReportExportHtml::FillEmptyCellsUpTo(int Col, int Span)
{
    while (FCurCol < Col) {
        AddEmptyCell();
        ++FCurCol;
    }
    FCurCol = Col + Span - 1;
}

QString TwzReportExportHtml::MakeHtmlCellText(const QString &Text, const QString &HyperLink, bool WordWrap) const
{
    // Escaping comes first: done after LineBreaksToHtml or the link, it would turn their tags into
    // visible text.
    QString s = HtmlEscape(Text);
    if (WordWrap)
        s = LineBreaksToHtml(s);
    const QString link = HyperLink.trimmed();
    // Links only where a browser goes somewhere harmless.
    if (!link.isEmpty() && IsExportableHyperlink(link))
        s = QStringLiteral("<a href=\"") + HtmlEscape(link) + QStringLiteral("\">") + s + QStringLiteral("</a>");
    return s;
}

// Saves the object's picture in a folder beside the page and returns the tag that shows it, or an
// empty string if there is no picture. Each call takes a new number and may write a file, so it
// should run once per object.
QString TwzReportExportHtml::MakeObjectImageTag(TWZPrintable &Obj)
{
    ++FPictureCounter;
    const bool png = FTargetImageType == u"PNG";
    const QString name = QStringLiteral("wzrepexp") + QString::number(FPictureCounter).rightJustified(6, u'0')
                         + (png ? QStringLiteral(".png") : QStringLiteral(".jpg"));
    const QFileInfo target(FFileName);
    // A page named "report.v2.html" gets the folder "report.v2_files", as just the last suffix is
    // dropped.
    const QString folderName = target.completeBaseName() + QStringLiteral("_files");
    const QString folder = AddTrailingBackslash(target.absolutePath()) + folderName;

    QImage bitmap = ExportedObjectPicture(Obj);
    if (bitmap.isNull() || bitmap.width() < 1 || bitmap.height() < 1)
        return QString();
    // The pictures follow the page: staged beside it and moved in place
    // with it, so a failed export leaves the folder as it was. The move
    // replaces a link in a picture's place, never writes through it.
    QString path = folder + u'/' + name;
    if (FOutput) {
        FOutput->SideFiles().StageFolder(folder);
        // The staged path is used for writing alone. The tag below is built from the final folder
        // and file name, so it holds once the files have been moved.
        path = FOutput->SideFiles().Stage(path);
    } else if (!QFileInfo::exists(folder)) {
        QDir().mkdir(folder);
    }
    int width = bitmap.width();
    int height = bitmap.height();
    if (png) {
        TPicture(bitmap).saveToFile(path, gkPNG, true);
    } else {
        // The encoders want two lines at least.
        if (height == 1) {
            // The copy is one line taller than the source, which leaves the second line without
            // picture content. The loop repeats the first line there, and the tag then reports a
            // height of 2.
            bitmap = bitmap.copy(0, 0, width, 2);
            QImage line = bitmap.copy(0, 0, width, 1);
            for (int x = 0; x < width; ++x)
                bitmap.setPixel(x, 1, line.pixel(x, 0));
            height = 2;
        }
        TPicture(bitmap).saveToFile(path, gkJPEG, true);
    }
    // If no file came out of the save, no tag is written, rather than one that points nowhere. The
    // number stays used, so the file names can have gaps.
    if (width <= 0 || !QFileInfo::exists(path))
        return QString();
    // The address is relative, so the page and its folder can be moved together. A folder "My
    // report_files" is written as "My%20report_files".
    const QString src = QString::fromLatin1(QUrl::toPercentEncoding(folderName)) + u'/' + name;
    return QStringLiteral("<img src=\"") + HtmlEscape(src) + QStringLiteral("\" width=\"") + QString::number(width)
           + QStringLiteral("\" height=\"") + QString::number(height) + QStringLiteral("\" alt=\"\">");
}

// Finds or adds the style for a look and returns its index in FStyles counted from 1, or 0 when
// the look needs no style. Entries are appended and equal ones shared, so an index handed out
// earlier stays valid while the export runs.
int TwzReportExportHtml::AddCellStyle(TCssPosition Position, const QString &FontColor, int FontSize,
                                      const QString &FontName, int FontStyle, int HorzAlign, int VertAlign,
                                      int Rotation, bool WordWrap, const QString &Background,
                                      const QString &BorderColor, int BorderSides, int BorderWidth, int PenStyle,
                                      int Height, int Width, int Left, int Top, int Padding)
{
    // The plain look is static, wrapped, left aligned and centred vertically, without colour,
    // font, border or size. A font size from 10 to 13 alone doesn't call for a style, and neither
    // do a border colour, width or pen style when no side is drawn.
    const bool styled = !FontColor.isEmpty() || (FontSize != 0 && (FontSize < 10 || FontSize > 13))
                        || !FontName.isEmpty() || FontStyle != 0 || HorzAlign > 0 || VertAlign != 2 || Rotation != 0
                        || !Background.isEmpty() || BorderSides > 0 || Height > 0 || Width > 0 || Left > 0 || Top > 0
                        || Padding > 0 || !WordWrap || Position != cpStatic;
    if (!styled)
        return 0;
    TCssStyle style;
    style.Position = Position;
    style.Height = Height;
    style.Width = Width;
    style.Left = Left;
    style.Top = Top;
    style.Padding = Padding;
    if (!FontColor.isEmpty())
        style.TextStyle.Color = NormalizeCssColor(FontColor);
    if (!Background.isEmpty())
        style.Background = NormalizeCssBackgroundColor(Background);
    if (!BorderColor.isEmpty()) {
        const QString color = NormalizeCssColor(BorderColor);
        for (TCssCellBorderStyle *side : {&style.BorderLeft, &style.BorderRight, &style.BorderTop, &style.BorderBottom})
            side->Color = color;
    }
    style.TextStyle.FontSize = FontSize;
    style.TextStyle.FontFamily = CssFontFamily(FontName);
    if (FontStyle & 1)
        style.TextStyle.FontWeight = cfwBold;
    if (FontStyle & 2)
        style.TextStyle.FontStyle = cfsItalic;
    // The look holds one decoration, so strike-out wins: a FontStyle of 12 has both bits and gives
    // a line through the text, not an underline.
    if (FontStyle & 4)
        style.TextStyle.TextDecoration = tdLineThrough;
    else if (FontStyle & 8)
        style.TextStyle.TextDecoration = ctdUnderline;
    style.TextHorzAlign = HorzAlign == 1 ? chaRight : HorzAlign == 2 ? chaCenter : chaLeft;
    style.VertAlign = VertAlign == 1 ? cvaBottom : VertAlign == 2 ? cvaMiddle : cvaTop;
    style.RotationAngle = Rotation;
    style.WordWrap = WordWrap;
    const int width = std::max(BorderWidth, 0);
    // BorderSides is a set of bits: 5 is 1 + 4 and draws the left and top sides. Sides whose bit
    // is missing keep their default width and style.
    const std::pair<int, TCssCellBorderStyle *> sides[] = {{1, &style.BorderLeft},
                                                           {2, &style.BorderRight},
                                                           {4, &style.BorderTop},
                                                           {8, &style.BorderBottom}};
    for (const auto &[bit, side] : sides) {
        if (BorderSides & bit) {
            side->Width = width;
            side->Color = BorderColor;
            side->Style = PenStyleToCssBorderStyle(PenStyle);
        }
    }
    // Reusing an equal style keeps the style sheet short when many objects look alike.
    for (qsizetype i = 0; i < FStyles.size(); ++i) {
        if (SameCssStyle(FStyles.at(i), style))
            return int(i + 1);
    }
    FStyles.append(style);
    return int(FStyles.size());
}

// Gathers what an object's style depends on, apart from its position and size, so that StyleOf can
// combine one look with different boxes.
TwzReportExportHtml::TObjectLook TwzReportExportHtml::LookOf(TWZPrintable &Obj, int ObjectType) const
{
    TObjectLook look;
    const auto boxOf = [&](TObjectLook &l) {
        l.Background = Obj.BackgroundColor();
        l.BorderColor = Obj.LineColor();
        l.BorderSides = Obj.Frame();
        l.BorderWidth = Obj.PenWidth();
        l.PenStyle = Obj.PenStyle();
    };
    const TWZPageObjectKind kind = TWZPageKindCode(ObjectType).kind();
    if (kind == TWZPageObjectKind::Band) {
        look.HorzAlign = 0;
        // The chain goes by kind, but a label must also pass the cast. One that doesn't falls
        // through to the last branch and is centred with a box like a picture.
        boxOf(look);
    } else if (auto *label = kind == TWZPageObjectKind::Label ? qobject_cast<TWZLabel *>(&Obj) : nullptr) {
        look.FontColor = label->ForegroundColor();
        look.FontSize = label->FontSize();
        look.FontName = label->FontName();
        look.FontStyle = label->FontStyle();
        look.HorzAlign = label->Align();
        look.VertAlign = label->VertAlign();
        // The sign is turned round: a text angle of 90 goes into the style as -90.
        look.Rotation = -label->TextAngle();
        look.WordWrap = label->WordWrap();
        look.Padding = label->TextIndent();
        boxOf(look);
    } else if (kind == TWZPageObjectKind::Shape) {
        // A shape takes neither background nor frame from the object here.
        look.HorzAlign = 0;
    } else {
        look.HorzAlign = 2;
        boxOf(look);
    }
    return look;
}

int TwzReportExportHtml::StyleOf(const TObjectLook &Look, TCssPosition Position, int Height, int Width, int Left,
                                 int Top)
{
    return AddCellStyle(Position, Look.FontColor, Look.FontSize, Look.FontName, Look.FontStyle, Look.HorzAlign,
                        Look.VertAlign, Look.Rotation, Look.WordWrap, Look.Background, Look.BorderColor,
                        Look.BorderSides, Look.BorderWidth, Look.PenStyle, Height, Width, Left, Top, Look.Padding);
}

// Makes the inner HTML of an object: none for a band, text for a label, an image tag for a
// picture. For a picture this writes a file, so WriteObject calls it after deciding that the
// object is shown.
QString TwzReportExportHtml::DataOf(TWZPrintable &Obj, int ObjectType)
{
    const TWZPageKindCode kind(ObjectType);
    if (kind.isBand())
        return QString();
    if (auto *label = kind.kind() == TWZPageObjectKind::Label ? qobject_cast<TWZLabel *>(&Obj) : nullptr)
        return MakeHtmlCellText(label->Text(), label->HyperLink(), label->WordWrap());
    const QString data = kind.isPicture() ? MakeObjectImageTag(Obj) : QString();
    const QString link = Obj.HyperLink().trimmed();
    if (link.isEmpty() || !IsExportableHyperlink(link))
        return data;
    return QStringLiteral("<a href=\"") + HtmlEscape(link) + QStringLiteral("\">") + data + QStringLiteral("</a>");
}

bool TwzReportExportHtml::HoldsValue(const TwzReportCellPosition &Position) const
{
    // A text, an image or a check box; a shape behind them gives way.
    const TWZPageObjectKind kind = Position.KindCode().kind();
    return kind == TWZPageObjectKind::Label || kind == TWZPageObjectKind::Image || kind == TWZPageObjectKind::Checkbox;
}

// Places one object. The division layout gives it a box of its own, the table layout gives
// page-level objects a box and the others a cell. Bands get no cell; they set the style of the
// rows that follow.
void TwzReportExportHtml::WriteObject(TWZPrintable *Obj, bool PageLevel, const TwzReportCellPosition &Position,
                                      const QRect &)
{
    const int type = Position.ObjectType;
    if (FDocumentLayout == hdlDivs) {
        // When pages run on without a break, bands 0 and 8 are left out and band 2 appears on page
        // 1 alone. BeginPage takes the heights of bands 0 and 2 off its step, so the two places
        // must be changed together.
        if (!FSeparatePages
            && (Position.BandIndex == 0 || Position.BandIndex == 8
                || (Position.BandIndex == 2 && Position.PageNum > 1)))
            return;
        THtmlDiv div;
        // The style is made without a box, since position and size go into the division itself.
        // Objects that differ only in place can then share a style.
        div.StyleIndex = StyleOf(LookOf(*Obj, type), cpAbsolute, 0, 0, 0, 0);
        div.Data = DataOf(*Obj, type);
        div.Left = Obj->LeftPix();
        div.Top = Obj->TopPix() + FPageOffset;
        div.Width = Obj->WidthPix();
        div.Height = Obj->HeightPix();
        div.ZIndex = Position.ZOrder;
        div.UseZIndex = true;
        FDivs.append(div);
        FLowestBottom = std::max(FLowestBottom, Obj->TopPix() + Obj->HeightPix());
        return;
    }

    if (PageLevel) {
        THtmlDiv div;
        // Here position and size are part of the style, unlike in the division layout, so objects
        // at different places get different styles.
        div.StyleIndex = StyleOf(LookOf(*Obj, type), cpAbsolute, Obj->HeightPix(),
                                 SumColumnWidths(Position.Col, Position.ColSpan), Obj->LeftPix(), Obj->TopPix());
        div.Data = DataOf(*Obj, type);
        div.ZIndex = Position.ZOrder;
        div.UseZIndex = true;
        FDivs.append(div);
        return;
    }

    const bool band = Position.KindCode().isBand();
    // Set before a row is opened below, because NewRow copies this index into the row.
    if (band)
        FLastBandStyle = StyleOf(LookOf(*Obj, type), cpStatic, 0, 0, 0, 0);
    if (FCurRow < Position.Row) {
        if (FRowOpened)
            EndRow();
        // Rows between the cursor and the object are written empty. With FCurRow at 4 and the
        // object in row 7, rows 5 and 6 are added and NewRow opens 7. The loop relies on NewRow
        // moving FCurRow on.
        while (FCurRow < Position.Row - 1)
            AddEmptyRow();
        NewRow();
    } else if (band && FRowOpened && !FRows.isEmpty() && FRows.last().Cells.isEmpty()) {
        // The row a page opens before its first object belongs to the band
        // that starts on it.
        FRows.last().StyleIndex = FLastBandStyle;
    }
    if (band)
        return;
    // Another object has the cell and this one has nothing of its own.
    const std::optional<TwzCellPlace> place = PageCellPlan(Position.PageNum).PlaceOf(Position);
    // Cells can be added to the right end of a row and nowhere else, so an object whose column has
    // been passed is dropped.
    if (!place || FCurCol > place->Col)
        return;
    const int span = place->ColSpan;
    FillEmptyCellsUpTo(place->Col, span);
    THtmlTableCell cell;
    cell.Index = place->Col;
    // The width is taken from the planned span, not from the object's own size, so that the cell
    // agrees with the column edges.
    cell.StyleIndex = StyleOf(LookOf(*Obj, type), cpStatic, 0, SumColumnWidths(place->Col, span), 0, 0);
    cell.Data = DataOf(*Obj, type);
    cell.ColSpan = span;
    cell.RowSpan = place->RowSpan;
    if (!FRows.isEmpty())
        FRows.last().Cells.append(cell);
    // FillEmptyCellsUpTo left the cursor on the last column of this cell; this step makes it the
    // next free one again, as EndRow expects.
    ++FCurCol;
}

} // namespace tabulix
