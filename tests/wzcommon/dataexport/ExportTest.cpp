/*
 * Checks the behaviour that exporters share, mostly through a TProbeExport: defaults and setters,
 * building and overriding field mappings, saving and loading options, Assign, table mappings and
 * column sizes. Each test builds its own exporters and sources, so no state passes between tests,
 * but inside a test one object often goes through several steps whose order matters. The save and
 * load tests walk the property table of the saved exporter and read each property from both
 * objects. The test over the concrete exporters chains everyExporter, changeEveryChoice and saved,
 * then compares the properties and finally the written bytes.
 */
#include "ExportTestSupport.h"

#include "platform/classes/ComponentStream.h"
#include "platform/classes/PropertyTable.h"
#include "platform/classes/StreamForm.h"
#include "platform/data/TextDataSet.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dataexport/wzExportCustom.h"
#include "wzcommon/dataexport/wzExportDBF.h"
#include "wzcommon/dataexport/wzExportExcelXML.h"
#include "wzcommon/dataexport/wzExportHTML.h"
#include "wzcommon/dataexport/wzExportJSON.h"
#include "wzcommon/dataexport/wzExportODS.h"
#include "wzcommon/dataexport/wzExportOffice.h"
#include "wzcommon/dataexport/wzExportPDF.h"
#include "wzcommon/dataexport/wzExportRTF.h"
#include "wzcommon/dataexport/wzExportSQL.h"
#include "wzcommon/dataexport/wzExportSylk.h"
#include "wzcommon/dataexport/wzExportText.h"
#include "wzcommon/dataexport/wzExportXLS.h"
#include "wzcommon/dataexport/wzExportXLSX.h"
#include "wzcommon/dataexport/wzExportXML.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Keeps the order of the mappings, so one comparison covers names, count and positions together.
QStringList sourceNames(const TFieldMappings &m)
{
    QStringList out;
    for (int i = 0; i < m.Count(); ++i)
        out << m.GetItem(i)->SrcFieldName();
    return out;
}

QStringList targetNames(const TFieldMappings &m)
{
    QStringList out;
    for (int i = 0; i < m.Count(); ++i)
        out << m.GetItem(i)->TrgFieldName();
    return out;
}

} // namespace

TEST(Export, DefaultsAndSetters)
{
    // The block down to MemoryStreamFlushSize has to run before the first setter, because the same
    // object is then used for the setter checks.
    TProbeExport e;
    EXPECT_EQ(e.CriticalErrorCount(), 20);
    EXPECT_EQ(e.FieldMappingsTargetBuilding(), fmbAuto);
    EXPECT_EQ(e.ErrorHandlingType(), ehtCancel);
    EXPECT_TRUE(e.PromptDropTarget());
    EXPECT_TRUE(e.PromptEmptyTarget());
    EXPECT_EQ(e.ExportMode(), emCreateInsert);
    EXPECT_EQ(e.RecordRange(), rrAll);
    EXPECT_EQ(e.DestCols(), 1);
    EXPECT_TRUE(e.IncludeColHeaders());
    EXPECT_TRUE(e.IncludeMemo());
    EXPECT_TRUE(e.BytesAsHexStr());
    EXPECT_FALSE(e.IncludeInvisibleColumns());
    EXPECT_EQ(e.AlternateRowColor(), clNone);
    EXPECT_EQ(e.Mappings()->Count(), 0);
    EXPECT_EQ(e.MappingsOverride(), nullptr);
    EXPECT_EQ(e.TableMappings(), nullptr);
    EXPECT_EQ(e.MaxRows(), -1);
    EXPECT_TRUE(e.Encoding().isEmpty());
    // With no encoding name set, the exporter still resolves to an encoding object, the ANSI one.
    EXPECT_EQ(e.EncodingObject(), TEncoding::ANSI());
    EXPECT_EQ(e.LineTerminator(), QStringLiteral("\r\n"));
    EXPECT_EQ(e.StepNo(), QStringLiteral("1"));
    EXPECT_EQ(e.StatInterval(), 100);
    EXPECT_TRUE(e.UseGUIViewSettings());
    EXPECT_EQ(e.MultiExportItemIndex(), -1);
    EXPECT_TRUE(e.UseBaseStream());
    EXPECT_TRUE(e.UseMemoryStream());
    EXPECT_EQ(e.MemoryStreamFlushSize(), 8000);

    // The count is already 1 here, so this shows that 0 and -3 never get through, whether they are
    // raised to 1 or ignored.
    for (int v : {0, -3}) {
        e.SetDestCols(v);
        EXPECT_EQ(e.DestCols(), 1) << v;
    }
    e.SetDestCols(3);
    EXPECT_EQ(e.DestCols(), 3);
    // A blank step number gives "1", and a padded one is trimmed, so " 2 " is stored as "2".
    e.SetStepNo(QStringLiteral("   "));
    EXPECT_EQ(e.StepNo(), QStringLiteral("1"));
    e.SetStepNo(QStringLiteral(" 2 "));
    EXPECT_EQ(e.StepNo(), QStringLiteral("2"));

    // Holds the name passed in, the name read back and the encoding object expected. Some names
    // are rewritten when stored ("utf8" becomes "UTF-8"), while others stay as typed. An unknown
    // name such as "klingon" is kept too, but resolves to ANSI.
    struct EncodingCase {
        const char *given;
        const char *stored;
        const TEncoding *encoding;
    };
    const EncodingCase encodings[] = {
        {"utf8", "UTF-8", TEncoding::UTF8()},
        {"UnicodeLittle", "UTF-16", TEncoding::Unicode()},
        {"utf-16be", "utf-16be", TEncoding::BigEndianUnicode()},
        {"ascii", "ascii", TEncoding::ASCII()},
        {"klingon", "klingon", TEncoding::ANSI()},
        {"", "", TEncoding::ANSI()},
    };
    for (const EncodingCase &c : encodings) {
        e.SetEncoding(QString::fromLatin1(c.given));
        EXPECT_EQ(e.Encoding(), QString::fromLatin1(c.stored)) << c.given;
        // Compares addresses, so the exporter has to return the shared TEncoding object and not an
        // equal copy. The exporter is reused from case to case: "klingon" follows "ascii", which
        // shows that an unknown name falls back to ANSI instead of keeping the previous encoding.
        EXPECT_EQ(e.EncodingObject(), c.encoding) << c.given;
    }
}

