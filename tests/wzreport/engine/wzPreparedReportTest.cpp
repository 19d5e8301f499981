/*
 * Checks prepared reports, the finished pages stored behind a header: what the header holds, how
 * older layouts are read, how saving moves the stored positions, and how damaged or hand-made
 * input is turned down. The fixture's writePages builds a small complete stream in memory, and
 * tests compare or change its bytes at known offsets before a second report reads them. Positions
 * are absolute, so a header of another length shifts the page table and the cell positions alike.
 * Later tests write page records field by field and put them behind a real header with
 * preparedReportOf.
 */
#include "DrawingTestSupport.h"

#include "platform/rtl/BinaryStream.h"
#include "tests/support/Mutation.h"
#include "tests/support/TestSupport.h"
#include "wzcommon/foundation/wzMiscUtils.h"
#include "wzreport/engine/wzCellPositions.h"
#include "wzreport/engine/wzCheckbox.h"
#include "wzreport/engine/wzPreviewImage.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzShape.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

#include <limits>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Compared as a whole, so a refusal with another message fails the test too.
const QString invalid = "WZR-00004: Invalid report structure.";

// Reads four bytes with the lowest first, whatever the machine's own order: 0c 00 00 00 gives 12.
// Nothing is checked against the size, so the caller must keep at + 4 within the bytes.
qint32 intAt(const QByteArray &bytes, qint64 at)
{
    const auto *b = reinterpret_cast<const uchar *>(bytes.constData() + at);
    return qint32(quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24);
}

