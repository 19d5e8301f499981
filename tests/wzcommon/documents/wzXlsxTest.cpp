// The XLSX writer's parts, checked on the package folder it leaves behind
// when given one.

#include "wzcommon/documents/wzXlsx.h"

#include "platform/rtl/Exceptions.h"
#include "wzcommon/documents/wzSheetText.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tabulix;

namespace {

// A workbook written into a folder the test owns, so its parts can be read.
struct Workbook {
    // Declared before the document so that it is destroyed after it: the folder still exists while
    // the writer is torn down.
    QTemporaryDir dir;
    TwzXlsxDocument doc;

    // Giving the writer a TempFolder makes it leave the unpacked parts there after WriteFooter,
    // where part() reads them. The header is written here already, so a test sets its further
    // options between this and its first sheet.
    Workbook()
    {
        doc.TempFolder = dir.filePath("package");
        doc.FileName = dir.filePath("book.xlsx");
        doc.WriteHeader();
    }
    // The defaults, paper 9 (A4) upright, are the case in which the sheet gets no pageSetup
    // element.
    void sheet(const QString &name = QStringLiteral("Data"), int paper = 9, bool landscape = false)
    {
        doc.AddSheet(name, paper, landscape, 0.7f, 0.7f, 0.75f, 0.75f);
    }
    // A part that can't be opened comes back as a marker text, so a failed comparison names the
    // absent file. A check that some text is not in the part holds for the marker too, so it says
    // little without a positive check on the same part.
    QString part(const QString &relative) const
    {
        QFile f(dir.filePath("package/" + relative));
        if (!f.open(QIODevice::ReadOnly))
            return QStringLiteral("<missing %1>").arg(relative);
        return QString::fromUtf8(f.readAll());
    }
    // The sheet part between <sheetData> and </sheetData>.
    QString sheetData(int n) const
    {
        // Sheet parts are numbered from 1 in the order of the AddSheet calls.
        const QString s = part(QStringLiteral("xl/worksheets/sheet%1.xml").arg(n));
        // 11 is the length of the tag itself, so the text starts right behind it.
        const qsizetype a = s.indexOf(u"<sheetData>") + 11;
        return s.mid(a, s.indexOf(u"</sheetData>") - a);
    }
};

} // namespace

TEST(wzXlsxTest, NameChecks)
{
    // The two alphabet names stand on either side of the length limit, 31 and 32 characters. The
    // reserved name is refused in any case of letters, and an apostrophe is refused at either end
    // but allowed inside.
    const struct {
        const char *name;
        bool valid;
    } sheets[] = {{"Sales 2024", true}, {"HISTORY", false}, {"History", false}, {"", false},
                  {"abcdefghijklmnopqrstuvwxyz01234", true}, {"abcdefghijklmnopqrstuvwxyz012345", false},
                  {"a/b", false}, {"a\\b", false}, {"a?b", false}, {"a*b", false}, {"a:b", false}, {"a[b", false},
                  {"a]b", false}, {"'ab", false}, {"ab'", false}, {"a'b", true}};
    for (const auto &c : sheets)
        EXPECT_EQ(IsValidXlsxSheetName(QString::fromUtf8(c.name)), c.valid) << c.name;

    // "a1" is refused as it would read as a cell reference. 255 characters is the longest name
    // accepted, and a dot may stand inside but not at the start.
    const struct {
        QString name;
        bool valid;
    } ranges[] = {{"a", false}, {"ab", true}, {"a1", false}, {"a b", false}, {"_a.b", true}, {"\\x.y", true},
                  {"Übersicht", true}, {QString(255, u'a'), true}, {QString(256, u'a'), false}, {".ab", false}};
    for (const auto &c : ranges)
        EXPECT_EQ(IsValidXlsxRangeName(c.name), c.valid) << c.name.toStdString();
}

TEST(wzXlsxTest, PaperSizesWidthsAndReferences)
{
    // Names are matched without regard to case, "Envelope #10" is known in both word orders, and
    // an unknown name gives 0.
    EXPECT_EQ(PaperSizeFromName("a4"), 9);
    EXPECT_EQ(PaperSizeFromName("Envelope #10"), 20);
    EXPECT_EQ(PaperSizeFromName("#10 Envelope"), 20);
    EXPECT_EQ(PaperSizeFromName("German Std Fanfold"), 40);
    EXPECT_EQ(PaperSizeFromName("German Legal Fanfold"), 41);
    EXPECT_EQ(PaperSizeFromName("A9"), 0);

    // The values from 12 pixels up follow (pixels - 8) / 6: 72 gives 64 / 6 = 10.67 and 18 gives
    // 10 / 6 = 1.67. Zero pixels give the same width as 12 rather than a negative one.
    EXPECT_FLOAT_EQ(XlsxColWidthFromPixels(0), 0.67f);
    EXPECT_FLOAT_EQ(XlsxColWidthFromPixels(12), 0.67f);
    EXPECT_FLOAT_EQ(XlsxColWidthFromPixels(18), 1.67f);
    EXPECT_FLOAT_EQ(XlsxColWidthFromPixels(72), 10.67f);
    EXPECT_EQ(AlignmentToXlsxHorzAlignment(taCenter), xhaCenter);

    // Columns count from 1 here, up to XFD, the last one a sheet has; numbers outside that range
    // give an empty name instead of an error.
    EXPECT_EQ(XlsxColumnName(1), "A");
    EXPECT_EQ(XlsxColumnName(26), "Z");
    EXPECT_EQ(XlsxColumnName(27), "AA");
    EXPECT_EQ(XlsxColumnName(16384), "XFD");
    EXPECT_EQ(XlsxColumnName(0), "");
    EXPECT_EQ(XlsxColumnName(16385), "");
    // Rows and columns count from 0 and the corners may come in either order: row 4, column 3 is
    // D5 and is written last. A range of one cell shrinks to a plain B2, even with absolute
    // references asked for.
    EXPECT_EQ(XlsxRangeRef(4, 3, 1, 1, true), "$B$2:$D$5");
    EXPECT_EQ(XlsxRangeRef(1, 1, 1, 1, true), "B2");
    // Zero-based row 1048576 is one past the last row of a sheet, so there is no reference to
    // give.
    EXPECT_EQ(XlsxRangeRef(1048576, 0, 0, 0, false), "");
    EXPECT_EQ(XlsxRangeRef(-1, 0, 0, 0, false), "");
}

