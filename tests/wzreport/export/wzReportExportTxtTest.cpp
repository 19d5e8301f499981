/*
 * Runs small reports, built from lists of boxes, through the export classes and compares the
 * outcome with what is expected. RecordingExport logs the calls the base makes, so page ranges,
 * grid snapping and bands can be checked without a real file format. The text and worksheet tests
 * write pages, execute an exporter and read the finished file back; xlsCells turns worksheet bytes
 * into readable lines. Other tests put altered bytes into the stream the report reads from, and
 * must rewind it before exporting. Report, stream and folder belong to the fixture and are shared
 * by the exporters of one test.
 */
#include "ReportExportTestSupport.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/support/OfficeConversion.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/export/wzReportExportHtml.h"
#include "wzreport/export/wzReportExportTxt.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <cstring>
#include <limits>
#include <memory>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// The message expected for damaged page streams. It is compared as a whole, so another error for
// the same bytes fails the test.
const QString invalid = "WZR-00004: Invalid report structure.";

// The cell records of a worksheet stream as "KIND row,col value" lines,
// checking that it starts with BOF and ends with EOF.
QStringList xlsCells(const QByteArray &bytes)
{
    QStringList cells;
    // Takes a byte offset into the stream. The fields need not be aligned, so they are read as
    // little-endian bytes and not through a cast pointer.
    const auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(bytes.constData() + at); };
    // The opening record has 12 bytes: kind 0x0809, length 8 and eight bytes of content. The
    // closing one has 4: kind 0x000A and length 0. The loop below relies on both sizes, as it
    // starts at 12 and stops 4 bytes before the end.
    EXPECT_TRUE(bytes.startsWith(QByteArray::fromHex("090808000000100000000000")));
    EXPECT_TRUE(bytes.endsWith(QByteArray::fromHex("0a000000")));
    for (qsizetype at = 12; at + 4 <= bytes.size() - 4;) {
        // A record is its kind, its length and a body that begins with row and column, so these
        // lie at offsets 4 and 6. One more 16-bit field follows at 8, which puts the data of a
        // cell at 10.
        const quint16 kind = u16(at);
        const quint16 length = u16(at + 2);
        const QString cell = QStringLiteral("%1,%2").arg(u16(at + 4)).arg(u16(at + 6));
        if (kind == 0x0201) {
            EXPECT_EQ(u16(at + 8), 23);
            cells << "BLANK " + cell;
        } else if (kind == 0x0203) {
            double value = 0;
            std::memcpy(&value, bytes.constData() + at + 10, 8);
            // QString::number keeps six significant digits, so 123456789012345 is listed as
            // 1.23457e+14. Expected lines have to use that short form.
            cells << "NUMBER " + cell + " " + QString::number(value);
        } else if (kind == 0x0204) {
            const quint16 n = u16(at + 10);
            // Row, column, a further field and the text length take two bytes each before the
            // text, hence 8 + n. A text of three letters has length 11.
            EXPECT_EQ(length, n + 8);
            cells << "LABEL " + cell + " " + TEncoding::ANSI()->GetString(bytes.mid(at + 12, n));
        } else {
            ADD_FAILURE() << "record " << kind;
        }
        // The length leaves out the four bytes of kind and length, so they are added here: a text
        // of three letters moves the walk on by 15. An unknown kind is reported and then stepped
        // over in the same way.
        at += 4 + length;
    }
    return cells;
}

// Records what the base hands to a subclass.
class RecordingExport : public TwzReportExport {
public:
    using TwzReportExport::TwzReportExport;
    // Page, row and object calls go into one list in the order they came, which shows where a row
    // starts relative to its objects.
    QStringList calls;
    // The boxes of the positions handed over.
    QList<QRect> boxes;

protected:
    // Logs the call and then passes it on, as BeginPage does, so that the base's own handling of
    // rows and pages still runs.
    void NewRow() override
    {
        calls << "NewRow";
        TwzReportExport::NewRow();
    }
    void BeginPage(int PageNum) override
    {
        calls << QStringLiteral("BeginPage %1").arg(PageNum);
        TwzReportExport::BeginPage(PageNum);
    }
    // Logs a label by its text and anything else by its type number, so a data band appears as
    // "4". Nothing is passed on to the base. One box is added per object, while calls also holds
    // page and row entries, so an index into one list does not fit the other.
    void WriteObject(TWZPrintable *Obj, bool PageLevel, const TwzReportCellPosition &Position,
                     const QRect & /*R*/) override
    {
        auto *label = qobject_cast<TWZLabel *>(Obj);
        calls << QStringLiteral("%1%2").arg(label ? label->Text() : QString::number(Position.ObjectType),
                                            PageLevel ? " (page)" : "");
        boxes << QRect(Position.Left, Position.Top, Position.Width, Position.Height);
    }
};

