/*
 * Runs the text exporter over small in-memory and SQLite datasets and compares the exact bytes it
 * writes. Beyond layout, the tests follow the export outwards: schema files, blob files, other
 * programs reading the result, and what is left after an error or a cancelled run. A run sets its
 * options and source, checks the mappings and then exports to a file or stream. Errors reach the
 * caller in two ways, through ExportResult or as an exception, depending on the case. Number text
 * follows the global format settings, which some tests change.
 */
#include "ExportTestSupport.h"

#include "tests/support/OfficeConversion.h"
#include "tests/support/TestSupport.h"

#include "platform/data/MemDataSet.h"
#include "platform/data/SqlConnection.h"
#include "platform/data/SqlDataSet.h"
#include "platform/data/TextDataSet.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/IniFile.h"
#include "wzcommon/dataexport/wzExportText.h"

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// A (integer) and B (string of 10); an invalid variant is null.
std::unique_ptr<TMemDataSet> ab(const QList<QVariantList> &rows)
{
    // B has a length of 10 while A has none. The fixed-width test depends on this: its lines are
    // made of 18 places for A and 10 for B.
    return memTable({{QStringLiteral("A"), ftInteger}, {QStringLiteral("B"), ftString, 10}}, rows);
}

} // namespace

TEST(TextExport, DelimitedLayouts)
{
    // One dataset serves every case, so each run has to begin at the first record again, wherever
    // the last one stopped.
    auto three = ab({{1, QStringLiteral("x")}, {2, QStringLiteral("y")}, {3, QStringLiteral("z")}});
    struct Case {
        const char *name;
        // Applied to a new exporter for each case, so no option carries over to the next.
        std::function<void(TWZExport2Text &)> setup;
        QByteArray expected;
    };
    // With two records a line the header is repeated for both, and the third record ends its line
    // early without padding. Quoting all fields leaves the header names unquoted.
    const Case cases[] = {
        {"defaults", [](TWZExport2Text &) {}, "A\tB\r\n1\tx\r\n2\ty\r\n3\tz\r\n"},
        {"trailing separator", [](TWZExport2Text &e) { e.SetTrailingSeparator(true); },
         "A\tB\t\r\n1\tx\t\r\n2\ty\t\r\n3\tz\t\r\n"},
        {"two records a line", [](TWZExport2Text &e) { e.SetDestCols(2); }, "A\tB\tA\tB\r\n1\tx\t2\ty\r\n3\tz\r\n"},
        {"comma, all quoted",
         [](TWZExport2Text &e) {
             e.SetSeparator(QStringLiteral(","));
             e.SetQuoteAllFields(true);
         },
         "A,B\r\n\"1\",\"x\"\r\n\"2\",\"y\"\r\n\"3\",\"z\"\r\n"},
        {"no header", [](TWZExport2Text &e) { e.SetIncludeColHeaders(false); }, "1\tx\r\n2\ty\r\n3\tz\r\n"},
    };
    for (const Case &c : cases) {
        TWZExport2Text e;
        c.setup(e);
        EXPECT_EQ(exportToBytes(e, *three), c.expected) << c.name;
    }

    // Values that would break the layout are quoted, inner quotes doubled,
    // except in a single column of single records.
    auto odd = ab({{1, QStringLiteral("a\tb")}, {2, QStringLiteral("say \"hi\"")}, {3, QStringLiteral("l1\r\nl2")}});
    TWZExport2Text quoted;
    EXPECT_EQ(exportToBytes(quoted, *odd),
              QByteArray("A\tB\r\n1\t\"a\tb\"\r\n2\t\"say \"\"hi\"\"\"\r\n3\t\"l1\r\nl2\"\r\n"));
    // With a single column there is no neighbour to separate, so the tab, the quotes and the line
    // break go out as they are. The last value therefore takes two lines in the expected bytes.
    TWZExport2Text single;
    TFieldMappings m;
    m.AddEx(QStringLiteral("B"), QStringLiteral("B"), {}, ftUnknown, 0, 0, false, false, false, {}, {}, {}, {}, {}, {});
    single.SetSrcDataset(odd.get());
    single.SetMappings(&m);
    EXPECT_EQ(exportToBytes(single, *odd), QByteArray("B\r\na\tb\r\nsay \"hi\"\r\nl1\r\nl2\r\n"));
    EXPECT_EQ(single.GetDescription(), QStringLiteral("Text"));
}

