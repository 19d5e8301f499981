/*
 * Fills HTML templates whose commands are comments, and checks the resulting pages and the files
 * beside them. A test puts a template on disk, sets it with a dataset on a TWZExport2HTML, and
 * ExportToFile copies the text while replacing the commands of the current step. TemplateRun does
 * this for tests that need just one folder; the picture and disk tests keep templates and output
 * apart so they can see what crosses over. Results are compared with literal bytes or given to
 * xmllint, sqlite3 or a Python parser, which share no code with the exporter.
 */
#include "ExportTestSupport.h"

#include "tests/support/DiskFloorSupport.h"
#include "tests/support/TestSupport.h"

#include "platform/graphics/Picture.h"
#include "wzcommon/dataexport/wzExportHTML.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <csignal>
#include <sys/resource.h>

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// One temporary folder holding a template and its output, deleted together with this object. A
// second fill() in the same object meets the output of the first, so it needs an export mode that
// replaces files, or a new TemplateRun.
struct TemplateRun {
    QTemporaryDir dir;
    // Members are initialised in the order they are declared, so dir has to stay above this one.
    QString target = dir.filePath(QStringLiteral("out.html"));

    QString writeTemplate(const QByteArray &text)
    {
        const QString name = dir.filePath(QStringLiteral("template.html"));
        QFile f(name);
        // Truncating matters when the object is used twice: a shorter second template would
        // otherwise keep the tail of the first.
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
        return name;
    }
    // Fills the template into the target; the bytes written.
    QByteArray fill(TWZExport2HTML &e, const QByteArray &text)
    {
        // The caller sets the dataset and the options beforehand; fill() adds only the template.
        // Unlike the exports of plain tables, these runs do without CheckMappings.
        e.SetTemplate(writeTemplate(text));
        QString name = target;
        e.ExportToFile(name);
        // An EXPECT, because the ASSERT macros return without a value and cannot stand in a
        // function that returns one.
        EXPECT_FALSE(e.ExportResult().Fail) << e.ExportResult().ErrorMessage.toStdString();
        return readFile(target);
    }
};

// Record i holds i, the text n followed by i, and i times 1.5, so record 2 is 2, n2 and 3.0. A
// count of 0 gives a dataset with fields and no records.
std::unique_ptr<TMemDataSet> numbers(int count)
{
    QList<QVariantList> rows;
    for (int i = 1; i <= count; ++i)
        rows.append({i, QStringLiteral("n%1").arg(i), i * 1.5});
    return memTable({{QStringLiteral("id"), ftInteger},
                     {QStringLiteral("name"), ftString, 20},
                     {QStringLiteral("amount"), ftFloat}},
                    rows);
}

} // namespace

