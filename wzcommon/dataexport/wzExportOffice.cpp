/*
 * Fills a new workbook or word-processor document cell by cell through an application object
 * instead of an output stream. Each WriteHeader creates that object in FApp and sets the position
 * FRow, FCol back to 1, so it has to run before the header row, the records and the footer. The
 * shared base chooses fonts and title and moves the position: WriteHeaderRow and AdvanceCell both
 * pass over mappings for which HasCell is false, which keeps names and values in the same columns.
 * WriteFooter ends the run by saving and quitting, or by showing the document.
 */
#include "wzcommon/dataexport/wzExportOffice.h"

#include "platform/classes/PropertyTable.h"
#include "platform/os/Shell.h"
#include "wzcommon/dataexport/wzExportGrid.h"

namespace tabulix {

namespace {

constexpr TColor kHeaderGrey = 0xD6D6D6;

// Backgrounds are tested for clNone before they come here, because that value means no colour at
// all.
TColor rgbOf(TColor color)
{
    return ColorToRGB(color);
}

} // namespace

// ---- what both share --------------------------------------------------------------------

TWZExportOfficeBase::TWZExportOfficeBase()
{
    SetUseBaseStream(false);
}

void TWZExportOfficeBase::DefineProperties(TPropertyTable &table) const
{
    TWZExport::DefineProperties(table);
    table.SetDefault("CreateFile", true).SetDefault("TableTitle", QString());
}

// Throws on every call and leaves the stream untouched; GetDescription() puts the name of the
// concrete exporter into the message.
void TWZExportOfficeBase::ExportToStream(QIODevice & /*stream*/)
{
    throw Exception(QStringLiteral("The %1 export writes a document of its own; it cannot write into a stream or "
                                   "the clipboard. Export to a file instead.")
                        .arg(GetDescription()));
}

TDocumentOpener TWZExportOfficeBase::Opener() const
{
    // An opener that was not set falls back to openFileOrAddress.
    return DocumentOpener ? DocumentOpener : TDocumentOpener(&openFileOrAddress);
}

QString TWZExportOfficeBase::CurrentTitle() const
{
    // An index below 0 or past the last mapping falls through to TableTitle. A valid mapping with
    // an empty title gives an empty title, not TableTitle.
    if (MultiExportItemIndex() >= 0 && TableMappings() && MultiExportItemIndex() < TableMappings()->Count())
        return TableMappings()->GetItem(MultiExportItemIndex())->TrgTableTitle();
    return FTableTitle;
}

// The order of choice is the exporter's own header font, then the screen menu font if there is no
// grid or its view settings are off, then the grid's title font. The grey background stays in the
// first two cases; the grid's fixed colour is taken in the last.
void TWZExportOfficeBase::HeaderLook(int MappingIndex, TFont &Font, TColor &Background) const
{
    Background = kHeaderGrey;
    if (ColHeadersFont()) {
        Font = *ColHeadersFont();
    } else if (!DBGrid() || !UseGUIViewSettings()) {
        Font = ScreenMenuFont();
    } else {
        const int column = MappingGridColumn(MappingIndex);
        // A mapping without a grid column has a negative index and gets the title font of the
        // whole grid.
        Font = column < 0 ? DBGrid()->ExportTitleFont() : DBGrid()->ExportColumnTitleFont(column);
        Background = DBGrid()->ExportFixedColor();
    }
}

// Uses the same HasCell test as the methods that write cells; if the two differed, AdvanceCell
// would end rows at the wrong column.
int TWZExportOfficeBase::CellCount() const
{
    int count = 0;
    for (int i = 0; i < Mappings()->Count(); ++i)
        count += HasCell(i) ? 1 : 0;
    return count;
}

// With 3 cells per record and DestCols 2, a row has 6 columns: after column 3 the position moves
// on to 4, after column 6 to column 1 of the next row. The test for cells > 0 comes first so that
// the modulo never divides by zero.
void TWZExportOfficeBase::AdvanceCell()
{
    const int cells = CellCount();
    if (cells > 0 && FCol % cells == 0 && FCol == DestCols() * cells) {
        ++FRow;
        FCol = 1;
    } else {
        ++FCol;
    }
}

// The callback writes at FRow, FCol and must not move them, since the loop does. With DestCols 2
// and the names A and B the row reads A, B, A, B.
void TWZExportOfficeBase::WriteHeaderRow(
    const std::function<void(const QString &Name, const TFont &Font, TColor Background)> &Cell)
{
    for (int group = 0; group < DestCols(); ++group) {
        for (int i = 0; i < Mappings()->Count(); ++i) {
            if (!HasCell(i))
                continue;
            TFont font;
            TColor background = clNone;
            HeaderLook(i, font, background);
            Cell(Mappings()->GetItem(i)->TrgFieldName(), font, background);
            ++FCol;
        }
    }
    ++FRow;
    FCol = 1;
}

// Without RowsFont the font is put together from the current cell parameters, so the result holds
// just for the cell being written.
TFont TWZExportOfficeBase::CellFont() const
{
    if (RowsFont())
        return *RowsFont();
    const TDBGridCellParams &p = CellParams();
    TFont font;
    font.Name = p.FontName;
    font.setSize(p.FontSize);
    font.Color = p.FontColor;
    font.Style = p.FontStyle;
    return font;
}

// ---- spreadsheet -------------------------------------------------------------------------

TWZExport2ExcelInstance::~TWZExport2ExcelInstance() = default;

void TWZExport2ExcelInstance::DefineProperties(TPropertyTable &table) const
{
    TWZExportOfficeBase::DefineProperties(table);
    // The same number is the initial value of FSheetRowCount and the fallback in SetSheetRowCount;
    // the three have to change together.
    table.SetDefault("SheetRowCount", 80000);
}

void TWZExport2ExcelInstance::ExportToFile(QString &FileName)
{
    // The destructor of this guard runs on a normal return and during stack unwinding, so FApp is
    // reset either way and an exception still reaches the caller.
    struct Release {
        std::unique_ptr<IwzSpreadsheetApplication> &app;
        ~Release() { app.reset(); }
    } release{FApp};
    TWZExport::ExportToFile(FileName);
}

// Formats the cell at FRow, FCol. The table title passes its size along; header cells do not and
// keep the size they have.
void TWZExport2ExcelInstance::SetCellFont(const TFont &Font, bool WithSize)
{
    FApp->SetFontName(FRow, FCol, Font.Name);
    FApp->SetFontStyle(FRow, FCol, fsBold, Font.Style.contains(fsBold));
    FApp->SetFontStyle(FRow, FCol, fsItalic, Font.Style.contains(fsItalic));
    FApp->SetFontStyle(FRow, FCol, fsUnderline, Font.Style.contains(fsUnderline));
    FApp->SetFontStyle(FRow, FCol, fsStrikeOut, Font.Style.contains(fsStrikeOut));
    if (WithSize)
        FApp->SetFontSize(FRow, FCol, Font.Size());
    FApp->SetFontColor(FRow, FCol, rgbOf(Font.Color));
}

void TWZExport2ExcelInstance::WriteHeader()
{
    // The built-in workbook is given the document opener; an application made by CreateApplication
    // has to bring its own way of showing a document.
    FApp = CreateApplication ? CreateApplication() : std::make_unique<TwzWorkbookApplication>(Opener());
    // Every run fills a new workbook from its first cell.
    FRow = 1;
    FCol = 1;
    FApp->AddWorkbook();
    // A workbook may start without sheets, and sheet 1 has to exist before it can be activated.
    if (FApp->SheetCount() == 0)
        FApp->AddSheet(false);
    FApp->ActivateSheet(1);
    FSheetCount = 1;
    const QString title = CurrentTitle();
    // Without a title the position stays on row 1, which the header row or the first record then
    // takes.
    if (title.isEmpty())
        return;
    FApp->SetValue(FRow, FCol, title);
    if (const TFont *font = TableTitleFont())
        SetCellFont(*font, true);
    else
        FApp->SetFontStyle(FRow, FCol, fsBold, true);
    ++FRow;
}

void TWZExport2ExcelInstance::WriteTitle()
{
    WriteHeaderRow([this](const QString &Name, const TFont &Font, TColor Background) {
        FApp->SetValue(FRow, FCol, Name);
        if (Background != clNone)
            FApp->SetInteriorColor(FRow, FCol, rgbOf(Background));
        SetCellFont(Font, false);
    });
}

// The base runs at level elCell, except for totals, and the old level is put back on success and
// on failure. The base is told to keep its buffer; the caller's own KeepBuffered takes effect in
// FinishRecordOutput.
void TWZExport2ExcelInstance::WriteRecord(bool KeepBuffered, bool UpdateAggregates)
{
    const TExportLevel saved = ExportLevel();
    if (saved != elTotals)
        SetExportLevel(elCell);
    try {
        // A sheet changes only where a record opens a new row, never between record groups. With a
        // limit of 100, rows 1 to 100 are filled and FRow 101 starts the next sheet, as 100 % 100
        // is 0. Title and header rows count towards the limit, and FRow > 1 keeps an empty sheet
        // from being left behind.
        if (FRow > 1 && FCol == 1 && (FRow - 1) % FSheetRowCount == 0) {
            ++FSheetCount;
            // Sheets the workbook already has are used up before new ones are added.
            if (FApp->SheetCount() < FSheetCount)
                FApp->AddSheet(true);
            FApp->ActivateSheet(FSheetCount);
            FRow = 1;
            // The column names are repeated on each further sheet, the table title is not.
            if (IsTitleRowWritten())
                WriteTitle();
        }
        TWZExport::WriteRecord(true, UpdateAggregates);
    } catch (...) {
        SetExportLevel(saved);
        throw;
    }
    SetExportLevel(saved);
    FinishRecordOutput(KeepBuffered);
}

void TWZExport2ExcelInstance::WriteCell(int GridColumn, int MappingIndex, bool Totals)
{
    // A mapping without a cell leaves the position alone, yet its field file may still be written
    // below.
    if (HasCell(MappingIndex)) {
        const TDBGridCellParams &p = CellParams();
        FApp->SetValue(FRow, FCol, p.Text);
        const TFont font = CellFont();
        if (p.BackColor() != clNone)
            FApp->SetInteriorColor(FRow, FCol, rgbOf(p.BackColor()));
        FApp->SetFontName(FRow, FCol, font.Name);
        FApp->SetFontSize(FRow, FCol, font.Size());
        FApp->SetFontColor(FRow, FCol, rgbOf(font.Color));
        FApp->SetFontStyle(FRow, FCol, fsBold, font.Style.contains(fsBold));
        FApp->SetFontStyle(FRow, FCol, fsItalic, font.Style.contains(fsItalic));
        FApp->SetFontStyle(FRow, FCol, fsUnderline, font.Style.contains(fsUnderline));
        FApp->SetFontStyle(FRow, FCol, fsStrikeOut, font.Style.contains(fsStrikeOut));
        // Comes after all the formatting, which addresses the cell through FRow and FCol.
        AdvanceCell();
    }
    if (Mappings()->HasTargetFiles()) {
        QString fileName;
        WriteFieldFile(GridColumn, MappingIndex, fileName);
    }
    (void)Totals;
}

void TWZExport2ExcelInstance::WriteFooter()
{
    if (OnBeforeWriteFooter)
        OnBeforeWriteFooter(this);
    // A long export ends on a later sheet; the document is to open on its first.
    FApp->ActivateSheet(1);
    if (CreateFile()) {
        // Alerts are off just for the save, so that no prompt halts the run, and come back on
        // whether or not it succeeds.
        FApp->SetDisplayAlerts(false);
        try {
            FApp->SaveAs(ExportFileName());
        } catch (...) {
            // A document that could not be saved is a failed export.
            FApp->SetDisplayAlerts(true);
            throw;
        }
        FApp->SetDisplayAlerts(true);
        FApp->Quit();
    } else {
        FApp->SetVisible(true);
    }
    FinishTableOutput();
}

// ---- word processor ----------------------------------------------------------------------

TWZExport2WordInstance::~TWZExport2WordInstance() = default;

void TWZExport2WordInstance::DefineProperties(TPropertyTable &table) const
{
    TWZExportOfficeBase::DefineProperties(table);
    table.SetStored("LineTerminator", false);
}

void TWZExport2WordInstance::WriteHeader()
{
    FApp = CreateApplication ? CreateApplication() : std::make_unique<TwzDocumentApplication>(Opener());
    FRow = 1;
    FCol = 1;
    FApp->AddDocument();
    const QString title = CurrentTitle();
    if (!title.isEmpty()) {
        // Kept because the look set for the title would otherwise carry over to what follows it.
        const TFont before = FApp->SelectionFont();
        const TFont *font = TableTitleFont();
        if (font) {
            FApp->SetSelectionFontName(font->Name);
            FApp->SetSelectionFontSize(font->Size());
            FApp->SetSelectionFontStyle(fsBold, font->Style.contains(fsBold));
            FApp->SetSelectionFontStyle(fsItalic, font->Style.contains(fsItalic));
            FApp->SetSelectionFontStyle(fsUnderline, font->Style.contains(fsUnderline));
            FApp->SetSelectionFontStyle(fsStrikeOut, font->Style.contains(fsStrikeOut));
            FApp->SetSelectionFontColor(rgbOf(font->Color));
        } else {
            FApp->SetSelectionFontSize(14);
            FApp->SetSelectionFontStyle(fsBold, true);
        }
        FApp->TypeText(title);
        if (font) {
            FApp->SetSelectionFontName(before.Name);
            for (TFontStyle style : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
                FApp->SetSelectionFontStyle(style, false);
            FApp->SetSelectionFontColor(before.Color);
        } else {
            FApp->SetSelectionFontStyle(fsBold, false);
        }
        FApp->SetSelectionFontSize(before.Size());
        FApp->TypeParagraph();
    }
    // The table starts with one row, which the header or the first record takes; WriteCell adds
    // the others. With MaxRows 0 and no visible header there is nothing to hold, so no table is
    // made.
    if ((IncludeColHeaders() && (!DBGrid() || DBGrid()->ExportTitlesVisible())) || MaxRows() != 0)
        FApp->AddTable(1, CellCount() * DestCols());
}

void TWZExport2WordInstance::SetCellFont(const TFont &Font)
{
    FApp->SetCellFontStyle(FRow, FCol, fsBold, Font.Style.contains(fsBold));
    FApp->SetCellFontStyle(FRow, FCol, fsItalic, Font.Style.contains(fsItalic));
    FApp->SetCellFontStyle(FRow, FCol, fsUnderline, Font.Style.contains(fsUnderline));
    FApp->SetCellFontStyle(FRow, FCol, fsStrikeOut, Font.Style.contains(fsStrikeOut));
    FApp->SetCellFontColor(FRow, FCol, rgbOf(Font.Color));
    FApp->SetCellFontSize(FRow, FCol, Font.Size());
    FApp->SetCellFontName(FRow, FCol, Font.Name);
}

void TWZExport2WordInstance::WriteTitle()
{
    WriteHeaderRow([this](const QString &Name, const TFont &Font, TColor Background) {
        FApp->InsertCellText(FRow, FCol, Name);
        if (Background != clNone)
            FApp->SetCellShading(FRow, FCol, rgbOf(Background));
        SetCellFont(Font);
    });
}

void TWZExport2WordInstance::WriteCell(int GridColumn, int MappingIndex, bool /*Totals*/)
{
    if (HasCell(MappingIndex)) {
        const TDBGridCellParams &p = CellParams();
        // Row 1 exists since WriteHeader, so each later row is added when its first cell is due.
        // Clearing the formatting keeps the look of the row above out of it.
        if (FRow != 1 && FCol == 1) {
            FApp->InsertRowsBelow(1);
            FApp->ClearFormatting();
        }
        FApp->InsertCellText(FRow, FCol, p.Text);
        // The first record row follows the header row, so each of its cells is rid of the header's
        // look before it gets its own.
        if (FRow == 2 && IsTitleRowWritten()) {
            FApp->ClearFormatting();
            FApp->SetCellShading(FRow, FCol, clWhite);
        }
        const TFont font = CellFont();
        FApp->SetCellShading(FRow, FCol, p.BackColor() == clNone ? clWhite : rgbOf(p.BackColor()));
        SetCellFont(font);
        AdvanceCell();
    }
    if (Mappings()->HasTargetFiles()) {
        QString fileName;
        WriteFieldFile(GridColumn, MappingIndex, fileName);
    }
}

void TWZExport2WordInstance::WriteFooter()
{
    if (OnBeforeWriteFooter)
        OnBeforeWriteFooter(this);
    if (CreateFile()) {
        FApp->SaveAs(ExportFileName());
        FApp->Quit();
    } else {
        // Nothing is saved on this path, and Quit is not called.
        FApp->SetVisible(true);
    }
    FinishTableOutput();
}

} // namespace tabulix
