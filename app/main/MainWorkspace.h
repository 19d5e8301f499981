#pragma once

// The main window's workspace: the registered databases and repositories
// kept between runs in the settings folder, a workspace of the previous
// version imported, and the example database registered with the
// repository of the templates it holds.

#include <QString>

namespace tabulix {

class TDBConnectionInfoList;
class TwzReportRepositoryList;
class TWZOpenDialog;
class TWZSaveDialog;
struct TMainSettings;

class MainWorkspace {
public:
    // The open and save dialogs share the first folder the workspace keeps.
    MainWorkspace(TDBConnectionInfoList &databases, TwzReportRepositoryList &repositories,
                  const TMainSettings &settings, TWZOpenDialog &openDialog, TWZSaveDialog &saveDialog);

    // The workspace of this version in the settings folder; empty without one.
    QString FileName() const;
    // The previous version's workspace; IsOld for the format before version 6.
    QString PreviousFileName(bool &IsOld) const;
    // Reads this version's workspace or offers to import the previous one,
    // drops repositories whose database is gone and falls back on the
    // examples folder.
    void Load();
    // False when the file is not a workspace or cannot be read (the reason
    // shown, the file kept beside as ".bak").
    bool LoadFile(const QString &FileName, bool IsOld, bool FromDbHistory);
    // Atomic and readable by the user alone; false with the reason shown.
    bool Save(const QString &FileName);
    // The first repository naming a database that is not registered.
    bool RepositoryWithoutDatabase(int &ReposIndex) const;
    // Registers the example database and the repository of the templates it holds.
    void CheckExampleRepository();
    void SetDialogFoldersToExamples();

private:
    TDBConnectionInfoList &m_databases;
    TwzReportRepositoryList &m_repositories;
    const TMainSettings &m_settings;
    TWZOpenDialog &m_openDialog;
    TWZSaveDialog &m_saveDialog;
};

} // namespace tabulix
