/*
 * Draws menu and menu-bar items in the program's look, with menu item and popup menu classes that
 * carry settings for it. TwzMenuStyle::drawControl takes over the two item elements, finds the
 * action at the option's rectangle, turns the style flags into an owner-draw state and copies the
 * finished item into place. AdvancedDrawItem paints the item in layers, with colours and images
 * from the menu if it is a TwzPopupMenu and defaults otherwise, and leaves the caption to
 * DoDrawText. Popup puts the style shared through MenuStyle on a menu just while that menu runs.
 */
#include "wzcommon/controls/wzMenus.h"

#include "wzcommon/controls/wzControlKit.h"
#include "wzcommon/foundation/WZStrUtils.h"
#include "wzcommon/foundation/wzGraphicUtils.h"

#include <QActionGroup>
#include <QApplication>
#include <QMenuBar>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

namespace tabulix {

namespace {

// Blue is the high byte of the three: FF, DC, C0 read as blue 255, green 220, red 192.
constexpr TColor kSelectedColor = TColor(0x00FFDCC0);
constexpr TColor kShortcutColor = TColor(0x00C0DCC0);

// The marks are loaded once and made transparent by their corner colour.
const QImage &markBitmap(bool radio)
{
    // The bottom-left pixel gives the transparent colour. An image that did not load has no such
    // pixel, so it stays null and the drawing code tests for that.
    static const auto load = [](const char *name) {
        const QImage image = LoadResourceBitmap(QString::fromLatin1(name));
        return image.isNull() ? image : WithTransparentColor(image, image.pixel(0, image.height() - 1));
    };
    static const QImage radioMark = load("MN_RADIO");
    static const QImage checkMark = load("MN_CHECK");
    return radio ? radioMark : checkMark;
}

// These defaults serve menu bars and plain menus. Without an image list, an item's image index has
// no effect.
struct MenuColors {
    TColor selected = kSelectedColor;
    TColor highlight = LightenColor(kSelectedColor, 15);
    TSelectedFrameType frame = msftSolid;
    const TImageList *images = nullptr;
};

MenuColors colorsOf(const QWidget *menu)
{
    MenuColors colors;
    // A sub-menu made by TwzMenuItem::Add is a plain QMenu, so it gets the defaults and not the
    // colours or images of the popup above it.
    if (const auto *popup = qobject_cast<const TwzPopupMenu *>(menu)) {
        colors.selected = popup->SelectedColor();
        colors.highlight = popup->HighlightColor();
        colors.frame = popup->SelectedFrameType();
        colors.images = popup->Images();
    }
    return colors;
}

bool isRadio(const QAction *action)
{
    // The item's own flag is enough; otherwise membership of an exclusive action group decides,
    // which also covers plain QActions.
    if (const auto *item = qobject_cast<const TwzMenuItem *>(action); item && item->RadioItem())
        return true;
    return action->actionGroup() && action->actionGroup()->isExclusive();
}

bool isDefault(const QAction *action, const QWidget *menu)
{
    if (const auto *item = qobject_cast<const TwzMenuItem *>(action); item && item->Default())
        return true;
    // Casting a null menu gives null, so a caller that passes no menu asks about the item's own
    // flag alone.
    const auto *m = qobject_cast<const QMenu *>(menu);
    return m && m->defaultAction() == action;
}

// A grey, raised copy of a one-frame bitmap, as disabled glyphs look.
QImage embossed(const QImage &image)
{
    // One pixel larger each way, to hold the highlight copy that is shifted right and down.
    QImage result(image.width() + 1, image.height() + 1, QImage::Format_ARGB32);
    result.fill(Qt::transparent);
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    // Pass 0 puts the highlight at (x + 1, y + 1), pass 1 the shadow at (x, y), so the shadow wins
    // where they overlap. Pixels that are fully transparent or pale leave no mark: grey 191 is
    // drawn, grey 192 is not.
    for (int pass = 0; pass < 2; ++pass) {
        const QRgb color = pass == 0 ? ColorToQColor(clBtnHighlight).rgb() : ColorToQColor(clBtnShadow).rgb();
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x)
                if (qAlpha(source.pixel(x, y)) > 0 && qGray(source.pixel(x, y)) < 192)
                    result.setPixel(x + 1 - pass, y + 1 - pass, color);
    }
    return result;
}

} // namespace

// --- TwzMenuItem -------------------------------------------------------------

TwzMenuItem::TwzMenuItem(QObject *parent)
    : QAction(parent)
{
}

TwzMenuItem::TwzMenuItem(const QString &caption, QObject *parent)
    : QAction(caption, parent)
{
}

