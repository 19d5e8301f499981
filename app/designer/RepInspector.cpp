/*
 * Reads the property rows of the designer's inspector from the report and writes edited texts
 * back. A property id is turned into a grid row, the row's text comes from the selected objects or
 * from the report's option components, and an edit goes through canonical text into the report.
 * After a step of the report the rows it touched are read again. Texts common to the selection are
 * kept in m_reading, so anything that changes objects has to drop it before rows are read. Most
 * methods do nothing without an inspector window.
 */
#include "app/designer/RepInspector.h"

#include "app/designer/DesignerCommands.h"
#include "app/designer/DesignerViews.h"
#include "app/designer/RepPropertyValues.h"
#include "app/designer/RepTree.h"
#include "app/designer/inspector/Insp.h"
#include "app/designer/wzDesignerTransaction.h"
#include "app/designer/wzReportDesignerBox.h"
#include "app/services/myutils.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzStringGridEx.h"
#include "wzreport/engine/wzBand.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzPropertyCommands.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportOptions.h"

#include <QAction>
#include <QCollator>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace tabulix {

// Null without an owner or an inspector, so callers test the result. A window that is not null
// also proves that Owner is set, which is why some methods use Owner after testing only the
// window.
TInspFrm *TInspectorOperations::Window() const
{
    return Owner ? Owner->InspectorWindow() : nullptr;
}

TWZReport *TInspectorOperations::Report() const
{
    return Owner ? Owner->Surface().Report() : nullptr;
}

// Scans the grid from the top. The index holds only until the rows are rebuilt, for example by
// expanding a group, so look it up again after such a call.
int TInspectorOperations::GetRow(TPropertyId Id) const
{
    TInspFrm *insp = Window();
    if (!insp)
        return -1;
    for (int row = 0; row < insp->Grid->RowCount(); ++row)
        if (insp->RowId(row) == Id)
            return row;
    return -1;
}

// Empty for a negative row and for a row without a property. Object rows take the selection's
// common text; the report, data source and page rows are read with no object.
QString TInspectorOperations::GetPropString(int Row) const
{
    TInspFrm *insp = Window();
    const TPropertyId id = insp && Row >= 0 ? insp->RowId(Row) : TPropertyId::None;
    if (id == TPropertyId::None)
        return {};
    return ShowsObjects() ? SelectionText(id) : Values().GetSelectionPropText(nullptr, id);
}

void TInspectorOperations::ShowRowValues()
{
    TInspFrm *insp = Window();
    if (!insp)
        return;
    // Rows without a property keep their text. For objects, the first row brings the selection's
    // reading up to date and the following rows reuse it.
    for (int row = 0; row < insp->Grid->RowCount(); ++row)
        if (insp->RowId(row) != TPropertyId::None)
            insp->Grid->SetCells(1, row, GetPropString(row));
}

// Also serves as the plain read-back after a successful change, not just after a refused one. A
// row of -1 is ignored, so the result of GetRow can be passed in directly.
void TInspectorOperations::Cancelling(int Row)
{
    TInspFrm *insp = Window();
    if (Row < 0 || !insp || Row >= insp->Grid->RowCount() || insp->RowId(Row) == TPropertyId::None)
        return;
    insp->Grid->SetCells(1, Row, GetPropString(Row));
    // An editor still open on this row would go on showing the old text over the new cell.
    if (insp->Grid->Row() == Row && insp->Grid->EditorMode())
        insp->Grid->SetEditorMode(false);
    insp->Grid->InvalidateRowOf(Row);
}

void TInspectorOperations::ApplyRowValue(int Row, const QString &Value)
{
    TInspFrm *insp = Window();
    if (!insp || Owner->Surface().SelectedObjects().isEmpty() || Row < 0 || Row >= insp->Grid->RowCount())
        return;
    insp->Grid->SetCells(1, Row, Value);
    // The value travels through the cell: ApplyGridValues reads it from column 1 again, so the
    // cell has to be written first.
    ApplyGridValues(Row);
}

