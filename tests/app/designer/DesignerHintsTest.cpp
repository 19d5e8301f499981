// The designer's hints over its surface: the object under the pointer is
// named until the pointer leaves it, the column gestures' reminder above the
// top margin stays a while, and Object Hints off keeps the surface quiet.

#include "app/designer/SurfaceHint.h"
#include "tests/app/designer/DesignerWindowSupport.h"

#include <QElapsedTimer>
#include <QHelpEvent>
#include <QTest>

namespace tabulix::test {
namespace {

class DesignerHintsGui : public DesignerWindowTest {
protected:
    void SetUp() override
    {
        DesignerWindowTest::SetUp();
        open();
        box = surface();
    }
    // The platform asks for the hint at a point of the surface.
    QString hintAt(QPoint p)
    {
        QHelpEvent help(QEvent::ToolTip, p, vp()->mapToGlobal(p));
        QCoreApplication::sendEvent(vp(), &help);
        return shownHint();
    }
    QString shownHint() const
    {
        auto *hint = box->findChild<TwzHint *>();
        return hint && hint->isVisible() ? hint->HintText() : QString();
    }
    // A point in the strip above the page's top margin.
    QPoint aboveTheTopMargin() const { return QPoint(400, report->PageOptions()->TopMarginPix() - 4); }
};

// An object's hint stays while the pointer moves over the object and goes
// once the pointer leaves it, or the surface.
TEST_F(DesignerHintsGui, AnObjectsHintGoesWhenThePointerLeavesIt)
{
    const QRect r = box->ItemRect(texts[1]);
    EXPECT_EQ(hintAt(r.center()), QStringLiteral("Data->DBText2 : Database text"));
    keep(QStringLiteral("hint-over-object"));
    hover(r.topLeft() + QPoint(2, 2));
    EXPECT_EQ(shownHint(), QStringLiteral("Data->DBText2 : Database text"));
    hover(QPoint(r.right() + 6, r.center().y()));
    EXPECT_EQ(shownHint(), QString());

    EXPECT_FALSE(hintAt(r.center()).isEmpty());
    sendLeave(vp());
    EXPECT_EQ(shownHint(), QString());

    EXPECT_FALSE(hintAt(r.center()).isEmpty());
    press(r.center());
    release(r.center());
    EXPECT_EQ(shownHint(), QString());
}

// Above the top margin, with a column-band object selected, the reminder of
// the column gestures lives 6 seconds and only while the pointer stays in
// the strip; an object's hint has no such end.
TEST_F(DesignerHintsGui, TheMarginHintLivesSixSecondsAboveTheMargin)
{
    select({texts[0]});
    QElapsedTimer shown;
    shown.start();
    const QString reminder = hintAt(aboveTheTopMargin());
    EXPECT_EQ(reminder, frm->ReportDesignerBox->SpecialHints.value(3));
    hover(aboveTheTopMargin() + QPoint(-200, 2));
    EXPECT_EQ(shownHint(), reminder);
    // The time runs out: the hint goes by itself, not before its time (a
    // coarse timer may end a twentieth early).
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownHint().isEmpty(); }, 15000));
    EXPECT_GE(shown.elapsed(), 5700);

    EXPECT_FALSE(hintAt(aboveTheTopMargin()).isEmpty());
    hover(box->ItemRect(texts[0]).center());
    EXPECT_EQ(shownHint(), QString());

    EXPECT_FALSE(hintAt(box->ItemRect(texts[2]).center()).isEmpty());
    EXPECT_FALSE(box->Hint().Lifetime().isActive());
}

// Options | Object Hints off: no hint over an object, and a hint that is up
// goes at once; on again, the hints come back. The setting follows.
TEST_F(DesignerHintsGui, ObjectHintsOffKeepsTheSurfaceQuiet)
{
    const QPoint over = box->ItemRect(texts[1]).center();
    ASSERT_TRUE(command("NHints")->isChecked());
    ASSERT_FALSE(hintAt(over).isEmpty());

    chooseFromMenuBar(TMenuId::NOptions, "NHints");
    EXPECT_FALSE(command("NHints")->isChecked());
    EXPECT_FALSE(settings.ReportHints);
    EXPECT_EQ(shownHint(), QString());
    EXPECT_EQ(hintAt(over), QString());
    select({texts[0]});
    EXPECT_EQ(hintAt(aboveTheTopMargin()), QString());

    chooseFromMenuBar(TMenuId::NOptions, "NHints");
    EXPECT_TRUE(settings.ReportHints);
    EXPECT_EQ(hintAt(over), QStringLiteral("Data->DBText2 : Database text"));
}

// A designer opened with the hints switched off in the settings starts
// quiet.
TEST_F(DesignerHintsGui, HintsOffInTheSettingsAtOpening)
{
    frm.reset();
    settings.ReportHints = false;
    makeDesigner();
    open();
    box = surface();
    EXPECT_FALSE(command("NHints")->isChecked());
    EXPECT_EQ(hintAt(box->ItemRect(texts[1]).center()), QString());
}

} // namespace
} // namespace tabulix::test