// Columns are padded with blanks to their width instead of being separated: 18 places for the
// integer and 10 for the string make 28 characters a line.
TEST(TextExport, FixedWidthColumns)
{
    auto ds = ab({{1, QStringLiteral("x")}, {22, QStringLiteral("abcdefghij")}});
    TWZExport2Text e;
    e.SetFixedFormat(true);
    // Choosing the fixed format clears the separator by itself; the test never sets one.
    EXPECT_TRUE(e.Separator().isEmpty());
    const QByteArray out = exportToBytes(e, *ds);
    const QList<QByteArray> lines = out.split('\n');
    // Header and two records make three lines, and the fourth piece is the empty one after the
    // last line feed.
    ASSERT_EQ(lines.size(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(lines[i].size(), 28 + 1) << lines[i].constData(); // and the CR
    EXPECT_EQ(lines[1], QByteArray("1                 x         \r"));
    EXPECT_EQ(lines[2], QByteArray("22                abcdefghij\r"));

    // A header name longer than its column widens it.
    TWZExport2Text wide;
    wide.SetFixedFormat(true);
    TFieldMappings m;
    m.AddEx(QStringLiteral("A"), QStringLiteral("A"), {}, ftUnknown, 0, 0, false, false, false, {}, {}, {}, {}, {}, {});
    // The name is 18 characters long, so B grows from 10 to 18 places and the x below is followed
    // by 17 blanks.
    m.AddEx(QStringLiteral("B"), QStringLiteral("A rather long name"), {}, ftUnknown, 0, 0, false, false, false, {}, {},
            {}, {}, {}, {});
    wide.SetSrcDataset(ds.get());
    wide.SetMappings(&m);
    const QList<QByteArray> wideLines = exportToBytes(wide, *ds).split('\n');
    EXPECT_EQ(wideLines[1], QByteArray("1                 x                 \r"));
}

// A decimal comma would split a number in two when the separator is a comma too. Such an export
// uses a point whatever the format settings say, while a tab-separated one follows them.
TEST(TextExport, CommaSeparatedNumbersUseAPoint)
{
    auto ds = std::make_unique<TMemDataSet>();
    ds->AddFieldDef(QStringLiteral("F"), ftFloat);
    ds->CreateDataSet();
    ds->Append();
    ds->FieldByName(QStringLiteral("F"))->SetAsFloat(1234.5);
    ds->Post();
    ds->First();
    // Must be in place before the exports run, since they take their decimal separator from the
    // global settings.
    ScopedFormatSettings comma;
    comma->DecimalSeparator = QLatin1Char(',');
    TWZExport2Text csv;
    csv.SetSeparator(QStringLiteral(","));
    EXPECT_EQ(exportToBytes(csv, *ds), QByteArray("F\r\n1234.5\r\n"));
    // The point is used for the export alone; the settings other code reads must still hold the
    // comma afterwards.
    EXPECT_EQ(DefaultFormatSettings().DecimalSeparator, QLatin1Char(','));
    TWZExport2Text tab;
    EXPECT_EQ(exportToBytes(tab, *ds), QByteArray("F\r\n1234,5\r\n"));
}

// Appending to an existing file writes records only, so the header stands once at the top.
TEST(TextExport, AppendingAddsRecordsAfterTheEnd)
{
    QTemporaryDir dir;
    QString name = dir.filePath(QStringLiteral("a.txt"));
    auto ds = ab({{1, QStringLiteral("x")}, {2, QStringLiteral("y")}});
    {
        // Lives in a scope of its own, so the first exporter is gone before the second one opens
        // the same file.
        TWZExport2Text first;
        first.SetSrcDataset(ds.get());
        first.CheckMappings();
        first.ExportToFile(name);
    }
    TWZExport2Text more;
    more.SetSrcDataset(ds.get());
    more.SetExportMode(emAppend);
    more.CheckMappings();
    more.ExportToFile(name);
    EXPECT_FALSE(more.ExportResult().Fail) << more.ExportResult().ErrorMessage.toStdString();
    EXPECT_EQ(readFile(name), QByteArray("A\tB\r\n1\tx\r\n2\ty\r\n1\tx\r\n2\ty\r\n"));
    // The other appending modes are refused and leave the file alone.
    TWZExport2Text update;
    update.SetSrcDataset(ds.get());
    update.SetExportMode(emUpdate);
    update.CheckMappings();
    update.ExportToFile(name);
    // The refusal is reported in the result and does not arrive as an exception here.
    EXPECT_TRUE(update.ExportResult().Fail);
    // Five lines of five bytes each, the same content as after the append, so the refused run
    // neither added nor cut anything.
    EXPECT_EQ(readFile(name).size(), 25);
}

// Schema files describe the export so that the text driver reads it back
// with the source's types.
TEST(TextExport, SchemaFiles)
{
    QTemporaryDir dir;
    auto ds = std::make_unique<TMemDataSet>();
    ds->AddFieldDef(QStringLiteral("id"), ftInteger);
    ds->AddFieldDef(QStringLiteral("name"), ftString, 12);
    ds->AddFieldDef(QStringLiteral("paid"), ftBoolean);
    ds->AddFieldDef(QStringLiteral("day"), ftDate);
    ds->AddFieldDef(QStringLiteral("amount"), ftFloat);
    ds->CreateDataSet();
    for (int i = 1; i <= 3; ++i) {
        ds->Append();
        ds->FieldByName(QStringLiteral("id"))->SetAsInteger(i);
        // The comma in the name makes quoting necessary in the comma-separated file, and not in
        // the tab-separated one later.
        ds->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("n, %1").arg(i));
        // True for the second record only, so the file shows F, T, F and both values are read
        // back.
        ds->FieldByName(QStringLiteral("paid"))->SetValue(i % 2 == 0);
        ds->FieldByName(QStringLiteral("day"))->SetValue(QDate(2024, 3, i));
        // Multiples of 1.25 are exact in binary, which allows comparing them for equality after
        // the round trip.
        ds->FieldByName(QStringLiteral("amount"))->SetAsFloat(i * 1.25);
        ds->Post();
    }
    ds->First();
    // Another file's section stays.
    {
        TIniFile ini(dir.filePath(QStringLiteral("Schema.ini")));
        ini.WriteString(QStringLiteral("other.csv"), QStringLiteral("Format"), QStringLiteral("TABDelimited"));
        // Puts the section on disk before the exporter works on the same file.
        ini.UpdateFile();
    }
    TWZExport2Text ado;
    // This schema is described in Schema.ini beside the export, in a section named after the
    // exported file.
    ado.SetSchema(ttADO);
    ado.SetSeparator(QStringLiteral(","));
    ado.SetSrcDataset(ds.get());
    ado.CheckMappings();
    QString name = dir.filePath(QStringLiteral("out.csv"));
    ado.ExportToFile(name);
    ASSERT_FALSE(ado.ExportResult().Fail);
    // No date mask is set by the test, yet the days come out as year, month and day, which agrees
    // with the DateTimeFormat written to Schema.ini.
    EXPECT_EQ(readFile(name), QByteArray("id,name,paid,day,amount\r\n1,\"n, 1\",F,2024-03-01,1.25\r\n"
                                         "2,\"n, 2\",T,2024-03-02,2.5\r\n3,\"n, 3\",F,2024-03-03,3.75\r\n"))
        << readFile(name).constData();
    // Python's configparser serves as an independent reader. Key names keep their case through
    // optionxform, and interpolation is off so that a percent sign would be plain text.
    const ProgramRun py = runWithTimeLimit(QStringLiteral("/usr/bin/python3"),
                                           {QStringLiteral("-c"),
                                            QStringLiteral(
                                                "import configparser,sys\n"
                                                "c=configparser.ConfigParser(interpolation=None)\n"
                                                "c.optionxform=str\n"
                                                "c.read(sys.argv[1])\n"
                                                "for s in c.sections():\n"
                                                "  print(s+':'+';'.join(k+'='+v for k,v in c[s].items()))\n"),
                                            dir.filePath(QStringLiteral("Schema.ini"))},
                                           60000);
    ASSERT_TRUE(py.succeeded()) << py.err.toStdString();
    // The foreign section comes first and is unchanged. The width of name is the field's own
    // length of 12, and the separator is repeated inside Delimited(,).
    EXPECT_EQ(QString::fromUtf8(py.out),
              QStringLiteral("other.csv:Format=TABDelimited\n"
                             "out.csv:ColNameHeader=True;Format=Delimited(,);FixedFormat=RaggedEdge;"
                             "CurrencyThousandSymbol=;CurrencyDecimalSymbol=.;DecimalSymbol=.;MaxScanRows=25;"
                             "CharacterSet=ANSI;DateTimeFormat=yyyy-mm-dd;Col1=id Integer Width 18;"
                             "Col2=name Char Width 12;Col3=paid Bit Width 4;Col4=day Date Width 20;"
                             "Col5=amount Float Width 20\n"))
        << py.out.constData();

    TTextDataSet back;
    // Only the file name is given; column names and types have to come from the schema beside it.
    back.SetFileName(name);
    back.Open();
    ASSERT_EQ(back.FieldCount(), 5);
    // Either integer type will do, as the schema's Integer says nothing about the range.
    EXPECT_TRUE(back.Fields(0)->DataType() == ftInteger || back.Fields(0)->DataType() == ftLargeint);
    EXPECT_EQ(back.Fields(2)->DataType(), ftBoolean);
    EXPECT_EQ(back.Fields(4)->DataType(), ftFloat);
    // The third record has the day 3 March 2024, the amount 3 * 1.25 = 3.75 and, being odd, the
    // flag false.
    back.Last();
    EXPECT_EQ(back.Fields(1)->AsString(), QStringLiteral("n, 3"));
    EXPECT_EQ(back.Fields(4)->AsFloat(), 3.75);
    EXPECT_EQ(back.Fields(3)->AsDateTime(), EncodeDate(2024, 3, 3));
    EXPECT_EQ(back.Fields(2)->Value(), QVariant(false));
    // Steps back to the second record, the only one whose flag is true.
    back.Prior();
    EXPECT_EQ(back.Fields(2)->Value(), QVariant(true));

    // UTF-8 asked of the ADO text driver becomes UTF-16.
    TWZExport2Text unicode;
    unicode.SetSchema(ttADO);
    // Comes after the schema is chosen. The change of encoding is visible in the getter at once,
    // before anything is exported.
    unicode.SetEncoding(QStringLiteral("UTF-8"));
    EXPECT_EQ(unicode.Encoding(), QStringLiteral("UTF-16"));
    unicode.SetSrcDataset(ds.get());
    unicode.CheckMappings();
    QString wide = dir.filePath(QStringLiteral("wide.txt"));
    unicode.ExportToFile(wide);
    // A little-endian byte order mark followed by the header name id, two bytes a letter. The
    // length is given because the zero bytes would otherwise end the literal early.
    EXPECT_TRUE(readFile(wide).startsWith(QByteArray("\xFF\xFEi\0d\0", 6)));
    TIniFile ini(dir.filePath(QStringLiteral("Schema.ini")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("wide.txt"), QStringLiteral("CharacterSet")), QStringLiteral("Unicode"));

    // The BDE description: no header line, running offsets.
    TWZExport2Text bde;
    bde.SetSchema(ttBDE);
    bde.SetSrcDataset(ds.get());
    bde.CheckMappings();
    QString plain = dir.filePath(QStringLiteral("plain.txt"));
    bde.ExportToFile(plain);
    // The file starts with the first record, and its name stands unquoted because the separator is
    // a tab here and the comma means nothing.
    EXPECT_TRUE(readFile(plain).startsWith("1\tn, 1\tF\t")) << readFile(plain).constData();
    // The last number of each field is its offset, the sum of the widths before it: 0, 18, 18 + 12
    // = 30, 30 + 1 = 31 and 31 + 12 = 43. The section takes the file name without its extension.
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("plain.sch"))),
              QByteArray("[plain]\r\nCHARSET = ASCII\r\nFILETYPE = VARYING\r\nQuoteChar =\"\r\nSEPARATOR =\t\r\n"
                         "Field1 = id,NUMBER,18,0,0\r\nField2 = name,CHAR,12,0,18\r\nField3 = paid,BOOL,1,0,30\r\n"
                         "Field4 = day,CHAR,12,0,31\r\nField5 = amount,FLOAT,20,2,43\r\n"));

    // The text driver reads the export through its ".sch" with the source's
    // values in typed columns.
    TTextDataSet sch;
    sch.SetFileName(plain);
    sch.Open();
    ASSERT_EQ(sch.FieldCount(), 5);
    EXPECT_EQ(sch.Fields(2)->DataType(), ftBoolean);
    EXPECT_EQ(sch.Fields(4)->DataType(), ftFloat);
    // The exports have moved the source, so it is put back to its first record before both are
    // walked together.
    ds->First();
    int rows = 0;
    // Both datasets advance in step. The loop ends with the file, so reading too few rows would
    // pass unseen here; the count after the loop catches it.
    for (sch.First(); !sch.Eof(); sch.Next(), ds->Next(), ++rows) {
        SCOPED_TRACE(rows);
        EXPECT_EQ(sch.Fields(0)->AsInteger(), ds->FieldByName(QStringLiteral("id"))->AsInteger());
        EXPECT_EQ(sch.Fields(1)->AsString(), ds->FieldByName(QStringLiteral("name"))->AsString());
        EXPECT_EQ(sch.Fields(2)->AsBoolean(), ds->FieldByName(QStringLiteral("paid"))->AsBoolean());
        // The schema declares day as CHAR, so the dates are compared as text.
        EXPECT_EQ(sch.Fields(3)->AsString(), ds->FieldByName(QStringLiteral("day"))->AsString());
        EXPECT_EQ(sch.Fields(4)->AsFloat(), ds->FieldByName(QStringLiteral("amount"))->AsFloat());
    }
    EXPECT_EQ(rows, 3);
}