TwzMenuItem::~TwzMenuItem() = default;

void TwzMenuItem::Add(QAction *item)
{
    // Neither setMenu nor addAction takes ownership. The sub-menu belongs to m_subMenu and goes
    // with this item; an added item must be kept alive by its parent or creator.
    if (!m_subMenu) {
        m_subMenu = std::make_unique<QMenu>();
        setMenu(m_subMenu.get());
    }
    m_subMenu->addAction(item);
}

// --- TwzPopupMenu ------------------------------------------------------------

TwzPopupMenu::TwzPopupMenu(QWidget *parent)
    : QMenu(parent)
    , m_selectedColor(kSelectedColor)
    , m_highlightColor(LightenColor(kSelectedColor, 15))
{
}

TwzPopupMenu::~TwzPopupMenu() = default;

TwzMenuItem *TwzPopupMenu::CreateMenuItem()
{
    // The menu is the item's parent and deletes it, but shows it only once it has been added with
    // addAction.
    return new TwzMenuItem(this);
}

QAction *TwzPopupMenu::Popup(int X, int Y)
{
    // Only this menu's own items take the look: its sub-menus are menus of
    // their own and keep theirs.
    QStyle *previous = style();
    // style() returns the application's style when the menu has none of its own, and this
    // attribute tells the two apart. Restoring with null lets the menu follow the application
    // again instead of fixing it to the style of that moment.
    const bool hadOwnStyle = testAttribute(Qt::WA_SetStyle);
    setStyle(MenuStyle());
    struct Restore {
        TwzPopupMenu *menu;
        QStyle *style;
        bool own;
        ~Restore() { menu->setStyle(own ? style : nullptr); }
    } restore{this, previous, hadOwnStyle};
    // Blocks until the menu closes and gives the chosen action, or null when it was dismissed. The
    // style comes back after that, as restore leaves its scope.
    return exec(QPoint(X, Y));
}

// --- TwzMenuActions ----------------------------------------------------------

void TwzMenuActions::DoDrawText(QObject *Sender, TCanvas &ACanvas, const QString &ACaption, QRect &Rect,
                                bool Selected, int Flags)
{
    auto *action = qobject_cast<QAction *>(Sender);
    if (!action)
        return;
    // The caller's rectangle is put back at the end, so it can be used again whatever the text
    // drawing does to it.
    const QRect saved = Rect;
    ACanvas.SaveDC();
    ACanvas.Brush.Style = bsClear;
    if (isDefault(action, nullptr))
        ACanvas.Font.Style.include(fsBold);
    const QString caption = TruncateWithEllipsis(ACaption, 130);
    const auto *item = qobject_cast<const TwzMenuItem *>(action);
    const bool title = item && item->TitleItem();
    const unsigned format = DT_SINGLELINE | DT_VCENTER | (Flags == 1 ? DT_CENTER : DT_LEFT);
    // A disabled caption is drawn twice, in highlight one pixel right and down and then in shadow
    // on top. On a selected item the highlight copy is left out. A title keeps the caller's font
    // colour even when disabled.
    if (!action->isEnabled() && !title) {
        if (!Selected) {
            QRect shifted = Rect.translated(1, 1);
            ACanvas.Font.Color = clBtnHighlight;
            ACanvas.DrawText(caption, shifted, format);
        }
        ACanvas.Font.Color = clBtnShadow;
    }
    ACanvas.DrawText(caption, Rect, format);
    ACanvas.RestoreDC();
    Rect = saved;
}

