/*
 * Checks how a report lists the settings of a template that cannot work, and how it rewrites old
 * function calls in its expressions. The fixture builds templates in memory, mostly on band 4, and
 * turns the collected warnings into short strings, so that a test compares the whole list with its
 * order. The rewriting tests go through the report's handler, which sees the proposed changes
 * before they are written and can alter or stop them. Afterwards they read the objects back, parse
 * the proposals and collect warnings again to see what is left.
 */
#include "DataTestSupport.h"
#include "ReportTestSupport.h"

#include "wzcommon/expressions/wzCalculator.h"
#include "wzreport/engine/wzCheckbox.h"
#include "wzreport/engine/wzImage.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzReportFunctions.h"

#include <QFile>

using namespace tabulix;
using namespace tabulix::test;

namespace {

class ReportWarningsTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        // Band 4 alone stays visible. A visible group band whose level has no expression would
        // raise warning 1 in tests that are about something else.
        for (TWZBand *band : report.Bands)
            band->SetVisible(band->Index() == 4);
    }
    // The band given to the constructor owns the object, so nothing here deletes it and the
    // reference stays good while the report lives.
    template <class T>
    T &add(const QString &name, int band = 4)
    {
        auto *object = new T(report.Bands[band]);
        object->SetName(name);
        return *object;
    }
    // Gives each warning as its type, component, property, problem and position joined by blanks,
    // with empty parts left out. A position of 0 counts as empty. An old call in a link reads "16
    // OldLink HyperLink PAGENUMBER 3", while a group warning, which names no object, is just "1".
    QStringList warnings()
    {
        TWarningDescrs list;
        report.CollectWarnings(list);
        QStringList out;
        for (const TWarningDescr &w : list) {
            QStringList parts{QString::number(w.WarningType), w.ComponentName, w.PropertyName, w.ProblemName,
                              w.ProblemPos ? QString::number(w.ProblemPos) : QString()};
            parts.removeAll(QString());
            out << parts.join(' ');
        }
        return out;
    }
    // Members are built in this order and destroyed in reverse, so the directory is still there
    // when the report goes.
    PrivateHome home;
    TWZReport report;
};

TEST_F(ReportWarningsTest, WarningsOfATemplate)
{
    SqliteFixture db(home.dir.filePath("data.sqlite"));
    db.exec("create table t(id integer, name text, pic blob)");
    openSQLiteReportData(report, db.path(), QStringLiteral("select id, name, pic from t"));
    QFile present(home.dir.filePath("present.txt"));
    ASSERT_TRUE(present.open(QIODevice::WriteOnly));
    present.close();
    // No template is written under this name; it gives relative file names a folder. present.txt
    // lies there and raises nothing, missing.txt raises 15.
    report.SetTemplateFileName(home.dir.filePath("report.wzr"));

    // Group bands of levels 1 and 2 without their expressions: one warning.
    report.Bands[3]->SetVisible(true);
    report.Bands[11]->SetVisible(true);
    // A level-3 expression that nothing uses.
    report.ReportOptions()->SetGroupingExpression3(QStringLiteral("name"));

    add<TWZDBText>("KnownField").SetText("name");
    add<TWZDBText>("UnknownField").SetText("nosuch");
    add<TWZDBImage>("DataImage").SetSource("nosuch");
    add<TWZDBImage>("KnownImage").SetSource("pic");
    add<TWZImage>("NoPicture");
    add<TWZExpression>("NoExpression");
    add<TWZLabel>("NoText");
    add<TWZLabel>("Labelled").SetText("x");
    // Blanks alone count as no file name, so this gives 14 and not 15.
    add<TWZFileText>("NoFileName").SetText("  ");
    add<TWZFileText>("MissingFile").SetText("missing.txt");
    add<TWZFileText>("PresentFile").SetText("present.txt");
    // A source that starts with "=" is computed, and its result is not looked up here: no warning,
    // although missing.txt does not exist.
    add<TWZFileText>("FileByExpression").SetText("='missing' + '.txt'");
    add<TWZFileImage>("NoImageFile");
    // An existing folder will do as the source of an icon.
    add<TWZFileIcon>("FolderIcon").SetSource(home.dir.path());
    // The unknown field is reported because both conditions are empty. ConditionBox has the same
    // source but keeps the conditions it was made with, and raises nothing.
    auto &unknownBox = add<TWZDBCheckbox>("UnknownBox");
    unknownBox.SetSource("nosuch");
    unknownBox.SetConditionTrue(QString());
    unknownBox.SetConditionFalse(QString());
    add<TWZDBCheckbox>("ConditionBox").SetSource("nosuch");
    auto &old = add<TWZLabel>("OldLink");
    old.SetText("y");
    // Positions count from 1 and leave out the "=": in "1+PAGENUMBER()" the name starts at 3.
    old.SetHyperLink("=1+PAGENUMBER()");
    auto &onPage = *new TWZExpression(&report);
    onPage.SetName("PageLevel");
    // One old call in three lookalikes: sum in small letters is a current name, and PAGENUMBER
    // without parentheses is not a call. Only SUM at position 1 is reported.
    onPage.SetText("SUM(Amount) + sum(Amount) + PAGENUMBER");

    // Group warnings come first, then the objects of the band in the order they were added, then
    // the object that belongs to the report itself.
    EXPECT_EQ(warnings(), (QStringList{"1", "2", "10 UnknownField", "10 DataImage", "11 NoPicture",
                                       "12 NoExpression", "13 NoText", "14 NoFileName", "15 MissingFile",
                                       "14 NoImageFile", "10 UnknownBox", "16 OldLink HyperLink PAGENUMBER 3",
                                       "16 PageLevel Expression SUM 1"}));

    // A static report gives no warnings, whatever its template holds.
    report.SetStatic(true);
    EXPECT_EQ(warnings(), QStringList());
}