TEST(wzXlsxTest, AppVersionIsNormalised)
{
    // The first dot stays and later ones are dropped, so 1.2.3 becomes 1.23. At most four digits
    // are kept behind the dot, and a missing fraction or an empty text is filled up with zeros.
    const struct {
        const char *in, *out;
    } cases[] = {{"", "0.0"}, {" 7 ", "7.0"}, {"1.2.3", "1.23"}, {"10.123456", "10.1234"}, {"2", "2.0"},
                 {"3.12.1", "3.121"}};
    for (const auto &c : cases) {
        TwzXlsxDocument doc;
        doc.setAppVersion(QString::fromLatin1(c.in));
        EXPECT_EQ(doc.AppVersion(), QString::fromLatin1(c.out)) << c.in;
    }
}

TEST(wzXlsxTest, CellsRowsAndSharedStrings)
{
    Workbook w;
    w.doc.UseSharedStrings = true;
    w.sheet();
    // No AddRow has been called yet; the first cell opens row 1 by itself.
    w.doc.AddColData("x", xdtText);
    // An empty text without a style writes no cell but still takes up column B, and its link is
    // dropped with it.
    w.doc.AddColData("", xdtText, 0, 0, "https://ignored.example");
    // The return value is the zero-based column, 2 for C.
    EXPECT_EQ(w.doc.AddColData("x", xdtText), 2);
    w.doc.AddRow(0, false);
    // The fourth argument is a height: it lifts this row, added with 0, to 20 and marks the height
    // as custom.
    w.doc.AddColData("x", xdtText, 0, 20);
    w.doc.AddColData("in <line>", xdtInlineText);
    w.doc.AddColData("12.5", xdtFloat);
    w.doc.AddColData("1", xdtBoolean);
    w.doc.AddColData("2024-02-29", xdtDate);
    // AddRow returns the zero-based row, and a negative height is held at 1.
    EXPECT_EQ(w.doc.AddRow(-5, true), 2);
    w.doc.WriteFooter();
    EXPECT_EQ(w.sheetData(1),
              "<row r=\"1\" ht=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"C1\" t=\"s\"><v>0</v></c></row>"
              "<row r=\"2\" customHeight=\"1\" ht=\"20\"><c r=\"A2\" t=\"s\"><v>0</v></c>"
              "<c r=\"B2\" t=\"inlineStr\"><is><t>in &lt;line&gt;</t></is></c><c r=\"C2\" t=\"n\"><v>12.5</v></c>"
              "<c r=\"D2\" t=\"b\"><v>1</v></c><c r=\"E2\" t=\"d\"><v>2024-02-29</v></c></row>"
              "<row r=\"3\" customHeight=\"1\" ht=\"1\"></row>");
    // Three cells refer to the one distinct text; the inline cell in B2 counts in neither number.
    EXPECT_TRUE(w.part("xl/sharedStrings.xml").endsWith(u"count=\"3\" uniqueCount=\"1\"><si><t>x</t></si></sst>"));
    EXPECT_FALSE(w.part("xl/worksheets/sheet1.xml").contains(u"hyperlink"));
    EXPECT_TRUE(w.part("xl/_rels/workbook.xml.rels").contains(u"Target=\"sharedStrings.xml\""));
    EXPECT_TRUE(w.part("[Content_Types].xml").contains(u"/xl/sharedStrings.xml"));
    EXPECT_FALSE(QFile::exists(w.dir.filePath("package/xl/worksheets/_sheet1.xml")));
}

// Past the limit of distinct shared texts, texts met before keep their
// index and new ones go into their cells inline, escaped as inline texts
// are; the counts are those of the shared cells.
TEST(wzXlsxTest, SharedStringsStopAtTheirLimit)
{
    Workbook w;
    w.doc.UseSharedStrings = true;
    w.doc.SharedStringLimit = 2;
    w.sheet();
    // The first two texts take indexes 0 and 1 and fill the limit. The third is written inline
    // both times, as it never gets an index to come back to.
    for (const char *text : {"a", "b <c>", "new & more", "a", "new & more", "b <c>"})
        w.doc.AddColData(QString::fromUtf8(text), xdtText);
    w.doc.WriteFooter();
    EXPECT_EQ(w.sheetData(1), "<row r=\"1\" ht=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                              "<c r=\"C1\" t=\"inlineStr\"><is><t>new &amp; more</t></is></c>"
                              "<c r=\"D1\" t=\"s\"><v>0</v></c>"
                              "<c r=\"E1\" t=\"inlineStr\"><is><t>new &amp; more</t></is></c>"
                              "<c r=\"F1\" t=\"s\"><v>1</v></c></row>");
    EXPECT_TRUE(w.part("xl/sharedStrings.xml")
                    .endsWith(u"count=\"4\" uniqueCount=\"2\"><si><t>a</t></si><si><t>b &lt;c&gt;</t></si></sst>"));
}