// Adds the round trip from pages to file bytes. The file name is the same for each export, so a
// result has to be read before the next run replaces it.
class ReportExportTest : public ExportTest {
protected:
    // The exporter must already be bound to the report and have its options set; just the file
    // name is added here. If Execute returns false the test is marked as failed, but the file is
    // still read.
    QByteArray exportText(TwzReportExport &exporter)
    {
        const QString file = dir.filePath("out");
        exporter.SetFileName(file);
        EXPECT_TRUE(exporter.Execute());
        return readFile(file);
    }
    // Gives the shared report new pages and uses a new exporter, so a loop over cases can call
    // this again and again.
    QByteArray text(const QList<PageItems> &pages)
    {
        writePages(pages);
        TwzReportExportTxt exporter(&report);
        return exportText(exporter);
    }
    QByteArray xls(const QList<PageItems> &pages)
    {
        writePages(pages);
        TwzReportExportXls exporter(&report);
        return exportText(exporter);
    }
};

} // namespace

// --- the base: pages, rows and progress -----------------------------------------

TEST_F(ReportExportTest, APageRangeHandsOverItsPagesWithRowsAndProgress)
{
    QList<PageItems> pages;
    for (int page = 1; page <= 5; ++page)
        pages << PageItems{label(10, 100, QString("p%1").arg(page))};
    writePages(pages);

    struct Case {
        // Pages count from 1 and both ends belong to the range; -1 for both takes the whole
        // report.
        int start, end;
        QStringList calls;
        QList<QPair<int, int>> progress;
    };
    // Progress counts within the range: in the range 2 to 3, page 2 is reported as 1 of 2. That
    // range also hands over its first label without a NewRow, while a run from page 1 has one
    // before p1.
    const QList<Case> cases = {
        {2, 3, {"BeginPage 2", "p2", "BeginPage 3", "NewRow", "p3"}, {{1, 2}, {2, 2}}},
        {-1,
         -1,
         {"BeginPage 1", "NewRow", "p1", "BeginPage 2", "NewRow", "p2", "BeginPage 3", "NewRow", "p3", "BeginPage 4",
          "NewRow", "p4", "BeginPage 5", "NewRow", "p5"},
         {{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}},
    };
    for (const Case &c : cases) {
        // Each case needs its own exporter, because calls keeps growing from run to run.
        RecordingExport exporter(&report);
        exporter.SetFileName(dir.filePath("range"));
        exporter.SetPageStart(c.start);
        exporter.SetPageEnd(c.end);
        QList<QPair<int, int>> progress;
        exporter.SetReportExportAfterWritePage([&](QObject *sender, int done, int count) {
            EXPECT_EQ(sender, &exporter);
            progress << qMakePair(done, count);
        });
        EXPECT_TRUE(exporter.Execute());
        EXPECT_EQ(exporter.calls, c.calls) << c.start;
        EXPECT_EQ(progress, c.progress) << c.start;
    }

    // A range outside the report is refused before anything is written.
    RecordingExport outside(&report);
    outside.SetFileName(dir.filePath("outside"));
    // Page 4 exists and page 6 does not. The range is refused as a whole and not cut down to pages
    // 4 and 5.
    outside.SetPageStart(4);
    outside.SetPageEnd(6);
    EXPECT_FALSE(errorOf([&] { outside.Execute(); }).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("outside")));
}