TEST(HtmlTemplateExport, CopiesAndFillsCommands)
{
    auto ds = numbers(3);
    // A template and the exact page it must give, byte for byte.
    struct Case {
        const char *name;
        QByteArray templ;
        QByteArray expected;
    };
    // Text outside commands is copied with its mixed line ends, tabs and entities. A range that
    // runs backwards gives no pass at all. An error turns the command into a comment with its
    // number and the rest of the page goes on: for the unknown loop the body appears once and its
    // end command stays in place. The image rows with a wrong type or size name a field that
    // exists, so the wrong argument is what gets reported.
    const Case cases[] = {
        {"no commands", "<html>\r\n  <body>\t<p>a &amp; b</p>\n<!-- plain comment -->\r\n</body></html>\r\n",
         "<html>\r\n  <body>\t<p>a &amp; b</p>\n<!-- plain comment -->\r\n</body></html>\r\n"},
        {"title, written as text", "<title><!-- vez_expr(doc_title()) --></title>",
         "<title>Monthly &lt;figures&gt;</title>"},
        {"for 1 to 3", "<ul><!-- vez_loop_start(1, 'for', 1, 3) --><li>x</li><!-- vez_loop_end --></ul>",
         "<ul><li>x</li><li>x</li><li>x</li></ul>"},
        {"for 3 to 1", "<ul><!-- vez_loop_start(1, 'for', 3, 1) --><li>x</li><!-- vez_loop_end --></ul>", "<ul></ul>"},
        // Bounds at the ends of the 64-bit range: the counter must not wrap.
        {"for to the largest integer",
         "<!-- vez_loop_start(1, 'for', 9223372036854775806, 9223372036854775807) -->z<!-- vez_loop_end -->", "zz"},
        {"for the largest integer alone",
         "<!-- vez_loop_start(1, 'for', 9223372036854775807, 9223372036854775807) -->z<!-- vez_loop_end -->", "z"},
        {"for from the smallest integer",
         "<!-- vez_loop_start(1, 'for', -9223372036854775808, -9223372036854775807) -->z<!-- vez_loop_end -->", "zz"},
        {"records",
         "<table><!-- vez_loop_start(1, 'each_row_in_dataset', 0, 0) --><tr><td>"
         "<!-- vez_expr(dataset_field_val(1, 'name')) --></td></tr><!-- vez_loop_end --></table>",
         "<table><tr><td>n1</td></tr><tr><td>n2</td></tr><tr><td>n3</td></tr></table>"},
        {"unknown loop", "<!-- vez_loop_start(1, 'while', 0, 0) -->x<!-- vez_loop_end -->",
         "<!--CalcErr-00016: Unknown loop type.-->x<!-- vez_loop_end -->"},
        {"unknown field", "<!-- vez_make_img_tag(1, 'nope', 'png', '', '', '', '', -1, -1) -->",
         "<!--CalcErr-00012: Unknown field 'nope'.-->"},
        {"unknown image type", "<!-- vez_make_img_tag(1, 'name', 'tiff', '', '', '', '', -1, -1) -->",
         "<!--CalcErr-00013: Unknown image type 'tiff'.-->"},
        {"bad width", "<!-- vez_make_img_tag(1, 'name', 'png', '', '', '', '', 1.5, -1) -->",
         "<!--CalcErr-00014: Invalid image width '1.5'.-->"},
        {"bad height", "<!-- vez_make_img_tag(1, 'name', 'png', '', '', '', '', -1, 2.5) -->",
         "<!--CalcErr-00015: Invalid image height '2.5'.-->"},
    };
    // A new folder and a new exporter for each row, since the default export mode does not write
    // over the page of the row before.
    for (const Case &c : cases) {
        TemplateRun r;
        TWZExport2HTML e;
        // Set for every row, but visible in just the one that asks for doc_title. Its angle
        // brackets show that the value is escaped.
        e.SetTitle(QStringLiteral("Monthly <figures>"));
        e.SetSrcDataset(ds.get());
        EXPECT_EQ(r.fill(e, c.templ).toStdString(), c.expected.toStdString()) << c.name;
    }
}

