/*
 * Brings the program up in a fixed order and turns the end of its message loop into an exit
 * status. RunProgram needs an existing QApplication and installs the prompt and help handlers
 * first, so that a message raised during the start already finds them. StartProgram then runs the
 * environment step before anything reads AppEnvironment(), checks the engine behind the splash and
 * hands over the main window, or null. RunProgram owns that window until the loop has ended.
 */
#include "app/main/ProgramStart.h"

#include "app/main/Splash.h"
#include "app/main/Unit1.h"
#include "app/main/help/UpdateCheck.h"
#include "app/preview/DesktopOpener.h"
#include "app/services/AppStartup.h"
#include "app/services/CommandLine.h"
#include "app/services/myutils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dataaccess/WZTblUtils.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzreport/engine/wzEngineUtils.h"

#include <QApplication>

#include <cstdio>

namespace tabulix {

namespace {

// The connection templates propose the client libraries and Oracle homes
// installed on this machine.
void installClientLibraryLookup()
{
    // The functions capture nothing and do their search when called, so nothing is looked up at
    // the start itself.
    TClientLibraryLookup lookup;
    lookup.oracleHomes = [] {
        TStringList homes;
        GetOracleHomes(homes);
        return homes.ToStringList();
    };
    lookup.defaultVendorLibPath = [](TDBDrv drv) { return GetDefaultVendorLibPath(drv); };
    lookup.defaultVendorLibName = [](TDBDrv drv) { return GetDefaultVendorLibName(drv); };
    SetClientLibraryLookup(std::move(lookup));
}

} // namespace

std::unique_ptr<TForm1> StartProgram()
{
    // Registers once per process, however often StartProgram is called. The flag is set
    // afterwards, so a registration that throws is tried again.
    static bool classesRegistered = false;
    if (!classesRegistered) {
        RegisterReportClasses();
        classesRegistered = true;
    }
    RunEnvironmentStep();
    installClientLibraryLookup();
    // The update check counts its days from the first start.
    RecordFirstStart(AppEnvironment().StartCount);

    auto splash = std::make_unique<TSplashFrm>(AppEnvironment().VersionText);
    SetCurrentSplash(splash.get());
    // Declared after the splash and therefore destroyed before it: on every way out, exceptions
    // included, the current splash is cleared before the window it points to is gone.
    struct SplashReset {
        ~SplashReset() { SetCurrentSplash(nullptr); }
    } splashReset;
    splash->SetStatus(QStringLiteral("Preparing..."));
    splash->show();
    // The message loop is not running yet, so the splash is painted at once instead of waiting for
    // a paint event.
    splash->repaint();

    try {
        CheckEngineVersion();
    } catch (const Exception &e) {
        PromptMessage(e.message(), QString(), MB_OK, MB_ICONSTOP);
        splash->hide();
        return nullptr;
    }

    splash->SetStatus(QStringLiteral("Reading settings..."));
    auto form = std::make_unique<TForm1>();
    splash->hide();
    return form;
}

int RunProgram()
{
    InstallApplicationPromptSeams();
    InstallDesktopHelpOpener();
    const bool offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
    if (offscreen || AsksForUnattendedPrint(QCoreApplication::arguments())) {
        // Nobody can answer, with or without a display: messages go to the
        // log with the answer Escape would give.
        SetPromptHandler([offscreen](const TPromptRequest &request) -> std::optional<int> {
            std::fprintf(stderr, "%s: %s\n", qPrintable(request.Caption),
                         qPrintable(UnattendedPromptText(request.Dialog, request.Message, !offscreen)));
            return EscapeAnswer(request.Buttons);
        });
        if (offscreen)
            std::fprintf(stderr, "Tabulix %s runs without a display.\n", qPrintable(ProgramVersionText()));
        SetUnattendedRun(true);
    }
    std::unique_ptr<TForm1> form = StartProgram();
    if (!form)
        return 1;
    form->show();
    const int status = CommandLineExitStatus(QApplication::exec());
    // The window is destroyed here, while the QApplication its widgets need still exists.
    form.reset();
    return status;
}

} // namespace tabulix
