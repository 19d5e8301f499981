// Prepared reports as a user opens one: the header, the page table, the
// pages drawn and their boxes read as the preview does, the pages exported,
// and the report saved again and reopened. Labels may name the colour font
// "Tabulix Colour Test" beside the machine's fonts.

#include "tests/fuzz/FuzzSupport.h"

#include "platform/rtl/Exceptions.h"
#include "wzreport/engine/wzCellPositions.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzPreviewImage.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/export/wzReportExportPdf.h"
#include "wzreport/export/wzReportExportTxt.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>

namespace {

QTemporaryDir *workDir = nullptr;

// Opens the file as the preview does; false when it is refused.
bool open(tabulix::TWZReport &report, const QString &file)
{
    report.HeaderFromFile(file);
    if (!report.Static())
        return false;
    tabulix::TPreviewImage image;
    return report.FormatPages(100, &image, nullptr, nullptr, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QTemporaryDir settings;
    setenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit().constData(), 1);
    setenv("HOME", settings.path().toLocal8Bit().constData(), 1);
    setenv("TMPDIR", settings.path().toLocal8Bit().constData(), 1);
    static QGuiApplication *app = new QGuiApplication(*argc, *argv);
    (void)app;
    // A colour bitmap font, as the emoji fonts of desktops: Qt keeps its
    // glyphs as images of their drawn size.
    QFontDatabase::addApplicationFont(QStringLiteral(TABULIX_FUZZ_FONT_DIR "/colour-bitmap.ttf"));
    workDir = new QTemporaryDir;
    tabulix::RegisterReportModelClasses();
    // The screen's resolution, as the program takes it at its start.
    tabulix::UpdatePageMetrics();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tabulix;
    if (size > fuzz::kMaxInput)
        return 0;
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const QString file = workDir->filePath(QStringLiteral("in.stt"));
    fuzz::writeOrRemove(file, &bytes);

    TWZReport report;
    try {
        if (!open(report, file))
            return 0;
    } catch (const Exception &) {
        report.UnloadPreview();
        return 0;
    }
    const int pages = std::min(report.PageCount(), 3);
    for (int page = 1; page <= pages; ++page) {
        try {
            TPreviewImage image(794, 1123);
            report.DrawPage(false, false, page, 100, &image, nullptr, nullptr);
            // The thumbnail: the page scaled onto a small picture.
            TPreviewImage small(100, 140);
            image.SetVisible(false);
            report.DrawPage(false, false, page, 50, &image, &small, nullptr);
        } catch (const Exception &) {
        }
        try {
            report.SetCurrentPage(page);
            TwzReportCellPositions positions;
            report.ReadCellPositions(page, QStringList(), positions);
            (void)report.PreviewObjectAtPos(QPoint(100, 100), true);
            (void)report.PreviewFindTextStatic(QRect(), QStringLiteral("a"), true, false, false);
        } catch (const Exception &) {
        }
    }
    // Both exporters read the cell positions; the PDF one also pictures.
    try {
        if (size % 2) {
            TwzReportExportTxt exporter(&report);
            exporter.SetFileName(workDir->filePath(QStringLiteral("out.txt")));
            exporter.Execute();
        } else {
            TwzReportExportPdf exporter(&report);
            exporter.SetFileName(workDir->filePath(QStringLiteral("out.pdf")));
            exporter.Execute();
        }
    } catch (const Exception &) {
    }
    const QString again = workDir->filePath(QStringLiteral("again.stt"));
    try {
        report.SaveStaticReport(again);
        report.UnloadPreview();
        TWZReport reopened;
        try {
            if (open(reopened, again)) {
                TPreviewImage image(794, 1123);
                reopened.DrawPage(false, false, 1, 100, &image, nullptr, nullptr);
            }
        } catch (const Exception &) {
        }
        reopened.UnloadPreview();
    } catch (const Exception &) {
    }
    report.UnloadPreview();
    QFile::remove(again);
    return 0;
}
