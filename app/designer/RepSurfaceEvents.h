#pragma once

// The designer window's answers to what the user does on the surface: a
// double click opens the object's own editor or the page's properties, a
// new object shows its main row (and its editor for a label, an
// expression or an image), the end of a move or resize reads the object's
// place back into the inspector, and a click in a page margin shows that
// margin's row.

#include "app/designer/DesignKinds.h"
#include "app/designer/RepProperties.h"

class QWidget;

namespace tabulix {

class IDesignerInspector;
class IDesignerViews;
class TDesignerCommands;
class TwzReportDesignerBox;
class TWZPrintable;

// Which margins a click on the page fell into.
struct TPageMargins {
    bool Left = false;
    bool Right = false;
    bool Top = false;
    bool Bottom = false;
    bool Any() const { return Left || Right || Top || Bottom; }
};

class TDesignerSurfaceEvents {
public:
    TDesignerSurfaceEvents(QWidget &Window, TDesignerCommands &Commands, TwzReportDesignerBox &Surface,
                           IDesignerInspector &Inspector, IDesignerViews &Views);

    // A double click on an object (Obj) or on the page (none).
    void DefaultAction(const TWZPrintable *Obj);
    // An object of a kind was placed and is selected.
    void AfterAddingObject(TDesignKind Kind);
    // A move or resize by mouse or key ended; NeedUpdateSelection after a
    // resize or a key, when the selection may have changed with it.
    void MoveResizeActionEnd(bool NeedUpdateSelection);
    // The page was selected by a click, in the margins given.
    void PageSelected(TPageMargins Margins);

    // The main row of a new object of a kind.
    static TPropertyId MainRowOfNewObject(TDesignKind Kind);
    // The row a double click opens the editor of; None for kinds without.
    static TPropertyId DefaultActionRow(TDesignKind Kind);

private:
    // Makes a row current; false when the inspector does not show it.
    bool MakeRowCurrent(TPropertyId Id);
    void FocusInspector();
    void OpenCurrentRowEditor();

    QWidget &m_window;
    TDesignerCommands &m_commands;
    TwzReportDesignerBox &m_surface;
    IDesignerInspector &m_inspector;
    IDesignerViews &m_views;
    // The editor of a just placed object opens once the press that placed
    // it is released.
    bool m_editorAfterAction = false;
};

} // namespace tabulix
