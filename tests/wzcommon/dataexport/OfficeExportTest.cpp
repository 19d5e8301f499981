// The office exporters: the calls they make of a spreadsheet and a word
// processor, recorded by fakes, and the workbook and document the stand-in
// applications save, read back by openpyxl and LibreOffice Writer.

#include "ExportTestSupport.h"

#include "platform/data/MemDataSet.h"
#include "wzcommon/dataexport/wzExportExcelXML.h"
#include "wzcommon/dataexport/wzExportOffice.h"
#include "wzcommon/dataexport/wzExportRTF.h"
#include "wzcommon/dataexport/wzExportXML.h"

#include "tests/support/OfficeConversion.h"
#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Ids run from 1 to count and each name is "n" plus the id, so numbers(2) holds (1, n1) and (2,
// n2). The expected texts below rest on that pattern. A count of 0 gives a table without records.
std::unique_ptr<TMemDataSet> numbers(int count)
{
    QList<QVariantList> rows;
    for (int i = 1; i <= count; ++i)
        rows << QVariantList{i, QStringLiteral("n%1").arg(i)};
    return memTable({{QStringLiteral("id"), ftInteger}, {QStringLiteral("name"), ftString, 10}}, rows);
}

// Gives the style the name used in the log lines. Whatever is not bold, italic or underline falls
// into the default branch and is logged as StrikeThrough.
QString styleName(TFontStyle style)
{
    switch (style) {
    case fsBold: return QStringLiteral("Bold");
    case fsItalic: return QStringLiteral("Italic");
    case fsUnderline: return QStringLiteral("Underline");
    default: return QStringLiteral("StrikeThrough");
    }
}

// Every call as a line; the cell calls with their address.
class RecordingSheet : public IwzSpreadsheetApplication {
public:
    // The log is held by reference and belongs to the test. The exporter receives the fake in a
    // unique_ptr and may destroy it, while the calls stay readable in the test's list.
    explicit RecordingSheet(QStringList &log)
        : m_log(log)
    {
    }
    void AddWorkbook() override { m_log << QStringLiteral("WorkBooks.Add"); }
    // The answer steers the exporter as well as being logged. The count starts at 0, where the
    // exporter adds a plain first sheet; once it is above 0, the exporter asks for the new sheet
    // after the last.
    int SheetCount() override
    {
        m_log << QStringLiteral("Sheets.Count");
        return m_sheets;
    }
    void AddSheet(bool afterLast) override
    {
        // The count must grow here, or the next SheetCount would again report an empty workbook
        // and the "after last" branch would not be reached.
        ++m_sheets;
        m_log << (afterLast ? QStringLiteral("Sheets.Add(after last)") : QStringLiteral("Sheets.Add"));
    }
    void ActivateSheet(int index) override { m_log << QStringLiteral("Sheets(%1).Activate").arg(index); }
    void SetValue(int r, int c, const QString &text) override { cell(r, c, QStringLiteral("Value=") + text); }
    void SetFontName(int r, int c, const QString &name) override { cell(r, c, QStringLiteral("Font.Name=") + name); }
    void SetFontStyle(int r, int c, TFontStyle style, bool on) override
    {
        cell(r, c, QStringLiteral("Font.%1=%2").arg(styleName(style)).arg(on ? QStringLiteral("true") : QStringLiteral("false")));
    }
    void SetFontSize(int r, int c, int size) override { cell(r, c, QStringLiteral("Font.Size=%1").arg(size)); }
    // Colours are logged as six hexadecimal digits padded with zeros, so black reads 000000. The
    // number is printed as it stands, with no reordering of its channels.
    void SetFontColor(int r, int c, TColor color) override { cell(r, c, QStringLiteral("Font.Color=%1").arg(color, 6, 16, QLatin1Char('0'))); }
    void SetInteriorColor(int r, int c, TColor color) override { cell(r, c, QStringLiteral("Interior.Color=%1").arg(color, 6, 16, QLatin1Char('0'))); }
    void SetDisplayAlerts(bool on) override { m_log << QStringLiteral("DisplayAlerts=%1").arg(on ? QStringLiteral("true") : QStringLiteral("false")); }
    // Just the file name is logged, because the folder is a temporary one whose path differs from
    // run to run. Nothing is written to disk.
    void SaveAs(const QString &name) override { m_log << QStringLiteral("SaveAs ") + QFileInfo(name).fileName(); }
    void Quit() override { m_log << QStringLiteral("Quit"); }
    void SetVisible(bool on) override { m_log << QStringLiteral("Visible=%1").arg(on ? QStringLiteral("true") : QStringLiteral("false")); }

private:
    // The prefix "Cells(row,column)." is what the tests select lines by, so its form must match
    // their filters. The text is appended after the arg calls, so a percent sign in a cell value
    // is not taken for a placeholder.
    void cell(int r, int c, const QString &what) { m_log << QStringLiteral("Cells(%1,%2).").arg(r).arg(c) + what; }
    QStringList &m_log;
    int m_sheets = 0;
};