void TInspectorOperations::ApplyHiddenRowValue(TPropertyId ChildId, const QString &Value)
{
    TInspFrm *insp = Window();
    if (!insp || Owner->Surface().SelectedObjects().isEmpty())
        return;
    // The child may have no row while its group is collapsed, so it is reached through the group's
    // row. If the group has no row either, nothing is applied.
    const TPropertyId group = PropertyEntry(ChildId).Group;
    const int groupRow = GetRow(group);
    if (groupRow < 0)
        return;
    TExpandableRows &rows = insp->Grid->ExpandableRows();
    const bool collapsed = rows.RowStatus(groupRow) == ersCollapsed;
    if (collapsed)
        rows.ExpandRow(groupRow);
    // Expanding rebuilds the rows: the child is found by its id.
    QCoreApplication::processEvents();
    // If the child still has no row, GetRow gives -1 and ApplyRowValue ignores it.
    ApplyRowValue(GetRow(ChildId), Value);
    if (collapsed) {
        // Applying the value may have rebuilt the rows, so the group is looked up again; its
        // earlier row is only the fallback.
        const int row = GetRow(group);
        rows.CollapseRow(row >= 0 ? row : groupRow);
        QCoreApplication::processEvents();
    }
}

// Brings m_reading up to the current selection. Owner must be set; both callers check it first.
// The reading is kept only if its first object still exists, the selection has only grown since,
// and the report is outside a transaction.
void TInspectorOperations::ReadSelection() const
{
    TwzReportDesignerBox &box = Owner->Surface();
    const TSurfaceSelection &selection = box.Selection();
    TWZReport *report = box.Report();
    // Inside an open transaction objects may have changed with no step
    // told yet: nothing read before holds.
    const bool grew = m_reading.First && selection.onlyGrewSince(m_reading.Changes) && report
                      && !report->UndoRedoManager()->InTransaction();
    // An empty reading has Size 0, so the loop below then starts at the first object. With a kept
    // reading of 1000 objects and one added, it runs for index 1000 alone.
    if (!grew)
        m_reading = {};
    const TPropertyValues values = Values();
    for (qsizetype i = m_reading.Size; i < selection.size(); ++i) {
        TWZPrintable *object = selection.at(i);
        if (!object)
            continue;
        if (!m_reading.First)
            m_reading.First = object;
        // The new object is compared with each common text held so far. A property that differs
        // loses its text for good within this reading, as adding more objects cannot make the
        // values equal again.
        for (auto it = m_reading.Raw.begin(); it != m_reading.Raw.end(); ++it)
            if (it->has_value() && values.GetObjectPropText(object, it.key()) != **it)
                it->reset();
        const TDesignKind kind = DesignKindOf(object);
        if (!m_reading.Kinds.contains(kind))
            m_reading.Kinds.append(kind);
    }
    // Recorded after the loop: the next call measures growth against this count and this size.
    m_reading.Changes = selection.changes();
    m_reading.Size = selection.size();
}

// Empty both when nothing is selected and when the objects differ, so the two cases look the same
// to the caller.
QString TInspectorOperations::SelectionText(TPropertyId Id) const
{
    if (!Owner)
        return {};
    ReadSelection();
    TWZPrintable *first = m_reading.First;
    if (!first)
        return {};
    auto it = m_reading.Raw.find(Id);
    if (it == m_reading.Raw.end()) {
        // A property not read yet is read over the whole selection.
        const TPropertyValues values = Values();
        // Raw texts are compared, not shown ones, and the search stops at the first difference.
        // For widths 10, 10, 12 the third object clears the value.
        std::optional<QString> raw = values.GetObjectPropText(first, Id);
        for (const QPointer<TWZPrintable> &object : Owner->Surface().Selection())
            if (object && values.GetObjectPropText(object, Id) != *raw) {
                raw.reset();
                break;
            }
        // A differing property is stored too, as an entry without a value, so the next request
        // does not scan the selection again.
        it = m_reading.Raw.insert(Id, raw);
    }
    return it->has_value() ? Values().ShownText(*first, Id, **it) : QString();
}