// A thousand rows of awkward text read back as the same cells by Python's
// csv module and by the office suite.
TEST(TextExportOfficeInterop, AwkwardCsvReadsBackEqual)
{
    QTemporaryDir dir;
    auto ds = std::make_unique<TMemDataSet>();
    ds->AddFieldDef(QStringLiteral("id"), ftInteger);
    ds->AddFieldDef(QStringLiteral("text"), ftWideString, 60);
    ds->CreateDataSet();
    // Covers a separator, quotes, a tab, a line break, an accented letter, Cyrillic letters and an
    // empty text. The seven repeat through the thousand rows.
    const QStringList pieces{QStringLiteral("a,b"),
                             QStringLiteral("say \"hi\""),
                             QStringLiteral("tab\there"),
                             QStringLiteral("l1\r\nl2"),
                             QStringLiteral("Cr\u00e8me"),
                             QStringLiteral("\u041c\u0438\u0440"),
                             QString()};
    // The header line is parsed like any other row, so it opens the expected list.
    QList<QStringList> expected{{"id", "text"}};
    for (int i = 1; i <= 1000; ++i) {
        ds->Append();
        ds->FieldByName(QStringLiteral("id"))->SetAsInteger(i);
        // Row 1 takes the second piece and becomes say "hi"1; row 6 takes the empty one and row 7
        // starts again with a,b7. The number makes the texts of different rows distinct.
        const QString piece = pieces.at(i % pieces.size());
        // For the empty piece the field is not set at all, so the record holds a null there and
        // the cell must come back empty.
        if (!piece.isEmpty())
            ds->FieldByName(QStringLiteral("text"))->SetAsString(piece + QString::number(i));
        ds->Post();
        expected << QStringList{QString::number(i), piece.isEmpty() ? QString() : piece + QString::number(i)};
    }
    ds->First();
    TWZExport2Text e;
    e.SetSeparator(QStringLiteral(","));
    e.SetEncoding(QStringLiteral("UTF-8"));
    e.SetIncludeBOM(false);
    e.SetSrcDataset(ds.get());
    e.CheckMappings();
    QString name = dir.filePath(QStringLiteral("rows.csv"));
    e.ExportToFile(name);
    ASSERT_FALSE(e.ExportResult().Fail);
    EXPECT_EQ(parseCsv(QString::fromUtf8(readFile(name))), expected);

    // Opening with newline='' leaves line breaks to the csv module, so a CR LF inside a quoted
    // cell survives. The cells travel back as JSON, which needs no second round of separators.
    const ProgramRun py = runWithTimeLimit(QStringLiteral("/usr/bin/python3"),
                                           {QStringLiteral("-c"),
                                            QStringLiteral(
                                                "import csv,sys,json\n"
                                                "print(json.dumps(list(csv.reader(open(sys.argv[1],newline='',"
                                                "encoding='utf-8')))))"),
                                            name},
                                           60000);
    ASSERT_TRUE(py.succeeded()) << py.err.toStdString();
    QList<QStringList> fromPython;
    for (const QJsonValue &row : QJsonDocument::fromJson(py.out).array()) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells << cell.toString();
        fromPython << cells;
    }
    EXPECT_EQ(fromPython, expected);

    QList<QStringList> fromOffice;
    QString log;
    // Without a successful conversion there are no cells to compare, so the test stops here and
    // shows the log.
    ASSERT_TRUE(officeCells(name, dir.filePath(QStringLiteral("out")), fromOffice, log,
                            {QStringLiteral("--infilter=CSV:44,34,76,1")}))
        << log.toStdString();
    // The office suite keeps a line break in a cell as a bare line feed.
    QList<QStringList> unixBreaks = expected;
    for (QStringList &row : unixBreaks)
        row.replaceInStrings(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(fromOffice, unixBreaks);
}

