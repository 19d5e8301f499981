/*
 * Turns a run over the records into RTF table rows and puts a finished document head in front of
 * them. ExportToStream clears the colour and font lists, runs the base export into a temporary
 * file, and then writes the head and copies the table after it. During the run the Write methods
 * emit the rows, and TextRun and CellDefinition register the colours and fonts they meet through
 * ColorIndex and FontIndex. The numbers handed out are list positions, so the lists may only grow
 * while a table is being written. RTF wants a row's cell definitions before its contents, which is
 * why colours and widths are worked out ahead of the cell texts.
 */
#include "wzcommon/dataexport/wzExportRTF.h"

#include "platform/classes/PropertyTable.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Picture.h"
#include "platform/graphics/WmfWriter.h"
#include "platform/os/SystemInfo.h"
#include "platform/rtl/DiskFloor.h"
#include "platform/rtl/Encoding.h"
#include "wzcommon/dataexport/wzExportGrid.h"

#include <QTemporaryFile>

namespace tabulix {

namespace {

// All three channels are equal, so the byte order of red and blue in a TColor makes no difference
// here.
constexpr TColor kHeaderGrey = 0xD6D6D6;

QString alignmentWord(TAlignment alignment)
{
    switch (alignment) {
    case taRightJustify: return QStringLiteral("\\qr");
    case taCenter: return QStringLiteral("\\qc");
    default: return QStringLiteral("\\ql");
    }
}

// Two digits per byte, the form in which RTF picture data stands by default; the text is twice as
// long as the bytes.
QString hexText(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

} // namespace

// The defaults given here equal the member initialisers in the class; change both together, or a
// new exporter will differ from its declared defaults.
void TWZExport2RTF::DefineProperties(TPropertyTable &table) const
{
    TWZExport::DefineProperties(table);
    table.SetWords("CellBorderType", CellBorderTypeWords())
        .SetDefault("TableTitle", QString())
        .SetDefault("IncludeImages", false)
        .SetDefault("ConvertImagesToBMP", false)
        .SetDefault("CellBorderType", QStringLiteral("cbtNone"));
}

QString TWZExport2RTF::EscapeText(const QString &Text)
{
    QString out;
    out.reserve(Text.size() + 8);
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text.at(i);
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += QLatin1Char('\\');
            out += c;
        } else if (u == '\r' || u == '\n') {
            // A CR LF pair is one break, so the LF is skipped; a lone CR or a lone LF also gives
            // one \line.
            if (u == '\r' && i + 1 < Text.size() && Text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += QLatin1String("\\line ");
        } else if (u == '\t') {
            out += QLatin1String("\\tab ");
        } else if (u < 32) {
            // Other control characters are dropped without a replacement.
            continue;
        } else if (u < 128) {
            out += c;
        } else {
            // A reader without Unicode takes the ANSI character after it.
            out += QStringLiteral("\\u%1").arg(int(qint16(u)));
            const QByteArray ansi = TEncoding::ANSI()->GetBytes(QString(c));
            if (ansi.size() == 1 && ansi != "?")
                out += QStringLiteral("\\'%1").arg(uchar(ansi.at(0)), 2, 16, QLatin1Char('0'));
            else
                out += QLatin1Char('?');
        }
    }
    return out;
}

// Also the null check for DBGrid(): code that reads the grid's looks relies on this having
// returned true.
bool TWZExport2RTF::GridStyling() const
{
    return DBGrid() && UseGUIViewSettings();
}

// A twip is 1/1440 inch: at 96 pixels per inch, 48 pixels give 720. The cast makes the division a
// floating-point one, and the result is cut to a whole twip.
int TWZExport2RTF::Twips(int Pixels) const
{
    return int(double(Pixels) / screenPixelsPerInch() * 1440);
}

// Expression mappings take the fixed 88 pixels even when the grid's looks are used. The header and
// the record rows both take their widths from here, which keeps their cell edges aligned.
int TWZExport2RTF::ColumnTwips(int MappingIndex) const
{
    const bool expression = Mappings()->GetItem(MappingIndex)->SrcIsExpression();
    return Twips(GridStyling() && !expression ? GetColumnWidth(MappingIndex) : 88);
}

QString TWZExport2RTF::Spacing() const
{
    // Flat grids space their paragraphs half as much.
    return GridStyling() && DBGrid()->ExportFlat() ? QStringLiteral("\\sb12\\sa12") : QStringLiteral("\\sb24\\sa24");
}

// Finds the colour or appends it. clNone counts as white, so a cell without a colour of its own is
// shaded white.
int TWZExport2RTF::ColorIndex(TColor Color)
{
    const TColor rgb = Color == clNone ? clWhite : ColorToRGB(Color);
    const auto known = FColorIndexes.constFind(rgb);
    if (known != FColorIndexes.cend())
        return known.value();
    // Each channel fills three characters, so ExportToStream can cut the entry at 0, 3 and 6: 255,
    // 0, 128 is stored as "255  0128".
    FColorTable << QString::asprintf("%3d%3d%3d", GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
    return FColorIndexes[rgb] = int(FColorTable.size() - 1);
}

// The lookup is by exact name, so spellings that differ in case get separate entries.
int TWZExport2RTF::FontIndex(const QString &Name)
{
    const auto known = FFontIndexes.constFind(Name);
    if (known != FFontIndexes.cend())
        return known.value();
    FFontTable << Name;
    return FFontIndexes[Name] = int(FFontTable.size() - 1);
}

// Styles are switched on but not off again; callers put the run inside braces, and the end of that
// group ends the styles.
QString TWZExport2RTF::TextRun(const QString &FontName, TFontStyles Styles, TColor Background, const QString &Text,
                               TColor FontColor, int Size)
{
    // RTF counts font sizes in half points: 10 points become \fs20.
    QString run = QStringLiteral("\\fs") + QString::number(Size * 2);
    if (Styles.contains(fsBold))
        run += QStringLiteral("\\b");
    if (Styles.contains(fsItalic))
        run += QStringLiteral("\\i");
    if (Styles.contains(fsStrikeOut))
        run += QStringLiteral("\\strike");
    if (Styles.contains(fsUnderline))
        run += QStringLiteral("\\ul");
    run += QStringLiteral("\\f") + QString::number(FontIndex(FontName)) + QStringLiteral("\\cf")
           + QString::number(ColorIndex(FontColor));
    if (Background != clNone)
        run += QStringLiteral("\\cb") + QString::number(ColorIndex(Background));
    // The space ends the last control word. Without it a text such as "5" would be read as part of
    // the colour number before it.
    return run + QLatin1Char(' ') + Text;
}

QString TWZExport2RTF::CellBorders() const
{
    if (FCellBorderType == cbtNone)
        return QString();
    // Widths are in twips, 20 to the point: 0.75, 1.5 and 2.25 points.
    const int width = FCellBorderType == cbtThin ? 15 : FCellBorderType == cbtMedium ? 30 : 45;
    QString out;
    // Border colour 0 is black only because ExportToStream registers clBlack first.
    for (const char *side : {"l", "t", "b", "r"})
        out += QStringLiteral("\\clbrdr") + QLatin1String(side) + QStringLiteral("\\brdrw") + QString::number(width)
               + QStringLiteral("\\brdrs\\brdrcf0") + LineTerminator();
    return out;
}

// The shading of 10000 is 100 percent, so the pattern colour fills the whole cell. Right is the
// cell's right edge counted from the row's start, not its width; callers pass a running sum.
QString TWZExport2RTF::CellDefinition(TColor Background, int Right)
{
    return CellBorders() + QStringLiteral("\\clshdng10000\\clcfpat") + QString::number(ColorIndex(Background))
           + QStringLiteral("\\cellx") + QString::number(Right);
}

TColor TWZExport2RTF::HeaderColor(int MappingIndex) const
{
    const bool expression = Mappings()->GetItem(MappingIndex)->SrcIsExpression();
    return GridStyling() && !expression ? DBGrid()->ExportFixedColor() : kHeaderGrey;
}

// Works out the shading from the record the dataset stands on, before WriteCell runs for that
// cell. Call it only under GridStyling, as it uses the grid unchecked.
TColor TWZExport2RTF::CellBackColor(int MappingIndex)
{
    const int column = MappingGridColumn(MappingIndex);
    if (column < 0)
        return clNone;
    TDBGridCellParams params;
    // The column's own colour wins; the grid's is used when the column has none.
    const TColor own = DBGrid()->ExportColumnColor(column);
    params.SetBackColor(own == clNone ? DBGrid()->ExportGridColor() : own);
    params.Alignment = DBGrid()->ExportColumnAlignment(column);
    params.Text = GetFieldText(DBGrid()->ExportColumnField(column), MappingIndex);
    // The colour is read back after this call, so what the grid sets for this one cell counts.
    DBGrid()->ExportCellParams(column, params);
    return params.BackColor();
}

// The exporter's header font goes before the grid column's title font, and the menu font is the
// last resort. The alignment still comes from the grid column when the exporter's font is used.
void TWZExport2RTF::WriteHeaderCell(int GridColumn, int MappingIndex, const QString &Caption)
{
    const bool gridColumn = GridStyling() && GridColumn >= 0 && !Mappings()->GetItem(MappingIndex)->SrcIsExpression();
    const TFont font = ColHeadersFont() ? *ColHeadersFont()
                       : gridColumn     ? DBGrid()->ExportColumnTitleFont(GridColumn)
                                        : ScreenMenuFont();
    const QString alignment = alignmentWord(gridColumn ? DBGrid()->ExportColumnTitleAlignment(GridColumn)
                                                       : taLeftJustify);
    WriteString(
        QStringLiteral("\\pard\\intbl{") + alignment + Spacing()
        + TextRun(font.Name, font.Style, HeaderColor(MappingIndex), EscapeText(Caption), font.Color, font.Size()));
    PutLine(QStringLiteral("\\cell}"));
}

void TWZExport2RTF::ExportToStream(QIODevice &stream)
{
    // Checked before anything is written, so the target stream stays untouched when this fails.
    if (SingleRow() && !DBGrid())
        throw Exception(QStringLiteral("The RTF export of single rows takes each row's caption from a data grid; "
                                       "bind a data grid or export whole records."));
    FColorTable.clear();
    FFontTable.clear();
    FColorIndexes.clear();
    FFontIndexes.clear();
    FRowOpen = false;
    // The order matters: black must get index 0, which CellBorders writes as a fixed number.
    ColorIndex(clBlack);
    ColorIndex(clWhite);
    ColorIndex(clBtnFace);
    // The table waits in a temporary file rather than in memory, so a large
    // export does not hold the whole document.
    TFlooredFile<QTemporaryFile> cache{TDiskFloor::ForTemporaryFiles()};
    if (!cache.open())
        throw EFOpenError(QStringLiteral("Cannot create a temporary file. %1").arg(cache.errorString()));
    TWZExport::ExportToStream(cache);
    // What the run still holds when a file export owns the buffer.
    CopyMemoryStream(cache);

    // Outside this range the stream keeps its present position and the output goes there.
    if (StartStreamPos() > 0 && StartStreamPos() <= stream.size())
        stream.seek(StartStreamPos());
    QString head;
    if (!MultipleToOneFile() || MultiExportItemIndex() <= 0) {
        const QString lt = LineTerminator();
        head = QStringLiteral("{\\rtf0\\ansi") + lt + QStringLiteral("{\\colortbl");
        // Written in list order, since a reader numbers the entries by position; trimming removes
        // the padding blanks.
        for (const QString &entry : FColorTable)
            head += QStringLiteral("\\red%1\\green%2\\blue%3;")
                        .arg(entry.mid(0, 3).trimmed(), entry.mid(3, 3).trimmed(), entry.mid(6, 3).trimmed());
        head += QLatin1Char('}') + lt + QStringLiteral("{\\fonttbl");
        for (qsizetype i = 0; i < FFontTable.size(); ++i)
            head += QStringLiteral("\\f%1\\fnil %2;").arg(i).arg(EscapeText(FFontTable.at(i)));
        head += QLatin1Char('}') + lt;
    }
    const auto put = [&stream](const QByteArray &bytes) {
        // A short write counts as a failure too, so a full disk cannot pass for a finished
        // document.
        if (stream.write(bytes) != bytes.size())
            throw EWriteError(QStringLiteral("Stream write error. %1").arg(stream.errorString()));
    };
    put(EncodingObject()->GetBytes(head));
    cache.seek(0);
    // Copied in pieces of 1 MiB, so memory use does not grow with the table.
    while (!cache.atEnd())
        put(cache.read(1 << 20));
    if (MultipleToOneFile() && TableMappings() && MultiExportItemIndex() < TableMappings()->Count() - 1)
        SetCurrentStreamPos(stream.pos());
}

void TWZExport2RTF::WriteTitle()
{
    QString title = FTableTitle;
    // A title given for the current table mapping replaces the general one; an empty one does not.
    if (MultiExportItemIndex() >= 0 && TableMappings() && MultiExportItemIndex() < TableMappings()->Count()
        && !TableMappings()->GetItem(MultiExportItemIndex())->TrgTableTitle().isEmpty())
        title = TableMappings()->GetItem(MultiExportItemIndex())->TrgTableTitle();
    if (!title.isEmpty()) {
        if (const TFont *font = TableTitleFont())
            PutLine(QStringLiteral("\\pard{")
                    + TextRun(font->Name, font->Style, clNone, EscapeText(title), font->Color, font->Size())
                    + QStringLiteral("}\\par"));
        else
            PutLine(QStringLiteral("\\pard\\b\\f0\\fs24 ") + EscapeText(title) + QStringLiteral("\\b0\\par"));
    }
    // Without any cell only the title is written, as a table row needs at least one cell.
    bool any = false;
    for (int i = 0; i < Mappings()->Count() && !any; ++i)
        any = HasCell(i);
    if (!any)
        return;
    PutLine(QStringLiteral("\\trowd\\trgaph40"));
    // The edge keeps growing across the groups: two groups of two 1320-twip columns end at 1320,
    // 2640, 3960 and 5280.
    int right = 0;
    for (int group = 0; group < DestCols(); ++group) {
        for (int i = 0; i < Mappings()->Count(); ++i) {
            if (!HasCell(i))
                continue;
            right += ColumnTwips(i);
            PutLine(CellDefinition(HeaderColor(i), right));
        }
    }
    PutLine(QStringLiteral("{\\trrh0"));
    for (int group = 0; group < DestCols(); ++group) {
        for (int i = 0; i < Mappings()->Count(); ++i) {
            if (HasCell(i))
                WriteHeaderCell(MappingGridColumn(i), i, Mappings()->GetItem(i)->TrgFieldName());
        }
    }
    PutLine(QStringLiteral("\\pard\\intbl\\row}"));
}

// The base method gets true for KeepBuffered, and the caller's own value is applied once at the
// end, by FinishRecordOutput. The export level is put back on both ways out.
void TWZExport2RTF::WriteRecord(bool KeepBuffered, bool UpdateAggregates)
{
    const TExportLevel saved = ExportLevel();
    const bool totals = saved == elTotals;
    if (!totals)
        SetExportLevel(elCell);
    try {
        if (SingleRow()) {
            // Every cell writes a table row of its own.
            TWZExport::WriteRecord(true, UpdateAggregates);
        } else {
            // With three groups a row opens at counts 0, 3 and 6; the same test after the base
            // call closes it when the count reaches the next multiple.
            if (totals || RowsExported() % DestCols() == 0) {
                PutLine(QStringLiteral("\\trowd\\trgaph40"));
                // Counts table rows, not records: with three groups, records 4 to 6 form the
                // second row and take the alternate colour.
                const bool odd = (RowsExported() / DestCols()) % 2 == 1;
                TDataSet *ds = SrcDataset();
                // Looking ahead needs a dataset that can go back, and serves only colours that
                // depend on the record.
                const bool followRecords = GridStyling() && ds && !ds->UniDirectional()
                                           && AlternateRowColor() == clNone;
                int moved = 0;
                int right = 0;
                for (int group = 0; group < (totals ? 1 : DestCols()); ++group) {
                    // Each group's colours are those of its own record.
                    if (group > 0 && followRecords && !ds->Eof()) {
                        ds->Next();
                        // A Next that hits the end leaves the dataset on its last record, so it is
                        // not counted; otherwise the way back would go one record too far. With
                        // three groups and one record left after the first, moved stays 1, and the
                        // third group fails the moved == group test and gets no colour.
                        moved += ds->Eof() ? 0 : 1;
                    }
                    for (int i = 0; i < Mappings()->Count(); ++i) {
                        if (!HasCell(i))
                            continue;
                        TColor back = clNone;
                        if (AlternateRowColor() != clNone && odd)
                            back = AlternateRowColor();
                        else if (GridStyling() && !totals && !Mappings()->GetItem(i)->SrcIsExpression()
                                 && (group == 0 || moved == group))
                            back = CellBackColor(i);
                        right += ColumnTwips(i);
                        PutLine(CellDefinition(back, right));
                    }
                }
                // Back to the row's first record, whose cells are written next.
                for (; moved > 0; --moved)
                    ds->Prior();
                PutLine(QStringLiteral("{\\trrh0"));
                FRowOpen = true;
            }
            TWZExport::WriteRecord(true, UpdateAggregates);
            if (totals || RowsExported() % DestCols() == 0) {
                PutLine(QStringLiteral("\\pard\\intbl\\row}"));
                FRowOpen = false;
            }
        }
    } catch (...) {
        SetExportLevel(saved);
        throw;
    }
    SetExportLevel(saved);
    FinishRecordOutput(KeepBuffered);
}

// Returns a complete RTF picture group, or an empty string when there is no picture, in which case
// WriteCell writes the text.
QString TWZExport2RTF::PictureText(int GridColumn, int MappingIndex)
{
    TPicture picture;
    try {
        if (GridStyling()) {
            if (GridColumn < 0)
                return QString();
            bool standard = false;
            const QImage image = DBGrid()->ExportCellGraphic(GridColumn, CellParams(), standard);
            if (!image.isNull())
                picture = TPicture(image);
        } else {
            if (const TField *field = CellField(GridColumn, MappingIndex))
                picture = FieldPicture(field);
        }
    } catch (const Exception &) {
        return QString(); // the cell keeps its text
    }
    if (picture.isEmpty())
        return QString();
    const int w = picture.width();
    const int h = picture.height();
    const int room = GridStyling() ? GetColumnWidth(MappingIndex) - 6 : 88;
    const double ppi = screenPixelsPerInch();
    int goalWidth = Twips(w);
    int goalHeight = Twips(h);
    // Pictures are only made smaller, with their proportions kept: 200 by 100 pixels in a room of
    // 88 at 96 pixels per inch are shown at about 1320 by 660 twips. The image data itself keeps
    // its full size.
    if (room < w) {
        goalWidth = int(room / ppi * 1440);
        goalHeight = int(double(room) * h / w / ppi * 1440);
    }
    // The space after the last number keeps the hex digits from being read as part of it; in the
    // metafile form the line terminator does this.
    if (FConvertImagesToBMP)
        return QStringLiteral("{\\pict\\dibitmap0\\picw%1\\pich%2\\picwgoal%3\\pichgoal%4 ")
                   .arg(w)
                   .arg(h)
                   .arg(goalWidth)
                   .arg(goalHeight)
               + hexText(encodePackedDib(picture.image())) + QStringLiteral(" }");
    return QStringLiteral("{\\pict\\wmetafile8\\picwgoal%1\\pichgoal%2").arg(goalWidth).arg(goalHeight)
           + LineTerminator() + hexText(encodeWindowsMetafile(picture.image())) + QStringLiteral(" }");
}

void TWZExport2RTF::WriteCell(int GridColumn, int MappingIndex, bool Totals)
{
    const TFieldMapping *m = Mappings()->GetItem(MappingIndex);
    if (!m->TrgFieldName().isEmpty()) {
        const TDBGridCellParams &p = CellParams();
        // A record written after the run with the row partly filled is padding from
        // WriteEmptyGroups, so it must not repeat a picture.
        const bool completing = !InProgress() && !Totals && RowsExported() % DestCols() != 0;
        const QString picture = FIncludeImages && !Totals && !m->SrcIsExpression() && !completing
                                    ? PictureText(GridColumn, MappingIndex)
                                    : QString();
        // A row of two equal cells, caption and value, opened and closed within this call.
        if (SingleRow()) {
            const int width = Twips(88);
            PutLine(QStringLiteral("\\trowd\\trgaph40"));
            int right = width;
            PutLine(CellDefinition(HeaderColor(MappingIndex), right));
            right = 2 * width;
            PutLine(CellDefinition(clNone, right));
            PutLine(QStringLiteral("{\\trrh0"));
            WriteHeaderCell(GridColumn, MappingIndex,
                            GridColumn >= 0 ? DBGrid()->ExportColumnTitleCaption(GridColumn) : m->TrgFieldName());
        }
        const QString alignment = picture.isEmpty() ? alignmentWord(p.Alignment) : QStringLiteral("\\qc");
        // The picture is RTF already and must not be escaped. It replaces the text and is centred
        // whatever the cell's alignment.
        const QString text = picture.isEmpty() ? EscapeText(p.Text) : picture;
        const TFont *rows = RowsFont();
        // The exporter's rows font replaces name, style, colour and size together, while the
        // background still comes from the cell.
        const QString run = rows ? TextRun(rows->Name, rows->Style, p.BackColor(), text, rows->Color, rows->Size())
                                 : TextRun(p.FontName, p.FontStyle, p.BackColor(), text, p.FontColor, p.FontSize);
        WriteString(QStringLiteral("\\pard\\intbl{") + alignment + Spacing() + run);
        PutLine(QStringLiteral("\\cell}"));
        if (SingleRow())
            PutLine(QStringLiteral("\\pard\\intbl\\row}"));
    }
    // Stands outside the name test, so a mapping without a target field name can still write its
    // file.
    if (Mappings()->HasTargetFiles()) {
        QString fileName;
        WriteFieldFile(GridColumn, MappingIndex, fileName);
    }
}

// Seven records in three groups leave 7 % 3 = 1 filled, so two are missing. Calls the base method
// directly, since this class's WriteRecord could start a new row. The caller makes sure the row is
// partly filled; a remainder of 0 would add a full set of empty groups.
void TWZExport2RTF::WriteEmptyGroups()
{
    // The run gives the missing groups of the last row empty cells.
    const int missing = DestCols() - RowsExported() % DestCols();
    for (int group = 0; group < missing; ++group)
        TWZExport::WriteRecord(true, false);
    PutLine(QStringLiteral("\\pard\\intbl\\row}"));
    FRowOpen = false;
}

void TWZExport2RTF::WriteFooter()
{
    // The open row must be completed before the document's closing brace is written.
    if (!SingleRow() && FRowOpen && RowsExported() % DestCols() != 0)
        WriteEmptyGroups();
    const bool moreTables = MultipleToOneFile() && TableMappings()
                            && MultiExportItemIndex() < TableMappings()->Count() - 1;
    // Closes the group that the head opens with \rtf0; while more tables follow in the same file
    // it has to stay open.
    if (!moreTables)
        WriteString(QStringLiteral("}"));
    FinishTableOutput();
}

} // namespace tabulix