TEST(Export, DefaultMappingsFromDatasetAndGrid)
{
    SQLiteItems db;
    {
        TProbeExport e;
        e.SetSrcDataset(&db.table);
        // With only a dataset set, the default mappings take its fields in order, and the target
        // names equal the source names.
        e.CheckMappings();
        EXPECT_EQ(sourceNames(*e.Mappings()),
                  (QStringList{"id", "name", "amount", "flag", "stamp", "data"}));
        EXPECT_EQ(targetNames(*e.Mappings()), sourceNames(*e.Mappings()));
        EXPECT_EQ(e.Mappings()->GetItem(1)->SrcFieldType(), db.table.FieldByName(QStringLiteral("name"))->DataType());
        EXPECT_EQ(e.Mappings()->GetItem(1)->SrcFieldSize(), 20);
        EXPECT_TRUE(e.Mappings()->Checked());
    }
    // Each column gives a field, a caption and whether it is visible. The grid covers three of the
    // six fields, and the hidden "name" column sits in the middle, so leaving it out must not
    // disturb the order of the others.
    FakeGrid grid(&db.table, {{"id", "Number", true}, {"name", "Name", false}, {"amount", "Amount (EUR)", true}});
    for (bool includeHidden : {false, true}) {
        SCOPED_TRACE(includeHidden);
        TProbeExport e;
        e.SetIncludeInvisibleColumns(includeHidden);
        e.SetDBGrid(&grid);
        // Setting the grid is enough to set the source dataset as well.
        EXPECT_EQ(e.SrcDataset(), &db.table);
        e.CheckMappings();
        const QStringList expected = includeHidden ? QStringList{"Number", "Name", "Amount (EUR)"}
                                                   : QStringList{"Number", "Amount (EUR)"};
        // Captions become the target names, while the source name stays that of the field: "id" is
        // exported as "Number".
        EXPECT_EQ(targetNames(*e.Mappings()), expected);
        EXPECT_EQ(e.Mappings()->GetItem(0)->SrcFieldName(), QStringLiteral("id"));
    }

    // Checked once: a second check leaves the mappings alone; new mappings
    // are checked again.
    TProbeExport e;
    e.SetDBGrid(&grid);
    e.CheckMappings();
    grid.Columns()[0].caption = QStringLiteral("Changed");
    e.CheckMappings();
    EXPECT_EQ(targetNames(*e.Mappings()), (QStringList{"Number", "Amount (EUR)"}));
    // Passing null drops the current mappings and builds the defaults again at once, without
    // another CheckMappings call, so the caption changed above shows up only now.
    e.SetMappings(nullptr);
    EXPECT_EQ(targetNames(*e.Mappings()), (QStringList{"Changed", "Amount (EUR)"}));
    TFieldMappings given;
    // The target name is left empty. Marking the list as checked does not help: SetMappings checks
    // it again and raises.
    given.AddEx(QStringLiteral("name"), QString(), {}, ftUnknown, 0, 0, false, false, false, {}, {}, {}, {}, {}, {});
    given.SetChecked(true);
    EXPECT_THROW(
        {
            try {
                // The message is compared in the inner handler and the exception is then rethrown,
                // so that EXPECT_THROW still sees its type. The position in the message counts
                // from 1, although GetItem counts from 0.
                e.SetMappings(&given);
            } catch (const EMappingError &err) {
                EXPECT_EQ(err.message(), QStringLiteral("MapErr-00006: Invalid mapping in position 1."));
                throw;
            }
        },
        EMappingError);

    // A closed source changes nothing.
    db.table.Close();
    TProbeExport closed;
    closed.SetSrcDataset(&db.table);
    closed.CheckMappings();
    EXPECT_EQ(closed.Mappings()->Count(), 0);
    EXPECT_FALSE(closed.Mappings()->Checked());
}

