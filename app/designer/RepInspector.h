#pragma once

// The designer window's side of the object inspector: the rows of the
// current selection are found by property id, their texts are read from
// the selection (or the report's option components) and an edited text is
// applied back as one undo step. The rows follow the report's steps.

#include "app/designer/RepProperties.h"
#include "app/designer/RepPropertyValues.h"
#include "wzreport/engine/wzUndoRedo.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class QObject;
class QTreeWidgetItem;

namespace tabulix {

class IDesignerInspectorHost;
class TWZReport;
class TInspFrm;
class TWZPrintable;

class TInspectorOperations {
public:
    virtual ~TInspectorOperations() = default;

    // The calls the designer's commands make by property id: reading a
    // row back from the report (when the inspector shows it), applying a
    // value through the row as an undoable change, and committing an open
    // editor. A row the inspector does not show reads back nothing; the
    // visibility row is applied also then, as the tree's state pictures
    // use it.
    virtual void ReadRowBack(TPropertyId Id);
    virtual void ApplyPropertyValue(TPropertyId Id, const QString &Value);
    virtual void EndInspectorEdit();

    // The row of a property; -1 when the inspector does not show it.
    int GetRow(TPropertyId Id) const;
    // The text a row shows of the report.
    QString GetPropString(int Row) const;
    // Every row shows its value of the report.
    void ShowRowValues();
    // Puts the current value back into a row.
    void Cancelling(int Row);
    // Applies a row's text to the selection or the option components.
    void ApplyGridValues(int Row);
    // With objects selected: writes the value into the row and applies it.
    void ApplyRowValue(int Row, const QString &Value);
    // Applies a child row of a group, expanding the group for it when it is
    // collapsed and collapsing it again afterwards.
    void ApplyHiddenRowValue(TPropertyId ChildId, const QString &Value);
    // The text a property shows over the surface's selected objects: their
    // common value, nothing where they differ. And the kinds of the
    // selected objects. Both are read over the whole selection once; while
    // the selection then only grows and the report takes no step, only the
    // objects added are read, so that a click adding an object to thousands
    // costs no more than the first.
    QString SelectionText(TPropertyId Id) const;
    QList<TDesignKind> SelectionKinds() const;
    // The objects may have changed: the next text is read over them anew.
    void ForgetSelectionReading() { m_reading = {}; }
    // The inspector's rows for the current selection.
    void UpdateInspector();
    // "View as form" is offered for the report, data source and page.
    void UpdateFormButton();
    // The inspector's list of the tree's nodes by name.
    void FillObjectList();

    // The values of the report's properties, read and applied by the table.
    TPropertyValues Values() const;
    // The inspector shows objects, not the report, data source or page.
    bool ShowsObjects() const;
    // The kind the rows are for: the report, data source or page node, or
    // the kind of the surface's selection.
    TDesignKind CurrentNodeKind() const;

    // The objects the rows stand for: the tree's current node's, and the
    // surface's other selected objects beside an object node.
    QList<const QObject *> CurrentNodeComponents() const;
    // A step of the report, however it was made: the rows it changed on
    // the current node read back, once each.
    void FollowStep(const TwzReportStep &Step);

    // The window that shows the inspector.
    IDesignerInspectorHost *Owner = nullptr;

private:
    // The inspector's window and the report; none without a window.
    TInspFrm *Window() const;
    TWZReport *Report() const;

    // What the selection's texts and kinds were read over: the selection's
    // count of changes and size then, and its first object.
    struct TSelectionReading {
        quint64 Changes = 0;
        qsizetype Size = 0;
        QPointer<TWZPrintable> First;
        // The common raw text of each property read, none where they differ.
        QHash<TPropertyId, std::optional<QString>> Raw;
        QList<TDesignKind> Kinds;
    };
    // Brings the reading up to the selection: the objects added since, or
    // the whole selection anew.
    void ReadSelection() const;
    mutable TSelectionReading m_reading;
};

} // namespace tabulix
