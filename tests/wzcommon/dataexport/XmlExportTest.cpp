// Data packets and recordset documents: names, types, values, the four
// layouts checked by xmllint, and continuing a document.

#include "ExportTestSupport.h"

#include "platform/data/Field.h"
#include "platform/data/MemDataSet.h"
#include "wzcommon/dataexport/wzExportXML.h"

#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Every column family, with names that are no XML names, and values that
// hold what XML must escape or cannot hold at all.
std::unique_ptr<TMemDataSet> awkwardTable()
{
    // Once cleaned, "Order Date" and "Order/Date" are both Order_Date, so the second column ends
    // up as Order_Date1; "1st [x]" becomes _1st__x_. The first row fills every column. The second
    // is mostly null and holds "]]>" as a whole value, which is just the text that would end a
    // CDATA section.
    return memTable({{QStringLiteral("id"), ftInteger},
                     {QStringLiteral("Order Date"), ftDateTime},
                     {QStringLiteral("Order/Date"), ftString, 20},
                     {QStringLiteral("1st [x]"), ftString, 30},
                     {QStringLiteral("price"), ftFloat},
                     {QStringLiteral("amount"), ftCurrency},
                     {QStringLiteral("flag"), ftBoolean},
                     {QStringLiteral("memo"), ftMemo},
                     {QStringLiteral("bytes"), ftBytes, 4},
                     {QStringLiteral("wide"), ftWideString, 40}},
                    {{1, QStringLiteral("2024-03-05T07:08:09"), QStringLiteral("a \"quoted\" & <tagged>"),
                      QStringLiteral("bell\x07 and nul-free"), 1.5e-7, 12.5, true,
                      QStringLiteral("<b>bold</b> ]]> end\r\nline two\ttab"), QByteArray("\x01\x02", 2),
                      QString::fromUtf8("Ünïcode ✓")},
                     {-7, QVariant(), QVariant(), QStringLiteral("]]>"), QVariant(), QVariant(), false,
                      QStringLiteral("\x1F control"), QVariant(), QVariant()}});
}

QByteArray exportXml(TWZExport2XML &e, TDataSet &ds)
{
    return exportToBytes(e, ds);
}

// Returns an empty string for a well-formed file, so a test compares with QString() and a failure
// prints the parser's message. The prefix keeps the result non-empty even when the program failed
// without writing to its error output.
QString xmllintErrors(const QString &path)
{
    const ProgramRun r = runWithTimeLimit(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path}, 60000);
    return r.succeeded() ? QString() : QStringLiteral("xmllint: ") + QString::fromUtf8(r.err);
}