// A forward-only query gives the same file as a scrolling one; a run that
// must go back on it stops before it writes anything.
TEST(TextExport, ForwardOnlySource)
{
    QTemporaryDir dir;
    TSQLConnection conn;
    conn.SetDriverName(QStringLiteral("QSQLITE"));
    conn.DatabaseName = dir.filePath(QStringLiteral("rows.sqlite"));
    conn.Open();
    // Two thousand rows whose names contain a comma, so each one is quoted. Dividing by 4.0 keeps
    // the amount a real; the last row has 2000 / 4.0 = 500.
    conn.ExecSQL(QStringLiteral("create table t as with recursive n(i) as (select 1 union all select i + 1 from n "
                                "where i < 2000) select i as id, 'name, ' || i as name, i / 4.0 as amount from n"));
    // Runs one export with a query and exporter of its own. The bytes are handed out through the
    // last parameter and not returned, so that they are available after an exception too.
    const auto exportQuery = [&](bool forwardOnly, TRecordRange range, QByteArray &out) {
        TSQLQuery query;
        query.SetConnection(&conn);
        query.SetSQL(QStringLiteral("select * from t order by id"));
        // Set before Open, since it decides how the result set is fetched.
        query.SetUniDirectional(forwardOnly);
        query.Open();
        TWZExport2Text e;
        e.SetSeparator(QStringLiteral(","));
        e.SetRecordRange(range);
        e.SetSrcDataset(&query);
        e.CheckMappings();
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        try {
            e.ExportToStream(buffer);
        } catch (...) {
            out = buffer.data();
            throw;
        }
        out = buffer.data();
    };
    QByteArray scrolling, forward;
    exportQuery(false, rrAll, scrolling);
    exportQuery(true, rrAll, forward);
    EXPECT_EQ(forward, scrolling);
    EXPECT_TRUE(forward.endsWith("2000,\"name, 2000\",500\r\n"));

    QByteArray nothing;
    try {
        // This range runs from the current record back to the first, which a forward-only query
        // cannot do.
        exportQuery(true, rrToFirst, nothing);
        FAIL() << "a backward walk over a forward-only query must be refused";
    } catch (const EExportCancelled &x) {
        EXPECT_TRUE(x.message().contains(QStringLiteral("forward-only"))) << x.message().toStdString();
    }
    // Refused before the header as well, so a caller does not find a half-begun output.
    EXPECT_TRUE(nothing.isEmpty()) << nothing.constData();
}