// Cells are written straight into their row: the references over the whole
// width of a sheet, styles, texts with and without anything to escape and
// links come out alike whether rows go through the memory buffer (flushed
// often here) or straight to the file.
TEST(wzXlsxTest, CellReferencesAndTextsOverTheWholeWidth)
{
    QString expected;
    QStringList sheets;
    for (const bool memory : {true, false}) {
        Workbook w;
        w.doc.UseMemoryStream = memory;
        w.doc.MemoryStreamFlushSize = 100;
        w.sheet();
        expected.clear();
        // The first row runs past index 16383, the last column XFD, so references of one, two and
        // three letters all occur. The second is just long enough to reach the linked cell at
        // index 28.
        const int widths[] = {16386, 30};
        for (int r = 0; r < 2; ++r) {
            w.doc.AddRow(0, false);
            expected += QStringLiteral("<row r=\"%1\" ht=\"1\">").arg(r + 1);
            for (int c = 0; c < widths[r]; ++c) {
                const QString ref = XlsxCellRef(r, c);
                // The kinds repeat every five columns, so each kind meets references of every
                // length.
                switch (c % 5) {
                case 0:
                    w.doc.AddColData(QString::number(c), xdtInt);
                    expected += u"<c r=\"" + ref + u"\" t=\"n\"><v>" + QString::number(c) + u"</v></c>";
                    break;
                case 1:
                    // The style index goes into the cell as given, although this workbook has
                    // added no style 3.
                    w.doc.AddColData(QStringLiteral("Grüße %1").arg(c), xdtText, 3);
                    expected += u"<c r=\"" + ref + u"\" s=\"3\" t=\"inlineStr\"><is><t>Grüße " + QString::number(c)
                                + u"</t></is></c>";
                    break;
                case 2:
                    // In element text the angle bracket and the ampersand are escaped, while the
                    // double quotes stay as they are.
                    w.doc.AddColData(QStringLiteral("a<b & \"c\""), xdtText);
                    expected += u"<c r=\"" + ref + u"\" t=\"inlineStr\"><is><t>a&lt;b &amp; \"c\"</t></is></c>";
                    break;
                case 3:
                    // The one link sits in the second row at index 28: index 26 is AA, so 28 is AC
                    // and the cell is AC2.
                    w.doc.AddColData(QStringLiteral("plain %1").arg(c), xdtText, 0, 0,
                                     r == 1 && c == 28 ? QStringLiteral("https://example.org/") : QString());
                    expected += u"<c r=\"" + ref + u"\" t=\"inlineStr\"><is><t>plain " + QString::number(c) + u"</t></is></c>";
                    break;
                default:
                    // The column is still used up, so the cell after it gets the reference two
                    // places on from the one before.
                    w.doc.AddColData(QString(), xdtNone); // no cell at all
                    break;
                }
            }
            expected += u"</row>";
        }
        w.doc.WriteFooter();
        sheets << w.sheetData(1);
        EXPECT_TRUE(w.part("xl/worksheets/sheet1.xml").contains(u"<hyperlink ref=\"AC2\" r:id=\"rId1\"/>"));
    }
    // Spot checks of the references themselves, then the whole sheets.
    EXPECT_TRUE(sheets[0].contains(u"<c r=\"AA1\" s=\"3\" t=\"inlineStr\"><is><t>Grüße 26</t></is></c>"));
    EXPECT_TRUE(sheets[0].contains(u"<c r=\"XFD1\" t=\"inlineStr\"><is><t>plain 16383</t></is></c>"));
    // Both rounds built the same expected text, so matching it also proves the buffered and the
    // direct sheet equal.
    EXPECT_EQ(sheets[0], expected);
    EXPECT_EQ(sheets[1], expected);
}

TEST(wzXlsxTest, InlineTextAndLongTexts)
{
    Workbook w;
    w.sheet();
    w.doc.AddColData("plain", xdtText);
    // Cut at 32767 characters, never inside an entity.
    w.doc.AddColData(QString(32764, u'a') + "&b", xdtText);
    // Without an entity at the border the text is cut at exactly 32767 characters, and "bc" is
    // dropped.
    w.doc.AddColData(QString(32767, u'a') + "bc", xdtText);
    // The literal is split because the c of "chars" is a hex digit and would otherwise be read
    // into the \x0B escape. Both control characters, which XML 1.0 can't hold, are dropped from
    // the text.
    w.doc.AddColData(QStringLiteral("bad\x01\x0B" "chars"), xdtText);
    w.doc.WriteFooter();
    const QString data = w.sheetData(1);
    EXPECT_TRUE(data.contains(u"<c r=\"A1\" t=\"inlineStr\"><is><t>plain</t></is></c>"));
    // The limit counts the escaped form: 32764 characters and the five of &amp; make 32769, so the
    // whole entity is left out together with what follows it.
    EXPECT_TRUE(data.contains(u"<c r=\"B1\" t=\"inlineStr\"><is><t>" + QString(32764, u'a') + u"</t>"));
    EXPECT_TRUE(data.contains(u"<c r=\"C1\" t=\"inlineStr\"><is><t>" + QString(32767, u'a') + u"</t>"));
    EXPECT_TRUE(data.contains(u"<t>badchars</t>"));
    // With shared strings off the part is still written with zero counts, but the workbook's
    // relationships don't mention it.
    EXPECT_TRUE(w.part("xl/sharedStrings.xml").contains(u"count=\"0\" uniqueCount=\"0\""));
    EXPECT_FALSE(w.part("xl/_rels/workbook.xml.rels").contains(u"sharedStrings"));
}

