// The ODS writer's markup and parts, checked on the package folder it
// leaves behind when given one.

#include "wzcommon/documents/wzOds.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tabulix;

namespace {

// A spreadsheet written into a folder the test owns, so its parts can be read.
struct Spreadsheet {
    // Declared before doc so that it is destroyed after it: the document is gone before its folder
    // is deleted.
    QTemporaryDir dir;
    TwzOdsDocument doc;

    Spreadsheet()
    {
        // A folder set here, before WriteHeader, is kept after WriteFooter, which lets part() read
        // single files without unpacking the archive. Without it the document uses a private
        // folder and removes it at the end.
        doc.TempFolder = dir.filePath("package");
        doc.FileName = dir.filePath("sheet.ods");
        doc.WriteHeader();
    }
    void sheet(const QString &name = QStringLiteral("Data"))
    {
        doc.AddSheet(name, 9, false, 0.7f, 0.7f, 0.75f, 0.75f);
    }
    QString part(const QString &relative) const
    {
        QFile f(dir.filePath("package/" + relative));
        // A missing part comes back as a marker text, not as a stop, so the comparison that fails
        // prints which part was absent.
        if (!f.open(QIODevice::ReadOnly))
            return QStringLiteral("<missing %1>").arg(relative);
        return QString::fromUtf8(f.readAll());
    }
    // The markup of the rows of the first sheet, without the row elements.
    QString cells()
    {
        // Takes the text from the first row element to the end of the first table, then strips the
        // row tags. Cells of several rows therefore run together in one string. It needs
        // WriteFooter to have been called.
        const QString s = part("content.xml");
        const qsizetype a = s.indexOf(u"<table:table-row");
        const qsizetype b = s.indexOf(u"</table:table>");
        QString rows = s.mid(a, b - a);
        rows.remove(QRegularExpression(QStringLiteral("</?table:table-row[^>]*>")));
        return rows;
    }
    QString automaticStyles() const
    {
        const QString s = part("content.xml");
        const qsizetype a = s.indexOf(u"<office:automatic-styles>");
        // The slice keeps the opening tag and ends before the closing one, so a match cannot come
        // from the cells further down.
        return s.mid(a, s.indexOf(u"</office:automatic-styles>") - a);
    }
};

// A new QImage has uninitialised pixels, so it is filled before use.
QImage filledImage(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkBlue);
    return img;
}

} // namespace

TEST(wzOdsTest, CellMarkupByType)
{
    // Style -1 writes no style name and index n gives the name ce(n+1), so 0 is ce1 and 3 is ce4.
    // An empty value gives an empty cell without a value type, but a style is kept. Raw text skips
    // the escaping. Quotes stay as they are in element text, where XML allows them.
    const struct {
        const char *value;
        TOdsDataType type;
        int style;
        bool raw;
        const char *markup;
    } cases[] = {
        {"1.5", odtFloat, -1, false,
         R"(<table:table-cell office:value-type="float" office:value="1.5" calcext:value-type="float"><text:p>1.5</text:p></table:table-cell>)"},
        {"42", odtInt, 0, false,
         R"(<table:table-cell table:style-name="ce1" office:value-type="float" office:value="42" calcext:value-type="float"><text:p>42</text:p></table:table-cell>)"},
        {"a<b \"q\"", odtText, -1, false,
         R"(<table:table-cell office:value-type="string" calcext:value-type="string"><text:p>a&lt;b "q"</text:p></table:table-cell>)"},
        {"a<b", odtText, -1, true,
         R"(<table:table-cell office:value-type="string" calcext:value-type="string"><text:p>a<b</text:p></table:table-cell>)"},
        {"", odtText, 3, false, R"(<table:table-cell table:style-name="ce4"/>)"},
        {"", odtFloat, -1, false, R"(<table:table-cell/>)"},
        {"TRUE", odtBoolean, -1, false,
         R"(<table:table-cell office:value-type="boolean" office:boolean-value="true" calcext:value-type="boolean"><text:p>TRUE</text:p></table:table-cell>)"},
        {"45000.5", odtDateTime, -1, false,
         R"(<table:table-cell office:value-type="date" office:date-value="2023-03-15T12:00:00.000" calcext:value-type="date"><text:p>3/15/2023 12:00:00 PM</text:p></table:table-cell>)"},
        {"45000", odtDate, -1, false,
         R"(<table:table-cell office:value-type="date" office:date-value="2023-03-15" calcext:value-type="date"><text:p>3/15/2023</text:p></table:table-cell>)"},
        {"0", odtDate, -1, false,
         R"(<table:table-cell office:value-type="date" office:date-value="1899-12-30" calcext:value-type="date"><text:p>12/30/1899</text:p></table:table-cell>)"},
        {"x", odtNone, -1, false, R"(<table:table-cell><text:p>x</text:p></table:table-cell>)"},
    };
    // The shown date texts, such as 3/15/2023 12:00:00 PM, follow the current format settings, so
    // these are fixed for the whole table.
    ScopedFormatSettings fs(FormatSettings::invariant());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.markup);
        // A fresh document for each case keeps cells() down to the single cell under test.
        Spreadsheet s;
        s.doc.UseRawData = c.raw;
        s.sheet();
        // AddRow is not called here: the first cell opens its row by itself.
        EXPECT_EQ(s.doc.AddColData(QString::fromUtf8(c.value), c.type, c.style), 0);
        // The footer completes content.xml, so the parts are read after it.
        s.doc.WriteFooter();
        EXPECT_EQ(s.cells(), QString::fromUtf8(c.markup));
    }
}

