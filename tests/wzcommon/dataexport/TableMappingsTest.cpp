/*
 * Exercises the table-mapping set and its mappings: name and type conversion, the cleaning done by
 * setters, look-ups, validity checks, copying, comparison and component streaming. Two helpers
 * build the data, one adding a sparse mapping through AddEx and the other setting a value for
 * source, target and field properties alike. Assign and streaming are judged mainly with
 * IsEqualTo, which ignores some properties, so those are read back one by one. Tests that look at
 * the modified flag clear it after their setup, because filling a set marks it too.
 */
#include "wzcommon/dataexport/wzTableMappings.h"

#include "platform/classes/ComponentStream.h"
#include "platform/rtl/StringList.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <functional>

using namespace tabulix;

namespace {

// Carries a table-mapping set through component streaming, as saved
// exporter options do.
class TableMappingsHolder : public TComponent {
    Q_OBJECT
    Q_PROPERTY(tabulix::TTableMappings *TableMappings READ TableMappings WRITE SetTableMappings)
public:
    // Returns the holder's own set, not a copy, so a test can fill it in place before writing the
    // component. The holder keeps ownership.
    TTableMappings *TableMappings() const { return m_mappings.get(); }
    // Copies the content of the given set and leaves the pointer with the caller, so the address
    // handed out by the getter stays the same.
    void SetTableMappings(TTableMappings *value) { m_mappings->Assign(value); }

private:
    // Created with the holder and never replaced, so the getter has a set to return from the
    // start.
    std::unique_ptr<TTableMappings> m_mappings = std::make_unique<TTableMappings>();
};

// Passes 1 as the step number and leaves titles, sheet, range, logs and modes empty. The returned
// mapping is the one in the set, so callers can go on changing it.
TTableMapping *addTable(TTableMappings &set, const QString &src, const QString &trgTable, const QString &file)
{
    return set.AddEx(src, trgTable, file, {}, {}, {}, 1, {}, {}, {}, {}, {}, {}, {});
}

// The number makes two filled mappings differ: 2 gives orders2, ORDERS_2 and step number 3, while
// file names and titles stay alike. It appends two field mappings, so calling it twice on one
// mapping would leave four.
void fillEverything(TTableMapping *t, int n)
{
    const QString s = QString::number(n);
    t->SetSrcDatasetTitle(QStringLiteral("Orders ") + s);
    t->SetSrcDatasetType(tmtSQLQueryPlan);
    t->SetSrcSQLFile(QStringLiteral("q") + s + QStringLiteral(".sql"));
    t->SetSrcSQLText(QStringLiteral("select * from orders where id > ") + s);
    t->SetSrcTableName(QStringLiteral("orders") + s);
    t->SetSrcDbObjectName(QStringLiteral("job") + s);
    t->SetTrgTableName(QStringLiteral("ORDERS_") + s);
    t->SetTrgTableDescription(QStringLiteral("copied orders"));
    t->SetTrgFileName(QStringLiteral("out.xml"));
    // The outer blanks belong to the value. AddEx keeps them in titles as well, so trimming on the
    // way would show as a difference.
    t->SetTrgTableTitle(QStringLiteral(" Orders "));
    t->SetTrgHtmlDocTitle(QStringLiteral("All orders"));
    t->SetTrgHtmlTableId(QStringLiteral("t") + s);
    // Stays above 1 for the numbers used here, because 1 is what a new mapping has; a step number
    // lost in a copy would otherwise go unnoticed.
    t->SetTrgHtmlStepNo(n + 1);
    t->SetTrgSheetName(QStringLiteral("Sheet") + s);
    t->SetTrgRangeName(QStringLiteral("Range") + s);
    t->SetRecordLogFileName(QStringLiteral("rec.log"));
    t->SetBadRecordLogFileName(QStringLiteral("bad.log"));
    t->SetSQLStatementType(QStringLiteral("sstInsert"));
    t->SetExportMode(QStringLiteral("emReplace"));
    t->SetExported(true);
    TFieldMappings *f = t->FieldMappings();
    TFieldMapping *a = f->Add();
    a->SetSrcFieldName(QStringLiteral("id"));
    a->SetSrcFieldType(ftInteger);
    a->SetTrgFieldName(QStringLiteral("ID"));
    a->SetTrgFieldType(ftAutoInc);
    a->SetTrgFieldSQLType(QStringLiteral("INTEGER"));
    a->SetTrgFieldIdentityType(QStringLiteral("ALWAYS"));
    a->SetTrgPrimaryKey(true);
    a->SetTrgFieldNotNull(true);
    TFieldMapping *b = f->Add();
    // The vez_expr(...) form is what makes the mapping report SrcIsExpression later on; no
    // separate flag is set. The target file name of this mapping works the same way.
    b->SetSrcFieldName(QStringLiteral("vez_expr(price * qty)"));
    b->SetTrgFieldName(QStringLiteral("Total"));
    b->SetTrgFieldType(ftBCD);
    b->SetTrgFieldSize(18);
    b->SetTrgFieldScale(2);
    b->SetTrgFieldDefaultValue(QStringLiteral("0"));
    // Holds a letter outside ASCII, so the binary stream has to keep the encoding intact as well
    // as the length.
    b->SetTrgFieldDescription(QString::fromUtf8("Summe über alles"));
    b->SetTrgSQLSpecification(QStringLiteral("NUMERIC(18, 2)"));
    b->SetTrgFileName(QStringLiteral("vez_expr('total' + id)"));
    b->SetTrgTotalsExpression(QStringLiteral("sum(Total)"));
}

} // namespace

