// Workspace files (registered databases and report repositories), as the
// main window reads its own at start, and the previous versions' workspace
// it offers to import; the first byte picks the form.

#include "tests/fuzz/FuzzSupport.h"

#include "app/main/Unit1.h"
#include "app/services/AppStartup.h"
#include "app/services/myutils.h"
#include "wzreport/engine/wzEngineUtils.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace {

QTemporaryDir *home = nullptr;
tabulix::TForm1 *form = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    using namespace tabulix;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The window's own settings and workspace stay in a folder of their own.
    home = new QTemporaryDir;
    setenv("HOME", home->path().toLocal8Bit().constData(), 1);
    setenv("XDG_CONFIG_HOME", (home->path() + "/config").toLocal8Bit().constData(), 1);
    setenv("XDG_DATA_HOME", (home->path() + "/data").toLocal8Bit().constData(), 1);
    static QApplication *app = new QApplication(*argc, *argv);
    (void)app;
    RegisterReportClasses();
    AppEnvironment().SettingsFolder = home->filePath(QStringLiteral("settings"));
    // A damaged file is reported in a message: answered as Escape would.
    SetPromptHandler([](const TPromptRequest &request) -> std::optional<int> {
        return EscapeAnswer(request.Buttons);
    });
    form = new TForm1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tabulix;
    if (size < 1 || size > fuzz::kMaxInput)
        return 0;
    const bool old = data[0] & 1;
    const QString path = home->filePath(old ? QStringLiteral("tabulix.dat") : QStringLiteral("tabulix.workspace"));
    const QByteArray bytes = fuzz::bytesOf(data + 1, size - 1);
    fuzz::writeOrRemove(path, &bytes);
    // What was read is what the window writes back at close.
    if (form->LoadWorkspaceFile(path, old, false))
        form->SaveWorkspace(home->filePath(QStringLiteral("saved.workspace")));
    return 0;
}
