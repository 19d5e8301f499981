/*
 * Runs TWZExport2HTML over small in-memory tables and compares the pages it writes with literal
 * HTML. The HtmlExport tests get their pages in memory, chiefly through run(), and build expected
 * documents from kHead, kHeaderRow and kEnd. The HtmlExportInterop tests write into temporary
 * folders, because they look at what lies around a page: picture folders, appended documents and
 * an index page, with xmllint as a second reader in places. A file export sets options and dataset
 * first, then calls CheckMappings, then ExportToFile, and reads ExportResult last. Separate
 * exports use new exporters, so settings do not leak between checks.
 */
#include "ExportTestSupport.h"

#include "tests/support/TestSupport.h"

#include "platform/graphics/Picture.h"
#include "wzcommon/dataexport/wzExportHTML.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// A is a number and B a text of up to 20 characters, so one table shows both default alignments:
// right for A, none written for B. An empty list still yields both fields, which is how a page
// with a header and no records is made.
std::unique_ptr<TMemDataSet> ab(const QList<QVariantList> &rows)
{
    return memTable({{QStringLiteral("A"), ftInteger}, {QStringLiteral("B"), ftString, 20}}, rows);
}

// Latin-1 maps byte n to character n, so comparing these strings compares the exact bytes, line
// ends included. A page written in UTF-8 would show its multi-byte characters split, so that case
// is checked on the result of exportToBytes itself.
QString run(TWZExport2HTML &e, TDataSet &ds)
{
    return QString::fromLatin1(exportToBytes(e, ds));
}

// The page start under default settings: CRLF line ends, 2px padding and a white body. It has no
// title or meta line, because those appear once a title or an encoding is set.
const QString kHead = QStringLiteral("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<style>\r\nth, td {padding: 2px;}\r\n"
                                     "</style>\r\n</head>\r\n<body style=\"background-color:#FFFFFF;\">\r\n");
// Column widths stand in the header cells, and the record rows below carry none. Both columns of
// ab() get 88px when no grid supplies a width.
const QString kHeaderRow = QStringLiteral("<tr style=\"background-color:#D6D6D6;\">\r\n"
                                          "  <td style=\"width:88px\">A</td>\r\n"
                                          "  <td style=\"width:88px\">B</td>\r\n</tr>\r\n");
const QString kEnd = QStringLiteral("</table>\r\n</body>\r\n</html>\r\n");

// xmllint's complaints about an HTML file; empty when it parses cleanly.
QString htmlProblems(const QString &path)
{
    const ProgramRun r = runWithTimeLimit(QStringLiteral("xmllint"), {QStringLiteral("--html"), QStringLiteral("--noout"), path},
                                          60000);
    // A run that did not succeed must return text too; otherwise an xmllint that could not be
    // started would look like a page without problems to callers that compare with an empty
    // string.
    if (!r.succeeded())
        return QStringLiteral("xmllint failed: ") + QString::fromUtf8(r.err);
    // Even a successful run can leave warnings on the error stream, so the text is handed back
    // instead of being judged by the exit state.
    return QString::fromUtf8(r.err);
}

// A QImage made from a size alone has undefined pixels until fill() sets them. The tests tell
// pictures apart by their width, so one colour is enough.
QImage redImage(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

} // namespace

