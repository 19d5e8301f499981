#pragma once

// The small window a torn-off toolbar floats in, and the translucent
// rectangles that show where a dragged window or tool window will land.

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <memory>

namespace tabulix {

class TwzToolBar;

// A frameless, translucent rectangle that lets the mouse through.
class TTransparentForm : public QWidget {
    Q_OBJECT
public:
    TTransparentForm();
};

// The float window draws its own caption bar, so that pressing it starts
// the window's own drag (which can dock the toolbar again) on every window
// system; its position is its outer corner.
class TwzFloatWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int CaptionHeight = 16;

    // A tool window of the owner form, staying on top of it.
    explicit TwzFloatWindow(QWidget *owner);
    ~TwzFloatWindow() override;

    // The area below the caption that holds the toolbar.
    QWidget *ClientArea() const { return m_client; }
    void SetClientSize(int width, int height);
    TwzToolBar *ToolBar() const { return m_toolBar; }
    void SetToolBar(TwzToolBar *bar) { m_toolBar = bar; }
    // The drag outline, for as long as the window lives.
    TTransparentForm *TransparentForm() const { return m_outline.get(); }
    bool Dragging() const { return m_down; }

    // Captures the mouse and starts the outline drag as if the window had
    // been pressed with the cursor at the given global position.
    void Capture(QPoint cursorPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QRect CloseButtonRect() const;
    void StartDrag(QPoint cursorPos);
    void DragTo(QPoint cursorPos);
    void EndDrag();

    QWidget *m_client;
    TwzToolBar *m_toolBar = nullptr;
    std::unique_ptr<TTransparentForm> m_outline;
    QRect m_rect;
    bool m_down = false;
    QPoint m_oldPos;
};

// Marks the drop area of a tool window dragged over its host: one shared
// highlight rectangle follows the dock rectangle of the drag.
class TTransparentDragDockObject {
public:
    explicit TTransparentDragDockObject(QWidget *AControl);

    QWidget *Control() const { return m_control; }
    void DrawDragDockImage(const QRect &dockRect);
    void EraseDragDockImage();
    // The image is not erased between moves: the highlight just follows.
    bool GetEraseWhenMoving() const { return false; }

    // The highlight shared by every drag, made on first use.
    static TTransparentForm *HighlightForm();

private:
    QPointer<QWidget> m_control;
};

} // namespace tabulix
