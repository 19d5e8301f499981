#pragma once

// The report designer window: the designer surface in the middle, the main
// menu, five dockable toolbars (the object palette among them), the status
// bar with its position, column-state, modified and connection panels, and
// the options that the user's settings keep. The main window shows it
// modally on its one report and waits until it closes.

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>

class QActionGroup;
class QDockWidget;
class QTreeWidgetItem;
class QButtonGroup;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;

namespace tabulix {

class TTreeFrm;
class TWZPrintable;
class TWZReport;
class TwzReportDesignerBox;
struct TMainSettings;

class TRepFrm : public QMainWindow {
    Q_OBJECT
public:
    TRepFrm(TWZReport *report, TMainSettings &settings, QWidget *parent = nullptr);
    ~TRepFrm() override;

    // Shows the window modally and returns once it is closed; true when the
    // preview command closed it for the main window's preview.
    bool Execute();

    // A command of the menus and toolbars by its name ("NGridShow").
    QAction *Command(const QString &name) const;
    QToolBar *ToolBar(const QString &name) const;
    QToolButton *PaletteButton(int addType) const;
    QToolButton *UnselectButton() const { return UnselectBtn; }
    QLabel *StatusPanel(int index) const;
    // The hint over a status panel; empty where none is shown.
    QString StatusHint(int panel) const;

    void UpdateCaption();
    void UpdateControls();
    void UpdatePageSize();
    void UpdateColState();
    // The selected object's position in panel 1.
    void UpdateStatusPosition();
    // The edit commands by the report's state: save, undo, redo.
    void UpdateReportState();
    void UnselectBtnClick();

    // Whether the report's dataset is open, and the toggle behind a double
    // click on the connection panel; set by the main window.
    std::function<bool()> DataSetActive;
    std::function<void()> ToggleDataSet;
    // The help topics shown by the window; the desktop's help by default.
    std::function<void(const QString &topic)> ShowHelp;

    // Selection between the surface and the tree: the node of an object
    // (a band or a band's or the page's object), and the object of a node;
    // null for the report, data source, page and bands nodes.
    QTreeWidgetItem *GetNodeFromObject(const TWZPrintable *Obj) const;
    TWZPrintable *GetObjectFromNode(const QTreeWidgetItem *Node) const;
    // Selects the node of the surface's selection.
    void UpdateSelection();
    // Rebuilds the tree and selects the node of the current selection.
    void UpdateTree();

    TwzReportDesignerBox *ReportDesignerBox = nullptr;
    TTreeFrm *TreeFrm = nullptr;
    QDockWidget *TreeDock = nullptr;
    bool Loading = false;
    int AbsIndex = -1;
    int PageW = 0;
    int PageH = 0;
    QString sExpression, sDBText, sLabel, sImage, sDBImage, sShape, sFileText, sFileImage, sFileIcon, sNone, sBand,
        sPage, sCheckBox, sDBCheckBox;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateCommands();
    void CreateMenus();
    void CreateToolBars();
    void CreatePalette();
    void CreateStatusBar();
    void CreateKeys();
    void ApplySettingsToMenus();
    QAction *AddCommand(const char *name, int captionId, const char *caption, const QString &shortcut = {},
                        const QString &glyph = {});
    void HelpKey();
    void CreateTree();
    void TreeClicked(QTreeWidgetItem *node);
    void ToggleFontStyle(const char *button);
    void ShowStatusHint(int panel, QPoint globalPos);
    QPixmap StatusBitmap(int panel) const;

    QPointer<TWZReport> FReport;
    TMainSettings &FSettings;
    QToolButton *UnselectBtn = nullptr;
    QButtonGroup *FPalette = nullptr;
    QList<QLabel *> FStatusPanels;
    bool FPreviewRequested = false;
    bool FClosed = false;
};

} // namespace tabulix