// Both labels have the same left and top, so nothing in their positions tells them apart and the
// stored order must decide. The page-level check box is no label and is logged by its type number.
// It does reach WriteObject: leaving such objects out is up to the exporter, as the text exporter
// does.
TEST_F(ReportExportTest, ObjectsInOneCellKeepTheirOrderAndBandsAreHandedOver)
{
    writePages({{{4, QRect(0, 80, 700, 20)},
                 label(10, 80, "first"),
                 label(10, 80, "second"),
                 {kindCode(TWZPageObjectKind::Checkbox, true), QRect(300, 80, 10, 10), "x"}}});
    RecordingExport exporter(&report);
    exporter.SetFileName(dir.filePath("cells"));
    exporter.Execute();
    EXPECT_EQ(exporter.calls, (QStringList{"BeginPage 1", "NewRow", "4", "first", "second", "207 (page)"}));
}

TEST_F(ReportExportTest, PagesOfOlderEnginesGetTheirBoxesFromThePages)
{
    // Page header (band 0), data band (4), page footer (8), column header (2).
    const auto page = [](int n) {
        // The texts carry the page number, so the checks can tell which page a header, caption,
        // row or footer came from.
        return PageItems{{0, QRect(0, 0, 700, 40)},    label(17 + n, 11, QString("head%1").arg(n), 5, 3),
                         {2, QRect(0, 40, 700, 20)},   label(30, 44, QString("caption%1").arg(n)),
                         {4, QRect(0, 60, 700, 20)},   label(17, 61, QString("row%1").arg(n), 5, 3),
                         {8, QRect(0, 1000, 700, 20)}, label(30, 1004, QString("foot%1").arg(n))};
    };
    writePages({page(0), page(1)}, false);

    // The boxes as rebuilt, before the grid moves them.
    const auto ungridded = [](RecordingExport &e) {
        e.SetSortObjects(false);
        e.SetCalculateColumnAndRowPositions(false);
    };
    RecordingExport joined(&report);
    joined.SetFileName(dir.filePath("joined"));
    ungridded(joined);
    joined.Execute();
    // Joined pages read as one continuous table: page headers and footers are gone, and the column
    // header comes from the first page alone, so caption1 is missing.
    EXPECT_EQ(joined.calls,
              (QStringList{"BeginPage 1", "NewRow", "caption0", "row0", "BeginPage 2", "NewRow", "row1"}));
    // A 5 x 3 box at (17, 61): 12-pixel columns and 8-pixel rows.
    EXPECT_EQ(joined.boxes[1], QRect(12, 64, 0, 0));

    RecordingExport separate(&report);
    separate.SetFileName(dir.filePath("separate"));
    separate.SetSeparatePages(true);
    ungridded(separate);
    separate.Execute();
    EXPECT_EQ(separate.calls.filter("head"), (QStringList{"head0", "head1"}));
    EXPECT_EQ(separate.calls.filter("foot"), (QStringList{"foot0", "foot1"}));
    // head0 lies at (17, 11) and is 5 x 3. The nearest multiple of 12 to 17 is 12, and the nearest
    // multiple of 8 to 11 is 8. Width and height are rounded by themselves, not through the far
    // edges: 5 is nearer to 0 than to 12, and 3 nearer to 0 than to 8, so both become 0.
    EXPECT_EQ(separate.boxes[0], QRect(12, 8, 0, 0));

    // A tolerance of 0 is a grid of single pixels, not a division by zero.
    RecordingExport fine(&report);
    fine.SetFileName(dir.filePath("fine"));
    fine.SetHorzCellDiff(0);
    fine.SetVertCellDiff(0);
    ungridded(fine);
    fine.Execute();
    EXPECT_EQ(fine.boxes[1], QRect(17, 61, 5, 3));
}