void TwzMenuActions::AdvancedDrawItem(QObject *Sender, QWidget *Menu, TCanvas &ACanvas, QRect ARect,
                                      TOwnerDrawState State)
{
    auto *action = qobject_cast<QAction *>(Sender);
    if (!action)
        return;
    // Null for a plain QAction, which is still drawn but has no title look, swatch, image index or
    // bitmap.
    const auto *item = qobject_cast<const TwzMenuItem *>(action);
    const bool bar = qobject_cast<const QMenuBar *>(Menu) != nullptr;
    const bool title = item && item->TitleItem();
    // Enabled and checked are read from the action; State supplies selection and hover.
    const bool enabled = action->isEnabled();
    const bool separator = action->isSeparator() || action->text() == u"-";
    // On a bar, odHotLight is the item under the mouse and takes the selected colour, while
    // odSelected is the pressed or open one and takes the highlight colour. In a popup, odSelected
    // takes the selected colour.
    const bool selected = State & odSelected;
    const bool hot = State & odHotLight;
    const MenuColors colors = colorsOf(Menu);

    // 1. Colours.
    if (enabled && !separator && ((selected && !bar) || (hot && bar)))
        ACanvas.Brush.Color = colors.selected;
    else if (selected && bar)
        ACanvas.Brush.Color = colors.highlight;
    else
        ACanvas.Brush.Color = clMenu;
    ACanvas.Brush.Style = bsSolid;
    ACanvas.Font.Color = title ? clMaroon : clMenuText;

    const int left = ARect.left();
    const int top = ARect.top();
    // One past the last pixel, unlike QRect::right(): left 0 and width 100 give 100, not 99.
    const int right = ARect.left() + ARect.width();
    const int bottom = ARect.top() + ARect.height();

    // 2. A separator is an etched line.
    if (separator) {
        // The line starts at the caption column. Returning here keeps a separator free of
        // background, frame, glyph and caption.
        const int y = top + ARect.height() / 2;
        QPainter &p = ACanvas.painter();
        p.setPen(ColorToQColor(clBtnShadow));
        p.drawLine(left + 22, y, right - 1, y);
        p.setPen(ColorToQColor(clBtnHighlight));
        p.drawLine(left + 22, y + 1, right - 1, y + 1);
        return;
    }

    // a. Background.
    if (enabled && !title)
        ACanvas.FillRect(ARect);
    // b. Swatch.
    if (item && item->BgColor() != clNone) {
        // An item of 100 by 20 at the origin gets its swatch from (22, 3) to (98, 17).
        const TColor brush = ACanvas.Brush.Color;
        ACanvas.Brush.Color = item->BgColor();
        ACanvas.Rectangle(left + 22, top + 3, right - 2, bottom - 3);
        ACanvas.Brush.Color = brush;
    }
    // c. Selection frame.
    if ((selected || hot) && enabled && !title) {
        ACanvas.SaveDC();
        ACanvas.Pen.Color = DarkenColor(colors.selected, 32);
        ACanvas.Pen.Style = colors.frame == msftDotted && !bar ? psDot : psSolid;
        // The background and swatch are already painted, so the frame must not fill its inside.
        ACanvas.Brush.Style = bsClear;
        ACanvas.Rectangle(left, top, right, bottom);
        ACanvas.RestoreDC();
    }
    // d. Glyph.
    QRect captionRect = ARect;
    if (!bar) {
        // In a row 22 high the 16-pixel box starts 3 below the top. A glyph larger than the box
        // stays centred and sticks out evenly.
        const QRect box(left + 1, top + (ARect.height() - 16) / 2, 16, 16);
        captionRect.setLeft(left + 22);
        const auto centred = [&box](QSize size) {
            return QPoint(box.left() + (16 - size.width()) / 2, box.top() + (16 - size.height()) / 2);
        };
        const TImageList *images = colors.images;
        // The first match wins: check or radio mark, then a valid image index, then the item's own
        // bitmap. An index outside the list falls through to the bitmap, but a checked item whose
        // mark is null shows no glyph.
        if (action->isChecked()) {
            const QImage &mark = markBitmap(isRadio(action));
            if (!mark.isNull())
                ACanvas.Draw(centred(mark.size()).x(), centred(mark.size()).y(), mark);
        } else if (item && item->ImageIndex() >= 0 && images && item->ImageIndex() < images->Count()) {
            const QSize size(images->Width(), images->Height());
            const QPoint at = centred(size);
            if (enabled)
                ACanvas.Draw(at.x(), at.y(), images->Image(item->ImageIndex()));
            else
                DrawImageListGlyphDisabled(*images, ACanvas, at.x(), SharedGlyphWorkBitmap(), 0,
                                           item->ImageIndex(), at.y());
        } else if (item && !item->Bitmap().isNull()) {
            const QImage &bitmap = item->Bitmap();
            // Width alone decides: 32 pixels mean two frames of 16, normal then disabled. A
            // single-frame bitmap must therefore be at most 16 wide, or it is cut in half.
            const bool twoFrames = bitmap.width() > 16;
            const int frameWidth = twoFrames ? bitmap.width() / 2 : bitmap.width();
            const QPoint at = centred(QSize(frameWidth, bitmap.height()));
            const auto transparentFrame = [&](int frame) {
                const QImage part = bitmap.copy(frame * frameWidth, 0, frameWidth, bitmap.height());
                return WithTransparentColor(part, part.pixel(0, part.height() - 1));
            };
            if (enabled)
                ACanvas.Draw(at.x(), at.y(), transparentFrame(0));
            else if (twoFrames)
                ACanvas.Draw(at.x(), at.y(), transparentFrame(1));
            else
                ACanvas.Draw(at.x(), at.y(), embossed(transparentFrame(0)));
        }
    }
    // e. Caption.
    captionRect.translate(0, bar ? 2 : 3);
    // Moves the caption back over the glyph column, which a title leaves empty.
    if (title)
        captionRect.translate(-22, 0);
    QString caption = action->text();
    DoDrawText(action, ACanvas, caption, captionRect, selected, bar || title ? 1 : 0);

    // f. Shortcut badge.
    const QKeySequence shortcut = action->shortcut();
    if (!shortcut.isEmpty() && !bar) {
        const QString text = shortcut.toString(QKeySequence::NativeText);
        ACanvas.SaveDC();
        // Bold must be set before measuring, because the badge is sized from the text width.
        if (isDefault(action, Menu))
            ACanvas.Font.Style.include(fsBold);
        const int textWidth = ACanvas.TextWidth(text);
        // With right at 200 and text 40 wide, the badge starts at 138 and becomes 46 wide, ending
        // 16 pixels before the edge.
        QRect badge(right - textWidth - 22, top, 0, ARect.height());
        if (enabled) {
            ACanvas.Pen.Color = DarkenColor(kShortcutColor, 20);
            ACanvas.Font.Color = clWindowText;
            ACanvas.Brush.Color = kShortcutColor;
        } else {
            ACanvas.Pen.Color = clGrayText;
            ACanvas.Font.Color = clGrayText;
            ACanvas.Brush.Color = clMenu;
        }
        badge.translate(0, -3);
        badge.setTop(badge.top() + 1);
        badge.setBottom(badge.bottom() - 1);
        badge.setWidth(textWidth + 6);
        if (enabled)
            ACanvas.RoundRect(badge.left(), badge.top(), badge.left() + badge.width(),
                              badge.top() + badge.height(), 3, 3);
        badge.translate(0, 2);
        ACanvas.Brush.Style = bsClear;
        // DT_NOPREFIX keeps an ampersand in the shortcut text as a character instead of an
        // underline mark.
        ACanvas.DrawText(text, badge, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
        ACanvas.RestoreDC();
    }
}

// --- TwzMenuStyle ------------------------------------------------------------

TwzMenuStyle::TwzMenuStyle(QStyle *base)
    : QProxyStyle(base)
{
}

void TwzMenuStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                               const QWidget *widget) const
{
    if ((element != CE_MenuItem && element != CE_MenuBarItem) || !widget) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    QAction *action = nullptr;
    // The option does not carry the action, so it is looked up by position. Where none is found,
    // the base style draws.
    const QPoint centre = option->rect.center();
    if (const auto *menu = qobject_cast<const QMenu *>(widget))
        action = menu->actionAt(centre);
    else if (const auto *bar = qobject_cast<const QMenuBar *>(widget))
        action = bar->actionAt(centre);
    if (!action) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    TOwnerDrawState state;
    if (element == CE_MenuBarItem) {
        // Sunken is tested first, so a bar item with both flags counts as open rather than
        // hovered.
        if (option->state & State_Sunken)
            state |= odSelected;
        else if (option->state & State_Selected)
            state |= odHotLight;
    } else if (option->state & State_Selected) {
        state |= odSelected;
    }
    if (!(option->state & State_Enabled))
        state |= odDisabled;
    if (action->isChecked())
        state |= odChecked;

    // The item is drawn on its own surface and put in place.
    QImage face(option->rect.size(), QImage::Format_ARGB32_Premultiplied);
    face.fill(Qt::transparent);
    {
        // The canvas ends with this block, before the image is read. Its origin is the item's
        // corner, hence the rectangle at (0, 0).
        TCanvas canvas(&face);
        canvas.Font = FontFromQFont(widget->font(), clMenuText);
        TwzMenuActions::AdvancedDrawItem(action, const_cast<QWidget *>(widget), canvas,
                                         QRect(QPoint(0, 0), option->rect.size()), state);
    }
    painter->drawImage(option->rect.topLeft(), face);
}

TwzMenuStyle *MenuStyle()
{
    // The pointer clears itself when the application deletes the style, so a later call makes a
    // new one instead of returning a dangling pointer.
    static QPointer<TwzMenuStyle> style;
    if (!style) {
        // QProxyStyle takes ownership of its base, so it gets a fresh style of the same name and
        // not the application's own object.
        style = new TwzMenuStyle(QStyleFactory::create(QApplication::style()->name()));
        style->setParent(qApp);
    }
    return style.data();
}

} // namespace tabulix

// The meta-object code of this file's classes, compiled with it.
#include "moc_wzMenus.cpp"