// Each kind is listed once, in the order in which the selection first meets it.
QList<TDesignKind> TInspectorOperations::SelectionKinds() const
{
    if (!Owner)
        return {};
    ReadSelection();
    return m_reading.Kinds;
}

// Takes the row's text from the grid, brings it to canonical form, and applies it to the option
// components or to the selected objects. Exceptions are passed on after the affected rows show the
// report's value again.
void TInspectorOperations::ApplyGridValues(int Row)
{
    TInspFrm *insp = Window();
    TwzReportDesignerBox *box = Owner ? &Owner->Surface() : nullptr;
    TWZReport *report = box ? box->Report() : nullptr;
    if (!insp || !report || Row < 0 || Row >= insp->Grid->RowCount())
        return;
    const TPropertyId id = insp->RowId(Row);
    if (id == TPropertyId::None || (ShowsObjects() && box->SelectType().Kind == TDesignKind::None))
        return;
    const TPropertyEntry &info = PropertyEntry(id);
    const QList<TWZPrintable *> selected = box->SelectedObjects();
    // With several objects an empty cell can simply mean that their values differ. It then counts
    // as a value only for properties flagged for it; with fewer than two objects an empty text
    // counts.
    const bool blankCounts = selected.size() < 2 || info.Flags.testFlag(TPropertyFlag::BlankCounts);
    const TPropertyValues values = Values();
    const bool severalBands = box->SelectType().Kind == TDesignKind::Band && box->BandIndex() < 0;
    const QString cell = insp->Grid->Cells(1, Row);
    const QString text = values.CanonicalText(id, cell, blankCounts, severalBands);
    // The cell shows the text as it was understood. Raw text stays as typed, and so does a cell
    // whose blank text does not count.
    if (info.Value != TPropertyValue::RawText && (!text.isEmpty() || blankCounts) && text != cell)
        insp->Grid->SetCells(1, Row, text);

    if (!ShowsObjects()) {
        try {
            values.ApplyOptionValue(id, text);
        } catch (...) {
            Cancelling(Row);
            throw;
        }
        // A value the option keeps shows as it stands; a changed one reads
        // back with the step.
        Cancelling(Row);
        return;
    }

    box->RedrawArea(darSelection);
    // Taken before the values are applied. Within a transaction that is already open, the colour
    // rows are not read back here.
    const bool ownStep = !report->UndoRedoManager()->InTransaction();
    // A colour reads back as its canonical text; the brush's colour and
    // style go together.
    const auto readBackColours = [&] {
        if (!ownStep)
            return;
        if (info.Value == TPropertyValue::Colour)
            Cancelling(Row);
        if (id == TPropertyId::BrushColor || id == TPropertyId::BrushStyle) {
            Cancelling(GetRow(TPropertyId::BrushColor));
            Cancelling(GetRow(TPropertyId::BrushStyle));
        }
    };
    TPropertyValues::TApplied applied;
    try {
        applied = values.ApplyToObjects(selected, id, text, blankCounts);
    } catch (...) {
        // A refused name shows the object's name again, on the Name row.
        if (id == TPropertyId::Name) {
            // The grid also moves back to the Name row, so that the user stands on the refused
            // entry.
            const int nameRow = GetRow(TPropertyId::Name);
            Cancelling(nameRow);
            insp->Grid->SetRow(nameRow);
        }
        readBackColours();
        throw;
    }
    readBackColours();
    // A size the object keeps by design shows as it stands.
    if (applied.Geometry)
        for (TPropertyId geometry : {TPropertyId::Height, TPropertyId::Left, TPropertyId::Width})
            Cancelling(GetRow(geometry));
}