class RecordingDocument : public IwzWordProcessorApplication {
public:
    explicit RecordingDocument(QStringList &log)
        : m_log(log)
    {
        // A known font for the exporter to find at the selection. The size of 11 is the one the
        // test expects to be set again after the 14-point title.
        m_font.Name = QStringLiteral("Body");
        m_font.setSize(11);
    }
    void AddDocument() override { m_log << QStringLiteral("Documents.Add"); }
    // The question mark sets this query apart from the setters in the log. The setters do not
    // change m_font, so a later query would still give Body at 11 points.
    TFont SelectionFont() override
    {
        m_log << QStringLiteral("Selection.Font?");
        return m_font;
    }
    void SetSelectionFontName(const QString &name) override { m_log << QStringLiteral("Selection.Font.Name=") + name; }
    void SetSelectionFontSize(int size) override { m_log << QStringLiteral("Selection.Font.Size=%1").arg(size); }
    void SetSelectionFontStyle(TFontStyle style, bool on) override
    {
        m_log << QStringLiteral("Selection.Font.%1=%2").arg(styleName(style)).arg(on ? QStringLiteral("true") : QStringLiteral("false"));
    }
    void SetSelectionFontColor(TColor color) override { m_log << QStringLiteral("Selection.Font.Color=%1").arg(color); }
    void TypeText(const QString &text) override { m_log << QStringLiteral("TypeText ") + text; }
    void TypeParagraph() override { m_log << QStringLiteral("TypeParagraph"); }
    void AddTable(int rows, int cols) override { m_log << QStringLiteral("Tables.Add(%1,%2)").arg(rows).arg(cols); }
    void InsertCellText(int r, int c, const QString &text) override { cell(r, c, QStringLiteral("InsertAfter ") + text); }
    void SetCellShading(int r, int c, TColor color) override { cell(r, c, QStringLiteral("Shading=%1").arg(color, 6, 16, QLatin1Char('0'))); }
    void SetCellFontStyle(int r, int c, TFontStyle style, bool on) override
    {
        cell(r, c, QStringLiteral("Font.%1=%2").arg(styleName(style)).arg(on ? QStringLiteral("true") : QStringLiteral("false")));
    }
    // For colour, size and name the value is dropped. The log then shows that the call was made
    // and where it came in the order, without tying the test to the font in use.
    void SetCellFontColor(int r, int c, TColor) override { cell(r, c, QStringLiteral("Font.Color")); }
    void SetCellFontSize(int r, int c, int) override { cell(r, c, QStringLiteral("Font.Size")); }
    void SetCellFontName(int r, int c, const QString &) override { cell(r, c, QStringLiteral("Font.Name")); }
    void InsertRowsBelow(int count) override { m_log << QStringLiteral("InsertRowsBelow(%1)").arg(count); }
    void ClearFormatting() override { m_log << QStringLiteral("ClearFormatting"); }
    void SaveAs(const QString &name) override { m_log << QStringLiteral("SaveAs ") + QFileInfo(name).fileName(); }
    void Quit() override { m_log << QStringLiteral("Quit"); }
    void SetVisible(bool on) override { m_log << QStringLiteral("Visible=%1").arg(on ? QStringLiteral("true") : QStringLiteral("false")); }

private:
    // The prefix here is "Cell(", without the s of the spreadsheet fake. The pattern in
    // structure() accepts both forms.
    void cell(int r, int c, const QString &what) { m_log << QStringLiteral("Cell(%1,%2).").arg(r).arg(c) + what; }
    QStringList &m_log;
    TFont m_font;
};