TEST(Export, MappingsOverride)
{
    SQLiteItems db;
    // The flag tells whether the override takes the place of the mapping with the same source name
    // or is added behind the others.
    struct Case {
        const char *overrideName;
        const char *sourceName;
        bool replaces;
    };
    // An unquoted name matches without regard to case, so AMOUNT finds amount. Quotes around a
    // name do not count as part of it, so "amount" in quotes matches with or without quotes on the
    // other side.
    const Case cases[] = {
        {"\"amount\"", "amount", true},
        {"AMOUNT", "amount", true},
        {"\"AMOUNT\"", "amount", false},       // quoted names compare exactly
        {"\"amount\"", "\"amount\"", true},    //
        {"vez_expr(1+1)", "vez_expr(1+1)", true},
        {"vez_expr(1+1)", "VEZ_EXPR(1+1)", false}, // expressions compare exactly
        {"price", "amount", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.overrideName);
        TProbeExport e;
        e.SetSrcDataset(&db.table);
        TFieldMappings mappings;
        mappings.AddEx(QStringLiteral("id"), QStringLiteral("ID"), {}, ftUnknown, 0, 0, false, false, false, {}, {},
                       {}, {}, {}, {});
        mappings.AddEx(QString::fromLatin1(c.sourceName), QStringLiteral("Amount"), {}, ftUnknown, 0, 0, false, false,
                       false, {}, {}, {}, {}, {}, {});
        // Created with new and handed to the exporter as a pointer; the test does not delete it.
        auto *override = new TFieldMappings;
        override->AddEx(QString::fromLatin1(c.overrideName), QStringLiteral("Total"), {}, ftInteger, 0, 0, false,
                        false, false, {}, {}, {}, {}, {}, {});
        // The override is set first, so SetMappings has to merge it into the list it is given.
        e.SetMappingsOverride(override);
        e.SetMappings(&mappings);
        // A match leaves ID and Total, two items; without one the list is ID, Amount, Total. Total
        // is therefore last in both cases, and the item at index 1 shows whether Amount was
        // replaced.
        const int expectedCount = c.replaces ? 2 : 3;
        ASSERT_EQ(e.Mappings()->Count(), expectedCount);
        EXPECT_EQ(e.Mappings()->GetItem(expectedCount - 1)->TrgFieldName(), QStringLiteral("Total"));
        EXPECT_EQ(e.Mappings()->GetItem(1)->TrgFieldName(), c.replaces ? QStringLiteral("Total") : QStringLiteral("Amount"));
    }
}