TEST(HtmlTemplateExport, RecordLoopsStepsAndAggregates)
{
    // MaxRows bounds a record loop; an empty dataset renders no body.
    {
        // 25 records against a limit of 10, so the loop has to stop because of the limit and not
        // because the data ends.
        auto many = numbers(25);
        TemplateRun r;
        TWZExport2HTML e;
        e.SetMaxRows(10);
        e.SetSrcDataset(many.get());
        const QByteArray out = r.fill(e, "<!-- vez_loop_start(1, 'each_row_in_dataset', 0, 0) -->[<!-- "
                                         "vez_expr(dataset_field_val(1, 'id')) -->]<!-- vez_loop_end -->");
        EXPECT_EQ(out.toStdString(), "[1][2][3][4][5][6][7][8][9][10]");
        auto none = numbers(0);
        TWZExport2HTML empty;
        empty.SetSrcDataset(none.get());
        // The folder still holds the page with the ten numbers, and without this mode the export
        // would end with a message that the file exists.
        empty.SetExportMode(emReplace);
        // The letters around the loop show that the body vanishes without taking its surroundings
        // along.
        EXPECT_EQ(r.fill(empty, "a<!-- vez_loop_start(1, 'each_row_in_dataset', 0, 0) -->row<!-- vez_loop_end -->b")
                      .toStdString(),
                  "ab");
    }

    // Pass 1 keeps the step-2 loop as commands; pass 2 over that output
    // fills it.
    auto ds = numbers(2);
    TemplateRun r;
    // No step is set, and the commands with a leading 1 in the other tests are run this way too.
    // Those with a leading 2 have to wait.
    TWZExport2HTML pass1;
    pass1.SetSrcDataset(ds.get());
    // The title command has no step number, so this pass fills it, here with nothing because no
    // title is set. That is why the final page has an empty heading.
    const QByteArray first = r.fill(pass1, "<h1><!-- vez_expr(doc_title()) --></h1>"
                                           "<!-- vez_loop_start(2, 'each_row_in_dataset', 0, 0) -->"
                                           "<p><!-- vez_expr(dataset_field_val(2, 'name')) --></p>"
                                           "<!-- vez_loop_end -->");
    // The waiting loop start comes back wrapped in vez_expr, while the field command and the loop
    // end are copied as they were. The second pass therefore has to understand both ways of
    // writing a command.
    EXPECT_TRUE(first.contains("<!--vez_expr(vez_loop_start(2, 'each_row_in_dataset', 0, 0))-->")) << first.constData();
    EXPECT_TRUE(first.contains("<p><!-- vez_expr(dataset_field_val(2, 'name')) --></p><!-- vez_loop_end -->"))
        << first.constData();
    TemplateRun second;
    TWZExport2HTML pass2;
    // Now the commands with a leading 2 are run: the wrapped loop start opens the loop and two
    // records give two paragraphs.
    pass2.SetStepNo(QStringLiteral("2"));
    pass2.SetSrcDataset(ds.get());
    EXPECT_EQ(second.fill(pass2, first).toStdString(), "<h1></h1><p>n1</p><p>n2</p>");

    // A running sum in the loop body ends at the database's own sum.
    SQLiteItems db;
    TemplateRun sums;
    TWZExport2HTML e;
    e.SetSrcDataset(&db.table);
    const QByteArray out = sums.fill(e, "<!-- vez_loop_start(1, 'each_row_in_dataset', 0, 0) -->"
                                        "<!-- vez_expr(dataset_sum(1, 0, 'amount')) -->;<!-- vez_loop_end -->");
    // Ten sums, each followed by a semicolon, split into eleven pieces with an empty one at the
    // end. The last running sum is therefore at index 9.
    const QList<QByteArray> values = out.split(';');
    ASSERT_EQ(values.size(), 11);
    // The total comes from the sqlite3 program reading the same database file, so the expected
    // value does not pass through the code under test.
    const ProgramRun total = runWithTimeLimit(QStringLiteral("sqlite3"),
                                              {db.conn.DatabaseName, QStringLiteral("select sum(amount) from items")},
                                              60000);
    ASSERT_TRUE(total.succeeded()) << total.err.constData();
    // Both values have been printed as text and may have been added in a different order, so the
    // comparison allows the few last-place units of a double comparison.
    EXPECT_DOUBLE_EQ(values.at(9).toDouble(), total.out.trimmed().toDouble()) << out.constData();
}