TEST_F(ReportExportTest, DamagedPageStreamsStopWithoutTouchingTheTarget)
{
    writePages({{label(0, 0, "a")}, {label(0, 0, "b")}});
    const QByteArray good = stream.data();
    const QString file = dir.filePath("kept.txt");
    {
        // The inner block closes the file, so its text is on disk before the first export runs.
        QFile kept(file);
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        kept.write("earlier export");
    }
    // Swaps the bytes under the report and rewinds, since each run reads the stream from its
    // start. The file from before must survive each failure unchanged.
    const auto damaged = [&](const QString &name, QByteArray bytes) {
        stream.buffer() = bytes;
        stream.seek(0);
        TwzReportExportTxt exporter(&report);
        exporter.SetFileName(file);
        EXPECT_EQ(errorOf([&] { exporter.Execute(); }), invalid) << name.toStdString();
        EXPECT_EQ(readFile(file), "earlier export") << name.toStdString();
    };
    // The last four bytes hold the size of the page table, here 8 for two pages. With two bytes
    // cut off, the 08 00 of that size moves into the upper half of the value read, which is then
    // at least 0x00080000, or 524288.
    damaged("cut inside the page table", good.left(good.size() - 2));
    QByteArray table = good;
    // Little-endian 0x00010000, a table of 65536 bytes.
    table.replace(table.size() - 4, 4, QByteArray::fromHex("00000100"));
    damaged("table larger than the stream", table);
    QByteArray page = good;
    // Steps back over the table size and the two 4-byte entries. The second entry becomes
    // 0x00FFFFFF, or 16777215, while the table size stays valid, so the page entry alone is out of
    // range.
    const qint32 tableStart = page.size() - 4 - 8;
    page.replace(tableStart + 4, 4, QByteArray::fromHex("ffffff00"));
    damaged("page beyond the end", page);
    // A failed export may not leave a hidden file named after its target either.
    EXPECT_TRUE(QDir(dir.path()).entryList({".kept.txt*"}, QDir::Hidden | QDir::Files).isEmpty());
}

TEST_F(ReportExportTest, BoxesReadPageByPageGiveTheCellsOfAllBoxesReadAtOnce)
{
    // Boxes stored page after page are read a page at a time; stored in any
    // other page order they are read at once. Both give the same document, also
    // where a later page's boxes snap to the edges of an earlier page's and
    // for a range of pages. A box cut short on the last page is refused
    // before anything is written, however the boxes are read.
    const QRect band(0, 0, 400, 200);
    // Left edges differ slightly from page to page, such as 10, 12 and 8 in the first column or 70
    // and 67 in the second, which gives the snapping something to join.
    writePages(
        {{{4, band, {}, {}}, label(10, 10, "a1", 50, 12), label(70, 10, "b1", 40, 12), label(10, 40, "c1", 100, 30)},
         {{4, band, {}, {}}, label(12, 12, "a2", 50, 12), label(67, 30, "b2", 60, 12), label(150, 12, "c2", 20, 40)},
         {label(8, 90, "a3", 140, 12), label(111, 110, "b3", 9, 9)}});
    const QByteArray ordered = stream.data();
    // The same records with the last page's first: each page keeps the
    // order of its own.
    const qint32 tableSize = qFromLittleEndian<qint32>(ordered.constData() + ordered.size() - 4);
    // Seen from its end, the stream holds the table size, the page table, the size of the record
    // block and then the block itself, so each position follows from the one behind it.
    const qsizetype blockEnd = ordered.size() - 4 - tableSize - 4;
    const qint32 blockSize = qFromLittleEndian<qint32>(ordered.constData() + blockEnd);
    constexpr int record = 31;
    // The loop below steps by whole records. With another record size it would mix bytes of
    // neighbouring boxes, so the test stops here.
    ASSERT_EQ(blockSize % record, 0);
    const qsizetype blockStart = blockEnd - blockSize;
    QByteArray byPage[4];
    for (qsizetype at = blockStart; at < blockEnd; at += record)
        byPage[qFromLittleEndian<qint32>(ordered.constData() + at + 22)] += ordered.mid(at, record);
    // Pages count from 1, so slot 0 must stay empty.
    ASSERT_TRUE(byPage[0].isEmpty());
    QByteArray shuffled = ordered;
    // The records are the same and so is their total length, which keeps the block size and the
    // page table behind it valid.
    shuffled.replace(blockStart, blockSize, QByteArray(byPage[3] + byPage[1] + byPage[2]));
    // If the two streams were equal, one way of reading would be compared with itself.
    ASSERT_NE(shuffled, ordered);
    QByteArray damaged = ordered;
    // The block is in page order, so its last record belongs to page 3 and a reader going page by
    // page comes to it last. Its first four bytes become 2147483647.
    qToLittleEndian<qint32>(std::numeric_limits<qint32>::max(), damaged.data() + blockEnd - record);

    const auto exported = [&](const QByteArray &bytes, int kind, int first, int last) {
        stream.buffer() = bytes;
        stream.seek(0);
        std::unique_ptr<TwzReportExport> exporter;
        if (kind == 0) {
            exporter = std::make_unique<TwzReportExportTxt>(&report);
        } else {
            // The layout is set through the HTML type before the pointer moves to the base type.
            // Kind 1 gives a table, kind 2 divs, and kind 0 above plain text.
            auto html = std::make_unique<TwzReportExportHtml>(&report);
            html->SetDocumentLayout(kind == 1 ? hdlTable : hdlDivs);
            exporter = std::move(html);
        }
        exporter->SetSuppressBlankRows(false);
        exporter->SetSuppressBlankCols(false);
        exporter->SetAdjustCellBounds(true);
        exporter->SetPageStart(first);
        exporter->SetPageEnd(last);
        const QString file = dir.filePath(QStringLiteral("out%1").arg(kind));
        // The file name depends on the kind alone. Without this, a refused export would seem to
        // have written the file of the run before.
        QFile::remove(file);
        exporter->SetFileName(file);
        QString error;
        try {
            exporter->Execute();
        } catch (const Exception &e) {
            // Compared below: the refusal is the outcome under test.
            error = e.message();
        }
        return std::pair{error, QFile::exists(file) ? readFile(file) : QByteArray("<none>")};
    };
    for (int kind = 0; kind < 3; ++kind) {
        for (const auto &[first, last] : {std::pair{-1, -1}, std::pair{2, 3}}) {
            // The shuffled stream serves as the reference. Looking for a1, or for a3 in the range
            // 2 to 3, keeps two equal but empty results from passing.
            const auto expected = exported(shuffled, kind, first, last);
            EXPECT_EQ(expected.first, QString()) << kind;
            EXPECT_TRUE(expected.second.contains(first == 2 ? "a3" : "a1")) << kind;
            const auto got = exported(ordered, kind, first, last);
            EXPECT_EQ(got, expected) << kind << " pages " << first << "-" << last;
        }
        EXPECT_EQ(exported(damaged, kind, -1, -1), std::pair(invalid, QByteArray("<none>"))) << kind;
    }
}

