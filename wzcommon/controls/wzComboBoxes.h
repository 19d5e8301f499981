#pragma once

// The program's combo boxes. Every one draws its items itself, in the popup
// list and in the box's own edit part, through one item-drawing step:
// - TWZCombobox: a read-only mode that still looks like a normal box, an info
//   text shown as a prompt while a list-style box is empty, and a new-entry
//   text for a value that is not among the items;
// - TWZColorCombobox: a colour picker with an optional blank entry, the 24
//   fixed colours, one extra colour chosen elsewhere and an action entry;
// - TWZCombo: an owner-drawn drop-down list whose item height follows its font;
// - TWZColorCombo: colours by swatch and name, optionally led by "Default";
// - TWZFontCombo: the screen's font faces with a mark on scalable ones.

#include "wzcommon/controls/wzControlKit.h"
#include "wzcommon/controls/wzMenus.h"

#include <QComboBox>

namespace tabulix {

// The item data role under which the colour boxes keep each item's colour.
inline constexpr int kComboColorRole = Qt::UserRole;

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

// Font types of the font combo's items.
constexpr int RASTER_FONTTYPE = 1;
constexpr int DEVICE_FONTTYPE = 2;
constexpr int TRUETYPE_FONTTYPE = 4;

// The 24 fixed colours both colour lists offer, in their order: the 16 named
// colours and 8 pastel shades, with the names the colour combo shows.
constexpr int FixedColorCount = 24;
QString FixedColorName(int index);
TColor FixedColor(int index);

// The rectangle from (left, top) to (right, bottom), right and bottom excluded.
QRect EdgeRect(int left, int top, int right, int bottom);
// A swatch outlined in the window text colour and filled with the colour; the
// brush is left as it was.
void DrawSwatch(TCanvas &canvas, const QRect &swatch, TColor color);

// What the combo boxes share: the popup's items and the edit part of a box
// that is not editable are painted by DrawItemMessage; a user's choice in the
// list raises Click and then Change, a typed change raises Change.
class TwzOwnerDrawCombo : public QComboBox {
    Q_OBJECT
public:
    explicit TwzOwnerDrawCombo(QWidget *parent = nullptr);

    TComboBoxStyle Style() const { return m_style; }
    virtual void SetStyle(TComboBoxStyle style);
    // True for the styles without an edit of their own.
    bool IsListStyle() const { return m_style != csDropDown && m_style != csSimple; }
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int index) { setCurrentIndex(index); }
    // The framework's answer, or the box's own edit has the focus.
    bool Focused() const;
    // The edit part's rectangle in the box's coordinates.
    QRect EditRect() const;
    virtual int ItemHeight() const;

    TNotifyEvent OnChange;
    TNotifyEvent OnClick;
    TDrawItemEvent OnDrawItem;

protected:
    // Draws one item: index -1 with odComboBoxEdit is an empty edit part.
    virtual void DrawItemMessage(TCanvas &canvas, int index, const QRect &rect, TOwnerDrawState state);
    // The item's own look, after the rectangle was prepared.
    virtual void DrawItem(TCanvas &canvas, int index, const QRect &rect, TOwnerDrawState state);
    virtual void Click();
    virtual void Change();
    // Calls the assigned OnDrawItem handler.
    void CallDrawItemHandler(TCanvas &canvas, int index, const QRect &rect, TOwnerDrawState state);
    // The font and brush an item starts with.
    void PrepareItemCanvas(TCanvas &canvas, TOwnerDrawState state) const;
    TColor ItemColorData(int index) const;

    void paintEvent(QPaintEvent *event) override;

private:
    void ApplyEditable();
    TComboBoxStyle m_style = csDropDown;
    TColor m_color = clWindow;
};

class TWZCombobox : public TwzOwnerDrawCombo {
    Q_OBJECT
public:
    explicit TWZCombobox(QWidget *parent = nullptr);

    bool Modified() const { return m_modified; }
    void SetModified(bool on) { m_modified = on; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on);
    TColor ReadOnlyColor() const { return m_readOnlyColor; }
    void SetReadOnlyColor(TColor color);
    QString InfoText() const { return m_infoText; }
    void SetInfoText(const QString &text);
    TColor InfoTextColor() const { return m_infoTextColor; }
    void SetInfoTextColor(TColor color);
    QString NewText() const { return m_newText; }
    // Shows a text that is not among the items, without adding it.
    void SetNewText(const QString &text);
    // The text of the edit part: the edit's, else the selected item's.
    QString Text() const { return currentText(); }

protected:
    void DrawItemMessage(TCanvas &canvas, int index, const QRect &rect, TOwnerDrawState state) override;
    void DrawItem(TCanvas &canvas, int index, const QRect &rect, TOwnerDrawState state) override;
    void Change() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool FiltersReadOnly(QEvent *event) const;
    void WatchLineEdit();