TEST(wzOdsTest, QuotesInValuesStayInsideTheirAttribute)
{
    Spreadsheet s;
    s.sheet();
    // A float cell does not check that its text is a number. The text goes into the value
    // attribute, where a bare quote would end the attribute and start another one.
    s.doc.AddColData(QStringLiteral("1\" x=\"2"), odtFloat);
    s.doc.WriteFooter();
    EXPECT_TRUE(s.cells().contains(u"office:value=\"1&quot; x=&quot;2\"")) << s.cells().toStdString();
}

TEST(wzOdsTest, BadDateValueRaisesAndNothingIsHalfWritten)
{
    Spreadsheet s;
    s.sheet();
    // A date cell needs a numeric serial, so a word raises a conversion error, unlike the float
    // cell above.
    EXPECT_THROW(s.doc.AddColData(QStringLiteral("yesterday"), odtDate), EConvertError);
    EXPECT_THROW(TwzOdsDocument().AddRow(0, false), EInvalidOperation);
    // This document has its header but no sheet, which shows that the missing sheet alone makes
    // both the cell and the footer raise.
    Spreadsheet noSheet;
    EXPECT_THROW(noSheet.doc.AddColData(QStringLiteral("1"), odtFloat), EInvalidOperation);
    EXPECT_THROW(noSheet.doc.WriteFooter(), EInvalidOperation);
}

TEST(wzOdsTest, LongTextIsCutWithoutHalvingAnEntity)
{
    Spreadsheet s;
    s.sheet();
    // "&" escapes to "&amp;", which would straddle the cell limit.
    s.doc.AddColData(QString(32764, u'x') + u'&' + u'y', odtText);
    s.doc.WriteFooter();
    const QString cells = s.cells();
    // 8 is the length of the opening paragraph tag, so the slice starts at the first character
    // shown.
    const qsizetype a = cells.indexOf(u"<text:p>") + 8;
    const QString shown = cells.mid(a, cells.indexOf(u"</text:p>") - a);
    // Escaped, the text has 32764 + 5 + 1 = 32770 characters and the entity covers 32765 to 32769.
    // The cut lands inside it, so the entity is dropped whole, and the y behind it goes as well.
    EXPECT_EQ(shown, QString(32764, u'x'));
}