TEST(wzXlsxTest, SheetPartLayout)
{
    Workbook w;
    w.doc.AutoFilterAll = true;
    w.sheet("First", 9, true);
    w.doc.AddColSetting(MakeXlsxColSetting(1, 1, 10, 10, true));
    // Widths are written with 5/7 added, so 10 becomes 10.714 and 0 becomes 0.714. The last
    // argument turns into customWidth.
    w.doc.AddColSetting(MakeXlsxColSetting(2, 3, 0, 0, false));
    // Counted from zero, this puts the filter on sheet row 3. It spans A to B, one column for each
    // of the two settings, though the second setting covers two columns and the cells reach E.
    w.doc.Sheets()[0].FirstDataRow = 2;
    for (int r = 0; r < 4; ++r) {
        w.doc.AddRow(15, false);
        for (int c = 0; c < 5; ++c)
            w.doc.AddColData(QString::number(r * c), xdtInt, 0, 0, r == 1 && c == 1 ? "https://example.org/?a=1&b=2" : "");
    }
    // An accepted range returns its index on the sheet, a refused one -1 without using up an
    // index.
    EXPECT_EQ(w.doc.AddMergedCell(0, 0, 1, 1), 0);
    // Shares the cell B2 with the range before it.
    EXPECT_EQ(w.doc.AddMergedCell(1, 1, 2, 2), -1);
    EXPECT_EQ(w.doc.AddMergedCell(0, 2, 0, 3), 1);
    // Reversed corners are accepted and put in order when written, as E5:F6.
    EXPECT_EQ(w.doc.AddMergedCell(5, 5, 4, 4), 2);
    EXPECT_EQ(w.doc.AddMergedCell(4, 4, 4, 4), 3); // the reversed range covers no cell
    // Overlaps are found across bands of rows and within tall ranges.
    EXPECT_EQ(w.doc.AddMergedCell(60, 0, 200, 0), 4);
    EXPECT_EQ(w.doc.AddMergedCell(150, 0, 150, 1), -1);
    // A new range given in reverse is checked by the cells between its corners: A64 to B65 meet
    // the tall range A61:A201.
    EXPECT_EQ(w.doc.AddMergedCell(64, 1, 63, 0), -1);
    // Row 202 lies directly below the tall range, so touching it is no overlap.
    EXPECT_EQ(w.doc.AddMergedCell(201, 0, 201, 1), 5);
    w.sheet("Second", 1, false);
    w.doc.AddColData("only", xdtInlineText);
    w.sheet("Third");
    // One cell given as both corners is written as First!E4, without dollar signs.
    w.doc.AddRange("Total", "First", 3, 4, 3, 4);
    // The workbook has no sheet of this name; the reference is written as given, with quotes
    // because of the space.
    w.doc.AddRange("block", "My data", 0, 0, 9, 2);
    w.doc.WriteFooter();

    const QString first = w.part("xl/worksheets/sheet1.xml");
    EXPECT_TRUE(first.startsWith(u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<worksheet "));
    EXPECT_TRUE(first.contains(u"<dimension ref=\"A1:E4\"/><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/>"));
    EXPECT_TRUE(first.contains(u"<cols><col min=\"1\" max=\"1\" width=\"10.7142857142857\" customWidth=\"1\"/>"
                               u"<col min=\"2\" max=\"3\" width=\"0.714285714285714\" customWidth=\"0\"/></cols>"));
    // The order of these elements is laid down by the SpreadsheetML schema, and spreadsheet
    // programs may reject a sheet that breaks it, so they are compared as one run of text.
    EXPECT_TRUE(first.contains(u"<autoFilter ref=\"A3:B3\"/><mergeCells count=\"6\"><mergeCell ref=\"A1:B2\"/>"
                               u"<mergeCell ref=\"C1:D1\"/><mergeCell ref=\"E5:F6\"/><mergeCell ref=\"E5\"/>"
                               u"<mergeCell ref=\"A61:A201\"/><mergeCell ref=\"A202:B202\"/></mergeCells>"
                               u"<hyperlinks><hyperlink ref=\"B2\" r:id=\"rId1\"/></hyperlinks>"
                               u"<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
                               u"footer=\"0.3\"/><pageSetup paperSize=\"9\" orientation=\"landscape\"/></worksheet>"))
        << first.right(600).toStdString();
    // The ampersand of the address has to be escaped inside the attribute.
    EXPECT_TRUE(w.part("xl/worksheets/_rels/sheet1.xml.rels")
                    .contains(u"Target=\"https://example.org/?a=1&amp;b=2\" TargetMode=\"External\""));
    // Extents run over the whole document; letter paper gets a page setup.
    const QString second = w.part("xl/worksheets/sheet2.xml");
    EXPECT_TRUE(second.contains(u"<dimension ref=\"A1:E4\"/><sheetViews><sheetView workbookViewId=\"0\"/>"));
    EXPECT_TRUE(second.contains(u"<pageSetup paperSize=\"1\"/>"));
    EXPECT_FALSE(second.contains(u"<cols>"));
    // No column settings: the filter ends at the last written column.
    EXPECT_TRUE(second.contains(u"<autoFilter ref=\"A1:A1\"/>"));
    EXPECT_FALSE(w.part("xl/worksheets/sheet3.xml").contains(u"pageSetup"));
    // A sheet without links and pictures gets no relationships part.
    EXPECT_FALSE(QFile::exists(w.dir.filePath("package/xl/worksheets/_rels/sheet2.xml.rels")));

    const QString book = w.part("xl/workbook.xml");
    // Names are sorted without regard to case, not kept in the order they were added: block comes
    // before Total, though a plain byte order would put the capital first.
    EXPECT_TRUE(book.contains(u"<definedNames><definedName name=\"block\">'My data'!$A$1:$C$10</definedName>"
                              u"<definedName name=\"Total\">First!E4</definedName></definedNames>"))
        << book.toStdString();
    EXPECT_TRUE(book.contains(u"<sheet name=\"Third\" sheetId=\"3\" r:id=\"rId3\"/>"));
    const QString app = w.part("docProps/app.xml");
    // Four entries are two pairs of a heading and a count, one pair for the sheets and one for the
    // named ranges.
    EXPECT_TRUE(app.contains(u"<vt:vector size=\"4\" baseType=\"variant\">"));
    // Three sheet names and two range names make five, the ranges in the same sorted order as in
    // the workbook part.
    EXPECT_TRUE(app.contains(u"<vt:vector size=\"5\" baseType=\"lpstr\"><vt:lpstr>First</vt:lpstr>"
                             u"<vt:lpstr>Second</vt:lpstr><vt:lpstr>Third</vt:lpstr><vt:lpstr>block</vt:lpstr>"
                             u"<vt:lpstr>Total</vt:lpstr></vt:vector>"));
    EXPECT_TRUE(QFile::exists(w.doc.FileName));
}

TEST(wzXlsxTest, EmptyWorkbookAndCallOrder)
{
    Workbook w;
    // A cell needs a sheet to go into; the row is opened without help, the sheet is not.
    EXPECT_THROW(w.doc.AddColData("x", xdtText), EInvalidOperation);
    w.sheet();
    w.doc.WriteFooter();
    // A sheet without cells still gets a dimension, the single cell A1.
    EXPECT_TRUE(w.part("xl/worksheets/sheet1.xml").contains(u"<dimension ref=\"A1\"/>"));
    const QString core = w.part("docProps/core.xml");
    // The time of creation is checked by its form, since its value changes from run to run: whole
    // seconds, marked as UTC by the Z.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("<dcterms:created xsi:type=\"dcterms:W3CDTF\">\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ<"))
                    .match(core)
                    .hasMatch())
        << core.toStdString();
}

TEST(wzXlsxTest, TargetIsReplacedAndOwnFolderRemoved)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("out.xlsx");
    {
        // The inner block closes the old file before the writer has to replace it.
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old content");
    }
    QString folder;
    {
        // No TempFolder is set here, so the writer works in a folder of its own. The block ends
        // before the last check so that the document has been destroyed by then.
        TwzXlsxDocument doc;
        doc.FileName = target;
        doc.WriteHeader();
        doc.AddSheet("S", 9, false, 0, 0, 0, 0);
        doc.AddColData("1", xdtInt);
        doc.WriteFooter();
        folder = QFileInfo(target).path();
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // A zip archive starts with these two letters, so the old content is gone.
        EXPECT_TRUE(f.read(2) == "PK");
    }
    // Nothing of the package is left in the temporary folder's wzxlsx folders.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

TEST(wzXlsxTest, StylesAreSharedAndWritten)
{
    Workbook w;
    w.sheet();
    const TXlsxCellAlignment plain = MakeXlsxCellAlignment(xhaLeft, xvaBottom, 0, false);
    const TXlsxCellAlignment right = MakeXlsxCellAlignment(xhaRight, xvaBottom, 0, false);
    const auto font = MakeXlsxFontStyle("Arial", 10, true, false, false, true, clBlack);
    const auto none = TwzXlsxDocument::DefaultFontStyle();
    const auto noFill = TwzXlsxDocument::DefaultFillStyle();
    const auto noBorder = TwzXlsxDocument::DefaultBorderStyle();
    const auto general = TwzXlsxDocument::DefaultNumberStyle();

    // The font is passed but its flag is off, so the style refers to font 0. Its index is 1
    // because 0 is the default style.
    EXPECT_EQ(w.doc.AddStyle(false, false, false, false, font, noFill, noBorder, general, plain), 1);
    // The same values with the font flag on make a different style.
    EXPECT_EQ(w.doc.AddStyle(true, false, false, false, font, noFill, noBorder, general, plain), 2);
    // Font names are compared without regard to case, so this finds style 2 again.
    EXPECT_EQ(w.doc.AddStyle(true, false, false, false, MakeXlsxFontStyle("ARIAL", 10, true, false, false, true, clBlack),
                             noFill, noBorder, general, plain),
              2);
    // A differing alignment is enough for a new style, without any flag.
    EXPECT_EQ(w.doc.AddStyle(false, false, false, false, none, noFill, noBorder, general, right), 3);
    // Number id 0 with a format text asks for a custom format. These get ids from 164 in order of
    // first use, so this style and the next share 164 and the "kg" format gets 165.
    const int masked = w.doc.AddStyle(false, false, false, true, none, noFill, noBorder, MakeXlsxNumberStyle(0, "0.00"), right);
    const int maskedLeft = w.doc.AddStyle(false, false, false, true, none, noFill, noBorder, MakeXlsxNumberStyle(0, "0.00"), plain);
    const int second = w.doc.AddStyle(false, false, false, true, none, noFill, noBorder, MakeXlsxNumberStyle(0, "#,##0 \"kg\""), plain);
    // With a predefined id the format text is ignored, and no numFmt is written for it.
    const int predefined = w.doc.AddStyle(false, false, false, true, none, noFill, noBorder, MakeXlsxNumberStyle(14, "ignored"), plain);
    const int filled = w.doc.AddStyle(false, true, false, false, none, MakeXlsxFillStyle(clBlack), noBorder, general, plain);
    // Sides come in the order left, right, top, bottom. A side without a style is left out, and
    // the black top side is written without a colour.
    const auto frame = MakeXlsxBorderStyle(xcbsThin, xcbsNone, xcbsDouble, xcbsSlantedDashDot, clRed, clNone, clBlack, clBlue);
    const int framed = w.doc.AddStyle(true, false, true, false, font, noFill, frame, general,
                                      MakeXlsxCellAlignment(xhaCenter, xvaTop, 45, true));

    // Changing the fill keeps font, border, mask and alignment.
    EXPECT_EQ(w.doc.ChangeFillStyle(0, MakeXlsxFillStyle(clNone)), 0);
    // An unknown style index gives back 0, the default style.
    EXPECT_EQ(w.doc.ChangeFillStyle(99, MakeXlsxFillStyle(clNone)), 0);
    // Changing a style makes a new one and leaves the old one as it was, since cells already
    // written may refer to it.
    const int refilled = w.doc.ChangeFillStyle(framed, MakeXlsxFillStyle(clYellow));
    EXPECT_EQ(w.doc.GetBorderStyle(refilled).TopStyle, xcbsDouble);
    EXPECT_EQ(w.doc.GetFillStyle(refilled).Color, clYellow);
    EXPECT_EQ(w.doc.GetFillStyle(framed).Color, clNone);
    const int reframed = w.doc.ChangeBorderStyle(maskedLeft, frame);
    // Setting the border a style already has finds that same style again instead of adding a copy.
    EXPECT_EQ(w.doc.ChangeBorderStyle(framed, frame), framed);
    EXPECT_EQ(w.doc.GetBorderStyle(0).LeftStyle, xcbsNone);
    w.doc.WriteFooter();

    const QString styles = w.part("xl/styles.xml");
    // Two entries for three styles with custom formats; quotes inside the format are escaped as it
    // stands in an attribute.
    EXPECT_TRUE(styles.contains(u"<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"0.00\"/>"
                                u"<numFmt numFmtId=\"165\" formatCode=\"#,##0 &quot;kg&quot;\"/></numFmts>"));
    // The black colour is left out for the font, while the black fill below is written in full.
    EXPECT_TRUE(styles.contains(u"<font><name val=\"Arial\"/><sz val=\"10\"/><b/><strike/></font>")) << styles.toStdString();
    EXPECT_TRUE(styles.contains(u"<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FF000000\"/>"
                                u"<bgColor rgb=\"FF000000\"/></patternFill></fill>"));
    EXPECT_TRUE(styles.contains(u"<border><left style=\"thin\"><color rgb=\"FFFF0000\"/></left><top style=\"double\"/>"
                                u"<bottom style=\"slantDashDot\"><color rgb=\"FF0000FF\"/></bottom></border>"));
    // Cutting at cellXfs first keeps out xf elements that stand before it. The first piece of the
    // split is the rest of the opening tag, so style n is piece n + 1.
    const QStringList xfs = styles.section(QStringLiteral("<cellXfs"), 1).split(QStringLiteral("<xf "));
    const auto xf = [&](int index) { return xfs.value(index + 1); };
    EXPECT_EQ(xf(1), "numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>");
    EXPECT_TRUE(xf(3).contains(u"applyAlignment=\"1\"><alignment horizontal=\"right\" vertical=\"bottom\"/>"));
    // Alignment is written where it departs from what the cell would do anyway: with a number
    // format, right is left out and left is spelled out; without one it is the other way round, as
    // styles 1 and 3 show.
    EXPECT_EQ(xf(masked), "numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>");
    EXPECT_TRUE(xf(maskedLeft).contains(u"applyAlignment=\"1\"><alignment horizontal=\"left\""));
    EXPECT_TRUE(xf(second).startsWith(u"numFmtId=\"165\""));
    EXPECT_TRUE(xf(predefined).startsWith(u"numFmtId=\"14\""));
    // The first fill a document adds gets id 2, as the format reserves the first two fills.
    EXPECT_TRUE(xf(filled).startsWith(u"numFmtId=\"0\" fontId=\"0\" fillId=\"2\" borderId=\"0\" xfId=\"0\" applyFill=\"1\"/>"));
    EXPECT_TRUE(xf(framed).contains(u"<alignment horizontal=\"center\" vertical=\"top\" textRotation=\"45\" wrapText=\"1\"/>"));
    // Font 1 and border 1 are those of the style it was made from; the yellow fill is the second
    // one added, hence 3.
    EXPECT_TRUE(xf(refilled).startsWith(u"numFmtId=\"0\" fontId=\"1\" fillId=\"3\" borderId=\"1\""));
    // The number format 164 of the changed style stays, and the border is the one already written
    // for the other style.
    EXPECT_TRUE(xf(reframed).startsWith(u"numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"1\""));
}

TEST(wzXlsxTest, PicturesAndDrawings)
{
    Workbook w;
    w.sheet("One");
    QImage img(96, 48, QImage::Format_RGB32);
    img.fill(Qt::red);
    const TPicture bitmap(img);
    // A null picture and an empty one are both refused with -1 and take no number.
    EXPECT_EQ(w.doc.AddImage(nullptr, 0, 0, 0, 0), -1);
    const TPicture empty;
    EXPECT_EQ(w.doc.AddImage(&empty, 0, 0, 0, 0), -1);
    EXPECT_EQ(w.doc.AddImage(&bitmap, 1, 2, 0, 0), 0);
    EXPECT_EQ(w.doc.AddImage(&bitmap, 3, 4, 10, 20), 1);
    w.sheet("Two");
    const TPicture metafile(img, gkMetafile);
    // Numbering runs on over the whole document, so the first picture of the second sheet has
    // index 2 and becomes Image3, with rId3 in its drawing.
    EXPECT_EQ(w.doc.AddImage(&metafile, 0, 0, 0, 0), 2);
    w.doc.WriteFooter();

    const QString rels1 = w.part("xl/drawings/_rels/drawing1.xml.rels");
    EXPECT_TRUE(rels1.contains(u"Id=\"rId1\"") && rels1.contains(u"Target=\"../media/Image1.png\""));
    EXPECT_TRUE(rels1.contains(u"Id=\"rId2\"") && rels1.contains(u"Target=\"../media/Image2.png\""));
    EXPECT_TRUE(w.part("xl/drawings/_rels/drawing2.xml.rels").contains(u"Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" Target=\"../media/Image3.emf\""));
    const QString drawing1 = w.part("xl/drawings/drawing1.xml");
    // Sizes are in EMU, 9525 to a pixel at 96 dpi: 96 pixels make 914400 and 48 make 457200. An
    // offset of 0 is written as 19050, which is two pixels.
    EXPECT_TRUE(drawing1.contains(u"<xdr:from><xdr:col>1</xdr:col><xdr:colOff>19050</xdr:colOff><xdr:row>2</xdr:row>"
                                  u"<xdr:rowOff>19050</xdr:rowOff></xdr:from><xdr:ext cx=\"914400\" cy=\"457200\"/>"));
    EXPECT_TRUE(drawing1.contains(u"<xdr:cNvPr id=\"2\" name=\"Image 2\"/>"));
    // The sheet refers to its drawing through its own relationships, which start at 1 for each
    // sheet, unlike the picture ids.
    EXPECT_TRUE(w.part("xl/worksheets/sheet2.xml").contains(u"<drawing r:id=\"rId1\"/></worksheet>"));
    EXPECT_TRUE(w.part("xl/worksheets/_rels/sheet1.xml.rels").contains(u"Target=\"../drawings/drawing1.xml\""));
    const QString types = w.part("[Content_Types].xml");
    EXPECT_TRUE(types.startsWith(u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                                 u"<Default Extension=\"png\" ContentType=\"image/png\"/><Default Extension=\"emf\" ContentType=\"image/emf\"/>"));
    EXPECT_TRUE(types.contains(u"/xl/drawings/drawing2.xml"));
    EXPECT_EQ(QImage(w.dir.filePath("package/xl/media/Image1.png")).size(), QSize(96, 48));
}

TEST(wzXlsxTest, SharedStringsKeepOneIndexPerTextInFirstSeenOrder)
{
    // Enough texts to grow the lookup table many times and fill several
    // blocks of kept text, the longest text a cell holds, the empty text,
    // texts that differ only past a common start, and each text met again.
    Workbook w;
    w.doc.UseSharedStrings = true;
    w.sheet();
    QStringList texts;
    for (int i = 0; i < 30000; ++i)
        texts.append(QStringLiteral("order %1 · note with some length to fill the blocks ").arg(i).repeated(2));
    // The edge cases come last, so their indexes follow the 30000 generated texts.
    texts.append(QString());
    texts.append(QString(32767, u'z'));
    texts.append(QStringLiteral("order 1"));
    texts.append(QStringLiteral("order 10"));
    QByteArray expectedIndexes;
    int count = 0;
    w.doc.AddRow(0, false);
    for (int pass = 0; pass < 2; ++pass) {
        // The second pass meets every text again, backwards.
        for (qsizetype n = 0; n < texts.size(); ++n) {
            // On the second pass the index runs from the last text down to the first.
            const qsizetype i = pass == 0 ? n : texts.size() - 1 - n;
            // The style makes the writer put out a cell for the empty text too; without one it
            // would be skipped and the indexes would not match.
            w.doc.AddColData(texts[i], xdtText, 1);
            ++count;
            if (n % 16000 == 15999)
                w.doc.AddRow(0, false);
            // The texts all differ, so the first pass numbers them by their place in the list and
            // the second has to find those numbers again.
            expectedIndexes += "<v>" + QByteArray::number(i) + "</v>";
        }
    }
    w.doc.WriteFooter();
    QByteArray indexes;
    static const QRegularExpression value(QStringLiteral("<v>\\d+</v>"));
    for (const QRegularExpressionMatch &m : value.globalMatch(w.sheetData(1)))
        indexes += m.captured().toUtf8();
    // Comparing inside EXPECT_TRUE keeps a failure from printing both texts, which are very long.
    EXPECT_TRUE(indexes == expectedIndexes);
    // Two passes over 30004 texts give a count of 60008 and 30004 distinct ones. The texts hold
    // nothing to escape, so they are compared as they stand.
    QString expected = QStringLiteral("count=\"%1\" uniqueCount=\"%2\">").arg(count).arg(texts.size());
    for (const QString &t : texts)
        expected += u"<si><t>" + t + u"</t></si>";
    expected += u"</sst>";
    EXPECT_TRUE(w.part("xl/sharedStrings.xml").endsWith(expected));
}

namespace {

// A hash that sends every text with the same first four bytes to the same
// slot with the same bits: the writer can only tell such texts apart by
// reading them back.
quint64 prefixHash(QByteArrayView utf8)
{
    // Texts shorter than four bytes are hashed whole, the empty one included. The fixed seed gives
    // equal prefixes equal hashes.
    return quint64(qHash(utf8.first(std::min<qsizetype>(utf8.size(), 4)), 7));
}

// Both parts are read before the workbook and its folder go away, so runs can be compared after
// their files are deleted.
struct SharedStringsRun {
    QString sheet;
    QString strings;
};

// Writes the texts as shared strings, a row of 100 at a time, and returns
// the sheet and the shared-strings parts.
SharedStringsRun writeSharedTexts(const QStringList &cells, quint64 (*hash)(QByteArrayView))
{
    Workbook w;
    w.doc.UseSharedStrings = true;
    // A null hash leaves the writer with its own.
    w.doc.SharedStringHash = hash;
    w.sheet();
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i % 100 == 0)
            w.doc.AddRow(0, false);
        // Style 1 is there for the empty text, which gets no cell without a style.
        w.doc.AddColData(cells[i], xdtText, 1);
    }
    w.doc.WriteFooter();
    // Nothing of the writer's own is left in the package.
    EXPECT_FALSE(QFile::exists(w.dir.filePath("package/xl/_sharedStrings.xml")));
    return {w.part("xl/worksheets/sheet1.xml"), w.part("xl/sharedStrings.xml")};
}

} // namespace

