// The page file of a formatting run: the bytes go through the page stream
// (part of them already in the file, the rest still in memory), and the
// pages are walked from the header, drawn and their boxes read, as the
// preview does while formatting is still running.

#include "tests/fuzz/FuzzSupport.h"

#include "platform/graphics/Canvas.h"
#include "platform/rtl/Exceptions.h"
#include "wzreport/engine/wzCellPositions.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzPageFile.h"
#include "wzreport/engine/wzReport.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

QTemporaryDir *workDir = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QTemporaryDir settings;
    setenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit().constData(), 1);
    setenv("HOME", settings.path().toLocal8Bit().constData(), 1);
    static QGuiApplication *app = new QGuiApplication(*argc, *argv);
    (void)app;
    workDir = new QTemporaryDir;
    tabulix::RegisterReportModelClasses();
    // The screen's resolution, as the program takes it at its start.
    tabulix::UpdatePageMetrics();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tabulix;
    if (size < 1 || size > fuzz::kMaxInput)
        return 0;
    // The first byte tells how much of the stream went to the file before
    // the rest was written (in 256ths); the pages are the bytes after it.
    const QByteArray bytes = fuzz::bytesOf(data + 1, size - 1);
    const qsizetype flushed = bytes.size() * data[0] / 256;
    TwzPageFile pageFile(workDir->filePath(QStringLiteral("pages.tmp")));
    QIODevice &stream = pageFile.Stream();
    try {
        stream.write(bytes.left(flushed));
        pageFile.Flush();
        stream.write(bytes.mid(flushed));
    } catch (const Exception &) {
        return 0;
    }

    TWZReport report;
    report.SetStream(&stream);
    TReportFormattingScope formatting;
    QImage picture(794, 1123, QImage::Format_RGB32);
    for (int page = 1; page <= 3; ++page) {
        try {
            picture.fill(Qt::white);
            TCanvas canvas(&picture);
            report.DrawPageEx(canvas, nullptr, false, page, picture.width(), picture.height());
        } catch (const Exception &) {
        }
        try {
            TwzReportCellPositions positions;
            report.ReadCellPositions(page, QStringList(), positions);
        } catch (const Exception &) {
        }
    }
    report.SetStream(nullptr);
    return 0;
}