// The lines of a log that are not a cell's font or colour settings.
QStringList structure(const QStringList &log)
{
    // Drops "Cells(1,1).Font.Bold=true" and "Cell(3,2).Shading=ffffff" but keeps
    // "Cells(1,1).Value=Numbers". "Selection.Font.Size=14" also stays, since the pattern is
    // anchored to a leading Cell. A cell text that itself contained ".Font." would be dropped, so
    // test data must avoid it.
    static const QRegularExpression look(QStringLiteral("^Cells?\\(.*\\.(Font\\.|Interior|Shading)"));
    QStringList out;
    for (const QString &line : log)
        if (!look.match(line).hasMatch())
            out << line;
    return out;
}

// One string with line breaks lets Google Test show a failed comparison of two logs line by line.
std::string joined(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n')).toStdString();
}

// Returns an object with a "sheets" array, where a sheet has its name and its filled cells as
// [address, value, bold, fill]. Empty cells are left out, and the fill is null unless it is solid.
// If the script fails, the unparsable output gives an empty object, which the caller's check of
// the sheet count then catches.
QJsonObject readWorkbook(const QString &file)
{
    // The script's lines start at the left margin because indentation is part of Python's syntax.
    // The workbook path arrives as sys.argv[1], so it needs no quoting inside the script.
    const char *script = R"PY(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = []
for ws in wb.worksheets:
    cells = []
    for row in ws.iter_rows():
        for c in row:
            if c.value is not None:
                fill = c.fill.fgColor.rgb if c.fill and c.fill.fill_type == "solid" else None
                cells.append([c.coordinate, c.value, bool(c.font.b), fill])
    out.append({"name": ws.title, "cells": cells})
print(json.dumps({"sheets": out}))
)PY";
    const ProgramRun r = runWithTimeLimit(QStringLiteral("/usr/bin/python3"),
                                          {QStringLiteral("-c"), QString::fromUtf8(script), file}, 60000);
    // EXPECT rather than ASSERT, because the fatal form returns without a value and cannot be used
    // in a function that returns one.
    EXPECT_TRUE(r.succeeded()) << r.err.toStdString();
    return QJsonDocument::fromJson(r.out).object();
}

} // namespace

