// Export of a text grid: the dataset made of the grid, the exporter of each
// extension, and the files read back by independent programs.

#include "app/main/GridExport.h"
#include "app/dialogs/GridFrm.h"
#include "app/main/MainLists.h"
#include "app/main/Unit1.h"
#include "platform/data/MemDataSet.h"
#include "platform/os/UserPrompt.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "tests/app/dialogs/DialogFixtures.h"
#include "tests/app/main/MainWindowInput.h"
#include "tests/app/services/AppTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/OfficeConversion.h"
#include "tests/support/TestSupport.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/dataaccess/wzDBConnection.h"

#include <QDialog>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// A list of three people: a text, a number, a date and a yes/no column under
// a title row.
std::unique_ptr<TwzStringGrid> peopleGrid(bool titles = true)
{
    auto grid = std::make_unique<TwzStringGrid>();
    grid->SetColCount(4);
    // With no fixed columns, column c of a row literal lands in grid column c and becomes field c
    // of the dataset.
    grid->SetFixedCols(0);
    // The cells exercise the conversion: "1 234,5" has a blank between thousands and a decimal
    // comma, -7 has a sign, one date is empty, and "-" and "No" are two spellings of false.
    // Clara's quotes put a character into the text that CSV has to escape.
    const QList<QStringList> rows = {{"Name", "Amount", "Day", "Paid"},
                                     {"Anna", "1 234,5", "2026-12-16", "yes"},
                                     {"Boris", "-7", "2025-01-02", "-"},
                                     {"Clara \"C\"", "0,25", "", "No"}};
    // Serves both as the first literal row used and as the shift from literal to grid rows.
    // Without titles it is 1, so Anna moves from literal row 1 to grid row 0 and three rows
    // remain, none of them fixed.
    const int first = titles ? 0 : 1;
    grid->SetRowCount(int(rows.size()) - first);
    grid->SetFixedRows(titles ? 1 : 0);
    for (int r = first; r < rows.size(); ++r)
        for (int c = 0; c < 4; ++c)
            grid->SetCells(c, r - first, rows[r][c]);
    // The export gets its column types from this handler. The table has one entry per column, so
    // raising the column count above needs another entry here; otherwise the index runs past its
    // end.
    grid->OnGetColFormat = [](QObject *, int col, TSortStyle &style, QString &, QString &) {
        static const TSortStyle styles[] = {ssAlphabetic, ssNumeric, ssShortDateEU, ssBoolean};
        style = styles[col];
    };
    return grid;
}

// A file that cannot be opened gives the same empty result as an empty one. Tests that depend on
// the difference must check that the file exists or compare its content.
QByteArray exportedBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(GridExport, FieldTypesFollowTheSortStylesAndBooleanTextsConvert)
{
    struct Case {
        TSortStyle style;
        TFieldType type;
    };
    // ssDate keeps a time part in its field type while the two short styles do not. The last case
    // sets bit 0x80 on top of ssNumeric and still expects a float, so the mapping must not compare
    // the whole value.
    for (const Case &c : {Case{ssNumeric, ftFloat}, Case{ssFinancial, ftFloat}, Case{ssDate, ftDateTime},
                          Case{ssShortDateEU, ftDate}, Case{ssShortDateUS, ftDate}, Case{ssBoolean, ftBoolean},
                          Case{ssAlphaNoCase, ftWideString}, Case{TSortStyle(ssNumeric | 0x80), ftFloat}})
        EXPECT_EQ(SortStyleToFieldType(c.style), c.type) << int(c.style);

    // Letter case does not matter, and a text that is not recognised comes back unchanged. The set
    // is not symmetric: "0" becomes False, but "1" stays "1".
    const QList<QPair<QString, QString>> texts = {{"+", "True"},  {"yes", "True"},   {"YES", "True"},
                                                  {"-", "False"}, {"No", "False"},   {"0", "False"},
                                                  {"1", "1"},     {"maybe", "maybe"}};
    for (const auto &[text, expected] : texts)
        EXPECT_EQ(TextToBooleanText(text), expected) << text.toStdString();
}