TEST(HtmlTemplateExport, TargetsAndPictures)
{
    auto ds = numbers(1);
    // A missing template and an existing target under emCreateInsert end the
    // export before anything is written.
    TemplateRun r;
    // This exporter has no dataset either, so the message about the file shows that the template
    // is looked at first.
    TWZExport2HTML missing;
    missing.SetTemplate(r.dir.filePath(QStringLiteral("none.html")));
    QString name = r.target;
    missing.ExportToFile(name);
    // The run counts as failed and as cancelled at once, and the reason is in the result; no
    // exception is expected.
    EXPECT_TRUE(missing.ExportResult().Fail && missing.ExportResult().Cancel);
    EXPECT_EQ(missing.ExportResult().ErrorMessage, QStringLiteral("ExpErr-00003: File '%1' does not exist.")
                                                       .arg(r.dir.filePath(QStringLiteral("none.html"))));
    EXPECT_FALSE(QFile::exists(r.target));

    {
        QFile f(r.target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    // No export mode is set, so this is also what a caller gets by default: the existing file
    // wins.
    TWZExport2HTML exists;
    exists.SetSrcDataset(ds.get());
    exists.SetTemplate(r.writeTemplate("<p>x</p>"));
    // The variable was handed to the export before, so it is set to the target again.
    name = r.target;
    exists.ExportToFile(name);
    EXPECT_EQ(exists.ExportResult().ErrorMessage,
              QStringLiteral("ExpErr-00001: File '%1' already exists.").arg(r.target));
    // The content is compared and not just the presence of the file, since opening it for writing
    // would already have emptied it.
    EXPECT_EQ(readFile(r.target), QByteArray("keep"));

    // An image command writes the field's picture and a tag of the asked
    // size with its alternative text.
    TemplateRun pics;
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The source is a PNG while the command asks for jpg, so the field's bytes cannot simply be
    // copied into the file.
    auto withPicture = memTable({{QStringLiteral("id"), ftInteger}, {QStringLiteral("photo"), ftBlob}},
                                {{1, TPicture(image).toData(gkPNG)}});
    TWZExport2HTML e;
    e.SetSrcDataset(withPicture.get());
    // The folder img, the prefix pic and a six-digit number make up img/pic000001.jpg. The width
    // 15 is taken as given, and -1 stands for the picture's own height, so the tag says 20 and not
    // the 10 that keeping the 30 by 20 proportions would give.
    const QByteArray out = pics.fill(
        e, "<!-- vez_make_img_tag(1, 'photo', 'jpg', 'img', 'pic', '', 'A \"blue\" one', 15, -1) -->");
    EXPECT_EQ(out.toStdString(),
              "<img src=\"img/pic000001.jpg\" alt=\"A &quot;blue&quot; one\" width=\"15\" height=\"20\">");
    // The kind is read from the file's content, so a PNG merely named jpg would fail.
    EXPECT_EQ(TPicture::loadFromFile(pics.dir.filePath(QStringLiteral("img/pic000001.jpg"))).kind(), gkJPEG);

    // Success alone is not enough, as the parser may go on after a complaint; its error stream
    // must be empty too.
    const ProgramRun lint = runWithTimeLimit(QStringLiteral("xmllint"),
                                             {QStringLiteral("--html"), QStringLiteral("--noout"), pics.target}, 60000);
    EXPECT_TRUE(lint.succeeded() && lint.err.isEmpty()) << lint.err.constData();
}

// Pictures the template shows by a relative path arrive beside the output
// in the folder the user chose, where the written page points; addresses,
// absolute paths and paths that climb out of either folder copy nothing,
// and a file already in the output folder is left as it is.
TEST(HtmlTemplateExport, PicturesOfTheTemplateArriveBesideTheOutput)
{
    QTemporaryDir dir;
    const QString templates = dir.filePath(QStringLiteral("templates"));
    const QString output = dir.filePath(QStringLiteral("output"));
    QDir().mkpath(templates + QStringLiteral("/images"));
    QDir().mkpath(output);
    // The file is closed when the lambda returns, so the export later reads complete files. An
    // ASSERT is allowed here because nothing is returned.
    const auto write = [](const QString &name, const QByteArray &bytes) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QByteArray png = TPicture(image).toData(gkPNG);
    write(templates + QStringLiteral("/images/logo.png"), png);
    write(templates + QStringLiteral("/stamp one.png"), png);
    write(templates + QStringLiteral("/kept.png"), png);
    // Different bytes under the same name as a template picture, so that a copy over it would be
    // noticed.
    write(output + QStringLiteral("/kept.png"), "the user's own");
    // A real picture one level above both folders. The climbing path would find it, so its absence
    // from the output is not due to a missing source.
    write(dir.filePath(QStringLiteral("outside.png")), png);
    const QString tpl = templates + QStringLiteral("/page.html");
    // The first three references use different spellings that HTML allows: capital letters, single
    // quotes with an encoded space, and no quotes. The last two are the ones that must copy
    // nothing.
    write(tpl, "<html><head><title>t</title></head><body>"
               "<IMG alt=\"logo\" SRC=\"images/logo.png\">"
               "<img src='stamp%20one.png' width=\"4\">"
               "<img src=kept.png>"
               "<img src=\"../outside.png\">"
               "<img src=\"http://example.org/remote.png\">"
               "<p><!-- vez_expr(doc_title) --></p></body></html>");

    auto ds = numbers(1);
    TWZExport2HTML e;
    e.SetSrcDataset(ds.get());
    e.SetTemplate(tpl);
    // The page has the same name as the template but lies in another folder.
    QString name = output + QStringLiteral("/page.html");
    e.ExportToFile(name);
    ASSERT_FALSE(e.ExportResult().Fail) << e.ExportResult().ErrorMessage.toStdString();

    // The page's own picture references, as an independent parser reads them.
    const ProgramRun lint = runWithTimeLimit(QStringLiteral("xmllint"),
                                             {QStringLiteral("--html"), QStringLiteral("--xpath"),
                                              QStringLiteral("//img/@src"), name},
                                             60000);
    ASSERT_TRUE(lint.succeeded()) << lint.err.constData();
    QStringList sources;
    // The parser prints each attribute as src="value", and the group takes the value without its
    // quotes.
    static const QRegularExpression attribute(QStringLiteral("src=\"([^\"]*)\""));
    for (auto it = attribute.globalMatch(QString::fromUtf8(lint.out)); it.hasNext();)
        sources << it.next().captured(1);
    // The references stay as the template wrote them, in order, whether or not a file was copied
    // for them. The quotes and capitals of the template are gone because the parser prints its own
    // form.
    EXPECT_EQ(sources, QStringList({"images/logo.png", "stamp%20one.png", "kept.png", "../outside.png",
                                    "http://example.org/remote.png"}));
    const QDir out(output);
    // The reference stamp%20one.png is looked up and stored as a file with a real space, which is
    // the name a browser asks for after decoding it.
    for (const QString &shown : {QStringLiteral("images/logo.png"), QStringLiteral("stamp one.png")})
        EXPECT_EQ(readFile(out.filePath(shown)), png) << shown.toStdString();
    EXPECT_EQ(readFile(out.filePath(QStringLiteral("kept.png"))), QByteArray("the user's own"));
    // Nothing is written outside the folder the user chose.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("outside.png")});
    // The complete listing is compared, so a stray copy of the outside or the remote picture under
    // its own name would make it fail.
    EXPECT_EQ(out.entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"images", "kept.png", "page.html", "stamp one.png"}));
}