// Three records a sheet with a title and headers: the calls in order.
TEST(OfficeExport, SpreadsheetCalls)
{
    QTemporaryDir dir;
    auto ds = numbers(5);
    QStringList log;
    TWZExport2ExcelInstance e;
    EXPECT_EQ(e.GetDescription(), QStringLiteral("Excel Instance"));
    e.CreateApplication = [&] { return std::make_unique<RecordingSheet>(log); };
    // The limit counts all rows of a sheet, title and headers included. The first sheet holds the
    // title, the headers and record 1; the next two hold the headers and two records, so 1 + 2 + 2
    // covers the five records.
    e.SetSheetRowCount(3);
    e.SetTableTitle(QStringLiteral("Numbers"));
    ASSERT_EQ(exportToFile(e, *ds, dir.filePath(QStringLiteral("book.xlsx"))), QString());
    // The title is written on the first sheet alone, so the headers are in row 2 there and in row
    // 1 on the others. Before saving, the first sheet is made active again, and alerts are off
    // just around SaveAs, where a spreadsheet could otherwise stop to ask a question.
    const QStringList expected{
        "WorkBooks.Add", "Sheets.Count", "Sheets.Add", "Sheets(1).Activate", "Cells(1,1).Value=Numbers",
        "Cells(2,1).Value=id", "Cells(2,2).Value=name", "Cells(3,1).Value=1", "Cells(3,2).Value=n1",
        "Sheets.Count", "Sheets.Add(after last)", "Sheets(2).Activate", "Cells(1,1).Value=id",
        "Cells(1,2).Value=name", "Cells(2,1).Value=2", "Cells(2,2).Value=n2", "Cells(3,1).Value=3",
        "Cells(3,2).Value=n3", "Sheets.Count", "Sheets.Add(after last)", "Sheets(3).Activate",
        "Cells(1,1).Value=id", "Cells(1,2).Value=name", "Cells(2,1).Value=4", "Cells(2,2).Value=n4",
        "Cells(3,1).Value=5", "Cells(3,2).Value=n5", "Sheets(1).Activate", "DisplayAlerts=false",
        "SaveAs book.xlsx", "DisplayAlerts=true", "Quit"};
    EXPECT_EQ(joined(structure(log)), joined(expected));
    // The looks, in the order the application is told them.
    const auto calls = [&](const QString &prefix) {
        // Collects what follows the prefix, in log order and across all sheets. An address such as
        // Cells(1,1) is used on three sheets, so the checks below take the leading entries, which
        // belong to the first one.
        QStringList out;
        for (const QString &line : log)
            if (line.startsWith(prefix))
                out << line.mid(prefix.size());
        return out;
    };
    // 28 characters are "Value=Numbers" (13), the line break (1) and "Font.Bold=true" (14). The
    // comparison stops there and leaves the title's other settings open.
    EXPECT_EQ(joined(calls(QStringLiteral("Cells(1,1)."))).substr(0, 28), "Value=Numbers\nFont.Bold=true");
    // On the first sheet row 2 is the header row, so the first eight entries describe the "name"
    // header. Later entries for the same address come from records on the other sheets.
    const QStringList header = calls(QStringLiteral("Cells(2,2)."));
    EXPECT_EQ(joined(header.mid(0, 8)), joined({"Value=name", "Interior.Color=d6d6d6", "Font.Name=" + ScreenMenuFont().Name,
                                                "Font.Bold=false", "Font.Italic=false", "Font.Underline=false",
                                                "Font.StrikeThrough=false", "Font.Color=000000"}));
    const QStringList record = calls(QStringLiteral("Cells(3,2)."));
    EXPECT_EQ(joined(record.mid(0, 2)), joined({"Value=n1", "Interior.Color=ffffff"}));
    // Name and size are checked by their prefix alone, so the order is fixed while the values may
    // vary. A record sets its colour before its styles, the reverse of the header.
    EXPECT_TRUE(record.at(2).startsWith(QStringLiteral("Font.Name=")));
    EXPECT_TRUE(record.at(3).startsWith(QStringLiteral("Font.Size=")));
    EXPECT_EQ(joined(record.mid(4, 5)), joined({"Font.Color=000000", "Font.Bold=false", "Font.Italic=false",
                                                "Font.Underline=false", "Font.StrikeThrough=false"}));

    // Two records a row: six cells, the names twice in the header row.
    log.clear();
    TWZExport2ExcelInstance wide;
    wide.CreateApplication = [&] { return std::make_unique<RecordingSheet>(log); };
    // Two records side by side make four columns. The five records take rows 2 to 4, with the last
    // one alone in columns 1 and 2 of row 4.
    wide.SetDestCols(2);
    wide.SetCreateFile(false);
    // Puts the cursor on the first record, so this export starts at record 1 wherever the previous
    // one left it.
    ds->First();
    ASSERT_EQ(exportToFile(wide, *ds, dir.filePath(QStringLiteral("wide.xlsx"))), QString());
    const QStringList values = structure(log).filter(QStringLiteral(".Value="));
    EXPECT_EQ(joined(values.mid(0, 6)), joined({"Cells(1,1).Value=id", "Cells(1,2).Value=name", "Cells(1,3).Value=id",
                                                "Cells(1,4).Value=name", "Cells(2,1).Value=1", "Cells(2,2).Value=n1"}));
    // Index 6 follows four header cells and the two cells of record 1. Record 2 therefore starts
    // in column 3 of the same row.
    EXPECT_EQ(values.at(6), QStringLiteral("Cells(2,3).Value=2"));
    EXPECT_EQ(values.last(), QStringLiteral("Cells(4,2).Value=n5"));
    // With CreateFile off, the run ends by making the application visible, where the saving run
    // above ended with Quit.
    EXPECT_EQ(log.last(), QStringLiteral("Visible=true"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("wide.xlsx"))));
}

