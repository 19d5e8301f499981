/*
 * Turns what happens on the design surface into a current row in the inspector and, for some
 * kinds, into opening that row's editor. Two switches choose the row for a kind, MakeRowCurrent
 * looks it up in the grid, and the callers then move the focus or open the editor. While a surface
 * action is still running, the opening is held back in m_editorAfterAction until
 * MoveResizeActionEnd queues it.
 */
#include "app/designer/RepSurfaceEvents.h"

#include "app/designer/DesignerCommands.h"
#include "app/designer/DesignerViews.h"
#include "app/designer/RepInspector.h"
#include "app/designer/inspector/Insp.h"
#include "app/designer/wzReportDesignerBox.h"
#include "wzcommon/controls/wzStringGridEx.h"

#include <QAction>
#include <QMetaObject>

namespace tabulix {

using K = TDesignKind;
using P = TPropertyId;

TDesignerSurfaceEvents::TDesignerSurfaceEvents(QWidget &Window, TDesignerCommands &Commands,
                                               TwzReportDesignerBox &Surface, IDesignerInspector &Inspector,
                                               IDesignerViews &Views)
    : m_window(Window), m_commands(Commands), m_surface(Surface), m_inspector(Inspector), m_views(Views)
{
}

TPropertyId TDesignerSurfaceEvents::MainRowOfNewObject(TDesignKind Kind)
{
    switch (Kind) {
    case K::Label: return P::Text;
    case K::Expression: return P::Expression;
    case K::Image: return P::Picture;
    case K::DBText:
    case K::DBImage:
    case K::DBCheckBox: return P::DatabaseField;
    case K::Shape: return P::Shape;
    case K::CheckBox: return P::Checked;
    case K::FileText:
    case K::FileImage: return P::FileName;
    default: return P::Description;
    }
}

TPropertyId TDesignerSurfaceEvents::DefaultActionRow(TDesignKind Kind)
{
    switch (Kind) {
    case K::Label: return P::Text;
    case K::Expression: return P::Expression;
    case K::Image: return P::Picture;
    default: return P::None;
    }
}

bool TDesignerSurfaceEvents::MakeRowCurrent(TPropertyId Id)
{
    TInspFrm *insp = m_inspector.InspectorWindow();
    // With no inspector window the row is -1, the same as for a property GetRow does not find, so
    // the callers have one failure to test.
    const int row = insp ? m_inspector.InspectorRows().GetRow(Id) : -1;
    if (row < 0)
        return false;
    insp->Grid->SetRow(row);
    return true;
}

void TDesignerSurfaceEvents::FocusInspector()
{
    TInspFrm *insp = m_inspector.InspectorWindow();
    if (!insp || !insp->isVisible())
        return;
    insp->activateWindow();
    insp->Grid->setFocus();
}

void TDesignerSurfaceEvents::OpenCurrentRowEditor()
{
    if (m_inspector.InspectorWindow())
        m_inspector.InspectorWindow()->GridEllipsisClick();
}

void TDesignerSurfaceEvents::DefaultAction(const TWZPrintable *Obj)
{
    const TPropertyId row = DefaultActionRow(m_surface.SelectType().Kind);
    if (m_surface.SelectedObjects().size() == 1 && row != P::None) {
        if (MakeRowCurrent(row)) {
            OpenCurrentRowEditor();
            // The keys go on moving the object once its editor closed.
            m_window.activateWindow();
            m_surface.setFocus();
        }
        // A single selected object of a kind with an editor ends here even when its row was not
        // found, so the page settings do not open in its place.
        return;
    }
    if (!Obj)
        m_commands.Command(TCommandId::NPageSettings)->trigger();
}

void TDesignerSurfaceEvents::AfterAddingObject(TDesignKind Kind)
{
    if (!MakeRowCurrent(MainRowOfNewObject(Kind)))
        return;
    FocusInspector();
    // A new Shape, for example, stops here with its row current and focused, while a Label goes on
    // to its editor.
    if (DefaultActionRow(Kind) == P::None)
        return;
    // The press that placed the object goes on moving it; the editor opens
    // when it is released, so that the surface is not left mid-move.
    if (m_surface.ActionRunning())
        m_editorAfterAction = true;
    else
        QMetaObject::invokeMethod(
            &m_surface, [this] { OpenCurrentRowEditor(); }, Qt::QueuedConnection);
}

void TDesignerSurfaceEvents::MoveResizeActionEnd(bool NeedUpdateSelection)
{
    TInspFrm *insp = m_inspector.InspectorWindow();
    if (insp)
        m_inspector.InspectorRows().Cancelling(insp->Grid->Row());
    // The sizes and places a resize or a key gave follow the report's step;
    // the palette's arrow is down again.
    if (NeedUpdateSelection)
        m_views.UnselectBtnClick();
    if (m_editorAfterAction) {
        // Cleared before the call is queued, so one placement opens one editor. The queued call
        // runs from the event loop after this method has returned, and Qt drops it if the surface
        // is destroyed first.
        m_editorAfterAction = false;
        QMetaObject::invokeMethod(
            &m_surface, [this] { OpenCurrentRowEditor(); }, Qt::QueuedConnection);
    }
}

void TDesignerSurfaceEvents::PageSelected(TPageMargins Margins)
{
    TInspFrm *insp = m_inspector.InspectorWindow();
    if (!insp || !Margins.Any())
        return;
    // Expanding and updating the rows come before the lookup, because MakeRowCurrent searches the
    // rows as they stand at that moment.
    if (!insp->MarginsExpanded) {
        insp->MarginsExpanded = true;
        m_inspector.InspectorRows().UpdateInspector();
    }
    // A click in a corner sets two flags and the order here decides: Top with Left gives
    // TopMargin. Left needs no test, since Any() held above.
    const TPropertyId row = Margins.Top      ? P::TopMargin
                            : Margins.Bottom ? P::BottomMargin
                            : Margins.Right  ? P::RightMargin
                                             : P::LeftMargin;
    MakeRowCurrent(row);
    FocusInspector();
}

} // namespace tabulix