// Collects the texts of the tree's nodes, sorts them and refills the combo. The tree must already
// be built with its root, page and 13 band nodes, as they are used without a check.
void TInspectorOperations::FillObjectList()
{
    TInspFrm *insp = Window();
    if (!insp)
        return;
    struct Entry {
        QString text;
        TObjectListEntry kind;
        int position;
    };
    QList<Entry> items;
    TTreeFrm *tree = Owner->TreeWindow();
    QTreeWidgetItem *root = tree->Tree()->topLevelItem(0);
    items.append({root->text(0), TObjectListEntry::FixedNode, 0});
    items.append({root->child(0)->text(0), TObjectListEntry::FixedNode, 0});
    items.append({tree->PageNode()->text(0), TObjectListEntry::FixedNode, 0});
    for (int i = 0; i < tree->PageNode()->childCount(); ++i)
        items.append({tree->PageNode()->child(i)->text(0), TObjectListEntry::PageObject, 0});
    // Bands and the objects on them carry the band's position as item data, because the sort below
    // separates them; other entries store 0.
    for (int position = 0; position < 13; ++position) {
        QTreeWidgetItem *band = tree->BandNode(position);
        items.append({band->text(0), TObjectListEntry::Band, position});
        for (int i = 0; i < band->childCount(); ++i)
            items.append({band->child(i)->text(0), TObjectListEntry::BandObject, position});
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Stable, so nodes whose texts compare equal stay in tree order.
    std::stable_sort(items.begin(), items.end(),
                     [&](const Entry &a, const Entry &b) { return collator.compare(a.text, b.text) < 0; });
    TWZCombo *combo = insp->ObjectCombo;
    // Clearing and refilling would otherwise signal index changes as if the user had picked an
    // entry.
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (const Entry &entry : std::as_const(items)) {
        combo->addItem(entry.text);
        combo->setItemData(combo->count() - 1, int(entry.kind), ObjectListEntryRole);
        combo->setItemData(combo->count() - 1, entry.position, ObjectListPositionRole);
    }
}

void TInspectorOperations::UpdateInspector()
{
    TInspFrm *insp = Window();
    if (!insp)
        return;
    // Rows rebuilt for a selection that did not just grow show the objects
    // as they are now, whatever changed them.
    const TSurfaceSelection &selection = Owner->Surface().Selection();
    // The reading survives only if objects were added and none left. Going from 3 objects to 4
    // keeps it; a selection of the same size drops it.
    if (!(selection.size() > m_reading.Size && selection.onlyGrewSince(m_reading.Changes)))
        ForgetSelectionReading();
    // The list and the picture show the current node; several selected
    // objects hide the list (its search is by every node's name).
    if (QTreeWidgetItem *node = Owner->TreeWindow()->Tree()->currentItem()) {
        if (Owner->Surface().SelectedObjects().size() < 2) {
            const QSignalBlocker blocker(insp->ObjectCombo);
            // The entry is found by text, so of two equal names the first is shown; a text not in
            // the list gives -1 and clears the current entry.
            insp->ObjectCombo->setCurrentIndex(insp->ObjectCombo->findText(node->text(0)));
        }
        insp->Image1->setPixmap(node->icon(0).pixmap(16, 16));
    }
    insp->SetGridRows(CurrentNodeKind());
    UpdateFormButton();
    Owner->UpdateFormatControls();
}

// Copies the command's enabled state at the moment of the call, so it has to be called again after
// that state or the current node changes.
void TInspectorOperations::UpdateFormButton()
{
    // The report, data source and page are shown as a form; objects not.
    if (TInspFrm *insp = Window())
        insp->FormBtn->setEnabled(!ShowsObjects()
                                  && Owner->Commands().Command(TCommandId::NReportSettings)->isEnabled());
}

void TInspectorOperations::ReadRowBack(TPropertyId Id)
{
    Cancelling(GetRow(Id));
}

void TInspectorOperations::EndInspectorEdit()
{
    TInspFrm *insp = Window();
    if (insp && insp->Grid->EditorMode())
        CallHandler([insp] { insp->Grid->FlashEditorBuffer(); });
}

void TInspectorOperations::ApplyPropertyValue(TPropertyId Id, const QString &Value)
{
    TWZReport *report = Report();
    if (!report)
        return;
    const int row = GetRow(Id);
    if (row >= 0) {
        ApplyRowValue(row, Value);
        return;
    }
    // Without the row (the inspector shows other rows) only the visibility
    // is applied: every selected object takes it, as one step.
    if (Id != TPropertyId::Visible)
        return;
    const bool visible = YesNoTextToBool(Value);
    const QList<TWZPrintable *> objects = Owner->Surface().SelectedObjects();
    designer::RunUndoStep(*report, [&] {
        // The command inverts the property, so only objects that differ from the wanted state get
        // one. With visible, hidden, visible and the value No, two commands are added and the
        // hidden object is left alone.
        for (TWZPrintable *object : objects)
            if (object->Visible() != visible)
                report->UndoRedoManager()->AddCommand(
                    std::make_shared<TInvertBooleanPropertyCommand>(report, QStringLiteral("Visible"), object));
    });
}

// Built at each call from the current report and number settings, so a change of either is seen at
// once.
TPropertyValues TInspectorOperations::Values() const
{
    static const FormatSettings noSettings;
    return TPropertyValues(Report(), Owner ? Owner->NumberSettings() : noSettings);
}

bool TInspectorOperations::ShowsObjects() const
{
    // Node indexes 0, 1 and 2 are the report, data source and page, as CurrentNodeKind reads them;
    // higher ones are objects.
    return Owner && Owner->CurrentNodeIndex() > 2;
}

TDesignKind TInspectorOperations::CurrentNodeKind() const
{
    switch (Owner ? Owner->CurrentNodeIndex() : -1) {
    case 1: return TDesignKind::DataSource;
    case 2: return TDesignKind::Page;
    default: return ShowsObjects() ? Owner->Surface().SelectType().Kind : TDesignKind::Report;
    }
}

// --- the report's steps ------------------------------------------------------

QList<const QObject *> TInspectorOperations::CurrentNodeComponents() const
{
    TTreeFrm *tree = Owner ? Owner->TreeWindow() : nullptr;
    TWZReport *report = tree ? Owner->Surface().Report() : nullptr;
    QTreeWidgetItem *current = report ? tree->Tree()->currentItem() : nullptr;
    if (!current)
        return {};
    // The report node stands for two components, so a change recorded on either the report or its
    // options reaches its rows.
    if (current == tree->Tree()->topLevelItem(0))
        return {report, report->ReportOptions()};
    if (current == tree->Tree()->topLevelItem(0)->child(0))
        return {report->DataOptions()};
    if (current == tree->PageNode())
        return {report->PageOptions()};
    TWZPrintable *object = Owner->TreeWindow()->GetObjectFromNode(current);
    if (!object)
        return {};
    // Several selected objects share the rows: a change to any of them may
    // change what a row shows.
    QList<const QObject *> objects{object};
    for (TWZPrintable *selected : Owner->Surface().SelectedObjects())
        if (selected != object)
            objects << selected;
    return objects;
}

// The reading is dropped even if no row matches, since a changed object may be selected without
// being the current node's component.
void TInspectorOperations::FollowStep(const TwzReportStep &Step)
{
    // Any object of the selection may have changed.
    ForgetSelectionReading();
    const QList<const QObject *> current = CurrentNodeComponents();
    QList<TPropertyId> rows;
    for (const TwzUndoRedoChange &change : Step.Changes) {
        const QObject *component = change.Component.data();
        if (change.Kind == urcCreateDeleteObject || !component || !current.contains(component))
            continue;
        // One recorded property can affect several rows, and many objects can record the same one.
        // If 50 selected objects change the same property, its rows are still read once.
        for (TPropertyId id : UndoReadBackOf(change.PropertyName).Rows)
            if (!rows.contains(id))
                rows << id;
    }
    for (TPropertyId id : std::as_const(rows))
        ReadRowBack(id);
}

} // namespace tabulix