// The word processor: a 14-point bold title, the size put back, then one
// table whose rows are added below as records come.
TEST(OfficeExport, WordProcessorCalls)
{
    QTemporaryDir dir;
    auto ds = numbers(2);
    QStringList log;
    TWZExport2WordInstance e;
    EXPECT_EQ(e.GetDescription(), QStringLiteral("Word Instance"));
    e.CreateApplication = [&] { return std::make_unique<RecordingDocument>(log); };
    e.SetTableTitle(QStringLiteral("Numbers"));
    ASSERT_EQ(exportToFile(e, *ds, dir.filePath(QStringLiteral("doc.rtf"))), QString());
    // The font is asked for before it is changed, so that its size can be restored after the
    // title. The table starts with the header row alone, and a row is inserted for each record.
    // The first record clears the formatting after each of its cells as well as after the new row;
    // the second does so after the new row only.
    const QStringList expected{"Documents.Add",
                               "Selection.Font?",
                               "Selection.Font.Size=14",
                               "Selection.Font.Bold=true",
                               "TypeText Numbers",
                               "Selection.Font.Bold=false",
                               "Selection.Font.Size=11",
                               "TypeParagraph",
                               "Tables.Add(1,2)",
                               "Cell(1,1).InsertAfter id",
                               "Cell(1,2).InsertAfter name",
                               "InsertRowsBelow(1)",
                               "ClearFormatting",
                               "Cell(2,1).InsertAfter 1",
                               "ClearFormatting",
                               "Cell(2,2).InsertAfter n1",
                               "ClearFormatting",
                               "InsertRowsBelow(1)",
                               "ClearFormatting",
                               "Cell(3,1).InsertAfter 2",
                               "Cell(3,2).InsertAfter n2",
                               "SaveAs doc.rtf",
                               "Quit"};
    EXPECT_EQ(joined(structure(log)), joined(expected));
    QStringList cell;
    // "Cell(3,2)." is ten characters long, so mid(10) leaves the call and its value. An address
    // with a two-digit row would need a different offset.
    for (const QString &line : log)
        if (line.startsWith(QStringLiteral("Cell(3,2).")))
            cell << line.mid(10);
    // Here the styles come before colour, size and name, unlike the spreadsheet records, where
    // name and size come first.
    EXPECT_EQ(joined(cell), joined({"InsertAfter n2", "Shading=ffffff", "Font.Bold=false", "Font.Italic=false",
                                    "Font.Underline=false", "Font.StrikeThrough=false", "Font.Color", "Font.Size",
                                    "Font.Name"}));
}

