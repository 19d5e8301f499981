/*
 * Checks how a report is walked, searched and restacked. The first fixture lays out page objects
 * and band objects whose texts and links are chosen so that each search has one expected hit; the
 * second puts three labels on one band and follows their order through moves, undo and redo.
 * Walking and searching share one sequence, the page objects first and then the bands, each
 * followed by its own objects.
 */
#include "ReportTestSupport.h"

#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzShape.h"

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Two page-level objects, and objects only on the data band (index 4).
class ReportNavigationTest : public ReportTest {
protected:
    // The order of creation matters: P1 comes before P2 and A before B in the walk because they
    // are created that way round. The base set-up runs before any object is made.
    void SetUp() override
    {
        ReportTest::SetUp();
        p1 = new TWZLabel(&report);
        p1->SetName("P1");
        p1->SetText("Alpha");
        p2 = new TWZShape(&report);
        p2->SetName("P2");
        p2->SetHyperLink("http://alpha.example");
        a = new TWZLabel(report.Bands[4]);
        a->SetName("A");
        a->SetText("alphabet");
        b = new TWZExpression(report.Bands[4]);
        b->SetName("B");
        b->SetText("beta");
        // Set so that a search for zzz can show that a band's own link is not searched, although
        // the walk does stop at bands.
        report.Bands[4]->SetHyperLink("zzz");
    }
    QString nameOf(const TComponent *c) { return c ? c->Name() : QStringLiteral("none"); }
    QString band(int index) { return report.Bands[index]->Name(); }

    TWZReport report;
    TWZLabel *p1 = nullptr;
    TWZShape *p2 = nullptr;
    TWZLabel *a = nullptr;
    TWZExpression *b = nullptr;
};

TEST_F(ReportNavigationTest, WalkingForwardAndBack)
{
    struct Step {
        TComponent *start;
        QString next, prev;
    };
    // Bands are not walked in index order: 10 is followed by 4, then by 12 and 11, and the walk
    // ends at 8. Objects come right after their band, so A and B stand between bands 4 and 12.
    // Each row gives both neighbours, so the two directions have to mirror each other.
    const Step steps[] = {
        {nullptr, "P1", "none"},
        {p1, "P2", "none"},
        {p2, band(0), "P1"},
        {report.Bands[0], band(1), "P2"},
        {report.Bands[10], band(4), band(9)},
        {report.Bands[4], "A", band(10)},
        {a, "B", band(4)},
        {b, band(12), "A"},
        {report.Bands[12], band(11), "B"},
        {report.Bands[8], "none", band(7)},
    };
    for (const Step &s : steps) {
        EXPECT_EQ(nameOf(report.FindNextObject(s.start)), s.next) << nameOf(s.start).toStdString();
        EXPECT_EQ(nameOf(report.FindPrevObject(s.start)), s.prev) << nameOf(s.start).toStdString();
    }
}

TEST_F(ReportNavigationTest, FindTextInBothDirections)
{
    struct Case {
        const char *what;
        TComponent *start;
        QString text;
        QStringList properties;
        bool down, matchCase, wholeWord;
        QString found, property;
    };
    const QStringList text{"Text"};
    const QStringList link{"hyperlink"};
    const QStringList both{"Text", "HyperLink", "Caption"};
    // A search begins beyond the start object, so from P1 its own text no longer counts and the
    // link of P2 is found. Without whole value, alpha also matches inside alphabet; with it, only
    // P1 fits, still ignoring case. The property comes back in its own spelling, HyperLink, even
    // when asked for as hyperlink.
    const Case cases[] = {
        {"from nothing down", nullptr, "alpha", text, true, false, false, "P1", "Text"},
        {"links only", nullptr, "alpha", link, true, false, false, "P2", "HyperLink"},
        {"past the page to the bands", p1, "alpha", both, true, false, false, "P2", "HyperLink"},
        {"texts after the page", p1, "alpha", text, true, false, false, "A", "Text"},
        {"with case", p1, "Alpha", text, true, true, false, "none", "unchanged"},
        {"whole value", nullptr, "alpha", text, true, false, true, "P1", "Text"},
        {"whole value, nothing after", p1, "alpha", text, true, false, true, "none", "unchanged"},
        {"a band's own link", nullptr, "zzz", both, true, false, false, "none", "unchanged"},
        {"back from nothing", nullptr, "alpha", text, false, false, false, "none", "unchanged"},
        {"back within the band", b, "alpha", text, false, false, false, "A", "Text"},
        {"back from a band to the page", report.Bands[4], "alpha", both, false, false, false, "P2", "HyperLink"},
        {"back from a band, texts", report.Bands[4], "alpha", text, false, false, false, "P1", "Text"},
        {"back on the page", p2, "alpha", both, false, false, false, "P1", "Text"},
    };
    for (const Case &c : cases) {
        // A marker that has to survive a search without a hit, since the output argument is
        // written only on success.
        QString property = QStringLiteral("unchanged");
        TComponent *found =
            report.FindText(c.start, c.text, c.properties, c.down, c.matchCase, c.wholeWord, property);
        EXPECT_EQ(nameOf(found), c.found) << c.what;
        EXPECT_EQ(property, c.property) << c.what;
    }
}

