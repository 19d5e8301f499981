/*
 * Writes records as an HTML table, or fills a template when one is set, and builds an index page
 * that links to exported files. WriteHeader opens the document and the table, WriteTitle adds the
 * caption row, WriteRecord wraps the inherited record step in OpenRow and CloseRow while WriteCell
 * puts out the cells, and WriteFooter closes what is still open. RowsExported and DestCols decide
 * where a table row starts and ends; FRowOpened, FAltRow and FColWidthsProcessed carry that state
 * between the calls. Pictures go to files in a side folder through MakeImageTag, which hands back
 * a tag or an empty string. PrepareAppend runs on a finished document and cuts off the closing
 * lines WriteFooter wrote, so the two have to agree on them.
 */
#include "wzcommon/dataexport/wzExportHTML.h"

#include "platform/classes/PropertyTable.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/DiskFloor.h"
#include "platform/rtl/Encoding.h"
#include "wzcommon/dataexport/wzExportGrid.h"
#include "wzcommon/expressions/wzContentDetection.h"
#include "wzcommon/foundation/WZStrUtils.h"
#include "wzcommon/foundation/wzColDefs.h"
#include "wzcommon/foundation/wzGraphicUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace tabulix {

namespace {

// WriteCell compares the result with the word left to decide whether a cell needs a text-align
// style, so the fallback must keep exactly that spelling.
QString alignmentText(TAlignment a)
{
    switch (a) {
    case taRightJustify: return QStringLiteral("right");
    case taCenter: return QStringLiteral("center");
    default: return QStringLiteral("left");
    }
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The name a document declares for the encoding its bytes are in.
QString charsetName(const TEncoding *encoding)
{
    // Both byte orders share one declared name; other encodings declare their own name in lower
    // case.
    if (encoding == TEncoding::Unicode() || encoding == TEncoding::BigEndianUnicode())
        return QStringLiteral("utf-16");
    return encoding->Name().toLower();
}

// A kind without a case of its own gets the JPEG extension, matching the JPEG fallback of
// kindOfFormat.
QString extensionOf(TGraphicKind kind)
{
    switch (kind) {
    case gkGIF: return QStringLiteral(".gif");
    case gkPNG: return QStringLiteral(".png");
    case gkBitmap: return QStringLiteral(".bmp");
    case gkMetafile: return QStringLiteral(".emf");
    case gkIcon: return QStringLiteral(".ico");
    default: return QStringLiteral(".jpg");
    }
}

// The kind a fixed target format writes.
TGraphicKind kindOfFormat(TTargetImageFormat format)
{
    // MakeImageTag deals with tifUseSource and tifUseGridSettings before it calls this, so the
    // default stands for tifJPEG there.
    switch (format) {
    case tifBitmap: return gkBitmap;
    case tifGIF: return gkGIF;
    case tifPNG: return gkPNG;
    case tifMetafile: return gkMetafile;
    case tifIcon: return gkIcon;
    default: return gkJPEG;
    }
}

// The file names of the grid's standard pictures, by picture code.
QString standardPictureName(int imageIndex)
{
    // The codes are those of the cell parameters' ImageIndex. A code without a case shares the
    // blob picture's name, and so its file.
    switch (imageIndex) {
    case 1: return QStringLiteral("DBG_MEMO");
    case 2: return QStringLiteral("DBG_PIC");
    case 3: return QStringLiteral("DBG_OLE");
    case 6: return QStringLiteral("DBG_TRUE");
    case 7: return QStringLiteral("DBG_FALSE");
    case 8: return QStringLiteral("DBG_RTF");
    default: return QStringLiteral("DBG_BLOB");
    }
}

} // namespace

TWZExport2HTML::TWZExport2HTML()
{
    SetInitializeCellFont(false);
}

TWZExport2HTML::~TWZExport2HTML() = default;

void TWZExport2HTML::DefineProperties(TPropertyTable &table) const
{
    TWZExport::DefineProperties(table);
    // Both enumerations live outside the class, where Qt's property
    // system does not find their words.
    table
        .SetWords("TargetImageFormat",
                  {QStringLiteral("tifUseSource"), QStringLiteral("tifUseGridSettings"), QStringLiteral("tifBitmap"),
                   QStringLiteral("tifJPEG"), QStringLiteral("tifGIF"), QStringLiteral("tifPNG"),
                   QStringLiteral("tifMetafile"), QStringLiteral("tifIcon")})
        .SetWords("CellBorderType", CellBorderTypeWords())
        .SetDefault("IncludeImages", false)
        .SetDefault("Title", QString())
        .SetDefault("TableTitle", QString())
        .SetDefault("TableId", QString())
        .SetDefault("Template", QString())
        .SetDefault("TargetImageFormat", QStringLiteral("tifUseSource"))
        .SetDefault("UseRawData", false)
        .SetDefault("AppendAsTable", false)
        .SetDefault("CellBorderType", QStringLiteral("cbtNone"));
}

void TWZExport2HTML::SetTableTitleFontStr(const QString &s)
{
    // While FTableTitleFont is unset, WriteHeader falls back to the name of the grid's font, or to
    // no font at all without grid styling.
    TExportDocumentFonts::ApplyFontText(FTableTitleFont, s);
}

void TWZExport2HTML::SetColHeadersFontStr(const QString &s)
{
    // Once FColHeadersFont exists it wins over the fonts of the grid's titles in
    // WriteHeaderCellText.
    TExportDocumentFonts::ApplyFontText(FColHeadersFont, s);
}

void TWZExport2HTML::SetRowsFontStr(const QString &s)
{
    // Once FRowsFont exists it replaces the name, colour, size and style held in the cell
    // parameters for the text of cells; alignment and background still come from there.
    TExportDocumentFonts::ApplyFontText(FRowsFont, s);
}

// ---- text ------------------------------------------------------------------

QString TWZExport2HTML::ColorToHTMLHex(TColor Color)
{
    // Returns six digits without the leading hash sign, which callers add themselves. clNone has
    // no digits of its own and comes out as black, so callers that want no colour at all must test
    // for it first, as FormatCellText and OpenRow do.
    if (Color == clNone)
        return QStringLiteral("000000");
    return ColorToHtml(Color).mid(1).toUpper();
}

QString TWZExport2HTML::EscapeHTMLText(const QString &Text)
{
    return HtmlEscape(Text);
}

// Builds the cell content from the inside out: escaped text, then a span for colour, size and font
// name, then the style tags around it. An empty font name, clNone or size 0 leaves its part out,
// and with none of them set no span is written.
QString TWZExport2HTML::FormatCellText(const QString &Text, const QString &FontName, TColor Color, int Size,
                                       TFontStyles Styles)
{
    // Escaping comes before the line breaks are turned into markup; the other way round the break
    // tags would be escaped too and show up as text.
    QString text = EscapeHTMLText(Text);
    // CR LF and a lone LF break the line; a lone CR stays.
    text.replace(QLatin1String("\r\n"), QLatin1String("<br>")).replace(QLatin1Char('\n'), QLatin1String("<br>"));
    // An empty cell gets a non-breaking space, so it still has content to lay out.
    if (text.isEmpty())
        text = QStringLiteral("&nbsp;");

    QStringList style;
    if (Color != clNone)
        style << QStringLiteral("color: #") + ColorToHTMLHex(Color);
    // Sizes 10 to 13 are left to the browser's default. Size 9 gives a font-size of 9pt, size 11
    // gives nothing, size 14 gives 14pt.
    if (Size > 0 && (Size < 10 || Size > 13))
        style << QStringLiteral("font-size: %1pt").arg(Size);
    if (!FontName.isEmpty()) {
        const QString name = EscapeHTMLText(FontName);
        // A name with a blank needs quotes in CSS. They are single ones because the whole style
        // attribute stands in double quotes.
        style << QStringLiteral("font-family: ")
                     + (FontName.contains(QLatin1Char(' ')) ? QLatin1Char('\'') + name + QLatin1Char('\'') : name);
    }
    if (!style.isEmpty())
        text = QStringLiteral("<span style=") + quoted(style.join(QStringLiteral("; ")) + QLatin1Char(';'))
               + QLatin1Char('>') + text + QStringLiteral("</span>");

    QString open, close;
    const struct {
        TFontStyle style;
        const char *tag;
    } tags[] = {{fsBold, "b"}, {fsItalic, "i"}, {fsUnderline, "u"}, {fsStrikeOut, "s"}};
    // Opening tags are appended and closing tags prepended, so they nest properly: bold and italic
    // open as b, i and close as i, b.
    for (const auto &t : tags) {
        if (Styles.contains(t.style)) {
            open += QStringLiteral("<%1>").arg(QLatin1String(t.tag));
            close.prepend(QStringLiteral("</%1>").arg(QLatin1String(t.tag)));
        }
    }
    return open + text + close;
}

QString TWZExport2HTML::CellFontText(const QString &Text, const TFont *Font) const
{
    // Without a font the text is still escaped and its line breaks converted; it merely carries no
    // styling.
    if (!Font)
        return FormatCellText(Text, QString(), clNone, 0, TFontStyles());
    return FormatCellText(Text, Font->Name, Font->Color, Font->Size(), Font->Style);
}

bool TWZExport2HTML::GridStyling() const
{
    // Callers rely on this answer before they use DBGrid() without a null check, so the test for
    // the grid has to stay part of it.
    return DBGrid() && UseGUIViewSettings();
}

// ---- the document ------------------------------------------------------------

QStringList TWZExport2HTML::DocHeadLines() const
{
    // Shared by WriteHeader, through WriteDocHead, and by CreateIndexFile. The lines carry no
    // terminators; the caller adds them. The body element is left open for the caller to close.
    QStringList lines{QStringLiteral("<!DOCTYPE html>"), QStringLiteral("<html>"), QStringLiteral("<head>")};
    if (!Encoding().isEmpty())
        lines << QStringLiteral("<meta charset=") + quoted(charsetName(EncodingObject())) + QLatin1Char('>');
    if (!FTitle.trimmed().isEmpty())
        lines << QStringLiteral("<title>") + EscapeHTMLText(FTitle) + QStringLiteral("</title>");
    lines << QStringLiteral("<style>");
    // The number behind the enumerator is used as the border width in pixels, so renumbering the
    // border types changes the drawn width.
    if (FCellBorderType != cbtNone)
        lines << QStringLiteral("table, th, td {border: %1px solid #808080;}").arg(int(FCellBorderType));
    // The conditional applies to both tests together: a flat grid with grid styling gives 1 pixel,
    // every other case 2.
    const int padding = GridStyling() && DBGrid()->ExportFlat() ? 1 : 2;
    lines << QStringLiteral("th, td {padding: %1px;}").arg(padding) << QStringLiteral("</style>")
          << QStringLiteral("</head>")
          << QStringLiteral("<body style=") + quoted(QStringLiteral("background-color:#FFFFFF;")) + QLatin1Char('>');
    return lines;
}

void TWZExport2HTML::WriteDocHead()
{
    WriteBOM();
    for (const QString &line : DocHeadLines())
        PutLine(line);
}

void TWZExport2HTML::WriteHeader()
{
    UpdateEncoding();
    // Resets what the previous table may have left behind, since one exporter can write several
    // tables in a run. The row flags must be false before the first OpenRow.
    FImageCounter = 0;
    FColWidthsProcessed = false;
    FRowOpened = false;
    FAltRow = false;
    // The document head is written once per file. With several tables in one file only the first
    // writes it, and an output that already holds content is continued without one. An append to
    // an empty file still gets a head, because the output position is 0 there.
    const bool firstTable = !MultipleToOneFile() || MultiExportItemIndex() <= 0;
    const bool continuing = (Appending() || StartStreamPos() > 0) && GetOutputPosition() > 0;
    if (firstTable && !continuing)
        WriteDocHead();
    if (OnAfterWriteHeader)
        OnAfterWriteHeader(this);

    QString title = FTableTitle;
    QString id = FTableId;
    // An index of 0 or more means this table is one of a multiple export. Its mapping may replace
    // the title and the id, while an empty entry keeps the exporter's own value.
    if (MultiExportItemIndex() >= 0) {
        FTableTitleTag = QStringLiteral("h2");
        if (TableMappings() && MultiExportItemIndex() < TableMappings()->Count()) {
            const TTableMapping *t = TableMappings()->GetItem(MultiExportItemIndex());
            if (!t->TrgTableTitle().isEmpty())
                title = t->TrgTableTitle();
            if (!t->TrgHtmlTableId().isEmpty())
                id = t->TrgHtmlTableId();
        }
    }
    if (!title.isEmpty()) {
        QString text;
        // The title's own font brings its full look. Without it only the name of the grid's font
        // is taken over, without colour, size or style.
        if (FTableTitleFont)
            text = CellFontText(title, FTableTitleFont.get());
        else
            text = FormatCellText(title, GridStyling() ? DBGrid()->ExportGridFont().Name : QString(), clNone, 0,
                                  TFontStyles());
        PutLine(QLatin1Char('<') + FTableTitleTag + QLatin1Char('>') + text + QStringLiteral("</") + FTableTitleTag
                + QLatin1Char('>'));
    }
    PutLine(QStringLiteral("<table") + (id.isEmpty() ? QString() : QStringLiteral(" id=") + quoted(EscapeHTMLText(id)))
            + QLatin1Char('>'));
}

// Makes one caption cell, for the title row and for the single-row layout, where the caption
// stands beside its value. WriteTitle asks for a width and no background, since its row element
// already has the colour; WriteCell asks for the reverse.
QString TWZExport2HTML::WriteHeaderCellText(int GridColumn, int MappingIndex, const QString &Text, bool WithBackground,
                                            bool WithWidth)
{
    const TFieldMapping *m = Mappings()->GetItem(MappingIndex);
    // Alignment and title font of a column apply only where the mapping really shows a grid
    // column. Expressions and unmatched fields take the grid's general title font instead.
    const bool gridColumn = GridStyling() && !m->SrcIsExpression() && GridColumn >= 0;
    QStringList parts;
    if (WithWidth)
        parts << QStringLiteral("width:%1px").arg(GetColumnWidth(MappingIndex));
    if (gridColumn) {
        const TAlignment a = DBGrid()->ExportColumnTitleAlignment(GridColumn);
        if (a != taLeftJustify)
            parts << QStringLiteral("text-align:") + alignmentText(a);
    }
    if (WithBackground)
        parts << QStringLiteral("background-color:#")
                     + (GridStyling() ? ColorToHTMLHex(DBGrid()->ExportFixedColor()) : QStringLiteral("D6D6D6"));

    QString text;
    if (FColHeadersFont) {
        text = CellFontText(Text, FColHeadersFont.get());
    } else if (!GridStyling()) {
        text = CellFontText(Text, nullptr);
    } else {
        const TFont font = gridColumn ? DBGrid()->ExportColumnTitleFont(GridColumn) : DBGrid()->ExportTitleFont();
        text = CellFontText(Text, &font);
    }
    return QStringLiteral("<td")
           + (parts.isEmpty() ? QString() : QStringLiteral(" style=") + quoted(parts.join(QLatin1Char(';'))))
           + QLatin1Char('>') + text + QStringLiteral("</td>");
}

void TWZExport2HTML::WriteTitle()
{
    if (Mappings()->Count() == 0)
        return;
    const QString color = GridStyling() ? ColorToHTMLHex(DBGrid()->ExportFixedColor()) : QStringLiteral("D6D6D6");
    PutLine(QStringLiteral("<tr style=") + quoted(QStringLiteral("background-color:#") + color + QLatin1Char(';'))
            + QLatin1Char('>'));
    // With several records side by side the captions repeat for each group: 2 groups of 3 mappings
    // that have cells give 6 caption cells.
    for (int group = 0; group < DestCols(); ++group) {
        for (int i = 0; i < Mappings()->Count(); ++i) {
            const TFieldMapping *m = Mappings()->GetItem(i);
            // The header has a cell wherever the records have one.
            if (!HasCell(i))
                continue;
            PutLine(QStringLiteral("  ")
                    + WriteHeaderCellText(MappingGridColumn(i), i, m->TrgFieldName(), false, true));
        }
    }
    PutLine(QStringLiteral("</tr>"));
    // The captions carry the column widths, so the record cells below need not repeat them.
    FColWidthsProcessed = true;
}

// Starts a table row when the next record is the first of its group, and leaves the open row alone
// otherwise. With DestCols 2 the counts 0, 2 and 4 open a row, while 1 and 3 continue one.
void TWZExport2HTML::OpenRow()
{
    if (RowsExported() % DestCols() != 0)
        return;
    QString tag = QStringLiteral("<tr");
    // Shading goes by table row, not by record: with DestCols 2, counts 2 and 3 give 1 after the
    // division and share the shaded second row. FAltRow then keeps WriteCell from painting cell
    // backgrounds over it.
    if ((RowsExported() / DestCols()) % 2 == 1 && AlternateRowColor() != clNone) {
        tag += QStringLiteral(" style=")
               + quoted(QStringLiteral("background-color:#") + ColorToHTMLHex(AlternateRowColor()) + QLatin1Char(';'));
        FAltRow = true;
    }
    PutLine(tag + QLatin1Char('>'));
    FRowOpened = true;
}

// Runs after the record has been counted, so the test sees the new number: with DestCols 2 the row
// stays open at count 1 and closes at count 2. In the single-row layout it closes whatever the
// count is.
void TWZExport2HTML::CloseRow()
{
    if (FRowOpened && (SingleRow() || RowsExported() % DestCols() == 0)) {
        PutLine(QStringLiteral("</tr>"));
        FRowOpened = false;
        FAltRow = false;
    }
}

// Writes one record with its row tags. A loaded template body takes over completely, and none of
// the table row logic runs then.
void TWZExport2HTML::WriteRecord(bool KeepBuffered, bool UpdateAggregates)
{
    if (FTemplateBody) {
        WriteTemplateBody();
        return;
    }
    // The cell level holds only for this record. It is restored both on the normal way out and
    // before an exception travels on; the totals level is left untouched.
    const TExportLevel saved = ExportLevel();
    if (saved != elTotals)
        SetExportLevel(elCell);
    const int before = RowsExported();
    try {
        if (!SingleRow())
            OpenRow();
        // True is passed on whatever the caller asked for, because the row's closing tag is still
        // to come; FinishRecordOutput below settles the buffering once the record is complete.
        TWZExport::WriteRecord(true, UpdateAggregates);
        if (!SingleRow())
            CloseRow();
    } catch (...) {
        SetExportLevel(saved);
        throw;
    }
    SetExportLevel(saved);
    // An unchanged count means the record was skipped, so there is no output to finish.
    if (RowsExported() != before) {
        const bool keep = KeepBuffered && ErrorHandlingType() != ehtIgnore && ErrorHandlingType() != ehtPrompt;
        FinishRecordOutput(keep);
        // Without a title row the first records carry the widths. They stop once a full table row
        // exists: with DestCols 3, records 1 to 3 have widths and the fourth has none.
        if (RowsExported() >= DestCols())
            FColWidthsProcessed = true;
    }
}

// Writes one cell, as a picture when MakeImageTag gives a tag and as text otherwise. A mapping
// without a target name gets no cell, but can still have its field written to a file at the end.
void TWZExport2HTML::WriteCell(int GridColumn, int MappingIndex, bool Totals)
{
    const TFieldMapping *m = Mappings()->GetItem(MappingIndex);
    if (!m->TrgFieldName().isEmpty()) {
        TDBGridCellParams &p = CellParams();
        QString alignment = alignmentText(p.Alignment);
        QString imageTag;
        if (!Totals && !m->SrcIsExpression()) {
            const TField *field = CellField(GridColumn, MappingIndex);
            // The alignment is passed by reference and becomes center when a tag is made, so this
            // has to come before the style is built.
            if (field)
                imageTag = MakeImageTag(field, GridColumn, THTMLImageRequest(), alignment);
        }
        if (FUseRawData) {
            PutLine(QStringLiteral("<td>") + (imageTag.isEmpty() ? p.Text : imageTag) + QStringLiteral("</td>"));
        } else {
            // Totals, expressions and exports without grid styling do not read the grid here; they
            // get a fixed width of 88 pixels and no cell background.
            const bool plain = Totals || m->SrcIsExpression() || !GridStyling();
            QString style;
            if (alignment != QLatin1String("left"))
                style += QStringLiteral("text-align:") + alignment + QLatin1Char(';');
            if (!SingleRow() && !FColWidthsProcessed)
                style += QStringLiteral("width:%1px;").arg(plain ? 88 : GetColumnWidth(MappingIndex));
            // A background is written only where it differs from the grid's own colour, and not in
            // a shaded row, whose colour would be covered.
            if (!plain && !FAltRow && p.BackColor() != DBGrid()->ExportGridColor())
                style += QStringLiteral("background-color:#") + ColorToHTMLHex(p.BackColor()) + QLatin1Char(';');
            const QString start = QStringLiteral("<td")
                                  + (style.isEmpty() ? QString() : QStringLiteral(" style=") + quoted(style))
                                  + QLatin1Char('>');
            QString line;
            // In the single-row layout a table row holds one caption and one value, so the row is
            // opened and closed here instead of in WriteRecord.
            if (SingleRow()) {
                OpenRow();
                // A cell without a grid column has its target name as caption.
                const QString caption = DBGrid() && GridColumn >= 0 ? DBGrid()->ExportColumnTitleCaption(GridColumn)
                                                                    : m->TrgFieldName();
                line = WriteHeaderCellText(GridColumn, MappingIndex, caption, true, false);
            }
            QString content;
            if (!imageTag.isEmpty())
                content = imageTag;
            else if (FRowsFont)
                content = CellFontText(p.Text, FRowsFont.get());
            else
                content = FormatCellText(p.Text, p.FontName, p.FontColor, p.FontSize, p.FontStyle);
            PutLine(line + start + content + QStringLiteral("</td>"));
            if (SingleRow()) {
                FRowOpened = true;
                CloseRow();
            }
        }
    }
    if (Mappings()->HasTargetFiles()) {
        QString fileName;
        WriteFieldFile(GridColumn, MappingIndex, fileName);
    }
}

// Ends the table and, after the last one, the document. The closing lines are the ones
// PrepareAppend looks for, in this order; output a handler adds between the table and the body end
// keeps a later plain append from matching.
void TWZExport2HTML::WriteFooter()
{
    if (FRowOpened) {
        // Fills up the last row when the records do not divide evenly. With DestCols 3 and 7
        // records the remainder is 1, so 2 empty groups follow.
        const int missing = DestCols() - RowsExported() % DestCols();
        if (RowsExported() % DestCols() != 0) {
            for (int group = 0; group < missing; ++group)
                for (int i = 0; i < Mappings()->Count(); ++i)
                    PutLine(QStringLiteral(" <td></td>"));
        }
        PutLine(QStringLiteral("</tr>"));
        FRowOpened = false;
    }
    if (Mappings()->HasTargetTotalsExpressions()) {
        PutLine(QStringLiteral("<tr>"));
        for (int i = 0; i < Mappings()->Count(); ++i)
            PutLine(QStringLiteral(" <td></td>"));
        PutLine(QStringLiteral("</tr>"));
    }
    PutLine(QStringLiteral("</table>"));
    if (OnBeforeWriteFooter)
        OnBeforeWriteFooter(this);
    // The body stays open while further tables go to the same file. With 3 table mappings the
    // indexes 0 and 1 leave it open and index 2 closes it.
    const bool moreTables = MultipleToOneFile() && TableMappings()
                            && MultiExportItemIndex() < TableMappings()->Count() - 1;
    if (!moreTables) {
        PutLine(QStringLiteral("</body>"));
        PutLine(QStringLiteral("</html>"));
    }
    FinishTableOutput();
}

// Keeps the row flag in step with a record that is given up. If that record would have started a
// table row, the flag is cleared so that no closing tag is written for it; in the middle of a row
// the earlier records still need theirs, and the flag stays.
void TWZExport2HTML::HandleRowError(const QString &ErrorMessage, const QString &TargetName, quint32 RowNo,
                                    bool &SkipRecord, bool CanRaise)
{
    // The inherited handler can throw, and the flag has to be corrected on that way out as well.
    try {
        TWZExport::HandleRowError(ErrorMessage, TargetName, RowNo, SkipRecord, CanRaise);
    } catch (...) {
        if (RowsExported() % DestCols() == 0)
            FRowOpened = false;
        throw;
    }
    if ((SkipRecord || !InProgress()) && RowsExported() % DestCols() == 0)
        FRowOpened = false;
}

void TWZExport2HTML::WriteWatermark(const QString &AText)
{
    if (!AText.isEmpty())
        PutLine(QStringLiteral("<!-- ") + AText + QStringLiteral(" -->"));
}

// ---- continuing a document -----------------------------------------------------

void TWZExport2HTML::PrepareAppend(QIODevice &stream)
{
    // A known start position is simply taken up; nothing is checked or cut in this case.
    if (StartStreamPos() > 0 && StartStreamPos() <= stream.size()) {
        stream.seek(StartStreamPos());
        return;
    }
    if (ExportMode() != emAppend || stream.size() == 0)
        return;
    stream.seek(0);
    const QByteArray head = stream.read(20);
    // The existing document's byte order mark decides the encoding of the comparison. Without one
    // the exporter's own encoding is assumed.
    const TEncoding *encoding = TEncoding::DetectBOM(head);
    if (!encoding)
        encoding = EncodingObject();
    const QString lt = LineTerminator();
    // Built with the current line terminator, so a document written with a different one does not
    // match. For a new table only the body and html ends are removed; for more rows in the same
    // table its closing tag has to go too.
    QString ending = QStringLiteral("</body>") + lt + QStringLiteral("</html>") + lt;
    if (!FAppendAsTable)
        ending.prepend(QStringLiteral("</table>") + lt);
    const QByteArray end = encoding->GetBytes(ending);
    // The end is cut only where the document really ends with it; anything
    // else would cut away content.
    bool endsAsExpected = end.size() < stream.size();
    if (endsAsExpected) {
        stream.seek(stream.size() - end.size());
        endsAsExpected = stream.read(end.size()) == end;
    }
    // The cut below does not look at this result again, so it depends on HandleError leaving the
    // function here.
    if (!endsAsExpected)
        HandleError(QStringLiteral("ExpErr-00004: The document '%1' does not end as an exported HTML document; "
                                   "it was left unchanged.")
                        .arg(ExportFileName()),
                    ExportFileName(), true);
    const qint64 cut = stream.size() - end.size();
    if (!TruncateStream(stream, cut))
        HandleError(QStringLiteral("Cannot write file \"%1\".").arg(ExportFileName()), ExportFileName(), true);
    stream.seek(cut);
    // A new table needs its own header and captions, while appended rows continue under the
    // existing ones.
    if (FAppendAsTable) {
        SetAppendingWriteHeader(true);
        SetAppendingWriteTitle(true);
        FTableTitleTag = QStringLiteral("h2");
    }
    // Pictures of this run follow those already in the folder.
    QString folderName;
    const QDir folder(ImageFolder(QStringLiteral("<auto>"), folderName));
    int highest = 0;
    for (const QString &name : folder.entryList({QStringLiteral("grwexp*")}, QDir::Files)) {
        bool ok = false;
        // Skips the 6 letters of grwexp and reads the rest as a number: grwexp000012.jpg gives 12.
        // Standard pictures such as grwexpDBG_MEMO.jpg fail the conversion and are passed over.
        const int n = QFileInfo(name).completeBaseName().mid(6).toInt(&ok);
        if (ok)
            highest = qMax(highest, n);
    }
    FImageCounter = highest;
}

// ---- pictures ----------------------------------------------------------------

QString TWZExport2HTML::ImageFolder(const QString &Folder, QString &FolderName) const
{
    const QFileInfo target(ExportFileName());
    QString folder = Folder;
    if (folder.isEmpty() || folder == QLatin1String("<auto>"))
        folder = target.completeBaseName() + QStringLiteral("_files");
    FolderName = QDir::fromNativeSeparators(QDir::cleanPath(folder));
    if (!QDir::isAbsolutePath(folder))
        folder = target.absoluteDir().filePath(folder);
    return folder;
}

// Saves the picture of a field and returns its image tag. An empty result means no picture, and
// WriteCell then writes the cell's text. Callers with a plain cell pass a default request;
// template requests bring their own names, format and size, and work even when pictures are not
// included.
QString TWZExport2HTML::MakeImageTag(const TField *Field, int GridColumn, const THTMLImageRequest &Request,
                                     QString &Alignment)
{
    if (!(FIncludeImages || Request.FromTemplate) || ExportFileName().isEmpty() || !Field)
        return QString();
    TPicture picture;
    QByteArray source; // the bytes of a data picture as stored
    bool dataPicture = false;
    QString standardName;
    try {
        // Here the picture is what the grid displays, which may be one of its own icons; otherwise
        // it is read from the field's data.
        const bool gridMode = !Request.FromTemplate && GridStyling() && FTargetImageFormat == tifUseGridSettings;
        if (gridMode) {
            if (GridColumn < 0)
                return QString();
            TDBGridCellParams &p = CellParams();
            // The memo picture gives way to the memo's text when memos are
            // exported.
            if (p.ImageIndex() == -1 || (p.ImageIndex() == 1 && IncludeMemo()))
                return QString();
            bool standard = false;
            const QImage image = DBGrid()->ExportCellGraphic(GridColumn, p, standard);
            if (image.isNull())
                return QString();
            if (standard)
                standardName = standardPictureName(p.ImageIndex());
            // A displayed picture has no stored bytes, so source stays empty and the file is
            // written by saveToFile.
            picture = TPicture(image, gkBitmap);
            dataPicture = !standard;
        } else {
            picture = FieldPicture(Field, &source);
            dataPicture = !picture.isEmpty();
        }
    } catch (const Exception &) {
        return QString(); // a picture that cannot be read leaves the text
    }
    if (picture.isEmpty())
        return QString();

    // Name and format of the file.
    TGraphicKind kind = picture.kind();
    QString extension;
    if (Request.FromTemplate) {
        // A type that is none of these words keeps the picture's own kind, while an empty type
        // means PNG.
        const QString type = Request.ImageType;
        if (type == QLatin1String("gif"))
            kind = gkGIF;
        else if (type == QLatin1String("jpg") || type == QLatin1String("jpeg"))
            kind = gkJPEG;
        else if (type == QLatin1String("png") || type.isEmpty())
            kind = gkPNG;
        extension = extensionOf(kind);
    } else if (!standardName.isEmpty() || FTargetImageFormat == tifUseGridSettings) {
        // Kinds other than GIF, PNG and JPEG are converted to JPEG here, which includes a bitmap
        // taken from the grid.
        kind = kind == gkGIF || kind == gkPNG || kind == gkJPEG ? kind : gkJPEG;
        extension = extensionOf(kind);
    } else if (FTargetImageFormat == tifUseSource) {
        extension = extensionOf(kind);
    } else {
        kind = kindOfFormat(FTargetImageFormat);
        extension = extensionOf(kind);
    }
    QString fileName;
    if (Request.FromTemplate && !Request.FileName.isEmpty() && Request.FileName != QLatin1String("<auto>")) {
        fileName = Request.FileName;
    } else {
        const QString base = Request.FromTemplate && !Request.BaseName.isEmpty() ? Request.BaseName
                                                                                 : QStringLiteral("grwexp");
        // Data pictures get a running number of six digits: after counter 6 the next is
        // grwexp000007.jpg. The number is used up even if saving fails later. Standard pictures
        // have a fixed name, so cells with the same icon share one file.
        if (dataPicture)
            fileName = base + QStringLiteral("%1").arg(++FImageCounter, 6, 10, QLatin1Char('0')) + extension;
        else
            fileName = base + standardName + extension;
    }

    QString folderName;
    QString path;
    if (Request.FromTemplate) {
        // Folder and name come from the template: they stay inside the
        // export file's folder, and a refusal is the record's error.
        ImageFolder(Request.Folder, folderName);
        const bool autoFolder = Request.Folder.isEmpty() || Request.Folder == QLatin1String("<auto>");
        // An absolute file name is checked as it stands, not read below the
        // folder.
        path = FilePathInExportFolder(QDir::isAbsolutePath(fileName)
                                          ? fileName
                                          : (autoFolder ? folderName : Request.Folder) + QLatin1Char('/') + fileName);
    } else {
        path = QDir(ImageFolder(Request.Folder, folderName)).filePath(fileName);
    }
    int width = 0, height = 0;
    // A standard picture already beside the target stays as it is.
    if (dataPicture || !QFileInfo::exists(path)) {
        try {
            // The pictures follow the target: staged for this run and moved
            // in place with it, so a cancelled run leaves the folder as it
            // was.
            MakeSideFolder(QFileInfo(path).absolutePath());
            // From here on path is the staged file, and the existence test before the tag is built
            // looks at that one; the link itself uses the final folder and name.
            path = SideFilePath(path);
            // A standard picture is written once a run: its staged file is
            // empty until then.
            if (dataPicture || QFileInfo(path).size() == 0) {
                // Stored bytes are copied unchanged when the format stays the same, which avoids
                // encoding a JPEG a second time. Bitmaps and changed formats go through
                // saveToFile.
                if (!source.isEmpty() && picture.kind() == kind && kind != gkBitmap)
                    writeFileAtomically(path, source, true); // saved as it is
                else
                    picture.saveToFile(path, kind, true);
            }
        } catch (const EDiskFloor &) {
            throw; // ends the run
        } catch (const Exception &) {
            // Ignored: a picture that cannot be saved gets no tag; the cell keeps its text.
            return QString();
        }
        width = picture.width();
        height = picture.height();
    } else {
        // An existing standard picture is not opened, so its size comes from fixed values: 13 by
        // 13 for the check marks, 16 by 14 for the other icons.
        const bool check = standardName == QLatin1String("DBG_TRUE") || standardName == QLatin1String("DBG_FALSE");
        width = check ? 13 : 16;
        height = check ? 13 : 14;
    }
    // A size of -1 means the template gave none and the picture's own size holds. A width of 0
    // passes this test but then yields no tag.
    if (Request.FromTemplate) {
        if (Request.Width != -1)
            width = Request.Width;
        if (Request.Height != -1)
            height = Request.Height;
    }
    if (width <= 0 || !QFileInfo::exists(path))
        return QString();
    QString tag = QStringLiteral("<img src=") + quoted(EscapeHTMLText(folderName + QLatin1Char('/') + fileName));
    if (!Request.AltText.isEmpty())
        tag += QStringLiteral(" alt=") + quoted(EscapeHTMLText(Request.AltText));
    tag += QStringLiteral(" width=") + quoted(QString::number(width)) + QStringLiteral(" height=")
           + quoted(QString::number(height)) + QLatin1Char('>');
    if (!Request.FromTemplate)
        Alignment = QStringLiteral("center");
    return tag;
}

// ---- the index page -------------------------------------------------------------

bool TWZExport2HTML::CreateIndexFile(const QStringList &FileMappings, QString &FileName)
{
    const QFileInfo last(ExportFileName().isEmpty() ? FileName : ExportFileName());
    FileName = last.absoluteDir().filePath(QStringLiteral("index.") + last.suffix());
    if (QFileInfo::exists(FileName) && PromptDropTarget() && BeforeDropTarget) {
        bool skip = false, cancel = false, yesToAll = false;
        TExportMode mode = ExportMode();
        BeforeDropTarget(this, FileName, mode, skip, cancel, yesToAll);
        if (skip || cancel)
            return false;
        if (yesToAll)
            SetPromptDropTarget(false);
    }
    // DocHeadLines reads the page title from FTitle, so it has to be set before the head is built.
    FTitle = QStringLiteral("Index");
    UpdateEncoding();
    const QString lt = LineTerminator();
    QString page = DocHeadLines().join(lt) + lt;
    for (const QString &line : FileMappings) {
        if (line.trimmed().isEmpty())
            continue;
        // A line is split at its first equals sign: orders.html=Orders links to orders.html with
        // the caption Orders. Further equals signs belong to the caption.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? line : line.left(eq);
        const QString caption = eq < 0 ? QString() : line.mid(eq + 1);
        page += QStringLiteral("<a href=") + quoted(EscapeHTMLText(name)) + QStringLiteral(" target=")
                + quoted(QStringLiteral("_blank")) + QLatin1Char('>') + EscapeHTMLText(caption) + QStringLiteral("</a>")
                + QStringLiteral("<br>") + lt;
    }
    page += QStringLiteral("</body>") + lt + QStringLiteral("</html>") + lt;
    writeFileAtomically(FileName,
                        (IncludeBOM() ? EncodingObject()->GetPreamble() : QByteArray())
                            + EncodingObject()->GetBytes(page),
                        true);
    if (LogFileWriter())
        *LogFileWriter() << FormatDateTime(QStringLiteral("c"), Now()) << QStringLiteral(" Index file created\r\n");
    return true;
}

} // namespace tabulix

