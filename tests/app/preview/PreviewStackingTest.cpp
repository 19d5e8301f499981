// The separate preview among real windows: on an X server with a window
// manager (tests/journeys/under-window-manager.sh) the stacking the window
// manager keeps is read back from the root window. On Qt's offscreen
// platform there is no stacking to read and the tests skip.
#include "app/preview/repview.h"
#include "app/services/Prompt.h"
#include "tests/app/preview/PreviewTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestSupport.h"

#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzSoftButtons.h"

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// The client windows from the bottom of the stack to its top, as the window
// manager publishes them.
QList<quint64> stackingOrder()
{
    const ProgramRun run = runWithTimeLimit(QStringLiteral("xprop"),
                                            {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")},
                                            10000);
    QList<quint64> ids;
    static const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    for (QRegularExpressionMatchIterator it = id.globalMatch(QString::fromLatin1(run.out)); it.hasNext();)
        ids << it.next().captured().toULongLong(nullptr, 16);
    return ids;
}

// The window is stacked above the other; both are managed.
bool stackedAbove(quint64 upper, quint64 lower)
{
    const QList<quint64> order = stackingOrder();
    const qsizetype a = order.indexOf(upper);
    const qsizetype b = order.indexOf(lower);
    return a >= 0 && b >= 0 && a > b;
}

// A managed window that is not one of this program's.
quint64 foreignWindow(const QList<quint64> &ours)
{
    for (const quint64 id : stackingOrder())
        if (!ours.contains(id))
            return id;
    return 0;
}

class PreviewStackingX11Gui : public PreviewGui {};

} // namespace

// The user switches to another program and back, exports, reads the
// message and goes on paging.
TEST_F(PreviewStackingX11Gui, TheSeparatePreviewCoversNeitherOtherProgramsNorItsOwnMessages)
{
    if (QGuiApplication::platformName() != u"xcb")
        GTEST_SKIP() << "stacking needs an X server with a window manager";
    UpdatePageMetrics();
    MainSettings().ExportOpenFile = false;
    TPreviewFrm preview(host, &report);
    showActive(&preview);
    QTRY_VERIFY_WITH_TIMEOUT(!preview.Formatting, 30000);
    const quint64 own = preview.winId();
    // The QTRY_ macros only wait here; the checks after them decide.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(stackingOrder().contains(own), 10000); }();
    ASSERT_TRUE(stackingOrder().contains(own));

    // Another program's window opens and takes the focus: the preview does
    // not stay above it.
    QProcess other;
    other.start(QStringLiteral("xmessage"), {QStringLiteral("-center"), QStringLiteral("another program")});
    ASSERT_TRUE(other.waitForStarted());
    const auto endOther = qScopeGuard([&other] {
        other.kill();
        other.waitForFinished();
    });
    quint64 foreign = 0;
    [&] { QTRY_VERIFY_WITH_TIMEOUT((foreign = foreignWindow({own})) != 0, 10000); }();
    ASSERT_NE(foreign, 0u) << "the other program's window";
    [&] { QTRY_VERIFY_WITH_TIMEOUT(!preview.isActiveWindow(), 10000); }();
    [&] { QTRY_VERIFY_WITH_TIMEOUT(stackedAbove(foreign, own), 5000); }();
    EXPECT_TRUE(stackedAbove(foreign, own)) << "the preview stays above the program the user switched to";
    EXPECT_FALSE(preview.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    other.kill();
    other.waitForFinished();

    // Back in the preview, Export ▸ PDF: the message comes in front of the
    // preview, the user reads it and clicks OK.
    preview.raise();
    preview.activateWindow();
    [&] { QTRY_VERIFY_WITH_TIMEOUT(preview.isActiveWindow(), 10000); }();
    ASSERT_TRUE(preview.isActiveWindow());
    const TScopedPromptHandler realBoxes([](const TPromptRequest &) -> std::optional<int> { return std::nullopt; });
    const QString file = dir.filePath("stacked.pdf");
    answerExportOptions(file, false);
    bool boxSeen = false;
    bool boxInFront = false;
    QString boxText;
    QTimer watch;
    watch.setInterval(50);
    int looks = 0;
    watch.callOnTimeout([&] {
        TPromptFrm *box = TPromptFrm::Current();
        if (!box || !box->isVisible())
            return;
        boxSeen = true;
        boxText = box->Label1->text();
        // The window manager may take a moment to stack a new window.
        boxInFront = stackedAbove(box->winId(), own);
        if (!boxInFront && ++looks < 40)
            return;
        watch.stop();
        keepArtefact(grabImage(box), "app/preview", "stacked-export-message");
        for (TWZButton *button : box->findChildren<TWZButton *>())
            if (button->isVisible()) {
                QTest::mouseClick(button, Qt::LeftButton);
                break;
            }
    });
    watch.start();
    chooseExport(preview, preview.NPDF);
    EXPECT_TRUE(boxSeen);
    EXPECT_TRUE(boxInFront);
    EXPECT_EQ(boxText, QStringLiteral("File %1 has been created.").arg(file));
    EXPECT_TRUE(QFileInfo::exists(file));

    // The preview is the active window again and pages on.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(preview.isActiveWindow(), 10000); }();
    EXPECT_TRUE(preview.isActiveWindow());
    QTest::mouseClick(preview.NextBtn, Qt::LeftButton);
    EXPECT_EQ(preview.CurPage, 2);
    preview.close();
}