TEST(wzXlsxTest, SharedStringsAreTheSameWhateverTheirHashes)
{
    // Groups of lookalikes (one start, the same length, differing in one
    // character), texts long enough to pass the cache, texts to escape and
    // beyond ASCII, the empty text; over a megabyte of them, so that early
    // ones are read back from the file, and each met again out of order.
    QStringList distinct;
    // The first four bytes, such as "g07 ", are the same within a group, so prefixHash gives all
    // 400 texts of a group one hash.
    for (int g = 0; g < 40; ++g) {
        for (int i = 0; i < 400; ++i)
            distinct.append(QStringLiteral("g%1 lookalike text number %2 with a tail to lengthen it a while more")
                                .arg(g, 2, 10, QLatin1Char('0'))
                                .arg(i, 4, 10, QLatin1Char('0')));
    }
    for (int i = 0; i < 30; ++i)
        distinct.append(QString(400, u'L') + QString::number(1000 + i));
    // These two begin like group 00 and collide with it as well. They differ from each other in
    // the last byte of their last character.
    distinct.append(QStringLiteral("g00 <&> \"quoted\" ünïcödé ✓ 𝄞"));
    distinct.append(QStringLiteral("g00 <&> \"quoted\" ünïcödé ✓ 𝄡"));
    distinct.append(QString());
    QStringList cells;
    for (qsizetype i = 0; i < distinct.size(); ++i) {
        // The repeat below picks an index from 0 to i, a text already in the list: for i = 3 it is
        // 23757 % 4 = 1.
        cells.append(distinct[i]);
        // An earlier text again every few cells, near and far back.
        if (i % 3 == 0)
            cells.append(distinct[(i * 7919) % (i + 1)]);
    }
    for (qsizetype i = distinct.size() - 1; i >= 0; i -= 5)
        cells.append(distinct[i]);

    // What an index kept in memory gives: the first-seen order.
    QHash<QString, int> seen;
    QString expectedIndexes;
    QString expectedStrings;
    for (const QString &c : std::as_const(cells)) {
        // The writer stores the prepared form of a text, escaped and cut to length, so the
        // expected indexes are counted by that form.
        const QString prepared = PrepareSheetCellText(c, false);
        auto it = seen.constFind(prepared);
        if (it == seen.constEnd()) {
            // The size is taken before the insertion, so the first text gets 0 and each new one
            // the next number.
            it = seen.insert(prepared, int(seen.size()));
            expectedStrings += u"<si><t>" + prepared + u"</t></si>";
        }
        expectedIndexes += u"<v>" + QString::number(it.value()) + u"</v>";
    }

    const SharedStringsRun plain = writeSharedTexts(cells, nullptr);
    const SharedStringsRun colliding = writeSharedTexts(cells, prefixHash);
    QString indexes;
    static const QRegularExpression value(QStringLiteral("<v>\\d+</v>"));
    for (const QRegularExpressionMatch &m : value.globalMatch(plain.sheet))
        indexes += m.captured();
    EXPECT_TRUE(indexes == expectedIndexes);
    EXPECT_TRUE(
        plain.strings.endsWith(QStringLiteral("count=\"%1\" uniqueCount=\"%2\">").arg(cells.size()).arg(seen.size())
                               + expectedStrings + u"</sst>"));
    // Makes sure that the texts are still enough to pass a megabyte, without which early ones
    // might not have to be read back from the file.
    EXPECT_GT(plain.strings.size(), 1 << 20);
    // Collisions may cost time but must not show: both parts have to be the same to the last
    // character.
    EXPECT_TRUE(colliding.sheet == plain.sheet);
    EXPECT_TRUE(colliding.strings == plain.strings);
}

