/*
 * Checks how a set of source-to-target field mappings and its items behave: each test fills a
 * TFieldMappings through Add, AddEx or Assign, changes items by their writers, then reads back
 * items, flags, positions or errors. Item writers reach into the owning set, where they update
 * derived flags such as HasExpressions and, for some properties, mark the set as modified and
 * raise OnChange. The order of writes matters, because a source name can reset the source type and
 * a target type can clear size and scale, depending on the target driver. The last tests cover the
 * text file writer and the column text built for a target database.
 */
#include "wzcommon/dataexport/wzFieldMappings.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/StringList.h"

#include <QFile>
#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <functional>

using namespace tabulix;

namespace {

// Gives an empty array both for a file that cannot be opened and for an empty one, so a comparison
// with expected content fails in either case.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// A mapping with every property set to something other than its default.
void fillEverything(TFieldMapping *m, int n)
{
    // The number keeps items apart: n = 1 gives the source vez_expr(price * 1) with size 11, the
    // target Total1 and the file vez_expr('f' + 1).
    const QString s = QString::number(n);
    m->SetSrcFieldName(QStringLiteral("vez_expr(price * ") + s + QLatin1Char(')'));
    m->SetSrcFieldType(ftFloat);
    m->SetSrcFieldSize(10 + n);
    m->SetSrcFieldPrecision(2);
    // Assign does not carry this value over, so with true here the copy's false shows that it was
    // left out.
    m->SetTrimSourceData(true);
    m->SetTrgFieldName(QStringLiteral("Total") + s);
    // The type is written before size and scale because its writer clears both for an integer
    // target on SQL Server.
    m->SetTrgFieldType(ftBCD);
    m->SetTrgFieldSQLType(QStringLiteral("NUMERIC"));
    m->SetTrgFieldSize(18);
    m->SetTrgFieldScale(4);
    m->SetTrgFieldNotNull(true);
    m->SetTrgFieldComputed(QStringLiteral("a + b"));
    m->SetTrgFieldCharset(QStringLiteral("UTF8"));
    m->SetTrgFieldCollation(QStringLiteral("UNICODE_CI"));
    m->SetTrgFieldIdentityType(QStringLiteral("BY DEFAULT"));
    m->SetTrgFieldIdentityParams(QStringLiteral("START WITH 5"));
    m->SetTrgFieldComputedStored(true);
    m->SetTrgPrimaryKey(true);
    m->SetTrgFieldDefaultValue(QStringLiteral("'n/a'"));
    m->SetTrgFieldDescription(QStringLiteral("it's the total"));
    // Storing a text makes TrgSQLSpecification return it as it is instead of building one from the
    // attributes above.
    m->SetTrgSQLSpecification(QStringLiteral("NUMERIC(18, 4) NOT NULL"));
    m->SetTrgFileName(QStringLiteral("vez_expr('f' + ") + s + QLatin1Char(')'));
    m->SetTrgTotalsExpression(QStringLiteral("sum(Total)"));
}

} // namespace

