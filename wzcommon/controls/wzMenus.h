#pragma once

// The program's own look of menu items: a light-blue selection with a thin
// frame, a 22-pixel glyph column with images, check and radio marks,
// embossed disabled captions, a rounded badge behind shortcuts, colour
// swatches and title lines. One style draws the items of any menu or menu
// bar it is set on through the stateless drawing service; popup menus of
// the program carry their own colours and frame type.

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/ImageList.h"

#include <QAction>
#include <QFlags>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QProxyStyle>

#include <functional>
#include <memory>

namespace tabulix {

enum TSelectedFrameType { msftSolid, msftDotted };

// The owner-draw state of one item.
enum TOwnerDrawStateFlag {
    odSelected = 0x1,
    odDisabled = 0x2,
    odChecked = 0x4,
    odDefault = 0x8,
    odHotLight = 0x10,
    odFocused = 0x20,
    odComboBoxEdit = 0x40,
    // Marks a hint request, not a painting.
    odReserved1 = 0x80
};
Q_DECLARE_FLAGS(TOwnerDrawState, TOwnerDrawStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TOwnerDrawState)

// An owner-drawn list item: the item's index and rectangle on the canvas.
using TDrawItemEvent =
    std::function<void(QObject *sender, TCanvas &canvas, int index, const QRect &rect, TOwnerDrawState state)>;

// A menu item with a title look, a colour swatch, an image of its menu's
// image list and a bitmap of its own (one frame, or normal and disabled side
// by side).
class TwzMenuItem : public QAction {
    Q_OBJECT
public:
    explicit TwzMenuItem(QObject *parent = nullptr);
    TwzMenuItem(const QString &caption, QObject *parent);
    ~TwzMenuItem() override;

    bool TitleItem() const { return m_titleItem; }
    void SetTitleItem(bool on) { m_titleItem = on; }
    TColor BgColor() const { return m_bgColor; }
    void SetBgColor(TColor color) { m_bgColor = color; }
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index) { m_imageIndex = index; }
    const QImage &Bitmap() const { return m_bitmap; }
    void SetBitmap(const QImage &bitmap) { m_bitmap = bitmap; }
    bool RadioItem() const { return m_radioItem; }
    void SetRadioItem(bool on) { m_radioItem = on; }
    bool Default() const { return m_default; }
    void SetDefault(bool on) { m_default = on; }

    // Appends an item to the sub-items, making the sub-menu on first use.
    void Add(QAction *item);

private:
    bool m_titleItem = false;
    TColor m_bgColor = clNone;
    int m_imageIndex = -1;
    QImage m_bitmap;
    bool m_radioItem = false;
    bool m_default = false;
    std::unique_ptr<QMenu> m_subMenu;
};

// A popup menu with its own selection colours and frame type, drawn in the
// program's look while Popup runs.
class TwzPopupMenu : public QMenu {
    Q_OBJECT
public:
    explicit TwzPopupMenu(QWidget *parent = nullptr);
    ~TwzPopupMenu() override;

    TSelectedFrameType SelectedFrameType() const { return m_selectedFrameType; }
    void SetSelectedFrameType(TSelectedFrameType type) { m_selectedFrameType = type; }
    TColor SelectedColor() const { return m_selectedColor; }
    void SetSelectedColor(TColor color) { m_selectedColor = color; }
    TColor HighlightColor() const { return m_highlightColor; }
    void SetHighlightColor(TColor color) { m_highlightColor = color; }
    // Images of the items by their image index; not owned.
    const TImageList *Images() const { return m_images; }
    void SetImages(const TImageList *images) { m_images = images; }

    // A new item of this menu.
    TwzMenuItem *CreateMenuItem();
    // Runs the menu at the global point in the program's look; the menu's
    // own style comes back afterwards, also on failure.
    QAction *Popup(int X, int Y);

private:
    TSelectedFrameType m_selectedFrameType = msftSolid;
    TColor m_selectedColor;
    TColor m_highlightColor;
    const TImageList *m_images = nullptr;
};

// The drawing of menu items; stateless.
class TwzMenuActions {
public:
    // Draws one item; Sender must be the item's action (anything else is
    // ignored), Menu the menu or menu bar showing it.
    static void AdvancedDrawItem(QObject *Sender, QWidget *Menu, TCanvas &ACanvas, QRect ARect,
                                 TOwnerDrawState State);
    // Draws a caption; Flags 0 left-aligned, 1 centred.
    static void DoDrawText(QObject *Sender, TCanvas &ACanvas, const QString &ACaption, QRect &Rect,
                           bool Selected, int Flags);
};

// The style that draws menu items and menu-bar items through
// TwzMenuActions and keeps the base style's measuring.
class TwzMenuStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit TwzMenuStyle(QStyle *base = nullptr);

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override;
};

// The style shared by the program's menus.
TwzMenuStyle *MenuStyle();

} // namespace tabulix