TEST(GridExport, TheDatasetTakesTitlesAsNamesAndConvertsTheCells)
{
    auto grid = peopleGrid();
    // The blanks make sure that titles are trimmed before they are compared: " Name " in column 3
    // then clashes with "Name" in column 0. The replacement name counts from one, so index 3 gives
    // "Field4".
    grid->SetCells(3, 0, " Name ");
    // False asks for every record row; the call with true further down takes the focused row
    // alone. The caller owns the dataset returned.
    std::unique_ptr<TMemDataSet> ds = StringGridToClientDataSet(grid.get(), false);
    ASSERT_EQ(ds->FieldCount(), 4);
    // A title taken by an earlier column gives "Field" and the number.
    EXPECT_EQ(ds->Fields(0)->FieldName(), "Name");
    EXPECT_EQ(ds->Fields(3)->FieldName(), "Field4");
    EXPECT_EQ(ds->Fields(1)->DataType(), ftFloat);
    EXPECT_EQ(ds->Fields(2)->DataType(), ftDate);
    EXPECT_EQ(ds->Fields(3)->DataType(), ftBoolean);
    EXPECT_EQ(ds->Fields(0)->Size(), 255);
    // Four grid rows less the fixed title row.
    EXPECT_EQ(ds->RecordCount(), 3);
    ds->First();
    EXPECT_DOUBLE_EQ(ds->Fields(1)->AsFloat(), 1234.5);
    // The column's style is ssShortDateEU, yet the cell is written year first, so the conversion
    // must accept this form as well.
    EXPECT_EQ(QDate(2026, 12, 16), ds->Fields(2)->Value().toDate());
    EXPECT_TRUE(ds->Fields(3)->AsBoolean());
    ds->Next();
    // Here "-" is the sign of a number, while the lone "-" in the Paid column of the same record
    // means false.
    EXPECT_DOUBLE_EQ(ds->Fields(1)->AsFloat(), -7);
    EXPECT_FALSE(ds->Fields(3)->AsBoolean());
    ds->Next();
    // An empty date cell becomes null. It is not a conversion error, unlike a text that the field
    // cannot read.
    EXPECT_TRUE(ds->Fields(2)->IsNull());
    EXPECT_FALSE(ds->Fields(3)->AsBoolean());

    // Grid rows count the title row: row 0 holds the titles, row 1 Anna and row 2 Boris.
    grid->FocusCell(0, 2, true);
    std::unique_ptr<TMemDataSet> one = StringGridToClientDataSet(grid.get(), true);
    ASSERT_EQ(one->RecordCount(), 1);
    EXPECT_EQ(one->Fields(0)->AsString(), "Boris");
}

TEST(GridExport, WithoutFixedRowsEveryRowIsARecordAndNoHeadersAreWritten)
{
    QTemporaryDir dir;
    auto grid = peopleGrid(false);
    std::unique_ptr<TMemDataSet> ds = StringGridToClientDataSet(grid.get(), false);
    EXPECT_EQ(ds->RecordCount(), 3);
    // With no title row, each field falls back to its one-based number, and Anna's cells are not
    // mistaken for names.
    EXPECT_EQ(ds->Fields(0)->FieldName(), "Field1");
    EXPECT_EQ(ds->Fields(3)->FieldName(), "Field4");
    const QString file = dir.filePath("people.csv");
    ExportStringGridToFile(grid.get(), "People", file);
    // Both kinds of line ending are accepted, and the empty piece after the last line break is
    // dropped. No cell of the grid contains a line break, so one line is one record.
    const QStringList lines = QString::fromUtf8(exportedBytes(file))
                                  .split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    // Three lines starting with Anna show that the substitute names "Field1" to "Field4" are not
    // written as a header either.
    EXPECT_TRUE(lines[0].startsWith("Anna,")) << lines[0].toStdString();
}

TEST(GridExport, TextFilesAreSeparatedByTheirExtension)
{
    QTemporaryDir dir;
    auto grid = peopleGrid();
    struct Case {
        const char *name;
        QChar separator;
    };
    // "list.LST" shows that the extension is matched without regard to case, and "list" that a
    // name without an extension gives tabs.
    for (const Case &c : {Case{"list.csv", ','}, Case{"list.txt", '\t'}, Case{"list.LST", '\t'}, Case{"list", '\t'}}) {
        const QString file = dir.filePath(c.name);
        ExportStringGridToFile(grid.get(), "List", file);
        const QStringList lines = QString::fromUtf8(exportedBytes(file))
                                      .split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 4) << c.name;
        // Only the header is split and counted, because no title contains a separator. In a record
        // a plain split could also cut inside a value, such as the comma of "1234,5".
        const QStringList header = lines[0].split(c.separator);
        EXPECT_EQ(header.size(), 4) << c.name << ": " << lines[0].toStdString();
        EXPECT_TRUE(header[0].contains("Name")) << c.name;
        // Either decimal mark passes, but the blank of "1 234,5" must be gone. That shows the
        // amount went through the numeric field and was not copied from the cell.
        EXPECT_TRUE(lines[1].contains("1234.5") || lines[1].contains("1234,5")) << lines[1].toStdString();
    }
}