TEST(HtmlExport, DocumentLayout)
{
    // Without records the header row is still written, so the expected page is just the fixed
    // parts joined together.
    auto empty = ab({});
    TWZExport2HTML e;
    EXPECT_EQ(e.GetDescription(), QStringLiteral("HTML"));
    EXPECT_EQ(run(e, *empty), kHead + QStringLiteral("<table>\r\n") + kHeaderRow + kEnd);

    // Record 2 has a null in B, which must come out as a non-breaking space entity and not as an
    // empty cell. The numbers are right-aligned through a style, while the text cells have no
    // style attribute.
    auto two = ab({{1, QStringLiteral("x")}, {2, QVariant()}});
    TWZExport2HTML rows;
    EXPECT_EQ(run(rows, *two), kHead + QStringLiteral("<table>\r\n") + kHeaderRow
                                   + QStringLiteral("<tr>\r\n<td style=\"text-align:right;\">1</td>\r\n<td>x</td>\r\n</tr>\r\n"
                                                    "<tr>\r\n<td style=\"text-align:right;\">2</td>\r\n<td>&nbsp;</td>\r\n"
                                                    "</tr>\r\n")
                                   + kEnd);

    // Title, table title and id are text, never markup; the encoding
    // declared is the one written.
    TWZExport2HTML titled;
    titled.SetTitle(QStringLiteral("<script>alert(1)</script>"));
    titled.SetTableTitle(QStringLiteral("Sales & <Costs>"));
    // A raw quote would close the id attribute early, so it has to arrive as an entity inside the
    // table tag.
    titled.SetTableId(QStringLiteral("t\"1"));
    // Setting an encoding is what brings the meta line into the head, and the name ANSI is
    // declared there as windows-1252.
    titled.SetEncoding(QStringLiteral("ANSI"));
    // The medium border adds one style rule of 2px for the table and its cells together; the
    // individual cells get no border of their own.
    titled.SetCellBorderType(cbtMedium);
    const QString out = run(titled, *empty);
    EXPECT_TRUE(out.contains(QStringLiteral("<meta charset=\"windows-1252\">\r\n"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("<title>&lt;script&gt;alert(1)&lt;/script&gt;</title>\r\n")));
    EXPECT_TRUE(out.contains(QStringLiteral("table, th, td {border: 2px solid #808080;}\r\n")));
    EXPECT_TRUE(out.contains(QStringLiteral("<h1>Sales &amp; &lt;Costs&gt;</h1>\r\n<table id=\"t&quot;1\">\r\n")));
    TWZExport2HTML utf8;
    utf8.SetEncoding(QStringLiteral("UTF-8"));
    // The three bytes of the UTF-8 byte order mark must come before the doctype. The last hex
    // escape ends at the angle bracket because that is not a hex digit; a letter from a to f in
    // its place would be read as part of the escape.
    EXPECT_TRUE(exportToBytes(utf8, *empty).startsWith("\xEF\xBB\xBF<!DOCTYPE html>\r\n<html>\r\n<head>\r\n"
                                                        "<meta charset=\"utf-8\">"));
}

TEST(HtmlExport, CellText)
{
    // One call of FormatCellText. A null font, clNone, size 0 and an empty style set mean that
    // nothing is asked for, and the result then has no tag for it.
    struct Case {
        const char *name;
        QString text;
        QString font;
        TColor color;
        // In points. Sizes 8 and 14 are written as a font-size, while 0 and 10 leave it out.
        int size;
        TFontStyles styles;
        QString expected;
    };
    // The first row fixes the line break rule: CR LF gives one break, a lone LF gives one, and a
    // lone CR stays as it is. The style rows fix the nesting, with bold outermost, then italic,
    // underline and strike-out, and the span innermost. A font name with spaces is put in single
    // quotes, because the style attribute itself uses double quotes.
    const Case cases[] = {
        {"escaped", QStringLiteral("a<b & \"c\"\r\nd\ne\rf"), {}, clNone, 0, {},
         QStringLiteral("a&lt;b &amp; &quot;c&quot;<br>d<br>e\rf")},
        {"empty", QString(), {}, clNone, 0, {}, QStringLiteral("&nbsp;")},
        {"bold red 14pt", QStringLiteral("x"), QStringLiteral("Times New Roman"), clRed, 14, {fsBold},
         QStringLiteral("<b><span style=\"color: #FF0000; font-size: 14pt; font-family: 'Times New Roman';\">x</span></b>")},
        {"10pt has no size", QStringLiteral("x"), QStringLiteral("Arial"), clNone, 10, {},
         QStringLiteral("<span style=\"font-family: Arial;\">x</span>")},
        {"all styles", QStringLiteral("x"), {}, clNone, 0, {fsBold, fsItalic, fsUnderline, fsStrikeOut},
         QStringLiteral("<b><i><u><s>x</s></u></i></b>")},
        {"small blue", QStringLiteral("x"), {}, clBlue, 8, {},
         QStringLiteral("<span style=\"color: #0000FF; font-size: 8pt;\">x</span>")},
    };
    // Streaming the name matters here: the loop has one EXPECT for all rows, so without it a
    // failure would not say which row it came from.
    for (const Case &c : cases)
        EXPECT_EQ(TWZExport2HTML::FormatCellText(c.text, c.font, c.color, c.size, c.styles), c.expected) << c.name;

    // The fonts an exporter is given win over the cells' own.
    auto ds = ab({{1, QStringLiteral("x")}});
    TWZExport2HTML fonts;
    // The parts are name, size, style and colour, separated by semicolons. The row cell below
    // shows all four: Courier New, 9pt, bold and green.
    fonts.SetRowsFontStr(QStringLiteral("Courier New; 9; bold; #00FF00"));
    fonts.SetColHeadersFontStr(QStringLiteral("Arial; 12; italic; #000000"));
    // A string of blanks must not clear the font set before it; the row cell is still expected in
    // Courier New.
    fonts.SetRowsFontStr(QStringLiteral("   "));
    const QString out = run(fonts, *ds);
    // The header size of 12 leaves no font-size in the expected cell, unlike the 9 of the rows.
    EXPECT_TRUE(out.contains(QStringLiteral("<td style=\"width:88px\"><i><span style=\"color: #000000; font-family: Arial;\">A</span></i></td>")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral(
        "<td><b><span style=\"color: #00FF00; font-size: 9pt; font-family: 'Courier New';\">x</span></b></td>")))
        << out.toStdString();
}

TEST(HtmlExport, RecordsSideBySideAndAlternateRows)
{
    // Seven records laid out three to a row fill two sheet rows and leave one record for a third,
    // so the last row has two record places to fill up.
    QList<QVariantList> seven;
    for (int i = 1; i <= 7; ++i)
        seven.append({i, QStringLiteral("r%1").arg(i)});
    auto ds = ab(seven);
    TWZExport2HTML e;
    e.SetDestCols(3);
    const QString out = run(e, *ds);
    // One header row and three record rows: 3 + 3 + 1 records.
    EXPECT_EQ(out.count(QStringLiteral("<tr")), 4);
    // The header repeats both columns for each of the three record places, 3 x 2 = 6 cells.
    EXPECT_EQ(out.count(QStringLiteral("  <td style=\"width:88px\">")), 6);
    // The two unused places get 2 x 2 = 4 cells so that the last row is as wide as the others.
    // They are truly empty, without the non-breaking space that stands for a null value.
    EXPECT_TRUE(out.endsWith(QStringLiteral("<td>r7</td>\r\n <td></td>\r\n <td></td>\r\n <td></td>\r\n <td></td>\r\n"
                                             "</tr>\r\n")
                             + kEnd))
        << out.toStdString();

    // Every second sheet row has the alternate colour; its cells carry no
    // background of their own even where the grid gives one.
    auto four = ab({{1, QStringLiteral("a")}, {2, QStringLiteral("b")}, {3, QStringLiteral("c")}, {4, QStringLiteral("d")}});
    // Column A has a colour of its own and B has none, so A is where a row colour and a column
    // colour meet.
    FakeGrid grid(four.get(), {{QStringLiteral("A"), QStringLiteral("Id"), true, clAqua},
                               {QStringLiteral("B"), QStringLiteral("Name")}});
    TWZExport2HTML alt;
    alt.SetDBGrid(&grid);
    alt.SetAlternateRowColor(clSilver);
    const QString rows = run(alt, *four);
    // The split leaves the page head in piece 0, the header row in piece 1 and records 1 to 4 in
    // pieces 2 to 5, which makes 6 pieces.
    const QStringList trs = rows.split(QStringLiteral("<tr"));
    // The checks below index into the list, so a wrong count has to end the test here.
    ASSERT_EQ(trs.size(), 6) << rows.toStdString();
    EXPECT_TRUE(trs[2].startsWith(QStringLiteral(">")));
    EXPECT_TRUE(trs[2].contains(QStringLiteral("background-color:#00FFFF;")));
    // Pieces 3 and 5 are records 2 and 4. Their colour stands on the row tag, and the aqua of
    // column A must be missing, since a cell background would cover the row's.
    for (int i : {3, 5}) {
        EXPECT_TRUE(trs[i].startsWith(QStringLiteral(" style=\"background-color:#C0C0C0;\">"))) << i;
        EXPECT_FALSE(trs[i].contains(QStringLiteral("<td style=\"background-color"))) << i;
        EXPECT_FALSE(trs[i].contains(QStringLiteral("00FFFF"))) << i;
    }
    // Record 3 is a plain row again, so the colour of column A returns.
    EXPECT_TRUE(trs[4].contains(QStringLiteral("background-color:#00FFFF;")));
}

TEST(HtmlExport, GridLookInHeaderAndCells)
{
    auto ds = ab({{1, QStringLiteral("x")}});
    // Column A sets font, cell alignment and title alignment but no colour; column B sets only a
    // colour. Each expected cell below therefore shows which settings reach the page and which are
    // left out of its style.
    FakeGrid grid(ds.get(), {{QStringLiteral("A"), QStringLiteral("Id"), true, clNone, taRightJustify,
                              QStringLiteral("Times New Roman"), taCenter},
                             {QStringLiteral("B"), QStringLiteral("Name"), true, clLime}});
    // A TColor keeps red in its lowest byte, so 0x336699 is blue 33, green 66, red 99 and must be
    // written in the order 996633.
    grid.FixedColor = TColor(0x00336699);
    grid.Flat = true;
    TWZExport2HTML e;
    e.SetDBGrid(&grid);
    const QString out = run(e, *ds);
    // A flat grid narrows the padding from the 2px in kHead to 1px.
    EXPECT_TRUE(out.contains(QStringLiteral("th, td {padding: 1px;}"))) << out.toStdString();
    // The title row in the grid's fixed colour; captions as targets with the
    // title fonts and alignment; widths from the columns.
    EXPECT_TRUE(out.contains(QStringLiteral("<tr style=\"background-color:#996633;\">\r\n"
                                            "  <td style=\"width:64px;text-align:center\"><span style=\"color: #0000FF; "
                                            "font-size: 9pt; font-family: 'Times New Roman';\">Id</span></td>\r\n")))
        << out.toStdString();
    // Cells with the columns' fonts, colours and alignment.
    EXPECT_TRUE(out.contains(QStringLiteral("<td style=\"text-align:right;\"><b><span style=\"color: #FF0000; "
                                            "font-family: 'Times New Roman';\">1</span></b></td>")))
        << out.toStdString();
    // Column B writes its background but no alignment, while column A with clNone does the
    // opposite.
    EXPECT_TRUE(out.contains(QStringLiteral("<td style=\"background-color:#00FF00;\"><b><span style=\"color: #FF0000; "
                                            "font-family: Arial;\">x</span></b></td>")))
        << out.toStdString();
}

TEST(HtmlExportInterop, PicturesBesideTheDocument)
{
    QTemporaryDir dir;
    // A picture, bytes that are no picture, and a null: only the first record may produce a file,
    // and the other two must not make the export fail.
    auto ds = memTable({{QStringLiteral("id"), ftInteger}, {QStringLiteral("pic"), ftBlob}},
                       {{1, TPicture(redImage(40, 20)).toData(gkPNG)}, {2, QByteArray("plain text, no picture")}, {3, QVariant()}});
    TWZExport2HTML e;
    e.SetIncludeImages(true);
    e.SetSrcDataset(ds.get());
    e.CheckMappings();
    QString name = dir.filePath(QStringLiteral("out.html"));
    e.ExportToFile(name);
    ASSERT_FALSE(e.ExportResult().Fail) << e.ExportResult().ErrorMessage.toStdString();
    // The folder takes its name from the page, out.html giving out_files, and the file number has
    // six digits.
    const QString first = dir.filePath(QStringLiteral("out_files/grwexp000001.png"));
    const TPicture saved = TPicture::loadFromFile(first);
    EXPECT_EQ(saved.kind(), gkPNG);
    // 40 is the width the picture was made with, so the file holds it unscaled.
    EXPECT_EQ(saved.width(), 40);
    const QString html = QString::fromLatin1(readFile(name));
    EXPECT_TRUE(html.contains(QStringLiteral(
        "<td style=\"text-align:center;\"><img src=\"out_files/grwexp000001.png\" width=\"40\" height=\"20\"></td>")))
        << html.toStdString();
    // Records 2 and 3 have left no file behind, not even an empty one.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("out_files"))).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(htmlProblems(name), QString());

    // A second export continuing the document numbers on and keeps the first
    // picture.
    auto more = memTable({{QStringLiteral("id"), ftInteger}, {QStringLiteral("pic"), ftBlob}},
                         {{4, TPicture(redImage(12, 10)).toData(gkPNG)}});
    // This is a new exporter, so it cannot know from its own state that picture 1 exists; yet its
    // first picture must become number 2.
    TWZExport2HTML next;
    next.SetIncludeImages(true);
    next.SetExportMode(emAppend);
    next.SetSrcDataset(more.get());
    next.CheckMappings();
    next.ExportToFile(name);
    ASSERT_FALSE(next.ExportResult().Fail) << next.ExportResult().ErrorMessage.toStdString();
    // The widths 40 and 12 show which picture is in which file. Had the numbering restarted at 1,
    // this file would now be 12 wide.
    EXPECT_EQ(TPicture::loadFromFile(first).width(), 40);
    EXPECT_EQ(TPicture::loadFromFile(dir.filePath(QStringLiteral("out_files/grwexp000002.png"))).width(), 12);
    EXPECT_TRUE(QString::fromLatin1(readFile(name)).contains(QStringLiteral("grwexp000002.png\" width=\"12\" height=\"10\"")));
    EXPECT_EQ(htmlProblems(name), QString());

    // Each target format writes its own kind of file.
    const struct {
        TTargetImageFormat format;
        const char *extension;
        TGraphicKind kind;
    } formats[] = {{tifBitmap, "bmp", gkBitmap}, {tifJPEG, "jpg", gkJPEG}, {tifGIF, "gif", gkGIF}, {tifPNG, "png", gkPNG}};
    // Each page has its own name and so its own picture folder, which is why the number starts at
    // 000001 every time. The source is a PNG in all four runs, so three of them have to convert
    // it.
    for (const auto &f : formats) {
        TWZExport2HTML one;
        one.SetIncludeImages(true);
        one.SetTargetImageFormat(f.format);
        one.SetSrcDataset(ds.get());
        one.CheckMappings();
        QString target = dir.filePath(QStringLiteral("fmt_%1.html").arg(QLatin1String(f.extension)));
        one.ExportToFile(target);
        // arg() replaces every occurrence of the same marker, so one call fills both the folder
        // name and the extension, as in fmt_gif_files and .gif.
        const QString picture = dir.filePath(QStringLiteral("fmt_%1_files/grwexp000001.%1").arg(QLatin1String(f.extension)));
        EXPECT_EQ(TPicture::loadFromFile(picture).kind(), f.kind) << f.extension;
    }
}

// The pictures of a page follow it: a run cancelled at record 3 leaves the
// output folder exactly as it was, whether the picture folders are still to
// be made or hold the pictures of an earlier run, and a run that ends
// writes every picture. The data export's own folder, a template's folder
// of two levels and the template's own pictures all go this way.
TEST(HtmlExportInterop, PicturesFollowTheDocument)
{
    // Every name below the folder, hidden ones too, with its bytes.
    const auto snapshot = [](const QString &folder) {
        QStringList entries;
        // Hidden and system entries are included so that a leftover work file under a dotted name
        // cannot escape the comparison.
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString name = QDir(folder).relativeFilePath(path);
            // Folders get a slash and files their content in hex. An empty folder left by a
            // cancelled run therefore shows up, as does a file whose bytes changed under the same
            // name.
            entries << (it.fileInfo().isDir() ? QString(name + "/")
                                              : QString(name + "=" + QString::fromLatin1(readFile(path).toHex())));
        }
        // The iterator promises no order, so two equal folders could otherwise give different
        // lists.
        entries.sort();
        return entries;
    };
    // Five records, the picture of each as wide as the width given plus
    // its number.
    const auto pictures = [](int width) {
        // With width 20 the pictures are 21 to 25 wide, with 40 they are 41 to 45. No width occurs
        // twice, so a file shows both its record and its run.
        QList<QVariantList> rows;
        for (int i = 1; i <= 5; ++i)
            rows.append({i, TPicture(redImage(width + i, 10)).toData(gkPNG)});
        return memTable({{QStringLiteral("id"), ftInteger}, {QStringLiteral("pic"), ftBlob}}, rows);
    };
    struct Case {
        const char *name;
        const char *templateText; // none: the data export's own page
        const char *picture;      // the n-th record's picture below the output folder
        const char *templatePicture;
    };
    const Case cases[] = {
        {"data export", nullptr, "page_files/grwexp%1.png", nullptr},
        {"template",
         "<html><body><img src=\"images/sub/logo.png\">"
         "<!-- vez_loop_start(1, 'each_row_in_dataset', 0, 0) -->"
         "<!-- vez_make_img_tag(1, 'pic', 'png', 'img/deep', 'pic', '', '', -1, -1) -->"
         "<!-- vez_loop_end --></body></html>",
         "img/deep/pic%1.png", "images/sub/logo.png"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString output = dir.filePath(QStringLiteral("output"));
        const QString templates = dir.filePath(QStringLiteral("templates"));
        QDir().mkpath(output);
        QDir().mkpath(templates + QStringLiteral("/images/sub"));
        const QByteArray logo = TPicture(redImage(3, 3)).toData(gkPNG);
        {
            // Both files are closed when this block ends, so their bytes are on disk before an
            // exporter reads them.
            QFile f(templates + QStringLiteral("/images/sub/logo.png"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(logo);
            QFile t(templates + QStringLiteral("/page.html"));
            ASSERT_TRUE(t.open(QIODevice::WriteOnly));
            // In the data export case the file is written empty and is not passed to the exporter.
            t.write(c.templateText ? c.templateText : "");
        }
        const auto run = [&](TDataSet &ds, bool cancelAtThird) {
            TWZExport2HTML e;
            e.SetIncludeImages(true);
            // The later runs find page.html in place, so the mode has to allow replacing it.
            e.SetExportMode(emReplaceInsert);
            if (c.templateText)
                e.SetTemplate(templates + QStringLiteral("/page.html"));
            if (cancelAtThird)
                e.OnAfterWriteRow = [](TWZExport *sender) {
                    // The throw comes part-way through the five records, when pictures have
                    // already been met but the page is not finished.
                    if (sender->RowsExported() == 2)
                        throw EExportCancelled(QStringLiteral("Cancelled at record 3."));
                };
            // The same dataset serves the cancelled run and the full one, and the first leaves it
            // somewhere in the middle, so it is rewound here.
            ds.First();
            e.SetSrcDataset(&ds);
            e.CheckMappings();
            QString name = output + QStringLiteral("/page.html");
            // A cancel may reach the caller or be kept in the result; the test accepts both and
            // judges by the folder. A cancel nobody asked for fails.
            try {
                e.ExportToFile(name);
            } catch (const EExportCancelled &x) {
                EXPECT_TRUE(cancelAtThird) << x.message().toStdString();
            }
            return e.ExportResult();
        };

        // Folders still to be made, then folders holding an earlier run's
        // pictures.
        for (const int width : {20, 40}) {
            // The first round starts with an empty folder. The second finds pictures 21 to 25
            // wide, which the cancelled run must leave alone and the full run must replace with 41
            // to 45.
            SCOPED_TRACE(width);
            auto ds = pictures(width);
            const QStringList before = snapshot(output);
            run(*ds, true);
            // The lists are joined into one text so that a failure prints the differing lines.
            EXPECT_EQ(snapshot(output).join('\n').toStdString(), before.join('\n').toStdString());

            const TExportResult done = run(*ds, false);
            ASSERT_FALSE(done.Fail || done.Cancel) << done.ErrorMessage.toStdString();
            const QString page = QString::fromLatin1(readFile(output + QStringLiteral("/page.html")));
            for (int i = 1; i <= 5; ++i) {
                // Record 1 gives page_files/grwexp000001.png or img/deep/pic000001.png. The same
                // relative path is looked for on disk and in the page.
                const QString picture = QString::fromLatin1(c.picture).arg(i, 6, 10, QLatin1Char('0'));
                EXPECT_EQ(TPicture::loadFromFile(output + u'/' + picture).width(), width + i) << picture.toStdString();
                EXPECT_TRUE(page.contains(picture)) << picture.toStdString();
            }
            // The template's own picture is compared byte by byte, as it is to be copied and not
            // encoded again.
            if (c.templatePicture)
                EXPECT_EQ(readFile(output + u'/' + QLatin1String(c.templatePicture)), logo);
            // Nothing of the run's work files and folders is left behind.
            for (const QString &entry : snapshot(output))
                EXPECT_FALSE(entry.startsWith('.') || entry.contains("/.")) << entry.left(60).toStdString();
        }
    }
}

TEST(HtmlExportInterop, AppendingContinuesOrRefuses)
{
    QTemporaryDir dir;
    auto first = ab({{1, QStringLiteral("one")}});
    auto second = ab({{2, QStringLiteral("two")}});
    // Both calls for a file go through here with the append mode, so the first one also shows that
    // appending to a file that does not exist creates it.
    const auto exportTo = [](QString name, TDataSet &ds, bool asTable) {
        TWZExport2HTML e;
        e.SetExportMode(emAppend);
        e.SetAppendAsTable(asTable);
        e.SetTableTitle(QStringLiteral("Part"));
        e.SetSrcDataset(&ds);
        e.CheckMappings();
        e.ExportToFile(name);
        return e.ExportResult();
    };
    const QString rows = dir.filePath(QStringLiteral("rows.html"));
    exportTo(rows, *first, false);
    ASSERT_FALSE(exportTo(rows, *second, false).Fail);
    const QString continued = QString::fromLatin1(readFile(rows));
    // The closing lines of the first export must have been taken off and written once more after
    // the new row, leaving one table and one end.
    EXPECT_EQ(continued.count(QStringLiteral("<table>")), 1);
    EXPECT_EQ(continued.count(QStringLiteral("</html>")), 1);
    // The first row of a continuation gives its widths again.
    EXPECT_TRUE(continued.contains(
        QStringLiteral("<td>one</td>\r\n</tr>\r\n<tr>\r\n<td style=\"text-align:right;width:88px;\">2</td>")))
        << continued.toStdString();
    EXPECT_EQ(htmlProblems(rows), QString());

    const QString tables = dir.filePath(QStringLiteral("tables.html"));
    exportTo(tables, *first, true);
    ASSERT_FALSE(exportTo(tables, *second, true).Fail);
    const QString two = QString::fromLatin1(readFile(tables));
    // As separate tables the second one gets its own header row and title, but the document start
    // is not repeated. The title of a later table is an h2, where a new document uses an h1.
    EXPECT_EQ(two.count(QStringLiteral("<table>")), 2);
    EXPECT_EQ(two.count(QStringLiteral("<!DOCTYPE html>")), 1);
    EXPECT_TRUE(two.contains(QStringLiteral("</table>\r\n<h2>Part</h2>\r\n<table>\r\n<tr style"))) << two.toStdString();
    EXPECT_EQ(htmlProblems(tables), QString());

    // A document that does not end as an export does is left as it was.
    const QString foreign = dir.filePath(QStringLiteral("foreign.html"));
    // The comment after the closing html tag is what makes this document end differently from
    // kEnd.
    const QByteArray original("<html><body><p>mine</p></body></html>\n<!-- trailer -->\r\n");
    {
        QFile f(foreign);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(original);
    }
    try {
        // The refusal may come as a result or as an exception; in either case the bytes below must
        // be untouched.
        const TExportResult r = exportTo(foreign, *second, false);
        EXPECT_TRUE(r.Cancel || r.Fail);
    } catch (const EExportCancelled &x) {
        EXPECT_TRUE(x.message().contains(QStringLiteral("does not end"))) << x.message().toStdString();
    }
    EXPECT_EQ(readFile(foreign), original);
}

TEST(HtmlExportInterop, IndexPage)
{
    QTemporaryDir dir;
    auto ds = ab({{1, QStringLiteral("x")}});
    TWZExport2HTML e;
    e.SetSrcDataset(ds.get());
    e.CheckMappings();
    QString name = dir.filePath(QStringLiteral("a.html"));
    e.ExportToFile(name);
    // An in and out parameter: it goes in as the path of the page and comes back as index.html in
    // the same folder.
    QString index = name;
    // An entry is a file name, an equals sign and a caption, and both halves are escaped. The
    // empty entry adds no link, so the two expected links follow each other directly.
    ASSERT_TRUE(e.CreateIndexFile({QStringLiteral("a.html=Sales & \"Costs\""), QString(),
                                   QStringLiteral("b&c.html=<b>")},
                                  index));
    EXPECT_EQ(index, dir.filePath(QStringLiteral("index.html")));
    const QString page = QString::fromLatin1(readFile(index));
    EXPECT_TRUE(page.contains(QStringLiteral("<title>Index</title>")));
    EXPECT_TRUE(page.contains(QStringLiteral(
        "<a href=\"a.html\" target=\"_blank\">Sales &amp; &quot;Costs&quot;</a><br>\r\n"
        "<a href=\"b&amp;c.html\" target=\"_blank\">&lt;b&gt;</a><br>\r\n</body>\r\n</html>\r\n")))
        << page.toStdString();
    EXPECT_EQ(htmlProblems(index), QString());

    // An existing index is kept when the user skips it.
    e.BeforeDropTarget = [](TWZExport *, const QString &, TExportMode &, bool &skip, bool &, bool &) { skip = true; };
    const QByteArray before = readFile(index);
    // Skipping is reported as false, and the entry for z.html must not reach the file.
    EXPECT_FALSE(e.CreateIndexFile({QStringLiteral("z.html=Z")}, index));
    EXPECT_EQ(readFile(index), before);
}
