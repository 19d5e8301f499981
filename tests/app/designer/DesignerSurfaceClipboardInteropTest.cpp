#include "DesignerSurfaceSupport.h"

#include "platform/os/Clipboard.h"
#include "tests/wzcommon/controls/ControlsFixtures.h"
#include "wzcommon/foundation/wzMiscUtils.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

namespace tabulix::test {
namespace {

const QString kOut = QStringLiteral("TABULIX_DESIGNER_CLIPBOARD_OUT");

// Puts text on the X clipboard with xclip, which stays behind to serve it.
bool putWithXclip(const QByteArray &text)
{
    const ProgramRun run = runWithTimeLimit(QStringLiteral("xclip"),
                                            {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                             QStringLiteral("-i")},
                                            20000, text);
    return run.succeeded();
}

// The half that runs under Xvfb: copied objects are read back by xclip,
// and a block that xclip offers is pasted. Failures are written to the
// output file for the parent to show.
class SurfaceXcbClipboardInterop : public SurfaceTest {};

TEST_F(SurfaceXcbClipboardInterop, ChildCopiesForXclipAndPastesFromIt)
{
    const QString out = qEnvironmentVariable(kOut.toUtf8().constData());
    if (out.isEmpty())
        GTEST_SKIP() << "runs only as the child of the designer's X clipboard test";
    QStringList problems;
    box->SelectReportObject(texts[0], false);
    box->SelectReportObject(texts[2], true);
    box->CopySelection();
    int exitCode = -1;
    QString errors;
    const QByteArray read = readXClipboard({}, exitCode, errors);
    const QString expected = ComponentToText(texts[0]) + ComponentToText(texts[2]);
    if (exitCode != 0)
        problems << QStringLiteral("xclip -o failed: ") + errors;
    else if (QString::fromUtf8(read) != expected)
        problems << QStringLiteral("xclip read:\n") + QString::fromUtf8(read) + QStringLiteral("\nexpected:\n")
                        + expected;

    const QByteArray block =
        "object Pasted1: TWZLabel\r\n  LeftMM = 20\r\n  TopMM = 1\r\n  Text = 'From xclip'\r\nend\r\n";
    if (!putWithXclip(block))
        problems << QStringLiteral("xclip -i failed");
    // xclip takes the clipboard over from its background child; this
    // process learns of it through its event queue.
    QElapsedTimer waiting;
    waiting.start();
    while (!clipboardText().startsWith(QLatin1String("object Pasted1")) && waiting.elapsed() < 20000) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    box->SelectReportObject(sums[0], false);
    if (!box->ClipboardHasObject())
        problems << QStringLiteral("the block from xclip was not taken for objects");
    box->Paste();
    auto *pasted = qobject_cast<TWZLabel *>(report->FindComponentByName(QStringLiteral("Pasted1")));
    if (!pasted)
        problems << QStringLiteral("nothing was pasted from: ") + clipboardText();
    else if (pasted->Owner() != report->Bands[bTotals] || pasted->Text() != QStringLiteral("From xclip"))
        problems << QStringLiteral("the pasted label is wrong: ") + ComponentToText(pasted);
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(problems.isEmpty() ? QByteArray("ok") : problems.join(u'\n').toUtf8());
}

TEST(SurfaceClipboardInterop, CopiedObjectsReadBackThroughXclipAndItsBlocksPaste)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("result.txt"));
    const QString failure = runUnderXvfb(QStringLiteral("SurfaceXcbClipboardInterop.*"), kOut, out);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), "ok");
}

} // namespace
} // namespace tabulix::test
