// The data grid's column layout: kept while the dataset is closed and
// applied when it opens with the same fields, columns fitted to their
// contents, hidden and shown, frozen leading columns and the row zoom.

#include "wzcommon/controls/wzDBGrid.h"

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/controls/wzDBGridColumnsStream.h"
#include "wzcommon/foundation/wzTypes.h"

#include <QBuffer>
#include <QFile>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QWheelEvent>

namespace tabulix {

namespace {

// Applied by CapColumnWidths to freshly laid out columns. ApplyColumnDefs sets remembered widths
// past this cap, so a column the user had widened to 600 comes back at 600.
constexpr int kMaxDefaultWidth = 400;
// A memo column below this width is widened to kMemoWidth, not merely up to this limit; from 100
// pixels on it keeps its width.
constexpr int kNarrowMemoWidth = 100;
constexpr int kMemoWidth = 140;
// The layout file's format numbers: the current form carries the end
// offset of its columns; the older one follows them directly.
constexpr qint32 kLayoutFormat = 10;
constexpr qint32 kOldLayoutFormat = 40;

void writeInt32(QIODevice &device, qint32 value)
{
    TBinaryWriter(device).WriteInt32(value);
}

qint32 readInt32(QIODevice &device)
{
    return TBinaryReader(device).ReadInt32();
}

} // namespace

// The two lists are emptied together because CheckApplyColumnDefs compares both counts. An empty
// column list tells it that no layout is remembered.
void TWZDBGrid::ClearColumnDefs()
{
    m_columnDefs.clear();
    m_fieldDefs.clear();
}

// Takes a snapshot for the next opening. The field list serves to recognise the dataset, the
// column list holds what ApplyColumnDefs puts back. Without a data source or dataset both lists
// stay empty, which drops an earlier snapshot too.
void TWZDBGrid::SaveColumnDefs()
{
    ClearColumnDefs();
    TDataSet *ds = DataSet();
    if (!DataSource() || !ds)
        return;
    // The dataset's fields are recorded whether or not a column shows them, so a field added or
    // retyped later is noticed even when the columns themselves look the same.
    for (int i = 0; i < ds->FieldCount(); ++i)
        m_fieldDefs.append({ds->Fields(i)->FieldName(), ds->Fields(i)->DataType()});
    for (int i = 0; i < ColumnCount(); ++i) {
        TColumn *column = Columns(i);
        TwzDbGridColumnDef def;
        def.FieldName = column->FieldName();
        const TField *field = column->Field();
        // A column can stand without a field, for example when its name matches none; it is still
        // remembered, with an unknown type.
        def.FieldType = field ? field->DataType() : ftUnknown;
        def.Title = column->Title().Caption();
        def.Width = column->Width();
        def.Visible = column->Visible();
        def.ReadOnly = column->ReadOnly();
        def.Color = column->Color();
        def.TitleColor = column->Title().Color();
        const TFont font = column->Font();
        const TFont titleFont = column->Title().Font();
        def.TextColor = font.Color;
        def.TitleTextColor = titleFont.Color;
        def.TextFontName = font.Name;
        def.TitleTextFontName = titleFont.Name;
        def.TextFontSize = font.Size();
        def.TitleTextFontSize = titleFont.Size();
        def.TextFontStyle = font.Style;
        def.TitleTextFontStyle = titleFont.Style;
        def.Alignment = column->Alignment();
        def.TitleAlignment = column->Title().Alignment();
        m_columnDefs.append(def);
    }
}

// With the cap at 400, a column of 650 pixels becomes 400. While memo text is shown, a memo column
// of 60 becomes 140 and one of 120 stays. The two cases exclude each other, so a capped column is
// not looked at again.
void TWZDBGrid::CapColumnWidths()
{
    for (int i = 0; i < ColumnCount(); ++i) {
        TColumn *column = Columns(i);
        const TField *field = column->Field();
        if (column->Width() > kMaxDefaultWidth)
            column->SetWidth(kMaxDefaultWidth);
        else if (m_showMemo && field && IsGridMemoType(field->DataType()) && column->Width() < kNarrowMemoWidth)
            column->SetWidth(kMemoWidth);
    }
}

// Decides what becomes of the remembered layout once the dataset has opened. It is applied when
// the column count and the field count are unchanged and each remembered field is found with its
// old type. With nothing remembered the widths are capped and the columns left alone; otherwise
// the default columns are rebuilt. Example: 5 columns over 7 fields were saved, and the dataset
// reopens with 5 columns over 8 fields: rebuild.
void TWZDBGrid::CheckApplyColumnDefs()
{
    TDataSet *ds = DataSet();
    const int n = int(m_columnDefs.size());
    const int c = ColumnCount();
    const int f = ds ? ds->FieldCount() : 0;
    const int s = int(m_fieldDefs.size());
    // Default columns come first, as the cap works on their widths. The remembered layout is then
    // dropped, so that it cannot be applied to a later opening.
    auto rebuild = [&] {
        RebuildDefaultColumns();
        CapColumnWidths();
        ClearColumnDefs();
    };
    if (n > 0 && f != s && n == c) {
        rebuild();
    } else if (n == 0) {
        CapColumnWidths();
    } else if (n == c) {
        // The field counts are equal on reaching this branch, so looking up the remembered names
        // is enough to notice a replaced field. The order of the fields plays no part.
        bool same = ds != nullptr;
        for (const TwzFieldDef &def : std::as_const(m_fieldDefs)) {
            const TField *field = ds ? ds->FindField(def.FieldName) : nullptr;
            if (!field || field->DataType() != def.FieldType) {
                same = false;
                break;
            }
        }
        if (same)
            ApplyColumnDefs();
        else
            rebuild();
    } else {
        rebuild();
    }
}

// Puts column i in place and then sets its properties, from left to right, so the positions before
// i are already final. Example: definitions C, A, B over columns A, B, C move column 2 to position
// 0, which gives C, A, B, and the remaining two are found where they belong.
void TWZDBGrid::ApplyColumnDefs()
{
    // A copy, since the next line empties the list that the loop walks through.
    const TwzDbGridColumnDefs defs = m_columnDefs;
    ClearColumnDefs();
    for (int i = 0; i < defs.size() && i < ColumnCount(); ++i) {
        const TwzDbGridColumnDef &def = defs[i];
        int from = -1;
        for (int k = 0; k < ColumnCount(); ++k)
            if (Columns(k)->FieldName().compare(def.FieldName, Qt::CaseInsensitive) == 0) {
                from = k;
                break;
            }
        // A definition without a matching column is skipped. Later definitions still go to their
        // own positions, and the column now standing at i keeps its properties.
        if (from < 0)
            continue;
        MoveColumnTo(from, i);
        // Fetched again by its new position, because after the move the index in from may belong
        // to another column.
        TColumn *column = Columns(i);
        column->Title().SetCaption(def.Title);
        column->SetWidth(def.Width);
        column->SetVisible(def.Visible);
        column->SetReadOnly(def.ReadOnly);
        column->SetColor(def.Color);
        column->Title().SetColor(def.TitleColor);
        // The font is changed in a local copy and handed back whole, so name, size, style and
        // colour reach the column in one step.
        TFont font = column->Font();
        font.Name = def.TextFontName;
        font.setSize(def.TextFontSize);
        font.Style = def.TextFontStyle;
        font.Color = def.TextColor;
        column->SetFont(font);
        TFont titleFont = column->Title().Font();
        titleFont.Name = def.TitleTextFontName;
        titleFont.setSize(def.TitleTextFontSize);
        titleFont.Style = def.TitleTextFontStyle;
        titleFont.Color = def.TitleTextColor;
        column->Title().SetFont(titleFont);
        column->SetAlignment(def.Alignment);
        column->Title().SetAlignment(def.TitleAlignment);
    }
}

// Freezes the leading columns and leaves at least two free to scroll. In a grid of 5 columns a
// request for 4 or more gives 3, and a negative one gives 0. With fewer than two columns the call
// has no effect and the earlier count stays.
void TWZDBGrid::SetFixedColumns(int value)
{
    if (value == m_fixedColumns)
        return;
    value = std::max(0, value);
    const int count = ColumnCount();
    if (count < 2)
        return;
    if (value >= count - 1)
        value = count - 2;
    m_fixedColumns = value;
    // An open editor is closed before the frozen boundary moves. Releasing the frozen columns
    // leaves it open.
    if (value > 0 && EditorMode())
        HideEditor();
    // m_fixedColumns counts data columns, while the base grid counts the indicator column as well:
    // with an indicator offset of 1, two frozen columns make three fixed ones.
    SetFixedCols(IndicatorOffset() + value);
}

// Writes the format number, the end offset of the columns, the columns, then the frozen count and
// the selected index. LoadColumns depends on this order.
void TWZDBGrid::SaveColumns(const QString &fileName)
{
    writeFileAtomically(fileName, [&](QIODevice &device) {
        // The layout is put together in memory because the end offset is known only after the
        // columns are written. If they take 500 bytes, the offset becomes 508 and the whole layout
        // 516 bytes.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        writeInt32(buffer, kLayoutFormat);
        writeInt32(buffer, 4); // the end of the columns, written back below
        WriteGridColumns(buffer, *this);
        const qint64 end = buffer.pos();
        // The offset's place is right behind the 4 bytes of the format number.
        buffer.seek(4);
        writeInt32(buffer, qint32(end));
        // Back behind the columns; from the current position the two counts would overwrite their
        // beginning.
        buffer.seek(end);
        writeInt32(buffer, m_fixedColumns);
        writeInt32(buffer, SelectedIndex());
        if (device.write(buffer.data()) != buffer.data().size())
            throw EWriteError(QStringLiteral("Stream write error"));
    });
}

// Replaces the columns from a stream, drops those the dataset has no field for, then restores the
// frozen count, the selection and the row. In the current form a failure inside the columns is
// held back until the rest is restored; in the older form, which has no offset to continue from,
// it ends the load at once.
void TWZDBGrid::LoadColumns(QIODevice &stream)
{
    // Noted before the columns are replaced and set again at the end.
    const int row = Row();
    const qint32 format = readInt32(stream);
    // Stays at -1 for the older form, which makes the code below read the columns straight from
    // the stream.
    qint64 end = -1;
    if (format != kOldLayoutFormat) {
        // The smallest end is 8, just past the two leading numbers, and the largest leaves 8 bytes
        // for the two counts: a stream of 516 bytes accepts 8 to 508.
        end = readInt32(stream);
        // A damaged end offset would read the counts from anywhere: the
        // grid keeps its columns.
        if (end < 8 || end + 8 > stream.size())
            throw EReadError(QStringLiteral("The column layout is damaged: its columns end at %1, outside "
                                            "the file of %2 bytes")
                                 .arg(end)
                                 .arg(stream.size()));
    }
    // Nothing stays frozen while the columns change. The stored count is set later, when the final
    // number of columns is known, since its limit depends on that number.
    SetFixedColumns(0);
    QString kept;
    if (end < 0) {
        ReadGridColumns(stream, *this);
    } else {
        // The columns are read from a buffer of their own, so a damaged section cannot run on into
        // the counts behind it.
        const QByteArray columns = stream.read(end - stream.pos());
        QBuffer buffer;
        buffer.setData(columns);
        buffer.open(QIODevice::ReadOnly);
        try {
            ReadGridColumns(buffer, *this);
        } catch (const Exception &e) {
            // The message is kept instead of thrown here, because the counts behind the columns
            // can still be read.
            kept = e.message();
        }
        // The end offset decides where the counts begin, however far the column reader got.
        stream.seek(end);
    }
    TDataSet *ds = DataSet();
    // Runs backwards, so that removing a column does not shift those still to be checked.
    for (int i = ColumnCount() - 1; i >= 0; --i) {
        // Stops when a single column without a field name is all that is left; lacking a field, it
        // would otherwise be removed too.
        if (ColumnCount() == 1 && Columns(0)->FieldName().isEmpty())
            break;
        const TColumn *column = Columns(i);
        // Columns are matched against an open dataset. With an inactive link no match is possible,
        // so the columns reached here are removed.
        if (!ds || !DataLink().Active() || !ds->FindField(column->FieldName()))
            RemoveColumn(i);
    }
    const qint32 fixed = readInt32(stream);
    // Limited as in SetFixedColumns: a stored 5 becomes 4 when 6 columns are left.
    if (fixed > 0 && ColumnCount() >= 2)
        SetFixedColumns(fixed >= ColumnCount() - 1 ? ColumnCount() - 2 : fixed);
    const qint32 selected = readInt32(stream);
    // A stored index of 9 selects the last of 6 columns, index 5, and a negative one selects the
    // first.
    if (ColumnCount() > 0)
        SetSelectedIndex(selected >= ColumnCount() ? ColumnCount() - 1 : std::max(0, selected));
    // The old row is set again if it is still a data row, that is, below the titles and within the
    // row count.
    if (row >= TitleOffset() && row < RowCount())
        SetRow(row);
    // Thrown last, so the caller learns of the damaged columns while the grid already has its
    // counts, selection and row back.
    if (!kept.isEmpty())
        throw EReadError(kept);
}

// QFile closes itself on leaving the method, also when loading throws.
void TWZDBGrid::LoadColumns(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    LoadColumns(file);
}

// Takes over the columns and the frozen count of another grid but keeps this grid's own row and
// selected column. With an open dataset the remembered definitions are first renewed, from the
// columns as they stand before the copy.
void TWZDBGrid::AssignColumns(const TWZDBGrid &source)
{
    TDataSet *ds = DataSet();
    if (ds && DataLink().Active())
        SaveColumnDefs();
    const int row = Row();
    const int selected = SelectedIndex();
    CopyGridColumns(source, *this);
    SetFixedColumns(source.FixedColumns());
    if (row >= TitleOffset() && row < RowCount())
        SetRow(row);
    // The source may have fewer columns: a selection at index 7 moves to 3 when four columns were
    // copied.
    if (selected >= 0)
        SetSelectedIndex(std::min(selected, ColumnCount() - 1));
}

// Takes over columns, appearance and options. The method itself copies neither the data source nor
// the event handlers.
void TWZDBGrid::Assign(const TWZDBGrid &source)
{
    CopyGridColumns(source, *this);
    SetColor(source.Color());
    SetFixedColor(source.FixedColor());
    SetDBOptions(source.DBOptions());
    SetReadOnly(source.ReadOnly());
    SetFont(source.Font());
    SetTitleFont(source.TitleFont());
    // The rest as they stand, without repainting for each.
    m_caption = source.m_caption;
    m_showCaption = source.m_showCaption;
    m_logoText = source.m_logoText;
    m_showLogo = source.m_showLogo;
    m_fixedColumns = source.m_fixedColumns;
    m_showMemo = source.m_showMemo;
    m_showBytes = source.m_showBytes;
    m_canHideColumns = source.m_canHideColumns;
    m_flat = source.m_flat;
    m_columnHints = source.m_columnHints;
    m_dataHints = source.m_dataHints;
    m_drawBool = source.m_drawBool;
    m_drawGraphic = source.m_drawGraphic;
    m_autoDetectBlobs = source.m_autoDetectBlobs;
    m_trimTrailingSpaces = source.m_trimTrailingSpaces;
    m_sortMarkerColor = source.m_sortMarkerColor;
    m_autoSort = source.m_autoSort;
    m_intelliPan = source.m_intelliPan;
    m_intelliZoom = source.m_intelliZoom;
    m_selfSizingAndMoving = source.m_selfSizingAndMoving;
    m_enableCornerButton = source.m_enableCornerButton;
    m_cornerButtonStyle = source.m_cornerButtonStyle;
    m_cornerButtonHint = source.m_cornerButtonHint;
    m_alternateColor = source.m_alternateColor;
    m_rowHeightFactor = source.m_rowHeightFactor;
    m_extraOptions = source.m_extraOptions;
}

// Shift with the left or right arrow narrows or widens the selected column by one pixel. The
// result tells whether the key was used, and that is so even when the width is already at its
// limit or no column is selected.
bool TWZDBGrid::LayoutKey(QKeyEvent *event)
{
    // Qt marks keys of the numeric pad with a modifier of their own; without removing it, the
    // exact comparison with Shift would fail for those arrows.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ShiftModifier && !(DBOptions() & dgRowSelect) && !EditorMode() &&
        (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        if (TColumn *column = SelectedColumn()) {
            const int width = column->Width();
            // Narrowing stops at 2 pixels. Widening stops 2 pixels short of the viewport: at 600
            // pixels the last step goes from 597 to 598.
            if (event->key() == Qt::Key_Left && width >= 3)
                column->SetWidth(width - 1);
            else if (event->key() == Qt::Key_Right && width < viewport()->width() - 2)
                column->SetWidth(width + 1);
        }
        return true;
    }
    return false;
}

// One step changes the row height factor by one. Above zero the factor also makes memo and byte
// values count as text in AutosizeColumns and CellCopyText, even with their own options off.
void TWZDBGrid::Zoom(bool increase)
{
    SetRowHeightFactor(m_rowHeightFactor + (increase ? 1 : -1));
}

// Fits one column, or with a null pointer the whole grid, to its contents. The captions are
// measured first, then the values of the records, and the widths are set last. The walk runs
// through the whole dataset and not just the rows in view, so its cost grows with the record
// count.
void TWZDBGrid::AutosizeColumns(TColumn *column)
{
    bool enable = true;
    // The handler can refuse by clearing enable; it receives a null column when the whole grid is
    // to be fitted.
    if (OnAutosizeColumn)
        OnAutosizeColumn(this, column, enable);
    if (!enable)
        return;
    const int first = column ? column->Index() : 0;
    const int last = column ? column->Index() : ColumnCount() - 1;
    if (first < 0)
        return;
    // Holds one width for each measured column, counted from first: column i is found at i -
    // first. Without titles it starts at 0.
    QList<int> widest;
    for (int i = first; i <= last; ++i) {
        TColumn *col = Columns(i);
        int width = 0;
        if (DBOptions() & dgTitles) {
            width = QFontMetrics(col->Title().Font().toQFont(96)).horizontalAdvance(col->Title().Caption());
            int position = 0, length = 0;
            bool descending = false;
            // A column the data is sorted by gets 12 pixels more than its caption needs.
            if ((DBOptions() & dgTitleClick) && m_autoSort && col->Field() &&
                IsFieldSorted(col->FieldName(), position, length, descending))
                width += 12;
        }
        widest << width;
    }
    TDataSet *ds = DataSet();
    // With a closed or empty dataset the captions alone decide the widths.
    if (ds && DataLink().Active() && !ds->IsEmpty()) {
        ds->DisableControls();
        SaveBookmark();
        // The position is restored before the controls are enabled again, so that they resume on
        // the record where they stopped.
        auto restore = [&] {
            RestoreBookmark();
            ds->EnableControls();
        };
        try {
            // The metrics are built once per column, not again for each record.
            QList<QFontMetrics> metrics;
            for (int i = first; i <= last; ++i)
                metrics << QFontMetrics(Columns(i)->Font().toQFont(96));
            for (ds->First(); !ds->Eof(); ds->Next()) {
                for (int i = first; i <= last; ++i) {
                    TField *field = Columns(i)->Field();
                    if (!field)
                        continue;
                    QString text;
                    try {
                        const TFieldType type = field->DataType();
                        if (IsGridMemoType(type) && (m_rowHeightFactor > 0 || m_showMemo))
                            text = field->AsString();
                        else if (type == ftBytes && (m_rowHeightFactor > 0 || m_showBytes))
                            text = BytesToHexLiteral(field->AsBytes());
                        else
                            text = field->DisplayText();
                    } catch (const std::exception &) {
                        // Ignored: a value that cannot be read is measured as the "???" its cell shows.
                        text = QStringLiteral("???");
                    }
                    int &w = widest[i - first];
                    w = std::max(w, metrics[i - first].horizontalAdvance(text));
                }
            }
        } catch (...) {
            // An error leaves the dataset back in place and the widths as they were, since these
            // are set only after the walk.
            restore();
            throw;
        }
        restore();
    }
    // In a viewport of 800 pixels a column gets at most 781. Text 120 pixels wide gives a column
    // of 126.
    const int limit = viewport()->width() - 19;
    for (int i = first; i <= last; ++i) {
        TColumn *col = Columns(i);
        // A hidden column keeps its width, although it was measured with the others.
        if (col->Visible() && col->Showing())
            col->SetWidth(std::min(limit, widest[i - first] + 6));
    }
}

// Does nothing while hiding is off or an editor is open, when fewer than two columns are visible,
// or for a frozen or already hidden column. The check on the visible count keeps the last column
// from disappearing.
void TWZDBGrid::HideColumn(int aCol)
{
    if (!m_canHideColumns || EditorMode() || GetVisibleColCount() < 2)
        return;
    if (aCol < m_fixedColumns)
        return;
    TColumn *column = Columns(aCol);
    if (!column || !column->Visible())
        return;
    const int selected = SelectedIndex();
    column->SetVisible(false);
    // The selection must not stay on a hidden column. The search goes right from the selected one,
    // then left: with columns 0 to 4 and the last one selected and hidden, 3 is selected. A
    // selected column that still shows is found first and stays.
    int target = -1;
    for (int i = std::max(0, selected); i < ColumnCount() && target < 0; ++i)
        if (Columns(i)->Showing())
            target = i;
    for (int i = std::min(selected, ColumnCount() - 1); i >= 0 && target < 0; --i)
        if (Columns(i)->Showing())
            target = i;
    if (target >= 0)
        SetSelectedIndex(target);
}

// Names are appended to what the list already holds. They come from two places: columns switched
// to invisible, then fields that have no column.
void TWZDBGrid::GetHiddenColumns(QStringList &fields)
{
    for (int i = 0; i < ColumnCount(); ++i)
        if (!Columns(i)->Visible())
            fields << Columns(i)->FieldName();
    TDataSet *ds = DataSet();
    if (!ds)
        return;
    ds->FieldDefsUpdate();
    const TFieldDefs &defs = ds->FieldDefs();
    // With at least as many columns as field definitions the search for fields without a column is
    // skipped.
    if (ColumnCount() >= defs.Count())
        return;
    for (int d = 0; d < defs.Count(); ++d) {
        const QString name = defs[d].Name;
        bool bound = false;
        for (int i = 0; i < ColumnCount() && !bound; ++i)
            bound = Columns(i)->FieldName().compare(name, Qt::CaseInsensitive) == 0;
        if (!bound)
            fields << name;
    }
}

// An existing column is made visible and selected where it stands. For a field without a column a
// new one is added and selected.
void TWZDBGrid::ShowColumn(const QString &fieldName)
{
    for (int i = 0; i < ColumnCount(); ++i) {
        TColumn *column = Columns(i);
        if (column->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0) {
            column->SetVisible(true);
            SetSelectedIndex(i);
            return;
        }
    }
    if (ColumnCount() > 0)
        KeepColumns();
    TColumn *column = AddColumn();
    column->SetFieldName(fieldName);
    SetSelectedIndex(column->Index());
}

void TWZDBGrid::ShowHiddenColumns()
{
    // The names are collected before the first change, because ShowColumn alters the columns they
    // are gathered from. The last one shown ends up selected.
    QStringList fields;
    GetHiddenColumns(fields);
    for (const QString &name : std::as_const(fields))
        ShowColumn(name);
}

} // namespace tabulix