// The item writers and the flags of the set they keep up to date, over one
// set per case.
TEST(FieldMappings, WritersAndDerivedFlags)
{
    // act fills and changes the set and may hold expectations on states in between; check sees the
    // final state through a const reference.
    struct Case {
        const char *name;
        std::function<void(TFieldMappings &)> act;
        std::function<void(const TFieldMappings &)> check;
    };
    const std::vector<Case> cases = {
        {"marker in capitals is an expression",
         [](TFieldMappings &s) { s.Add()->SetSrcFieldName(QStringLiteral("VEZ_EXPR(1+1)")); },
         [](const TFieldMappings &s) {
             EXPECT_TRUE(s.GetItem(0)->SrcIsExpression());
             EXPECT_TRUE(s.HasExpressions());
         }},
        {"back to a field name resets the source type",
         [](TFieldMappings &s) {
             TFieldMapping *m = s.Add();
             m->SetSrcFieldName(QStringLiteral("vez_expr(1)"));
             // Written after the expression, so there is a known type to lose: only the next line,
             // which turns the expression into a field name, may reset it to ftUnknown.
             m->SetSrcFieldType(ftInteger);
             m->SetSrcFieldName(QStringLiteral("Amount"));
         },
         [](const TFieldMappings &s) {
             EXPECT_FALSE(s.GetItem(0)->SrcIsExpression());
             EXPECT_EQ(s.GetItem(0)->SrcFieldType(), ftUnknown);
             EXPECT_TRUE(s.HasExpressions()); // once true, it stays
         }},
        {"a plain rename keeps the source type",
         [](TFieldMappings &s) {
             TFieldMapping *m = s.Add();
             m->SetSrcFieldName(QStringLiteral("A"));
             // Neither A nor B is an expression, so renaming alone leaves ftInteger in place.
             m->SetSrcFieldType(ftInteger);
             m->SetSrcFieldName(QStringLiteral("B"));
         },
         [](const TFieldMappings &s) { EXPECT_EQ(s.GetItem(0)->SrcFieldType(), ftInteger); }},
        {"integer target on SQL Server drops size and scale",
         [](TFieldMappings &s) {
             // The driver has to be known before the type is written, since the type writer
             // decides by it whether size and scale are dropped.
             s.SetTargetDbDrv(ddMSSQL);
             TFieldMapping *m = s.Add();
             m->SetTrgFieldSize(20);
             m->SetTrgFieldScale(2);
             // Written last on purpose: this call is what turns the 20 and 2 above into 0 and 0.
             m->SetTrgFieldType(ftInteger);
         },
         [](const TFieldMappings &s) {
             EXPECT_EQ(s.GetItem(0)->TrgFieldSize(), 0);
             EXPECT_EQ(s.GetItem(0)->TrgFieldScale(), 0);
         }},
        {"integer target in CSV keeps size and scale",
         [](TFieldMappings &s) {
             // The same calls as in the SQL Server case with only the driver changed, so the
             // driver alone explains why 20 and 2 survive.
             s.SetTargetDbDrv(ddCSV);
             TFieldMapping *m = s.Add();
             m->SetTrgFieldSize(20);
             m->SetTrgFieldScale(2);
             m->SetTrgFieldType(ftInteger);
         },
         [](const TFieldMappings &s) {
             EXPECT_EQ(s.GetItem(0)->TrgFieldSize(), 20);
             EXPECT_EQ(s.GetItem(0)->TrgFieldScale(), 2);
         }},
        {"string target keeps its size on SQL Server",
         [](TFieldMappings &s) {
             s.SetTargetDbDrv(ddMSSQL);
             TFieldMapping *m = s.Add();
             m->SetTrgFieldSize(20);
             // Again written after the size on SQL Server, which shows that the clearing depends
             // on the type and not on the driver alone.
             m->SetTrgFieldType(ftString);
         },
         [](const TFieldMappings &s) { EXPECT_EQ(s.GetItem(0)->TrgFieldSize(), 20); }},
        {"target columns stay known after Clear",
         [](TFieldMappings &s) {
             s.Add()->SetTrgFieldName(QStringLiteral("X"));
             // Proves that the item switched the flag on, so the value after Clear is one that
             // outlived its item.
             EXPECT_TRUE(s.HasTargetColumns());
             s.Clear();
         },
         [](const TFieldMappings &s) {
             EXPECT_EQ(s.Count(), 0);
             EXPECT_TRUE(s.HasTargetColumns());
         }},
        {"blank target names are no target columns",
         [](TFieldMappings &s) { s.Add()->SetTrgFieldName(QStringLiteral("   ")); },
         [](const TFieldMappings &s) { EXPECT_FALSE(s.HasTargetColumns()); }},
        {"target files and totals are recomputed both ways",
         [](TFieldMappings &s) {
             // Two items are needed to show that these flags come from the whole set: emptying the
             // file of one must not hide the file of the other.
             TFieldMapping *a = s.Add();
             TFieldMapping *b = s.Add();
             a->SetTrgFileName(QStringLiteral("a.txt"));
             b->SetTrgFileName(QStringLiteral("b.txt"));
             b->SetTrgTotalsExpression(QStringLiteral("sum(x)"));
             EXPECT_TRUE(s.HasTargetFiles());
             EXPECT_TRUE(s.HasTargetTotalsExpressions());
             // A name of blanks counts as no file, just like the empty string given to b below.
             a->SetTrgFileName(QStringLiteral("  "));
             EXPECT_TRUE(s.HasTargetFiles()); // b still has one
             b->SetTrgFileName(QString());
             b->SetTrgTotalsExpression(QString());
         },
         [](const TFieldMappings &s) {
             EXPECT_FALSE(s.HasTargetFiles());
             EXPECT_FALSE(s.HasTargetTotalsExpressions());
             // Unlike the file and totals flags, this one is not taken back when the text that
             // raised it is removed.
             EXPECT_TRUE(s.HasExpressions()); // a totals expression was set once
         }},
        {"target file is trimmed and may be an expression",
         [](TFieldMappings &s) { s.Add()->SetTrgFileName(QStringLiteral("  vez_expr('x.txt')  ")); },
         [](const TFieldMappings &s) {
             EXPECT_EQ(s.GetItem(0)->TrgFileName(), QStringLiteral("vez_expr('x.txt')"));
             // The marker is recognised although the name was given with leading blanks, so the
             // check works on the trimmed text.
             EXPECT_TRUE(s.GetItem(0)->TrgFileIsExpression());
             EXPECT_TRUE(s.HasExpressions());
         }},
        {"SQL type is trimmed",
         [](TFieldMappings &s) { s.Add()->SetTrgFieldSQLType(QStringLiteral("  varchar ")); },
         [](const TFieldMappings &s) { EXPECT_EQ(s.GetItem(0)->TrgFieldSQLType(), QStringLiteral("varchar")); }},
        {"identity insert only on SQL Server with a sourced identity",
         [](TFieldMappings &s) {
             s.SetTargetDbDrv(ddMSSQL);
             TFieldMapping *m = s.Add();
             // The identity is recognised from the SQL type text alone; no identity type is set on
             // the item.
             m->SetTrgFieldSQLType(QStringLiteral("int identity"));
             EXPECT_FALSE(s.NeedIdentityInsert()); // no source yet
             // With a source, values are written into the identity column, and that is what makes
             // the identity insert necessary.
             m->SetSrcFieldName(QStringLiteral("id"));
         },
         [](const TFieldMappings &s) { EXPECT_TRUE(s.NeedIdentityInsert()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new set for each case, because flags such as HasExpressions stay true once raised and
        // would leak into the next case.
        TFieldMappings set;
        c.act(set);
        c.check(set);
    }
}

TEST(FieldMappings, IsTrgAutoIncFromTypeIdentityOrSQLType)
{
    // Each row sets the three inputs that can make a target auto-incrementing; in the rows
    // expected true, one input alone is the reason.
    struct Case {
        TFieldType type;
        const char *identity;
        const char *sqlType;
        bool expected;
    };
    // The SQL type is matched without regard to letter case and may carry more text, as in "int
    // IDENTITY(1,1)", while a plain INTEGER does not count.
    const Case cases[] = {
        {ftAutoInc, "", "", true},
        {ftInteger, "ALWAYS", "", true},
        {ftInteger, "", "SERIAL", true},
        {ftInteger, "", "bigserial", true},
        {ftInteger, "", "int IDENTITY(1,1)", true},
        {ftInteger, "", "AutoIncrement", true},
        {ftInteger, "", "INTEGER", false},
        {ftUnknown, "", "", false},
    };
    // Each on a new mapping, and all in turn on one mapping asked before
    // and after every change: the answer it keeps follows the type name.
    TFieldMapping same;
    EXPECT_FALSE(same.IsTrgAutoInc());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sqlType);
        TFieldMapping m;
        m.SetTrgFieldType(c.type);
        m.SetTrgFieldIdentityType(QString::fromLatin1(c.identity));
        m.SetTrgFieldSQLType(QString::fromLatin1(c.sqlType));
        EXPECT_EQ(m.IsTrgAutoInc(), c.expected);
        // Replaces all three inputs on an item that has already given an answer, so an answer kept
        // from the row before would show up as wrong at the first row that expects false.
        same.Assign(&m);
        EXPECT_EQ(same.IsTrgAutoInc(), c.expected);
        // Asked again with no change in between, so the answer may come from what the item kept
        // and must still be the same.
        EXPECT_EQ(same.IsTrgAutoInc(), c.expected);
    }
    // Names of one length, one after the other.
    same.SetTrgFieldType(ftInteger);
    // With an integer type and no identity type, the SQL type name is the only thing left to
    // decide the answer.
    same.SetTrgFieldIdentityType(QString());
    // All four names have six characters and the answers go true, false, true, false, so an answer
    // kept by the length of the name would be caught.
    for (const char *name : {"SERIAL", "SERIAX", "serial", "number"}) {
        same.SetTrgFieldSQLType(QString::fromLatin1(name));
        EXPECT_EQ(same.IsTrgAutoInc(), QByteArray(name).toLower() == "serial") << name;
    }
}

TEST(FieldMappings, ModifiedFiresOnChangeOncePerChange)
{
    TFieldMappings set;
    TFieldMapping *m = set.Add();
    // Gives a known starting state before the handler is attached, so that the count below starts
    // with the changes under test.
    set.SetModified(false);
    int fired = 0;
    QObject *sender = nullptr;
    // The handler keeps only the pointer to the sender, which is later compared with the set: the
    // event comes from the set, not from the changed item.
    set.OnChange = [&](QObject *s) {
        ++fired;
        sender = s;
    };

    m->SetTrgFieldName(QString()); // unchanged
    set.SetKeyFields(QString());
    set.SetEncoding(QStringLiteral("utf8")); // the same encoding, usual spelling
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(set.Modified());

    // Checked is raised first so that its fall can be seen: a new target name withdraws it, while
    // a new SQL type further down does not.
    set.SetChecked(true);
    m->SetTrgFieldName(QStringLiteral("Name"));
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(sender, &set);
    EXPECT_TRUE(set.Modified());
    EXPECT_FALSE(set.Checked());

    m->SetTrgFieldSize(5); // already modified: no second event
    EXPECT_EQ(fired, 1);

    // Taking the mark away is reported as well, so the count goes from 1 to 2; a handler has to
    // read Modified to learn the direction.
    set.SetModified(false);
    EXPECT_EQ(fired, 2);
    set.SetChecked(true);
    m->SetTrgFieldSQLType(QStringLiteral("INT")); // modifies, keeps Checked
    EXPECT_TRUE(set.Modified());
    EXPECT_TRUE(set.Checked());
    EXPECT_EQ(fired, 3);

    // Written directly: no mark.
    set.SetModified(false);
    // These three writers change the item without raising Modified, so code that relies on the
    // mark does not learn of such changes from them.
    m->SetSrcFieldType(ftDate);
    m->SetTrimSourceData(true);
    m->SetTrgSQLSpecification(QStringLiteral("DATE"));
    EXPECT_FALSE(set.Modified());
}

TEST(FieldMappings, EncodingNames)
{
    TFieldMappings set;
    // UTF-8 is the default of a new set, which is why setting "utf8" elsewhere counts as no
    // change.
    EXPECT_EQ(set.Encoding(), QStringLiteral("UTF-8"));
    // The name is turned into its usual spelling, so the reader returns UTF-16 and not the text
    // that was passed in.
    set.SetEncoding(QStringLiteral("unicodelittle"));
    EXPECT_EQ(set.Encoding(), QStringLiteral("UTF-16"));
    EXPECT_TRUE(set.Modified());
    set.SetEncoding(QStringLiteral("windows-1251"));
    EXPECT_EQ(set.Encoding(), QStringLiteral("windows-1251"));
    // Compared by code page and not by object; this holds only where ANSI() has the code page of
    // windows-1251.
    EXPECT_EQ(set.EncodingObject()->CodePage(), TEncoding::ANSI()->CodePage());
}

TEST(FieldMappings, LookUps)
{
    TFieldMappings set;
    // The expected positions below are the order of these three calls, counted from 0.
    set.AddEx(QStringLiteral("\"Name\""), QStringLiteral("Target Name"), {}, ftUnknown, 0, 0, false, false, false,
              {}, {}, {}, {}, {}, {});
    set.AddEx(QStringLiteral("Bare"), QStringLiteral("\"Quoted\""), {}, ftUnknown, 0, 0, false, false, false, {},
              {}, {}, {}, {}, {});
    set.AddEx(QString::fromUtf8("Straße"), QStringLiteral("ÄRGER"), {}, ftUnknown, 0, 0, false, false, false, {},
              {}, {}, {}, {}, {});

    struct Case {
        const char *name;
        // Chooses the look-up: true searches the target names, false the source names.
        bool target;
        int expected;
    };
    // Quotes work in one direction only: a bare name finds a quoted one, but a quoted name needs a
    // quoted entry. A name that is not found gives -1.
    const Case cases[] = {
        {"Name", false, 0},           // bare finds the quoted source name
        {"NAME", false, 0},           // letter case ignored
        {"\"Name\"", false, 0},       // exact
        {"\"Bare\"", false, -1},      // quoted does not find the bare name
        {"bare", false, 1},           //
        {"STRASSE", false, -1},       // no folding beyond letter case
        {"straße", false, 2},         //
        {"target name", true, 0},     //
        {"Quoted", true, 1},          //
        {"ärger", true, 2},           //
        {"Missing", false, -1},       //
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(c.target ? set.IndexOfTrgName(name) : set.IndexOfSrcName(name), c.expected);
    }
}

TEST(FieldMappings, ValidityAndCheckForInvalid)
{
    TFieldMappings set;
    // An identity target needs no source.
    set.AddEx(QString(), QStringLiteral("id"), QStringLiteral("serial"), ftInteger, 0, 0, true, true, false, {}, {},
              {}, {}, {}, {});
    // A computed target needs no source either.
    set.AddEx(QString(), QStringLiteral("total"), {}, ftInteger, 0, 0, false, false, false, {}, {}, {},
              QStringLiteral("a + b"), {}, {});
    // A field written only to files is valid.
    set.AddEx(QStringLiteral("photo"), QString(), {}, ftUnknown, 0, 0, false, false, false, {}, {}, {}, {},
              QStringLiteral("photo.png"), {});
    // -1 means that no invalid mapping was found, and CheckForInvalid then returns without an
    // error.
    EXPECT_EQ(set.GetFirstInvalidPos(), -1);
    EXPECT_NO_THROW(set.CheckForInvalid());
    // Comes from the first item, the only one added with any of its flags on.
    EXPECT_TRUE(set.HasNotNull());
    // The argument is the position to leave out: -1 leaves out nothing and finds the identity at
    // 0, while 0 skips it and finds no other.
    EXPECT_EQ(set.GetAnotherIdentity(-1), 0);
    EXPECT_EQ(set.GetAnotherIdentity(0), -1);

    // A source without target name or file is not.
    set.AddEx(QStringLiteral("name"), QStringLiteral("  "), {}, ftUnknown, 0, 0, false, false, false, {}, {}, {},
              {}, QStringLiteral(" "), {});
    // Blank target and file names count as missing. The position is counted from 0, while the
    // error text counts from 1, so 3 here becomes "position 4" below.
    EXPECT_EQ(set.GetFirstInvalidPos(), 3);
    // Caught by hand because the text of the error is checked too; FAIL reports the case where
    // nothing is thrown.
    try {
        set.CheckForInvalid();
        FAIL() << "no error";
    } catch (const EMappingError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("MapErr-00006: Invalid mapping in position 4."));
    }
    // The check only reports: the invalid mapping stays in the set.
    EXPECT_EQ(set.Count(), 4);

    // Nor is a plain target without any source.
    TFieldMappings second;
    // A valid mapping goes first, so the error has to name position 2 and not simply the first
    // item.
    second.AddEx(QStringLiteral("a"), QStringLiteral("a"), {}, ftUnknown, 0, 0, false, false, false, {}, {}, {}, {},
                 {}, {});
    second.AddEx(QStringLiteral(" "), QStringLiteral("b"), QStringLiteral("INTEGER"), ftInteger, 0, 0, false, false,
                 false, {}, {}, {}, {}, {}, {});
    EXPECT_THROW(
        {
            try {
                second.CheckForInvalid();
            } catch (const EMappingError &e) {
                EXPECT_EQ(e.message(), QStringLiteral("MapErr-00006: Invalid mapping in position 2."));
                // Passes the same error on after its text was compared, so that the enclosing
                // EXPECT_THROW can check its type.
                throw;
            }
        },
        EMappingError);
}