TEST(HtmlTemplateExport, DatabaseValuesAreWrittenAsTextNotMarkup)
{
    // Rows holding markup, an ampersand and a text that would end an error
    // comment; a parser that knows nothing of this program reads the page.
    auto ds = memTable({{QStringLiteral("name"), ftString, 80}},
                       {{QStringLiteral("<script>alert(1)</script> & co")},
                        {QStringLiteral("<img src=x onerror=alert(2)>")},
                        {QStringLiteral("CalcErr- --><script>alert(3)</script>")}});
    // Each value is placed in a list item, which lets the parser below match one item to one
    // record.
    TemplateRun r;
    TWZExport2HTML e;
    e.SetSrcDataset(ds.get());
    const QByteArray out = r.fill(e, "<html><body><ul><!-- vez_loop_start(1, 'each_row_in_dataset', 0, 0) -->"
                                     "<li><!-- vez_expr(dataset_field_val(1, 'name')) --></li>"
                                     "<!-- vez_loop_end --></ul></body></html>");
    // The parser gathers the names of the tags it meets and the text of each list item. With
    // convert_charrefs it turns entities back into characters, so an escaped value comes out as
    // the database held it, and a value that became markup shows up as an extra tag. Output is the
    // tag names on one line, then one line for each item.
    const char *script = R"(
import sys
from html.parser import HTMLParser
class P(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.tags, self.items, self.inside = [], [], False
    def handle_starttag(self, tag, attrs):
        self.tags.append(tag)
        if tag == 'li':
            self.inside = True
            self.items.append('')
    def handle_endtag(self, tag):
        if tag == 'li':
            self.inside = False
    def handle_data(self, data):
        if self.inside:
            self.items[-1] += data
p = P()
p.feed(sys.stdin.read())
print(' '.join(sorted(set(p.tags))))
for item in p.items:
    print(item)
)";
    // The page goes in through standard input, so the script needs no file name.
    const ProgramRun parsed = runWithTimeLimit(QStringLiteral("/usr/bin/python3"),
                                               {QStringLiteral("-c"), QString::fromUtf8(script)}, 60000, out);
    ASSERT_TRUE(parsed.succeeded()) << parsed.err.constData();
    // The third value reads as a calculation error and is written as a
    // comment: it cannot end that comment either.
    const QList<QByteArray> lines = parsed.out.split('\n');
    ASSERT_GE(lines.size(), 3) << out.constData();
    // These are just the tags of the template, sorted. It covers the third record as well: had its
    // text closed the comment early, script would be in this list.
    EXPECT_EQ(lines[0].toStdString(), "body html li ul") << out.constData();
    // The text survives unchanged after decoding, so the markup was escaped and not removed.
    EXPECT_EQ(lines[1].toStdString(), "<script>alert(1)</script> & co");
    EXPECT_EQ(lines[2].toStdString(), "<img src=x onerror=alert(2)>");
}