// A record's cells reach the memory buffer in one piece. A record that fails
// half-way must still leave what writing cell by cell left: under the
// policies that drop failing records nothing of it, else what had gone
// through to the output when the error came, for any flush size.
TEST(TextExport, ARecordFailingHalfWayLeavesWhatCellByCellWritingLeft)
{
    // The second dataset is the first without its middle record. Its export is the yardstick for a
    // run that drops the failing one.
    auto three = ab({{1, QStringLiteral("x")}, {2, QStringLiteral("y")}, {3, QStringLiteral("z")}});
    auto two = ab({{1, QStringLiteral("x")}, {3, QStringLiteral("z")}});
    // Exports with the given buffering and error policy and returns whatever reached the output,
    // also when the run was cancelled. A flush size of 0 leaves the exporter's own default in
    // place.
    const auto run = [&](TDataSet &ds, bool memory, int flushSize, TErrorHandlingType policy) {
        TWZExport2Text e;
        e.SetUseMemoryStream(memory);
        if (flushSize > 0)
            e.SetMemoryStreamFlushSize(flushSize);
        e.SetErrorHandlingType(policy);
        // The second cell of the second record fails, after its first.
        e.OnGetCellParams = [](TWZExport *, int mapping, TDBGridCellParams &p) {
            // Mapping 1 is column B, counted from 0, and the text y occurs only in the second
            // record. By then the cell 2 of that record has been handled.
            if (mapping == 1 && p.Text == QLatin1String("y"))
                throw Exception(QStringLiteral("bad cell"));
        };
        e.SetSrcDataset(&ds);
        e.CheckMappings();
        QBuffer out;
        out.open(QIODevice::ReadWrite);
        try {
            // Under the cancelling policy the handler's error arrives as EExportCancelled with its
            // message kept. Under the ignoring policy nothing is thrown and the export goes on.
            e.ExportToStream(out);
        } catch (const EExportCancelled &error) {
            EXPECT_EQ(error.message(), QStringLiteral("bad cell"));
        }
        return out.data();
    };
    // The reference is written without the memory buffer: header, first record and the cell 2 of
    // the failing one, but nothing of the cell that raised the error.
    const QByteArray written = run(*three, false, 0, ehtCancel);
    EXPECT_TRUE(written.startsWith("A\tB\r\n1\tx\r\n2")) << written.toStdString();
    EXPECT_FALSE(written.contains("y"));
    // Flushed after every write: everything up to the error went through.
    EXPECT_EQ(run(*three, true, 1, ehtCancel), written);
    // Never flushed before the error: nothing went through.
    EXPECT_EQ(run(*three, true, 0, ehtCancel), QByteArray());
    // The record is dropped whole, whatever the buffer's size.
    const QByteArray withoutIt = run(*two, true, 0, ehtIgnore);
    EXPECT_EQ(withoutIt, "A\tB\r\n1\tx\r\n3\tz\r\n");
    // Header and records are five bytes each, so the sizes 1, 5 and 12 fall inside a line, at its
    // end and two bytes into the third. None of them may let part of the dropped record through.
    for (const int flushSize : {1, 5, 12, 0})
        EXPECT_EQ(run(*three, true, flushSize, ehtIgnore), withoutIt) << flushSize;
}