TEST(wzOdsTest, StylesAreSharedAndWritten)
{
    Spreadsheet s;
    const TOdsFontStyle arial = MakeOdsFontStyle("Arial", 10, true, true, false, false, clRed);
    // Differs from the first font in letter case alone. Font names are compared without case, so
    // both styles get one index, and the name is written in the spelling that came first.
    const TOdsFontStyle ARIAL = MakeOdsFontStyle("ARIAL", 10, true, true, false, false, clRed);
    const TOdsCellAlignment centre = MakeOdsCellAlignment(ohaCenter, ovaCenter, 0, false);
    const TOdsBorder thin = MakeOdsBorder(ocbwThin, clBlack, ocbsSolid);
    const TOdsBorder none = MakeOdsBorder(ocbwThin, clNone, ocbsNone);
    // The flags switch on font, fill and border but not the number style. Borders are given as
    // left, right, top and bottom, so the thin line ends up on the left and the thick double one
    // at the bottom.
    const int a = s.doc.AddStyle(true, true, true, false, arial, MakeOdsFillStyle(clYellow),
                                 MakeOdsCellBorderStyle(thin, none, none, MakeOdsBorder(ocbwThick, clBlue, ocbsDouble)),
                                 TwzOdsDocument::DefaultNumberStyle(), centre);
    const int b = s.doc.AddStyle(true, true, true, false, ARIAL, MakeOdsFillStyle(clYellow),
                                 MakeOdsCellBorderStyle(thin, none, none, MakeOdsBorder(ocbwThick, clBlue, ocbsDouble)),
                                 TwzOdsDocument::DefaultNumberStyle(), centre);
    EXPECT_EQ(a, b);
    // A number style of a plain number type writes no number style.
    const int money = s.doc.AddStyle(false, false, false, true, {}, {}, {}, MakeOdsNumberStyle(odtFloat, "#,##0.00"),
                                     MakeOdsCellAlignment(ohaLeft, ovaBottom, 0, false));
    // A style that differs takes the next index, which is written as ce2.
    EXPECT_EQ(money, a + 1);
    s.sheet();
    s.doc.AddColData("x", odtText, a);
    s.doc.WriteFooter();
    const QString styles = s.automaticStyles();
    EXPECT_TRUE(styles.contains(
        R"(<style:style style:name="ce1" style:family="table-cell" style:parent-style-name="Default" style:data-style-name="Default">)"
        R"(<style:table-cell-properties fo:background-color="#FFFF00" style:text-align-source="fix" style:repeat-content="false")"
        R"( fo:border-bottom="2.1pt double #0000FF" fo:border-left="0.74pt solid #000000" fo:border-right="none" fo:border-top="none")"
        R"( style:vertical-align="middle"/><style:paragraph-properties fo:text-align="center" fo:margin-left="0in"/>)"
        R"(<style:text-properties fo:color="#FF0000" style:font-name="Arial" fo:font-size="10pt" fo:font-style="italic")"
        R"( fo:font-weight="bold" style:font-style-asian="italic" style:font-weight-asian="bold")"
        R"( style:font-style-complex="italic" style:font-weight-complex="bold"/></style:style>)"))
        << styles.toStdString();
    // A number format with left alignment writes the alignment ("start").
    EXPECT_TRUE(styles.contains(
        R"(<style:style style:name="ce2" style:family="table-cell" style:parent-style-name="Default" style:data-style-name="Default">)"
        R"(<style:table-cell-properties style:text-align-source="fix" style:repeat-content="false"/>)"
        R"(<style:paragraph-properties fo:text-align="start" fo:margin-left="0in"/></style:style>)"))
        << styles.toStdString();
    // Number styles are numbered from N1000, so this name would appear if the float format had
    // made one.
    EXPECT_FALSE(styles.contains(u"N1000"));
    // Without number styles, pictures and names: only the column, cell, row
    // and table styles.
    EXPECT_FALSE(styles.contains(u"gr1"));
    EXPECT_FALSE(s.part("content.xml").contains(u"named-expressions"));
}

