/*
 * Carries out the document steps of the sheet exporter on an OpenDocument spreadsheet.
 * OpenDocument has to come first, because the steps that read or write the spreadsheet reach it
 * through Document(), which throws while FDocument is empty. A sheet is added together with its
 * column settings, then rows and cells follow. For each cell the look is turned into a style
 * number by AddStyle, and that number goes to the document along with the text.
 */
#include "wzcommon/dataexport/wzExportODS.h"

#include "platform/os/SystemInfo.h"
#include "platform/rtl/FormatSettings.h"
#include "wzcommon/documents/wzXlsx.h"

#include <QFontMetrics>
#include <QGuiApplication>

#include <cmath>

namespace tabulix {

namespace {

TOdsFontStyle fontStyle(const TFont &font)
{
    return MakeOdsFontStyle(font.Name, font.Size(), font.Style.contains(fsBold), font.Style.contains(fsItalic),
                            font.Style.contains(fsUnderline), font.Style.contains(fsStrikeOut), font.Color);
}

// Kinds without a case of their own are written as text. Columns and cells both get their type
// here, so the two agree.
TOdsDataType cellType(TSheetValueKind kind)
{
    switch (kind) {
    case svkInt: return odtInt;
    case svkFloat: return odtFloat;
    case svkBoolean: return odtBoolean;
    case svkDate: return odtDate;
    case svkTime: return odtTime;
    case svkDateTime: return odtDateTime;
    case svkImage: return odtImage;
    default: return odtText;
    }
}

TOdsBorderWidth borderWidth(TCellBorderType type)
{
    switch (type) {
    case cbtMedium: return ocbwMedium;
    case cbtThick: return ocbwThick;
    default: return ocbwThin;
    }
}

} // namespace

TWZExport2Ods::TWZExport2Ods() = default;

TWZExport2Ods::~TWZExport2Ods() = default;

int TWZExport2Ods::AverageCharWidth()
{
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Fonts can only be measured in a program with a screen; a plain
    // console run takes the width of the default font at 96 pixels per inch.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return 7;
    const TFont font;
    const QFontMetrics metrics(font.toQFont(int(std::lround(screenPixelsPerInch()))));
    // Divides by the 52 letters measured and rounds to whole pixels: a width of 338 gives 6.5 and
    // so 7.
    return int(std::lround(metrics.horizontalAdvance(letters) / 52.0));
}

// Hands out a changeable document even from const methods, which is how AddStyle can be const and
// still add to it.
TwzOdsDocument &TWZExport2Ods::Document() const
{
    if (!FDocument)
        throw EInvalidOperation(QStringLiteral("The spreadsheet is not open."));
    return FDocument->Document;
}

void TWZExport2Ods::OpenDocument(bool Shared)
{
    OpenSheetDocument(FDocument, Shared);
}

void TWZExport2Ods::CloseDocument(bool MoreTables)
{
    CloseSheetDocument(FDocument, MoreTables);
}

QStringList TWZExport2Ods::DocumentSheetNames() const
{
    QStringList names;
    for (const TOdsSheet &sheet : Document().Sheets())
        names << sheet.Name;
    return names;
}

QStringList TWZExport2Ods::DocumentRangeNames() const
{
    QStringList names;
    for (const TOdsDefinedRange &range : Document().DefinedRages())
        names << range.Name;
    return names;
}

int TWZExport2Ods::DocumentRow() const
{
    return Document().Row();
}

void TWZExport2Ods::DocumentAddSheet(const QString &Name)
{
    TwzOdsDocument &doc = Document();
    doc.AddSheet(Name, PaperSizeFromName(QStringLiteral("A4")), false, 0.5f, 0.5f, 0.5f, 0.5f);
    const int a = AverageCharWidth();
    const double ppi = screenPixelsPerInch();
    // Adds one letter of room to each column, and a second one when the sheet has filters.
    const int margin = a + (AutoFilterAll() ? a : 0);
    // The single row layout has two text columns of fixed width, whatever the mappings are.
    if (SingleRow()) {
        for (int k = 0; k < 2; ++k)
            doc.AddColSetting(float((88 + margin) / ppi), odtText, QString());
    } else {
        // The whole set of columns is repeated for each record placed side by side: three mappings
        // with cells and a DestCols of 2 give six columns.
        for (int group = 0; group < DestCols(); ++group) {
            for (int i = 0; i < Mappings()->Count(); ++i) {
                if (!HasCell(i))
                    continue;
                const TSheetValueKind kind = SheetValueKind(MappingFieldType(i));
                const bool dated = kind == svkDate || kind == svkTime || kind == svkDateTime;
                // Pixels divided by pixels per inch give inches. With a letter width of 7 and
                // filters on, a column of 82 pixels becomes 96, which is 1 inch at 96 pixels per
                // inch. The mask is given for date and time kinds only.
                doc.AddColSetting(float((GetColumnWidth(i) + margin) / ppi), cellType(kind),
                                  dated ? DateMask(kind) : QString());
            }
        }
    }
    // Comes after the loops, when the settings of all columns have been collected.
    doc.WriteSheetCols();
}

void TWZExport2Ods::DocumentSetFirstDataRow(int Row)
{
    // Applies to the sheet added last, so DocumentAddSheet must have run before.
    Document().Sheets().last().FirstDataRow = Row;
}

void TWZExport2Ods::DocumentAddRange(const QString &Name, const QString &Sheet, int Row1, int Col1, int Row2,
                                     int Col2)
{
    Document().AddRange(Name, Sheet, Row1, Col1, Row2, Col2);
}

void TWZExport2Ods::DocumentAddRow(bool TitleRow)
{
    if (TitleRow)
        Document().AddRow(0.245f, true);
    else
        Document().AddRow(0, false);
}

int TWZExport2Ods::AddStyle(const TSheetCellLook &Look, TOdsDataType Type, const QString &Mask) const
{
    // One side serves for all four edges. Whether it is used hangs on Look.Border, which also sets
    // the border flag below; keep the two in step.
    const TOdsBorder side = MakeOdsBorder(borderWidth(CellBorderType()), 0, ocbsSolid);
    const TOdsCellBorderStyle border = Look.Border ? MakeOdsCellBorderStyle(side, side, side, side)
                                                   : TwzOdsDocument::DefaultBorderStyle();
    // The flags tell which parts of the style count: a fill when the colour is not clNone, a
    // number format when there is a mask. The result is the style number that AddColData takes.
    return Document().AddStyle(true, Look.Fill != clNone, Look.Border, !Mask.isEmpty(), fontStyle(Look.Font),
                               MakeOdsFillStyle(Look.Fill), border, MakeOdsNumberStyle(Type, Mask),
                               MakeOdsCellAlignment(AlignmentToOdsHorzAlignment(int(Look.Alignment)), ovaCenter, 0,
                                                    false));
}

void TWZExport2Ods::DocumentWriteTitle(const QString &Text, const TSheetCellLook &Look)
{
    // Works on a copy so that the caller's look stays as it is; of that look the title keeps the
    // font, but not the fill, border or alignment.
    TSheetCellLook title = Look;
    title.Fill = clNone;
    title.Border = false;
    title.Alignment = taLeftJustify;
    Document().AddColData(Text, odtText, AddStyle(title, odtText, QString()), 20, QString(), -1);
}

void TWZExport2Ods::DocumentWriteHeaderCell(const QString &Text, const TSheetCellLook &Look)
{
    Document().AddColData(Text, odtText, AddStyle(Look, odtText, QString()), 0, QString(), -1);
}

void TWZExport2Ods::DocumentWriteCell(const TSheetCell &Cell)
{
    TwzOdsDocument &doc = Document();
    const TOdsDataType type = cellType(Cell.Kind);
    QString value = Cell.Value;
    // Booleans arrive as text: "1" becomes TRUE and other text FALSE, while an empty value stays
    // empty instead of turning into FALSE.
    if (Cell.Kind == svkBoolean && !value.isEmpty())
        value = value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    // Stays at -1 for a cell without a picture. Otherwise the picture is added first, because the
    // cell refers to it by the number AddImage returns.
    int image = -1;
    if (!Cell.Picture.isEmpty())
        image = doc.AddImage(&Cell.Picture, Cell.PictureName, Cell.PictureWidth, Cell.PictureHeight);
    doc.AddColData(value, type, AddStyle(Cell.Look, type, Cell.Mask), 0, QString(), image);
}

// The date part follows the current short date format, while the time part is fixed: with
// dd.mm.yyyy a date and time gives "dd.mm.yyyy hh:nn:ss". Any kind other than svkDate and svkTime
// gets this combined form, so DocumentAddSheet checks the kind before asking.
QString TWZExport2Ods::DateMask(TSheetValueKind Kind) const
{
    const QString date = DefaultFormatSettings().ShortDateFormat;
    switch (Kind) {
    case svkDate: return date;
    case svkTime: return QStringLiteral("hh:nn:ss");
    default: return date + QStringLiteral(" hh:nn:ss");
    }
}

} // namespace tabulix