// The stand-ins' documents: a workbook openpyxl reads, a document Writer
// reads, a shown document handed to the opener, and failures.
TEST(OfficeExportOfficeInterop, SavedAndShownDocuments)
{
    QTemporaryDir dir;
    auto ds = numbers(5);
    // No CreateApplication is set in this part, so the exporter uses its default application and a
    // real file results.
    TWZExport2ExcelInstance sheet;
    sheet.SetSheetRowCount(3);
    sheet.SetTableTitle(QStringLiteral("Numbers"));
    const QString book = dir.filePath(QStringLiteral("book.xlsx"));
    ASSERT_EQ(exportToFile(sheet, *ds, book), QString());
    const QJsonArray sheets = readWorkbook(book)[QStringLiteral("sheets")].toArray();
    // Must stop the test on failure, since the lines below index sheets 0 and 2.
    ASSERT_EQ(sheets.size(), 3);
    // Compact JSON text compares addresses, order, values and types at once: a numeric 1 prints as
    // 1 and a text as "1".
    const auto cells = [&](int i) { return QJsonDocument(sheets.at(i)[QStringLiteral("cells")].toArray()).toJson(QJsonDocument::Compact).toStdString(); };
    // The fills carry the alpha byte in front, so FFD6D6D6 is the header grey d6d6d6 that the fake
    // recorded above. The title is bold without a fill, which reads as null, and the headers are
    // filled but not bold.
    EXPECT_EQ(cells(0), R"([["A1","Numbers",true,null],["A2","id",false,"FFD6D6D6"],["B2","name",false,"FFD6D6D6"],)"
                        R"(["A3",1,false,"FFFFFFFF"],["B3","n1",false,"FFFFFFFF"]])");
    EXPECT_EQ(sheets.at(2)[QStringLiteral("name")].toString(), QStringLiteral("Sheet3"));
    EXPECT_NE(cells(2).find(R"(["A3",5,false,"FFFFFFFF"])"), std::string::npos);

    TWZExport2WordInstance word;
    // Braces delimit groups in RTF, so a title containing them shows whether the text is escaped.
    word.SetTableTitle(QStringLiteral("Numbers {all}"));
    const QString doc = dir.filePath(QStringLiteral("doc.rtf"));
    ds->First();
    ASSERT_EQ(exportToFile(word, *ds, doc), QString());
    // RTF gives font sizes in half-points, so fs28 is the 14-point title. The escaped braces must
    // be in the file, and the conversion below must turn them back into plain ones.
    EXPECT_NE(readFile(doc).indexOf("\\fs28\\b\\cf1 Numbers \\{all\\}"), -1);
    const OfficeConversion text = convertWithOffice(doc, QStringLiteral("txt:Text (encoded):UTF8"),
                                                    dir.filePath(QStringLiteral("txt")), {}, QStringLiteral("txt"));
    ASSERT_TRUE(text.ok) << text.log.toStdString();
    // A byte order mark at the start of the converted text would otherwise stick to the first line
    // and break the comparison with the title.
    QString read = QString::fromUtf8(readFile(text.outputFile)).remove(QChar(0xFEFF));
    QStringList lines;
    // Runs of line breaks count as one separator and blank lines are skipped, so spacing in the
    // converted text does not matter. What remains is the title, then the table read row by row
    // with one cell to a line.
    for (const QString &line : read.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts))
        lines << line.trimmed();
    EXPECT_EQ(joined(lines), joined({"Numbers {all}", "id", "name", "1", "n1", "2", "n2", "3", "n3", "4", "n4", "5", "n5"}));

    // Shown, not saved: a kept file goes to the opener.
    QStringList opened;
    TWZExport2WordInstance shown;
    shown.SetCreateFile(false);
    // Takes the place of opening a viewer: it notes the path and returns true. The name
    // "never.rtf" is the target passed to the export and must not come into being.
    shown.DocumentOpener = [&](const QString &file) {
        opened << file;
        return true;
    };
    ds->First();
    ASSERT_EQ(exportToFile(shown, *ds, dir.filePath(QStringLiteral("never.rtf"))), QString());
    ASSERT_EQ(opened.size(), 1);
    // The file must still be there after the export has returned, because a viewer would read it
    // later. That is also why the test removes it itself.
    EXPECT_TRUE(readFile(opened.first()).startsWith("{\\rtf1"));
    QFile::remove(opened.first());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("never.rtf"))));

    // A target that cannot be written fails the export.
    TWZExport2ExcelInstance unwritable;
    ds->First();
    // This failure arrives as an exception, while the refused existing target below comes back as
    // a returned message. Callers have to deal with both.
    EXPECT_THROW(exportToFile(unwritable, *ds, dir.filePath(QStringLiteral("no/such/folder/book.xlsx"))), Exception);

    // An existing target in a creating mode starts nothing.
    bool started = false;
    TWZExport2ExcelInstance existing;
    // The target is the workbook saved at the start of this test, so this part depends on that
    // export having run.
    existing.SetExportMode(emCreateInsert);
    existing.CreateApplication = [&] {
        started = true;
        // The factory still returns a working application, so if it were called by mistake the
        // flag would report it rather than a crash on null.
        return std::make_unique<TwzWorkbookApplication>(TDocumentOpener());
    };
    EXPECT_EQ(exportToFile(existing, *ds, book), QStringLiteral("ExpErr-00001: File '%1' already exists.").arg(book));
    EXPECT_FALSE(started);
}

