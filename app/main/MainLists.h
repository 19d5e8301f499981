#pragma once

// The main window's lists of registered databases and repositories, and the
// export of a text grid that those lists (and other windows) use. The window
// gives it what the lists need of it.

#include "app/dialogs/GridFrm.h"

class QString;
class QWidget;

namespace tabulix {

class MainCommands;
class TwzStringGrid;
class TWZOpenDialog;
class TWZSaveDialog;
struct TMainSettings;

// What the lists need of the window.
class IListsWindow {
public:
    // The registered lists and the window's steps they work with; the
    // lists fill in the grid export and the file dialogs.
    virtual TGridFrmContext ListsContext() = 0;

protected:
    ~IListsWindow() = default;
};

class MainLists {
public:
    struct THost {
        QWidget *Window = nullptr;
        // The shared file dialogs: the export asks with the save dialog and
        // leaves both in the folder it wrote to.
        TWZOpenDialog *OpenDlg = nullptr;
        TWZSaveDialog *SaveDlg = nullptr;
    };
    MainLists(TMainSettings &settings, MainCommands &commands, IListsWindow &window, THost host);

    // What the lists and the connection differences need of the window.
    TGridFrmContext Context();
    // Asks for a file and exports a text grid into it in the format of the
    // chosen extension; the title is the proposed file name and the table
    // title.
    void ExportStringGrid(TwzStringGrid *Grd, const QString &sTitle);

private:
    TMainSettings &m_settings;
    IListsWindow &m_window;
    THost m_host;
};

} // namespace tabulix
