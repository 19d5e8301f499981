/*
 * Exports a text grid by rebuilding it as a data grid that the export engine can read. Each
 * column's sort style picks a field type, and that type decides how the cell texts are rewritten
 * before they are stored in the memory dataset. The data grid and its data source only borrow that
 * dataset, so it has to outlive both. The file name's extension picks the exporter, which runs
 * last, once the dataset is filled and the grid is connected. Conversion errors and export
 * failures both reach the caller as exceptions.
 */
#include "app/main/GridExport.h"

#include "app/services/myutils.h"
#include "platform/data/DataSet.h"
#include "platform/data/MemDataSet.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/controls/wzDBGrid.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/dataexport/wzExport.h"
#include "wzcommon/dataexport/wzExportHTML.h"
#include "wzcommon/dataexport/wzExportODS.h"
#include "wzcommon/dataexport/wzExportPDF.h"
#include "wzcommon/dataexport/wzExportRTF.h"
#include "wzcommon/dataexport/wzExportSylk.h"
#include "wzcommon/dataexport/wzExportText.h"
#include "wzcommon/dataexport/wzExportXLS.h"
#include "wzcommon/dataexport/wzExportXLSX.h"
#include "wzcommon/dataexport/wzExportXML.h"

#include <QStringList>

namespace tabulix {

namespace gridexport {

// Reaches the grid's column-format request, which subclasses may answer
// themselves.
struct ColFormatAccess : TwzStringGrid {
    using TwzStringGrid::GetColFormat;
};

} // namespace gridexport

TFieldType SortStyleToFieldType(TSortStyle SortStyle)
{
    // The mask drops bit 7 before the comparison, so a style of 0x80 combined with ssDate still
    // gives ftDateTime. Styles not listed here become text, which takes a cell as it stands.
    switch (TSortStyle(int(SortStyle) & 0x7F)) {
    case ssNumeric:
    case ssFinancial: return ftFloat;
    case ssDate: return ftDateTime;
    case ssShortDateEU:
    case ssShortDateUS: return ftDate;
    case ssBoolean: return ftBoolean;
    default: return ftWideString;
    }
}

QString TextToBooleanText(const QString &Text)
{
    // Only the spellings tested here are translated. Other text goes on unchanged, and the field's
    // own conversion then decides whether to accept it.
    if (Text == QLatin1String("+") || Text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("True");
    if (Text == QLatin1String("-") || Text == QLatin1String("0")
        || Text.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("False");
    return Text;
}

TSortStyle StringGridColumnSortStyle(TwzStringGrid *Grid, int Col)
{
    // Preset to alphabetic, so a column whose format request leaves the style alone is exported as
    // text. The prefix and suffix are required by the call but not used.
    TSortStyle style = ssAlphabetic;
    QString prefix;
    QString suffix;
    (Grid->*(&gridexport::ColFormatAccess::GetColFormat))(Col, style, prefix, suffix);
    return style;
}

// Defines all the fields first, then creates the dataset, then appends rows through
// AppendStringGridRow. The caller owns the result. An exception from a row discards the whole
// dataset, since the local pointer still holds it.
std::unique_ptr<TMemDataSet> StringGridToClientDataSet(TwzStringGrid *Grid, bool CurrentRowOnly)
{
    auto ds = std::make_unique<TMemDataSet>();
    const bool fixedRows = Grid->FixedRows() > 0;
    QStringList names;
    for (int col = 0; col < Grid->ColCount(); ++col) {
        QString name = fixedRows ? Grid->Cells(col, 0).trimmed() : QString();
        // A blank title, or one already used in another letter case, is replaced by the column's
        // position counted from 1: the titles "Name", "name" and "" become Name, Field2 and
        // Field3.
        if (name.isEmpty() || names.contains(name, Qt::CaseInsensitive))
            name = QStringLiteral("Field%1").arg(col + 1);
        names << name;
        const TFieldType type = SortStyleToFieldType(StringGridColumnSortStyle(Grid, col));
        // Only text fields are given a size; the other types pass 0.
        ds->AddFieldDef(name, type, type == ftWideString ? 255 : 0);
    }
    ds->CreateDataSet();
    if (CurrentRowOnly) {
        AppendStringGridRow(Grid, *ds, Grid->Row());
    } else {
        // With fixed rows, row 0 has already supplied the field names, so copying starts at row 1.
        for (int row = fixedRows ? 1 : 0; row < Grid->RowCount(); ++row)
            AppendStringGridRow(Grid, *ds, row);
    }
    // Appending leaves the dataset on its last record; move back so that the caller starts at the
    // first.
    ds->First();
    return ds;
}

// Matches cells to fields by position, so the dataset's fields must be in the grid's column order.
// If a cell fails, the half-filled record is cancelled and the exception passed on; rows posted
// earlier stay.
void AppendStringGridRow(TwzStringGrid *Grid, TDataSet &DataSet, int ARow)
{
    DataSet.Append();
    try {
        for (int col = 0; col < Grid->ColCount() && col < DataSet.FieldCount(); ++col) {
            TField *field = DataSet.Fields(col);
            QString text = Grid->Cells(col, ARow);
            if (field->DataType() == ftBoolean) {
                text = TextToBooleanText(text);
            } else if (field->DataType() == ftFloat) {
                // Takes a decimal comma and blanks between digit groups, including the no-break
                // space 0xA0: "1 234,5" becomes "1234.5".
                text.replace(QLatin1Char(','), QLatin1Char('.'));
                text.remove(QLatin1Char(' '));
                text.remove(QChar(0xA0));
            }
            field->SetAsString(text);
        }
        DataSet.Post();
    } catch (...) {
        DataSet.Cancel();
        throw;
    }
}

// The caller must keep both the dataset and the returned data source alive as long as the grid,
// which holds plain pointers to them. A data source already held in the parameter is destroyed by
// the assignment.
std::unique_ptr<TWZDBGrid> CreateGridForDataSet(TwzStringGrid *Grid, TDataSet *DataSet,
                                                std::unique_ptr<TDataSource> &DataSource)
{
    auto grid = std::make_unique<TWZDBGrid>(Grid->parentWidget());
    // Hidden at once, because the new grid is a child of the text grid's own parent and could
    // otherwise show up in that window.
    grid->setVisible(false);
    grid->setPalette(Grid->palette());
    grid->setFont(Grid->font());
    grid->SetRowHeightFactor(Grid->RowHeightFactor());
    DataSource = std::make_unique<TDataSource>();
    DataSource->SetDataSet(DataSet);
    grid->SetDataSource(DataSource.get());
    return grid;
}

// Each branch sets only what its format needs, and the settings common to all formats follow at
// the end. An empty or unknown extension is no error: it ends in the text exporter.
std::unique_ptr<TWZExport> CreateStringGridExporter(const QString &Extension, const QString &Title, bool Headers)
{
    const QString ext = Extension.toLower();
    std::unique_ptr<TWZExport> result;
    if (ext == QLatin1String(".htm") || ext == QLatin1String(".html")) {
        auto e = std::make_unique<TWZExport2HTML>();
        e->SetTitle(Title);
        e->SetTableTitle(Title);
        e->SetEncoding(QStringLiteral("UTF-8"));
        result = std::move(e);
    } else if (ext == QLatin1String(".slk")) {
        auto e = std::make_unique<TWZExport2Sylk>();
        e->SetFileCreator(ProductName());
        result = std::move(e);
    } else if (ext == QLatin1String(".xlsx") || ext == QLatin1String(".ods")) {
        // Both sheet formats are held through their common base class, so one block sets them up.
        std::unique_ptr<TWZExportSheet> e;
        if (ext == QLatin1String(".xlsx"))
            e = std::make_unique<TWZExport2Xlsx>();
        else
            e = std::make_unique<TWZExport2Ods>();
        e->SetTableTitle(Title);
        e->SetIncludeImages(true);
        e->SetEncoding(QStringLiteral("UTF-8"));
        result = std::move(e);
    } else if (ext == QLatin1String(".xls")) {
        auto e = std::make_unique<TWZExport2XLS>();
        e->SetTableTitle(Title);
        result = std::move(e);
    } else if (ext == QLatin1String(".xml")) {
        auto e = std::make_unique<TWZExport2XML>();
        e->SetEncoding(QStringLiteral("UTF-8"));
        result = std::move(e);
    } else if (ext == QLatin1String(".rtf")) {
        auto e = std::make_unique<TWZExport2RTF>();
        e->SetTableTitle(Title);
        e->SetIncludeImages(true);
        result = std::move(e);
    } else if (ext == QLatin1String(".pdf")) {
        auto e = std::make_unique<TWZExport2PDF>();
        e->SetTableTitle(Title);
        e->SetIncludeImages(true);
        // The lists hold names and paths in any script; the standard fonts'
        // code page would turn every other letter into "?".
        e->SetTextToUnicode(true);
        result = std::move(e);
    } else {
        auto e = std::make_unique<TWZExport2Text>();
        // Only .csv gets commas; .txt and everything else that lands here is separated by tabs.
        e->SetSeparator(ext == QLatin1String(".csv") ? QStringLiteral(",") : QStringLiteral("\t"));
        result = std::move(e);
    }
    result->SetExportMode(emReplaceInsert);
    result->SetIncludeColHeaders(Headers);
    result->SetTrimTrailingSpaces(true);
    result->SetUseGUIViewSettings(true);
    return result;
}

// Each entry is a description and its patterns parted by a bar, and the entries are joined with
// the same bar, so descriptions and patterns must keep alternating. A translated text has to keep
// its own bar too.
QString StringGridExportFilter()
{
    return QStringList{GetLngText(233, QStringLiteral("Microsoft Excel 2007+ workbooks (*.xlsx)|*.xlsx")),
                       GetLngText(246, QStringLiteral("Microsoft Excel 97-2003 workbooks (*.xls)|*.xls")),
                       GetLngText(219, QStringLiteral("OpenDocument Spreadsheets (*.ods)|*.ods")),
                       GetLngText(206, QStringLiteral("SYLK files (*.slk)|*.slk")),
                       GetLngText(224, QStringLiteral("HTML documents (*.html, *.htm)|*.html;*.htm")),
                       GetLngText(232, QStringLiteral("XML documents (*.xml)|*.xml")),
                       GetLngText(217, QStringLiteral("RTF files (*.rtf)|*.rtf")),
                       GetLngText(218, QStringLiteral("PDF documents (*.pdf)|*.pdf")),
                       GetLngText(230, QStringLiteral("Comma-delimited values (*.csv)|*.csv")),
                       GetLngText(207, QStringLiteral("Text files (*.txt)|*.txt")),
                       GetLngText(204, QStringLiteral("All files (*.*)|*.*"))}
        .join(QLatin1Char('|'));
}

QStringList ExportStringGridToFile(TwzStringGrid *Grid, const QString &Title, const QString &FileName)
{
    const int dot = FileName.lastIndexOf(QLatin1Char('.'));
    const int slash = FileName.lastIndexOf(QLatin1Char('/'));
    // A dot counts only after the last slash: "/data.old/list" has its dot at 5 and its slash at
    // 9, so the extension is empty and the file is written as tab-separated text.
    const QString ext = dot > slash ? FileName.mid(dot) : QString();
    // The dataset first: a cell it cannot take stops the export before any
    // file is touched.
    std::unique_ptr<TMemDataSet> dataSet = StringGridToClientDataSet(Grid, false);
    // The declaration order matters: locals are destroyed in reverse, so the exporter goes first,
    // then the grid, the data source and finally the dataset.
    std::unique_ptr<TDataSource> dataSource;
    std::unique_ptr<TWZDBGrid> dbGrid = CreateGridForDataSet(Grid, dataSet.get(), dataSource);
    dbGrid->AutosizeColumns();
    std::unique_ptr<TWZExport> exporter = CreateStringGridExporter(ext, Title, Grid->FixedRows() > 0);
    exporter->SetDBGrid(dbGrid.get());
    exporter->CheckMappings();
    // A local copy goes to the exporter, so the caller's name stays as it was.
    QString fileName = FileName;
    exporter->ExportToFile(fileName);
    // The exporter reports a failure in its result, which is turned into an exception here.
    if (exporter->ExportResult().Fail)
        throw Exception(exporter->ExportResult().ErrorMessage);
    return exporter->ExportResult().Warnings;
}

} // namespace tabulix
