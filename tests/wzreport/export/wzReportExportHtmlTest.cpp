// Reports exported to HTML in both layouts: hand-made pages for the single
// rules, and a report formatted by the engine checked with xmllint, a
// table walk and a browser's picture of the page.

#include "FormattedReportFixture.h"
#include "ReportExportTestSupport.h"
#include "tests/wzcommon/documents/ToolRun.h"

#include "tests/support/GuiTestSupport.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/export/wzReportExportHtml.h"
#include "wzreport/export/wzReportExportTypes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <functional>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// The set-up function is captured by value because it runs later, when the page is written, and by
// then the caller's argument may be gone. The cast to TWZLabel holds because the item is given the
// label kind. Without a set-up function the label is left as it is.
PageItem textItem(QRect box, const QString &value, std::function<void(TWZLabel &)> setUp = {})
{
    return {kindCode(TWZPageObjectKind::Label), box, value, [setUp](TWZPrintable &o) {
                if (setUp)
                    setUp(static_cast<TWZLabel &>(o));
            }};
}

// The declarations of each class of the page's style sheet.
QMap<int, QStringList> styleClasses(const QString &html)
{
    QMap<int, QStringList> classes;
    // Takes a rule's body up to the first closing brace, so it suits sheets whose values, font
    // names included, contain no brace.
    const QRegularExpression rule(R"(\.style(\d+) \{([^}]*)\})");
    for (auto it = rule.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QStringList declarations;
        // Splitting removes the semicolons and each declaration gets its own back, so callers
        // compare with texts such as "width:96px;".
        for (const QString &d : m.captured(2).split(QRegularExpression(";\\s*"), Qt::SkipEmptyParts))
            if (!d.trimmed().isEmpty())
                declarations << d.trimmed() + u';';
        classes.insert(m.captured(1).toInt(), declarations);
    }
    return classes;
}