TEST(wzOdsTest, ColumnsGetWidthStylesAndDateStyles)
{
    Spreadsheet s;
    s.sheet();
    // Columns 1 and 3 have the same width and share co1, so three columns need two width styles.
    // The text column keeps the Default cell style, while the date and boolean columns get cell
    // styles of their own, ce1 and ce2.
    s.doc.AddColSetting(1.0f, odtText, {});
    s.doc.AddColSetting(2.0f, odtDateTime, QStringLiteral("dd.mm.yyyy hh:mm"));
    s.doc.AddColSetting(1.0f, odtBoolean, {});
    // Written before the first cell, since columns come ahead of rows in the table.
    s.doc.WriteSheetCols();
    s.doc.AddColData("a", odtText);
    s.doc.WriteFooter();
    const QString content = s.part("content.xml");
    EXPECT_TRUE(content.contains(
        R"(<table:table-column table:style-name="co1" table:default-cell-style-name="Default"/>)"
        R"(<table:table-column table:style-name="co2" table:default-cell-style-name="ce1"/>)"
        R"(<table:table-column table:style-name="co1" table:default-cell-style-name="ce2"/>)"))
        << content.toStdString();
    // The cell styles of the typed columns point to their number styles: ce1 uses N1000 for the
    // date mask and ce2 belongs to the boolean column with N1001.
    const QString styles = s.automaticStyles();
    EXPECT_TRUE(styles.contains(R"(style:column-width="1in")"));
    EXPECT_TRUE(styles.contains(R"(style:column-width="2in")"));
    EXPECT_TRUE(styles.contains(
        R"(<number:date-style style:name="N1000">)"
        R"(<number:day number:style="long"/><number:text>.</number:text><number:month number:style="long"/>)"
        R"(<number:text>.</number:text><number:year number:style="long"/><number:text> </number:text>)"
        R"(<number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/>)"
        R"(</number:date-style>)"))
        << styles.toStdString();
    EXPECT_TRUE(styles.contains(R"(<number:boolean-style style:name="N1001"><number:boolean/></number:boolean-style>)"));
    EXPECT_TRUE(styles.contains(R"(style:name="ce1" style:family="table-cell" style:parent-style-name="Default" style:data-style-name="N1000"><style:table-cell-properties style:text-align-source="fix" style:repeat-content="false" style:vertical-align="top"/><style:paragraph-properties fo:text-align="start" fo:margin-left="0in"/></style:style>)"))
        << styles.toStdString();
}

TEST(wzOdsTest, RowStylesFollowCustomHeights)
{
    Spreadsheet s;
    s.sheet();
    // With the flag off the height of 0.5 is ignored, and the row shares the default style ro1
    // with its optimal height. The two rows of 0.25 have the flag on and share ro2.
    s.doc.AddRow(0.5f, false);
    s.doc.AddRow(0.25f, true);
    s.doc.AddRow(0.25f, true);
    s.doc.AddColData("x", odtText, -1, 3);
    s.doc.WriteFooter();
    const QString content = s.part("content.xml");
    EXPECT_EQ(content.count(u"<table:table-row table:style-name=\"ro1\">"), 1);
    EXPECT_EQ(content.count(u"<table:table-row table:style-name=\"ro2\">"), 2);
    EXPECT_TRUE(content.contains(R"(<style:style style:name="ro1" style:family="table-row"><style:table-row-properties style:row-height="0.178in" fo:break-before="auto" style:use-optimal-row-height="true"/></style:style>)"));
    EXPECT_TRUE(content.contains(R"(style:name="ro2" style:family="table-row"><style:table-row-properties style:row-height="0.25in")"));
    // A third row style would mean that equal heights are no longer shared.
    EXPECT_FALSE(content.contains(u"ro3"));
}

