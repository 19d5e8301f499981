// Report templates in both forms, as a template file is opened, and the
// loaded report saved again in both forms.

#include "tests/fuzz/FuzzSupport.h"

#include "platform/rtl/Exceptions.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportOptions.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Text objects measure themselves with font metrics, which need a GUI
    // application; the offscreen platform needs no display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Protected passwords in a template look for the user's key file: keep
    // it away from the real settings folder.
    static QTemporaryDir settings;
    setenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit().constData(), 1);
    setenv("HOME", settings.path().toLocal8Bit().constData(), 1);
    static QGuiApplication *app = new QGuiApplication(*argc, *argv);
    (void)app;
    tabulix::RegisterReportModelClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tabulix;
    if (size > fuzz::kMaxInput)
        return 0;
    QByteArray bytes = fuzz::bytesOf(data, size);
    TWZReport report;
    try {
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        report.LoadFromStream(in);
    } catch (const Exception &) {
        return 0;
    }
    // Whatever loaded saves again in both forms.
    for (TwzReportFormat format : {rfText, rfBinary}) {
        try {
            report.ReportOptions()->SetFormat(format);
            QBuffer out;
            out.open(QIODevice::WriteOnly);
            report.SaveToStream(out);
        } catch (const Exception &) {
        }
    }
    return 0;
}