QByteArray readFile(const QString &name)
{
    QFile f(name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

// Where the page table and the cell positions of a complete page stream
// say things are.
struct StreamIndex {
    // Absolute positions of the pages, each at the length field that begins the page.
    std::vector<qint32> pages;
    // Absolute positions of the recorded objects, each at the object's kind code.
    std::vector<quint32> cells;
};

// Works backwards from the end: the table's size in bytes, the table, the size of the cell
// positions, then these themselves. For the three pages of writePages the table takes 12 bytes and
// starts 16 before the end.
StreamIndex indexOf(const QByteArray &bytes)
{
    StreamIndex index;
    const qint32 table = intAt(bytes, bytes.size() - 4);
    const qint64 tableStart = bytes.size() - 4 - table;
    for (qint64 at = tableStart; at < bytes.size() - 4; at += 4)
        index.pages.push_back(intAt(bytes, at));
    const qint32 cellBytes = intAt(bytes, tableStart - 4);
    // An entry takes 31 bytes, and its last four, at offset 27, are the object's position in the
    // stream. The six entries of writePages make 186 bytes.
    for (qint64 at = tableStart - 4 - cellBytes; at < tableStart - 4; at += 31)
        index.cells.push_back(quint32(intAt(bytes, at + 27)));
    return index;
}

// Header fields written the way an older engine wrote them.
class OldHeaderWriter {
public:
    explicit OldHeaderWriter(bool eightBit) : m_eightBit(eightBit) { m_buffer.open(QIODevice::WriteOnly); }
    void Int(qint32 v) { TBinaryWriter(m_buffer).WriteInt32(v); }
    void Byte(quint8 v) { TBinaryWriter(m_buffer).WriteUInt8(v); }
    void Single(float v) { TBinaryWriter(m_buffer).WriteSingle(v); }
    void Text(const QString &s)
    {
        // Eight-bit texts are a character count and one Latin-1 byte for each character, so the
        // count is also the length in bytes.
        if (m_eightBit) {
            Int(qint32(s.size()));
            m_buffer.write(s.toLatin1());
        } else {
            TBinaryWriter(m_buffer).WriteWideString(s);
        }
    }
    void Bytes(const QByteArray &b) { m_buffer.write(b); }
    qint64 Pos() const { return m_buffer.pos(); }
    // Handed out for change, because the position of block 2 at the very start is only known after
    // block 1 was written.
    QByteArray &Data() { return m_buffer.buffer(); }

private:
    bool m_eightBit;
    QBuffer m_buffer;
};

class PreparedReportTest : public DrawingTest {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        // The values set here are compared one by one after the round trip in
        // PageStreamLayoutAndHeaderRoundTrip; a change here needs the same change there.
        TwzReportReportOptions &options = *report.ReportOptions();
        options.SetDescription("Monthly sales");
        options.SetAuthor("Ann");
        options.SetChangedBy("Bob");
        options.SetDocumentTitle("Sales");
        options.SetPrinterCopies(3);
        options.SetDuplexMode(dpmVert);
        options.SetPaperSourceName("Tray 2");
        options.SetReportVersion("2.1.0.7");
        options.SetPrintIfBlank(true);
        TwzReportPageOptions &page = *report.PageOptions();
        page.SetLandscape(true);
        page.SetColumnCount(2);
        page.SetRecordsPerPage(40);
        page.SetLeftMarginMM(12.5f);
        page.SetColumnSpaceMM(3);
        page.SetPaperSizeName("A5");
    }

    // The header, three pages of a shape and a check box each, the cell
    // positions and the page table, as formatting leaves them.
    void writePages()
    {
        // Starting from an empty buffer lets a test call this again without old bytes staying
        // behind the new ones.
        stream.buffer().clear();
        stream.seek(0);
        report.HeaderToStream(stream);
        TwzReportCellPositions cells;
        auto *shape = new TWZShape(&report);
        auto *check = new TWZCheckbox(&report);
        std::vector<qint32> table;
        qint32 z = 0;
        for (qint32 page = 1; page <= 3; ++page) {
            const qint64 pageAt = stream.size();
            // The table takes the position of the length field, not of the page number after it.
            table.push_back(qint32(pageAt));
            stream.seek(pageAt);
            // A placeholder: the length is known only when both objects are written, and is filled
            // in at the end of the round.
            TBinaryWriter(stream).WriteInt32(0);
            TBinaryWriter(stream).WriteInt32(page);
            const QRect shapeBox(10, 20 * page, 50, 15);
            const qint64 shapeAt = write(*shape, 106, shapeBox);
            // The z order counts on through all pages, 0 to 5. The last three arguments are the
            // page, the band and the position that write() returned.
            cells.Add(shapeBox.left(), shapeBox.top(), z++, 50, 15, 106, page, 4, quint32(shapeAt));
            const QRect checkBox(70, 20 * page, 12, 12);
            const qint64 checkAt = write(*check, 207, checkBox);
            // Code 207 is a check box on the page itself, so it is recorded with -1 in place of a
            // band.
            cells.Add(checkBox.left(), checkBox.top(), z++, 12, 12, 207, page, -1, quint32(checkAt));
            const qint64 end = stream.size();
            stream.seek(pageAt);
            // The length field does not count itself, hence the 4 taken off.
            TBinaryWriter(stream).WriteInt32(qint32(end - pageAt - 4));
        }
        // Filling in the length left the position inside page 3; without this step the cell
        // positions would overwrite that page.
        stream.seek(stream.size());
        cells.SaveToStream(stream);
        for (qint32 at : table)
            TBinaryWriter(stream).WriteInt32(at);
        TBinaryWriter(stream).WriteInt32(qint32(table.size() * 4));
    }

    // The first four bytes give the position of block 2, and block 2 begins with its own length,
    // counted from its start. With block 2 at 100 and a length of 200 the first page starts at
    // 300. Needs a stream filled by writePages.
    qint64 headerEnd()
    {
        const QByteArray &bytes = stream.data();
        const qint32 block2 = intAt(bytes, 0);
        return block2 + intAt(bytes, block2);
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(PreparedReportTest, PageStreamLayoutAndHeaderRoundTrip)
{
    writePages();
    const QByteArray bytes = stream.data();
    // The signature of 15 characters follows the position of block 2, so the version code stands
    // at 4 + 15 = 19. Code 4021 is read back as engine version 4.0.2.1.
    EXPECT_EQ(bytes.mid(4, 15), "TwzReportStatic");
    EXPECT_EQ(intAt(bytes, 19), 4021);
    EXPECT_EQ(intAt(bytes, bytes.size() - 4), 12);
    const StreamIndex index = indexOf(bytes);
    ASSERT_EQ(index.pages.size(), 3u);
    // The first page follows the header without a gap.
    EXPECT_EQ(index.pages[0], headerEnd());
    for (int page = 0; page < 3; ++page)
        EXPECT_EQ(intAt(bytes, index.pages[size_t(page)] + 4), page + 1);
    // Without a password the header ends with an empty text.
    EXPECT_EQ(intAt(bytes, headerEnd() - 4), 0);

    for (const QString &password : {QString(), QString("s3cret p\u00e4ss")}) {
        SCOPED_TRACE(password.toStdString());
        report.SetStaticPassword(password);
        QBuffer pages;
        pages.open(QIODevice::ReadWrite);
        // The header is written anew for each password, since the password changes its length; the
        // page bytes behind it are taken over as they are.
        report.HeaderToStream(pages);
        pages.write(bytes.mid(headerEnd()));

        TWZReport back;
        // A component that is there before reading, to show that reading a prepared header empties
        // the report: the count below must be 0.
        new TWZShape(&back);
        back.HeaderFromStream(pages, false);
        EXPECT_TRUE(back.Static());
        EXPECT_EQ(back.ComponentCount(), 0);
        const TwzReportReportOptions &o = *back.ReportOptions();
        EXPECT_EQ(o.Description(), "Monthly sales");
        EXPECT_EQ(o.Author(), "Ann");
        EXPECT_EQ(o.ChangedBy(), "Bob");
        EXPECT_EQ(o.DocumentTitle(), "Sales");
        EXPECT_EQ(o.PrinterCopies(), 3);
        EXPECT_EQ(o.DuplexMode(), dpmVert);
        EXPECT_EQ(o.PaperSourceName(), "Tray 2");
        EXPECT_EQ(o.ReportVersion(), "2.1.0.7");
        EXPECT_TRUE(o.PrintIfBlank());
        EXPECT_EQ(o.EngineVersion(), "4.0.2.1");
        const TwzReportPageOptions &p = *back.PageOptions();
        EXPECT_TRUE(p.Landscape());
        EXPECT_EQ(p.ColumnCount(), 2);
        EXPECT_EQ(p.RecordsPerPage(), 40);
        EXPECT_FLOAT_EQ(p.LeftMarginMM(), 12.5f);
        EXPECT_FLOAT_EQ(p.ColumnSpaceMM(), 3);
        EXPECT_EQ(p.PaperSizeName(), "A5");
        EXPECT_EQ(p.ScreenPixelsPerInchX(), 96);
        EXPECT_EQ(back.CheckStaticPassword(password), true);
        // Without a password any answer is accepted; with one, a wrong answer is refused.
        EXPECT_EQ(back.CheckStaticPassword("wrong"), password.isEmpty());

        // Skipping stops at the first page's length field.
        TWZReport skipper;
        skipper.HeaderFromStream(pages, true);
        // Pages make up the same number of bytes behind either header, so the end of the header is
        // found from the end of the stream. The buffer was not rewound after the first reading.
        EXPECT_EQ(pages.pos(), pages.size() - (bytes.size() - headerEnd()));
        EXPECT_FALSE(skipper.Static());
    }
}

TEST_F(PreparedReportTest, OutOfRangeHeaderValuesStopReadingQuietly)
{
    writePages();
    QByteArray bytes = stream.data();
    const qint32 block2 = intAt(bytes, 0);
    // The horizontal resolution stands right behind the length of block 2. A value out of range
    // raises no error, but the report does not become static.
    bytes.replace(block2 + 4, 4, QByteArray(4, '\0')); // screen resolution 0
    QBuffer damaged(&bytes);
    damaged.open(QIODevice::ReadOnly);
    TWZReport other;
    new TWZShape(&other);
    other.ReportOptions()->SetDescription("kept?");
    other.HeaderFromStream(damaged, false);
    EXPECT_FALSE(other.Static());
    EXPECT_EQ(other.ComponentCount(), 0);
    // The old description is gone as well: the report is emptied even when the header is not taken
    // over.
    EXPECT_EQ(other.ReportOptions()->Description(), "");

    // Structural damage is an error.
    const auto errorFor = [](QByteArray b) {
        // The buffer works on the lambda's own copy, so each damaged stream is tried on a new
        // report and leaves the fixture's bytes alone.
        QBuffer buffer(&b);
        buffer.open(QIODevice::ReadOnly);
        TWZReport r;
        return errorOf([&] { r.HeaderFromStream(buffer, false); });
    };
    EXPECT_EQ(errorFor("short"), invalid);
    QByteArray code = stream.data();
    code.replace(19, 4, QByteArray::fromHex("e7030000")); // 999
    EXPECT_EQ(errorFor(code), invalid);
    QByteArray far = stream.data();
    far.replace(0, 4, QByteArray::fromHex("10270000")); // 10000
    EXPECT_EQ(errorFor(far), invalid);
    QByteArray title = stream.data();
    // 27 is 4 + 15 + 4 + 4: position, signature, version code and a single. There the first text's
    // count stands, raised to 268,435,455 characters, far more than the stream holds.
    title.replace(27, 4, QByteArray::fromHex("ffffff0f"));
    EXPECT_EQ(errorFor(title), invalid);
}

TEST_F(PreparedReportTest, OlderFilesWithByteTextsOrWithoutSignatureRead)
{
    // Signed, 8-bit texts, an 8-bit scrambled password.
    OldHeaderWriter signedOld(true);
    // Room for the position of block 2, filled in once block 1 is complete.
    signedOld.Int(0);
    signedOld.Bytes("TwzReportStatic");
    signedOld.Int(4014);
    signedOld.Single(45000.5f);
    signedOld.Text("Old program 4.0");
    signedOld.Text("");
    signedOld.Text("pix");
    const qint64 block2 = signedOld.Pos();
    // Copies the first four bytes of a 64-bit number, which are its low half on a little-endian
    // machine.
    signedOld.Data().replace(0, 4, QByteArray(reinterpret_cast<const char *>(&block2), 4));
    // The length of block 2 stays 0: reading the values, unlike skipping them, gets by without it.
    signedOld.Int(0);
    signedOld.Int(120);
    signedOld.Int(120);
    signedOld.Text("Caf\u00e9 report");
    for (quint8 flag : {1, 0, 1})
        signedOld.Byte(flag);
    signedOld.Int(0);
    signedOld.Int(1);
    for (float mm : {10.f, 10.f, 15.f, 15.f, 0.f})
        signedOld.Single(mm);
    for (const char *text : {"Office printer", "Doc"})
        signedOld.Text(text);
    signedOld.Byte(0);
    for (const char *text : {"Ann", "Bob", "Letter", "Auto"})
        signedOld.Text(text);
    signedOld.Int(1);
    for (const char *text : {"1.2.0.0", " ", " ", " "})
        signedOld.Text(text);
    signedOld.Int(2);
    signedOld.Int(0);
    signedOld.Int(0);
    signedOld.Bytes(QByteArray(3, '\0'));
    // The unscrambling function makes the scrambled bytes, so the test relies on scrambling being
    // its own inverse. The bytes go out raw behind their count, not through Text.
    const QByteArray scrambled = UnscramblePasswordAnsi("tiger\xe4");
    signedOld.Int(qint32(scrambled.size()));
    signedOld.Bytes(scrambled);

    QBuffer eightBit(&signedOld.Data());
    eightBit.open(QIODevice::ReadOnly);
    TWZReport fromEightBit;
    fromEightBit.HeaderFromStream(eightBit, false);
    ASSERT_TRUE(fromEightBit.Static());
    EXPECT_EQ(fromEightBit.ReportOptions()->Description(), "Caf\u00e9 report");
    EXPECT_EQ(fromEightBit.ReportOptions()->EngineVersion(), "4.0.1.4");
    EXPECT_EQ(fromEightBit.ReportOptions()->PrinterCopies(), 2);
    EXPECT_EQ(fromEightBit.PageOptions()->ScreenPixelsPerInchY(), 120);
    EXPECT_EQ(fromEightBit.PageOptions()->PaperSizeName(), "Letter");
    EXPECT_TRUE(fromEightBit.CheckStaticPassword("tiger\u00e4"));
    // The password without its last letter must fail, which shows that the letter outside ASCII is
    // read and compared.
    EXPECT_FALSE(fromEightBit.CheckStaticPassword("tiger"));

    // No signature; wide texts; the engine version inside block 2, before
    // 3.0.3.5, so the password follows the duplex mode; a scrambled password.
    OldHeaderWriter unsigned3(false);
    unsigned3.Int(0);
    // Without a signature and version code the single follows the position of block 2 at once.
    unsigned3.Single(40000.f);
    unsigned3.Text("Old program 3.0");
    unsigned3.Text("Office printer");
    unsigned3.Text("pix");
    const qint64 block2Old = unsigned3.Pos();
    unsigned3.Data().replace(0, 4, QByteArray(reinterpret_cast<const char *>(&block2Old), 4));
    unsigned3.Int(0);
    unsigned3.Int(96);
    unsigned3.Int(96);
    unsigned3.Text("Three");
    for (quint8 flag : {0, 1, 0})
        unsigned3.Byte(flag);
    unsigned3.Int(0);
    unsigned3.Int(3);
    for (float mm : {5.f, 5.f, 5.f, 5.f, 2.f})
        unsigned3.Single(mm);
    for (const char *text : {"", "Doc3"})
        unsigned3.Text(text);
    unsigned3.Byte(1);
    // The engine version is a text here, the third of the five, where the signed layout has a
    // number right behind the signature.
    for (const char *text : {"Cy", "Di", "3.0.2.0", "A4", ""})
        unsigned3.Text(text);
    // The duplex mode, read back as dpmHorz; the password comes directly after it.
    unsigned3.Int(2);
    unsigned3.Text(ScramblePassword("lion"));

    QBuffer wide(&unsigned3.Data());
    wide.open(QIODevice::ReadOnly);
    TWZReport fromOld;
    fromOld.HeaderFromStream(wide, false);
    ASSERT_TRUE(fromOld.Static());
    EXPECT_EQ(fromOld.ReportOptions()->EngineVersion(), "3.0.2.0");
    EXPECT_EQ(fromOld.ReportOptions()->Description(), "Three");
    EXPECT_EQ(fromOld.ReportOptions()->DuplexMode(), dpmHorz);
    EXPECT_EQ(fromOld.PageOptions()->ColumnCount(), 3);
    EXPECT_TRUE(fromOld.CheckStaticPassword("lion"));
    EXPECT_FALSE(fromOld.CheckStaticPassword("Lion"));
}

TEST_F(PreparedReportTest, SavedReportsMoveTheirPositionsWithTheHeader)
{
    writePages();
    const QByteArray before = stream.data();
    const StreamIndex old = indexOf(before);
    // An odd position, to see that saving puts the stream back where it found it.
    stream.seek(7);
    report.SetStaticPassword("Open sesame");
    const QString file = dir.filePath("sales.stt");
    report.SaveStaticReport(file);
    EXPECT_EQ(stream.pos(), 7);
    // One file and no other: nothing that saving may have used on the way is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"sales.stt"});

    const QByteArray saved = readFile(file);
    const qint32 block2 = intAt(saved, 0);
    // How far the pages move: the end of the new header less the end of the old one. It is above 0
    // because the password makes the header longer.
    const qint64 delta = block2 + intAt(saved, block2) - headerEnd();
    EXPECT_GT(delta, 0);
    // The page records themselves are copied as they are.
    const qint64 pageBytes = qint64(before.size()) - 4 - 12 - 4 - 6 * 31 - headerEnd();
    EXPECT_EQ(saved.mid(headerEnd() + delta, pageBytes), before.mid(headerEnd(), pageBytes));
    const StreamIndex moved = indexOf(saved);
    ASSERT_EQ(moved.pages.size(), old.pages.size());
    ASSERT_EQ(moved.cells.size(), 6u);
    // A page that stood at 700 must be listed at 700 + delta, and the cell positions move by the
    // same amount.
    for (size_t i = 0; i < old.pages.size(); ++i)
        EXPECT_EQ(moved.pages[i], old.pages[i] + delta);
    for (size_t i = 0; i < old.cells.size(); ++i) {
        EXPECT_EQ(moved.cells[i], old.cells[i] + delta);
        // Each still points at its object's kind code.
        EXPECT_EQ(intAt(saved, moved.cells[i]), i % 2 ? 207 : 106);
    }
    // The password is held as a one-way verifier only.
    for (const QString &form : {QString("Open sesame"), ScramblePassword("Open sesame")}) {
        // Both the plain and the scrambled password are looked for, as 8-bit text here and as
        // UTF-16 in the next check.
        EXPECT_FALSE(saved.contains(form.toUtf8()));
        EXPECT_FALSE(saved.contains(QByteArray(reinterpret_cast<const char *>(form.utf16()), form.size() * 2)));
    }

    TWZReport opened;
    opened.HeaderFromFile(file);
    EXPECT_TRUE(opened.Static());
    EXPECT_EQ(opened.TemplateFileName(), file);
    EXPECT_FALSE(opened.Modified());
    EXPECT_TRUE(opened.CheckStaticPassword("Open sesame"));
    EXPECT_FALSE(opened.CheckStaticPassword("open sesame"));

    // Saved again from the opened file, the verifier stays as it was.
    QFile pages(file);
    ASSERT_TRUE(pages.open(QIODevice::ReadOnly));
    // Reading the header from the file does not give the report its pages to save, so the open
    // file is set as their source.
    opened.SetExternalStream(&pages);
    const QString again = dir.filePath("again.stt");
    opened.SaveStaticReport(again);
    EXPECT_EQ(readFile(again).mid(0, 4), saved.mid(0, 4));
    // Block 2 starts at the same place and is the same after its length field, down to the end of
    // the file. A verifier made anew would differ here.
    EXPECT_EQ(readFile(again).mid(intAt(saved, 0) + 4), saved.mid(intAt(saved, 0) + 4));
    // The file object is declared after the report and destroyed before it, so the report must let
    // go of it first.
    opened.SetExternalStream(nullptr);

    // A damaged stream leaves the file that was there.
    QByteArray broken = before;
    broken.chop(4);
    // A table size of 65535 in place of 12; it is not even a multiple of the four bytes of an
    // entry.
    broken.append(QByteArray::fromHex("ffff0000"));
    QBuffer brokenStream(&broken);
    brokenStream.open(QIODevice::ReadOnly);
    report.SetStream(&brokenStream);
    EXPECT_EQ(errorOf([&] { report.SaveStaticReport(file); }), invalid);
    EXPECT_EQ(readFile(file), saved);
    // The fixture's report outlives brokenStream and must not keep pointing at it.
    report.SetStream(&stream);
}

TEST_F(PreparedReportTest, ReportOptionsComeFromEveryKindOfSource)
{
    writePages();
    // The extension in capitals must lead to the same reading as in small letters.
    const QString prepared = dir.filePath("one.STT");
    report.SaveStaticReport(prepared);
    report.DataOptions()->SetDatasetText("select * from sales");
    const QString templ = dir.filePath("one.dtt");
    report.SaveToFile(templ);

    QFile preparedFile(prepared);
    ASSERT_TRUE(preparedFile.open(QIODevice::ReadOnly));
    QFile templateFile(templ);
    ASSERT_TRUE(templateFile.open(QIODevice::ReadOnly));
    // Each entry sets exactly one of file, stream and source and leaves the other two empty.
    struct Source {
        const char *name;
        QString file;
        QIODevice *stream;
        TWZReport *source;
        const char *dataset;
    };
    const Source sources[] = {
        {"prepared file", prepared, nullptr, nullptr, ""},
        {"template file", templ, nullptr, nullptr, "select * from sales"},
        {"prepared stream", {}, &preparedFile, nullptr, ""},
        {"template stream", {}, &templateFile, nullptr, "select * from sales"},
        {"report", {}, nullptr, &report, "select * from sales"},
    };
    for (const Source &s : sources) {
        SCOPED_TRACE(s.name);
        TWZReport target;
        // A value that must not survive: templates and reports replace it, and a prepared report,
        // which brings no dataset text, empties it.
        target.DataOptions()->SetDatasetText("before");
        ReadReportOptions(s.source, s.file, s.stream, target.DataOptions(), target.ReportOptions());
        EXPECT_EQ(target.ReportOptions()->Description(), "Monthly sales");
        EXPECT_EQ(target.ReportOptions()->Author(), "Ann");
        EXPECT_EQ(target.DataOptions()->DatasetText(), s.dataset);
    }
}

TEST_F(PreparedReportTest, DamagedPreparedReportsFailCleanly)
{
    writePages();
    report.SetStaticPassword("pw");
    QBuffer withPassword;
    withPassword.open(QIODevice::ReadWrite);
    report.HeaderToStream(withPassword);
    // The same pages behind a longer header, so that changed bytes can also fall on a verifier.
    withPassword.write(stream.data().mid(headerEnd()));
    const QByteArray fixtures[] = {stream.data(), withPassword.data()};
    // The fixed seed gives the same 2000 streams in each run, so a failure can be repeated.
    QRandomGenerator random(4105);
    for (int i = 0; i < 2000; ++i) {
        QByteArray bytes = mutated(fixtures[i % 2], random, 6);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        TWZReport damaged;
        // Both outcomes are accepted, an error or a header read in spite of the damage; the test
        // is that the call comes back in an orderly way. Every third round skips the header
        // instead of reading its values.
        errorOf([&] { damaged.HeaderFromStream(buffer, i % 3 == 0); });
        TwzReportCellPositions cells;
        // Tries five places near the end. With three pages the fourth of them, 16 bytes before the
        // end, is where the page table starts and the cell positions stop.
        buffer.seek(bytes.size() - 4 - (i % 5) * 4);
        errorOf([&] { cells.LoadFromStream(buffer); });
        // Saving writes a file, so only 40 of the 2000 rounds do it. The buffer is declared before
        // the report and outlives it.
        if (i % 50 == 0) {
            damaged.SetStream(&buffer);
            errorOf([&] { damaged.SaveStaticReport(dir.filePath("damaged.stt")); });
        }
    }
}

namespace {

// Page records written field by field, so that any field can hold what no
// formatting run writes.
class RawRecords {
public:
    RawRecords() { m_buffer.open(QIODevice::WriteOnly); }
    // The writers return the object itself, so the fields of a record can be written as one chain
    // in stream order.
    RawRecords &Int(qint32 v)
    {
        TBinaryWriter(m_buffer).WriteInt32(v);
        return *this;
    }
    RawRecords &Byte(quint8 v)
    {
        TBinaryWriter(m_buffer).WriteUInt8(v);
        return *this;
    }
    RawRecords &Text(const QString &s)
    {
        TBinaryWriter(m_buffer).WriteWideString(s);
        return *this;
    }
    RawRecords &Bytes(const QByteArray &b)
    {
        m_buffer.write(b);
        return *this;
    }
    // Kind, visibility, the box's edges and the frame fields of a band,
    // label or picture.
    RawRecords &Box(qint32 kind, qint32 left, qint32 right, qint32 top, qint32 bottom, qint32 frame = 0,
                    qint32 penStyle = 0, qint32 penWidth = 1)
    {
        // The edges go out as left, right, top, bottom, not as corner and size, so a record can
        // claim a width that no int holds.
        return Int(kind)
            .Byte(1)
            .Int(left)
            .Int(right)
            .Int(top)
            .Int(bottom)
            .Int(frame)
            .Int(penStyle)
            .Int(penWidth)
            .Int(0)
            .Text("")
            .Int(clNone)
            .Int(clBlack);
    }
    RawRecords &Label(qint32 left, qint32 top, qint32 size, qint32 angle, qint32 indent, bool wrap = false)
    {
        // A label is 120 wide and 20 high; only its place, font size, angle, indent and wrapping
        // can be chosen.
        return Box(101, left, left + 120, top, top + 20)
            .Text("Total")
            .Int(size)
            .Int(0)
            .Int(1)
            .Text("Arial")
            .Int(angle)
            .Int(indent)
            .Int(0)
            .Int(0)
            .Byte(wrap ? 1 : 0)
            .Int(clBlack);
    }
    // A picture whose BMP header claims width x height pixels of 24 bits
    // and brings `pixelBytes` bytes.
    RawRecords &Picture(qint32 width, qint32 height, int pixelBytes)
    {
        Box(104, 10, 110, 10, 110).Byte(0).Byte(0).Byte(0).Byte(0).Int(1).Int(0);
        // 54 is the 14 bytes of the BMP file header and the 40 of the info header, and therefore
        // also the offset of the pixels written below.
        const quint32 length = 54 + quint32(pixelBytes);
        Bytes("BM").Int(qint32(length)).Int(0).Int(54);
        Int(40).Int(width).Int(height);
        TBinaryWriter(m_buffer).WriteUInt16(1);
        TBinaryWriter(m_buffer).WriteUInt16(24);
        Int(0).Int(pixelBytes).Int(2835).Int(2835).Int(0).Int(0);
        // BMP rows are padded to four bytes: a picture of 2 x 2 needs 2 x 8 = 16 bytes. One of 100
        // x 100 needs 30,000, so 3000 bring ten rows.
        return Bytes(QByteArray(pixelBytes, '\x40'));
    }
    RawRecords &Shape(qint32 left, qint32 right, qint32 top, qint32 bottom, qint32 penWidth, qint32 shape)
    {
        // A shape does not share the frame fields written by Box, so its record is spelled out.
        return Int(106)
            .Byte(1)
            .Int(left)
            .Int(right)
            .Int(top)
            .Int(bottom)
            .Int(0)
            .Int(penWidth)
            .Int(0)
            .Int(0)
            .Int(shape)
            .Int(0)
            .Text("")
            .Int(clWhite)
            .Int(clBlack);
    }
    // A reference into the buffer. The cases below copy the bytes while the temporary RawRecords
    // still exists.
    const QByteArray &Data() const { return m_buffer.data(); }

private:
    QBuffer m_buffer;
};

// A prepared report of one page holding the records: the header, the page,
// no cell positions and the page table.
QByteArray preparedReportOf(TWZReport &report, const QByteArray &records)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    report.HeaderToStream(out);
    // The page starts where the header ends; this position is the table's only entry.
    const qint32 page = qint32(out.pos());
    TBinaryWriter w(out);
    // The length covers the page number, four bytes, and the records.
    w.WriteInt32(qint32(4 + records.size()));
    w.WriteInt32(1);
    out.write(records);
    // The size of the cell positions: none, so the table follows at once.
    w.WriteInt32(0);
    w.WriteInt32(page);
    w.WriteInt32(4);
    return out.data();
}

} // namespace

TEST_F(PreparedReportTest, PageRecordValuesAreCheckedWhereTheyAreRead)
{
    // The box from -big + 1 to big - 1 is 2,147,483,646 wide, one less than the largest int, so
    // its width can still be calculated and is refused for its size alone.
    const qint32 big = 1 << 30;
    const qint32 most = std::numeric_limits<qint32>::max();
    const qint32 least = std::numeric_limits<qint32>::min();
    struct Case {
        const char *name;
        QByteArray records;
        bool refused;
    };
    Case cases[] = {
        // Sizes no formatting writes: refused.
        {"edge beyond any page", RawRecords().Box(4, least, 100, 0, 100).Data(), true},
        {"box wider than any object", RawRecords().Box(4, -big + 1, big - 1, 0, 10).Data(), true},
        {"label turned by 400 degrees", RawRecords().Label(10, 10, 10, 400, 2).Data(), true},
        {"label turned by a negative angle", RawRecords().Label(10, 10, 10, least, 2).Data(), true},
        {"picture claiming 60,000 x 60,000 pixels", RawRecords().Picture(60000, 60000, 16).Data(), true},
        {"picture claiming more rows than it brings", RawRecords().Picture(100, 100, 3000).Data(), true},
        // Sizes taken up to what a page can show: drawn.
        {"frame of pen width 2^30", RawRecords().Box(4, 100, 300, 100, 160, 15, 0, big).Data(), false},
        {"dashed left frame of pen width 2^30", RawRecords().Box(4, -(1 << 29), 300, 200, 260, 1, 1, big).Data(),
         false},
        {"label indented by the largest int", RawRecords().Label(10, 300, 10, 0, most).Data(), false},
        {"label indented by the smallest int", RawRecords().Label(10, 300, 10, 90, least, true).Data(), false},
        {"label of the largest font size", RawRecords().Label(10, 300, most, 0, 2).Data(), false},
        {"shape of the largest pen width", RawRecords().Shape(10, 110, 400, 450, most, 2).Data(), false},
        {"line far longer than the page", RawRecords().Shape(-(1 << 28), 1 << 28, 500, 500, 1, 3).Data(), false},
        {"picture of its own size", RawRecords().Picture(2, 2, 16).Data(), false},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath("crafted.stt");
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(preparedReportOf(report, c.records));
        out.close();
        TWZReport opened;
        opened.HeaderFromFile(file);
        // The header is intact, so opening succeeds; a bad record shows only when the page is
        // drawn or its positions are read.
        ASSERT_TRUE(opened.Static());
        TPreviewImage image;
        const QString drawing = errorOf([&] { opened.FormatPages(100, &image, nullptr, nullptr, nullptr); });
        TwzReportCellPositions boxes;
        // Cell positions are read by a call of their own, which must judge each record as drawing
        // does.
        const QString reading = errorOf([&] { opened.ReadCellPositions(1, QStringList(), boxes); });
        EXPECT_EQ(drawing, c.refused ? invalid : QString());
        EXPECT_EQ(reading, c.refused ? invalid : QString());
        if (QString(c.name) == "frame of pen width 2^30") {
            // The frame fills the box, as wide a pen as it can hold.
            EXPECT_EQ(image.Picture().pixel(200, 110) & 0xFFFFFF, 0u);
            // One pixel left of the box, which starts at 100, stays white: the frame does not
            // spill over the edge.
            EXPECT_EQ(image.Picture().pixel(99, 130) & 0xFFFFFF, 0xFFFFFFu);
        }
        opened.UnloadPreview();
    }
}

TEST_F(PreparedReportTest, AHandMadeReportOfAFewHundredBytesIsRefusedAtOnce)
{
    // A frame of pen width 2^30 around a page-wide band, and a picture that
    // claims 60,000 x 60,000 pixels.
    RawRecords records;
    records.Box(4, 0, 794, 0, 1123, 15, 0, 1 << 30).Picture(60000, 60000, 0);
    // A report without the fixture's options, which keeps the header short enough for the size
    // checked below.
    TWZReport plain;
    const QByteArray bytes = preparedReportOf(plain, records.Data());
    EXPECT_LT(bytes.size(), 512);
    const QString file = dir.filePath("small.stt");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    TWZReport opened;
    opened.HeaderFromFile(file);
    TPreviewImage image;
    // The picture brings no pixel bytes at all, although 60,000 x 60,000 pixels of three bytes
    // would be 10.8 billion.
    EXPECT_EQ(errorOf([&] { opened.FormatPages(100, &image, nullptr, nullptr, nullptr); }), invalid);
    opened.UnloadPreview();
}

TEST_F(PreparedReportTest, APasswordThatLooksLikeAVerifierIsStillAPassword)
{
    TWZReport other;
    other.SetStaticPassword("other");
    QBuffer otherHeader;
    otherHeader.open(QIODevice::ReadWrite);
    other.HeaderToStream(otherHeader);
    // Writing the header has replaced the plain password in the report by its verifier, which is
    // read here.
    const QString verifierOfOther = other.StaticPassword();
    ASSERT_TRUE(verifierOfOther.startsWith("$argon2"));

    // The first text only begins like a verifier, the second is a real one that belongs to the
    // password "other".
    for (const QString &password : {QString("$argon2id$v=19$not-a-verifier"), verifierOfOther}) {
        SCOPED_TRACE(password.toStdString());
        report.SetStaticPassword(password);
        QBuffer header;
        header.open(QIODevice::ReadWrite);
        report.HeaderToStream(header);
        // Even the real verifier is treated as typed text and turned into a verifier of its own.
        EXPECT_NE(report.StaticPassword(), password);

        TWZReport back;
        back.HeaderFromStream(header, false);
        ASSERT_TRUE(back.Static());
        EXPECT_TRUE(back.CheckStaticPassword(password));
        // This would pass if the typed verifier had been stored as it was, since it was made from
        // "other".
        EXPECT_FALSE(back.CheckStaticPassword("other"));
        EXPECT_FALSE(back.CheckStaticPassword(""));

        // The options dialog hands back the verifier it was shown: kept.
        const QString held = back.StaticPassword();
        back.SetStaticPassword(held);
        QBuffer again;
        again.open(QIODevice::ReadWrite);
        back.HeaderToStream(again);
        // A second round of hashing would lock the user out: the password would then be the
        // verifier text. The third report shows that the old password still opens it.
        EXPECT_EQ(back.StaticPassword(), held);
        TWZReport third;
        third.HeaderFromStream(again, false);
        EXPECT_TRUE(third.CheckStaticPassword(password));
    }
}

TEST_F(PreparedReportTest, AVerifierAskingForDaysOfWorkIsRefusedBeforeAnyCheck)
{
    // A small prepared report with a password, its verifier's cost raised
    // to fifty million passes: the verifier is stored as a count of UTF-16
    // units and the text, and the count is mended to the new text.
    TWZReport plain;
    plain.SetStaticPassword("Open sesame");
    QByteArray bytes = preparedReportOf(plain, RawRecords().Data());
    const QString tag = QStringLiteral("$argon2id$");
    const qint64 at = bytes.indexOf(QByteArray(reinterpret_cast<const char *>(tag.utf16()), tag.size() * 2));
    // The count stands in the four bytes before the text, so there must be room for it.
    ASSERT_GT(at, 4);
    const qint32 count = intAt(bytes, at - 4);
    const QString verifier = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + at), count);
    const QString crafted = QString(verifier).replace(QRegularExpression("t=\\d+"), "t=50000000");
    // Makes sure that the pattern was found; otherwise an unchanged verifier would be tried.
    ASSERT_NE(crafted, verifier);
    QByteArray text(4, '\0');
    qToLittleEndian(qint32(crafted.size()), text.data());
    text.append(reinterpret_cast<const char *>(crafted.utf16()), crafted.size() * 2);
    // Replaces the old count and text together: 4 bytes and two for each of the old UTF-16 units.
    // The new text may be longer.
    bytes.replace(at - 4, 4 + count * 2, text);
    EXPECT_LT(bytes.size(), 600);
    const QString file = dir.filePath("crafted.stt");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();

    // Opened, it is refused as it is read: no password question, no check.
    TWZReport opened;
    // The error comes from reading the header itself; CheckStaticPassword is not called in this
    // test.
    const QString error = errorOf([&] { opened.HeaderFromFile(file); });
    EXPECT_TRUE(error.contains("asks for more work")) << error.toStdString();
}