// The class number of the division or cell holding a text.
int classOf(const QString &html, const QString &text)
{
    // The text must fill the element from its tag to the next "<", so a longer text that merely
    // contains it does not match. The class is captured only if it directly follows the tag name.
    const QRegularExpression element("<(?:div|td)[^>]*?(?: class=\"style(\\d+)\")?[^>]*>"
                                     + QRegularExpression::escape(text) + "<");
    const QRegularExpressionMatch m = element.match(html);
    // An element without a captured class gives 0, since an empty capture converts to 0, and a
    // text that is not found gives -1. Callers therefore ask for more than 0 before they rely on
    // two classes being equal.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The top of the division holding a text.
int topOf(const QString &html, const QString &text)
{
    // Reads the top from the division's own style attribute, in whole pixels. A text that is not
    // there gives -1, which no expected position equals.
    const QRegularExpression div("<div[^>]*top:(\\d+)px;[^>]*>" + QRegularExpression::escape(text) + "<");
    const QRegularExpressionMatch m = div.match(html);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

class HtmlExportTest : public ExportTest {
protected:
    // Writes the pages into the report, exports them to file() and returns the result decoded as
    // UTF-8. A second call in the same test overwrites the page. Tests that need the exact bytes
    // of another encoding must read the file themselves.
    QString exportHtml(const QList<PageItems> &pages, const std::function<void(TwzReportExportHtml &)> &setUp = {})
    {
        writePages(pages);
        TwzReportExportHtml exporter(&report);
        exporter.SetFileName(file());
        // A fixed separator lets the tests write their expected texts with "\n" and split the page
        // into lines on it.
        exporter.SetLineSeparator("\n");
        // Runs after the defaults above, so a test can replace them, and before Execute(), so its
        // settings take effect.
        if (setUp)
            setUp(exporter);
        EXPECT_TRUE(exporter.Execute());
        return QString::fromUtf8(readFile(file()));
    }
    // Passed as the set-up of exportHtml(). Blank rows and columns are kept so that an empty cell
    // stays in the output, where the tests can look for it.
    static void asTable(TwzReportExportHtml &e)
    {
        e.SetDocumentLayout(hdlTable);
        e.SetSuppressBlankRows(false);
        e.SetSuppressBlankCols(false);
        e.SetAdjustCellBounds(true);
        e.SetHorzCellDiff(2);
        e.SetVertCellDiff(2);
    }
    QString file() const { return dir.filePath("report.html"); }
};

} // namespace

TEST(HtmlReportExportTest, FontNamesAndPenStyles)
{
    // Known names get a list of fallbacks, other names stand alone, and an empty name stays empty.
    // A name with a space is quoted, a single plain word is not. In a CSS string "\3C " stands for
    // "<": 3C is the character's hex code, and the space ends the escape, so that a following
    // letter or digit cannot be taken as part of it.
    const struct {
        const char *name;
        const char *family;
    } fonts[] = {
        {"Microsoft Sans Serif", "Arial, Helvetica, sans-serif"},
        {"Arial Black", "Arial, Helvetica, sans-serif"},
        {"Helvetica", "Arial, Helvetica, sans-serif"},
        {"Times New Roman", "\"Times New Roman\", Times, serif"},
        {"Courier New", "\"Courier New\", Courier, monospace"},
        {"Georgia", "Georgia, \"Times New Roman\", Times, serif"},
        {"Verdana", "Verdana, Arial, Helvetica, sans-serif"},
        {"Geneva", "Geneva, Arial, Helvetica, sans-serif"},
        {"Open Sans", "\"Open Sans\""},
        {"Tahoma", "Tahoma"},
        {"", ""},
        // Nothing in a name ends the string, the rule or the style element.
        {"Evil\"Font; } body {", "\"Evil\\\"Font; } body {\""},
        {"A</style>", "\"A\\3C /style\\3E \""},
        {"Back\\slash", "\"Back\\\\slash\""},
    };
    for (const auto &f : fonts)
        EXPECT_EQ(CssFontFamily(f.name), f.family) << f.name;
    EXPECT_EQ(PenStyleToCssBorderStyle(1), cbsDashed);
    EXPECT_EQ(PenStyleToCssBorderStyle(2), cbsDotted);
    // Every other style from 0 to 6 is drawn solid, so only 1 and 2 have a border style of their
    // own.
    for (int style : {0, 3, 4, 5, 6})
        EXPECT_EQ(PenStyleToCssBorderStyle(style), cbsSolid);
}

// Each case sets the version and the encoding and compares the start of the page. A named encoding
// adds a meta element, whose form depends on the version; "utf8" and "UTF-8" both lead to the
// charset name UTF-8. Version 3.2 has no document type, so its page begins with an empty line.
TEST_F(HtmlExportTest, TheDocumentHeadFollowsTheHtmlVersion)
{
    const PageItems page = {textItem(QRect(10, 10, 100, 20), "x")};
    const struct {
        float version;
        const char *encoding;
        const char *start;
    } cases[] = {
        {5.0f, "", "<!DOCTYPE html>\n<html>\n<head>\n<title>a &lt;b&gt; &amp; c</title>\n<style>\n"},
        {5.0f, "UTF-8", "\xef\xbb\xbf<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"UTF-8\">\n<title>"},
        {4.0f, "", "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\n<html>\n<head>\n<title>"},
        {4.0f, "utf8",
         "\xef\xbb\xbf<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\n<html>\n<head>\n"
         "<meta http-equiv=\"content-type\" content=\"text/html; charset=UTF-8\">\n<title>"},
        {3.2f, "", "\n<html>\n<head>\n<title>"},
    };
    for (const auto &c : cases) {
        const QString html = exportHtml({page}, [&](TwzReportExportHtml &e) {
            e.SetHTMLVer(c.version);
            e.SetEncoding(c.encoding);
            // The title holds the three characters that need escaping in HTML text; the first case
            // checks their escaped form.
            e.SetDocTitle("a <b> & c");
        });
        EXPECT_TRUE(html.startsWith(QString::fromUtf8(c.start))) << c.version << "\n" << html.toStdString();
        // The type attribute of the style element is written for versions below 5 only.
        EXPECT_EQ(html.contains("<style type=\"text/css\">"), c.version < 5.0f);
        EXPECT_TRUE(html.endsWith("</body>\n</html>\n"));
    }
}

TEST_F(HtmlExportTest, LabelsShareClassesThatDifferOnlyInTheirPlaceOrOrder)
{
    // Fixes the properties that could make the labels' styles differ, so that "first" and "second"
    // are unlike only in their text, place and order.
    const auto plain = [](TWZLabel &l) {
        l.SetFontSize(11);
        l.SetForegroundColor("");
        l.SetWordWrap(true);
        l.SetFrame(0);
    };
    const QString html = exportHtml({{
        textItem(QRect(10, 10, 100, 20), "first", plain),
        textItem(QRect(10, 40, 100, 20), "second", plain),
        // Another colour for a side that is not drawn is another class.
        textItem(QRect(10, 70, 100, 20), "third",
                 [plain](TWZLabel &l) {
                     plain(l);
                     l.SetLineColor("#FF0000");
                 }),
    }});
    const int first = classOf(html, "first");
    // Rules out 0 and -1, the values for no class and no element; otherwise the comparison below
    // could hold for two labels that both have none.
    EXPECT_GT(first, 0) << html.toStdString();
    EXPECT_EQ(classOf(html, "second"), first);
    EXPECT_NE(classOf(html, "third"), first);
    EXPECT_GT(classOf(html, "third"), 0);
    // What the labels have in common goes into the class, while left, top and z-index stay in each
    // division's own style attribute.
    EXPECT_TRUE(styleClasses(html)[first].contains("position:absolute;"));
    // Each division has its own place and z-order.
    EXPECT_TRUE(html.contains(QRegularExpression("left:10px;top:10px;[^\"]* z-index:0\">first<")))
        << html.toStdString();
    // The z-order counts up from 0 in the order of the page's items, so the second label has 1.
    EXPECT_TRUE(html.contains(QRegularExpression("z-index:1\">second<")));
}

TEST_F(HtmlExportTest, WithoutSeparatePagesTheNextPageGoesOnBelowTheLastObject)
{
    report.Bands[0]->SetVisible(true);
    // The same height as the box that each page below gives to the item with code 0.
    report.Bands[0]->SetHeightPix(40);
    report.Bands[2]->SetVisible(false);
    const int top = report.PageOptions()->TopMarginPix();
    // Builds a page with a head at the top margin, a 20-pixel row band 40 pixels below it, and a
    // foot at 1000. The number in the texts tells the pages apart in the output.
    const auto page = [top](int n) {
        return PageItems{{0, QRect(0, top, 700, 40)},
                         textItem(QRect(10, top + 5, 100, 20), QString("head%1").arg(n)),
                         {4, QRect(0, top + 40, 700, 20)},
                         textItem(QRect(10, top + 40, 100, 20), QString("row%1").arg(n)),
                         {8, QRect(0, 1000, 700, 20)},
                         textItem(QRect(10, 1000, 100, 20), QString("foot%1").arg(n))};
    };
    const QString joined = exportHtml({page(1), page(2)});
    EXPECT_EQ(topOf(joined, "row1"), top + 40);
    // The first page's row band ends at top + 40 + 20, and the second page's row goes on right
    // there, at top + 60, with no room left for its head.
    EXPECT_EQ(topOf(joined, "row2"), top + 60);
    // Heads and feet are dropped from both pages, the first one included.
    for (const char *dropped : {"head1", "head2", "foot1", "foot2"})
        EXPECT_FALSE(joined.contains(dropped)) << dropped;

    const QString separate = exportHtml({page(1), page(2)}, [](TwzReportExportHtml &e) { e.SetSeparatePages(true); });
    // With separate pages everything on page 2 moves down by the full page height, so its row lies
    // at top + 40 plus PageH, and heads and feet stay.
    EXPECT_EQ(topOf(separate, "row2"), top + 40 + report.PageOptions()->PageH);
    EXPECT_TRUE(separate.contains("head2"));
    EXPECT_TRUE(separate.contains("foot1"));
}

TEST_F(HtmlExportTest, TableCellsSpanRowsWithoutExtraCellsAndEmptyCellsCarryTheirWidth)
{
    // Two columns of 96 pixels. "tall" is 40 high beside two texts of 20, so it must span two
    // rows; the band at 60 has a text on the left only, which leaves an empty cell on the right.
    // Two pages show that the spans are worked out anew after the first.
    const auto page = [](const QString &n) {
        return PageItems{{4, QRect(0, 0, 192, 40)},
                         textItem(QRect(0, 0, 96, 40), "tall" + n),
                         textItem(QRect(96, 0, 96, 20), "upper" + n),
                         textItem(QRect(96, 20, 96, 20), "lower" + n),
                         {4, QRect(0, 60, 192, 20)},
                         textItem(QRect(0, 60, 96, 20), "left" + n)};
    };
    const QString html = exportHtml({page("1"), page("2")}, asTable);
    // Relies on the exporter writing each table row on a line of its own, with its cells on the
    // same line.
    const QStringList rows = html.mid(html.indexOf("<tr")).split("\n").filter("<tr");
    for (const QString &n : {QString("1"), QString("2")}) {
        // value(0) gives an empty string when no row matches, so a missing row shows up as a
        // failed check and not as an access beyond the list.
        const QString upper = rows.filter(">upper" + n + "<").value(0);
        EXPECT_TRUE(upper.contains(QRegularExpression("<td rowspan=2[^>]*>tall" + n + "</td><td[^>]*>upper")))
            << upper.toStdString();
        // The row below holds only the lower cell: the tall one covers column 0.
        const QString lower = rows.filter(">lower" + n + "<").value(0);
        EXPECT_EQ(lower.count("<td"), 1) << lower.toStdString();
        // An empty 96-pixel cell gets the class of its width alone.
        const QString left = rows.filter(">left" + n + "<").value(0);
        const QRegularExpressionMatch empty =
            QRegularExpression(">left" + n + "</td><td class=\"style(\\d+)\"></td></tr>").match(left);
        // Must stop the test, as the captured class number is used in the next line.
        ASSERT_TRUE(empty.hasMatch()) << left.toStdString();
        EXPECT_EQ(styleClasses(html)[empty.captured(1).toInt()], QStringList{"width:96px;"});
    }
    // Only the form of the table's style is checked; the digits are left open because they depend
    // on the page settings.
    EXPECT_TRUE(html.contains(QRegularExpression("<table style=\"width:\\d+px; background:#FFFFFF; [^\"]*margin:\\d+px "
                                                 "\\d+px \\d+px \\d+px;\">")))
        << html.toStdString();
}

// Ten shapes give ten pictures, numbered from 1 with six digits, so the last is wzrepexp000010.
// That one is a single pixel high, the smallest case for the height written into the page.
TEST_F(HtmlExportTest, PicturesGoToTheFolderBesideThePage)
{
    PageItems page;
    for (int i = 0; i < 10; ++i)
        page << PageItem{kindCode(TWZPageObjectKind::Shape),
                         QRect(10 + 30 * i, 10, 20, i == 9 ? 1 : 10),
                         QString(),
                         {}};
    // An old picture of the same name is replaced; a link there is not
    // written through.
    const QString folder = dir.filePath("report_files");
    // The folder's name is that of the page without its extension, followed by "_files".
    QDir().mkpath(folder);
    const QString outside = dir.filePath("outside.png");
    QFile(outside).open(QIODevice::WriteOnly);
    // The link takes the name of the first picture and points to an empty file outside the folder,
    // so anything written through it would show in that file's size.
    ASSERT_TRUE(QFile::link(outside, folder + "/wzrepexp000001.png"));

    QString html = exportHtml({page});
    EXPECT_TRUE(html.contains("<img src=\"report_files/wzrepexp000010.png\" width=\"20\" height=\"1\" alt=\"\">"))
        << html.toStdString();
    EXPECT_EQ(QFileInfo(outside).size(), 0);
    // The export must put a real file in the link's place; the size check before it shows that the
    // link's target was left alone.
    EXPECT_FALSE(QFileInfo(folder + "/wzrepexp000001.png").isSymLink());
    // Every picture has the size its element gives.
    const QRegularExpression img(R"re(<img src="([^"]+)" width="(\d+)" height="(\d+)")re");
    int pictures = 0;
    for (auto it = img.globalMatch(html); it.hasNext(); ++pictures) {
        const QRegularExpressionMatch m = it.next();
        // The source in the page is relative to the page's folder. A picture that is missing or
        // cannot be read has width 0 and fails the comparison.
        const QImage picture(dir.filePath(m.captured(1)));
        EXPECT_EQ(picture.width(), m.captured(2).toInt()) << m.captured(1).toStdString();
        EXPECT_EQ(picture.height(), m.captured(3).toInt()) << m.captured(1).toStdString();
    }
    // Shows that the loop saw every picture; with no match at all it would have checked nothing.
    EXPECT_EQ(pictures, 10);

    // JPEG pictures are two lines high at least.
    html = exportHtml({page}, [](TwzReportExportHtml &e) { e.SetTargetImageType(" jpeg "); });
    // The last shape is 1 pixel high, but its JPEG and its element both get 2. The type name is
    // accepted with blanks around it, and the files end in ".jpg".
    EXPECT_TRUE(html.contains("<img src=\"report_files/wzrepexp000010.jpg\" width=\"20\" height=\"2\" alt=\"\">"))
        << html.toStdString();
    EXPECT_EQ(QImage(folder + "/wzrepexp000010.jpg").height(), 2);
}

TEST_F(HtmlExportTest, TextsOutsideTheCodePageBecomeCharacterReferences)
{
    const QString cyrillic = "\u0422\u043e\u0432\u0430\u0440 \U0001F600 caf\u00e9";
    // The inner parentheses form a comma expression: the export runs first, its decoded text is
    // dropped, and readFile() gets the file name. The raw bytes are needed because the single byte
    // E9 for the accented letter is not valid UTF-8. U+0422 becomes 1058, and the emoji, two
    // UTF-16 units in the string, becomes the one reference 128512.
    const QByteArray ansi = readFile((exportHtml({{textItem(QRect(10, 10, 100, 20), cyrillic)}}), file()));
    EXPECT_TRUE(ansi.contains(">&#1058;&#1086;&#1074;&#1072;&#1088; &#128512; caf\xe9<")) << ansi.toStdString();
    const QString utf8 = exportHtml({{textItem(QRect(10, 10, 100, 20), cyrillic)}},
                                    [](TwzReportExportHtml &e) { e.SetEncoding("UTF-8"); });
    EXPECT_TRUE(utf8.contains(">" + cyrillic + "<"));
}

TEST_F(HtmlExportTest, AFailedExportKeepsTheEarlierPage)
{
    {
        // The inner block closes the file, so its bytes are on disk before the export starts.
        QFile old(file());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("earlier");
    }
    // A file where the picture folder should be: the picture cannot be saved.
    QFile(dir.filePath("report_files")).open(QIODevice::WriteOnly);
    // A shape is exported as a picture, so this page needs the folder that cannot be made.
    writePages({{PageItem{kindCode(TWZPageObjectKind::Shape), QRect(10, 10, 20, 10), QString(), {}}}});
    TwzReportExportHtml exporter(&report);
    exporter.SetFileName(file());
    EXPECT_FALSE(errorOf([&] { exporter.Execute(); }).isEmpty());
    EXPECT_EQ(readFile(file()), "earlier");
    // The two files are the earlier page and the one standing in the folder's place. Hidden files
    // are counted too, so a temporary file left behind would fail here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(HtmlExportTest, AnExportStoppedHalfWayLeavesTheFolderAsItWas)
{
    // Every name below the folder, hidden ones too, with its bytes.
    const auto snapshot = [this] {
        // Folders are listed with a slash at the end and files with their bytes in hex, so a new,
        // missing or altered entry makes two snapshots differ.
        QStringList files;
        QDirIterator it(dir.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString name = QDir(dir.path()).relativeFilePath(path);
            files << (it.fileInfo().isDir() ? QString(name + "/")
                                            : QString(name + "=" + QString::fromLatin1(readFile(path).toHex())));
        }
        // The iterator promises no order, so the entries are sorted to make the lists comparable.
        files.sort();
        return files;
    };
    const PageItem picture{kindCode(TWZPageObjectKind::Shape), QRect(10, 10, 20, 10), QString(), {}};
    const QList<PageItems> pages = {{picture}, {picture}};
    struct Case {
        const char *name;
        bool folderExists;
    };
    for (const Case &c : {Case{"a new picture folder", false}, Case{"an old picture folder", true}}) {
        SCOPED_TRACE(c.name);
        // Clears what the full run of the case before left. For the first case there is nothing to
        // remove, and the result is ignored.
        QDir(dir.filePath("report_files")).removeRecursively();
        {
            QFile old(file());
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("earlier");
        }
        if (c.folderExists) {
            QDir().mkpath(dir.filePath("report_files"));
            QFile picture(dir.filePath("report_files/wzrepexp000001.png"));
            ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
            picture.write("an earlier picture");
        }
        // Taken once the old page and, in the second case, the old picture are in place, as this
        // is the state the stopped export must leave.
        const QStringList before = snapshot();
        writePages(pages);
        {
            TwzReportExportHtml stopped(&report);
            stopped.SetFileName(file());
            // The handler throws after the first of two pages, at a point where the export has
            // begun but still has a page to go.
            stopped.SetReportExportAfterWritePage([](QObject *, int done, int) {
                if (done == 1)
                    throw Exception(QStringLiteral("stopped"));
            });
            EXPECT_EQ(errorOf([&] { stopped.Execute(); }), "stopped");
            // Compared while the exporter still exists, and once more after the block has
            // destroyed it: neither the error nor the destructor may change the folder.
            EXPECT_EQ(snapshot(), before);
        }
        EXPECT_EQ(snapshot(), before);

        // The whole run puts the page and its pictures in place together.
        const QString html = exportHtml(pages);
        EXPECT_TRUE(html.contains("report_files/wzrepexp000002.png")) << html.toStdString();
        // The old file held text and no image, so a width of 20 proves that it was replaced by the
        // new picture.
        EXPECT_EQ(QImage(dir.filePath("report_files/wzrepexp000001.png")).width(), 20);
        EXPECT_EQ(QImage(dir.filePath("report_files/wzrepexp000002.png")).width(), 20);
        // Looks for names that begin with a dot, both directly in the folder and below it, so no
        // hidden working file may outlast a complete run.
        for (const QString &entry : snapshot())
            EXPECT_FALSE(entry.startsWith('.') || entry.contains("/.")) << entry.toStdString();
    }
}

namespace {

// Walks the table rows: the column spans of every row, with the cells of
// earlier rows that span down into it, per row.
const char *const tableWalkScript = R"(
import json, sys
from html.parser import HTMLParser
class Walk(HTMLParser):
    def __init__(self):
        super().__init__()
        self.rows, self.carried, self.pending, self.scripts, self.hrefs = [], [], [], 0, []
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == 'script':
            self.scripts += 1
        elif tag == 'a':
            self.hrefs.append(a.get('href'))
        elif tag == 'tr':
            self.rows.append(sum(span for span, left in self.carried))
        elif tag == 'td' and self.rows:
            span, rows = int(a.get('colspan') or 1), int(a.get('rowspan') or 1)
            self.rows[-1] += span
            if rows > 1:
                self.pending.append((span, rows - 1))
    def handle_endtag(self, tag):
        if tag == 'tr':
            self.carried = [(s, r - 1) for s, r in self.carried if r > 1] + self.pending
            self.pending = []
w = Walk()
w.feed(open(sys.argv[1], encoding='utf-8', errors='replace').read())
print(json.dumps({'rows': w.rows, 'scripts': w.scripts, 'hrefs': w.hrefs}))
)";

// Exports the formatted report through the dispatcher, where the layout is chosen by name and not
// by the setters that HtmlExportTest uses.
class HtmlFormattedReportInterop : public FormattedReportTest {
protected:
    QString exportAs(const QString &name, const QString &layout)
    {
        const QString file = dir.filePath(name);
        // The title holds angle brackets so that the tests can see it escaped. UTF-8 and PNG are
        // fixed for all exports of this class.
        ExportReport(&report, file, retHtml, false, 2, 2, "Articles <2024>", "Ann", u'\t', "\r\n", "UTF-8", -1, -1,
                     true, true, {}, "png", layout);
        return file;
    }
};

} // namespace

TEST_F(HtmlFormattedReportInterop, BothLayoutsParseCleanlyAndKeepDataInert)
{
    // A font name that tries to end its string and its rule and to hide the page; it has to come
    // out as one escaped string in the style sheet.
    titleLabel->SetFontName("Evil\"Font; } body { display:none");
    format();
    // The layout's name is given in capitals here and in small letters for the table; elsewhere
    // "TABLE" is used, so case does not matter. An empty name gives divisions.
    const QString divs = exportAs("divs.html", "DIVISIONS");
    const QString table = exportAs("table.html", "table");
    EXPECT_FALSE(QString::fromUtf8(readFile(divs)).contains("<table"));
    EXPECT_TRUE(QString::fromUtf8(readFile(table)).contains("<table style="));
    EXPECT_FALSE(QString::fromUtf8(readFile(exportAs("empty.html", ""))).contains("<table"));

    for (const QString &file : {divs, table}) {
        const ToolRun lint = runTool("xmllint", {"--html", "--noout", file});
        EXPECT_EQ(lint.exitCode, 0) << lint.err.toStdString();
        // The exit code alone is not enough: the parser can report a problem on its error output
        // and still end with 0, so that output must be empty too.
        EXPECT_TRUE(lint.err.isEmpty()) << file.toStdString() << ": " << lint.err.toStdString();
        const ToolRun scripts = runTool("xmllint", {"--html", "--xpath", "count(//script)", file});
        // Asks the parsed document and not the text, because the data contains the word "script"
        // in escaped form, which must be allowed to stay.
        EXPECT_EQ(scripts.out.trimmed(), "0") << scripts.err.toStdString();
        const ToolRun hrefs = runTool("xmllint", {"--html", "--xpath", "count(//a[@href])", file});
        EXPECT_EQ(hrefs.out.trimmed(), "10");
        const QString html = QString::fromUtf8(readFile(file));
        EXPECT_FALSE(html.contains("href=\"javascript", Qt::CaseInsensitive));
        EXPECT_TRUE(html.contains("&lt;script&gt;alert(2)&lt;/script&gt;"));
        EXPECT_TRUE(html.contains("<title>Articles &lt;2024&gt;</title>"));
        // The quote stays inside the font name's string.
        EXPECT_TRUE(html.contains("font-family:\"Evil\\\"Font; } body { display:none\";")) << file.toStdString();

        // A second, independent parser reads the same file and reports the row widths, the script
        // elements and the link targets.
        const ToolRun walk = runTool("/usr/bin/python3", {"-c", tableWalkScript, file});
        ASSERT_EQ(walk.exitCode, 0) << walk.err.toStdString();
        const QJsonObject result = QJsonDocument::fromJson(walk.out).object();
        EXPECT_EQ(result["scripts"].toInt(), 0);
        for (const QJsonValue &href : result["hrefs"].toArray())
            EXPECT_TRUE(href.toString().startsWith("https://example.com/")) << href.toString().toStdString();
        if (file == table) {
            // Every row of the table fills the same columns.
            const QJsonArray rows = result["rows"].toArray();
            // Makes sure there are rows to compare; with an empty list the loop below would pass
            // without checking anything.
            ASSERT_GT(rows.size(), 10);
            // A row's width is the sum of its own column spans and of the cells reaching down from
            // rows above. Below a one-column cell with rowspan 2, a row with one cell of its own
            // counts 1 + 1 = 2, the same as the row above it.
            for (const QJsonValue &row : rows)
                EXPECT_EQ(row.toInt(), rows.first().toInt());
        }
    }
    // Each image, check box and shape of the twelve records has its picture.
    EXPECT_EQ(QDir(dir.filePath("divs_files")).entryList(QDir::Files).size(), 36);
    // Twelve records with three pictures each give 36. Each page has its own folder, named after
    // it, so the two exports do not mix their files.
    EXPECT_EQ(QDir(dir.filePath("table_files")).entryList(QDir::Files).size(), 36);
}

TEST_F(HtmlFormattedReportInterop, TheBrowserDrawsBothLayouts)
{
    format();
    for (const QString &layout : {QString("divs"), QString("table")}) {
        const QString file = exportAs(layout + ".html", layout == "table" ? "TABLE" : "DIVISIONS");
        const QString shot = dir.filePath(layout + ".png");
        // A fresh profile for each run keeps the browser from using the state of another run or of
        // the user's own browser.
        QTemporaryDir profile;
        const ToolRun chromium = runTool("chromium",
                                         {"--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                                          "--user-data-dir=" + profile.path(), "--window-size=900,1200",
                                          "--screenshot=" + shot, "file://" + file});
        // The picture's existence is the test of success here; the exit code is not looked at, and
        // the error output is shown if the picture is missing.
        ASSERT_TRUE(QFileInfo::exists(shot)) << chromium.err.toStdString();
        const QImage image(shot);
        ASSERT_FALSE(image.isNull());
        keepArtefact(image, "report-export-html", layout);
        // The title band's yellow and the red pictures of the images show.
        EXPECT_GT(countPixels(image, image.rect(), qRgb(0xFF, 0xFF, 0x99)), 1000) << layout.toStdString();
        // The product is 576, a lower bound and not an exact count, so smoothing at the edges of
        // the pictures does not matter.
        EXPECT_GT(countPixels(image, image.rect(), qRgb(200, 30, 30)), 16 * 12 * 3) << layout.toStdString();
    }
}

namespace {

// Lays the table out as a browser does (each cell in the first free slot of
// its row, rows below a cell with a row span taken): per cell its text, row
// and first column.
const char *const tableSlotsScript = R"(
import json, sys
from html.parser import HTMLParser
class Slots(HTMLParser):
    def __init__(self):
        super().__init__()
        self.row, self.taken, self.cells, self.cell = -1, set(), [], None
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == 'tr':
            self.row += 1
        elif tag == 'td':
            col = 0
            while (self.row, col) in self.taken:
                col += 1
            cols, rows = int(a.get('colspan') or 1), int(a.get('rowspan') or 1)
            for r in range(self.row, self.row + rows):
                for c in range(col, col + cols):
                    self.taken.add((r, c))
            self.cell = {'text': '', 'row': self.row, 'col': col}
            self.cells.append(self.cell)
    def handle_endtag(self, tag):
        if tag == 'td':
            self.cell = None
    def handle_data(self, data):
        if self.cell is not None:
            self.cell['text'] += data
s = Slots()
s.feed(open(sys.argv[1], encoding='utf-8').read())
print(json.dumps([c for c in s.cells if c['text'].strip()]))
)";

// Takes over the helpers of HtmlExportTest and gives the tests that run Python and xmllint a suite
// name of their own.
class HtmlTableInterop : public HtmlExportTest {};

} // namespace

TEST_F(HtmlTableInterop, ObjectsThatOverlapEachKeepTheirTextInACellOfTheirOwn)
{
    // Each case has boxes that overlap or share an edge, and lists the texts expected in one table
    // row. In the first, "Denmark" ends at 300 and "12.50" starts at 292: the 8 pixels in common
    // are more than the 2 that asTable() sets as cell difference. Shapes have no text and so do
    // not appear in the expected rows.
    const struct {
        const char *name;
        PageItems page;
        // Per row, the texts from left to right.
        QList<QStringList> rows;
    } cases[] = {
        {"a field moved into its neighbour",
         {{4, QRect(0, 0, 400, 20)},
          textItem(QRect(100, 0, 100, 20), "Acme"),
          textItem(QRect(200, 0, 100, 20), "Denmark"),
          textItem(QRect(292, 0, 108, 20), "12.50")},
         {{"Acme", "Denmark", "12.50"}}},
        {"two texts starting at one left edge, and a third beside them",
         {textItem(QRect(0, 0, 100, 20), "first"), textItem(QRect(0, 0, 60, 20), "second"),
          textItem(QRect(100, 0, 100, 20), "beside")},
         {{"first", "second", "beside"}}},
        {"two texts on one box, the last of the page's columns",
         {textItem(QRect(0, 0, 100, 20), "under"), textItem(QRect(0, 0, 100, 20), "over")},
         {{"under", "over"}}},
        {"texts starting inside a text over three columns",
         {textItem(QRect(0, 0, 100, 20), "a"), textItem(QRect(100, 0, 100, 20), "b"),
          textItem(QRect(200, 0, 100, 20), "c"), textItem(QRect(0, 40, 300, 20), "wide"),
          textItem(QRect(100, 40, 50, 20), "inside"), textItem(QRect(250, 40, 100, 20), "past the end")},
         {{"a", "b", "c"}, {"wide", "inside", "past the end"}}},
        {"a tall text with texts starting below its top",
         {textItem(QRect(0, 0, 200, 40), "tall"), textItem(QRect(0, 20, 100, 20), "below"),
          textItem(QRect(100, 20, 100, 20), "beside below")},
         {{"tall"}, {"below", "beside below"}}},
        {"a rectangle behind a text that starts where it does",
         {PageItem{kindCode(TWZPageObjectKind::Shape), QRect(0, 0, 200, 40), "", {}},
          textItem(QRect(0, 0, 200, 20), "framed"), textItem(QRect(100, 20, 100, 20), "inside the frame")},
         {{"framed"}, {"inside the frame"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The returned text is not needed, as the script reads the file.
        exportHtml({c.page}, asTable);
        const ToolRun slots = runTool("/usr/bin/python3", {"-c", tableSlotsScript, file()});
        ASSERT_EQ(slots.exitCode, 0) << slots.err.toStdString();
        const QJsonArray cells = QJsonDocument::fromJson(slots.out).array();
        // Finds the first cell whose whole text is equal, so the texts within one case must
        // differ. A text that is not there gives an empty object, which the loop below reports.
        const auto cellOf = [&](const QString &text) {
            for (const QJsonValue &cell : cells)
                if (cell["text"].toString() == text)
                    return cell.toObject();
            return QJsonObject();
        };
        for (const QStringList &row : c.rows) {
            QList<QJsonObject> found;
            for (const QString &text : row) {
                found << cellOf(text);
                EXPECT_FALSE(found.last().isEmpty())
                    << text.toStdString() << " is missing from " << slots.out.toStdString();
            }
            // A missing text has been reported already. Its row and column would read as 0 and
            // only add misleading failures, so the placing of this row is not compared.
            if (std::any_of(found.begin(), found.end(), [](const QJsonObject &o) { return o.isEmpty(); }))
                continue;
            // One row, each text in a column of its own, in the order of the page.
            for (qsizetype i = 1; i < found.size(); ++i) {
                // Rows are compared with the first text's row and not with a fixed number, so rows
                // added above do not matter.
                EXPECT_EQ(found[i]["row"].toInt(), found[0]["row"].toInt()) << row.join(", ").toStdString();
                // Strictly greater: texts that overlap on the page may not share a column, and
                // their order from left to right must stay.
                EXPECT_GT(found[i]["col"].toInt(), found[i - 1]["col"].toInt()) << row.join(", ").toStdString();
            }
        }
        // Cells moved apart must still make a well-formed table, so the parser may have nothing to
        // report for any case.
        const ToolRun lint = runTool("xmllint", {"--html", "--noout", file()});
        EXPECT_TRUE(lint.err.isEmpty()) << lint.err.toStdString();
    }
}