// Names are matched as a whole and without regard to case. Text that is not a known name gives
// tmtTable instead of an error.
TEST(TableMappings, DatasetTypeNames)
{
    struct Case {
        const char *text;
        TTableMappingDatasetType expected;
    };
    // The last three entries show the fallback: "DbSession" lacks its final s and " SQLText" has a
    // leading blank, and since neither is completed or trimmed, both give tmtTable.
    const Case cases[] = {
        {"sqlqueryplan", tmtSQLQueryPlan}, {"SQLText", tmtSQLText},     {"sqlfile", tmtSQLFile},
        {"JOBSTATISTICS", tmtJobStatistics}, {"DbSessions", tmtSessions}, {"Table", tmtTable},
        {"", tmtTable},                     {"DbSession", tmtTable},      {" SQLText", tmtTable},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToDatasetType(QString::fromLatin1(c.text)), c.expected);
    }
    // Writing a type and reading it again must give the same type, so the two functions have to
    // change together when a type is added.
    for (TTableMappingDatasetType t :
         {tmtTable, tmtSQLText, tmtSQLFile, tmtJobStatistics, tmtSessions, tmtSQLQueryPlan})
        EXPECT_EQ(StrToDatasetType(DatasetTypeToStr(t)), t);
    EXPECT_EQ(DatasetTypeToStr(tmtSessions), QStringLiteral("DbSessions"));
    // The round trip above cannot prove this name: any unknown text would also be read as
    // tmtTable. It is therefore compared directly.
    EXPECT_EQ(DatasetTypeToStr(tmtTable), QStringLiteral("Table"));
}

// A setter cleans the value first and compares it with the stored one afterwards. Only a real
// difference fires OnChange and marks the set.
TEST(TableMappings, WritersNormaliseAndMarkModified)
{
    TTableMappings set;
    TTableMapping *t = set.Add();
    // Cleared after Add, and the counter is attached after it too, so the checks below see the
    // effect of the setters alone.
    set.SetModified(false);
    int fired = 0;
    set.OnChange = [&](QObject *) { ++fired; };

    // Blanks inside the table id go as well as those around it, giving "mytable". The file name
    // further down is only trimmed at its ends.
    t->SetTrgHtmlTableId(QStringLiteral(" my  table "));
    EXPECT_EQ(t->TrgHtmlTableId(), QStringLiteral("mytable"));
    EXPECT_EQ(fired, 1);
    // Anything below 1 is raised to 1, so zero and negative numbers end up the same.
    t->SetTrgHtmlStepNo(0);
    EXPECT_EQ(t->TrgHtmlStepNo(), 1);
    t->SetTrgHtmlStepNo(-5);
    EXPECT_EQ(t->TrgHtmlStepNo(), 1);
    t->SetTrgFileName(QStringLiteral("  out.html "));
    EXPECT_EQ(t->TrgFileName(), QStringLiteral("out.html"));

    set.SetModified(false);
    fired = 0;
    t->SetTrgHtmlTableId(QStringLiteral("my table")); // the same after normalising
    t->SetTrgHtmlStepNo(1);
    // A null string equals the empty name the mapping still has, so this is not a change.
    t->SetSrcTableName(QString());
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(set.Modified());
    t->SetExported(true); // stored directly
    EXPECT_FALSE(set.Modified());

    // Writing the field mappings copies them and always marks the set.
    TFieldMappings given;
    given.Add()->SetSrcFieldName(QStringLiteral("a"));
    // The set passed in is a local that the test still owns. The mapping keeps a set of its own,
    // which is why the two addresses must differ afterwards.
    t->SetFieldMappings(&given);
    EXPECT_TRUE(set.Modified());
    ASSERT_EQ(t->FieldMappings()->Count(), 1);
    EXPECT_NE(t->FieldMappings(), &given);
}