// The exporter keeps each mapping's field from one record to the next and
// from one run to the next. A dataset opened again has new fields: they are
// found by name again, and a name that is gone is an error again.
TEST(TextExport, FieldsAreFoundAgainInADatasetOpenedAgain)
{
    SQLiteItems db;
    TSQLQuery q;
    q.SetConnection(&db.conn);
    TFieldMappings m;
    // The mappings fix the columns and their order by name, so the order of columns in the query,
    // and extra ones, must not show in the output.
    for (const char *name : {"id", "name", "amount"})
        m.AddEx(QLatin1String(name), QLatin1String(name).toString().toUpper(), {}, ftUnknown, 0, 0, false, false, false,
                {}, {}, {}, {}, {}, {});
    // What an exporter that never ran before writes for the query.
    const auto fresh = [&] {
        TWZExport2Text e;
        e.SetMappings(&m);
        return exportToBytes(e, q);
    };
    // The same exporter does all three runs. Whatever it remembers about fields from one query is
    // put to the test by the next.
    TWZExport2Text e;
    e.SetMappings(&m);
    q.SetSQL(QStringLiteral("select id, name, amount from items where id <= 3 order by id"));
    q.Open();
    const QByteArray first = exportToBytes(e, q);
    EXPECT_TRUE(first.startsWith("ID\tNAME\tAMOUNT\r\n1\titem 1\t")) << first.toStdString();
    // The reused exporter is compared with a new one each time, so any influence of an earlier run
    // appears as a difference in bytes.
    EXPECT_EQ(first, fresh());

    q.Close();
    // The id moves from the first column to the last and two unknown columns are put in front. An
    // exporter that kept a field by position would write x where 3 belongs.
    q.SetSQL(QStringLiteral("select 'x' as d, 'y' as e, amount, name, id from items where id <= 3 order by id desc"));
    q.Open();
    const QByteArray second = exportToBytes(e, q);
    EXPECT_TRUE(second.startsWith("ID\tNAME\tAMOUNT\r\n3\titem 3\t")) << second.toStdString();
    EXPECT_EQ(second, fresh());

    q.Close();
    // Both id and name are gone. The mapping for id comes first, so it is the one named in the
    // message.
    q.SetSQL(QStringLiteral("select amount from items"));
    q.Open();
    QString raised;
    try {
        // The run has to fail; going on with the field remembered from an earlier query would
        // write stale values or touch a field that no longer exists.
        exportToBytes(e, q);
    } catch (const Exception &error) {
        raised = error.message();
    }
    EXPECT_TRUE(raised.contains(QStringLiteral("Unknown source field name: id"))) << raised.toStdString();
}

namespace {

// A SQLite table of values that are awkward to write as text: reals that
// need every place and reals that do not, huge and tiny ones, infinities,
// texts holding separators, quotes, line breaks and letters outside ASCII,
// trailing blanks, nulls, dates, flags, decimals and padded characters.
void makeAwkwardValues(TSQLConnection &conn)
{
    // SQLite accepts the declared types without enforcing lengths, so a value longer or shorter
    // than its column says is stored as given.
    conn.ExecSQL(QStringLiteral("create table v (id integer primary key, r real, t varchar(40), m text, big bigint,"
                                " d date, b boolean, n numeric(10,2), c char(6))"));
    // Each string is the inside of a VALUES list, in the order id, r, t, m, big, d, b, n, c. Line
    // breaks and tabs are built with char(), and the literals 9e999 and -9e999 exceed the range of
    // a double and become infinities.
    const char *const rows[] = {
        "1, 0.1, 'plain', 'memo text', 0, '2024-02-29', 1, 12.5, 'ab'",
        "2, 1.25, 'comma, inside', 'line1' || char(13, 10) || 'line2', -1, null, 0, -0.5, 'abc   '",
        "3, -3.5e-7, 'say \"hi\"', null, 9223372036854775807, '1899-12-30', null, null, null",
        "4, 1e20, 'tab' || char(9) || 'in', 'x', -9223372036854775808, '2000-01-01', 1, 0, 'x'",
        "5, 0.30000000000000004, 'Grüße ünd ﬁ', 'ü', 42, null, null, 99999999.99, 'ü'",
        "6, 1.0 / 3, '日本語 text', '', 7, null, null, 1.005, ''",
        "7, 5e-324, 'emoji 😀 here', null, 8, null, null, null, null",
        "8, 1.7976931348623157e308, 'trailing   ', 'memo   ', 9, null, null, null, null",
        "9, -0.0, '', null, 10, null, null, null, null",
        "10, 9e999, null, null, 11, null, null, null, null",
        "11, -9e999, 'semi;colon', null, 12, null, null, null, null",
        "12, 123456789012345678, 'it''s', null, 13, null, null, null, null",
        "13, 1e-5, 'a' || char(10) || 'b', null, 14, null, null, null, null",
        "14, 0.0001, 'cr' || char(13) || 'only', null, 15, null, null, null, null",
        "15, 1e15, '\"', null, 16, null, null, null, null",
        "16, 1e16, '\"\"', null, 17, null, null, null, null",
        "17, 123456789012345.6, ' lead', null, 18, null, null, null, null",
        "18, 2.5e-4, 'x,y\"z', null, 19, null, null, null, null",
        "19, null, null, null, null, null, null, null, null",
        "20, 100, 'a''b', null, 20, null, null, null, null",
    };
    // The literals hold UTF-8 text and are decoded as such. These rows take the keys 1 to 20, and
    // the generated ones below start at 100 + 1 and end at 400, so no key is used twice.
    for (const char *row : rows)
        conn.ExecSQL(QStringLiteral("insert into v values (%1)").arg(QString::fromUtf8(row)));
    // Reals of every length of text: thirds and sevenths, scaled far up and
    // down, and sums that lose their last place.
    conn.ExecSQL(QStringLiteral(
        "insert into v (id, r, t, big) with recursive k(i) as (select 1 union all select i + 1 from k where i < 300)"
        " select 100 + i, case i % 6 when 0 then i / 7.0 when 1 then i * 1.1 when 2 then i * 1e-300 / 3"
        " when 3 then i * 1e22 / 3 when 4 then 0.1 * i + 0.2 else -i / 1024.0 end, 'row ' || i, i * i * i from k"));
}

} // namespace