TEST(Export, OptionsSaveAndLoad)
{
    TProbeExport e;
    e.SetCriticalErrorCount(5);
    e.SetRecordLogFileName(QStringLiteral("rec.log"));
    e.SetBadRecordLogExpression(QStringLiteral("'<ROW_NUM>'"));
    e.SetFieldMappingsTargetBuilding(fmbUpper);
    e.SetErrorHandlingType(ehtPrompt);
    e.SetAppendRecordLogFile(true);
    e.SetPromptDropTarget(false);
    e.SetExportMode(emAppend);
    e.SetRecordRange(rrToLast);
    e.SetDestCols(2);
    e.SetIncludeColHeaders(false);
    e.SetIncludeMemo(false);
    e.SetBytesAsHexStr(false);
    e.SetAlternateRowColor(RGB(1, 2, 3));
    // Zero is a real setting here and differs from the default of -1, so it must not be lost as an
    // empty value when saving.
    e.SetMaxRows(0);
    e.SetEncoding(QStringLiteral("utf8"));
    e.SetLineTerminator(QStringLiteral("\n"));
    e.SetIncludeBOM(false);
    e.SetStepNo(QStringLiteral("3"));
    // Larger than 32 bits can hold, so a narrower type anywhere between saving and loading would
    // change it.
    e.SetStartStreamPos(Q_INT64_C(5000000000));
    e.SetDateFormat(QStringLiteral("yyyy-mm-dd"));
    e.SetFloatFormat(QStringLiteral("0.00"));
    e.SetAppendTimestamp(true);
    e.SetUseGUIViewSettings(false);
    e.SetSingleRow(true);
    TFieldMappings mappings;
    mappings.AddEx(QStringLiteral("vez_expr(1)"), QStringLiteral("One"), QStringLiteral("INTEGER"), ftInteger, 0, 0,
                   true, true, false, {}, {}, QStringLiteral("the one"), {}, QStringLiteral("one.txt"), {});
    e.Mappings()->Assign(&mappings);
    auto *override = new TFieldMappings;
    override->AddEx(QStringLiteral("x"), QStringLiteral("X"), {}, ftUnknown, 0, 0, false, false, false, {}, {}, {}, {},
                    {}, {});
    e.SetMappingsOverride(override);
    TTableMappings tables;
    tables.AddEx(QStringLiteral("items"), QString(), QStringLiteral("out.xml"), {}, {}, {}, 2, {}, {}, {}, {}, {}, {},
                 {});
    e.SetTableMappings(&tables);

    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    e.SaveToStream(buffer);
    // Only what differs from the defaults is written.
    const QString text = ObjectBinaryToText(buffer.data());
    EXPECT_TRUE(text.contains(QLatin1String("WZExport.ExportMode = emAppend"))) << text.toStdString();
    // StatInterval was never set above and still has its default, so its name must not appear in
    // the text.
    EXPECT_FALSE(text.contains(QLatin1String("StatInterval")));

    // Writing left the position at the end; without going back, loading would find nothing to
    // read.
    buffer.seek(0);
    TProbeExport loaded;
    loaded.LoadFromStream(buffer);
    const TPropertyTable &table = TPropertyTable::Of(&e);
    for (const TPropertyInfo &info : table.Properties()) {
        // Collections are skipped because they are compared item by item below, and a property
        // without a valid meta property cannot be read this way.
        if (info.kind == pkCollection || !info.meta.isValid())
            continue;
        EXPECT_EQ(info.meta.read(&loaded), info.meta.read(&e)) << info.name.toStdString();
    }
    // The encoding object is not a saved name but follows from it, so loading has to resolve it as
    // the setter does.
    EXPECT_EQ(loaded.EncodingObject(), TEncoding::UTF8());
    EXPECT_TRUE(loaded.Mappings()->GetItem(0)->SrcIsExpression());
    EXPECT_EQ(loaded.Mappings()->GetItem(0)->TrgFieldDescription(), QStringLiteral("the one"));
    // A new exporter has no override and no table mappings, so loading has to create both. ASSERT
    // stops the test before a null pointer is used.
    ASSERT_NE(loaded.MappingsOverride(), nullptr);
    EXPECT_EQ(loaded.MappingsOverride()->GetItem(0)->TrgFieldName(), QStringLiteral("X"));
    ASSERT_NE(loaded.TableMappings(), nullptr);
    EXPECT_EQ(loaded.TableMappings()->GetItem(0)->TrgHtmlStepNo(), 2);

    // A damaged stream raises and leaves the exporter as it was.
    QBuffer damaged;
    // Half of the saved bytes cuts the stream off before its end. The data is set before opening,
    // because QBuffer ignores setData while it is open.
    damaged.setData(buffer.data().left(buffer.data().size() / 2));
    damaged.open(QIODevice::ReadOnly);
    TProbeExport untouched;
    EXPECT_THROW(untouched.LoadFromStream(damaged), Exception);
    // The saved stream holds emAppend, so the default value here shows that a failed load did not
    // carry it over.
    EXPECT_EQ(untouched.ExportMode(), emCreateInsert);
}

