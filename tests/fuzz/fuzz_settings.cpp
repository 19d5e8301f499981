// The settings file (INI), as the program reads it at start: the values
// with their limits and fallbacks, and the window's placement.

#include "tests/fuzz/FuzzSupport.h"

#include "app/services/MainSettings.h"
#include "platform/rtl/Exceptions.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication *app = new QGuiApplication(*argc, *argv);
    (void)app;
    // Placement is checked against monitors of our own.
    tabulix::SetMonitorProvider([] {
        return QList<tabulix::TMonitorInfo>{{QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 740), true},
                                            {QRect(1024, 0, 1280, 1024), QRect(1024, 0, 1280, 1024), false}};
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tabulix;
    if (size < 1 || size > fuzz::kMaxInput)
        return 0;
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("settings-6.ini"));
    const QByteArray bytes = fuzz::bytesOf(data + 1, size - 1);
    fuzz::writeOrRemove(path, &bytes);
    try {
        TRegistryKey key(path);
        TMainSettings settings;
        settings.LeftPaneWidth = 320;
        // The first byte picks the language, whose default character set
        // differs.
        ReadSettingsValues(key, data[0] % 7, settings);
        ReadPlacement(key, QRect(10, 10, 800, 600), settings);
        (void)StyledFont(QFont(settings.CodeEditor.FontName, settings.CodeEditor.FontSize),
                         settings.CodeEditor.KeyStyle);
        (void)EditorPaletteColor(settings.CodeEditor.KeyFGColor, Qt::black);
    } catch (const Exception &) {
    }
    return 0;
}
