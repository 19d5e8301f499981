#pragma once

// The designer window's formatting and arranging commands: the Format,
// Lines and Filling and Alignment toolbars, their popup panel of colour
// and line-style pickers, aligning and sizing, and the stacking commands.
// The font, alignment and frame commands go through the inspector's rows;
// colours, line style, align, size and stacking call the undoable setters
// in one step and read the row back.

#include "app/designer/RepProperties.h"

#include <QObject>
#include <QPixmap>

#include <functional>

class QComboBox;
class QFontComboBox;
class QTimer;
class QToolButton;
class QWidget;

namespace tabulix {

class IDesignerInspector;
class IDesignerViews;
class TDesignerCommands;
class TDesignerDocking;
class TPopupPanel;
class TWZReport;
class TwzReportDesignerBox;

// The style buttons of the Format toolbar.
enum class TFontStyleButton { Bold, Italic, Underline };
// The model's horizontal and vertical alignments, as the buttons set them.
enum class THorzAlign { Left = 0, Right = 1, Center = 2 };
enum class TVertAlign { Top = 0, Bottom = 1, Center = 2 };
// The frame buttons: one line each, all lines, none.
enum class TFrameLines { Left, Right, Top, Bottom, All, None };
// What the align and size commands make equal.
enum class TAlignEdges { Tops, Bottoms, Lefts, Rights, Heights, Widths };
enum class TStacking { ToFront, ToBack };

// The Format toolbar's font name and size boxes.
struct TFontBoxes {
    QFontComboBox *Font = nullptr;
    QComboBox *Size = nullptr;
};

class TDesignerFormatting : public QObject {
    Q_OBJECT
public:
    // Wires the window's formatting toolbars, which exist already; the
    // popup panel belongs to the window.
    TDesignerFormatting(QWidget &Window, TDesignerCommands &Commands, TwzReportDesignerBox &Surface,
                        TDesignerDocking &Docking, IDesignerInspector &Inspector, IDesignerViews &Views,
                        TFontBoxes FontBoxes);

    void FontComboChange();
    void FSizeComboClick();
    // The style from the button's state.
    void BoldBtnClick(TFontStyleButton Button);
    void LeftBtnClick(THorzAlign Align);
    void TopBtnClick(TVertAlign Align);
    void FrameBtnClick(TFrameLines Lines);
    // The main part of a split button, or a picker through it.
    void ColorBtnClick(QToolButton *Sender);
    void ColorBtnPopup(QToolButton *Sender);
    void PopupBtnClick(QToolButton *Picker);
    void ShowPopupPanel(QToolButton *Button);
    void HidePopupPanel();
    void NTopsClick(TAlignEdges Edges);
    void FrontBtnClick(TStacking Stacking);

    // The colour, line-style and frame buttons from the selection.
    void UpdateLayout();
    // The font and alignment controls from a selection of text objects.
    void UpdateTextControls();
    // Enables the toolbars for the selected node and refreshes them.
    void UpdateFormatControls();

    // The choice a split button keeps: its tag and a dialog's colour.
    static int ButtonTag(const QObject *button);
    static void SetButtonTag(QObject *button, int tag);

    TPopupPanel *PopupPanel = nullptr;
    // The popup panel closes this long after a picker's click.
    QTimer *PopupTimer = nullptr;

private:
    // The pickers the popup panel shows, for the button that opened it.
    enum class TPicker { TextColour, Fill, LineColour, LineStyle };
    TPicker PickerOf(const QToolButton *Button) const;
    QToolButton *PickerButton(TPicker Picker) const;
    void Wire();
    void ApplyFontRow(TPropertyId ChildId, const QString &Value);
    // Runs a group of setters as one undo step and fires the change.
    void RunStep(const std::function<void()> &Setters);
    QPixmap SplitGlyph(const QToolButton *button) const;
    TWZReport *Report() const;

    QWidget &m_window;
    TDesignerCommands &m_commands;
    TwzReportDesignerBox &m_surface;
    TDesignerDocking &m_docking;
    IDesignerInspector &m_inspector;
    IDesignerViews &m_views;
    const TFontBoxes m_fontBoxes;
    TPicker m_picker = TPicker::TextColour;
};

} // namespace tabulix
