/*
 * Runs the JSON and custom-text exporters over small in-memory tables and compares the bytes they
 * write. Most cases build a table with `people` and export it through `run`; the appending and
 * mapping cases drive the exporter themselves, setting the source and calling CheckMappings before
 * the export. The JSON cases cover object and raw mode, escaping, nulls, blobs, number formats and
 * appending, and one has jq parse the result. The custom cases cover expressions evaluated for
 * each record, what happens when one fails, and running aggregates. Line ends and byte-order marks
 * are part of the expected bytes.
 */
#include "ExportTestSupport.h"

#include "tests/support/TestSupport.h"

#include "platform/data/MemDataSet.h"
#include "platform/rtl/FormatSettings.h"
#include "wzcommon/dataexport/wzExportCustom.h"
#include "wzcommon/dataexport/wzExportJSON.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// ID integer, Name string, Amount float; an invalid variant is null.
std::unique_ptr<TMemDataSet> people(const QList<QVariantList> &rows)
{
    // Each row lists its values in this field order, so {1, "Ann", 2.5} is ID, Name and Amount.
    return memTable({{QStringLiteral("ID"), ftInteger},
                     {QStringLiteral("Name"), ftWideString, 40},
                     {QStringLiteral("Amount"), ftFloat}},
                    rows);
}

QByteArray run(TWZExport &e, TDataSet &ds) { return exportToBytes(e, ds); }

} // namespace

TEST(JsonExport, ObjectsAndRawMembers)
{
    auto two = people({{1, QStringLiteral("Ann"), 2.5}, {2, QStringLiteral("Bob"), QVariant()}});
    TWZExport2JSON objects;
    // The comma follows a record only when another one comes, and each record ends in CRLF, the
    // last included. A null becomes the JSON word null, not an empty string.
    EXPECT_EQ(run(objects, *two), QByteArray("{\"ID\":1,\"Name\":\"Ann\",\"Amount\":2.5},\r\n"
                                             "{\"ID\":2,\"Name\":\"Bob\",\"Amount\":null}\r\n"));
    EXPECT_EQ(objects.GetDescription(), QStringLiteral("JSON"));
    TWZExport2JSON raw;
    raw.SetUseRawData(true);
    EXPECT_EQ(run(raw, *two), QByteArray("{\"ID\":1,\"Name\":\"Ann\",\"Amount\":2.5},\r\n"
                                         "{\"ID\":2,\"Name\":\"Bob\",\"Amount\":null}\r\n"));

    // Escapes in object mode; raw mode writes text as it stands.
    auto odd = people({{3, QStringLiteral("a\"b/c\\d\u00e9\t\u0001"), 1.0}});
    TWZExport2JSON escaped;
    EXPECT_EQ(run(escaped, *odd), QByteArray("{\"ID\":3,\"Name\":\"a\\\"b\\/c\\\\d\\u00E9\\t\\u0001\",\"Amount\":1}\r\n"));
    TWZExport2JSON rawOdd;
    rawOdd.SetUseRawData(true);
    // UTF-8 makes é the two bytes C3 A9. The mark is turned off so that the output begins with the
    // brace.
    rawOdd.SetEncoding(QStringLiteral("UTF-8"));
    rawOdd.SetIncludeBOM(false);
    EXPECT_EQ(run(rawOdd, *odd), QByteArray("{\"ID\":3,\"Name\":\"a\"b/c\\d\xC3\xA9\t\x01\",\"Amount\":1}\r\n"));
}

TEST(JsonExport, SpecialNamesBlobsAndDecimalCommas)
{
    auto ds = std::make_unique<TMemDataSet>();
    ds->AddFieldDef(QStringLiteral("First Name"), ftString, 10);
    ds->AddFieldDef(QStringLiteral("Pic"), ftBlob);
    ds->AddFieldDef(QStringLiteral("Price"), ftFloat);
    ds->CreateDataSet();
    ds->Append();
    ds->FieldByName(QStringLiteral("First Name"))->SetAsString(QStringLiteral("Ann"));
    // The length is given because the bytes are binary data, not text: 0x89 and the three letters.
    ds->FieldByName(QStringLiteral("Pic"))->SetAsBytes(QByteArray("\x89PNG", 4));
    ds->FieldByName(QStringLiteral("Price"))->SetAsFloat(1234.5);
    ds->Post();
    ds->First();
    ScopedFormatSettings comma;
    // With a decimal comma in force, 1234.5 would print as 1234,5, which is not a JSON number; the
    // expected outputs below keep the point.
    comma->DecimalSeparator = QLatin1Char(',');
    TWZExport2JSON objects;
    // In object mode a name with a space is quoted as an identifier first and those quotes are
    // then escaped, while raw mode further down writes the bare name. The blob gives an empty
    // string here and null there.
    EXPECT_EQ(run(objects, *ds), QByteArray("{\"\\\"First Name\\\"\":\"Ann\",\"Pic\":\"\",\"Price\":1234.5}\r\n"));
    // A separator other than "," keeps the user's number format; object
    // mode still writes a JSON number.
    TWZExport2JSON semicolon;
    semicolon.SetSeparator(QStringLiteral(";"));
    EXPECT_EQ(run(semicolon, *ds), QByteArray("{\"\\\"First Name\\\"\":\"Ann\",\"Pic\":\"\",\"Price\":1234.5}\r\n"));
    TWZExport2JSON raw;
    raw.SetUseRawData(true);
    EXPECT_EQ(run(raw, *ds), QByteArray("{\"First Name\":\"Ann\",\"Pic\":null,\"Price\":1234.5}\r\n"));
}

