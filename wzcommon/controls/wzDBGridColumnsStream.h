/*
 * These classes hold a snapshot of column settings that is independent of any grid once filled.
 * The declared properties are what a stream carries, with enumerations and sets kept as ints whose
 * words DefineProperties supplies. Setters store what they are given unchecked, and ranges are
 * enforced only when WriteTo applies an item to a column. Nested fonts, titles and the collection
 * have no setter: the enclosing object creates them in its constructor, and reading fills them in
 * place.
 */
#pragma once

// The data grid's columns as streamable objects: a wrapper component whose
// one property holds the column collection, each column with its title and
// fonts, written and read as a binary component stream.

#include "platform/classes/Collection.h"
#include "platform/classes/Component.h"
#include "platform/graphics/Font.h"

#include <QStringList>

class QIODevice;

namespace tabulix {

class TDBGrid;
class TColumn;

// A view of one TFont: the four properties read and write parts of m_font directly, so no second
// copy has to be kept in step.
class TwzGridFontProps : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Size READ Size WRITE SetSize)
    Q_PROPERTY(int Style READ Style WRITE SetStyle)
public:
    explicit TwzGridFontProps(TPersistent *owner = nullptr) : m_owner(owner) {}
    void DefineProperties(TPropertyTable &table) const override;
    TPersistent *GetOwner() const override { return m_owner; }

    int Color() const { return m_font.Color; }
    void SetColor(int value) { m_font.Color = value; }
    QString Name() const { return m_font.Name; }
    void SetName(const QString &value) { m_font.Name = value; }
    int Size() const { return m_font.Size(); }
    void SetSize(int value) { m_font.setSize(value); }
    int Style() const { return int(m_font.Style.toInt()); }
    // Replaces the whole set of flags rather than adding to it: 3 leaves exactly the two lowest
    // bits set.
    void SetStyle(int value) { m_font.Style = TFontStyles::fromInt(unsigned(value)); }

    // Public so that ReadFrom and WriteTo can move the font in one assignment. A grid-to-grid copy
    // therefore keeps the entire TFont, while a stream carries just the four properties above.
    TFont m_font;

private:
    // Only the answer for GetOwner; it does not control lifetime, which depends on the Qt parent
    // set by the enclosing object.
    TPersistent *m_owner;
};

// The title part of a column item. Its alignment is a raw int that may be out of range until
// WriteTo clamps it.
class TwzGridColumnTitleProps : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(int Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(tabulix::TwzGridFontProps *Font READ Font)
public:
    explicit TwzGridColumnTitleProps(TPersistent *owner = nullptr);
    void DefineProperties(TPropertyTable &table) const override;
    TPersistent *GetOwner() const override { return m_owner; }

    int Alignment() const { return m_alignment; }
    void SetAlignment(int value) { m_alignment = value; }
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &value) { m_caption = value; }
    int Color() const { return m_color; }
    void SetColor(int value) { m_color = value; }
    TwzGridFontProps *Font() const { return m_font; }

private:
    TPersistent *m_owner;
    int m_alignment = 0;
    QString m_caption;
    int m_color = 0;
    // Created in the constructor and never replaced, so Font always returns an object; the Qt
    // parent link frees it.
    TwzGridFontProps *m_font;
};

// One column with the properties a layout keeps.
class TwzGridColumnItem : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(int Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(int ButtonStyle READ ButtonStyle WRITE SetButtonStyle)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(int DropDownRows READ DropDownRows WRITE SetDropDownRows)
    Q_PROPERTY(QString FieldName READ FieldName WRITE SetFieldName)
    Q_PROPERTY(tabulix::TwzGridFontProps *Font READ Font)
    Q_PROPERTY(QStringList PickList READ PickList WRITE SetPickList)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(tabulix::TwzGridColumnTitleProps *Title READ Title)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
public:
    // Builds the font and title objects at once, so ReadFrom, WriteTo and the stream reader can
    // use them without a null check.
    explicit TwzGridColumnItem(TCollection *collection = nullptr);
    void DefineProperties(TPropertyTable &table) const override;

    int Alignment() const { return m_alignment; }
    void SetAlignment(int value) { m_alignment = value; }
    int ButtonStyle() const { return m_buttonStyle; }
    void SetButtonStyle(int value) { m_buttonStyle = value; }
    int Color() const { return m_color; }
    void SetColor(int value) { m_color = value; }
    int DropDownRows() const { return m_dropDownRows; }
    void SetDropDownRows(int value) { m_dropDownRows = value; }
    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &value) { m_fieldName = value; }
    TwzGridFontProps *Font() const { return m_font; }
    QStringList PickList() const { return m_pickList; }
    void SetPickList(const QStringList &value) { m_pickList = value; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value) { m_readOnly = value; }
    TwzGridColumnTitleProps *Title() const { return m_title; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool value) { m_visible = value; }
    int Width() const { return m_width; }
    void SetWidth(int value) { m_width = value; }

    // From a grid column, and onto one.
    void ReadFrom(const TColumn &column);
    void WriteTo(TColumn &column) const;

private:
    // The values a new item has before ReadFrom or a stream sets them. Several match a new
    // TColumn: button style 0 is cbsAuto, the drop-down shows 7 rows, and the column is visible
    // and not read-only.
    int m_alignment = 0;
    int m_buttonStyle = 0;
    int m_color = 0;
    int m_dropDownRows = 7;
    QString m_fieldName;
    // Both this and m_title are children of the item and go with it; callers of the getters must
    // not delete them.
    TwzGridFontProps *m_font;
    QStringList m_pickList;
    bool m_readOnly = false;
    TwzGridColumnTitleProps *m_title;
    bool m_visible = true;
    int m_width = 64;
};

// A typed collection whose order is the column order in the grid, since filling and applying both
// run from index 0 upwards.
class TwzGridColumns : public TCollection {
    Q_OBJECT
public:
    explicit TwzGridColumns(TPersistent *owner = nullptr);
    // The cast is unchecked and holds because the constructor fixes the item class; a collection
    // built with another class would break it.
    TwzGridColumnItem *Item(int index) const { return static_cast<TwzGridColumnItem *>(Items(index)); }
};

// The root object for the stream: WriteComponent and ReadComponent are given a component, and the
// collection is not one. It lives on the stack for a single read or write, and grid-to-grid
// copying does without it.
class TwzGridColumnsWrapper : public TComponent {
    Q_OBJECT
    Q_PROPERTY(tabulix::TwzGridColumns *Columns READ Columns)
public:
    explicit TwzGridColumnsWrapper(TComponent *owner = nullptr);
    TwzGridColumns *Columns() const { return m_columns; }

private:
    // A Qt child of the wrapper, so it and its contents last only as long as the wrapper; settings
    // must be applied to the grid before that ends.
    TwzGridColumns *m_columns;
};

// Writes the grid's columns as a binary component stream at the device's
// position; reading replaces the grid's columns with the stream's.
void WriteGridColumns(QIODevice &device, const TDBGrid &grid);
// Existing columns are removed rather than updated, so TColumn pointers obtained before the call
// must be fetched again. The grid is left in the csCustomized state.
void ReadGridColumns(QIODevice &device, TDBGrid &grid);
// Replaces the columns of one grid with copies of another's.
void CopyGridColumns(const TDBGrid &source, TDBGrid &target);

} // namespace tabulix
