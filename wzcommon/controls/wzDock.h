#pragma once

// Dockable toolbars: docks along the window edges hold toolbars in rows; a
// toolbar moves along its row and across rows with its grip, tears off into
// a small floating window and docks again when that window is dragged over
// a dock. The layout of toolbars and tool windows is kept in the program's
// settings.

#include "wzcommon/controls/wzAlign.h"
#include "wzcommon/controls/wzControlKit.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QSettings;

namespace tabulix {

class TwzToolBar;
class TwzFloatWindow;

enum TDockOrientation { doBoth, doVert, doHorz };

using TAddRemoveEvent = std::function<void(QObject *sender, bool adding, TwzToolBar *bar)>;
using TSizeChangedEvent = TNotifyEvent;
using TCloseFloatWindowEvent = TNotifyEvent;

// A panel along one window edge whose toolbars lie in rows of RowSize
// pixels; its extent (height of a top or bottom dock, width of a left or
// right dock) follows the rows in use.
class TwzDock : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int RowSize READ RowSize WRITE SetRowSize)
public:
    explicit TwzDock(QWidget *parent = nullptr);

    TAlign Align() const { return ControlAlign(this); }
    void SetAlign(TAlign align) { SetControlAlign(this, align); }
    int RowSize() const { return m_rowSize; }
    void SetRowSize(int size);
    bool IsHorizontal() const;
    // Height of a top or bottom dock, width of a left or right one.
    int Extent() const;

    // Called once the dock and its toolbars are set up.
    void Loaded();
    // Fits the extent to the rows in use, dropping empty rows.
    void AdjustBounds();
    void BarAddedOrRemoved(bool Adding, TwzToolBar *Bar);

    TAddRemoveEvent OnAddRemoveBar;
    TSizeChangedEvent OnSizeChanged;

private:
    void setExtent(int extent, bool grow);

    int m_rowSize = 29;
};

// The grip at the start of a docked toolbar; dragging it moves the toolbar.
class TwzDragBox : public QWidget {
    Q_OBJECT
public:
    explicit TwzDragBox(TwzToolBar *toolBar);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TwzToolBar *m_toolBar;
};

// A toolbar: its controls stand side by side (docked in a top or bottom dock
// or floating) or stacked (in a left or right dock) after the grip.
class TwzToolBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool CanFloat READ CanFloat WRITE SetCanFloat)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    explicit TwzToolBar(QWidget *parent = nullptr);
    ~TwzToolBar() override;

    bool CanFloat() const { return m_canFloat; }
    void SetCanFloat(bool on) { m_canFloat = on; }
    TDockOrientation Orientation() const { return m_orientation; }
    void SetOrientation(TDockOrientation orientation) { m_orientation = orientation; }
    // Shown as the caption of the float window.
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption) { m_caption = caption; }

    bool IsFloat() const { return m_isFloat; }
    // The float window, or none while docked.
    QWidget *FloatWindow() const;
    // The float window's visibility while floating, else the toolbar's own.
    bool IsVisible() const;
    void SetIsVisible(bool visible);
    TwzDragBox *DragBox() const { return m_dragBox; }

    // alTop in a top or bottom dock, alLeft in a left or right dock, alNone
    // while floating.
    TAlign GetDockAlign() const;
    // The toolbar's client area: its rectangle inset by one pixel.
    QRect GetClientRect() const { return contentsRect(); }

    void Loaded();
    // Docks in a new row at the dock's inner edge.
    void AddToDock(TwzDock *Dock);
    void DockTo(TwzDock *D, int X, int Y);
    // Docks into the first dock of the form under the point (in the form's
    // coordinates) that takes the toolbar's orientation, and continues the
    // drag as a docked move.
    bool DockAtPoint(QWidget *F, QPoint Q);
    // Moves a docked toolbar, pushing against its neighbours; tears it off
    // when dragged out of the dock. False when the move was refused.
    bool MoveTo(int X, int Y);
    void BeginFloat();
    void FloatAt(int X, int Y);
    void ArrangeControls();
    void AdjustBounds();

    // The toolbar's own mouse and resize handling, assigned to its events.
    void BarMouseDown(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void BarMouseMove(QObject *Sender, Qt::KeyboardModifiers Shift, int X, int Y);
    void BarMouseUp(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void BarResize(QObject *Sender);

    // Where the cursor was last seen by the drag, in global coordinates.
    void NoteCursorPos(QPoint globalPos) { m_cursorPos = globalPos; }

    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnResize;
    TCloseFloatWindowEvent OnCloseFloatWindow;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class TwzFloatWindow;

    TwzDock *ParentDock() const;
    QPoint CursorPos() const;
    // Resizes now and runs the resize handling at once, also while hidden.
    void SetSize(QSize size);
    // The grip at the start: left of the controls in a top or bottom dock,
    // above them otherwise.
    void PlaceGrip();

    TwzDragBox *m_dragBox;
    QPointer<TwzFloatWindow> m_window;
    bool m_isFloat = false;
    bool m_down = false;
    int m_lastX = 0;
    int m_lastY = 0;
    TDockOrientation m_orientation = doBoth;
    bool m_canFloat = true;
    QString m_caption;
    bool m_destroying = false;
    std::optional<QPoint> m_cursorPos;
};

// An etched line between groups of controls on a toolbar.
class TwzSeparator : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Blank READ Blank WRITE SetBlank)
public:
    explicit TwzSeparator(QWidget *parent = nullptr);

    bool Blank() const { return m_blank; }
    void SetBlank(bool blank);
    TAlign Align() const { return ControlAlign(this); }
    void SetAlign(TAlign align) { SetControlAlign(this, align); }

protected:
    void paintEvent(QPaintEvent *event) override;
    // A press is the toolbar's: it goes on to the parent.
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void SeparatorAlign();

    bool m_blank = false;
};

// The layout of toolbars and tool windows in the settings, below the
// sections "ToolBar/<name>" and "Form/<name>"; every value is text.
void SaveToolBarLayout(TwzToolBar *Bar, QSettings &Ini);
void LoadToolBarLayout(TwzToolBar *Bar, QSettings &Ini);
void SaveToolWindowLayout(QWidget *Form, QSettings &Ini);
// Applies the stored place and size; the stored visibility is handed back
// for the caller to apply.
void LoadToolWindowLayout(QWidget *Form, QSettings &Ini, bool &Visible);

} // namespace tabulix