TEST(JsonExport, AppendingContinuesTheSequence)
{
    QTemporaryDir dir;
    auto ds = people({{1, QStringLiteral("Ann"), 1.5}});
    QString name = dir.filePath(QStringLiteral("a.json"));
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The first round appends to an existing empty file and writes no separator. The second finds
    // a record and puts a comma line before its own, which gives the `,` on a line by itself.
    for (int i = 0; i < 2; ++i) {
        TWZExport2JSON e;
        e.SetExportMode(emAppend);
        e.SetSrcDataset(ds.get());
        e.CheckMappings();
        e.ExportToFile(name);
        // A failed export is also reported in ExportResult, so it is checked after each round and
        // its message shown.
        ASSERT_FALSE(e.ExportResult().Fail) << e.ExportResult().ErrorMessage.toStdString();
    }
    EXPECT_EQ(readFile(name), QByteArray("{\"ID\":1,\"Name\":\"Ann\",\"Amount\":1.5}\r\n,\r\n"
                                         "{\"ID\":1,\"Name\":\"Ann\",\"Amount\":1.5}\r\n"));
}

TEST(JsonExportInterop, AThousandObjectsReadAsAnArray)
{
    QTemporaryDir dir;
    QList<QVariantList> rows;
    // Every tenth amount is null and the others are a quarter of the ID, while the names carry a
    // non-ASCII letter, quotes and a line feed, so that jq has to undo the escapes.
    for (int i = 1; i <= 1000; ++i)
        rows.append({i, QStringLiteral("n\u00e9 \"%1\"\n").arg(i), i % 10 == 0 ? QVariant() : QVariant(i / 4.0)});
    auto ds = people(rows);
    TWZExport2JSON e;
    const QString name = dir.filePath(QStringLiteral("all.json"));
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The exporter writes objects separated by commas without brackets, so the test adds them to
    // make one array.
    f.write("[");
    f.write(run(e, *ds));
    f.write("]");
    // Closing flushes the buffered bytes before jq opens the file by name.
    f.close();
    const ProgramRun jq = runWithTimeLimit(
        QStringLiteral("jq"),
        {QStringLiteral("-c"),
         QStringLiteral("[length, (map(.ID) | add), .[9].Amount, .[3].Amount, .[41].Name]"), name},
        60000);
    ASSERT_TRUE(jq.succeeded()) << jq.err.toStdString();
    // The IDs add up to 1000 * 1001 / 2 = 500500. Index 9 is ID 10, whose amount is null, index 3
    // is ID 4 with 4 / 4 = 1, and index 41 is ID 42.
    EXPECT_EQ(jq.out, QByteArray("[1000,500500,null,1,\"n\xC3\xA9 \\\"42\\\"\\n\"]\n"));
}