// Pins the starting values. The field set inside a mapping begins with BOM, XML header and
// software details off and an offset of 6, while the outer set has offset 0.
TEST(TableMappings, NestedFieldMappingSettings)
{
    TTableMappings set;
    TTableMapping *t = set.Add();
    EXPECT_FALSE(t->FieldMappings()->IncludeBOM());
    EXPECT_FALSE(t->FieldMappings()->IncludeXMLDocHeader());
    EXPECT_FALSE(t->FieldMappings()->SerializeSoftwareDetails());
    EXPECT_EQ(t->FieldMappings()->SaveToFileOffset(), 6);
    EXPECT_EQ(t->TrgHtmlStepNo(), 1);
    EXPECT_EQ(t->SrcDatasetType(), tmtTable);
    EXPECT_EQ(set.TrgDBDrv(), ddBdeStd);
    EXPECT_EQ(set.SaveToFileOffset(), 0);
}

// True needs at least two mappings that all name the same file. The comparison respects case, so
// out.xml and OUT.xml count as two targets, and one differing file among three is enough for
// false.
TEST(TableMappings, MultipleToOneTarget)
{
    struct Case {
        // One entry per mapping to add; an empty list stands for an empty set.
        std::vector<const char *> files;
        bool expected;
    };
    const Case cases[] = {
        {{"out.xml"}, false},
        {{"out.xml", "out.xml"}, true},
        {{"out.xml", "OUT.xml"}, false},
        {{"out.xml", "out.xml", "other.xml"}, false},
        {{}, false},
    };
    for (const Case &c : cases) {
        TTableMappings set;
        for (const char *f : c.files)
            addTable(set, QStringLiteral("t"), QString(), QString::fromLatin1(f));
        EXPECT_EQ(set.MultipleToOneTarget(), c.expected) << c.files.size();
    }
}