namespace {

// One of every exporter the program offers.
std::vector<std::unique_ptr<TWZExport>> everyExporter()
{
    // Each call creates new objects owned by the returned vector, so changes to one set never
    // reach the next. The list is kept by hand: an exporter class not added here is left out of
    // the save and load test.
    std::vector<std::unique_ptr<TWZExport>> all;
    all.push_back(std::make_unique<TWZExport2Text>());
    all.push_back(std::make_unique<TWZExport2SQL>());
    all.push_back(std::make_unique<TWZExport2HTML>());
    all.push_back(std::make_unique<TWZExport2XML>());
    all.push_back(std::make_unique<TWZExport2RTF>());
    all.push_back(std::make_unique<TWZExport2XLS>());
    all.push_back(std::make_unique<TWZExport2Xlsx>());
    all.push_back(std::make_unique<TWZExport2Ods>());
    all.push_back(std::make_unique<TWZExport2ExcelXML>());
    all.push_back(std::make_unique<TWZExport2PDF>());
    all.push_back(std::make_unique<TWZExport2Custom>());
    all.push_back(std::make_unique<TWZExport2JSON>());
    all.push_back(std::make_unique<TWZExport2DBF>());
    all.push_back(std::make_unique<TWZExport2Sylk>());
    all.push_back(std::make_unique<TWZExport2ExcelInstance>());
    all.push_back(std::make_unique<TWZExport2WordInstance>());
    return all;
}

// Sets every Boolean and enumeration option to another value than it has.
void changeEveryChoice(TWZExport &e)
{
    for (const TPropertyInfo &info : TPropertyTable::Of(&e).Properties()) {
        if (!info.writable || !info.meta.isValid())
            continue;
        if (info.kind == pkBoolean) {
            SetOrdinalProp(&e, info, GetOrdinalProp(&e, info) ? 0 : 1);
        } else if (info.kind == pkEnumeration && info.wordValues.size() > 1) {
            // Picks the last value, or the first if the last is already set. With the values 0, 1,
            // 2 a current 0 becomes 2 and a current 2 becomes 0. Enumerations with a single value
            // are skipped above, as they have no other to take.
            const qint64 now = GetOrdinalProp(&e, info);
            SetOrdinalProp(&e, info, info.wordValues.last() != now ? info.wordValues.last() : info.wordValues.first());
        }
    }
}

QByteArray saved(const TWZExport &e)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    e.SaveToStream(buffer);
    // The returned byte array holds its own reference to the data, so it outlives the local
    // buffer.
    return buffer.data();
}

} // namespace

// Every exporter's options, as they are and with every choice changed, are
// saved and loaded again unchanged.
TEST(Export, EveryExportersOptionsSaveAndLoad)
{
    // The fresh pass covers streams where options keep their defaults, and the changed pass covers
    // values that have to be written out. The exporters are created anew for each pass.
    for (const bool changed : {false, true}) {
        for (const std::unique_ptr<TWZExport> &original : everyExporter()) {
            SCOPED_TRACE(original->metaObject()->className());
            SCOPED_TRACE(changed ? "changed" : "fresh");
            if (changed)
                changeEveryChoice(*original);
            QBuffer stream;
            ASSERT_NO_THROW(stream.setData(saved(*original)));
            stream.open(QIODevice::ReadOnly);
            // The property table of the original is used to read the loaded object too, so
            // CreateInstance has to return the same class.
            const std::unique_ptr<TWZExport> loaded = original->CreateInstance();
            ASSERT_NO_THROW(loaded->LoadFromStream(stream));
            for (const TPropertyInfo &info : TPropertyTable::Of(original.get()).Properties()) {
                if (info.kind == pkCollection || !info.meta.isValid())
                    continue;
                EXPECT_EQ(info.meta.read(loaded.get()), info.meta.read(original.get())) << info.name.toStdString();
            }
            // Saving both again and comparing the bytes also covers the collections that the loop
            // above skips.
            EXPECT_EQ(saved(*loaded), saved(*original));
        }
    }
}