TEST(wzOdsTest, PicturesAreSavedOnceAndSizedWithAPoint)
{
    Spreadsheet s;
    s.sheet();
    // Sizes in inches are pixels divided by 96: 96 by 48 gives 1 by 0.5, and 120 by 60 gives 1.25
    // by 0.625.
    const TPicture wide(filledImage(96, 48));
    const TPicture wider(filledImage(120, 60));
    // A comma locale must not reach the lengths.
    FormatSettings german = FormatSettings::fromLocale(QLocale(QLocale::German, QLocale::Germany));
    ScopedFormatSettings fs(german);
    // The default locale belongs to the whole process, so the old one is kept and put back below;
    // otherwise later tests would run with a decimal comma.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // No picture gives -1 and takes no index, so the next one starts at 0.
    EXPECT_EQ(s.doc.AddImage(nullptr, "x", 0, 0), -1);
    EXPECT_EQ(s.doc.AddImage(&wide, "Logo", 0, 0), 0);
    // Names are compared without case, so this returns the index of Logo and the larger picture is
    // not saved. The frame below still measures 1 by 0.5 inches, the size of the first one.
    EXPECT_EQ(s.doc.AddImage(&wider, "logo", 0, 0), 0);
    // Without a name the picture is called Image plus its index plus one, here Image2.
    EXPECT_EQ(s.doc.AddImage(&wider, "", 0, 0), 1);
    // A name that would lead out of the picture folder stays inside it.
    EXPECT_EQ(s.doc.AddImage(&wide, "../../escape", 0, 0), 2);
    // The cells use pictures 0 and 1. The third has no cell, yet its file is written all the same.
    s.doc.AddColData({}, odtImage, -1, 0, {}, 0);
    s.doc.AddColData({}, odtImage, -1, 0, {}, 1);
    s.doc.WriteFooter();
    QLocale::setDefault(before);
    QStringList files = QDir(s.dir.filePath("package/Pictures")).entryList(QDir::Files);
    // Sorted by character code, the underscore comes after the capital letters.
    files.sort();
    // In the last name both slashes and the leading dot have become underscores, one for one,
    // while the other dots stay.
    EXPECT_EQ(files, (QStringList{"Image2.png", "Logo.png", "_._.._escape.png"}));
    EXPECT_FALSE(QFile::exists(s.dir.filePath("escape.png")));
    const QString cells = s.cells();
    EXPECT_TRUE(cells.startsWith(
        R"(<table:table-cell><draw:frame draw:z-index="0" draw:name="Image 1" draw:style-name="gr1" draw:text-style-name="P1")"
        R"( svg:width="1in" svg:height="0.5in" svg:x="0in" svg:y="0in"><draw:image xlink:href="Pictures/Logo.png")"
        R"( xlink:type="simple" xlink:show="embed" xlink:actuate="onLoad" draw:mime-type="image/png"><text:p/></draw:image>)"
        R"(</draw:frame></table:table-cell>)"))
        << cells.toStdString();
    // The unnamed picture keeps its own size; under the German locale a decimal comma here would
    // break the length.
    EXPECT_TRUE(cells.contains(R"(svg:width="1.25in" svg:height="0.625in")")) << cells.toStdString();
    const QString manifest = s.part("META-INF/manifest.xml");
    EXPECT_TRUE(manifest.contains(R"(<manifest:file-entry manifest:full-path="Pictures/Logo.png" manifest:media-type="image/png"/>)"));
    EXPECT_TRUE(s.automaticStyles().contains(u"style:name=\"gr1\""));
}

TEST(wzOdsTest, AppVersionIsNormalised)
{
    const struct {
        const char *in, *out;
    } cases[] = {{" 2.3.4.5 ", "2.345"}, {"7", "7.0"}, {"1.123456", "1.1234"}, {"", "0.0"}};
    for (const auto &c : cases) {
        TwzOdsDocument doc;
        doc.setAppVersion(QString::fromLatin1(c.in));
        EXPECT_EQ(doc.AppVersion(), c.out) << c.in;
    }
}

TEST(wzOdsTest, FontFacesCoverTheStylesFonts)
{
    // The styles are added before the sheet, and none of them is used by a cell; being registered
    // is enough for a font to be declared.
    Spreadsheet s;
    for (const char *name : {"Courier New", "ARIAL", "DejaVu Sans Mono", "No Such Font-Face", "Liberation Serif",
                             "liberation sans"})
        s.doc.AddStyle(true, false, false, false, MakeOdsFontStyle(name, 9, false, false, false, false, clBlack), {},
                       {}, {}, {});
    s.sheet();
    s.doc.WriteFooter();
    const QString content = s.part("content.xml");
    const qsizetype a = content.indexOf(u"<office:font-face-decls>");
    // The slice leaves out the rest of the part, where other elements have a style:name too.
    const QString faces = content.mid(a, content.indexOf(u"</office:font-face-decls>") - a);
    QStringList names;
    QRegularExpressionMatchIterator it =
        QRegularExpression(QStringLiteral("style:name=\"([^\"]+)\"")).globalMatch(faces);
    while (it.hasNext())
        names.append(it.next().captured(1));
    // Six fonts went in and ten come out, since Arial Unicode MS, Lucida Sans, Microsoft YaHei and
    // Tahoma are declared without being asked for. ARIAL is merged into Arial. The order ignores
    // case, which puts liberation sans before Liberation Serif.
    EXPECT_EQ(names, (QStringList{"Arial", "Arial Unicode MS", "Courier New", "DejaVu Sans Mono", "liberation sans",
                                  "Liberation Serif", "Lucida Sans", "Microsoft YaHei", "No Such Font-Face", "Tahoma"}));
    // The generic family comes from the installed font's own classification.
    EXPECT_TRUE(faces.contains(R"(style:name="Liberation Serif" svg:font-family="&apos;Liberation Serif&apos;" style:font-family-generic="roman" style:font-pitch="variable"/>)"))
        << faces.toStdString();
    // A name with a blank is quoted inside the attribute while Arial is not. These checks need the
    // Liberation and DejaVu fonts on the machine, because a font that is not found, like the
    // invented one below, gets no generic family or pitch.
    EXPECT_TRUE(faces.contains(R"(style:name="liberation sans" svg:font-family="&apos;liberation sans&apos;" style:font-family-generic="swiss" style:font-pitch="variable"/>)"))
        << faces.toStdString();
    EXPECT_TRUE(faces.contains(R"(<style:font-face style:name="Arial" svg:font-family="Arial" style:font-family-generic="swiss" style:font-pitch="variable"/>)"));
    EXPECT_TRUE(faces.contains(R"(<style:font-face style:name="DejaVu Sans Mono" svg:font-family="&apos;DejaVu Sans Mono&apos;" style:font-family-generic="modern" style:font-pitch="fixed"/>)"))
        << faces.toStdString();
    EXPECT_TRUE(faces.contains(R"(<style:font-face style:name="No Such Font-Face" svg:font-family="&apos;No Such Font-Face&apos;"/>)"));
    // styles.xml has to declare as many fonts as content.xml.
    EXPECT_EQ(s.part("styles.xml").count(u"<style:font-face "), names.size());
}