TEST_F(ReportExportTest, EncodingNamesAndTheirMarks)
{
    class Probe : public TwzReportExport {
    public:
        using TwzReportExport::TwzReportExport;
        // The name is settled by UpdateEncoding before the mark and the text go into a local
        // buffer. FStream is set back to null because the buffer ends with this call and the
        // pointer would dangle.
        QByteArray mark(const QString &name)
        {
            SetEncoding(name);
            UpdateEncoding();
            QBuffer out;
            out.open(QIODevice::WriteOnly);
            FStream = &out;
            WritePreamble();
            WriteText(out, QString::fromUtf8("\u00e9"));
            FStream = nullptr;
            return out.data();
        }
    };
    struct Case {
        const char *name;
        // What Encoding() returns afterwards: utf8 becomes UTF-8 and UnicodeLittle becomes UTF-16,
        // while utf-16be stays as typed.
        const char *after;
        const char *bytes;
    };
    // The letter is U+00E9. UTF-8 gives the mark ef bb bf and then c3 a9, UTF-16 gives ff fe and
    // e9 00, and the big-endian form fe ff and 00 e9. ASCII has no such letter and writes 3f, a
    // question mark, without a mark.
    const Case cases[] = {
        {"utf8", "UTF-8", "efbbbfc3a9"},
        {"UTF-16", "UTF-16", "fffee900"},
        {"UnicodeLittle", "UTF-16", "fffee900"},
        {"utf-16be", "utf-16be", "feff00e9"},
        {"koi8-r", "koi8-r", "e9"},
        {"", "", "e9"},
        {"ASCII", "ASCII", "3f"},
    };
    for (const Case &c : cases) {
        Probe probe(&report);
        EXPECT_EQ(probe.mark(c.name).toHex(), QByteArray(c.bytes)) << c.name;
        EXPECT_EQ(probe.Encoding(), c.after) << c.name;
    }
}

// --- text -----------------------------------------------------------------------------

