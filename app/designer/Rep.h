#pragma once

// The report designer window: the designer surface in the middle, the main
// menu, five dockable toolbars (the object palette among them), the status
// bar with its position, column-state, modified and connection panels, and
// the options that the user's settings keep. The main window shows it
// modally on its one report and waits until it closes.

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include "app/designer/DesignerCommands.h"
#include "app/designer/DesignerMainServices.h"
#include "app/designer/DesignerViews.h"
#include "app/designer/RepGlyphs.h"
#include "app/designer/RepInspector.h"
#include "app/designer/RepPropertyValues.h"
#include "app/services/ReportGenerator.h"
#include "platform/rtl/FormatSettings.h"
#include "wzreport/engine/wzUndoRedo.h"

#include <functional>
#include <memory>
#include <optional>

class QActionGroup;
class QComboBox;
class QFontComboBox;
class QTreeWidgetItem;
class QButtonGroup;
class QLabel;
class QMenu;
class QShortcut;
class QToolButton;

namespace tabulix {

class TDesignerDocking;
class TDesignerEditCommands;
class TDesignerFormatting;
class TDesignerModalSteps;
class TDesignerSurfaceEvents;
class TDesignerTemplateCommands;
struct TFontBoxes;
class TFindDialog;
class TInspFrm;
class TTreeFrm;
class TwzToolBar;
class TWZPrintable;
class TComponent;
class TWZReport;
class TwzReportDesignerBox;
struct TMainSettings;

class TRepFrm : public QMainWindow, public IDesignerViews, public IDesignerInspectorHost, public IDesignerToolWindows {
    Q_OBJECT
public:
    TRepFrm(TWZReport *report, TMainSettings &settings, QWidget *parent = nullptr);
    ~TRepFrm() override;

    // Shows the window modally and returns once it is closed; true when the
    // preview command closed it for the main window's preview.
    bool Execute();

    // The commands of the menus, toolbars and context menu by id; every
    // one is made with the window, so never null.
    QAction *Command(TCommandId Id) const;
    // Wires the work of a command; a failure of the work is shown.
    void BindCommand(TCommandId Id, const std::function<void()> &Handler);
    // The button of a toolbar's command, the menus and the toolbars.
    QToolButton *ToolButton(TCommandId Id) const;
    QMenu *Menu(TMenuId Id) const;
    TwzToolBar *ToolBar(TToolBarId Id) const;
    const TDesignerCommands &Commands() const override { return *FCommands; }
    // A command the tool windows' keys run, while it can run.
    void RunToolWindowCommand(TCommandId Id) override;
    QToolButton *PaletteButton(TDesignKind Kind) const;
    QToolButton *UnselectButton() const { return UnselectBtn; }
    QLabel *StatusPanel(int index) const;
    // The hint over a status panel; empty where none is shown.
    QString StatusHint(int panel) const;

    void UpdateCaption();
    // The inspector's expanded groups and the window's hint by the
    // program's start counter.
    void ShowStartHints(int StartCount);
    void UpdateControls() override;
    void UpdatePageSize();
    void UpdateColState() override;
    // The selected object's position in panel 1.
    void UpdateStatusPosition();
    // The edit commands by the report's state: save, undo, redo.
    void UpdateReportState() override;
    void UnselectBtnClick() override;

    // The help topics shown by the window; the desktop's help by default.
    std::function<void(const QString &topic)> ShowHelp;
    // The main window's steps the designer calls on.
    TDesignerMainServices Main;
    // The printer list of the page-size update: the default printer's page
    // in pixels of the screen, or none; throws when the list cannot be read.
    std::function<std::optional<QSize>(bool landscape)> PrinterPageSize;
    // The printer layer's answer: its orientation set, the page metrics
    // computed again.
    static std::optional<QSize> DefaultPrinterPageSize(bool landscape);
    // The message box of a failure.
    std::function<void(const QString &text)> ShowError;
    // The settings file that keeps the placement and the layouts.
    QString SettingsFile;

