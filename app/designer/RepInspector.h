#pragma once

// The designer window's side of the object inspector: the rows of the
// current selection are found by property id, their texts are read from
// the selection (or the report's option components) and an edited text is
// applied back as one undo step, with what follows it on the surface, the
// tree and the toolbars.

#include "app/designer/RepProperties.h"

#include <QList>
#include <QString>
#include <QStringList>

class QTreeWidgetItem;

namespace tabulix {

class TRepFrm;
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
    // The shown text of a row; a negative row fills every row's value.
    QString GetPropString(int Row);
    // Puts the current value back into a row.
    void Cancelling(int Row);
    // Applies a row's text to the selection or the option components.
    void ApplyGridValues(int Row);
    // With objects selected: writes the value into the row and applies it.
    void ApplyRowValue(int Row, const QString &Value);
    // Applies a child row of a group, expanding the group for it when it is
    // collapsed and collapsing it again afterwards.
    void ApplyHiddenRowValue(TPropertyId ChildId, const QString &Value);
    // The selected objects in the report's order, and their kinds.
    void GetSelInfo(QList<TWZPrintable *> *ObjectList, QList<TDesignKind> *KindList) const;
    // The inspector's rows for the current selection.
    void UpdateInspector();
    // "View as form" is offered for the report, data source and page.
    void UpdateFormButton();
    // The inspector's list of the tree's nodes by name.
    void FillObjectList();

    TRepFrm *Owner = nullptr;
};

} // namespace tabulix
