/*
 * Collects a workbook or a text document in memory, cell by cell and run by run, and writes it out
 * as XLSX or RTF only when it is saved. Both application classes take edits first; SaveAs then
 * reads the whole model and changes none of it, so it can be called again after more edits.
 * SetVisible(true) saves to a new temporary file and hands that name to the opener given at
 * construction. Rows, columns and sheet numbers passed in count from 1, while the lists behind
 * them count from 0.
 */
#include "wzcommon/dataexport/wzOfficeModel.h"

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/dataexport/wzExportRTF.h"
#include "wzcommon/documents/wzXlsx.h"
#include "wzcommon/expressions/wzCalculator.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace tabulix {

namespace {

// A kept file in the temporary folder for a document shown to the user.
QString keptDocumentName(const QString &suffix)
{
    QTemporaryFile file(QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                            .filePath(QStringLiteral("Tabulix-XXXXXX.") + suffix));
    // The file must outlive this object, because another program may still be reading it. It
    // exists, empty, from open() on, which reserves the unique name until SaveAs fills it.
    file.setAutoRemove(false);
    if (!file.open())
        throw EFOpenError(QStringLiteral("Cannot create a file in the temporary folder. %1").arg(file.errorString()));
    return file.fileName();
}

void showDocument(const TDocumentOpener &opener, const QString &fileName)
{
    // With no opener set, the document is just saved. If the opener fails, the exception names the
    // file, which stays on disk.
    if (opener && !opener(fileName))
        throw Exception(QStringLiteral("The document \"%1\" was saved but no program could open it.").arg(fileName));
}

} // namespace

// ---- spreadsheet ---------------------------------------------------------------------

TwzWorkbookApplication::TwzWorkbookApplication(TDocumentOpener Opener) : FOpener(std::move(Opener))
{
}

void TwzWorkbookApplication::AddWorkbook()
{
    // A new workbook has one empty worksheet, as spreadsheet programs make it.
    FSheets = {Sheet()};
    FActive = 0;
}

void TwzWorkbookApplication::AddSheet(bool AfterLast)
{
    // Without AfterLast the new sheet goes in front of the active one and FActive stays put, so
    // the new sheet becomes active: with index 1 active, the new sheet takes index 1 and the old
    // one moves to 2. Appending leaves the active sheet as it was.
    if (AfterLast || FSheets.isEmpty())
        FSheets.append(Sheet());
    else
        FSheets.insert(FActive, Sheet());
}

void TwzWorkbookApplication::ActivateSheet(int Index)
{
    if (Index < 1 || Index > FSheets.size())
        throw EListError(QStringLiteral("The workbook has no worksheet %1.").arg(Index));
    FActive = Index - 1;
}

TOfficeCell &TwzWorkbookApplication::Cell(int Row, int Col)
{
    if (FSheets.isEmpty())
        throw EInvalidOperation(QStringLiteral("The spreadsheet has no workbook."));
    // Looking up a missing position inserts a default cell. Even a caller that only reads a cell
    // therefore makes it count as written and can enlarge the area SaveAs writes.
    return FSheets[FActive][{Row, Col}];
}