TEST_F(ReportNavigationTest, LookupsByName)
{
    // FindReportObject also reaches the page options and the bands, while FindComponentByName
    // gives null for a band or for ReportOptions. Both ignore case.
    EXPECT_EQ(report.FindReportObject("pageOPTIONS"), report.PageOptions());
    EXPECT_EQ(report.FindReportObject(band(3)), report.Bands[3]);
    EXPECT_EQ(report.FindReportObject("b"), b);
    EXPECT_EQ(report.FindComponentByName(band(3)), nullptr);
    EXPECT_EQ(report.FindComponentByName("p2"), p2);
    EXPECT_EQ(report.FindComponentByName("ReportOptions"), nullptr);
}

class ReportStackingTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        for (const char *name : {"A", "B", "C"}) {
            auto *l = new TWZLabel(report.Bands[4]);
            l->SetName(name);
            l->SetText(QStringLiteral("text of ") + name);
            // The character code of the name, 65 for A, gives each label a position of its own
            // that can be checked after an undo.
            l->SetLeftPix(int(l->Name().at(0).unicode()));
        }
    }
    QString order()
    {
        QStringList names;
        for (int i = 0; i < report.Bands[4]->ComponentCount(); ++i)
            names << report.Bands[4]->Components(i)->Name();
        return names.join(',');
    }
    // Looks the label up afresh each time, so the undo test does not depend on a pointer taken
    // before the undo.
    TWZLabel *named(const char *name) { return qobject_cast<TWZLabel *>(report.FindComponentByName(name)); }
    TWZReport report;
};

TEST_F(ReportStackingTest, MovesWithinTheOwner)
{
    struct Case {
        const char *object;
        int newIndex;
        const char *order;
        bool modified;
    };
    // The rows build on each other, each starting from the order the last one left. Out of range
    // indexes are clamped: -5 moves C to the front and 99 to the end. B already stands at 1, so
    // that move must not mark the report modified.
    const Case cases[] = {
        {"C", -5, "C,A,B", true},
        {"C", 99, "A,B,C", true},
        {"B", 1, "A,B,C", false},
        {"A", 1, "B,A,C", true},
    };
    for (const Case &c : cases) {
        TWZLabel *object = named(c.object);
        report.SetModified(false);
        report.SetObjectZOrder(object, c.newIndex);
        EXPECT_EQ(order(), QString::fromLatin1(c.order)) << c.object << " to " << c.newIndex;
        EXPECT_EQ(report.Modified(), c.modified) << c.object << " to " << c.newIndex;
        EXPECT_EQ(named(c.object), object) << "the instance stays";
    }
}

TEST_F(ReportStackingTest, WithUndoOnOneStepRestoresTheOrder)
{
    // Called once the labels exist, so that creating them is not part of the undo history.
    report.LoadBuilder();
    int changes = 0;
    report.OnChange = [&](QObject *) { ++changes; };
    report.SetObjectZOrder(named("A"), 2);
    EXPECT_EQ(order(), QStringLiteral("B,C,A"));
    EXPECT_GE(changes, 1);
    ASSERT_TRUE(report.CanUndo());
    EXPECT_EQ(named("A")->Text(), QStringLiteral("text of A"));
    EXPECT_EQ(named("A")->LeftPix(), int('A'));

    report.Undo();
    EXPECT_EQ(order(), QStringLiteral("A,B,C"));
    for (const char *name : {"A", "B", "C"}) {
        ASSERT_NE(named(name), nullptr) << name;
        EXPECT_EQ(named(name)->Text(), QStringLiteral("text of ") + name);
        EXPECT_EQ(named(name)->LeftPix(), int(name[0]));
    }
    // One undo has emptied the history, so the whole move was a single step.
    EXPECT_FALSE(report.CanUndo());
    report.Redo();
    EXPECT_EQ(order(), QStringLiteral("B,C,A"));
}

} // namespace