// Yields one line per mapping, in the order of the set, for text and integer properties. The
// property name is found without regard to case.
TEST(TableMappings, GetPropertyList)
{
    TTableMappings set;
    addTable(set, QStringLiteral("a"), QStringLiteral("A"), {});
    addTable(set, QStringLiteral("b"), QStringLiteral("B"), {});
    addTable(set, QStringLiteral("c"), QStringLiteral("C"), {})->SetTrgHtmlStepNo(2);
    // Gives the enumerated property a value other than its default, so the empty result expected
    // for it below is not a matter of defaults.
    set.GetItem(2)->SetSrcDatasetType(tmtSQLText);

    TStringList list;
    // The list must be emptied before it is filled; otherwise this line would come first in the
    // result.
    list.Add(QStringLiteral("left over"));
    set.GetPropertyList(QStringLiteral("trghtmlstepno"), list);
    EXPECT_EQ(list.ToStringList(), (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2")}));
    set.GetPropertyList(QStringLiteral("TrgTableName"), list);
    EXPECT_EQ(list.ToStringList(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    // An enumeration, a boolean, an object and an unknown name all give an empty list, neither
    // blank lines nor an exception. The list still holds A, B and C when the loop starts.
    for (const char *none : {"SrcDatasetType", "Exported", "FieldMappings", "NoSuchProperty"}) {
        set.GetPropertyList(QString::fromLatin1(none), list);
        EXPECT_EQ(list.Count(), 0) << none;
    }
}

// Resets the target side of a mapping, including log names, statement type, export mode and field
// mappings. The table description is the target property that survives.
TEST(TableMappings, ClearTrgAttrsKeepsDescriptionAndSource)
{
    TTableMappings set;
    TTableMapping *t = set.Add();
    fillEverything(t, 1);
    set.SetModified(false);
    set.ClearTrgAttrs();
    EXPECT_TRUE(set.Modified());
    EXPECT_EQ(t->TrgTableDescription(), QStringLiteral("copied orders"));
    EXPECT_EQ(t->SrcTableName(), QStringLiteral("orders1"));
    EXPECT_EQ(t->SrcSQLText(), QStringLiteral("select * from orders where id > 1"));
    EXPECT_EQ(t->SrcDatasetType(), tmtSQLQueryPlan);
    // On failure the value that was left over is printed, which tells which property was not
    // cleared.
    for (const QString &emptied :
         {t->TrgTableName(), t->TrgFileName(), t->TrgTableTitle(), t->TrgHtmlDocTitle(), t->TrgHtmlTableId(),
          t->TrgSheetName(), t->TrgRangeName(), t->RecordLogFileName(), t->BadRecordLogFileName(),
          t->SQLStatementType(), t->ExportMode()})
        EXPECT_TRUE(emptied.isEmpty()) << emptied.toStdString();
    // The filled mapping had 2 here; cleared means back to 1, since a step number is never below
    // that.
    EXPECT_EQ(t->TrgHtmlStepNo(), 1);
    EXPECT_EQ(t->FieldMappings()->Count(), 0);
}

// A mapping is valid with a source name and either a target table or a target file. Positions
// count from 0, with -1 for none found.
TEST(TableMappings, ValidityAndLookUps)
{
    TTableMappings set;
    // This mapping has only a target file and the next only a target table; each is enough on its
    // own.
    addTable(set, QStringLiteral("orders"), QString(), QStringLiteral("orders.csv"));
    addTable(set, QStringLiteral("Items"), QStringLiteral("ITEMS"), QString());
    EXPECT_EQ(set.GetFirstInvalidPos(), -1);
    EXPECT_NO_THROW(set.CheckForInvalid());
    // Look-ups ignore case, so "Items" is found as "ITEMS".
    EXPECT_EQ(set.IndexOfSrcName(QStringLiteral("ITEMS")), 1);
    EXPECT_EQ(set.IndexOfTrgName(QStringLiteral("items")), 1);
    EXPECT_EQ(set.IndexOfTrgFileName(QStringLiteral("ORDERS.CSV")), 0);
    EXPECT_EQ(set.IndexOfTrgFileName(QStringLiteral("x.csv")), -1);

    addTable(set, QStringLiteral("  "), QStringLiteral("T"), QString());
    EXPECT_EQ(set.GetFirstInvalidPos(), 2);
    // The message counts positions from 1, so the mapping at index 2 is reported as position 3.
    // FAIL ends the test if nothing is thrown.
    try {
        set.CheckForInvalid();
        FAIL() << "no error";
    } catch (const EMappingError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("MapErr-00006: Invalid mapping in position 3."));
    }

    // Needs a set of its own, because the search stops at the first invalid mapping and the set
    // above would go on answering 2.
    TTableMappings noTarget;
    addTable(noTarget, QStringLiteral("orders"), QStringLiteral(" "), QStringLiteral(" "));
    EXPECT_EQ(noTarget.GetFirstInvalidPos(), 0);
}

TEST(TableMappings, AddExTrimsAllButTitles)
{
    TTableMappings set;
    // Each argument carries blanks on both sides, so a value stored without trimming is seen at
    // once. The step number -3 goes through the same lower limit as the setter and becomes 1.
    TTableMapping *t = set.AddEx(QStringLiteral(" s "), QStringLiteral(" t "), QStringLiteral(" f "),
                                 QStringLiteral(" title "), QStringLiteral(" doc "), QStringLiteral(" id "), -3,
                                 QStringLiteral(" sheet "), QStringLiteral(" range "), QStringLiteral(" descr "),
                                 QStringLiteral(" r.log "), QStringLiteral(" b.log "), QStringLiteral(" st "),
                                 QStringLiteral(" em "));
    EXPECT_EQ(t->SrcTableName(), QStringLiteral("s"));
    EXPECT_EQ(t->TrgTableName(), QStringLiteral("t"));
    EXPECT_EQ(t->TrgFileName(), QStringLiteral("f"));
    EXPECT_EQ(t->TrgTableTitle(), QStringLiteral(" title "));
    EXPECT_EQ(t->TrgHtmlDocTitle(), QStringLiteral(" doc "));
    EXPECT_EQ(t->TrgHtmlTableId(), QStringLiteral("id"));
    EXPECT_EQ(t->TrgHtmlStepNo(), 1);
    EXPECT_EQ(t->TrgSheetName(), QStringLiteral("sheet"));
    EXPECT_EQ(t->TrgRangeName(), QStringLiteral("range"));
    EXPECT_EQ(t->TrgTableDescription(), QStringLiteral("descr"));
    EXPECT_EQ(t->ExportMode(), QStringLiteral("em"));
    EXPECT_EQ(t->SrcDatasetType(), tmtTable);
    // A set built mapping by mapping has the style mpXML; one assigned from a list of lines has
    // mpNames.
    EXPECT_EQ(set.Style(), mpXML);
    EXPECT_TRUE(set.Modified());
}

// Assign copies more than IsEqualTo compares. The test checks the copied extras directly, then
// shows that changing them keeps the sets equal, and last that each compared property breaks
// equality.
TEST(TableMappings, AssignAndIsEqualTo)
{
    TTableMappings source;
    fillEverything(source.Add(), 1);
    fillEverything(source.Add(), 2);
    source.SetTrgDBDrv(ddHTML);
    source.SetEncoding(QStringLiteral("UTF-16"));
    source.SetIncludeBOM(false);
    source.SetFileName(QStringLiteral("/tmp/t.xml"));
    source.SetSoftware(QStringLiteral("Tabulix"));
    source.SetSerializeSoftwareDetails(true);
    source.SetNeedUpdateGUI(true);
    source.SetModified(false);

    TTableMappings copy;
    // Must disappear: Assign replaces the content, so the count is 2 and not 3.
    addTable(copy, QStringLiteral("old"), QStringLiteral("old"), {});
    copy.Assign(&source);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_TRUE(copy.IsEqualTo(&source));
    EXPECT_FALSE(copy.Modified());
    const TTableMapping *t = copy.GetItem(1);
    // Not compared, but copied.
    EXPECT_EQ(t->SrcDatasetType(), tmtSQLQueryPlan);
    EXPECT_EQ(t->SrcSQLText(), QStringLiteral("select * from orders where id > 2"));
    EXPECT_TRUE(t->Exported());
    EXPECT_EQ(t->FieldMappings()->Count(), 2);
    EXPECT_TRUE(t->FieldMappings()->GetItem(1)->SrcIsExpression());

    // The properties left out of the comparison.
    copy.GetItem(0)->SetSrcDatasetTitle(QStringLiteral("other"));
    copy.GetItem(0)->SetSrcDatasetType(tmtTable);
    copy.GetItem(0)->SetSrcSQLFile(QString());
    copy.GetItem(0)->SetSrcSQLText(QString());
    copy.GetItem(0)->SetExported(false);
    EXPECT_TRUE(copy.IsEqualTo(&source));

    // Each entry changes one thing the comparison looks at, on the set, on a mapping or inside its
    // field mappings. The step number, for example, goes from 3 to 9 in the second mapping.
    const std::vector<std::pair<const char *, std::function<void(TTableMappings &)>>> changes = {
        {"target table", [](TTableMappings &s) { s.GetItem(0)->SetTrgTableName(QStringLiteral("x")); }},
        {"step number", [](TTableMappings &s) { s.GetItem(1)->SetTrgHtmlStepNo(9); }},
        {"nested mapping", [](TTableMappings &s) { s.GetItem(1)->FieldMappings()->GetItem(0)->SetTrgFieldSize(3); }},
        {"nested count", [](TTableMappings &s) { s.GetItem(1)->FieldMappings()->Delete(0); }},
        {"dialect", [](TTableMappings &s) { s.SetTrgDBDrv(ddPDF); }},
        {"encoding", [](TTableMappings &s) { s.SetEncoding(QStringLiteral("UTF-8")); }},
        {"count", [](TTableMappings &s) { s.Delete(0); }},
    };
    for (const auto &[name, change] : changes) {
        SCOPED_TRACE(name);
        // A fresh copy for every change, so that a difference left by an earlier one cannot hide a
        // property that is no longer compared.
        TTableMappings other;
        other.Assign(&source);
        change(other);
        EXPECT_FALSE(other.IsEqualTo(&source));
    }
}

// A line is split at its first equals sign: "orders=ORDERS=2" gives the source orders and the
// target ORDERS=2. A line without the sign is all source name, with an empty target.
TEST(TableMappings, AssignFromStringList)
{
    TStringList lines;
    lines.Add(QStringLiteral("orders=ORDERS=2"));
    lines.Add(QStringLiteral("items"));
    TTableMappings set;
    set.Assign(lines);
    ASSERT_EQ(set.Count(), 2);
    EXPECT_EQ(set.Style(), mpNames);
    EXPECT_EQ(set.GetItem(0)->SrcTableName(), QStringLiteral("orders"));
    EXPECT_EQ(set.GetItem(0)->TrgTableName(), QStringLiteral("ORDERS=2"));
    EXPECT_EQ(set.GetItem(1)->SrcTableName(), QStringLiteral("items"));
    EXPECT_TRUE(set.GetItem(1)->TrgTableName().isEmpty());
}

TEST(TableMappings, StreamsThroughTextAndBinaryForms)
{
    TableMappingsHolder holder;
    fillEverything(holder.TableMappings()->Add(), 1);
    fillEverything(holder.TableMappings()->Add(), 2);
    // A built column text is never frozen into the stream.
    holder.TableMappings()->GetItem(0)->FieldMappings()->GetItem(0)->SetTrgSQLSpecification(QString());

    // The text form writes enumerations by name, so renaming an enumerator changes what is stored.
    const QString text = WriteComponentText(&holder);
    EXPECT_TRUE(text.contains(QLatin1String("SrcDatasetType = tmtSQLQueryPlan"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("TrgFieldType = ftAutoInc")));
    EXPECT_FALSE(text.contains(QLatin1String("IsTrgAutoInc")));

    TableMappingsHolder fromText;
    ReadComponentText(text, &fromText);
    ASSERT_EQ(fromText.TableMappings()->Count(), 2);
    EXPECT_TRUE(fromText.TableMappings()->IsEqualTo(holder.TableMappings()));

    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    WriteComponent(buffer, &holder);
    // Writing leaves the position at the end of the buffer, where there would be nothing to read.
    buffer.seek(0);
    TableMappingsHolder fromBinary;
    // Reading into a set that already holds mappings must replace them, so the count is 2
    // afterwards and not 3.
    addTable(*fromBinary.TableMappings(), QStringLiteral("stale"), QStringLiteral("stale"), {});
    ReadComponent(buffer, &fromBinary);
    ASSERT_EQ(fromBinary.TableMappings()->Count(), 2);
    EXPECT_TRUE(fromBinary.TableMappings()->IsEqualTo(holder.TableMappings()));

    // What the comparison leaves out comes back too.
    const TTableMapping *t = fromBinary.TableMappings()->GetItem(1);
    EXPECT_EQ(t->SrcDatasetType(), tmtSQLQueryPlan);
    EXPECT_EQ(t->SrcSQLFile(), QStringLiteral("q2.sql"));
    EXPECT_TRUE(t->Exported());
    const TFieldMapping *m = t->FieldMappings()->GetItem(1);
    // Neither flag was set by hand; both follow from the vez_expr(...) texts that came through the
    // stream.
    EXPECT_TRUE(m->SrcIsExpression());
    EXPECT_TRUE(m->TrgFileIsExpression());
    EXPECT_EQ(m->TrgFieldDescription(), QString::fromUtf8("Summe über alles"));
    // The nested set keeps its own settings.
    EXPECT_EQ(t->FieldMappings()->SaveToFileOffset(), 6);
}

#include "TableMappingsTest.moc"
