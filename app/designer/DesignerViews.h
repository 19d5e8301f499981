#pragma once

// What the designer's collaborators ask of the window that hosts them,
// beside the objects they are handed (the surface, the commands, the tree,
// the main window's services): the views a command brings up to date, and
// the object inspector, whose operations a test may put in place after the
// window is made.

#include "app/designer/DesignerCommands.h"

class QString;

namespace tabulix {

class TInspFrm;
class TInspectorOperations;
class TTreeFrm;
class TWZPrintable;
class TwzReportDesignerBox;
struct FormatSettings;
struct TDesignerMainServices;

class IDesignerViews {
public:
    virtual ~IDesignerViews() = default;

    // Selects the tree's node of the surface's selection.
    virtual void UpdateSelection() = 0;
    // Rebuilds the tree and selects the node of the current selection.
    virtual void UpdateTree() = 0;
    // The commands' states by the selection and the report.
    virtual void UpdateControls() = 0;
    // The column-state panel.
    virtual void UpdateColState() = 0;
    // The edit commands by the report's state: save, undo, redo.
    virtual void UpdateReportState() = 0;
    // Ends placing a new object: the palette's arrow is down again.
    virtual void UnselectBtnClick() = 0;
    // While a template loads, the views ignore the tree's clicks and the
    // surface's selection changes.
    virtual void SetLoading(bool Value) = 0;
    // The object of the tree's current node; none on the report's own nodes.
    virtual TWZPrintable *CurrentNodeObject() const = 0;
};

class IDesignerInspector {
public:
    virtual ~IDesignerInspector() = default;

    // The inspector's window; none before it is made.
    virtual TInspFrm *InspectorWindow() const = 0;
    // The operations on its rows.
    virtual TInspectorOperations &InspectorRows() const = 0;
};

// The tool windows that dock into the window's left panel; none before
// they are made.
class IDesignerToolWindows {
public:
    virtual ~IDesignerToolWindows() = default;

    virtual TTreeFrm *TreeWindow() const = 0;
    virtual TInspFrm *InspectorWindow() const = 0;
};

// What the object inspector, its window and its rows, uses of the window
// that shows it.
class IDesignerInspectorHost : public IDesignerInspector {
public:
    // The surface and, through it, the report and the selection.
    virtual TwzReportDesignerBox &Surface() const = 0;
    virtual TTreeFrm *TreeWindow() const = 0;
    // The index of the tree's current node among all its nodes: 0 the
    // report, 1 the data source, 2 the page, above for bands and objects.
    virtual int CurrentNodeIndex() const = 0;
    // The rows' numbers are read and written with these.
    virtual const FormatSettings &NumberSettings() const = 0;
    // The window's commands, and one run by the inspector's keys.
    virtual const TDesignerCommands &Commands() const = 0;
    virtual void RunToolWindowCommand(TCommandId Id) = 0;
    // The formatting toolbars follow the rows' node.
    virtual void UpdateFormatControls() = 0;
    // A failed edit's message to the user.
    virtual void ReportError(const QString &Text) = 0;
    // The main window's steps: the data set's state and toggle.
    virtual const TDesignerMainServices &MainServices() const = 0;
};

} // namespace tabulix
