/*
 * Carries column settings between a live grid and a temporary tree of streamable objects. Writing
 * runs fillColumns, which calls ReadFrom for each column, and then WriteComponent; reading runs
 * ReadComponent and then replaceColumns, which calls WriteTo on newly added columns. Copying
 * between grids joins fillColumns to replaceColumns with no stream between them. Both stream
 * routes call registerColumnClasses first.
 */
#include "wzcommon/controls/wzDBGridColumnsStream.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/ComponentStream.h"
#include "platform/classes/PropertyTable.h"
#include "wzcommon/controls/wzDBGridBase.h"

namespace tabulix {

namespace {

// Three words for the range 0 to 2, to which WriteTo clamps both alignments; columns and titles
// share the list.
const QStringList kAlignmentWords{QStringLiteral("taLeftJustify"), QStringLiteral("taRightJustify"),
                                  QStringLiteral("taCenter")};

// The static local runs the registration on the first call only, so every stream operation can
// call this freely.
void registerColumnClasses()
{
    static const bool done = [] {
        RegisterClass<TwzGridColumnsWrapper>();
        return true;
    }();
    (void)done;
}

} // namespace

// Style is declared as a plain int, so its kind and its words have to be given here for it to be
// treated as a set.
void TwzGridFontProps::DefineProperties(TPropertyTable &table) const
{
    TPersistent::DefineProperties(table);
    table.SetKind("Style", pkSet).SetWords(
        "Style", {QStringLiteral("fsBold"), QStringLiteral("fsItalic"), QStringLiteral("fsUnderline"),
                  QStringLiteral("fsStrikeOut")});
}

TwzGridColumnTitleProps::TwzGridColumnTitleProps(TPersistent *owner)
    : m_owner(owner)
    , m_font(new TwzGridFontProps(this))
{
    // The constructor argument only records the owner; this Qt parent link is what frees the font
    // object along with the title.
    m_font->setParent(this);
}

void TwzGridColumnTitleProps::DefineProperties(TPropertyTable &table) const
{
    TPersistent::DefineProperties(table);
    table.SetKind("Alignment", pkEnumeration).SetWords("Alignment", kAlignmentWords);
}

TwzGridColumnItem::TwzGridColumnItem(TCollection *collection)
    : TCollectionItem(collection)
    , m_font(new TwzGridFontProps(this))
    , m_title(new TwzGridColumnTitleProps(this))
{
    m_font->setParent(this);
    m_title->setParent(this);
}

void TwzGridColumnItem::DefineProperties(TPropertyTable &table) const
{
    TCollectionItem::DefineProperties(table);
    table.SetKind("Alignment", pkEnumeration)
        .SetWords("Alignment", kAlignmentWords)
        .SetKind("ButtonStyle", pkEnumeration)
        .SetWords("ButtonStyle",
                  {QStringLiteral("cbsAuto"), QStringLiteral("cbsEllipsis"), QStringLiteral("cbsNone")});
}

// The getters give the values in effect, so a font or width the column merely takes from its grid
// or field is recorded like one set on it.
void TwzGridColumnItem::ReadFrom(const TColumn &column)
{
    m_alignment = int(column.Alignment());
    m_buttonStyle = int(column.ButtonStyle());
    m_color = column.Color();
    m_dropDownRows = column.DropDownRows();
    m_fieldName = column.FieldName();
    m_font->m_font = column.Font();
    m_pickList = column.PickList();
    m_readOnly = column.ReadOnly();
    m_title->SetAlignment(int(column.Title().Alignment()));
    m_title->SetCaption(column.Title().Caption());
    m_title->SetColor(column.Title().Color());
    m_title->Font()->m_font = column.Title().Font();
    m_visible = column.Visible();
    m_width = column.Width();
}

// Every value is set explicitly, so the column afterwards stops following its grid or field for
// font, colour, alignment and width.
void TwzGridColumnItem::WriteTo(TColumn &column) const
{
    column.SetFieldName(m_fieldName);
    column.SetAlignment(TAlignment(std::clamp(m_alignment, 0, 2)));
    // A stream can hold any int, so it is clamped before the cast: 7 becomes 2, cbsNone, and -1
    // becomes 0, cbsAuto.
    column.SetButtonStyle(TColumnButtonStyle(std::clamp(m_buttonStyle, 0, 2)));
    column.SetColor(m_color);
    // The column raises anything below 1 to 1, so a stored 0 gives one row.
    column.SetDropDownRows(m_dropDownRows);
    column.SetFont(m_font->m_font);
    column.SetPickList(m_pickList);
    column.SetReadOnly(m_readOnly);
    column.Title().SetAlignment(TAlignment(std::clamp(m_title->Alignment(), 0, 2)));
    column.Title().SetCaption(m_title->Caption());
    column.Title().SetColor(m_title->Color());
    column.Title().SetFont(m_title->Font()->m_font);
    column.SetVisible(m_visible);
    column.SetWidth(m_width);
}

// Naming the item class here makes Add create TwzGridColumnItem objects, which the unchecked casts
// in Item and fillColumns rely on.
TwzGridColumns::TwzGridColumns(TPersistent *owner)
    : TCollection(CollectionItemClass<TwzGridColumnItem>(), owner)
{
}

TwzGridColumnsWrapper::TwzGridColumnsWrapper(TComponent *owner)
    : TComponent(owner)
    , m_columns(new TwzGridColumns(this))
{
    m_columns->setParent(this);
}

namespace {

// Appends without clearing, so callers pass a new, empty collection.
void fillColumns(const TDBGrid &grid, TwzGridColumns &columns)
{
    for (int i = 0; i < grid.ColumnCount(); ++i)
        static_cast<TwzGridColumnItem *>(columns.Add())->ReadFrom(*grid.Columns(i));
}

} // namespace

void WriteGridColumns(QIODevice &device, const TDBGrid &grid)
{
    registerColumnClasses();
    TwzGridColumnsWrapper wrapper;
    fillColumns(grid, *wrapper.Columns());
    WriteComponent(device, &wrapper);
}

namespace {

void replaceColumns(const TwzGridColumns &columns, TDBGrid &grid)
{
    // Leaves the default state before emptying, so the collection no longer follows the fields
    // while it is rebuilt.
    grid.KeepColumns();
    while (grid.ColumnCount() > 0)
        grid.RemoveColumn(grid.ColumnCount() - 1);
    // Adding in collection order keeps the column order; an empty collection leaves the grid with
    // no columns.
    for (int i = 0; i < columns.Count(); ++i)
        columns.Item(i)->WriteTo(*grid.AddColumn());
}

} // namespace

void ReadGridColumns(QIODevice &device, TDBGrid &grid)
{
    registerColumnClasses();
    TwzGridColumnsWrapper wrapper;
    ReadComponent(device, &wrapper);
    // The stream read whole: only now are the grid's columns replaced.
    replaceColumns(*wrapper.Columns(), grid);
}

// All values are gathered before the target is touched, so source and target may even be the same
// grid.
void CopyGridColumns(const TDBGrid &source, TDBGrid &target)
{
    TwzGridColumns columns;
    fillColumns(source, columns);
    replaceColumns(columns, target);
}

} // namespace tabulix

// The meta-object code of this file's classes, compiled with it.
#include "moc_wzDBGridColumnsStream.cpp"