TEST(wzXlsxTest, MergedRangesAndLinksOfPassedRowsAreCheckedAndWrittenInOrder)
{
    Workbook w;
    w.sheet();
    QStringList expected;
    int index = 0;
    // Tries a range, checks the returned index and notes the reference of an accepted one. The
    // counter moves on for accepted ranges alone, just as the writer's does, so a refused range
    // leaves no gap.
    const auto merge = [&](int r1, int c1, int r2, int c2, bool accepted) {
        const int got = w.doc.AddMergedCell(r1, c1, r2, c2);
        EXPECT_EQ(got, accepted ? index : -1) << r1 << ',' << c1 << ',' << r2 << ',' << c2;
        if (accepted) {
            ++index;
            expected.append(XlsxRangeRef(r1, c1, r2, c2, false));
        }
    };
    // As a page is exported: each row's ranges before the row is written,
    // one of them tall enough to hold back those after it for a while.
    for (int r = 0; r < 300; ++r) {
        // Columns A and B are merged in each row, and no other range touches them until the loop
        // is done.
        merge(r, 0, r, 1, true);
        if (r == 10)
            merge(10, 3, 80, 3, true);
        if (r == 20)
            merge(25, 6, 24, 5, true); // reversed: covers nothing
        // Column D is taken by the tall range from row 10 to row 80, so D:E is refused in those
        // rows, row 10 included because the tall range was added just before.
        merge(r, 3, r, 4, r < 10 || r > 80);
        w.doc.AddRow(15, false);
        // A link on every other row.
        w.doc.AddColData("x", xdtInlineText, 0, 0, r % 2 ? QStringLiteral("https://example.org/?row=%1&é").arg(r) : "");
    }
    // A picture gives the first sheet a drawing, whose relationship has to be numbered after those
    // of the links.
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::blue);
    const TPicture picture(img);
    EXPECT_EQ(w.doc.AddImage(&picture, 2, 2, 0, 0), 0);
    // Ranges over rows written long ago are checked against those too.
    merge(5, 1, 5, 2, false);
    // Columns C of rows 5 and 6 are free, unlike column B in the refused range above.
    merge(5, 2, 6, 2, true);
    merge(50, 3, 50, 3, false);
    // The reversed range from row 20 spans these cells but doesn't keep others off them.
    merge(24, 5, 24, 6, true);
    merge(299, 1, 299, 1, false);
    // Ranges may also lie below the last written row.
    merge(300, 0, 301, 0, true);
    w.sheet("Second");
    // Indexes start again on each sheet, and so does the check for overlaps: the range tried next
    // was refused on the first sheet.
    index = 0;
    const QStringList first = expected;
    expected.clear();
    merge(5, 1, 5, 2, true);
    w.doc.WriteFooter();

    // Collects the references in the order they are written and checks that the count attribute
    // agrees with their number.
    const auto mergedRefs = [&](int sheet) {
        static const QRegularExpression ref(QStringLiteral("<mergeCell ref=\"([A-Z0-9:]+)\"/>"));
        QStringList refs;
        const QString part = w.part(QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet));
        for (const QRegularExpressionMatch &m : ref.globalMatch(part))
            refs.append(m.captured(1));
        EXPECT_TRUE(part.contains(QStringLiteral("<mergeCells count=\"%1\">").arg(refs.size())));
        return refs;
    };
    EXPECT_EQ(mergedRefs(1), first);
    EXPECT_EQ(mergedRefs(2), expected);
    // The links in cell order, their relationships numbered alike, and the
    // drawing's after them.
    QString links, relationships;
    // Odd rows from 1 to 299 make 150 links, so k ends at 150; the link of row index r stands in
    // sheet row r + 1.
    for (int r = 1, k = 1; r < 300; r += 2, ++k) {
        links += QStringLiteral("<hyperlink ref=\"A%1\" r:id=\"rId%2\"/>").arg(r + 1).arg(k);
        relationships += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"http://schemas.openxmlformats.org/"
                                        "officeDocument/2006/relationships/hyperlink\" Target=\"https://example.org/"
                                        "?row=%2&amp;é\" TargetMode=\"External\"/>")
                             .arg(k)
                             .arg(r);
    }
    const QString sheet1 = w.part("xl/worksheets/sheet1.xml");
    EXPECT_TRUE(sheet1.contains(u"</mergeCells><hyperlinks>" + links + u"</hyperlinks><pageMargins "));
    // The drawing takes the next id after the 150 links.
    EXPECT_TRUE(sheet1.endsWith(u"<drawing r:id=\"rId151\"/></worksheet>"));
    const QString rels = w.part("xl/worksheets/_rels/sheet1.xml.rels");
    EXPECT_TRUE(rels.contains(u"<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                              + relationships + u"<Relationship Id=\"rId151\" "));
    EXPECT_FALSE(w.part("xl/worksheets/sheet2.xml").contains(u"hyperlink"));
    // Names with a leading underscore are the writer's working files, and none may be left among
    // the sheets.
    EXPECT_TRUE(QDir(w.dir.filePath("package/xl/worksheets")).entryList({"_*"}, QDir::Files).isEmpty());
}
