/*
 * Turns exported records into calls on a workbook writer, which a format subclass supplies through
 * the Document functions. WriteHeader opens the document and the first sheet and writes the table
 * title, WriteTitle adds the column headings, WriteRecord the rows, and WriteFooter names the
 * table's range and closes the document. WriteCell never calls the writer: it queues cells in
 * FPending, and WriteRecord sends them on once the base class has gone through the record.
 * FRowCount is the count held against SheetRowCount, and FFirstRow is where the current sheet's
 * table begins. Both are set again when WriteRecord moves on to a further sheet.
 */
#include "wzcommon/dataexport/wzExportSheet.h"

#include "platform/classes/PropertyTable.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumberFormat.h"
#include "wzcommon/dataexport/wzExportGrid.h"
#include "wzcommon/documents/wzXlsx.h"
#include "wzcommon/foundation/WZStrUtils.h"
#include "wzcommon/foundation/wzColDefs.h"
#include "wzcommon/foundation/wzFileUtils.h"

#include <QCoreApplication>

#include <cmath>

namespace tabulix {

namespace {

// The product is formed in double, so it cannot overflow int, and halves round away from zero: 100
// * 15 / 40 = 37.5 gives 38. A zero denominator gives 0 instead of a division by zero.
int mulDiv(int number, int numerator, int denominator)
{
    return denominator == 0 ? 0 : int(std::lround(double(number) * numerator / denominator));
}

// Case is ignored because spreadsheet programs take "Data" and "DATA" for the same sheet or range
// name.
bool containsIgnoringCase(const QStringList &names, const QString &name)
{
    for (const QString &n : names) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Base, or Base + suffix + n from 2, the first name not in Used; Base is
// shortened so that the name keeps within MaxLength.
QString uniqueName(const QString &Base, const QStringList &Used, const QString &LowerSuffix, int MaxLength)
{
    // A free Base comes back as it is, without being cut to MaxLength, so callers must pass one
    // that fits. CheckNames has already held the configured names to the limits.
    if (!containsIgnoringCase(Used, Base))
        return Base;
    // A Base without lower-case letters gets the suffix in capitals: "DATA" becomes "DATA_P2",
    // "Data" becomes "Data_p2".
    const QString suffix = Base == Base.toUpper() ? LowerSuffix.toUpper() : LowerSuffix;
    for (int n = 2;; ++n) {
        const QString tail = suffix + QString::number(n);
        // The tail is kept whole and Base gives way: with a limit of 31 and the tail "_p2", the
        // first 28 characters of Base remain. At least one character of Base is kept.
        const QString name = Base.left(std::max(1, MaxLength - int(tail.size()))) + tail;
        if (!containsIgnoringCase(Used, name))
            return name;
    }
}

TFont makeFont(const QString &name, int size, TColor color, TFontStyles style)
{
    TFont font;
    font.Name = name;
    font.setSize(size);
    font.Color = color;
    font.Style = style;
    return font;
}

} // namespace

TWZExportSheet::TWZExportSheet()
{
    SetUseBaseStream(false);
}

TWZExportSheet::~TWZExportSheet() = default;

void TWZExportSheet::DefineProperties(TPropertyTable &table) const
{
    TWZExport::DefineProperties(table);
    // These defaults repeat the initial values of the fields in the class, such as 80000 rows and
    // images on, so a changed default has to be changed in both places.
    table
        .SetWords("CellBorderType", CellBorderTypeWords())
        .SetWords("ImageCellDrawType", {QStringLiteral("icdStretch"), QStringLiteral("icdFitWithProportions"),
                                        QStringLiteral("icdRealSize")})
        .SetDefault("SheetName", QString())
        .SetDefault("RangeName", QString())
        .SetDefault("TableTitle", QString())
        .SetDefault("CellBorderType", QStringLiteral("cbtNone"))
        .SetDefault("SheetRowCount", 80000)
        .SetDefault("IncludeImages", true)
        .SetDefault("ImageCellDrawType", QStringLiteral("icdFitWithProportions"))
        .SetDefault("UseRawData", false)
        .SetDefault("AutoFilterAll", false)
        .SetStored("DestCols", false);
}

QString TWZExportSheet::ProgramVersion()
{
    return GetFileVersionString(QCoreApplication::applicationFilePath());
}

// Thrown by OpenSheetDocument when DocumentRef does not hold this format's kind of writer. The
// table number in the text counts from 1, so item index 1 is reported as table 2.
QString TWZExportSheet::MissingSharedDocumentMessage() const
{
    return QStringLiteral("The %1 export of table %2 should continue the workbook of the earlier tables, but it "
                          "was not handed on.")
        .arg(GetDescription())
        .arg(MultiExportItemIndex() + 1);
}

// ---- names ------------------------------------------------------------------

QString TWZExportSheet::UniqueSheetName(const QString &Base, const QStringList &Used, int MaxLength)
{
    return uniqueName(Base, Used, QStringLiteral("_p"), MaxLength);
}

QString TWZExportSheet::UniqueRangeName(const QString &Base, const QStringList &Used)
{
    return uniqueName(Base, Used, QStringLiteral("_part"), 255);
}

// In a multi-table export the name of the current table mapping counts, even when it is empty;
// FSheetName does not stand in for it. StartSheet makes up a name for an empty one.
QString TWZExportSheet::CurrentSheetName() const
{
    if (MultiExportItemIndex() >= 0 && TableMappings() && MultiExportItemIndex() < TableMappings()->Count())
        return TableMappings()->GetItem(MultiExportItemIndex())->TrgSheetName();
    return FSheetName;
}

// Follows the same choice as CurrentSheetName. An empty result means that DefineRange defines no
// name.
QString TWZExportSheet::CurrentRangeName() const
{
    if (MultiExportItemIndex() >= 0 && TableMappings() && MultiExportItemIndex() < TableMappings()->Count())
        return TableMappings()->GetItem(MultiExportItemIndex())->TrgRangeName();
    return FRangeName;
}

// Runs before OpenDocument, so a bad name stops the export before a writer is opened for the
// table. Empty names pass, since both have a meaning of their own later.
void TWZExportSheet::CheckNames() const
{
    const QString sheet = CurrentSheetName();
    if (!sheet.isEmpty() && !IsValidXlsxSheetName(sheet))
        throw Exception(QStringLiteral("The sheet name '%1' cannot name a worksheet: a sheet name has 1 to 31 "
                                       "characters, none of / \\ ? * : [ ], no apostrophe at its start or end, and "
                                       "is not History.")
                            .arg(sheet));
    const QString range = CurrentRangeName();
    if (!range.isEmpty() && !IsValidXlsxRangeName(range))
        throw Exception(QStringLiteral("The range name '%1' cannot name a range: a range name has 2 to 255 "
                                       "characters, begins with a letter, an underscore or a backslash, and holds "
                                       "only letters, full stops, underscores and backslashes.")
                            .arg(range));
}

// With three tables in one file this is true for item indexes 0 and 1 and false for 2, the table
// that has to complete the workbook.
bool TWZExportSheet::MoreTablesInFile() const
{
    return MultipleToOneFile() && TableMappings() && TableMappings()->Count() != MultiExportItemIndex() + 1;
}

// ---- the run ------------------------------------------------------------------

void TWZExportSheet::ExportToStream(QIODevice & /*stream*/)
{
    throw Exception(QStringLiteral("The %1 export writes a workbook file of its own; it cannot write into a stream "
                                   "or the clipboard. Export to a file instead.")
                        .arg(GetDescription()));
}

void TWZExportSheet::ExportToFile(QString &FileName)
{
    if (StartStreamPos() > 0) {
        FailExport(QStringLiteral("The %1 export cannot continue the file '%2' at a position: a workbook is "
                                  "always written whole.")
                       .arg(GetDescription(), FileName));
        // Keeps the base class from starting an export should FailExport come back to here.
        return;
    }
    TWZExport::ExportToFile(FileName);
}

void TWZExportSheet::ExportData()
{
    // The settings have to cover the whole run: WriteCell parses float text and passes that same
    // text to the writer, and FloatToStr turns dates into number text. A decimal comma would end
    // up in the cell values.
    ScopedFormatSettings numbers;
    numbers->DecimalSeparator = QLatin1Char('.');
    numbers->ThousandSeparator = QChar();
    TWZExport::ExportData();
}

TFieldType TWZExportSheet::MappingFieldType(int MappingIndex) const
{
    const TFieldMapping *m = Mappings()->GetItem(MappingIndex);
    return m->TrgFieldType() != ftUnknown ? m->TrgFieldType() : m->SrcFieldType();
}

// Also called for each continuation sheet, where the same name is asked for again and the suffix
// tells the sheets apart: "Orders", "Orders_p2", "Orders_p3". Without a name, the third sheet of
// the workbook becomes "Sheet3".
void TWZExportSheet::StartSheet()
{
    const QStringList used = DocumentSheetNames();
    QString name = CurrentSheetName();
    if (name.isEmpty())
        name = QStringLiteral("Sheet%1").arg(used.size() + 1);
    DocumentAddSheet(UniqueSheetName(name, used, 31));
}

void TWZExportSheet::WriteHeader()
{
    CheckNames();
    // Only a second or later table with a writer waiting in DocumentRef continues a workbook; in
    // other cases a new one is opened.
    OpenDocument(MultipleToOneFile() && MultiExportItemIndex() > 0 && DocumentRef());
    FRowCount = 0;
    FFirstRow = 0;
    StartSheet();
    QString title = FTableTitle;
    if (MultiExportItemIndex() >= 0 && TableMappings() && MultiExportItemIndex() < TableMappings()->Count())
        title = TableMappings()->GetItem(MultiExportItemIndex())->TrgTableTitle();
    // The title takes one row of SheetRowCount and is written on the table's first sheet only; the
    // sheet change in WriteRecord does not repeat it.
    if (!title.isEmpty()) {
        ++FRowCount;
        DocumentAddRow(true);
        TSheetCellLook look;
        if (FFonts.TableTitleFont())
            look.Font = *FFonts.TableTitleFont();
        else
            look.Font = makeFont(GridStyling() ? DBGrid()->ExportGridFont().Name : QStringLiteral("Arial"), 12,
                                 clBlack, TFontStyles{fsBold});
        DocumentWriteTitle(title, look);
    }
    // Taken after the title and before the headings, so the defined range leaves out the title but
    // includes the heading row.
    FFirstRow = DocumentRow() + 1;
    DocumentSetFirstDataRow(FFirstRow);
}

// The font comes from the first source that applies: the configured heading font, the screen's
// menu font without grid styling, the grid's general title font for expressions and cells without
// a grid column, then the column's own title font. Only the last case also takes over the column's
// alignment; the others stay left-justified.
TSheetCellLook TWZExportSheet::HeaderLook(int GridColumn, int MappingIndex) const
{
    TSheetCellLook look;
    const TColor fill = GridStyling() ? DBGrid()->ExportFixedColor() : RGB(214, 214, 214);
    // White counts as no fill, so such headings are left unfilled.
    look.Fill = fill == clNone || ColorToRGB(fill) == clWhite ? clNone : fill;
    const TFieldMapping *m = Mappings()->GetItem(MappingIndex);
    if (FFonts.ColHeadersFont()) {
        look.Font = *FFonts.ColHeadersFont();
    } else if (!GridStyling()) {
        look.Font = ScreenMenuFont();
    } else if (m->SrcIsExpression() || GridColumn < 0) {
        look.Font = DBGrid()->ExportTitleFont();
    } else {
        look.Font = DBGrid()->ExportColumnTitleFont(GridColumn);
        look.Alignment = DBGrid()->ExportColumnTitleAlignment(GridColumn);
    }
    look.Border = FCellBorderType != cbtNone;
    return look;
}

// Repeats the headings for each group of DestCols: three columns in two groups give six cells. The
// caller must have added the row first.
void TWZExportSheet::WriteHeaderRow()
{
    for (int group = 0; group < DestCols(); ++group) {
        for (int i = 0; i < Mappings()->Count(); ++i) {
            if (HasCell(i))
                DocumentWriteHeaderCell(Mappings()->GetItem(i)->TrgFieldName(), HeaderLook(MappingGridColumn(i), i));
        }
    }
}

// Writes the column headings; the table title comes from WriteHeader. The row counts towards
// SheetRowCount.
void TWZExportSheet::WriteTitle()
{
    ++FRowCount;
    DocumentAddRow(false);
    WriteHeaderRow();
}

// Names the table on the last sheet of the document, down to the current row. It therefore has to
// run before StartSheet adds the next sheet. A table spread over several sheets gets one name for
// each, such as "Orders" and "Orders_part2".
void TWZExportSheet::DefineRange()
{
    const QString base = CurrentRangeName();
    const QStringList sheets = DocumentSheetNames();
    if (base.isEmpty() || sheets.isEmpty())
        return;
    int columns = 0;
    for (int i = 0; i < Mappings()->Count(); ++i)
        columns += HasCell(i) ? 1 : 0;
    // The last column is inclusive and counted from 0: three columns in two groups end at 3 * 2 -
    // 1 = 5. The lower bound of 0 covers a table without any cells.
    DocumentAddRange(UniqueRangeName(base, DocumentRangeNames()), sheets.constLast(), FFirstRow, 0, DocumentRow(),
                     std::max(0, columns * DestCols() - 1));
}

void TWZExportSheet::WriteRecord(bool KeepBuffered, bool UpdateAggregates)
{
    const TExportLevel saved = ExportLevel();
    if (saved != elTotals)
        SetExportLevel(elCell);
    // With DestCols records side by side, only the first of each group opens a row: for DestCols 3
    // these are the records at counts 0, 3 and 6.
    const bool newRow = RowsExported() % DestCols() == 0;
    // The cells are gathered first and written once the whole record has
    // them: a record that fails half way leaves no part of a row behind.
    FPending.clear();
    try {
        // The base class runs WriteCell for the mappings, which only fills FPending. It is told to
        // keep the record buffered because the cells have not reached the document yet; the
        // caller's KeepBuffered is used in FinishRecordOutput at the end.
        TWZExport::WriteRecord(true, UpdateAggregates);
        if (newRow) {
            ++FRowCount;
            // The row about to be written is already counted here. With a limit of 80000 and
            // headings, a continuation sheet starts at 1, rises to 2 for the heading row, and so
            // takes 79999 record rows before the next change.
            if (FRowCount > FSheetRowCount) {
                FRowCount = 1;
                // The range of the full sheet must be defined while that sheet is still the last
                // one and DocumentRow still gives its final row.
                DefineRange();
                StartSheet();
                FFirstRow = DocumentRow() + 1;
                DocumentSetFirstDataRow(FFirstRow);
                if (IsTitleRowWritten()) {
                    ++FRowCount;
                    DocumentAddRow(false);
                    WriteHeaderRow();
                }
            }
            DocumentAddRow(false);
        }
        for (const TSheetCell &cell : FPending) {
            if (cell.RowBreak)
                DocumentAddRow(false);
            else if (cell.Header)
                DocumentWriteHeaderCell(cell.Value, cell.Look);
            else
                DocumentWriteCell(cell);
        }
    } catch (...) {
        // Queued cells must not leak into the next record, and the export level has to be back
        // before the error goes on to the caller.
        FPending.clear();
        SetExportLevel(saved);
        throw;
    }
    FPending.clear();
    SetExportLevel(saved);
    // Under ehtIgnore and ehtPrompt the record is finished as not buffered, whatever the caller
    // asked for.
    FinishRecordOutput(KeepBuffered && ErrorHandlingType() != ehtIgnore && ErrorHandlingType() != ehtPrompt);
}

// With grid styling the picture is the one the grid supplies for the cell, otherwise it is read
// from the field. An empty result makes WriteCell fall back to text.
TPicture TWZExportSheet::CellPicture(int GridColumn, int MappingIndex, QString &Name)
{
    Name.clear();
    if (GridStyling()) {
        if (GridColumn < 0)
            return {};
        TDBGridCellParams &p = CellParams();
        const int index = p.ImageIndex();
        bool standard = false;
        const QImage image = DBGrid()->ExportCellGraphic(GridColumn, p, standard);
        if (image.isNull())
            return {};
        if (standard && NamesStandardPictures())
            Name = QStringLiteral("StdImage%1").arg(index);
        // A standard picture keeps its index in the cell parameters; any other picture is marked
        // with -2, as is one read from a field below.
        p.SetImageIndex(standard ? index : -2);
        return TPicture(image.convertToFormat(QImage::Format_ARGB32));
    }
    TPicture picture = FieldPicture(CellField(GridColumn, MappingIndex));
    if (!picture.isEmpty())
        CellParams().SetImageIndex(-2);
    return picture;
}

// Shrinks a picture to the column width and a height of 15, and never enlarges it. In a box 100
// wide, 200 x 50 fits by height and becomes 60 x 15, while 400 x 20 would still be 300 wide and so
// becomes 100 x 5. Other draw types keep the picture's own size here.
void TWZExportSheet::FitPicture(TSheetCell &Cell, int MappingIndex) const
{
    int width = Cell.Picture.width();
    int height = Cell.Picture.height();
    if (FImageCellDrawType == icdFitWithProportions) {
        const int boxWidth = GetColumnWidth(MappingIndex);
        const int boxHeight = 15;
        if (width > boxWidth || height > boxHeight) {
            const int fitted = mulDiv(width, boxHeight, height);
            if (fitted < boxWidth) {
                width = fitted;
                height = boxHeight;
            } else {
                // The height has to be worked out first, because it needs the width that the next
                // line replaces.
                height = mulDiv(height, boxWidth, width);
                width = boxWidth;
            }
        }
    }
    Cell.PictureWidth = width;
    Cell.PictureHeight = height;
}

void TWZExportSheet::WriteCell(int GridColumn, int MappingIndex, bool Totals)
{
    const TFieldMapping *m = Mappings()->GetItem(MappingIndex);
    if (!m->TrgFieldName().isEmpty()) {
        TDBGridCellParams &p = CellParams();
        // Totals and expressions have no field behind them, so their type and value come from the
        // cell parameters alone.
        const bool expression = Totals || m->SrcIsExpression();
        const TField *field = expression ? nullptr : CellField(GridColumn, MappingIndex);
        const TFieldType type = expression ? p.DataType : (field ? field->DataType() : ftUnknown);

        // In the record view each mapping queues a caption, its value and a row break, which puts
        // every column on a line of its own.
        if (SingleRow()) {
            // A cell without a grid column shows its target name as caption.
            TSheetCell caption;
            caption.Header = true;
            caption.Value = DBGrid() && GridColumn >= 0 ? DBGrid()->ExportColumnTitleCaption(GridColumn)
                                                        : m->TrgFieldName();
            caption.Look = HeaderLook(GridColumn, MappingIndex);
            FPending.push_back(std::move(caption));
        }

        TSheetCell cell;
        cell.Kind = SheetValueKind(type);
        switch (cell.Kind) {
        case svkInt: {
            qint64 value = 0;
            // Text that is not a number leaves the value empty instead of failing the record.
            if (TryStrToInt64(p.Text.trimmed(), value))
                cell.Value = QString::number(value);
            break;
        }
        case svkFloat: {
            double value = 0;
            const QString text = ExactFloatText(field, p.Text.trimmed());
            // Parsing only tests the text; the text itself is stored, so no digits are lost on a
            // way through double. Infinity and NaN leave the cell empty.
            if (TryStrToFloat(text, value) && std::isfinite(value))
                cell.Value = text;
            break;
        }
        case svkBoolean:
            // A null stays an empty cell, never FALSE.
            if (field ? field->IsNull() : p.IsNull || p.Text.trimmed().isEmpty())
                break;
            // The text is compared as well because expressions and totals have no field to ask.
            // There "true" in any case gives 1 and other non-empty text gives 0.
            cell.Value = (field && !field->IsNull() && field->AsBoolean())
                                 || p.Text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0
                             ? QStringLiteral("1")
                             : QStringLiteral("0");
            break;
        case svkDate:
        case svkTime:
        case svkDateTime:
            // Set before the value is looked at, so an empty date cell carries its number format
            // too. The value itself is number text, which the mask shows as a date or time.
            cell.Mask = DateMask(cell.Kind);
            if (field)
                cell.Value = field->IsNull() ? QString() : FloatToStr(field->AsDateTime());
            else if (!p.Text.trimmed().isEmpty())
                cell.Value = FloatToStr(StrToDateTime(p.Text)); // an unreadable date fails the record
            break;
        default:
            // Only binary blobs of plain fields can become pictures.
            if (!Totals && !m->SrcIsExpression() && FIncludeImages && IsBinaryBlobFieldType(type))
                cell.Picture = CellPicture(GridColumn, MappingIndex, cell.PictureName);
            if (!cell.Picture.isEmpty()) {
                cell.Kind = svkImage;
                FitPicture(cell, MappingIndex);
            } else {
                // Text of string fields passes unchanged; for other types the NUL and DLE
                // characters are taken out unless raw data is wanted.
                cell.Value = FUseRawData || IsStringFieldType(type) ? p.Text : StripNulAndDleChars(p.Text);
            }
            break;
        }

        if (FFonts.RowsFont())
            cell.Look.Font = *FFonts.RowsFont();
        else
            cell.Look.Font = makeFont(p.FontName, p.FontSize, p.FontColor, p.FontStyle);
        const TColor back = p.BackColor();
        // The window colour, no colour and white all mean no fill, so an ordinary cell does not
        // get a painted background.
        cell.Look.Fill = back == clWindow || back == clNone || ColorToRGB(back) == clWhite ? clNone : back;
        cell.Look.Alignment = p.Alignment;
        cell.Look.Border = FCellBorderType != cbtNone;
        FPending.push_back(std::move(cell));
        if (SingleRow()) {
            TSheetCell rowBreak;
            rowBreak.RowBreak = true;
            FPending.push_back(std::move(rowBreak));
        }
    }
    // Stands outside the test for a target name, so a mapping that has no cell in the sheet can
    // still write its field to a file.
    if (Mappings()->HasTargetFiles()) {
        QString fileName;
        WriteFieldFile(GridColumn, MappingIndex, fileName);
    }
}

void TWZExportSheet::WriteFooter()
{
    // The range needs the open document, and CloseDocument either completes the workbook or hands
    // the writer to the next table, so this order has to stay.
    DefineRange();
    CloseDocument(MoreTablesInFile());
    FinishTableOutput();
}

} // namespace tabulix