    // The commands on the selection as a whole and the context menu, and
    // those on the report and its template file.
    TDesignerEditCommands &EditCommands() const { return *FEditCommands; }
    TDesignerTemplateCommands &TemplateCommands() const { return *FTemplateCommands; }

    // The client area's docks, the left panel of the tool windows and the
    // window's placement.
    TDesignerDocking &Docking() const { return *FDocking; }

    // The object inspector's window and the operations on its rows.
    TInspFrm *InspFrm = nullptr;
    std::unique_ptr<TInspectorOperations> Inspector;
    TInspFrm *InspectorWindow() const override { return InspFrm; }
    TInspectorOperations &InspectorRows() const override { return *Inspector; }
    // Numbers of the inspector's rows are read and written with these.
    FormatSettings UserFormatSettings;

    // Selection between the surface and the tree: selects the node of the
    // surface's selection.
    void UpdateSelection() override;
    // Rebuilds the tree and selects the node of the current selection.
    void UpdateTree() override;

    // The formatting and arranging commands of the toolbars.
    TDesignerFormatting *Formatting = nullptr;
    // The dialogs and the preview the designer runs, between the main
    // window's deactivation and activation.
    TDesignerModalSteps *ModalSteps = nullptr;

    TwzReportDesignerBox *ReportDesignerBox = nullptr;
    TTreeFrm *TreeFrm = nullptr;
    TTreeFrm *TreeWindow() const override { return TreeFrm; }
    TwzReportDesignerBox &Surface() const override { return *ReportDesignerBox; }
    int CurrentNodeIndex() const override { return AbsIndex; }
    const FormatSettings &NumberSettings() const override { return UserFormatSettings; }
    void UpdateFormatControls() override;
    void ReportError(const QString &Text) override;
    const TDesignerMainServices &MainServices() const override { return Main; }
    bool Loading = false;
    void SetLoading(bool Value) override { Loading = Value; }
    TWZPrintable *CurrentNodeObject() const override;
    int AbsIndex = -1;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void customEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Posted by the window to close itself once it is shown.
    static constexpr int WM_CLOSE_DESIGNER = 5026;

    // The views follow one step of the report.
    void FollowStep(const TwzReportStep &Step);
    void CreateCommands();
    void CreateMenus();
    TFontBoxes CreateToolBars();
    void CreatePalette();
    void CreateStatusBar();
    void CreateKeys();
    void ApplySettingsToMenus();
    void HelpKey();
    void CreateTree();
    void CreateInspector();
    void ShowInspFrm();
    void TreeClicked(QTreeWidgetItem *node);
    void TreeStateClick(QTreeWidgetItem *node);
    void ToolbarChecks(const TwzToolBar *closing = nullptr);
    void DropFiles(const QStringList &files);
    void ShowToolForms();
    void HideToolForms();
    void ShowTreeFrm();
    void ShowStatusHint(int panel, QPoint globalPos);
    // Widens a status panel so that it shows the text whole.
    void FitStatusPanel(int panel, const QString &text);
    QPixmap StatusBitmap(int panel) const;

    QPointer<TWZReport> FReport;
    // Counts the inspector's rebuilds while following the selection.
    quint64 FInspectorUpdates = 0;
    TMainSettings &FSettings;
    TDesignerCommands *FCommands = nullptr;
    QToolButton *UnselectBtn = nullptr;
    QButtonGroup *FPalette = nullptr;
    QList<QLabel *> FStatusPanels;
    bool FClosed = false;
    bool FResizing = false;
    bool FShown = false;
    bool FHidingToolForms = false;
    // The answers to double clicks, placing, moves and margin clicks.
    std::unique_ptr<TDesignerSurfaceEvents> SurfaceEvents;
    std::unique_ptr<TDesignerDocking> FDocking;
    std::unique_ptr<TDesignerTemplateCommands> FTemplateCommands;
    std::unique_ptr<TDesignerEditCommands> FEditCommands;
};

} // namespace tabulix