TEST_F(ReportWarningsTest, GroupWarningsTakeTheFirstLevelAtFault)
{
    // Type 1 stands for a visible group band without an expression at its level, type 2 for an
    // expression whose level shows no band. Each type appears at most once: the third case leaves
    // two expressions unused and still expects a single "2".
    struct Case {
        const char *what;
        QList<int> visibleBands;
        QStringList expressions; // levels 1 to 3
        QStringList expected;
    };
    const Case cases[] = {
        {"all in order", {3, 5}, {"a", "", ""}, {}},
        {"totals of level 2 without expression", {12, 11}, {"", "", "c"}, {"1"}},
        {"expression of level 1 unused", {}, {"a", "b", ""}, {"2"}},
        {"both", {9}, {"a", "", ""}, {"1", "2"}},
    };
    for (const Case &c : cases) {
        // The cases share one report, so each sets all six group bands and all three expressions,
        // empty ones too; otherwise the settings of the case before would still count.
        for (int band : {3, 5, 9, 10, 11, 12})
            report.Bands[band]->SetVisible(c.visibleBands.contains(band));
        report.ReportOptions()->SetGroupingExpression1(c.expressions[0]);
        report.ReportOptions()->SetGroupingExpression2(c.expressions[1]);
        report.ReportOptions()->SetGroupingExpression3(c.expressions[2]);
        EXPECT_EQ(warnings(), c.expected) << c.what;
    }
}