    bool m_modified = false;
    bool m_readOnly = false;
    TColor m_oldColor = clWindow;
    TColor m_readOnlyColor = clNone;
    QString m_newText;
    QString m_infoText;
    TColor m_infoTextColor = clRed;
    QObject *m_watchedEdit = nullptr;
};

class TWZColorCombobox : public TwzOwnerDrawCombo {
    Q_OBJECT
public:
    explicit TWZColorCombobox(QWidget *parent = nullptr);

    TColor ColorValue() const { return m_colorValue; }
    void SetColorValue(TColor value);
    // "#RRGGBB" of the selected colour; empty for none.
    QString GetWebColorValue() const;
    // An empty text is no colour; any other is read as an HTML colour and
    // raises its conversion error when it is none.
    void SetWebColorValue(const QString &text);
    TColor ExtraColorValue() const { return m_extraColorValue; }
    bool DisplayNames() const { return m_displayNames; }
    void SetDisplayNames(bool on);
    int PictureWidth() const { return m_pictureWidth; }
    void SetPictureWidth(int width);
    bool AllowExtraColor() const { return m_allowExtraColor; }
    void SetAllowExtraColor(bool on);
    bool AllowBlankColor() const { return m_allowBlankColor; }
    void SetAllowBlankColor(bool on);
    bool AddUserDefinedAction() const { return m_addUserDefinedAction; }
    void SetAddUserDefinedAction(bool on);
    QString UserDefinedActionText() const { return m_userDefinedActionText; }
    void SetUserDefinedActionText(const QString &text);
    QString BlankColorText() const { return m_blankColorText; }
    void SetBlankColorText(const QString &text);

    // Fills the list and selects the current colour again.
    virtual void Populate();
    // The last item is the action entry.
    bool HasActionEntry() const;
    // The colour of an item; clNone for the blank and the action entry.
    TColor ItemColor(int index) const { return ItemColorData(index); }

    TNotifyEvent OnUserDefinedAction;

protected:
    void DrawItem(TCanvas &canvas, int index, const QRect &rect, TOwnerDrawState state) override;
    void Click() override;

private:
    void AddColorItem(const QString &text, TColor color);
    void AddActionEntry();

    int m_pictureWidth = 16;
    TColor m_colorValue = clNone;
    TColor m_extraColorValue = clNone;
    bool m_displayNames = true;
    bool m_allowBlankColor = true;
    bool m_allowExtraColor = true;
    bool m_addUserDefinedAction = true;
    QString m_userDefinedActionText;
    QString m_blankColorText;
};

// An owner-drawn drop-down list whose item height follows its font.
class TWZCombo : public TwzOwnerDrawCombo {
    Q_OBJECT
public:
    explicit TWZCombo(QWidget *parent = nullptr);

    // The font's character height plus 1, at least 9.
    virtual int CalcItemHeight() const;
    int ItemHeight() const override { return m_itemHeight; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void ApplyItemHeight();
    int m_itemHeight = 9;
};

class TWZColorCombo : public TWZCombo {
    Q_OBJECT
public:
    explicit TWZColorCombo(QWidget *parent = nullptr);

    TColor DefaultColor() const { return m_defaultColor; }
    void SetDefaultColor(TColor color);
    bool HasDefault() const { return m_hasDefault; }
    void SetHasDefault(bool on);
    // The stored colour, or for an editable box without a selected item the
    // colour its text names.
    TColor ColorValue() const;
    void SetColorValue(TColor value);
    bool DisplayNames() const { return m_displayNames; }
    void SetDisplayNames(bool on);
    // The colour list: "Default" first when there is one, then 24 colours.
    void RebuildList();

protected:
    void DrawItem(TCanvas &canvas, int index, const QRect &rect, TOwnerDrawState state) override;
    void Click() override;
    void Change() override;

private:
    TColor m_defaultColor = clBlack;
    bool m_hasDefault = false;
    TColor m_colorValue = clBlack;
    bool m_displayNames = true;
};

class TWZFontCombo : public TWZCombo {
    Q_OBJECT
public:
    explicit TWZFontCombo(QWidget *parent = nullptr);

    QString FontName() const { return m_fontName; }
    // Type bits of the selected face; -1 for none.
    int FontType() const { return m_fontType; }
    // Selects the face of that name; an absent name selects nothing and keeps
    // the stored name.
    void SetFontName(const QString &name);
    // The faces the list is filled with: the families that write Latin or
    // symbols, once each and sorted, with their type bits.
    static QList<QPair<QString, int>> ScreenFaces();

protected:
    void DrawItem(TCanvas &canvas, int index, const QRect &rect, TOwnerDrawState state) override;
    void Change() override;

private:
    int m_fontType = -1;
    QString m_fontName;
};

} // namespace tabulix