void TwzWorkbookApplication::SaveAs(const QString &FileName)
{
    TwzXlsxDocument doc;
    doc.FileName = FileName;
    doc.WriteHeader();
    for (int s = 0; s < FSheets.size(); ++s) {
        const Sheet &sheet = FSheets.at(s);
        doc.AddSheet(QStringLiteral("Sheet%1").arg(s + 1), PaperSizeFromName(QStringLiteral("A4")), false, 0.5f, 0.5f,
                     0.5f, 0.5f);
        // The sheet stores only the cells that were touched, so the grid's size comes from the
        // largest row and column used. Cells at (2,3) and (5,1) give 5 rows of 3 columns; an
        // untouched sheet gives no rows.
        int rows = 0, cols = 0;
        for (auto it = sheet.cbegin(); it != sheet.cend(); ++it) {
            rows = qMax(rows, it.key().first);
            cols = qMax(cols, it.key().second);
        }
        for (int r = 1; r <= rows; ++r) {
            doc.AddRow(0, false);
            for (int c = 1; c <= cols; ++c) {
                // AddColData is given no column number, so a gap needs a filler to keep the cells
                // after it in their columns.
                if (!sheet.contains({r, c})) {
                    doc.AddColData(QString(), xdtNone); // a cell nothing was written to
                    continue;
                }
                const TOfficeCell cell = sheet.value({r, c});
                const TXlsxFontStyle font = MakeXlsxFontStyle(cell.FontName, cell.FontSize,
                                                              cell.FontStyle.contains(fsBold),
                                                              cell.FontStyle.contains(fsItalic),
                                                              cell.FontStyle.contains(fsUnderline),
                                                              cell.FontStyle.contains(fsStrikeOut), cell.FontColor);
                const int style = doc.AddStyle(!cell.FontName.isEmpty() || !cell.FontStyle.isEmpty(),
                                               cell.Fill != clNone, false, false, font, MakeXlsxFillStyle(cell.Fill),
                                               TwzXlsxDocument::DefaultBorderStyle(),
                                               TwzXlsxDocument::DefaultNumberStyle(), TXlsxCellAlignment());
                // Typed text becomes a number, as a spreadsheet takes it.
                const QString text = cell.Text.trimmed();
                // Spaces around a number are dropped, but other text keeps them: " 12 " is stored
                // as the number 12, " abc " unchanged. Text of spaces alone is not a number and
                // stays text.
                const bool number = !text.isEmpty() && IsNumberText(text, true);
                // An empty cell still passes its style, so a fill without text is kept.
                doc.AddColData(number ? text : cell.Text,
                               number                ? xdtFloat
                               : cell.Text.isEmpty() ? xdtNone
                                                     : xdtText,
                               style);
            }
        }
    }
    doc.WriteFooter();
}

void TwzWorkbookApplication::SetVisible(bool On)
{
    if (!On)
        return;
    const QString fileName = keptDocumentName(QStringLiteral("xlsx"));
    SaveAs(fileName);
    showDocument(FOpener, fileName);
}

// ---- word processor ----------------------------------------------------------------

TwzDocumentApplication::TwzDocumentApplication(TDocumentOpener Opener) : FOpener(std::move(Opener))
{
    // This font applies to text typed until the caller changes it, and RtfText falls back on it
    // for cells without a font name or size.
    FSelection.Name = QStringLiteral("Liberation Serif");
    FSelection.setSize(12);
    FSelection.Color = clBlack;
}

void TwzDocumentApplication::AddDocument()
{
    // The new document starts with one open paragraph and no table. FSelection is not reset, so a
    // font chosen earlier carries over.
    FParagraphs = {QList<Run>()};
    FTable.clear();
    FTableCols = 0;
}

void TwzDocumentApplication::TypeText(const QString &Text)
{
    if (FParagraphs.isEmpty())
        FParagraphs.append(QList<Run>());
    FParagraphs.last().append(Run{Text, FSelection});
}

void TwzDocumentApplication::TypeParagraph()
{
    FParagraphs.append(QList<Run>());
}

void TwzDocumentApplication::AddTable(int Rows, int Cols)
{
    // There is one table at a time, so this drops the previous one. Sizes below 1 are raised to 1.
    FTableCols = qMax(Cols, 1);
    FTable.clear();
    for (int r = 0; r < qMax(Rows, 1); ++r)
        FTable.append(QList<TOfficeCell>(FTableCols));
}

void TwzDocumentApplication::InsertRowsBelow(int Count)
{
    // Rows go to the end of the table, whichever cell was used last. A count of zero or less adds
    // nothing.
    for (int r = 0; r < Count; ++r)
        FTable.append(QList<TOfficeCell>(FTableCols));
}

TOfficeCell &TwzDocumentApplication::Cell(int Row, int Col)
{
    if (Row < 1 || Row > FTable.size() || Col < 1 || Col > FTableCols)
        throw EListError(QStringLiteral("The document's table has no cell %1, %2.").arg(Row).arg(Col));
    return FTable[Row - 1][Col - 1];
}

