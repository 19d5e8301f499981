#pragma once

// The flat tool buttons of the toolbars and button rows: caption, glyph strip
// or image-list glyph, edge shapes, shading and hover look; a button can stay
// down inside a group of buttons sharing a group number. The popup button adds
// a drop-down arrow, either over the whole button or as a separate part at its
// right edge, that opens a popup menu or shows a panel below the button.

#include "wzcommon/controls/wzControlKit.h"
#include "wzcommon/foundation/wzGraphicUtils.h"

#include <QImage>

namespace tabulix {

enum TwzButtonLayout { blGlyphLeft, blGlyphRight };

enum TwzButtonState { bsUp, bsDisabled, bsDown, bsExclusive, bsDropDown };

// Raised before a drop-down opens; a handler that sets handled opens nothing.
using TBtnPopupEvent = std::function<void(QObject *sender, bool &handled)>;

class TwzSoftButton : public TwzGraphicControl {
    Q_OBJECT
public:
    explicit TwzSoftButton(QWidget *parent = nullptr);

    bool AllowAllUp() const { return m_allowAllUp; }
    void SetAllowAllUp(bool on);
    int GroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(int index);
    bool Down() const { return m_down; }
    void SetDown(bool down);
    bool Shadowed() const { return m_shadowed; }
    void SetShadowed(bool on);
    bool Flat() const { return m_flat; }
    void SetFlat(bool on);
    // A strip of one to five glyphs side by side: normal, disabled, hot,
    // pressed, focused.
    const QImage &Glyph() const { return m_glyph; }
    void SetGlyph(const QImage &glyph);
    int NumGlyphs() const { return m_numGlyphs; }
    void SetNumGlyphs(int count);
    TwzButtonLayout Layout() const { return m_layout; }
    void SetLayout(TwzButtonLayout layout);
    TwzControlEdgeType EdgeType() const { return m_edgeType; }
    void SetEdgeType(TwzControlEdgeType edge);
    // Margin and Spacing are kept for stored forms; the painting places
    // glyph and caption itself.
    int Margin() const { return m_margin; }
    void SetMargin(int margin);
    int Spacing() const { return m_spacing; }
    void SetSpacing(int spacing);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool on);
    TwzButtonHilightMode HilightMode() const { return m_hilightMode; }
    void SetHilightMode(TwzButtonHilightMode mode) { m_hilightMode = mode; }
    // Not owned.
    const TImageList *Images() const { return m_images; }
    void SetImages(const TImageList *images);
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index);
    int DisabledImageIndex() const { return m_disabledImageIndex; }
    void SetDisabledImageIndex(int index);
    bool ShowFocus() const { return m_showFocus; }
    void SetShowFocus(bool on);

    bool Hot() const { return m_hot; }
    TwzButtonState State() const { return m_state; }

    // Fires OnClick.
    virtual void Click();

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;

protected:
    // The state painted: 0 normal, 1 hot, 2 pressed, 3 disabled.
    int PaintState();
    virtual void PaintContent(TCanvas &canvas, int paintState);
    // The button's settings as the painter takes them, without a drop-down part.
    TwzButtonFace Face() const;

    // The mouse's part of the framework: notification, then the button's
    // own handling.
    virtual void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos, QPoint globalPos);
    virtual void MouseMove(Qt::KeyboardModifiers shift, QPoint pos, QPoint globalPos);
    virtual void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos, QPoint globalPos);
    void NotifyMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos);
    void NotifyMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos);
    // Brings the hot flag to whether the mouse at globalPos is over the button.
    void RefreshTracking(std::optional<QPoint> globalPos);
    bool PointInside(QPoint pos) const;

    void MouseEnter() override;
    void MouseLeave() override;
    void EnabledChanged() override;
    void DialogChar() override;
    void ButtonPressed(int groupIndex, TwzGraphicControl *sender) override;

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

    void UpdateExclusive();

    bool m_dragging = false;
    bool m_hot = false;
    TwzButtonState m_state = bsUp;

private:
    int m_groupIndex = 0;
    bool m_down = false;
    bool m_showFocus = false;
    bool m_allowAllUp = false;
    TwzButtonLayout m_layout = blGlyphLeft;
    TwzControlEdgeType m_edgeType = efRoundRect;
    int m_spacing = 4;
    bool m_shadowed = true;
    TwzButtonHilightMode m_hilightMode = bhmNormal;
    bool m_transparent = false;
    int m_margin = -1;
    bool m_flat = false;
    QImage m_glyph;
    int m_numGlyphs = 1;
    const TImageList *m_images = nullptr;
    int m_imageIndex = -1;
    int m_disabledImageIndex = -1;
};

class TwzPopupButton : public TwzSoftButton {
    Q_OBJECT
public:
    explicit TwzPopupButton(QWidget *parent = nullptr);

    bool DrawDropDown() const { return m_drawDropDown; }
    void SetDrawDropDown(bool on);
    bool SeparateDropDown() const { return m_separateDropDown; }
    void SetSeparateDropDown(bool on);
    // A QMenu, shown below the button, or a panel moved below the button
    // and shown; not owned.
    QWidget *DropDownComponent() const { return m_dropDownComponent; }
    void SetDropDownComponent(QWidget *component) { m_dropDownComponent = component; }
    // 13 pixels for buttons narrower than 32, else 14.
    int DropDownWidth() const;

    void Click() override;
    // Raises OnPopup, then opens the drop-down unless a handler took it.
    virtual void Popup();

    TBtnPopupEvent OnPopup;

protected:
    void PaintContent(TCanvas &canvas, int paintState) override;
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos, QPoint globalPos) override;
    void MouseMove(Qt::KeyboardModifiers shift, QPoint pos, QPoint globalPos) override;
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos, QPoint globalPos) override;

private:
    bool InDropDownPart(QPoint pos) const;

    bool m_drawDropDown = true;
    bool m_separateDropDown = false;
    QWidget *m_dropDownComponent = nullptr;
    bool m_popupDragging = false;
};

} // namespace tabulix
