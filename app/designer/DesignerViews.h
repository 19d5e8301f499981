#pragma once

// What the designer's collaborators ask of the window that hosts them,
// beside the objects they are handed (the surface, the commands, the tree,
// the main window's services): the views a command brings up to date, and
// the object inspector, whose operations a test may put in place after the
// window is made.

namespace tabulix {

class TInspFrm;
class TInspectorOperations;
class TTreeFrm;
class TWZPrintable;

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

} // namespace tabulix