// A value that a browser reads inside a single-quoted attribute (the
// template's earlier attribute holds a ">") stays that attribute's value:
// an independent parser finds no attribute the value brought along.
TEST(HtmlTemplateExport, ValuesStayInsideSingleQuotedAttributes)
{
    // The first value tries to close the attribute and add another; the second mixes both kinds of
    // quotes with an ampersand and angle brackets.
    auto ds = memTable({{QStringLiteral("name"), ftString, 80}},
                       {{QStringLiteral("x' onmouseover='alert(4)")}, {QStringLiteral("O'Brien \"Jr\" & <co>")}});
    TemplateRun r;
    TWZExport2HTML e;
    e.SetSrcDataset(ds.get());
    // The command sits in lang, after a title whose value is a closing bracket. Code that took
    // that bracket for the end of the tag would treat the command as lying in plain text, where a
    // single quote needs no escaping.
    const QByteArray out = r.fill(e, "<html><body><!-- vez_loop_start(1, 'each_row_in_dataset', 0, 0) -->"
                                     "<a title='>' lang='<!-- vez_expr(dataset_field_val(1, 'name')) -->'>t</a>"
                                     "<!-- vez_loop_end --></body></html>");
    // Prints the attribute list of each link as Python sees it, one line for each record.
    const char *script = R"(
import sys
from html.parser import HTMLParser
class P(HTMLParser):
    def handle_starttag(self, tag, attrs):
        if tag == 'a':
            print(repr(attrs))
P(convert_charrefs=True).feed(sys.stdin.read())
)";
    const ProgramRun parsed = runWithTimeLimit(QStringLiteral("/usr/bin/python3"),
                                               {QStringLiteral("-c"), QString::fromUtf8(script)}, 60000, out);
    ASSERT_TRUE(parsed.succeeded()) << parsed.err.constData();
    // Two attributes on each line and no third. The quoting differs because repr picks double
    // quotes for a text with single quotes alone, and escapes the single quotes when both kinds
    // occur.
    EXPECT_EQ(parsed.out.toStdString(), "[('title', '>'), ('lang', \"x' onmouseover='alert(4)\")]\n"
                                        "[('title', '>'), ('lang', 'O\\'Brien \"Jr\" & <co>')]\n")
        << out.constData();
}

// Only pictures the program's readers take, by name and by content, and
// none larger than the bound, are staged beside the page: a text file, a
// text under a picture's name, a picture under another name and an
// oversized picture stay where they are.
TEST(HtmlTemplateExport, OnlyPicturesOfBoundedSizeAreStaged)
{
    QTemporaryDir dir;
    const QString templates = dir.filePath(QStringLiteral("templates"));
    const QString output = dir.filePath(QStringLiteral("output"));
    QDir().mkpath(templates);
    QDir().mkpath(output);
    const auto write = [](const QString &name, const QByteArray &bytes) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The same picture in two formats, so both accepted files have known bytes to compare.
    const QByteArray png = TPicture(image).toData(gkPNG);
    const QByteArray jpeg = TPicture(image).toData(gkJPEG);
    write(templates + QStringLiteral("/logo.png"), png);
    write(templates + QStringLiteral("/photo.jpg"), jpeg);
    // Each refused file breaks one rule: this one has neither the name nor the content of a
    // picture, keys.png has just the name, logo.html just the content, and huge.png has both but
    // is too large.
    write(templates + QStringLiteral("/notes.txt"), "private notes");
    write(templates + QStringLiteral("/keys.png"), "ssh-ed25519 AAAA private");
    write(templates + QStringLiteral("/logo.html"), png);
    write(templates + QStringLiteral("/huge.png"), png);
    {
        // A picture's start on a file past the bound (sparse: no real disk).
        QFile huge(templates + QStringLiteral("/huge.png"));
        // Opened for reading and writing, because write-only would empty the file and lose the PNG
        // start written above.
        ASSERT_TRUE(huge.open(QIODevice::ReadWrite));
        // 16 << 20 is 16,777,216 bytes, and the file gets one more. It starts like a valid
        // picture, so its size is the difference from logo.png.
        ASSERT_TRUE(huge.resize((qint64(16) << 20) + 1));
    }
    const QString tpl = templates + QStringLiteral("/page.html");
    // The last reference names the template itself, which must not be copied as a picture; the
    // page.html in the output is the exported page.
    write(tpl, "<html><body><img src=\"logo.png\"><img src=\"photo.jpg\"><img src=\"notes.txt\">"
               "<img src=\"keys.png\"><img src=\"logo.html\"><img src=\"huge.png\"><img src=\"page.html\">"
               "</body></html>");
    auto ds = numbers(1);
    TWZExport2HTML e;
    e.SetSrcDataset(ds.get());
    e.SetTemplate(tpl);
    QString name = output + QStringLiteral("/page.html");
    e.ExportToFile(name);
    ASSERT_FALSE(e.ExportResult().Fail) << e.ExportResult().ErrorMessage.toStdString();
    const QDir out(output);
    // Hidden entries are listed too, so a refused file left under a temporary name would be seen.
    EXPECT_EQ(out.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"logo.png", "page.html", "photo.jpg"}));
    EXPECT_EQ(readFile(out.filePath(QStringLiteral("logo.png"))), png);
    EXPECT_EQ(readFile(out.filePath(QStringLiteral("photo.jpg"))), jpeg);
}