namespace tabulix {

// ---- functions and the entry -------------------------------------------------------

QString TWZExport2HTML::ExternalFunctionNames() const
{
    if (!FInTemplate)
        return TWZExport::ExternalFunctionNames();
    // The list is comma-separated and joined without adding separators, so the inherited part must
    // end with a comma when it is not empty. Outside a template the extra names stay unknown.
    return QStringLiteral("vez_loop_start,vez_make_img_tag,") + TWZExport::ExternalFunctionNames()
           + QStringLiteral("doc_title,");
}

void TWZExport2HTML::GetFunctionParamCount(const QString &FunctionName, qint32 &FunctionParamCount,
                                           TFunctionParamDefs &FunctionParamDefs)
{
    // Answers for doc_title, which takes no arguments, whatever its letter case. GetFunctionValue
    // makes the same test, so a function added here needs its branch there as well.
    if (FunctionName.compare(QLatin1String("doc_title"), Qt::CaseInsensitive) == 0) {
        FunctionParamCount = 0;
        FunctionParamDefs.clear();
        return;
    }
    TWZExport::GetFunctionParamCount(FunctionName, FunctionParamCount, FunctionParamDefs);
}

void TWZExport2HTML::GetFunctionValue(const QString &FunctionName, const TFunctionParams &FunctionParams,
                                      TFunctionValue &FunctionValue, bool &CancelCalcExpression, QString &ErrMsg)
{
    if (FunctionName.compare(QLatin1String("doc_title"), Qt::CaseInsensitive) == 0) {
        FunctionValue.AType = fptString;
        // The title is read at the time of the call, so the expression sees its current value.
        FunctionValue.AValue = FTitle;
        return;
    }
    TWZExport::GetFunctionValue(FunctionName, FunctionParams, FunctionValue, CancelCalcExpression, ErrMsg);
}

void TWZExport2HTML::ExportToFile(QString &FileName)
{
    // An empty Template selects the normal table export; otherwise the template decides the
    // document's layout.
    if (FTemplate.isEmpty()) {
        TWZExport::ExportToFile(FileName);
        return;
    }
    ExportTemplateToFile(FileName);
}

} // namespace tabulix