TEST_F(ReportExportTest, TextLinesFollowTheGrid)
{
    const PageItems headers = {label(0, 0, "h1"), label(100, 0, "h2"), label(200, 0, "h3"), label(300, 0, "h4")};
    struct Case {
        const char *name;
        QList<PageItems> pages;
        QByteArray expected;
    };
    // A value gets one tab for each column passed since the one before: a in column 0 and b in
    // column 2 have two tabs between them. No tabs follow the last value, and gaps between rows
    // add no empty lines. Tops go to the nearest multiple of 8, so 16 and 19 both become 16, while
    // 11 becomes 8 and 14 becomes 16.
    const QList<Case> cases = {
        {"columns between values",
         {headers + PageItems{label(0, 40, "a"), label(200, 40, "b"), label(300, 40, "c")}},
         "h1\th2\th3\th4\r\na\t\tb\tc\r\n"},
        {"first value in column 2",
         {{label(200, 0, "x"), label(0, 40, "a"), label(100, 40, "b"), label(200, 40, "c")}},
         "\t\tx\r\na\tb\tc\r\n"},
        {"tops 16 and 19 share a row", {{label(0, 16, "a"), label(100, 19, "b")}}, "a\tb\r\n"},
        {"tops 11 and 14 do not", {{label(0, 11, "a"), label(100, 14, "b")}}, "a\r\n\tb\r\n"},
        {"a new page is a new line", {{label(0, 500, "a")}, {label(0, 100, "b")}}, "a\r\nb\r\n"},
        {"check boxes",
         {{{kindCode(TWZPageObjectKind::Checkbox), QRect(0, 0, 12, 12), "x"},
           {kindCode(TWZPageObjectKind::Checkbox), QRect(100, 0, 12, 12), ""}}},
         "T\tF\r\n"},
        {"page-level objects are left out",
         {{label(0, 0, "a"), {kindCode(TWZPageObjectKind::Label, true), QRect(100, 0, 40, 12), "p"}}},
         "a\r\n"},
        {"line breaks stay", {{label(0, 0, "one\r\ntwo")}}, "one\r\ntwo\r\n"},
        {"an empty report", {{}}, "\r\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(text(c.pages), c.expected) << c.name;
}

TEST_F(ReportExportTest, TextBeyondTheAnsiPageTurnsTheFileIntoUtf8)
{
    // Just the second page has Cyrillic text, yet the first page comes out in UTF-8 too, behind
    // the mark. The encoding holds for the whole file and cannot change partway.
    const QByteArray bytes = text(
        {{label(0, 0, "Caf\u00e9"), label(100, 0, "\u00a33")}, {label(0, 0, "\u041e\u0442\u0447\u0451\u0442")}});
    EXPECT_EQ(bytes, QByteArray("\xef\xbb\xbf")
                         + QString("Caf\u00e9\t\u00a33\r\n\u041e\u0442\u0447\u0451\u0442\r\n").toUtf8());
    // Texts that fit stay in the ANSI page.
    EXPECT_EQ(text({{label(0, 0, "Caf\u00e9")}}), QByteArray("Caf\xe9\r\n"));
}

// --- XLS ------------------------------------------------------------------------------

TEST_F(ReportExportTest, XlsCellRecords)
{
    const PageItems headers = {label(0, 0, "A"), label(100, 0, "B"), label(200, 0, "C"), label(300, 0, "D"),
                               label(400, 0, "E")};
    struct Case {
        const char *name;
        QList<PageItems> pages;
        QStringList cells;
    };
    // Skipped columns become BLANK records before and between cells. An empty page takes up a row
    // number without any record, so in the last case the third page starts at row 2.
    const QList<Case> cases = {
        // Only decimal numbers become numbers. "$1F" once became 31 and "$10"
        // sixteen: a label showing an amount or a code is a text, and so are
        // NaN and infinities, which a worksheet cell cannot hold.
        {"numbers and texts",
         {{label(0, 0, "12.5"), label(100, 0, "7"), label(200, 0, "12,50"), label(300, 0, "0.001"),
           label(400, 0, "$1F")}},
         {"NUMBER 0,0 12.5", "NUMBER 0,1 7", "LABEL 0,2 12,50", "NUMBER 0,3 0.001", "LABEL 0,4 $1F"}},
        // A blank around a number is part of what the label shows (it
        // aligns a column of codes): as a number it would be gone.
        {"blanks around a number keep it a text",
         {{label(0, 0, " 12"), label(100, 0, "12 "), label(200, 0, " 7 "), label(300, 0, "\t12"),
           label(400, 0, "12\t")},
          {label(0, 0, "\u00a012"), label(100, 0, "12\u00a0"), label(200, 0, "1 000"), label(300, 0, "- 3"),
           label(400, 0, "-3")}},
         {"LABEL 0,0  12", "LABEL 0,1 12 ", "LABEL 0,2  7 ", "LABEL 0,3 \t12", "LABEL 0,4 12\t", "LABEL 1,0 \u00a012",
          "LABEL 1,1 12\u00a0", "LABEL 1,2 1 000", "LABEL 1,3 - 3", "NUMBER 1,4 -3"}},
        // A number shows in its own general form: a label that reads
        // otherwise would change its text, codes lose their leading zeros
        // and long identifiers their last digits.
        {"numbers that would read otherwise stay texts",
         {{label(0, 0, "01234"), label(100, 0, "12345678901234567"), label(200, 0, "1E3"), label(300, 0, "-0"),
           label(400, 0, "1e-400")},
          {label(0, 0, "12.50"), label(100, 0, "+5"), label(200, 0, ".5"), label(300, 0, "1e3"),
           label(400, 0, "1.5E20")},
          {label(0, 0, "123456789012345"), label(100, 0, "1.5E+20"), label(200, 0, "-0.25"), label(300, 0, "1E-5"),
           label(400, 0, "1.79769313486231E308")}},
         {"LABEL 0,0 01234", "LABEL 0,1 12345678901234567", "LABEL 0,2 1E3", "LABEL 0,3 -0", "LABEL 0,4 1e-400",
          "LABEL 1,0 12.50", "LABEL 1,1 +5", "LABEL 1,2 .5", "LABEL 1,3 1e3", "NUMBER 1,4 1.5e+20",
          "NUMBER 2,0 1.23457e+14", "LABEL 2,1 1.5E+20", "NUMBER 2,2 -0.25", "NUMBER 2,3 1e-05",
          "NUMBER 2,4 1.79769e+308"}},
        {"hex, NaN and infinities stay texts",
         {{label(0, 0, "$10"), label(100, 0, "0x1F"), label(200, 0, "NaN"), label(300, 0, "Inf"),
           label(400, 0, "-INF")},
          {label(0, 0, "1e999"), label(100, 0, "-0x10"), label(200, 0, "-12")}},
         {"LABEL 0,0 $10", "LABEL 0,1 0x1F", "LABEL 0,2 NaN", "LABEL 0,3 Inf", "LABEL 0,4 -INF", "LABEL 1,0 1e999",
          "LABEL 1,1 -0x10", "NUMBER 1,2 -12"}},
        {"blanks before and between cells",
         {headers + PageItems{label(100, 40, "x"), label(400, 40, "y")}},
         {"LABEL 0,0 A", "LABEL 0,1 B", "LABEL 0,2 C", "LABEL 0,3 D", "LABEL 0,4 E", "BLANK 1,0", "LABEL 1,1 x",
          "BLANK 1,2", "BLANK 1,3", "LABEL 1,4 y"}},
        {"check boxes",
         {{{kindCode(TWZPageObjectKind::Checkbox), QRect(0, 0, 12, 12), "x"},
           {kindCode(TWZPageObjectKind::Checkbox), QRect(100, 0, 12, 12), ""}}},
         {"LABEL 0,0 TRUE", "LABEL 0,1 FALSE"}},
        {"later pages start new rows", {{label(0, 0, "a")}, {}, {label(0, 0, "b")}}, {"LABEL 0,0 a", "LABEL 2,0 b"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(xlsCells(xls(c.pages)), c.cells) << c.name;

    // A page without objects leaves just the opening and closing records, 12 + 4 bytes.
    const QByteArray empty = xls({{}});
    EXPECT_EQ(empty.size(), 16);
    EXPECT_TRUE(xlsCells(empty).isEmpty());
}

TEST_F(ReportExportTest, XlsNumbersReadAsTheReportWritesThem)
{
    // With a decimal comma the report shows 12.5 as "12,5": a label reading
    // "12.5" is no number of it. The number grammar itself keeps its point.
    ScopedFormatSettings comma;
    comma->DecimalSeparator = ',';
    comma->ThousandSeparator = '.';
    // "12.5" has the wrong separator for these settings and "12,5" does not fit the number
    // grammar, so both stay texts. 7 and -12 have no separator and remain numbers.
    EXPECT_EQ(xlsCells(xls({{label(0, 0, "12.5"), label(100, 0, "7"), label(200, 0, "-12"), label(300, 0, "12,5")}})),
              QStringList({"LABEL 0,0 12.5", "NUMBER 0,1 7", "NUMBER 0,2 -12", "LABEL 0,3 12,5"}));
}

TEST_F(ReportExportTest, XlsTextsThatTheRecordsCannotHold)
{
    // The 16-bit length of a record leaves 65527 bytes for a text.
    const QString longText(70000, 'w');
    const QStringList cells = xlsCells(xls({{label(0, 0, longText)}}));
    ASSERT_EQ(cells.size(), 1);
    // 65535 less the 8 bytes before the text leaves 65527, at one byte per letter. The other 4473
    // letters are cut off without an error.
    EXPECT_EQ(cells[0], "LABEL 0,0 " + QString(65527, 'w'));

    // No Unicode in these records: a clear error, and no file.
    writePages({{label(0, 0, "ok")}, {label(0, 0, "\u041e\u0442\u0447\u0451\u0442")}});
    // The first page would fit and the second does not. Where the text exporter turns to UTF-8,
    // this one stops with an error, and nothing of the first page may remain on disk.
    TwzReportExportXls exporter(&report);
    const QString file = dir.filePath("cyrillic.xls");
    exporter.SetFileName(file);
    const QString error = errorOf([&] { exporter.Execute(); });
    EXPECT_TRUE(error.contains("code page 1252")) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(QDir(dir.path()).entryList({".cyrillic*"}, QDir::Hidden | QDir::Files).isEmpty());
}

// A suite name of its own lets a test filter pick or skip the tests that need an office program.
class ReportExportOfficeInterop : public ReportExportTest {};

TEST_F(ReportExportOfficeInterop, TheWorksheetReadsAmountsAndCodesAsTextsAndDecimalsAsNumbers)
{
    // The second row once read as 1234, 1.23456789012346E+16, 1000, 0 and 0,
    // and the first two cells of the last as 12.
    const QByteArray bytes = xls({{label(0, 0, "$10"),
                                   label(100, 0, "12.5"),
                                   label(200, 0, "0x1F"),
                                   label(300, 0, "NaN"),
                                   label(400, 0, "-3"),
                                   label(0, 40, "01234"),
                                   label(100, 40, "12345678901234567"),
                                   label(200, 40, "1E3"),
                                   label(300, 40, "-0"),
                                   label(400, 40, "1e-400"),
                                   label(0, 80, "123456789012345"),
                                   label(100, 80, "0.001"),
                                   label(200, 80, "1.5E20"),
                                   label(300, 80, "12.50"),
                                   label(400, 80, "1e3"),
                                   label(0, 120, " 12"),
                                   label(100, 120, "12 "),
                                   label(200, 120, "12"),
                                   label(300, 120, "\t7"),
                                   label(400, 120, "12\u00a0")}});
    const QString file = dir.filePath("values.xls");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    // The file object stays in scope, so it is closed by hand to get the bytes on disk before the
    // conversion reads them.
    out.close();
    // The CSV filter's seventh option quotes every text cell, so a number
    // and a text that read alike are told apart.
    const OfficeConversion csv = convertWithOffice(file, "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true",
                                                   dir.filePath("csv"));
    ASSERT_TRUE(csv.ok) << csv.log.toStdString();
    // In the result, quotes mark a text and their absence a number: " 12" stays quoted, while the
    // plain 12 beside it does not. Trimming drops the final line end, which would otherwise add an
    // empty fifth row.
    EXPECT_EQ(readFile(csv.outputFile).trimmed().split('\n'),
              QByteArrayList(
                  {"\"$10\",12.5,\"0x1F\",\"NaN\",-3", "\"01234\",\"12345678901234567\",\"1E3\",\"-0\",\"1e-400\"",
                   "123456789012345,0.001,1.5E+020,\"12.50\",\"1e3\"", "\" 12\",\"12 \",12,\"\t7\",\"12\u00a0\""}));
}
