// Field and table mappings in their line and XML text forms: reading every
// line syntax, writing and reading the XML form, loading and saving files.

#include "wzcommon/dataexport/wzTableMappings.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"

#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace tabulix;
using namespace tabulix::test;

namespace {

QByteArray readAll(const QString &path)
{
    // A file that cannot be opened gives an empty array, the same as an empty file.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A fatal assertion needs a function returning void and leaves only this helper; the calling
    // test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The message SetTextStr raised, empty when it read the text.
template <class Set>
QString readError(Set &set, const QString &text)
{
    // Catches the library's Exception, so mapping errors and number conversion errors both come
    // back as text. The set keeps whatever was read before the error, which callers check
    // afterwards.
    try {
        set.SetTextStr(text);
    } catch (const Exception &e) {
        return e.message();
    }
    return QString();
}

// xmllint's complaints about a file; empty when it is well-formed.
QString xmllintErrors(const QString &path)
{
    // With --noout xmllint does not print the document, so what it writes is only complaints.
    const ProgramRun r = runWithTimeLimit(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path}, 60000);
    if (!r.succeeded())
        return QStringLiteral("xmllint: ") + QString::fromUtf8(r.err) + QString::fromUtf8(r.out);
    return QString();
}

// Sets an environment variable for one scope and restores it afterwards.
class ScopedEnv {
public:
    // `m_had` is needed beside the old value because qgetenv returns an empty array both for an
    // unset variable and for an empty one. The name is kept as a pointer, so it must outlive the
    // object; callers pass literals.
    ScopedEnv(const char *name, const std::optional<QByteArray> &value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        // An empty optional removes the variable for the scope, which differs from setting it to
        // an empty value.
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

// Golden files hold the expected XML without a byte-order mark, so callers cut the mark off the
// written file before comparing.
QString goldenPath(const char *name)
{
    return fixturePath(QStringLiteral("dataexport/mappings/") + QLatin1String(name));
}

// Two mappings with every value the PostgreSQL form carries, one of them an
// expression with a target file and totals.
void fillFieldMappings(TFieldMappings &set)
{
    set.SetTargetDbDrv(ddPGSQL);
    set.SetKeyFields(QStringLiteral("ID"));
    set.SetSerializeSoftwareDetails(true);
    // The ampersand here, and the quotes and angle brackets in the description below, have to be
    // escaped in the XML and come back unchanged.
    set.SetSoftware(QStringLiteral("Tabulix & friends"));
    set.SetSoftwareVersion(QStringLiteral("1.0"));
    TFieldMapping *a = set.Add();
    a->SetSrcFieldName(QStringLiteral("Order Date"));
    a->SetSrcFieldType(ftDateTime);
    a->SetTrgFieldName(QStringLiteral("order_date"));
    a->SetTrgFieldSQLType(QStringLiteral("TIMESTAMP"));
    a->SetTrgFieldNotNull(true);
    a->SetTrgFieldDefaultValue(QStringLiteral("now()"));
    a->SetTrgFieldCollation(QStringLiteral("C"));
    a->SetTrgFieldDescription(QStringLiteral("when \"ordered\" <first>"));
    a->SetTrgPrimaryKey(true);
    TFieldMapping *b = set.Add();
    // The vez_expr wrapper is what makes this source an expression instead of a field name. No
    // source type is set for it.
    b->SetSrcFieldName(QStringLiteral("vez_expr(Price * 2)"));
    b->SetTrgFieldName(QStringLiteral("Total"));
    b->SetTrgFieldSQLType(QStringLiteral("NUMERIC"));
    b->SetTrgFieldSize(18);
    b->SetTrgFieldScale(2);
    b->SetTrgFieldComputed(QStringLiteral("price * 2"));
    b->SetTrgFieldComputedStored(true);
    b->SetTrgFieldIdentityType(QStringLiteral("BY DEFAULT"));
    b->SetTrgFieldIdentityParams(QStringLiteral("START WITH 5"));
    b->SetTrgSQLSpecification(QStringLiteral("NUMERIC(18, 2)"));
    b->SetTrgFileName(QStringLiteral("R&D/vez_total.txt"));
    b->SetTrgTotalsExpression(QStringLiteral("sum(Total)"));
    // Set last, once the target types above are filled in; the round trip expects the loaded set
    // to report the same flag.
    set.SetTargetTypesInitialized(true);
}

// Two table mappings into one file, the first with its own field mappings.
void fillTableMappings(TTableMappings &set, TDBDrv drv)
{
    // The driver decides which form is written, so the same two mappings give a different golden
    // file for HTML, Excel and PostgreSQL.
    set.SetTrgDBDrv(drv);
    TTableMapping *t = set.Add();
    t->SetSrcTableName(QStringLiteral("orders"));
    // The outer spaces are there to be lost: the title is expected back as "Orders".
    t->SetSrcDatasetTitle(QStringLiteral(" Orders "));
    t->SetTrgTableName(QStringLiteral("ORDERS"));
    t->SetTrgFileName(QStringLiteral("out & more.html"));
    t->SetTrgTableTitle(QStringLiteral("All <orders>"));
    t->SetTrgHtmlDocTitle(QStringLiteral("Orders"));
    t->SetTrgHtmlTableId(QStringLiteral("t1"));
    t->SetTrgHtmlStepNo(2);
    t->SetTrgSheetName(QStringLiteral("Data"));
    t->SetTrgRangeName(QStringLiteral("Orders"));
    t->SetRecordLogFileName(QStringLiteral("rec.log"));
    t->SetExportMode(QStringLiteral("emAppend"));
    // These field mappings belong to the table mapping and are written nested inside it; the
    // second table mapping gets none.
    TFieldMapping *m = t->FieldMappings()->Add();
    m->SetSrcFieldName(QStringLiteral("id"));
    m->SetSrcFieldType(ftInteger);
    m->SetTrgFieldName(QStringLiteral("ID"));
    m->SetTrgFieldSQLType(QStringLiteral("INTEGER"));
    t->FieldMappings()->SetTargetTypesInitialized(true);
    TTableMapping *u = set.Add();
    // The source is a query instead of a table name, and its `<` is another character the XML has
    // to escape.
    u->SetSrcDatasetType(tmtSQLText);
    u->SetSrcSQLText(QStringLiteral("select * from items where price < 10"));
    u->SetTrgTableName(QStringLiteral("CHEAP"));
    // Both mappings name the same file, so their table ids and sheet names must differ; loading
    // refuses a pair that occurs twice.
    u->SetTrgFileName(QStringLiteral("out & more.html"));
    u->SetTrgHtmlTableId(QStringLiteral("t2"));
    u->SetTrgSheetName(QStringLiteral("Cheap"));
}

} // namespace

// Every line syntax of field mappings, one case per line text: the mapping
// it gives, or the message it is refused with.
TEST(MappingText, FieldMappingLines)
{
    // A null `error` means the line is read and `source`, `target` and `expression` are compared.
    // Otherwise only the message counts and the source and target are null.
    struct Case {
        const char *text;
        const char *source;
        const char *target;
        bool expression;
        const char *error;
    };
    // In the plain form the source loses its trailing space while the target keeps its leading
    // one, so "A = B" gives "A" and " B". An expression is allowed as the source only, and its own
    // `=` and quotes do not split the line. In the tag form each side needs a name, a name given
    // twice is refused, and a bad number adds the conversion error on a second line.
    const Case cases[] = {
        {"Order Date=OrderDate", "Order Date", "OrderDate", false, nullptr},
        {"A = B", "A", " B", false, nullptr},
        {"vez_expr(Price * 2)=DoublePrice", "vez_expr(Price * 2)", "DoublePrice", true, nullptr},
        {"VEZ_EXPR(iif(a = 1, 'x', 'y'))=Flag", "VEZ_EXPR(iif(a = 1, 'x', 'y'))", "Flag", true, nullptr},
        {"A", "A", "", false, nullptr},
        {"Amount (USD)=X", nullptr, nullptr, false, "MapErr-00001: Invalid mapping in line 1."},
        {"A=B=C", nullptr, nullptr, false, "MapErr-00001: Invalid mapping in line 1."},
        {"=B", nullptr, nullptr, false, "MapErr-00001: Invalid mapping in line 1."},
        {"A=vez_expr(1)", nullptr, nullptr, false, "MapErr-00001: Invalid mapping in line 1."},
        {"vez_expr(a))=B", nullptr, nullptr, false, "MapErr-00001: Invalid mapping in line 1."},
        // An unterminated quote would otherwise cut the line short.
        {"O'Brien=Name", nullptr, nullptr, false, "MapErr-00001: Invalid mapping in line 1."},
        {"<name>CUSTNO</name><type>integer</type>=<name>CustomerId</name><type>INT</type>", "CUSTNO", "CustomerId",
         false, nullptr},
        {"<name>A</name><size>x</size>=<name>B</name>", nullptr, nullptr, false,
         "MapErr-00001: Invalid mapping in line 1.\r\n'x' is not a valid integer value"},
        {"<name></name>=<name>B</name>", nullptr, nullptr, false, "MapErr-00001: Invalid mapping in line 1."},
        {"<name>A</name><name>B</name>", nullptr, nullptr, false, "MapErr-00001: Invalid mapping in line 1."},
        {"<width>3</width>", nullptr, nullptr, false, "MapErr-00001: Invalid mapping in line 1."},
        {"=<name>B</name>", nullptr, nullptr, false, "MapErr-00001: Invalid mapping in line 1."},
        {"<name>A</type>", nullptr, nullptr, false, "MapErr-00001: Invalid mapping in line 1."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // A new set for each case, so that a count of 0 after an error shows the refused line left
        // no half-filled mapping.
        TFieldMappings set;
        const QString error = readError(set, QString::fromUtf8(c.text));
        if (c.error) {
            EXPECT_EQ(error, QString::fromUtf8(c.error));
            EXPECT_EQ(set.Count(), 0);
            continue;
        }
        ASSERT_EQ(error, QString());
        ASSERT_EQ(set.Count(), 1);
        EXPECT_EQ(set[0]->SrcFieldName(), QString::fromUtf8(c.source));
        EXPECT_EQ(set[0]->TrgFieldName(), QString::fromUtf8(c.target));
        EXPECT_EQ(set[0]->SrcIsExpression(), c.expression);
        // Reading lines leaves the flag false, even for the case that gives a target type in its
        // tag.
        EXPECT_TRUE(set.TargetTypesInitialized() == false);
    }

    // The tags carry types, sizes and scales on both sides.
    TFieldMappings set;
    // Tag names may have spaces and capitals, and the type text is trimmed. The second line has no
    // target side at all, which is allowed, so its memo type and size belong to the source.
    set.SetTextStr(QStringLiteral("< NAME >CUSTNO</name><type>integer</type>=<name>Total</name><type> NUMERIC </type>"
                                  "<size>10</size><precision>2</precision>\n"
                                  "<name>NOTE</name><type>memo</type><size>0</size><size>5</size>"));
    ASSERT_EQ(set.Count(), 2);
    EXPECT_EQ(set[0]->SrcFieldType(), ftInteger);
    EXPECT_EQ(set[0]->TrgFieldSQLType(), QStringLiteral("NUMERIC"));
    EXPECT_EQ(set[0]->TrgFieldSize(), 10);
    EXPECT_EQ(set[0]->TrgFieldScale(), 2);
    EXPECT_EQ(set[1]->SrcFieldType(), ftMemo);
    EXPECT_EQ(set[1]->SrcFieldSize(), 5); // a size of 0 may be given again
}

// Lines are counted from 1 with comments and empty lines; the mappings read
// before a bad line stay, and a line read alone reports no number.
TEST(MappingText, LineNumbersAndPartialReads)
{
    TFieldMappings set;
    EXPECT_EQ(readError(set, QStringLiteral("; comment\r\n\r\nA=B=C")),
              QStringLiteral("MapErr-00001: Invalid mapping in line 3."));
    EXPECT_EQ(readError(set, QStringLiteral("A=B\r; comment\n\nC=D\r\nE=F=G\nH=I")),
              QStringLiteral("MapErr-00001: Invalid mapping in line 5."));
    ASSERT_EQ(set.Count(), 2);
    EXPECT_EQ(set[1]->SrcFieldName(), QStringLiteral("C"));

    // SetTextStr replaces the two mappings left from above, so the set starts again with one.
    set.SetTextStr(QStringLiteral("a=b"));
    try {
        set.AddAsString(QStringLiteral("x=y=z"));
        FAIL() << "no error";
    } catch (const EMappingError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("MapErr-00002: Invalid mapping."));
    }
    // The counter is passed by reference and moves on by one for each call, whether the line is a
    // comment, a mapping or an error: 6 becomes 7, then 8, then 9.
    int line = 6;
    set.AddAsString(QStringLiteral("  ; skipped"), line);
    EXPECT_EQ(line, 7);
    set.AddAsString(QStringLiteral("c = d"), line);
    // Just a=b and c=d are in the set; neither the refused line nor the comment added anything.
    EXPECT_EQ(set.Count(), 2);
    EXPECT_THROW(set.AddAsString(QStringLiteral("(x)=y"), line), EMappingError);
    EXPECT_EQ(line, 9);
}

TEST(MappingText, TableMappingLines)
{
    // Works as in the field mapping test: a null `error` marks a line that must be read, and a
    // refused one has no source or target.
    struct Case {
        const char *text;
        const char *source;
        const char *target;
        const char *error;
    };
    // Table names may hold parentheses, which field names may not. The source tags must include a
    // table name, an unknown tag is refused, and so is a tag given twice. The step number is the
    // exception to the last rule, but only while it still has its starting value of 1, so 3
    // followed by 4 is an error.
    const Case cases[] = {
        {"orders = Orders Out", "orders", " Orders Out", nullptr},
        {"my table(1)=T", "my table(1)", "T", nullptr},
        {"orders", "orders", "", nullptr},
        {"a=b=c", nullptr, nullptr, "MapErr-00001: Invalid mapping in line 1."},
        {"=b", nullptr, nullptr, "MapErr-00001: Invalid mapping in line 1."},
        {"<filename>x</filename>=<tablename>b</tablename>", nullptr, nullptr,
         "MapErr-00001: Invalid mapping in line 1."},
        {"<tablename>a</tablename>=<htmlstepno>y</htmlstepno>", nullptr, nullptr,
         "MapErr-00001: Invalid mapping in line 1.\r\n'y' is not a valid integer value"},
        {"<tablename>a</tablename>=<htmlstepno>3</htmlstepno><htmlstepno>4</htmlstepno>", nullptr, nullptr,
         "MapErr-00001: Invalid mapping in line 1."},
        {"<tablename>a</tablename>=<sheetname>S</sheetname><sheetname>T</sheetname>", nullptr, nullptr,
         "MapErr-00001: Invalid mapping in line 1."},
        {"<tablename>a</tablename>=<colour>red</colour>", nullptr, nullptr,
         "MapErr-00001: Invalid mapping in line 1."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        TTableMappings set;
        const QString error = readError(set, QString::fromUtf8(c.text));
        if (c.error) {
            EXPECT_EQ(error, QString::fromUtf8(c.error));
            EXPECT_EQ(set.Count(), 0);
            continue;
        }
        ASSERT_EQ(error, QString());
        ASSERT_EQ(set.Count(), 1);
        EXPECT_EQ(set[0]->SrcTableName(), QString::fromUtf8(c.source));
        EXPECT_EQ(set[0]->TrgTableName(), QString::fromUtf8(c.target));
    }

    TTableMappings set;
    // Every target tag once, with spaces around the values that are expected trimmed. The step
    // number comes twice, 1 and then 3, which is accepted because 1 counts as not yet given.
    set.SetTextStr(QStringLiteral(
        "<tablename>orders</tablename>=<tablename>ORD</tablename><filename> out.html </filename>"
        "<tabletitle>All orders</tabletitle><htmldoctitle>Doc</htmldoctitle><htmltableid>t1</htmltableid>"
        "<htmlstepno>1</htmlstepno><htmlstepno>3</htmlstepno><sheetname>Data</sheetname><rangename>R1</rangename>"
        "<recordlogfilename> r.log </recordlogfilename><badrecordlogfilename>b.log</badrecordlogfilename>"
        "<sqlstatementtype> INSERT </sqlstatementtype><exportmode> emAppend </exportmode>\r\n"
        "<tablename>items</tablename>=<htmlstepno>0</htmlstepno>"));
    ASSERT_EQ(set.Count(), 2);
    const TTableMapping *t = set[0];
    EXPECT_EQ(t->SrcTableName(), QStringLiteral("orders"));
    EXPECT_EQ(t->TrgTableName(), QStringLiteral("ORD"));
    EXPECT_EQ(t->TrgFileName(), QStringLiteral("out.html"));
    EXPECT_EQ(t->TrgTableTitle(), QStringLiteral("All orders"));
    EXPECT_EQ(t->TrgHtmlDocTitle(), QStringLiteral("Doc"));
    EXPECT_EQ(t->TrgHtmlTableId(), QStringLiteral("t1"));
    EXPECT_EQ(t->TrgHtmlStepNo(), 3);
    EXPECT_EQ(t->TrgSheetName(), QStringLiteral("Data"));
    EXPECT_EQ(t->TrgRangeName(), QStringLiteral("R1"));
    EXPECT_EQ(t->RecordLogFileName(), QStringLiteral("r.log"));
    EXPECT_EQ(t->BadRecordLogFileName(), QStringLiteral("b.log"));
    EXPECT_EQ(t->SQLStatementType(), QStringLiteral("INSERT"));
    EXPECT_EQ(t->ExportMode(), QStringLiteral("emAppend"));
    // A step number of 0 is raised to 1, the lowest step.
    EXPECT_EQ(set[1]->TrgHtmlStepNo(), 1);
}

// The XML forms as files: each equals its golden, is well-formed, and reads
// back into an equal set.
TEST(MappingText, XmlFormsRoundTrip)
{
    QTemporaryDir dir;
    {
        TFieldMappings set;
        fillFieldMappings(set);
        const QString path = dir.filePath(QStringLiteral("fields.xml"));
        set.SaveToFile(path);
        // Saving counts as the point from which changes are tracked, so the set is unmodified
        // again.
        EXPECT_FALSE(set.Modified());
        const QByteArray bytes = readAll(path);
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
        // The first three bytes are the UTF-8 mark, which the golden file does not have.
        EXPECT_EQ(bytes.mid(3), readAll(goldenPath("fields-pgsql.xml")));
        EXPECT_EQ(xmllintErrors(path), QString());

        // The driver and the software details are set by hand before loading, so that both sets
        // hold the same values for them when they are compared.
        TFieldMappings loaded;
        loaded.SetTargetDbDrv(ddPGSQL);
        loaded.SetSerializeSoftwareDetails(true);
        loaded.SetSoftware(set.Software());
        loaded.SetSoftwareVersion(set.SoftwareVersion());
        loaded.LoadFromFile(path);
        EXPECT_EQ(loaded.FileName(), path);
        EXPECT_TRUE(loaded.TargetTypesInitialized());
        EXPECT_TRUE(loaded.HasTargetFiles());
        EXPECT_TRUE(loaded.HasTargetTotalsExpressions());
        EXPECT_EQ(loaded[1]->TrgFileName(), QStringLiteral("R&D/vez_total.txt"));
        // The file name belongs to the state as well: saving gave `path` to the one set and
        // loading gave it to the other.
        EXPECT_TRUE(loaded.IsEqualTo(&set));
    }
    // One round for each form. The name of the golden file also serves as the name of the written
    // file and as the trace shown on failure.
    for (const auto &[drv, golden] : {std::pair{ddHTML, "tables-html.xml"}, std::pair{ddExcelXlsx, "tables-xlsx.xml"},
                                     std::pair{ddPGSQL, "tables-pgsql.xml"}}) {
        SCOPED_TRACE(golden);
        TTableMappings set;
        fillTableMappings(set, drv);
        const QString path = dir.filePath(QLatin1String(golden));
        set.SaveToFile(path);
        EXPECT_EQ(readAll(path).mid(3), readAll(goldenPath(golden)));
        EXPECT_EQ(xmllintErrors(path), QString());
        TTableMappings loaded;
        // The driver is set before loading, so that the set reads and later writes the same form
        // as the original.
        loaded.SetTrgDBDrv(drv);
        loaded.LoadFromFile(path);
        ASSERT_EQ(loaded.Count(), 2);
        EXPECT_EQ(loaded[0]->SrcDatasetTitle(), QStringLiteral("Orders"));
        EXPECT_EQ(loaded[1]->SrcSQLText(), set[1]->SrcSQLText());
        // The nested field mappings are compared in all three forms; the whole set is compared for
        // HTML only, further down.
        EXPECT_TRUE(loaded[0]->FieldMappings()->IsEqualTo(set[0]->FieldMappings()));
        // Read back and written again, the text is the same.
        const QString again = dir.filePath(QStringLiteral("again.xml"));
        // For the forms that leave some values out, writing the loaded set again is the check that
        // reading lost nothing of what the file holds.
        loaded.SaveToFile(again);
        EXPECT_EQ(readAll(again), readAll(path));
        if (drv == ddHTML) {
            // Equal but for what the HTML form does not carry.
            for (int i = 0; i < set.Count(); ++i) {
                // Clears in the original what the HTML file could not bring back, so that the
                // comparison covers the remaining values.
                set[i]->SetTrgTableName(QString());
                set[i]->SetTrgSheetName(QString());
                set[i]->SetTrgRangeName(QString());
                set[i]->SetExportMode(QString());
            }
            // Saving to again.xml changed the file name of the loaded set, while the original
            // still has `path`; without this line the two would differ in their names.
            loaded.SetFileName(path);
            EXPECT_TRUE(loaded.IsEqualTo(&set));
        }
    }
}

TEST(MappingText, XmlFormDetails)
{
    // An empty SQL type is written as VARCHAR and reads back as that text;
    // a source without type writes its name only.
    TFieldMappings set;
    // Only the two names are set, so everything else in the XML shows the defaults.
    TFieldMapping *m = set.Add();
    m->SetSrcFieldName(QStringLiteral("a"));
    m->SetTrgFieldName(QStringLiteral("b"));
    // The argument indents the elements by two spaces; the XML declaration stays at the left edge.
    const QString xml = set.AsXml(2);
    EXPECT_TRUE(xml.contains(QStringLiteral("\r\n          <FieldName>a</FieldName>\r\n        </Source>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<FieldType>VARCHAR</FieldType>")));
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n  <FieldMappings>")));
    TFieldMappings back;
    back.SetTextStr(xml);
    ASSERT_EQ(back.Count(), 1);
    // Only the SQL type text is filled on reading; the field type on either side stays ftUnknown.
    EXPECT_EQ(back[0]->TrgFieldSQLType(), QStringLiteral("VARCHAR"));
    EXPECT_EQ(back[0]->TrgFieldType(), ftUnknown);
    EXPECT_EQ(back[0]->SrcFieldType(), ftUnknown);

    // The names style writes lines; an ANSI declaration names its code page.
    TStringList lines;
    lines.Add(QStringLiteral(" a = b "));
    lines.Add(QStringLiteral("c"));
    TFieldMappings names;
    names.Assign(lines);
    // After Assign from a list the set writes lines instead of XML. Spaces around both names are
    // gone, and a line without a target still gets its equals sign.
    EXPECT_EQ(names.AsXml(), QStringLiteral("a=b\r\nc=\r\n"));
    EXPECT_TRUE(set.AsXml(0, TEncoding::ANSI())
                    .startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<FieldMappings>")));

    // A number that is not one fails with its conversion error.
    const QString bad = QString(xml).replace(QStringLiteral("<FieldSize>0</FieldSize>"),
                                             QStringLiteral("<FieldSize>ten</FieldSize>"));
    // In XML the conversion error arrives alone, without the MapErr-00001 line and number that the
    // tag form of a line puts before it.
    EXPECT_EQ(readError(back, bad), QStringLiteral("'ten' is not a valid integer value"));

    // Structures without items.
    EXPECT_EQ(readError(back, QStringLiteral("<FieldMappings><KeyFields/><Items></Items></FieldMappings>")),
              QStringLiteral("MapErr-00004: Invalid field mappings structure."));
    // An element that is not closed gives the same error as one without items, not a message from
    // an XML parser.
    EXPECT_EQ(readError(back, QStringLiteral("<FieldMappings>")),
              QStringLiteral("MapErr-00004: Invalid field mappings structure."));
    TTableMappings tables;
    // Table mappings report an empty item list under a number of their own.
    EXPECT_EQ(readError(tables, QStringLiteral("<TableMappings>\r\n  <Items>\r\n  </Items>\r\n</TableMappings>")),
              QStringLiteral("MapErr-00005: Invalid table mappings structure."));
}

// Loading decodes by the byte-order mark first, expands variables unless
// told not to, and checks the table mappings' names.
TEST(MappingText, LoadingFiles)
{
    QTemporaryDir dir;
    // The umlaut and the sharp s show which encoding was used to decode, and the variable shows
    // whether it was expanded.
    const QString text = QString::fromUtf8("Größe=%TABULIX_MAP_DIR%/size\r\n");
    const QString utf16 = dir.filePath(QStringLiteral("utf16.txt"));
    // FF FE is the little-endian UTF-16 mark. It is added by hand because GetBytes returns the
    // text alone.
    QByteArray bytes("\xFF\xFE");
    bytes += TEncoding::Unicode()->GetBytes(text);
    writeAll(utf16, bytes);
    const QString ansi = dir.filePath(QStringLiteral("ansi.txt"));
    writeAll(ansi, TEncoding::ANSI()->GetBytes(text));

    {
        ScopedEnv mapDir("TABULIX_MAP_DIR", QByteArray("/data"));
        // Removed for this scope, so that a value in the tester's own environment cannot turn the
        // expansion off.
        ScopedEnv action("IS_KORVANE_ACTION", std::nullopt);
        TFieldMappings set;
        // ASCII is passed on purpose: it could not give back the umlaut, so the right name shows
        // that the mark won over the argument.
        set.LoadFromFile(utf16, TEncoding::ASCII());
        ASSERT_EQ(set.Count(), 1);
        EXPECT_EQ(set[0]->SrcFieldName(), QString::fromUtf8("Größe"));
        EXPECT_EQ(set[0]->TrgFieldName(), QStringLiteral("/data/size"));
        EXPECT_FALSE(set.Modified());
        // This file has no mark, so the encoding passed in is the one that decodes it.
        set.LoadFromFile(ansi, TEncoding::ANSI());
        EXPECT_EQ(set[0]->SrcFieldName(), QString::fromUtf8("Größe"));
        {
            // Exactly "Y" switches the expansion off and leaves the placeholder in the target. The
            // inner scope ends before the next check, which unsets the variable again.
            ScopedEnv keep("IS_KORVANE_ACTION", QByteArray("Y"));
            set.LoadFromFile(utf16);
            EXPECT_EQ(set[0]->TrgFieldName(), QStringLiteral("%TABULIX_MAP_DIR%/size"));
        }
        // The value is compared with regard to case, so a small "y" leaves the expansion on.
        ScopedEnv other("IS_KORVANE_ACTION", QByteArray("y"));
        set.LoadFromFile(utf16);
        EXPECT_EQ(set[0]->TrgFieldName(), QStringLiteral("/data/size"));
    }

    struct Case {
        const char *lines;
        const char *error;
    };
    // Sheet and range names are compared without regard to case, so Data and DATA in one workbook
    // clash, and so does the file name x.xlsx with X.xlsx. Table ids do count case: t1 and T1 may
    // share a file. The same sheet in two different files is allowed. Names are also checked one
    // by one, which refuses a slash in a sheet name and a leading digit in a range name or id.
    const Case cases[] = {
        {"<tablename>a</tablename>=<filename>x.xlsx</filename><sheetname>Data</sheetname>\n"
         "<tablename>b</tablename>=<filename>X.xlsx</filename><sheetname>DATA</sheetname>",
         "MapErr-00008: Each file-sheet pair must be unique."},
        {"<tablename>a</tablename>=<filename>x.xlsx</filename><rangename>Orders</rangename>\n"
         "<tablename>b</tablename>=<filename>x.xlsx</filename><rangename>ORDERS</rangename>",
         "MapErr-00009: Each file-range pair must be unique."},
        {"<tablename>a</tablename>=<filename>x.html</filename><htmltableid>t1</htmltableid>\n"
         "<tablename>b</tablename>=<filename>x.html</filename><htmltableid>t1</htmltableid>",
         "MapErr-00010: Each file-id pair must be unique."},
        {"<tablename>a</tablename>=<filename>x.html</filename><htmltableid>t1</htmltableid>\n"
         "<tablename>b</tablename>=<filename>x.html</filename><htmltableid>T1</htmltableid>\n"
         "<tablename>c</tablename>=<filename>y.xlsx</filename><sheetname>Data</sheetname>\n"
         "<tablename>d</tablename>=<filename>x.xlsx</filename><sheetname>Data</sheetname>",
         nullptr},
        {"<tablename>a</tablename>=<sheetname>a/b</sheetname>", "MapErr-00011: Parameter 'a/b' is invalid here."},
        {"<tablename>a</tablename>=<rangename>1st</rangename>", "MapErr-00011: Parameter '1st' is invalid here."},
        {"<tablename>a</tablename>=<htmltableid>1x</htmltableid>", "MapErr-00011: Parameter '1x' is invalid here."},
        // Without a file name the table name is the file: the same sheet
        // twice in ORD clashes.
        {"a=ORD\n<tablename>a</tablename>=<tablename>ord</tablename><sheetname>S</sheetname>\n"
         "<tablename>b</tablename>=<tablename>ORD</tablename><sheetname>s</sheetname>",
         "MapErr-00008: Each file-sheet pair must be unique."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        TTableMappings set;
        // Reading from a buffer goes through LoadFromStream, so these checks are seen to run
        // without a file on disk.
        QBuffer buffer;
        buffer.setData(QByteArray(c.lines));
        buffer.open(QIODevice::ReadOnly);
        QString error;
        // Only mapping errors are caught; any other exception would fail the test instead of being
        // compared as text.
        try {
            set.LoadFromStream(buffer);
        } catch (const EMappingError &e) {
            error = e.message();
        }
        EXPECT_EQ(error, c.error ? QString::fromUtf8(c.error) : QString());
    }
    TTableMappings set;
    QBuffer buffer;
    buffer.setData(QByteArray("orders=ORD\n"));
    buffer.open(QIODevice::ReadOnly);
    set.LoadFromStream(buffer);
    // Loading fills an empty target file name from the target table name, which is why two
    // mappings to ORD count as one file above.
    EXPECT_EQ(set[0]->TrgFileName(), QStringLiteral("ORD"));

    // A missing file raises the file error, not a mapping error.
    EXPECT_THROW(set.LoadFromFile(dir.filePath(QStringLiteral("missing.xml"))), EFOpenError);
}

// Saving writes the mark only for the Unicode encodings and replaces a file
// whole; a folder that cannot be written leaves nothing behind.
TEST(MappingText, SavingFiles)
{
    QTemporaryDir dir;
    TTableMappings set;
    // This style makes saving write plain name lines instead of XML.
    set.SetStyle(mpNames);
    set.AddAsString(QStringLiteral(" orders = ORD "));
    const QString path = dir.filePath(QStringLiteral("t.txt"));
    set.SaveToFile(path, TEncoding::BigEndianUnicode());
    // The big-endian mark FE FF comes first, then the line with the spaces around both names
    // removed and a CRLF at its end.
    EXPECT_EQ(readAll(path), QByteArray("\xFE\xFF") + TEncoding::BigEndianUnicode()->GetBytes(QStringLiteral("orders=ORD\r\n")));
    set.SaveToFile(path, TEncoding::ANSI());
    // Nothing of the longer UTF-16 content is left after the second save, and ANSI text gets no
    // mark.
    EXPECT_EQ(readAll(path), QByteArray("orders=ORD\r\n"));
    EXPECT_EQ(set.FileName(), path);
    // Saved without naming an encoding, the file is the bare text once the mark is switched off.
    set.SetIncludeBOM(false);
    set.SaveToFile(path);
    EXPECT_EQ(readAll(path), QByteArray("orders=ORD\r\n"));

    EXPECT_THROW(set.SaveToFile(dir.filePath(QStringLiteral("no/such/folder/t.txt"))), Exception);
    // The file name changes only when a save succeeds, so after the failure the set still names
    // the last file really written.
    EXPECT_EQ(set.FileName(), path);
}