TEST(GridExport, ACellTheFieldCannotTakeStopsTheExportAndWritesNothing)
{
    QTemporaryDir dir;
    auto grid = peopleGrid();
    // Row 2 is Boris, the second record, so Anna's row converts before the failure. An export that
    // wrote records as it converted them would already have touched the file.
    grid->SetCells(1, 2, "12a");
    const QString file = dir.filePath("kept.csv");
    {
        // The inner scope closes the file, so its bytes are on disk before the export runs and the
        // file is read back.
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("previous");
    }
    // The conversion has to fail before the target is opened for writing, since opening it would
    // already empty the old file.
    EXPECT_THROW(ExportStringGridToFile(grid.get(), "List", file), EConvertError);
    EXPECT_EQ(exportedBytes(file), QByteArray("previous"));
    // The same rule with another exporter and a name not yet in use: not even an empty file may be
    // left behind.
    EXPECT_THROW(ExportStringGridToFile(grid.get(), "List", dir.filePath("new.xlsx")), EConvertError);
    EXPECT_FALSE(QFile::exists(dir.filePath("new.xlsx")));
}

// --- read back by independent programs -----------------------------------------

TEST(GridExportInterop, XlsxGivesNumbersDatesAndBooleansAsSuch)
{
    QTemporaryDir dir;
    auto grid = peopleGrid();
    const QString file = dir.filePath("people.xlsx");
    ExportStringGridToFile(grid.get(), "People", file);
    // JSON has no date type, so the script turns dates into ISO text for "rows". It takes the
    // class names for "types" in a second pass over the unconverted values, where a date still
    // differs from a string.
    const char *script = R"PY(
import json, sys, datetime, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
rows = []
for row in ws.iter_rows(values_only=True):
    rows.append([v.isoformat() if isinstance(v, (datetime.date, datetime.datetime)) else v for v in row])
print(json.dumps({"rows": rows, "types": [[type(v).__name__ for v in r] for r in ws.iter_rows(values_only=True)]}))
)PY";
    const ProgramRun run = runWithTimeLimit("/usr/bin/python3", {"-c", QString::fromUtf8(script), file}, 120000);
    ASSERT_TRUE(run.succeeded()) << run.err.toStdString();
    const QJsonObject out = QJsonDocument::fromJson(run.out).object();
    const QJsonArray rows = out["rows"].toArray();
    const QJsonArray types = out["types"].toArray();
    // The row holding Anna, wherever a title puts it.
    int anna = -1;
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].toArray().contains(QJsonValue("Anna")))
            anna = i;
    // At least 1 rather than 0, because the row above Anna is read at the end of the test as the
    // title row.
    ASSERT_GE(anna, 1) << run.out.toStdString();
    const QJsonArray values = rows[anna].toArray();
    // The other cells are found relative to Anna's, so the test does not depend on the column in
    // which the exporter starts the table.
    const int col = values.toVariantList().indexOf(QVariant("Anna"));
    EXPECT_DOUBLE_EQ(values[col + 1].toDouble(), 1234.5);
    // Only the beginning is compared, because isoformat adds the time of day to a datetime.
    EXPECT_TRUE(values[col + 2].toString().startsWith("2026-12-16")) << run.out.toStdString();
    EXPECT_EQ(values[col + 3], QJsonValue(true));
    const QJsonArray kinds = types[anna].toArray();
    // The class names tell real numbers, dates and booleans from text that merely looks like them.
    EXPECT_EQ(kinds[col + 1].toString(), "float");
    EXPECT_EQ(kinds[col + 2].toString(), "datetime");
    EXPECT_EQ(kinds[col + 3].toString(), "bool");
    EXPECT_TRUE(rows[anna - 1].toArray().contains(QJsonValue("Amount"))) << run.out.toStdString();
}