QStringList textLines(const QByteArray &bytes)
{
    QString text = QString::fromUtf8(bytes);
    // A byte order mark left after decoding would be part of the first line, and the declaration
    // would no longer compare equal.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // The CR LF after the last line yields one empty element: "a\r\nb\r\n" splits into three and
    // becomes two lines. Only one is dropped, so extra blank lines at the end stay visible to the
    // tests.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

// Whatever the names and values, every layout is a well-formed document.
TEST(XmlExport, EveryLayoutIsWellFormed)
{
    QTemporaryDir dir;
    auto ds = awkwardTable();
    for (int schema : {0, 1, 2, 3}) {
        for (bool cdata : {false, true}) {
            SCOPED_TRACE(schema * 10 + int(cdata));
            TWZExport2XML e;
            e.SetXMLSchema(schema);
            e.SetXMLUseCData(cdata);
            e.SetEncoding(QStringLiteral("UTF-8"));
            const QString path = dir.filePath(QStringLiteral("out%1%2.xml").arg(schema).arg(int(cdata)));
            ASSERT_EQ(exportToFile(e, *ds, path), QString());
            EXPECT_EQ(xmllintErrors(path), QString());
            const QString text = QString::fromUtf8(readFile(path));
            if (schema == 1) {
                EXPECT_TRUE(text.contains(QStringLiteral("<FIELD attrname=\"Order_Date1\"")));
                // The bell character in the value is dropped with nothing put in its place, since
                // XML 1.0 cannot hold it even as a character reference.
                EXPECT_TRUE(text.contains(QStringLiteral(" _1st__x_=\"bell and nul-free\"")));
            } else if (schema != 0 || !cdata) {
                // The CDATA setting matters to layout 0 alone, so this branch also covers layouts
                // 2 and 3 with it switched on. Quotes stay as they are in element text; in the
                // data packet's attributes they are escaped.
                EXPECT_TRUE(text.contains(QStringLiteral("<Order_Date1>a \"quoted\" &amp; &lt;tagged&gt;</Order_Date1>")));
                EXPECT_TRUE(text.contains(QStringLiteral("    <_1st__x_>]]&gt;</_1st__x_>")));
            } else {
                // "]]>" cannot stand inside a section, so it is split between two: the first holds
                // "]]" and the second ">". Read together they give the value back.
                EXPECT_TRUE(text.contains(QStringLiteral("    <_1st__x_><![CDATA[]]]]><![CDATA[>]]></_1st__x_>")));
            }
        }
    }
    // An empty Encoding writes ANSI bytes: the declaration says so.
    TWZExport2XML ansi;
    const QString path = dir.filePath(QStringLiteral("ansi.xml"));
    ASSERT_EQ(exportToFile(ansi, *ds, path), QString());
    EXPECT_TRUE(readFile(path).startsWith("<?xml version=\"1.0\" encoding=\"windows-1252\" standalone=\"yes\"?>\r\n"));
    // In windows-1252 "Ü" is the byte DC and "ï" is EF. The literal is in two pieces because "c"
    // is a hexadecimal digit and would be read as part of the escape.
    EXPECT_TRUE(readFile(path).contains("\xDCn\xEF" "code"));
    EXPECT_EQ(xmllintErrors(path), QString());
}

// The data packet: the type of every field, then one row of attributes per
// record.
TEST(XmlExport, DataPacketFieldsAndRows)
{
    auto ds = memTable({{QStringLiteral("small"), ftSmallint},
                        {QStringLiteral("flag"), ftBoolean},
                        {QStringLiteral("price"), ftFloat},
                        {QStringLiteral("amount"), ftCurrency},
                        {QStringLiteral("day"), ftDate},
                        {QStringLiteral("at"), ftTime},
                        {QStringLiteral("stamp"), ftDateTime},
                        {QStringLiteral("auto"), ftAutoInc},
                        {QStringLiteral("wide"), ftWideString, 40},
                        {QStringLiteral("raw"), ftBytes, 200},
                        {QStringLiteral("short"), ftVarBytes, 20}},
                       {{-7, true, 1.5e-7, 1234.5, QStringLiteral("2024-03-05"), QStringLiteral("07:08:09"),
                         QStringLiteral("2024-03-05T07:08:09"), 1, QStringLiteral("say \"hi\" & go\r\nnext\tcol"),
                         QByteArray("\x0F", 1), QVariant()}});
    ds->FieldByName(QStringLiteral("auto"))->SetReadOnly(true);
    TWZExport2XML e;
    e.SetEncoding(QStringLiteral("UTF-8"));
    e.SetIncludeBOM(false);
    // No mappings are added by hand, yet all eleven fields come out, in the order of the table.
    // The dataset is set before CheckMappings runs.
    e.SetSrcDataset(ds.get());
    e.CheckMappings();
    // A float shown as currency by the grid keeps only its number characters.
    e.OnGetCellParams = [](TWZExport *, int index, TDBGridCellParams &p) {
        // Index 3 is "amount", counted from zero in field order. The expected "1234.50" shows that
        // the replaced text is used, without "$" and the comma; the stored value 1234.5 has no
        // trailing zero.
        if (index == 3)
            p.Text = QStringLiteral("$1,234.50");
    };
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    e.ExportToStream(out);
    // The wide string keeps its size of 40 as WIDTH. For bytes, 20 gives 42, which fits two
    // characters a byte plus two; by that sum 200 would give 402, and 254 is expected instead.
    const QStringList expected{
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>",
        "<DATAPACKET Version=\"2.0\">",
        "<METADATA>",
        "<FIELDS>",
        "<FIELD attrname=\"small\" fieldtype=\"i4\"/>",
        "<FIELD attrname=\"flag\" fieldtype=\"boolean\"/>",
        "<FIELD attrname=\"price\" fieldtype=\"r8\"/>",
        "<FIELD attrname=\"amount\" fieldtype=\"r8\" SUBTYPE=\"Money\"/>",
        "<FIELD attrname=\"day\" fieldtype=\"date\"/>",
        "<FIELD attrname=\"at\" fieldtype=\"time\"/>",
        "<FIELD attrname=\"stamp\" fieldtype=\"datetime\"/>",
        "<FIELD attrname=\"auto\" fieldtype=\"i4\" SUBTYPE=\"Autoinc\" readonly=\"true\"/>",
        "<FIELD attrname=\"wide\" fieldtype=\"string\" WIDTH=\"40\"/>",
        "<FIELD attrname=\"raw\" fieldtype=\"string\" WIDTH=\"254\"/>",
        "<FIELD attrname=\"short\" fieldtype=\"string\" WIDTH=\"42\"/>",
        "</FIELDS>",
        "</METADATA>",
        "<ROWDATA>",
    };
    const QStringList lines = textLines(out.data());
    // Three lines follow the 18 expected ones: the single record and the two closing tags. The
    // test stops on another count because the lines below are taken by position.
    ASSERT_EQ(lines.size(), expected.size() + 3) << out.data().toStdString();
    EXPECT_EQ(lines.mid(0, expected.size()), expected);
    const QString row = lines.at(expected.size());
    EXPECT_TRUE(row.startsWith(QStringLiteral("<ROW small=\"-7\" flag=\"True\" price=\"1.5E-7\" amount=\"1234.50\"")))
        << row.toStdString();
    // Line breaks and tabs are written as character references, since a parser turns literal ones
    // in an attribute value into spaces.
    EXPECT_TRUE(row.contains(QStringLiteral(" wide=\"say &quot;hi&quot; &amp; go&#13;&#10;next&#9;col\"")));
    // A null value leaves an empty attribute; the attribute itself is not left out.
    EXPECT_TRUE(row.endsWith(QStringLiteral(" short=\"\"/>")));
    EXPECT_EQ(lines.mid(expected.size() + 1), (QStringList{"</ROWDATA>", "</DATAPACKET>"}));

    // A mapping set that is not valid is refused before anything is written.
    TWZExport2XML bad;
    // This mapping has a source name but no target name. The message counts positions from 1.
    bad.Mappings()->Add()->SetSrcFieldName(QStringLiteral("small"));
    bad.SetSrcDataset(ds.get());
    try {
        bad.CheckMappings();
        FAIL() << "no error";
    } catch (const EMappingError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("MapErr-00006: Invalid mapping in position 1."));
    }
}

