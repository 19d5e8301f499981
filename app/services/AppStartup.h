#pragma once

// The program's environment (title, version, folders, start counter,
// language), the settings store, and the application object that keeps
// failures of event handlers inside the event loop.

#include <QApplication>
#include <QString>
#include <QVariant>

namespace tabulix {

struct TAppEnvironment {
    QString Title;
    QString VersionText;  // four dot-separated numbers
    int MajorVersion = 0;
    QString ExamplesFolder;
    QString SettingsFolder;
    int StartCount = 0;
    int LanguageIndex = 0;
};

// Filled by RunEnvironmentStep.
TAppEnvironment &AppEnvironment();

// The program's version as four numbers ("0.1.0" gives "0.1.0.0").
QString ProgramVersionText();
int MajorVersionOf(const QString &versionText);

// The folder of the program's settings of a major version: below the user's
// local application data, else the program's folder; no trailing separator.
QString GetSettingsFolder(int majorVersion);

// Single values of the settings store of this major version (MainSettings.h).
QString ReadRegString(const QString &section, const QString &name, const QString &defaultValue);
int ReadRegInteger(const QString &section, const QString &name, int defaultValue);
bool ReadRegBool(const QString &section, const QString &name, bool defaultValue);
void WriteRegString(const QString &section, const QString &name, const QString &value);
void WriteRegInteger(const QString &section, const QString &name, int value);
void WriteRegBool(const QString &section, const QString &name, bool value);

// Title, version, folders (the settings folder is created), the start
// counter (raised and written back) and the chosen language module.
void RunEnvironmentStep();

// Makes sure the ODBC data source "tabulix" over the examples folder exists;
// every failure is ignored.
void EnsureExampleDataSource(const QString &examplesFolder);

// The program's application object: a failure escaping an event handler is
// shown in the message box instead of ending the program.
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace tabulix