TEST(FieldMappings, RowSize)
{
    struct Case {
        const char *name;
        std::function<void(TFieldMappings &)> fill;
        int expected;
    };
    // Sets just the five values these cases vary; a size of 0, ftUnknown and an empty SQL type
    // stand for "not given".
    const auto add = [](TFieldMappings &s, TFieldType src, int srcSize, TFieldType trg, int trgSize,
                        const char *sqlType) {
        TFieldMapping *m = s.Add();
        m->SetSrcFieldType(src);
        m->SetSrcFieldSize(srcSize);
        m->SetTrgFieldType(trg);
        m->SetTrgFieldSize(trgSize);
        m->SetTrgFieldSQLType(QString::fromLatin1(sqlType));
    };
    const Case cases[] = {
        {"memo and integer without sizes",
         [&](TFieldMappings &s) {
             // The memo counts 255 and the integer 30, which makes 285.
             add(s, ftMemo, 0, ftUnknown, 0, "");
             add(s, ftInteger, 0, ftUnknown, 0, "");
         },
         285},
        {"target size wins, then source size",
         [&](TFieldMappings &s) {
             // The first item counts its target size of 12, not the 40 of the source; the second
             // has no target size and falls back to 40, so the sum is 52.
             add(s, ftString, 40, ftString, 12, "");
             add(s, ftString, 40, ftUnknown, 0, "");
         },
         52},
        {"target type before source type",
         [&](TFieldMappings &s) { add(s, ftMemo, 0, ftInteger, 0, ""); },
         30},
        {"SQL type text or memo",
         [&](TFieldMappings &s) {
             // TEXT and Memo count 255 each in whatever letter case, but mediumtext is not matched
             // by the "text" inside it and counts 30, for a total of 540.
             add(s, ftString, 0, ftString, 0, "TEXT");
             add(s, ftString, 0, ftString, 0, "Memo");
             add(s, ftString, 0, ftString, 0, "mediumtext");
         },
         255 + 255 + 30},
        {"empty set", [](TFieldMappings &) {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TFieldMappings set;
        c.fill(set);
        EXPECT_EQ(set.RowSize(), c.expected);
    }
}

TEST(FieldMappings, AddExStoresDirectly)
{
    TFieldMappings set;
    // Blanks are put around the texts to show which ones AddEx trims: source name, target name and
    // SQL type lose them, default value and file name keep them.
    TFieldMapping *m = set.AddEx(QStringLiteral("  vez_expr(1) "), QStringLiteral(" T "), QStringLiteral(" INT "),
                                 ftInteger, 20, 2, true, true, true, QStringLiteral(" 0 "), QStringLiteral("INT"),
                                 QStringLiteral(" d "), QStringLiteral(" c "), QStringLiteral(" f.txt "),
                                 QStringLiteral("sum(T)"));
    EXPECT_EQ(m->SrcFieldName(), QStringLiteral("vez_expr(1)"));
    EXPECT_EQ(m->TrgFieldName(), QStringLiteral("T"));
    EXPECT_EQ(m->TrgFieldSQLType(), QStringLiteral("INT"));
    // Stored without the type writer: the sizes stay.
    EXPECT_EQ(m->TrgFieldSize(), 20);
    EXPECT_EQ(m->TrgFieldScale(), 2);
    EXPECT_EQ(m->TrgFieldDefaultValue(), QStringLiteral(" 0 "));
    EXPECT_EQ(m->TrgFileName(), QStringLiteral(" f.txt "));
    // The flag is set from the given name although AddEx stores it directly; filling a set from a
    // string list leaves the flag off.
    EXPECT_TRUE(m->SrcIsExpression());
    EXPECT_FALSE(m->TrgFileIsExpression());
    EXPECT_EQ(set.Style(), mpXML);
    EXPECT_TRUE(set.HasTargetColumns());
    EXPECT_TRUE(set.HasTargetFiles());
    EXPECT_TRUE(set.HasTargetTotalsExpressions());
    EXPECT_TRUE(set.Modified());
}

TEST(FieldMappings, AssignAndIsEqualTo)
{
    TFieldMappings source;
    // Two filled items let the changes below touch one item while the other stays equal.
    fillEverything(source.Add(), 1);
    fillEverything(source.Add(), 2);
    source.SetKeyFields(QStringLiteral("Total1;Total2"));
    source.SetEncoding(QStringLiteral("UTF-16BE"));
    source.SetIncludeBOM(false);
    source.SetIncludeXMLDocHeader(false);
    source.SetFileName(QStringLiteral("/tmp/m.xml"));
    source.SetSoftware(QStringLiteral("Tabulix"));
    source.SetSoftwareVersion(QStringLiteral("0.1"));
    source.SetSerializeSoftwareDetails(true);
    source.SetTargetDBE(grwFireDAC);
    source.SetTargetDbDrv(ddPGSQL);
    source.Params().Add(QStringLiteral("DBFLevel=4"));
    source.SetTargetTypesInitialized(true);
    source.SetChecked(true);
    source.SetNeedUpdateGUI(true);
    // Comes last, because the writers above can raise the mark and the copy is expected to take
    // over false.
    source.SetModified(false);

    TFieldMappings copy;
    int fired = 0;
    copy.OnChange = [&](QObject *) { ++fired; };
    // An item already in the copy shows that Assign replaces the content: the count afterwards is
    // 2 and not 3.
    copy.AddEx(QStringLiteral("old"), QStringLiteral("old"), {}, ftUnknown, 0, 0, false, false, false, {}, {}, {}, {},
               {}, {});
    copy.SetModified(false);
    fired = 0;
    copy.Assign(&source);
    EXPECT_EQ(copy.Count(), 2);
    EXPECT_TRUE(copy.IsEqualTo(&source));
    // Compared from both sides, since equality has to give the same answer whichever set is asked.
    EXPECT_TRUE(source.IsEqualTo(&copy));
    EXPECT_FALSE(copy.Modified()); // as in the source
    EXPECT_EQ(copy.Encoding(), QStringLiteral("UTF-16BE"));
    // Read through the stored text, because TrgSQLSpecification would build a text when nothing is
    // stored and so could not show that the text itself was copied.
    EXPECT_EQ(copy.GetItem(0)->StoredTrgSQLSpecification(), QStringLiteral("NUMERIC(18, 4) NOT NULL"));
    EXPECT_TRUE(copy.GetItem(0)->SrcIsExpression());
    EXPECT_TRUE(copy.GetItem(0)->TrgFileIsExpression());
    // TrimSourceData is neither copied nor compared.
    EXPECT_FALSE(copy.GetItem(0)->TrimSourceData());

    // Modified is not compared; every other difference counts.
    copy.SetModified(true);
    EXPECT_TRUE(copy.IsEqualTo(&source));
    copy.GetItem(1)->SetTrimSourceData(true);
    EXPECT_TRUE(copy.IsEqualTo(&source));
    // Each entry makes one change to a fresh copy, after which the sets must no longer be equal.
    const std::vector<std::pair<const char *, std::function<void(TFieldMappings &)>>> changes = {
        {"item text", [](TFieldMappings &s) { s.GetItem(1)->SetTrgFieldDescription(QStringLiteral("x")); }},
        {"item flag", [](TFieldMappings &s) { s.GetItem(0)->SetTrgPrimaryKey(false); }},
        {"item type", [](TFieldMappings &s) { s.GetItem(0)->SetSrcFieldType(ftInteger); }},
        {"stored specification", [](TFieldMappings &s) { s.GetItem(0)->SetTrgSQLSpecification(QString()); }},
        {"params", [](TFieldMappings &s) { s.Params().Add(QStringLiteral("FieldSourceToTargetSchema=1")); }},
        {"dialect", [](TFieldMappings &s) { s.SetTargetDbDrv(ddMYSQL); }},
        {"key fields", [](TFieldMappings &s) { s.SetKeyFields(QStringLiteral("Total1")); }},
        {"item count", [](TFieldMappings &s) { s.Delete(1); }},
        {"checked", [](TFieldMappings &s) { s.SetChecked(false); }},
    };
    for (const auto &[name, change] : changes) {
        SCOPED_TRACE(name);
        // Copied anew for each entry; on a shared copy the first difference would remain and make
        // all later entries pass.
        TFieldMappings other;
        other.Assign(&source);
        change(other);
        EXPECT_FALSE(other.IsEqualTo(&source));
    }
}

TEST(FieldMappings, AssignFromStringList)
{
    TStringList lines;
    lines.Add(QStringLiteral("A=B"));
    lines.Add(QStringLiteral("C"));
    lines.Add(QStringLiteral("vez_expr(1=1)=D=E"));
    TFieldMappings set;
    // Each line becomes one mapping: "A=B" gives source A and target B, and a line without "="
    // gives a source only.
    set.Assign(lines);
    ASSERT_EQ(set.Count(), 3);
    EXPECT_EQ(set.Style(), mpNames);
    EXPECT_EQ(set.GetItem(0)->SrcFieldName(), QStringLiteral("A"));
    EXPECT_EQ(set.GetItem(0)->TrgFieldName(), QStringLiteral("B"));
    EXPECT_EQ(set.GetItem(1)->SrcFieldName(), QStringLiteral("C"));
    EXPECT_TRUE(set.GetItem(1)->TrgFieldName().isEmpty());
    // Split at the first "="; the names are stored, no expression flag set.
    EXPECT_EQ(set.GetItem(2)->SrcFieldName(), QStringLiteral("vez_expr(1"));
    EXPECT_EQ(set.GetItem(2)->TrgFieldName(), QStringLiteral("1)=D=E"));
    // The name begins with the marker, yet it is no expression, unlike the same kind of text given
    // to SetSrcFieldName or AddEx.
    EXPECT_FALSE(set.GetItem(2)->SrcIsExpression());
}

TEST(FieldMappings, ItemOutsideTheSetIsTheListIndexError)
{
    TFieldMappings set;
    set.Add();
    // With one item, 0 is the only valid position, so 1 is the first one past the end.
    EXPECT_THROW(set.GetItem(1), EListError);
    EXPECT_THROW(set.GetItem(-1), EListError);
    EXPECT_THROW(set.Delete(3), EListError);
}

TEST(FieldMappings, WriteTextToFileAppendsOrReplaces)
{
    QTemporaryDir dir;
    // Ends the test here if there is no folder, as the paths below would have no meaning; the
    // folder and its files are removed when dir goes out of scope.
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    const QString text = QString::fromUtf8("Grüße\n");

    WriteTextToFile(path, text, false);
    // The text is written as UTF-8 without a byte order mark. The literal is split before "e"
    // because the hex escape would otherwise take that letter as a further digit.
    EXPECT_EQ(readAll(path), QByteArray("Gr\xC3\xBC\xC3\x9F" "e\n"));
    WriteTextToFile(path, QStringLiteral("next"), true);
    EXPECT_EQ(readAll(path), QByteArray("Gr\xC3\xBC\xC3\x9F" "e\nnext"));
    WriteTextToFile(path, QStringLiteral("new"), false);
    // The new text is shorter than the old content, so leftovers of the old file would be noticed.
    EXPECT_EQ(readAll(path), QByteArray("new"));
    // Appending creates a missing file.
    const QString fresh = dir.filePath(QStringLiteral("fresh.txt"));
    WriteTextToFile(fresh, QStringLiteral("a"), true);
    EXPECT_EQ(readAll(fresh), QByteArray("a"));

    // A writer takes the text instead of the file.
    QString captured;
    // The stream writes into captured, which therefore has to be declared before it and outlive
    // it.
    QTextStream writer(&captured);
    WriteTextToFile(path, QStringLiteral("to the writer"), false, &writer);
    // QTextStream buffers its output, so captured is complete only after the flush.
    writer.flush();
    EXPECT_EQ(captured, QStringLiteral("to the writer"));
    EXPECT_EQ(readAll(path), QByteArray("new"));
}

TEST(FieldMappings, WriteTextToFileFailuresRaiseAndLeaveNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString missingFolder = dir.filePath(QStringLiteral("no/such/folder/out.txt"));
    // Missing folders are not created on the way: replacing and appending both fail with the same
    // type of error.
    EXPECT_THROW(WriteTextToFile(missingFolder, QStringLiteral("x"), false), EStreamError);
    EXPECT_THROW(WriteTextToFile(missingFolder, QStringLiteral("x"), true), EStreamError);
    // A folder in the way of the file.
    EXPECT_THROW(WriteTextToFile(dir.path(), QStringLiteral("x"), true), EStreamError);
    EXPECT_THROW(WriteTextToFile(dir.path(), QStringLiteral("x"), false), EStreamError);
    // Nothing was left behind in the folder.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// The column text of a mapping with nothing stored is built for the set's
// target, from the target attributes once a target SQL type is set or only
// the target type is known, and from the source type otherwise; a stored
// text wins and nothing built is ever stored.
TEST(FieldMappings, TrgSQLSpecificationIsBuiltForTheTarget)
{
    struct Case {
        const char *name;
        TDBDrv target;
        std::function<void(TFieldMapping *)> setUp;
        QString expected;
    };
    // Without a size a source string gets 254, and a known size replaces that, so 30 gives
    // VARCHAR(30).
    const std::vector<Case> cases = {
        {"source string without size, PostgreSQL", ddPGSQL,
         [](TFieldMapping *m) { m->SetSrcFieldType(ftString); }, QStringLiteral("VARCHAR(254)")},
        {"source string without size, SQLite", ddSQLite,
         [](TFieldMapping *m) { m->SetSrcFieldType(ftString); }, QStringLiteral("VARCHAR(254)")},
        {"source string of 30, PostgreSQL", ddPGSQL,
         [](TFieldMapping *m) {
             m->SetSrcFieldType(ftString);
             m->SetSrcFieldSize(30);
         },
         QStringLiteral("VARCHAR(30)")},
        {"only the target type known, PostgreSQL", ddPGSQL,
         [](TFieldMapping *m) {
             m->SetTrgFieldType(ftInteger);
             m->SetTrgFieldNotNull(true);
         },
         QStringLiteral("INTEGER NOT NULL")},
        {"target SQL type wins over the source, PostgreSQL", ddPGSQL,
         [](TFieldMapping *m) {
             m->SetSrcFieldType(ftString);
             // Once this is set the source string is ignored: the text comes out as NUMERIC(12,
             // 2), with the name in capitals, instead of a VARCHAR.
             m->SetTrgFieldSQLType(QStringLiteral("numeric"));
             m->SetTrgFieldType(ftBCD);
             m->SetTrgFieldSize(12);
             m->SetTrgFieldScale(2);
         },
         QStringLiteral("NUMERIC(12, 2)")},
        {"stored text comes back as stored", ddPGSQL,
         [](TFieldMapping *m) {
             m->SetSrcFieldType(ftString);
             // Comes back letter for letter, with its lower case and quotes, although the source
             // type alone would give a VARCHAR.
             m->SetTrgSQLSpecification(QStringLiteral("text COLLATE \"C\""));
         },
         QStringLiteral("text COLLATE \"C\"")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TFieldMappings set;
        // The target is set before the item is filled, because both the type writer and the built
        // text depend on it.
        set.SetTargetDBE(grwFireDAC);
        set.SetTargetDbDrv(c.target);
        TFieldMapping *m = set.Add();
        c.setUp(m);
        // Taken before the text is built and compared afterwards, which shows that reading
        // TrgSQLSpecification does not change what is stored.
        const QString stored = m->StoredTrgSQLSpecification();
        EXPECT_EQ(m->TrgSQLSpecification(), c.expected);
        EXPECT_EQ(m->StoredTrgSQLSpecification(), stored);
    }
}