// The recordset layouts, value by value.
TEST(XmlExport, RecordsetLayouts)
{
    auto ds = memTable({{QStringLiteral("id"), ftInteger}, {QStringLiteral("memo"), ftMemo}},
                       {{1, QStringLiteral("<b>x</b> ]]> y")}, {2, QVariant()}});
    struct Case {
        int schema;
        bool cdata;
        QStringList body;
    };
    // Layout 0 splits "]]>" between two CDATA sections and writes a null memo as an empty section,
    // while the integer stays plain. Layout 2 has the CDATA setting on and still escapes. Layout 3
    // puts no tags around a record. The number 7 gives the same body as 2.
    const Case cases[] = {
        {0, true,
         {"<recordset set=\"1\">", "  <row>", "    <id>1</id>", "    <memo><![CDATA[<b>x</b> ]]]]><![CDATA[> y]]></memo>",
          "  </row>", "  <row>", "    <id>2</id>", "    <memo><![CDATA[]]></memo>", "  </row>", "</recordset>"}},
        {2, true,
         {"<recordset set=\"1\">", "  <row>", "    <id>1</id>", "    <memo>&lt;b&gt;x&lt;/b&gt; ]]&gt; y</memo>", "  </row>",
          "  <row>", "    <id>2</id>", "    <memo/>", "  </row>", "</recordset>"}},
        {3, false,
         {"<recordset set=\"1\">", "    <id>1</id>", "    <memo>&lt;b&gt;x&lt;/b&gt; ]]&gt; y</memo>", "    <id>2</id>",
          "    <memo/>", "</recordset>"}},
        {7, false,
         {"<recordset set=\"1\">", "  <row>", "    <id>1</id>", "    <memo>&lt;b&gt;x&lt;/b&gt; ]]&gt; y</memo>", "  </row>",
          "  <row>", "    <id>2</id>", "    <memo/>", "  </row>", "</recordset>"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.schema);
        TWZExport2XML e;
        e.SetXMLSchema(c.schema);
        e.SetXMLUseCData(c.cdata);
        // The text goes into the opening tag as an attribute; its outer spaces are removed, so one
        // space is left after the tag name.
        e.SetXMLRSName(QStringLiteral(" set=\"1\" "));
        e.SetXMLRecordTagName(QStringLiteral("row"));
        e.SetEncoding(QStringLiteral("UTF-8"));
        const QStringList lines = textLines(exportXml(e, *ds));
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.first(), c.schema == 0 ? QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>")
                                               : QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        EXPECT_EQ(lines.mid(1), c.body);
        // The cases share one table, so the cursor goes back to the first record before the next
        // export.
        ds->First();
    }

    TWZExport2XML e;
    EXPECT_EQ(e.GetDescription(), QStringLiteral("XML"));
    EXPECT_EQ(e.XMLSchema(), 1);
    EXPECT_EQ(e.XMLRSTagName(), QStringLiteral("recordset"));
    EXPECT_EQ(e.XMLRecordTagName(), QStringLiteral("R1"));
    EXPECT_FALSE(e.UseGUIViewSettings());
}

// Name clean-up: one table of names and what they become.
TEST(XmlExport, TargetNames)
{
    // In these cases each character that a name cannot hold becomes one underscore, so a space and
    // "[" give two. A digit, "-" or "." may stand later in a name but not at its start, where an
    // underscore is put before it. Letters outside ASCII stay, and an empty name stays empty.
    const std::pair<const char *, const char *> cases[] = {
        {"Order Date", "Order_Date"}, {"Order/Date", "Order_Date"}, {"1st [x]", "_1st__x_"},
        {"-a", "_-a"},                {".b{c}", "_.b_c_"},          {"tab\there", "tab_here"},
        {"Größe", "Größe"},           {"ok_name-1.2", "ok_name-1.2"}, {"", ""}};
    for (const auto &[name, expected] : cases)
        EXPECT_EQ(TWZExport2XML::XmlName(QString::fromUtf8(name)), QString::fromUtf8(expected)) << name;

    // Names made equal are told apart by numbers appended in turn.
    auto ds = memTable({{QStringLiteral("A"), ftInteger}}, {{1}});
    TWZExport2XML e;
    for (const char *target : {"A A", "A_A", "A?A", "A_A1"}) {
        TFieldMapping *m = e.Mappings()->Add();
        m->SetSrcFieldName(QStringLiteral("A"));
        m->SetTrgFieldName(QLatin1String(target));
    }
    e.SetSrcDataset(ds.get());
    // CheckMappings changes the target names in the mappings themselves, which is why they are
    // read back from there.
    e.CheckMappings();
    QStringList names;
    for (int i = 0; i < e.Mappings()->Count(); ++i)
        names << e.Mappings()->GetItem(i)->TrgFieldName();
    // "A A" becomes A_A, which the second mapping has; adding 1 gives A_A1, which the fourth has;
    // adding 2 gives A_A12, which is free. "A?A" meets A_A, A_A1 and A_A12 in turn and ends as
    // A_A123. The numbers pile up on the name and do not replace each other.
    EXPECT_EQ(names, (QStringList{"A_A12", "A_A", "A_A123", "A_A1"}));
}

// Appending puts the rows before the closing tag of an exported document;
// a document that does not end so is left as it was.
TEST(XmlExport, AppendingToADocument)
{
    QTemporaryDir dir;
    auto first = memTable({{QStringLiteral("id"), ftInteger}, {QStringLiteral("name"), ftString, 10}},
                          {{1, QStringLiteral("one")}});
    auto second = memTable({{QStringLiteral("id"), ftInteger}, {QStringLiteral("name"), ftString, 10}},
                           {{2, QStringLiteral("two & 2")}, {3, QStringLiteral("three")}});
    // The two layouts end differently: the data packet with two closing tags, the recordset with
    // one. New rows have to go before all of them.
    for (int schema : {1, 2}) {
        SCOPED_TRACE(schema);
        const QString path = dir.filePath(QStringLiteral("data%1.xml").arg(schema));
        TWZExport2XML e;
        e.SetXMLSchema(schema);
        e.SetEncoding(QStringLiteral("UTF-8"));
        ASSERT_EQ(exportToFile(e, *first, path), QString());
        // Blank lines after the end go with the old end.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("\r\n\r\n");
        f.close();
        // A separate exporter continues the file, so nothing carries over from the first; layout
        // and encoding are set again to match the document.
        TWZExport2XML more;
        more.SetXMLSchema(schema);
        more.SetEncoding(QStringLiteral("UTF-8"));
        more.SetExportMode(emAppend);
        ASSERT_EQ(exportToFile(more, *second, path), QString());
        EXPECT_EQ(xmllintErrors(path), QString());
        const QStringList lines = textLines(readFile(path));
        if (schema == 1) {
            // A second opening tag would mean that the appended export had written a header of its
            // own.
            EXPECT_EQ(lines.count(QStringLiteral("<ROWDATA>")), 1);
            EXPECT_EQ(lines.mid(lines.size() - 5),
                      (QStringList{"<ROW id=\"1\" name=\"one\"/>", "<ROW id=\"2\" name=\"two &amp; 2\"/>",
                                   "<ROW id=\"3\" name=\"three\"/>", "</ROWDATA>", "</DATAPACKET>"}));
        } else {
            EXPECT_EQ(lines.count(QStringLiteral("  <R1>")), 3);
            EXPECT_EQ(lines.last(), QStringLiteral("</recordset>"));
        }
    }

    // No closing tag near the end: refused, the file unchanged.
    const QString other = dir.filePath(QStringLiteral("other.xml"));
    // The long filler leaves the end of this file with nothing but "x" and a closing tag that
    // belongs to neither layout.
    const QByteArray text = "<?xml version=\"1.0\"?>\r\n<notes>" + QByteArray(1200, 'x') + "</notes>\r\n";
    QFile f(other);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    TWZExport2XML more;
    more.SetExportMode(emAppend);
    more.SetSrcDataset(second.get());
    more.CheckMappings();
    QString target = other;
    EXPECT_THROW(more.ExportToFile(target), EExportCancelled);
    EXPECT_EQ(readFile(other), text);
    // These are data1.xml, data2.xml and other.xml. Hidden files are counted as well, so a
    // temporary file left behind would be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}