// A loop to the largest integer stops at the disk's floor with a message
// naming the file, whatever the policy for failed records, and leaves no
// page and no work file in the folder.
TEST(HtmlTemplateExport, AnEndlessLoopStopsAtTheDiskFloor)
{
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("output"));
    QDir().mkpath(output);
    const QString tpl = dir.filePath(QStringLiteral("loop.html"));
    {
        QFile f(tpl);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The upper bound is the largest 64-bit integer, so the loop cannot end by counting in any
        // useful time; something else has to stop it.
        f.write("<html><body><!-- vez_loop_start(1, 'for', 0, 9223372036854775807) -->"
                "<p>a row of the endless loop, long enough to fill a disk</p>\n<!-- vez_loop_end --></body></html>");
    }
    auto ds = numbers(1);
    // Should the floor ever be lost, the real disk is not filled: files of
    // this process end at 64 MiB and the test fails on its message.
    struct FileSizeCap {
        // Kept to put the process back as it was, since other tests run in it afterwards.
        rlimit before{};
        void (*handler)(int) = nullptr;
        FileSizeCap()
        {
            getrlimit(RLIMIT_FSIZE, &before);
            rlimit cap = before;
            // Only the soft limit is changed, which a process may raise again up to the hard one
            // without special rights. min() keeps a limit that is already lower than 64 MiB.
            cap.rlim_cur = std::min<rlim_t>(before.rlim_cur, rlim_t(64) << 20);
            setrlimit(RLIMIT_FSIZE, &cap);
            // The default action of SIGXFSZ ends the process. When it is ignored, the write beyond
            // the limit returns an error, and the test can report it.
            handler = std::signal(SIGXFSZ, SIG_IGN);
        }
        ~FileSizeCap()
        {
            // The limit goes back before the handler, so the default action is not in force while
            // the cap still applies.
            setrlimit(RLIMIT_FSIZE, &before);
            std::signal(SIGXFSZ, handler);
        }
    } cap;
    // Policies that carry on after a failed record would otherwise have the loop try again for
    // each pass, so a full disk has to end the run under these as well.
    for (const TErrorHandlingType policy : {ehtCancel, ehtIgnore, ehtSkipFile, ehtCancelCritical}) {
        SCOPED_TRACE(int(policy));
        // Made anew in each round, so every policy starts with the same room of two steps and the
        // effect ends with the round.
        ScopedDiskRoom room(2 * DiskFloorStep, output);
        TWZExport2HTML e;
        e.SetSrcDataset(ds.get());
        e.SetTemplate(tpl);
        e.SetErrorHandlingType(policy);
        QString name = output + QStringLiteral("/page.html");
        // Stays empty if nothing is thrown, and the comparison below then fails, so an export that
        // ended quietly is noticed.
        QString message;
        try {
            e.ExportToFile(name);
        } catch (const Exception &x) {
            message = x.message();
        }
        // The same text for all four policies, with the name of the page the user asked for and
        // not that of a work file.
        EXPECT_EQ(message, QStringLiteral("Cannot write file \"%1\". Its disk would keep less than 256 MB free; "
                                          "make room there and try again.")
                               .arg(name));
        EXPECT_GE(room.Readings(), 3) << "the loop wrote up to the floor";
        // An empty list with hidden entries included: neither the unfinished page nor a dotted
        // work file remains, and the next policy starts from a clear folder.
        EXPECT_EQ(QDir(output).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
}