// The options of the newer exporters are saved and loaded whole; each row
// sets values other than the defaults and reads them back from a copy.
TEST(OfficeExport, OptionsSaveAndLoad)
{
    // One row of the table: make builds an exporter with changed options, and read puts those
    // options into a single text for comparing. An option missing from read is not checked, so
    // both lambdas must be extended together.
    struct Case {
        const char *name;
        std::function<std::unique_ptr<TWZExport>()> make;
        std::function<QString(const TWZExport &)> read;
    };
    const Case cases[] = {
        {"XML",
         [] {
             auto e = std::make_unique<TWZExport2XML>();
             e->SetXMLSchema(3);
             e->SetXMLUseCData(true);
             // Quotes and an equals sign are in the value so that the stream has to bring them
             // back unchanged.
             e->SetXMLRSName(QStringLiteral("a=\"1\""));
             e->SetXMLRSTagName(QStringLiteral("rows"));
             e->SetXMLRecordTagName(QStringLiteral("row"));
             return e;
         },
         [](const TWZExport &x) {
             // The cast is unchecked, so the make and read of a row must name the same class. The
             // same holds for the other rows.
             const auto &e = static_cast<const TWZExport2XML &>(x);
             return QStringLiteral("%1 %2 %3 %4 %5")
                 .arg(e.XMLSchema())
                 .arg(e.XMLUseCData())
                 .arg(e.XMLRSName(), e.XMLRSTagName(), e.XMLRecordTagName());
         }},
        {"Excel XML",
         [] {
             auto e = std::make_unique<TWZExport2ExcelXML>();
             e->SetSheetRowCount(7);
             e->SetTableTitle(QStringLiteral("T"));
             // An empty format is a value to be stored too. The brackets in read make it visible,
             // giving "7 T []".
             e->SetFloatFormat(QString());
             return e;
         },
         [](const TWZExport &x) {
             const auto &e = static_cast<const TWZExport2ExcelXML &>(x);
             return QStringLiteral("%1 %2 [%3]").arg(e.SheetRowCount()).arg(e.TableTitle(), e.FloatFormat());
         }},
        {"RTF",
         [] {
             auto e = std::make_unique<TWZExport2RTF>();
             e->SetTableTitle(QStringLiteral("T"));
             e->SetIncludeImages(true);
             e->SetConvertImagesToBMP(true);
             e->SetCellBorderType(cbtThick);
             return e;
         },
         [](const TWZExport &x) {
             const auto &e = static_cast<const TWZExport2RTF &>(x);
             return QStringLiteral("%1 %2 %3 %4")
                 .arg(e.TableTitle())
                 .arg(e.IncludeImages())
                 .arg(e.ConvertImagesToBMP())
                 .arg(int(e.CellBorderType()));
         }},
        {"Excel Instance",
         [] {
             auto e = std::make_unique<TWZExport2ExcelInstance>();
             // The flag prints as a number, so this row reads "0 T 9".
             e->SetCreateFile(false);
             e->SetTableTitle(QStringLiteral("T"));
             e->SetSheetRowCount(9);
             return e;
         },
         [](const TWZExport &x) {
             const auto &e = static_cast<const TWZExport2ExcelInstance &>(x);
             return QStringLiteral("%1 %2 %3").arg(e.CreateFile()).arg(e.TableTitle()).arg(e.SheetRowCount());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<TWZExport> original = c.make();
        QBuffer saved;
        saved.open(QIODevice::ReadWrite);
        original->SaveToStream(saved);
        // Writing leaves the position at the end of the buffer. Without going back to the start,
        // loading would find nothing to read.
        saved.seek(0);
        // Gives a fresh exporter of the same class with its own options.
        const std::unique_ptr<TWZExport> loaded = original->CreateInstance();
        // Guards the comparison below: if the new instance already matched the original, loading
        // would prove nothing. One differing option is enough to pass, so a new value in make must
        // be chosen to differ from its default.
        ASSERT_NE(c.read(*loaded), c.read(*original));
        loaded->LoadFromStream(saved);
        EXPECT_EQ(c.read(*loaded).toStdString(), c.read(*original).toStdString());
    }
}