// The bytes of delimited text for every kind of value, in every encoding and
// layout the options give, stay exactly what they were when these goldens
// were written.
TEST(TextExport, DelimitedTextOfAwkwardValuesKeepsItsBytes)
{
    QTemporaryDir dir;
    TSQLConnection conn;
    conn.SetDriverName(QStringLiteral("QSQLITE"));
    conn.DatabaseName = dir.filePath(QStringLiteral("values.sqlite"));
    conn.Open();
    makeAwkwardValues(conn);

    struct Case {
        const char *name;
        std::function<void(TWZExport2Text &)> setup;
        // Cases that name no separator get a point. It is applied to the global format settings
        // and not to the exporter.
        QChar decimalSeparator = QLatin1Char('.');
    };
    // The name of a case is also the name of its golden file, so renaming one means renaming the
    // other. Options a case does not set stay at the exporter's defaults, which the tab-ansi case
    // uses throughout.
    const Case cases[] = {
        {"comma-utf8",
         [](TWZExport2Text &e) {
             e.SetSeparator(QStringLiteral(","));
             e.SetEncoding(QStringLiteral("UTF-8"));
         }},
        {"tab-ansi", [](TWZExport2Text &) {}},
        {"semicolon-utf16-quoted-trailing",
         [](TWZExport2Text &e) {
             e.SetSeparator(QStringLiteral(";"));
             e.SetEncoding(QStringLiteral("UTF-16"));
             e.SetQuoteAllFields(true);
             e.SetTrailingSeparator(true);
         }},
        {"comma-under-decimal-comma",
         [](TWZExport2Text &e) {
             // Comma-separated output under a decimal comma: as in the test of comma-separated
             // numbers, the reals must still be written with a point.
             e.SetSeparator(QStringLiteral(","));
             e.SetEncoding(QStringLiteral("UTF-8"));
             e.SetIncludeBOM(false);
         },
         QLatin1Char(',')},
        {"tab-decimal-comma-unquoted-trimmed",
         [](TWZExport2Text &e) {
             e.SetEncoding(QStringLiteral("UTF-8"));
             e.SetQuoteChar(QString());
             e.SetTrimTrailingSpaces(true);
             e.SetIncludeMemo(false);
         },
         QLatin1Char(',')},
        {"pipe-apostrophe-lf",
         [](TWZExport2Text &e) {
             e.SetSeparator(QStringLiteral("|"));
             e.SetQuoteChar(QStringLiteral("'"));
             e.SetEncoding(QStringLiteral("UTF-8"));
             e.SetLineTerminator(QStringLiteral("\n"));
             e.SetDateFormat(QStringLiteral("dd.mm.yyyy"));
         }},
    };
    for (const Case &c : cases) {
        // Set for each case before its query and exporter exist, because the text of every real
        // depends on it.
        ScopedFormatSettings settings;
        settings->DecimalSeparator = c.decimalSeparator;
        // Indexed by the loop's boolean: 0 for the scrolling query, 1 for the forward-only one.
        QByteArray bytes[2];
        for (const bool forwardOnly : {false, true}) {
            TSQLQuery query;
            query.SetConnection(&conn);
            query.SetSQL(QStringLiteral("select * from v order by id"));
            query.SetUniDirectional(forwardOnly);
            query.Open();
            TWZExport2Text e;
            c.setup(e);
            bytes[forwardOnly] = exportToBytes(e, query);
        }
        const QString golden = QStringLiteral("dataexport/text/%1.txt").arg(QLatin1String(c.name));
        // The scrolling run alone is held against the golden file, and the forward-only run
        // against the scrolling one. When only the second check fails, the way of reading the
        // query is the cause and not the format.
        EXPECT_EQ(bytes[0], goldenBytes(golden, bytes[0])) << c.name;
        EXPECT_EQ(bytes[1], bytes[0]) << c.name << " read forward-only";
    }
}