TEST(CustomExport, LinesFromAnExpression)
{
    auto ds = people({{1, QStringLiteral("Ann"), 1.5}, {2, QStringLiteral("Bob"), 2.5}, {3, QStringLiteral("Cy"), 3.0}});
    TWZExport2Custom e;
    e.SetExpression(QStringLiteral("id=vez_expr(dataset_field_val(1, 'ID')) name=vez_expr(dataset_field_val(1, "
                                   "'Name')) seen=vez_expr(dataset_count(1, 0, 'ID'))"));
    // The count covers the records before the current one: 0 at Ann, 1 at Bob and 2 at Cy.
    EXPECT_EQ(run(e, *ds), QByteArray("id=1 name=Ann seen=0\r\nid=2 name=Bob seen=1\r\nid=3 name=Cy seen=2\r\n"));
    EXPECT_EQ(e.GetDescription(), QStringLiteral("Custom"));

    // A failing expression drops every record under ehtIgnore.
    TWZExport2Custom failing;
    failing.SetExpression(QStringLiteral("vez_expr(dataset_field_val(1, 'nope'))"));
    failing.SetErrorHandlingType(ehtIgnore);
    failing.SetEncoding(QStringLiteral("UTF-8"));
    // All three records are dropped without an exception, which leaves just the UTF-8 mark.
    EXPECT_EQ(run(failing, *ds), QByteArray("\xEF\xBB\xBF"));
    TWZExport2Custom cancelled;
    cancelled.SetExpression(QStringLiteral("vez_expr(dataset_field_val(1, 'nope'))"));
    // Without ehtIgnore the same expression ends the export with EExportCancelled, whose message
    // still carries the calculator's own error.
    try {
        run(cancelled, *ds);
        FAIL() << "the error must cancel the export";
    } catch (const EExportCancelled &x) {
        EXPECT_TRUE(x.message().contains(QStringLiteral("CalcErr-00012: Unknown field 'nope'."))) << x.message().toStdString();
    }

    // Appending continues after the old lines without a byte-order mark.
    QTemporaryDir dir;
    QString name = dir.filePath(QStringLiteral("c.txt"));
    for (int i = 0; i < 2; ++i) {
        TWZExport2Custom more;
        more.SetEncoding(QStringLiteral("UTF-8"));
        more.SetExportMode(emAppend);
        more.SetMaxRows(1);
        more.SetExpression(QStringLiteral("vez_expr(dataset_field_val(1, 'Name'))"));
        more.SetSrcDataset(ds.get());
        more.CheckMappings();
        // The first round switches to emCreateInsert to make the file, the second stays on
        // emAppend. Each writes one record, so both lines are Ann.
        if (i == 0)
            more.SetExportMode(emCreateInsert);
        more.ExportToFile(name);
        ASSERT_FALSE(more.ExportResult().Fail) << more.ExportResult().ErrorMessage.toStdString();
    }
    // The literal is split because A is a hex digit and would otherwise be read as part of the
    // \xBF escape.
    EXPECT_EQ(readFile(name), QByteArray("\xEF\xBB\xBF" "Ann\r\nAnn\r\n"));
}

TEST(CustomExport, AggregatesInTheExpressionBesideMappingExpressions)
{
    // A mapping that holds an expression prepares the calculator before the
    // header; the expression's own aggregates still run.
    auto ds = people({{1, QStringLiteral("Ann"), 1.5}, {2, QStringLiteral("Bob"), 2.5}, {3, QStringLiteral("Cy"), 3.0}});
    struct Case {
        const char *name;
        const char *mapping; // the source of an added mapping, empty for none
    };
    const Case cases[] = {
        {"no mapping expression", ""},
        {"a plain mapping expression", "vez_expr(dataset_field_val(1, 'Name'))"},
        {"a mapping expression with its own aggregate", "vez_expr(dataset_max(1, 0, 'ID'))"},
    };
    for (const Case &c : cases) {
        TWZExport2Custom e;
        e.SetExpression(QStringLiteral("vez_expr(dataset_field_val(1, 'Name')) n=vez_expr(dataset_count(1, 0, 'ID')) "
                                       "sum=vez_expr(dataset_sum(1, 0, 'Amount'))"));
        e.SetSrcDataset(ds.get());
        e.CheckMappings();
        // The added mapping comes after a first CheckMappings, so the set is marked unchecked and
        // checked again before the export.
        if (*c.mapping) {
            TFieldMapping *m = e.Mappings()->Add();
            m->SetSrcFieldName(QString::fromLatin1(c.mapping));
            m->SetSrcFieldType(ftString);
            m->SetTrgFieldName(QStringLiteral("extra"));
            e.Mappings()->SetChecked(false);
            e.CheckMappings();
        }
        QBuffer out;
        out.open(QIODevice::ReadWrite);
        e.ExportToStream(out);
        EXPECT_FALSE(e.ExportResult().Fail) << c.name << ": " << e.ExportResult().ErrorMessage.toStdString();
        // The aggregates lag by one record: at Cy the sum is 1.5 + 2.5 = 4, without Cy's own 3.
        // The added mapping must not change this, nor appear in the output.
        EXPECT_EQ(out.data(), QByteArray("Ann n=0 sum=0\r\nBob n=1 sum=1.5\r\nCy n=2 sum=4\r\n")) << c.name;
    }
}
