#pragma once

// What every control of the kit shares: the event types its owners assign,
// the drawing font taken from a widget, the off-screen face that owner-drawn
// controls paint, and the base of the windowless controls (buttons that live
// on their parent's surface, track the mouse and talk to their siblings).

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Font.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <functional>
#include <optional>

class QMenu;
class QPainter;

namespace tabulix {

// Events are optional: an empty function is skipped. The sender is the
// control that raises them.
using TNotifyEvent = std::function<void(QObject *sender)>;
using TMouseEvent = std::function<void(QObject *sender, Qt::MouseButton button,
                                       Qt::KeyboardModifiers shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(QObject *sender, Qt::KeyboardModifiers shift, int x, int y)>;

// What a dialog button hands its dialog when clicked.
enum TModalResult {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrClose = 8,
    mrHelp = 9,
    mrTryAgain = 10,
    mrContinue = 11,
    mrAll = 12,
    mrNoToAll = 13,
    mrYesToAll = 14
};

// The drawing font of a widget font in the given colour.
TFont FontFromQFont(const QFont &font, TColor color);

// A face painted off-screen on a transparent image of the given size, so that
// pixels left alone (rounded corners, transparent faces) show the parent.
QImage PaintFace(QSize size, const TFont &font, const std::function<void(TCanvas &)> &paint);

// The number of glyphs a button takes from a new glyph strip: the count of
// squares side by side when the width is a whole multiple of the height (1
// for six or more), else the current count.
int GlyphCountOfStrip(const QImage &strip, int currentCount);

// A bitmap of the program's resources by its name ("TRUE", "FALSE", ...);
// a null image when there is none.
QImage LoadResourceBitmap(const QString &name);
// The picture with every pixel of the given colour made transparent.
QImage WithTransparentColor(const QImage &image, QRgb transparent);

// A widget that fills its background with the colour.
void SetBackgroundColor(QWidget *widget, TColor color);
// The one-pixel raised edge of panels and toolbars: highlight top and left,
// shadow bottom and right.
void DrawRaisedFrame(QPainter &painter, const QRect &rect);

// The focus frame of list items: every other pixel of the rectangle's edge
// inverted.
void DrawFocusRect(TCanvas &canvas, const QRect &rect);
// A dotted line that inverts the pixels under it (the grids' sizing and move
// feedback).
void DrawXorLine(TCanvas &canvas, QPoint from, QPoint to, int width);

// The width of the screen a widget is on (the primary screen before it is
// shown); hints are wrapped to it.
int ScreenWidthOf(const QWidget *widget);

// Runs an event handler of the owner. A failure must not cross the event
// loop: it is handed to the installed error handler (the application shows it
// in its message box) and the control carries on. The silent abort (EAbort)
// ends the handler without a message.
void CallHandler(const std::function<void()> &handler);
using TControlErrorHandler = std::function<void(const QString &message)>;
// Installs the handler for failures of event handlers; returns the previous one.
TControlErrorHandler SetControlErrorHandler(TControlErrorHandler handler);

// Base of the windowless controls: a widget without focus that draws on its
// parent's surface, remembers where the mouse was last seen, and passes the
// group broadcast among the controls of its parent.
class TwzGraphicControl : public QWidget {
    Q_OBJECT
public:
    explicit TwzGraphicControl(QWidget *parent = nullptr);

    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    // Colour of the caption; the widget font gives name, size and styles.
    TColor FontColor() const { return m_fontColor; }
    void SetFontColor(TColor color);
    TFont Font() const { return FontFromQFont(font(), m_fontColor); }

    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);

    bool ShowHint() const { return m_showHint; }
    void SetShowHint(bool on) { m_showHint = on; }
    QMenu *PopupMenu() const { return m_popupMenu; }
    void SetPopupMenu(QMenu *menu) { m_popupMenu = menu; }

    // True when this control is the one under the global point in its window.
    bool IsControlAt(QPoint globalPos) const;
    // Where the mouse was last seen by this control, in global coordinates.
    std::optional<QPoint> LastMousePos() const { return m_lastMousePos; }

protected:
    // The mouse entered or left the control.
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}
    virtual void EnabledChanged() { update(); }
    virtual void FontChanged() { update(); }
    virtual void SysColorChanged() { update(); }
    virtual void CaptionChanged() { update(); }
    // The caption's accelerator was typed.
    virtual void DialogChar() {}
    // A sibling went down in a group (see BroadcastButtonPressed).
    virtual void ButtonPressed(int /*groupIndex*/, TwzGraphicControl * /*sender*/) {}
    // Hands ButtonPressed to every other windowless control of the parent.
    void BroadcastButtonPressed(int groupIndex);
    void NoteMousePos(QPoint globalPos) { m_lastMousePos = globalPos; }

    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool event(QEvent *event) override;

private:
    TColor m_color = clBtnFace;
    TColor m_fontColor = clWindowText;
    QString m_caption;
    bool m_showHint = true;
    QMenu *m_popupMenu = nullptr;
    int m_shortcutId = 0;
    std::optional<QPoint> m_lastMousePos;
};

} // namespace tabulix