// The schema files and field files follow the export file: a run that is
// cancelled half-way leaves the folder exactly as it was, and a run that
// ends writes them all. A blob holding RTF, XML or HTML text is written as
// its bytes.
TEST(TextExport, SideFilesFollowTheExportFile)
{
    // Every name in the folder, hidden ones too, with its bytes.
    const auto snapshot = [](const QString &folder) {
        // Gives one name=hex entry per file, sorted by name, so two snapshots can be compared as
        // lists and binary content stays printable.
        QStringList files;
        const QDir dir(folder);
        for (const QString &name :
             dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
            files << name + "=" + QString::fromLatin1(readFile(dir.filePath(name)).toHex());
        return files;
    };
    const QByteArray rtf("{\\rtf1\\ansi hello}");
    const QByteArray xml("<?xml version=\"1.0\"?><a/>");
    // The blobs are the two texts above and plain bytes, and fname holds the file each one is to
    // be written to.
    auto ds = memTable({{QStringLiteral("id"), ftInteger},
                        {QStringLiteral("fname"), ftString, 20},
                        {QStringLiteral("doc"), ftBlob}},
                       {{1, QStringLiteral("doc1.bin"), rtf},
                        {2, QStringLiteral("doc2.bin"), xml},
                        {3, QStringLiteral("doc3.bin"), QByteArray("plain bytes")}});
    // One schema form and the file in which it is described, so both forms go through the same
    // steps.
    struct Case {
        const char *name;
        TTextSchema schema;
        const char *sideFile; // written by the run beside the export file
    };
    const Case cases[] = {{"ADO schema", ttADO, "Schema.ini"}, {"BDE schema", ttBDE, "out.sch"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("out.csv"));
        {
            // The folder already holds a schema file with a foreign section and an older export. A
            // cancelled run must bring back both, not merely remove what it created.
            TIniFile ini(dir.filePath(QStringLiteral("Schema.ini")));
            ini.WriteString(QStringLiteral("other.csv"), QStringLiteral("Format"), QStringLiteral("TABDelimited"));
            ini.UpdateFile();
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old content\r\n");
        }
        // Builds a new exporter for each call and returns its result. The lambda returns a value,
        // so only the EXPECT checks can be used inside it; the ASSERT ones need a void function.
        const auto run = [&](bool cancelOnThird) {
            TWZExport2Text e;
            TFieldMappings m;
            m.AddEx(QStringLiteral("id"), QStringLiteral("id"), {}, ftUnknown, 0, 0, false, false, false, {}, {}, {},
                    {}, {}, {});
            // This mapping has no target column, so the blob does not appear in the text file. Its
            // target file name is an expression worked out for each record from fname, giving
            // doc1.bin for the first.
            m.AddEx(QStringLiteral("doc"), {}, {}, ftUnknown, 0, 0, false, false, false, {}, {}, {}, {},
                    QStringLiteral("vez_expr(dataset_field_val(1, 'fname'))"), {});
            e.SetMappings(&m);
            e.SetSchema(c.schema);
            e.SetSeparator(QStringLiteral(","));
            e.SetExportMode(emReplaceInsert);
            e.SetErrorHandlingType(ehtCancel);
            if (cancelOnThird)
                e.OnGetCellParams = [](TWZExport *, int mapping, TDBGridCellParams &p) {
                    // The error comes at the third and last record, when two records with their
                    // blob files have already been dealt with. That is what makes the unchanged
                    // folder a real test.
                    if (mapping == 0 && p.Text == QLatin1String("3"))
                        throw Exception(QStringLiteral("stop"));
                };
            // All runs share the dataset, and the one before has moved it.
            ds->First();
            e.SetSrcDataset(ds.get());
            e.CheckMappings();
            QString name = target;
            // Only the run meant to be cancelled may throw; from the other an exception is a
            // failure and its message is shown.
            try {
                e.ExportToFile(name);
            } catch (const EExportCancelled &x) {
                EXPECT_TRUE(cancelOnThird) << x.message().toStdString();
            }
            return e.ExportResult();
        };

        // Taken after the folder is prepared and compared right after the cancelled run, before
        // the complete run changes the files for good.
        const QStringList before = snapshot(dir.path());
        EXPECT_TRUE(run(true).Cancel);
        EXPECT_EQ(snapshot(dir.path()), before);

        const TExportResult done = run(false);
        ASSERT_FALSE(done.Fail || done.Cancel) << done.ErrorMessage.toStdString();
        // The BDE form has no header line, so the first four bytes, id and its line end, are cut
        // from the expected text.
        EXPECT_EQ(readFile(target), QByteArray("id\r\n1\r\n2\r\n3\r\n").mid(c.schema == ttBDE ? 4 : 0));
        // The blobs must arrive byte for byte, even where their content looks like RTF or XML.
        EXPECT_EQ(readFile(dir.filePath("doc1.bin")), rtf);
        EXPECT_EQ(readFile(dir.filePath("doc2.bin")), xml);
        EXPECT_EQ(readFile(dir.filePath("doc3.bin")), QByteArray("plain bytes"));
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(c.sideFile)));
        TIniFile ini(dir.filePath(QStringLiteral("Schema.ini")));
        // The foreign section survives both forms: the ADO run adds its own section next to it,
        // and the BDE run describes itself in out.sch.
        EXPECT_EQ(ini.ReadString(QStringLiteral("other.csv"), QStringLiteral("Format")), QStringLiteral("TABDelimited"));
        // A section for out.csv is expected after the ADO run only; for BDE the value must be
        // empty.
        EXPECT_EQ(ini.ReadString(QStringLiteral("out.csv"), QStringLiteral("Format")).isEmpty(), c.schema != ttADO);
        // Nothing of the run's work files is left behind.
        for (const QString &name : QDir(dir.path()).entryList(QDir::Hidden | QDir::Files))
            EXPECT_FALSE(name.startsWith('.')) << name.toStdString();
    }
}