TEST(GridExportInterop, HtmlAndXmlPassXmllintAndPdfGivesTheCells)
{
    QTemporaryDir dir;
    auto grid = peopleGrid();
    for (const char *name : {"people.html", "people.htm", "people.xml"}) {
        const QString file = dir.filePath(name);
        ExportStringGridToFile(grid.get(), "People", file);
        // HTML is read as HTML, the XML strictly.
        const QStringList args = QString(name).endsWith(".xml") ? QStringList{"--noout", file}
                                                                : QStringList{"--html", "--noout", file};
        // With --noout the parsed document is not printed, so the run matters only for its exit
        // status and its error messages.
        const ProgramRun lint = runWithTimeLimit("xmllint", args, 60000);
        EXPECT_TRUE(lint.succeeded()) << name << ": " << lint.err.toStdString();
        const QString text = QString::fromUtf8(exportedBytes(file));
        EXPECT_TRUE(text.contains("Boris")) << name;
        // Each format may choose its decimal mark and group the thousands, but the cell's own text
        // "1 234,5" is not accepted here.
        EXPECT_TRUE(text.contains("1234.5") || text.contains("1234,5") || text.contains("1,234.5")) << name;
    }
    const QString pdf = dir.filePath("people.pdf");
    ExportStringGridToFile(grid.get(), "People", pdf);
    // The final "-" sends the extracted text to standard output, where run.out picks it up.
    const ProgramRun text = runWithTimeLimit("pdftotext", {"-layout", pdf, "-"}, 60000);
    ASSERT_TRUE(text.succeeded()) << text.err.toStdString();
    const QString out = QString::fromUtf8(text.out);
    // "People" is the title passed to the export and not a cell, so this also shows that the title
    // is drawn on the page.
    for (const char *cell : {"People", "Name", "Amount", "Anna", "Boris", "Clara"})
        EXPECT_TRUE(out.contains(cell)) << cell << " in " << out.toStdString();
}

TEST(GridExportOfficeInterop, SpreadsheetsAndRtfHoldTheCells)
{
    QTemporaryDir dir;
    auto grid = peopleGrid();
    for (const char *name : {"people.ods", "people.xls", "people.slk", "people.rtf"}) {
        const QString file = dir.filePath(name);
        ExportStringGridToFile(grid.get(), "People", file);
        const bool rtf = QString(name).endsWith(".rtf");
        // Each format gets its own folder, for example people_ods. The ods, xls and slk files
        // would otherwise all be converted to the same people.csv, and a stale result could pass
        // for a new one.
        const QString outDir = dir.filePath(QString(name).replace('.', '_'));
        QDir().mkpath(outDir);
        // The RTF file is a text document and is converted to plain text; the other three are
        // spreadsheets and become CSV.
        const OfficeConversion conv = convertWithOffice(file, rtf ? "txt:Text" : "csv", outDir, {},
                                                        rtf ? "txt" : "csv");
        ASSERT_TRUE(conv.ok) << name << ": " << conv.log.toStdString();
        const QString text = QString::fromUtf8(exportedBytes(conv.outputFile));
        for (const char *cell : {"Name", "Anna", "Boris", "Clara"})
            EXPECT_TRUE(text.contains(cell)) << name << ": " << cell << " in " << text.toStdString();
        // The cell's own spelling "1 234,5" is accepted too, unlike in the HTML and XML test.
        EXPECT_TRUE(text.contains("1234.5") || text.contains("1234,5") || text.contains("1,234.5")
                    || text.contains("1 234,5"))
            << name << ": " << text.toStdString();
    }
}

// --- the main window's command ---------------------------------------------------

class GridExportGui : public AppGuiTest {};

TEST_F(GridExportGui, TheTitleIsProposedWithoutQuotesAndTheExtensionIsRemembered)
{
    TForm1 form;
    auto grid = peopleGrid();
    QList<FileRequest> requests;
    QString answerFile = home.path("out.csv");
    // Answers in place of the file dialog and keeps each request for the checks. It reads
    // answerFile by reference, so the test can change the answer between two exports.
    ScopedFileRequestHandler files([&](const FileRequest &request) -> std::optional<QString> {
        requests << request;
        return answerFile;
    });
    EXPECT_EQ(form.Settings.LastExportGridExt, ".xlsx");
    form.Lists().ExportStringGrid(grid.get(), "The \"Registered\" Databases");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].kind, FileRequest::Save);
    // The quotes are dropped and nothing is put in their place.
    EXPECT_EQ(requests[0].fileName, "The Registered Databases");
    EXPECT_TRUE(requests[0].filter.startsWith("Microsoft Excel 2007+ workbooks (*.xlsx)|*.xlsx|"))
        << requests[0].filter.toStdString();
    EXPECT_TRUE(requests[0].filter.endsWith("|All files (*.*)|*.*"));
    // The extension remembered is that of the file chosen, out.csv, and not the one stored before
    // the export.
    EXPECT_EQ(form.Settings.LastExportGridExt, ".csv");
    // The header starts at the very first byte, so there is neither a byte order mark nor a quote
    // around plain titles.
    EXPECT_TRUE(exportedBytes(answerFile).startsWith("Name,Amount"));

    // A second export starts in the folder of the first; a cancel writes nothing.
    answerFile.clear();
    form.Lists().ExportStringGrid(grid.get(), "Again");
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].directory, home.path());
    EXPECT_EQ(form.Settings.LastExportGridExt, ".csv");
}