TEST(Export, AssignCopiesFiveProperties)
{
    TProbeExport source;
    source.SetRecordRange(rrSelected);
    source.SetDestCols(4);
    source.SetIncludeColHeaders(false);
    source.SetIncludeMemo(false);
    // Export mode and step number are changed in the source only to show that they are not copied;
    // the target keeps its defaults for both.
    source.SetExportMode(emReplace);
    source.SetStepNo(QStringLiteral("7"));
    source.Mappings()->AddEx(QStringLiteral("a"), QStringLiteral("A"), {}, ftUnknown, 0, 0, false, false, false, {},
                             {}, {}, {}, {}, {});
    TProbeExport target;
    target.Assign(&source);
    EXPECT_EQ(target.RecordRange(), rrSelected);
    EXPECT_EQ(target.DestCols(), 4);
    EXPECT_FALSE(target.IncludeColHeaders());
    EXPECT_FALSE(target.IncludeMemo());
    EXPECT_TRUE(target.Mappings()->IsEqualTo(source.Mappings()));
    EXPECT_EQ(target.ExportMode(), emCreateInsert);
    EXPECT_EQ(target.StepNo(), QStringLiteral("1"));

    TFieldMappings notAnExporter;
    try {
        // The message names the classes of both objects, source first. FAIL is reached only if
        // Assign accepts an object that is not an exporter.
        target.Assign(&notAnExporter);
        FAIL() << "no error";
    } catch (const EConvertAssignError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot assign a TFieldMappings to a TProbeExport"));
    }
}

TEST(Export, TableMappingsAndDriverFamilies)
{
    TProbeExport e;
    // Turns the missing list of a new exporter into an empty one.
    e.CheckTableMappings();
    ASSERT_NE(e.TableMappings(), nullptr);
    EXPECT_FALSE(e.MultipleToOneFile());
    TTableMappings tables;
    tables.AddEx(QStringLiteral("a"), {}, QStringLiteral("out.xml"), {}, {}, {}, 1, {}, {}, {}, {}, {}, {}, {});
    // Both tables name the same target file, and that is what makes MultipleToOneFile true.
    tables.AddEx(QStringLiteral("b"), {}, QStringLiteral("out.xml"), {}, {}, {}, 1, {}, {}, {}, {}, {}, {}, {});
    e.SetTableMappings(&tables);
    EXPECT_TRUE(e.MultipleToOneFile());
    // Null empties the list but does not remove it: TableMappings can still be used afterwards.
    e.SetTableMappings(nullptr);
    EXPECT_EQ(e.TableMappings()->Count(), 0);
    EXPECT_FALSE(e.MultipleToOneFile());

    // Families are narrower than the names may suggest: ddRedshift does not belong with ddPGSQL,
    // nor ddMariaDB with ddMYSQL.
    EXPECT_TRUE(SameDbDriverFamily(ddIB, ddFB));
    EXPECT_TRUE(SameDbDriverFamily(ddMSSQLCE, ddMSSQL));
    EXPECT_TRUE(SameDbDriverFamily(ddPGSQL, ddPGSQL));
    EXPECT_FALSE(SameDbDriverFamily(ddPGSQL, ddRedshift));
    EXPECT_FALSE(SameDbDriverFamily(ddMYSQL, ddMariaDB));
}

TEST(Export, CalcColumnSizesOverATextTable)
{
    struct Case {
        int records;
        int longest;
        bool force;
        int expected; // -1: no list
    };
    // Sizes are measured below 1000 records; from 1000 on, only when forced. A measured size is
    // never below 10, so a longest value of 7 gives 10, while 31 stays 31.
    const Case cases[] = {
        {999, 7, false, 10},
        {999, 31, false, 31},
        {1000, 31, false, -1},
        {1000, 31, true, 31},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.records * 100 + c.longest);
        // Declared before the file and the dataset, so it is destroyed after them and the
        // directory is removed only once both are gone.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("data.csv"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("name,code\n");
        for (int i = 0; i < c.records; ++i) {
            // The longest value sits in the middle, at row 499 of 999 or 500 of 1000, so looking
            // only at the first or last rows would miss it.
            const QByteArray name = i == c.records / 2 ? QByteArray(c.longest, 'x') : QByteArray("ab");
            f.write(name + "," + QByteArray::number(i) + "\n");
        }
        // Closing writes out what is still buffered, so the dataset opened next sees all the
        // records.
        f.close();
        TTextDataSet data;
        data.SetFileName(path);
        data.Open();
        EXPECT_TRUE(IsAsciiTableDataset(&data));
        std::unique_ptr<TStringList> sizes;
        CalcColumnSizes(ddCSV, &data, c.force, sizes);
        if (c.expected < 0) {
            EXPECT_EQ(sizes, nullptr);
            // There is no list to look into in this case, so the size checks below are skipped.
            continue;
        }
        ASSERT_NE(sizes, nullptr);
        EXPECT_EQ(sizes->Values(QStringLiteral("name")), QString::number(c.expected));
        // The numbers' column is text of 255 too; its widest value decides.
        EXPECT_EQ(sizes->Values(QStringLiteral("code")), QStringLiteral("10"));
    }
}