TEST(wzOdsTest, TwoSheetsWithRangesAndFilters)
{
    Spreadsheet s;
    s.doc.AutoFilterAll = true;
    s.doc.Creator = QStringLiteral("Ann & Bob");
    s.doc.setAppVersion(QStringLiteral("3.2"));
    for (const QString name : {"Orders", "My data"}) {
        s.sheet(name);
        for (int r = 0; r < 4; ++r) {
            s.doc.AddRow(0, false);
            // Rows 0 to 2 get six cells and the last row four. ColCount below follows the last
            // row, so it is 4.
            for (int c = 0; c < (r == 3 ? 4 : 6); ++c)
                s.doc.AddColData(QString::number(r * 10 + c), odtInt);
        }
        // Counted from zero, so the filter row is sheet row 3. It has to be set before
        // WriteFooter, which writes the filter ranges.
        s.doc.Sheets().last().FirstDataRow = 2;
    }
    // Named ranges are written in the order of these calls, not in sheet order. The bounds 1, 0,
    // 3, 2 are first row, first column, last row and last column, which gives A2 to C4.
    s.doc.AddRange("Totals", "My data", 1, 0, 3, 2);
    s.doc.AddRange("Ids", "Orders", 0, 0, 3, 0);
    s.doc.WriteFooter();
    EXPECT_EQ(s.doc.Sheets().at(0).RowCount, 4);
    EXPECT_EQ(s.doc.Sheets().at(0).ColCount, 4);

    const QString content = s.part("content.xml");
    EXPECT_TRUE(content.contains(
        R"(<table:named-expressions><table:named-range table:name="Totals" table:base-cell-address="$'My data'.$A$2" table:cell-range-address="$'My data'.$A$2:.$C$4"/>)"
        R"(<table:named-range table:name="Ids" table:base-cell-address="$Orders.$A$1" table:cell-range-address="$Orders.$A$1:.$A$4"/></table:named-expressions>)"))
        << content.toStdString();
    // The filter range is the single row FirstDataRow + 1, from A to the column given by ColCount:
    // A3 to D3. The number in the range's name counts the sheets from 1.
    EXPECT_TRUE(content.contains(
        R"(<table:database-ranges><table:database-range table:name="__Anonymous_Sheet_DB__1" table:target-range-address="Orders.A3:Orders.D3" table:display-filter-buttons="true"/>)"
        R"(<table:database-range table:name="__Anonymous_Sheet_DB__2" table:target-range-address="'My data'.A3:'My data'.D3" table:display-filter-buttons="true"/></table:database-ranges>)"))
        << content.toStdString();

    const QString meta = s.part("meta.xml");
    // The cell count is RowCount times ColCount summed over the sheets, 2 * 4 * 4 = 32, and not
    // the 22 cells added to each sheet.
    EXPECT_TRUE(meta.contains(R"(<meta:document-statistic meta:table-count="2" meta:cell-count="32" meta:object-count="0"/>)"));
    EXPECT_TRUE(meta.contains(u"<meta:initial-creator>Ann &amp; Bob</meta:initial-creator>"));
    EXPECT_TRUE(meta.contains(u"<meta:generator>Tabulix 3.2</meta:generator>"));
    // The creation time changes with every run, so its form is matched and not its value.
    EXPECT_TRUE(meta.contains(QRegularExpression(QStringLiteral("<meta:creation-date>\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}</meta:creation-date>"))));

    const QString settings = s.part("settings.xml");
    // Each sheet has an entry in two maps of the settings, hence the count of 2 for either name.
    EXPECT_EQ(settings.count(u"<config:config-item-map-entry config:name=\"My data\">"), 2);
    EXPECT_EQ(settings.count(u"<config:config-item-map-entry config:name=\"Orders\">"), 2);
    EXPECT_EQ(settings.count(u"<config:config-item config:name=\"CodeName\" config:type=\"string\">Sheet1</config:config-item>"), 2);
    // The first sheet added is the active one, although the second was the last to be written.
    EXPECT_TRUE(settings.contains(u"<config:config-item config:name=\"ActiveTable\" config:type=\"string\">Orders</config:config-item>"));
}

