#pragma once

// The designer window's client area and its placement: the four toolbar
// docks around the surface, the left panel the report tree and the object
// inspector dock into with its splitter, and the window's bounds, toolbars,
// tool windows and panel zones kept in the settings file between openings.

#include <QPoint>
#include <QRect>

class QMainWindow;
class QString;
class QWidget;

namespace tabulix {

class IDesignerToolWindows;
class TDesignerCommands;
class TDesignerToolWindow;
class TRepDockPanel;
class TwzDock;
class TwzSplitter;

class TDesignerDocking {
public:
    // Makes the client area, its docks and the left panel in the window;
    // the surface is aligned into what they leave. The tree and the
    // inspector are made later and found through the tool windows.
    TDesignerDocking(QMainWindow &Window, TDesignerCommands &Commands, const IDesignerToolWindows &ToolWindows);

    QWidget *ClientArea() const { return m_clientArea; }
    TwzDock *TopDock() const { return m_dock; }
    TwzDock *BottomDock() const { return m_dockBottom; }
    TwzDock *LeftDock() const { return m_dockLeft; }
    TwzDock *RightDock() const { return m_dockRight; }
    TRepDockPanel *LeftDockPanel() const { return m_leftDockPanel; }
    TwzSplitter *VSplitter() const { return m_vSplitter; }

    // A tool window that docks into the left panel and leaves it by its
    // grip; the window calls the steps below as the tool window shows,
    // closes and floats.
    void AddToolWindow(TDesignerToolWindow *ToolWindow);
    // Shows the tool window; docked in an empty panel, it brings the panel.
    void ShowToolWindow(TDesignerToolWindow *ToolWindow);
    // A docked tool window shown brings the panel, the last one closed
    // takes it away.
    void ToolWindowShown(TDesignerToolWindow *ToolWindow);
    void ToolWindowClosed(TDesignerToolWindow *ToolWindow);
    // A tool window closed while docked floats at a global top left.
    void FloatAfterClose(TDesignerToolWindow *ToolWindow, QPoint TopLeft);
    // Floats a tool window out of the panel at a global top left.
    void FloatToolWindow(QWidget *ToolWindow, QPoint TopLeft);

    // The placement as the settings file keeps it, read when the window
    // shows and written when it closes.
    void ReadPlacement(const QString &SettingsFile);
    void WritePlacement(const QString &SettingsFile);
    // The first opening of a run moves a designer stored on another
    // monitor to the main window's; tests start a new run.
    static void ResetOpeningCount();

private:
    // The window's normal bounds, also while maximised.
    QRect NormalBounds() const;
    void ShowDockPanel(QWidget *APanel, bool MakeVisible, QWidget *Client);
    bool LeftDockPanelGetSiteInfo(QWidget *DockClient) const;
    bool LeftDockPanelDockOver(QWidget *Source, QPoint GlobalPos, QRect &DockRect) const;
    void LeftDockPanelDockDrop(QWidget *Source, QPoint GlobalPos);
    void LeftDockPanelUnDock(QWidget *Client);
    // A tool window docked in the left panel is to be shown.
    bool DockedToolWindowShown() const;
    void SetLeftPanelWidth(int width);
    // The width the panel takes when a tool window brings it.
    int DockingWidth() const;

    QMainWindow &m_window;
    TDesignerCommands &m_commands;
    const IDesignerToolWindows &m_toolWindows;
    QWidget *m_clientArea = nullptr;
    TwzDock *m_dock = nullptr;
    TwzDock *m_dockBottom = nullptr;
    TwzDock *m_dockLeft = nullptr;
    TwzDock *m_dockRight = nullptr;
    TRepDockPanel *m_leftDockPanel = nullptr;
    TwzSplitter *m_vSplitter = nullptr;
};

} // namespace tabulix