// The list of registered databases exported from its own window: the export
// button clicked, a PDF chosen; a name no font of the machine can draw is
// kept as text, and the user is told so instead of finding boxes later.
TEST_F(GridExportGui, TheListWindowTellsWhatTheFileHoldsOtherwiseThanShown)
{
    TForm1 form;
    ASSERT_NO_FATAL_FAILURE(tabulix::test::showStarted(form));
    TConnectionAttrs attrs;
    attrs.Initialize(grwFireDAC, ddSQLite, dntUnknown);
    attrs.SetParamValue(cprName, QString::fromUtf8("Sales \u6F22\u5B57"));
    attrs.SetParamValue(cprDatabase, home.path("sales.sqlite"));
    form.DBConnectionInfoList()->Add(attrs);

    QString pdf = home.path("databases.pdf");
    ScopedFileRequestHandler files([&](const FileRequest &) -> std::optional<QString> { return pdf; });
    QList<TPromptRequest> messages;
    // The request for the list window itself gets no answer here, so the real window opens and can
    // be clicked. Other prompts are recorded and answered with OK.
    TScopedPromptHandler prompts{[&](const TPromptRequest &request) -> std::optional<int> {
        if (request.Dialog == "DatabasesGrid")
            return std::nullopt;
        messages << request;
        return IDOK;
    }};
    bool clicked = false;
    // Must be set before the command is clicked, because that call does not return until the
    // window closes. A failed ASSERT leaves only this lambda; the flag then stays false and stops
    // the test below.
    onNextModal([&](QWidget *window) {
        auto *list = qobject_cast<TGridFrm *>(window);
        ASSERT_NE(list, nullptr);
        auto *exportButton = list->findChild<QToolButton *>("ExportBtn");
        ASSERT_NE(exportButton, nullptr);
        keepArtefact(grabImage(list), "grid-export", "databases-list");
        QTest::mouseClick(exportButton, Qt::LeftButton);
        clicked = true;
        // Closes the window, which lets clickCommand return.
        list->reject();
    });
    tabulix::test::clickCommand(form, TForm1::TCommand::NDBHistory);
    ASSERT_TRUE(clicked);

    // The text is read from the PDF itself, so the characters must survive there even though no
    // font could draw them.
    const ProgramRun text = runWithTimeLimit("pdftotext", {pdf, "-"}, 60000);
    EXPECT_TRUE(QString::fromUtf8(text.out).contains(QString::fromUtf8("Sales \u6F22\u5B57")))
        << text.out.toStdString();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].Icon, MB_ICONEXCLAMATION);
    EXPECT_TRUE(messages[0].Message.startsWith("File " + pdf + " has been created."))
        << messages[0].Message.toStdString();
    // The message names the characters that could not be drawn one by one, separated by a blank.
    EXPECT_TRUE(messages[0].Message.contains(QString::fromUtf8("no glyph for \u6F22 \u5B57")))
        << messages[0].Message.toStdString();

    // A list every font draws is exported without a word (to a new file:
    // replacing one asks first).
    messages.clear();
    pdf = home.path("databases-latin.pdf");
    // The first connection has to go, or its name would bring the message up again. The attributes
    // are reused with only the name changed.
    form.DBConnectionInfoList()->Clear();
    attrs.SetParamValue(cprName, "Sales");
    form.DBConnectionInfoList()->Add(attrs);
    onNextModal([&](QWidget *window) {
        QTest::mouseClick(window->findChild<QToolButton *>("ExportBtn"), Qt::LeftButton);
        qobject_cast<QDialog *>(window)->reject();
    });
    tabulix::test::clickCommand(form, TForm1::TCommand::NDBHistory);
    EXPECT_TRUE(messages.isEmpty()) << messages.value(0).Message.toStdString();
    EXPECT_TRUE(QFile::exists(pdf));
}