TEST_F(ReportWarningsTest, ObsoleteCallsAreRewritten)
{
    struct Case {
        const char *before;
        const char *after;
        // Goes to the calculation type of the object, which the aggregate cases need: type 2 comes
        // with a second argument of 1 in dataset_sum, type 1 with -1 in dataset_avg_ex.
        int calcType = 0;
    };
    // Bare arguments become quoted strings, whole conditions included, while an argument already
    // in quotes, such as 'none', is kept as it is. Nested calls are both rewritten, and blanks
    // before the parentheses do no harm. The last three texts must come back unchanged.
    const Case cases[] = {
        {"SUM(Amount)", "dataset_sum(1, 1, 'Amount')", 2},
        {"AVERAGEEX(Amount, Amount > 10)", "dataset_avg_ex(1, -1, 'Amount', 'Amount > 10')", 1},
        {"FIELDVAL(Name) + FIELDVAL(City)", "dataset_field_val(1, 'Name') + dataset_field_val(1, 'City')"},
        {"PARAMVAL(Id) + NVL(Name, 'none')", "dataset_param_val(1, 'Id') + dataset_nvl(1, 'Name', 'none')"},
        {"QUERYRES(select 1)", "query_res(1, 'select 1')"},
        {"RECORDNUMBER() + GROUP2RECORDNUMBER ( )", "dataset_row_number(1, 0) + dataset_row_number(1, 2)"},
        {"NUMTOWORDS(5, 0, 0)", "number_to_words(5, 0, 0)"},
        {"STR(PAGECOUNT()) + TRIMLEFT(' a')", "to_string(page_count()) + trim_left(' a')"},
        {"PAGENUMBER + 1", "PAGENUMBER + 1"},
        {"sum(Amount)", "sum(Amount)"},
        {"RECORDCOUNT()", "RECORDCOUNT()"},
    };
    // Runs parallel to the cases, so that index i finds both the object and the text expected of
    // it.
    QList<TWZExpression *> objects;
    for (const Case &c : cases) {
        auto &e = add<TWZExpression>(QStringLiteral("E%1").arg(objects.size()));
        e.SetText(QString::fromLatin1(c.before));
        e.SetCalcType(c.calcType);
        objects << &e;
    }
    // Links, file sources and grouping expressions are rewritten too. The "=" that marks a
    // computed link or source must survive.
    auto &link = add<TWZLabel>("Link");
    link.SetText("x");
    link.SetHyperLink("=1+PAGENUMBER()");
    auto &file = add<TWZFileImage>("Picture");
    file.SetSource("=FILENAME() + '.png'");
    report.ReportOptions()->SetGroupingExpression1("FIELDVAL(Dept)");

    TPropertyChangeParams seen;
    // Keeps the proposals for the checks below and leaves both flags alone, so the rewriting goes
    // ahead.
    report.OnBeforeReplaceObsoleteFunctions = [&](QObject *, TPropertyChangeParams &changes, bool &, bool &) {
        seen = changes;
    };
    ASSERT_TRUE(report.ReplaceObsoleteFunctions());
    for (qsizetype i = 0; i < objects.size(); ++i)
        EXPECT_EQ(objects[i]->Text(), QString::fromLatin1(cases[i].after)) << cases[i].before;
    EXPECT_EQ(link.HyperLink(), QStringLiteral("=1+page_number()"));
    EXPECT_EQ(file.Source(), QStringLiteral("=report_file_name() + '.png'"));
    EXPECT_EQ(report.ReportOptions()->GroupingExpression1(), QStringLiteral("dataset_field_val(1, 'Dept')"));

    // One entry per property, with the text before and the proposal.
    QStringList entries;
    for (const TPropertyChangeParam &p : seen)
        entries << p.ComponentName + "." + p.PropertyName;
    // Sorted, so the order of the proposals does not matter. E8 to E10 are missing because nothing
    // in them changes.
    entries.sort();
    EXPECT_EQ(entries, (QStringList{"E0.Expression", "E1.Expression", "E2.Expression", "E3.Expression",
                                    "E4.Expression", "E5.Expression", "E6.Expression", "E7.Expression",
                                    "Link.HyperLink", "Picture.FileName", "Report.GroupingExpression1"}));

    // What was written parses.
    report.EnsureCalculator();
    const QString functions = ReportExternalFunctions(report.ReportOptions()->VariableList());
    for (const TPropertyChangeParam &p : seen) {
        // The "=" is a mark and not part of the expression, so it is taken off before parsing:
        // "=1+page_number()" is checked as "1+page_number()".
        QString text = p.TargetValue;
        if (text.startsWith('='))
            text.remove(0, 1);
        qint32 length = 0, position = 0;
        QString error;
        EXPECT_TRUE(CheckExpressionsInText(text, ctSimple, functions, length, position, error, false))
            << text.toStdString() << ": " << error.toStdString();
    }
    // Nothing is left to rewrite but the names without an equivalent.
    TWarningDescrs after;
    report.CollectWarnings(after);
    QStringList left;
    // RECORDCOUNT() is still warned about although no proposal was made for it, so a successful
    // rewrite does not mean an empty list.
    for (const TWarningDescr &w : after)
        if (w.WarningType == 16)
            left << w.ProblemName;
    EXPECT_EQ(left, QStringList{"RECORDCOUNT"});
}

TEST_F(ReportWarningsTest, TheHandlerMayEditAbortOrIgnore)
{
    auto &e = add<TWZExpression>("E");
    e.SetText("PAGENUMBER()");
    struct Case {
        bool abort, ignore, edit;
        bool result;
        const char *written;
    };
    // All cases work on the same object, so the order counts: the first two leave PAGENUMBER() in
    // place for the next one, and the case that writes must come last. An abort returns false,
    // while ignoring returns true without writing.
    const Case cases[] = {
        {true, false, false, false, "PAGENUMBER()"},
        {false, true, false, true, "PAGENUMBER()"},
        {false, false, true, true, "page_number() + 1"},
    };
    for (const Case &c : cases) {
        report.OnBeforeReplaceObsoleteFunctions = [&](QObject *, TPropertyChangeParams &changes, bool &abort,
                                                      bool &ignore) {
            // Guards the access to changes[0]. A failure here leaves the handler only, not the
            // test.
            ASSERT_EQ(changes.size(), 1);
            EXPECT_EQ(changes[0].SourceValue, QStringLiteral("PAGENUMBER()"));
            EXPECT_EQ(changes[0].TargetValue, QStringLiteral("page_number()"));
            if (c.edit)
                changes[0].TargetValue += " + 1";
            // The flags are the handler's answer, and the edited TargetValue is what gets written,
            // not the first proposal.
            abort = c.abort;
            ignore = c.ignore;
        };
        EXPECT_EQ(report.ReplaceObsoleteFunctions(), c.result);
        EXPECT_EQ(e.Text(), QString::fromLatin1(c.written));
    }
    // Without old names the handler is not asked.
    bool asked = false;
    // The text is now "page_number() + 1", so there is nothing to propose, and that counts as
    // success.
    report.OnBeforeReplaceObsoleteFunctions = [&](QObject *, TPropertyChangeParams &, bool &, bool &) { asked = true; };
    EXPECT_TRUE(report.ReplaceObsoleteFunctions());
    EXPECT_FALSE(asked);
}

} // namespace
