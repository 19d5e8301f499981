#pragma once

// The push button of the dialogs: a real push button (default, cancel,
// modal result, keyboard focus) whose face the program paints like its tool
// buttons, unless WindowsDefaultLook leaves the face to the style.

#include "wzcommon/controls/wzControlKit.h"
#include "wzcommon/foundation/wzGraphicUtils.h"

#include <QImage>
#include <QPushButton>

class QShortcut;

namespace tabulix {

class TWZButton : public QPushButton {
    Q_OBJECT
public:
    explicit TWZButton(QWidget *parent = nullptr);

    const QImage &Glyph() const { return m_glyph; }
    void SetGlyph(const QImage &glyph);
    int NumGlyphs() const { return m_numGlyphs; }
    void SetNumGlyphs(int count);
    // Kept for stored forms; the caption's place does not depend on it.
    bool LeftText() const { return m_leftText; }
    void SetLeftText(bool on);
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    TColor HiLightColor() const { return m_hiLightColor; }
    void SetHiLightColor(TColor color);
    TColor FocusedTextColor() const { return m_focusedTextColor; }
    void SetFocusedTextColor(TColor color);
    bool DoFocusText() const { return m_focusText; }
    void SetDoFocusText(bool on);
    bool Shadowed() const { return m_shadowed; }
    void SetShadowed(bool on);
    bool Flat() const { return m_flat; }
    void SetFlat(bool on);
    bool DrawFocus() const { return m_drawFocus; }
    void SetDrawFocus(bool on);
    TwzControlEdgeType EdgeType() const { return m_edgeType; }
    void SetEdgeType(TwzControlEdgeType edge);
    TwzButtonHilightMode HilightMode() const { return m_hilightMode; }
    void SetHilightMode(TwzButtonHilightMode mode) { m_hilightMode = mode; }
    bool WindowsDefaultLook() const { return m_windowsDefaultLook; }
    void SetWindowsDefaultLook(bool on);
    bool DropDown() const { return m_dropDown; }
    void SetDropDown(bool on);
    // The style draws a split button (a menu indicator) under
    // WindowsDefaultLook with DropDown.
    bool SplitButtonStyle() const { return m_splitStyle; }

    // Escape clicks a cancel button of its window.
    bool Cancel() const { return m_cancel; }
    void SetCancel(bool on);
    // Handed to the dialog the button is on when the button is clicked.
    int ModalResult() const { return m_modalResult; }
    void SetModalResult(int result) { m_modalResult = result; }
    // Glyph source besides Glyph; not owned.
    const TImageList *Images() const { return m_images; }
    void SetImages(const TImageList *images);
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool on);

    bool Hot() const { return m_hot; }
    // The font colour: name, size and styles come from the widget font.
    TColor FontColor() const { return m_fontColor; }
    void SetFontColor(TColor color);

    TNotifyEvent OnClick;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void HandleClick();
    void repaintWhenFocused();

    bool m_hot = false;
    bool m_leftText = false;
    TColor m_color = clBtnFace;
    TColor m_hiLightColor = clBtnFace;
    TColor m_focusedTextColor = clRed;
    TColor m_fontColor = clWindowText;
    bool m_drawFocus = true;
    bool m_focusText = false;
    bool m_flat = false;
    bool m_shadowed = true;
    TwzButtonHilightMode m_hilightMode = bhmNormal;
    TwzControlEdgeType m_edgeType = efRoundRect;
    QImage m_glyph;
    int m_numGlyphs = 1;
    bool m_windowsDefaultLook = false;
    bool m_dropDown = false;
    bool m_splitStyle = false;
    bool m_cancel = false;
    QShortcut *m_cancelShortcut = nullptr;
    int m_modalResult = mrNone;
    const TImageList *m_images = nullptr;
    int m_imageIndex = -1;
    bool m_wordWrap = false;
};

} // namespace tabulix
