// The Tabulix program.
#include "app/main/ProgramStart.h"
#include "app/services/AppStartup.h"

#include <cstdlib>

int main(int argc, char **argv)
{
    // Without a display the program runs on the offscreen platform.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    tabulix::TApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tabulix"));
    QApplication::setOrganizationName(QStringLiteral("Korvane"));
    QApplication::setApplicationVersion(tabulix::ProgramVersionText());
    return tabulix::RunProgram();
}