// The body is built first because look and colorIndex add fonts and colours to the lists as they
// meet them. The header holding those tables is made last and put in front. The table always
// follows all paragraphs.
QString TwzDocumentApplication::RtfText() const
{
    // Entry 0 is the font that \deff0 in the header names as the default, so the selection font
    // has to come first.
    QStringList fonts{FSelection.Name};
    QList<TColor> colors{clBlack};
    const auto fontIndex = [&](const QString &name) {
        if (!fonts.contains(name))
            fonts << name;
        return fonts.indexOf(name);
    };
    // Colours are compared after ColorToRGB, so two values with the same RGB share one entry.
    // Black is number 1 and the first other colour is number 2.
    const auto colorIndex = [&](TColor color) {
        const TColor rgb = color == clNone ? clBlack : ColorToRGB(color);
        if (!colors.contains(rgb))
            colors << rgb;
        // Index 0 of the table stands for the automatic colour.
        return colors.indexOf(rgb) + 1;
    };
    // RTF gives font sizes in half points, so size 12 becomes \fs24. The space at the end closes
    // the last control word and is not shown; without it, text starting with a digit would be read
    // as part of the colour number.
    const auto look = [&](const QString &name, int size, TFontStyles styles, TColor color) -> QString {
        QString s = QStringLiteral("\\f%1\\fs%2")
                        .arg(fontIndex(name.isEmpty() ? FSelection.Name : name))
                        .arg((size > 0 ? size : FSelection.Size()) * 2);
        if (styles.contains(fsBold))
            s += QStringLiteral("\\b");
        if (styles.contains(fsItalic))
            s += QStringLiteral("\\i");
        if (styles.contains(fsUnderline))
            s += QStringLiteral("\\ul");
        if (styles.contains(fsStrikeOut))
            s += QStringLiteral("\\strike");
        return s + QStringLiteral("\\cf%1 ").arg(colorIndex(color));
    };
    QString body;
    for (const QList<Run> &paragraph : FParagraphs) {
        // TypeParagraph leaves an open paragraph at the end, which is skipped if nothing was typed
        // in it. Comparing addresses limits this to the last one, so blank paragraphs further up
        // are kept.
        if (paragraph.isEmpty() && &paragraph == &FParagraphs.last())
            continue;
        body += QStringLiteral("\\pard\\plain ");
        for (const Run &run : paragraph)
            body += QLatin1Char('{') + look(run.Font.Name, run.Font.Size(), run.Font.Style, run.Font.Color)
                    + TWZExport2RTF::EscapeText(run.Text) + QLatin1Char('}');
        body += QStringLiteral("\\par\r\n");
    }
    // Widths are in twips, 1440 to the inch. Three columns get 3120 each, with right edges at
    // 3120, 6240 and 9360. qMax avoids dividing by zero when there is no table.
    const int width = 9360 / qMax(FTableCols, 1); // the text width of a letter page
    for (const QList<TOfficeCell> &row : FTable) {
        body += QStringLiteral("\\trowd\\trgaph108");
        for (int c = 0; c < row.size(); ++c) {
            // The shading must precede the cell's \cellx, which ends that cell's definition.
            if (row.at(c).Fill != clNone)
                body += QStringLiteral("\\clcbpat%1").arg(colorIndex(row.at(c).Fill));
            body += QStringLiteral("\\cellx%1").arg(width * (c + 1));
        }
        body += QStringLiteral("\r\n");
        // RTF wants all cell definitions of a row before its contents, hence the second pass. It
        // writes one \cell for each \cellx.
        for (const TOfficeCell &cell : row)
            body += QStringLiteral("\\pard\\plain\\intbl{")
                    + look(cell.FontName, cell.FontSize, cell.FontStyle, cell.FontColor)
                    + TWZExport2RTF::EscapeText(cell.Text) + QStringLiteral("}\\cell\r\n");
        body += QStringLiteral("\\row\r\n");
    }
    QString head = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl");
    for (qsizetype i = 0; i < fonts.size(); ++i)
        head += QStringLiteral("{\\f%1\\fnil %2;}").arg(i).arg(TWZExport2RTF::EscapeText(fonts.at(i)));
    head += QStringLiteral("}\r\n{\\colortbl;");
    for (TColor c : colors)
        head += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(GetRValue(c)).arg(GetGValue(c)).arg(GetBValue(c));
    // The closing \pard leaves the table's paragraph settings, so the document ends in an ordinary
    // paragraph after the last row.
    return head + QStringLiteral("}\r\n") + body + QStringLiteral("\\pard\\par\r\n}");
}

void TwzDocumentApplication::SaveAs(const QString &FileName)
{
    // Latin-1 has no place for characters above U+00FF, so the text relies on EscapeText having
    // turned those into RTF escapes.
    writeFileAtomically(FileName, RtfText().toLatin1(), true);
}

void TwzDocumentApplication::SetVisible(bool On)
{
    if (!On)
        return;
    // The suffix has to match what SaveAs writes, since programs are commonly chosen by file
    // extension. Saving comes before showing, so the opener gets a finished file.
    const QString fileName = keptDocumentName(QStringLiteral("rtf"));
    SaveAs(fileName);
    showDocument(FOpener, fileName);
}

} // namespace tabulix