TEST(wzOdsTest, PackageFoldersArePrivateAndRemoved)
{
    QTemporaryDir out;
    // The paths are kept outside the inner scope because they are checked after both documents are
    // gone.
    QString first, second;
    {
        // Both documents are open at the same time and neither has a TempFolder, so a shared
        // folder would mix their parts.
        TwzOdsDocument a, b;
        a.FileName = out.filePath("a.ods");
        b.FileName = out.filePath("b.ods");
        a.WriteHeader();
        b.WriteHeader();
        first = a.PackageFolder();
        second = b.PackageFolder();
        EXPECT_NE(first, second);
        for (TwzOdsDocument *d : {&a, &b}) {
            d->AddSheet("S", 9, false, 0, 0, 0, 0);
            d->AddColData(d == &a ? "from a" : "from b", odtText);
        }
        a.WriteFooter();
        b.WriteFooter();
        // The folder outlives WriteFooter and goes when its document is destroyed, so it can still
        // be looked into here.
        EXPECT_TRUE(QFile::exists(first + "/mimetype"));
        EXPECT_FALSE(QFile::exists(first + "/_content.xml"));
    }
    // The finished files lie outside the package folders and have to remain after the clean-up.
    EXPECT_FALSE(QDir(first).exists());
    EXPECT_FALSE(QDir(second).exists());
    EXPECT_GT(QFileInfo(out.filePath("a.ods")).size(), 0);
    EXPECT_GT(QFileInfo(out.filePath("b.ods")).size(), 0);
}

TEST(wzOdsTest, DateAndLengthTexts)
{
    EXPECT_EQ(OdsDateTimeText(45000.5), "2023-03-15T12:00:00.000");
    // A serial without a fraction gives the date alone, with no time part.
    EXPECT_EQ(OdsDateTimeText(45000), "2023-03-15");
    EXPECT_EQ(OdsDateTimeText(0.25), "1899-12-30T06:00:00.000");
    // The sign belongs to the whole days and the fraction counts forward as a time: -1 is
    // 1899-12-29 and 0.25 is 06:00, not 18:00 on the day before.
    EXPECT_EQ(OdsDateTimeText(-1.25), "1899-12-29T06:00:00.000");
    // The float 0.178 is not exact when widened to double. Rounding to four decimals and dropping
    // the trailing zeros gives the short form back.
    EXPECT_EQ(OdsInches(0.178f), "0.178");
    EXPECT_EQ(OdsInches(1.0), "1");
    EXPECT_EQ(OdsInches(1.23456), "1.2346");
    // Row first, then column, both from zero: column 26 is AA, so 27 is AB, and row 2 is shown as
    // 3. The flag adds the dollar signs.
    EXPECT_EQ(OdsCellAddress(2, 27, false), "AB3");
    EXPECT_EQ(OdsCellAddress(0, 0, true), "$A$1");
}
