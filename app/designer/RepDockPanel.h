#pragma once

// The designer's left dock site. Tool windows dropped on it are reparented
// into a tree of zones: a drop at a side of a docked window splits that
// window's zone at that side. Each docked tool window carries a caption grip
// by which it is dragged out again, or over to another zone. The zones are
// written to and read from a small binary stream of their own.

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QSplitter;
class QToolButton;

namespace tabulix {

class TTransparentDragDockObject;

enum class TDockSide { Left, Top, Right, Bottom, Client };

class TRepDockPanel : public QWidget {
    Q_OBJECT
public:
    explicit TRepDockPanel(QWidget *parent = nullptr);
    ~TRepDockPanel() override;

    // The tool windows that may dock here; any other control is refused.
    void AddDockable(QWidget *toolWindow);
    bool CanDock(const QWidget *control) const;
    // The docked tool windows in zone order, and those of them not hidden.
    QList<QWidget *> DockClients() const;
    int VisibleDockClientCount() const;
    bool IsDocked(const QWidget *control) const;

    // Docks a tool window at a side of a docked one, or of the whole panel
    // when Target is none; the window keeps its visibility.
    void DockClient(QWidget *control, QWidget *Target, TDockSide side);
    // Takes a docked tool window out of its zone; a zone left with one
    // window merges into its parent. The window is left without a parent.
    void RemoveClient(QWidget *control);
    // Gives every zone of a split the same share.
    void ResetBounds();

    // The zones as a stream: "TXDL", a version, then the zone tree.
    QByteArray SaveLayout() const;
    // Reads a stream whole before changing anything: one that does not
    // parse, or names a window that cannot dock here, changes nothing and
    // gives false. Windows docked before and not named are floated.
    bool LoadLayout(const QByteArray &stream);

    // The zone of a drop at a global point over a docked window: the
    // window's fifths from each edge give the sides, the middle the client
    // side. Nothing docked under the point gives the bottom of the panel.
    QWidget *DropTarget(QPoint globalPos, const QWidget *dragged, TDockSide &side) const;

    // Dragging a tool window by its grip: what the host answers while the
    // window moves over the panel (whether it docks and where it would
    // land), the drop, and what follows a window leaving the panel.
    std::function<bool(QWidget *source, QPoint globalPos, QRect &dockRect)> OnDockOver;
    std::function<void(QWidget *source, QPoint globalPos)> OnDockDrop;
    std::function<void(QWidget *client)> OnUnDock;
    // Floats a window that leaves the panel at a global top-left corner.
    std::function<void(QWidget *client, QPoint topLeft)> OnFloat;

private:
    QWidget *Root() const { return m_root; }
    void SetRoot(QWidget *root);

    QPointer<QWidget> m_root;
    QList<QPointer<QWidget>> m_dockables;
};

// The caption grip of a tool window: its caption and a close button. While
// the window is docked the grip stands in for its frame; dragging it from a
// docked or a floating window moves the window over the dock site, which
// shows where it would land, and a release docks it there or floats it.
class TDockGrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int GripHeight = 16;

    TDockGrip(QWidget *toolWindow, QWidget *parent);
    ~TDockGrip() override;

    void SetSite(TRepDockPanel *site) { m_site = site; }
    void SetCaption(const QString &caption);
    QString Caption() const;

    // The steps of a drag, by global cursor position; the mouse handlers
    // run them, and tests may too.
    void BeginDrag(QPoint globalPos);
    void DragTo(QPoint globalPos);
    void EndDrag(QPoint globalPos);
    bool Dragging() const { return m_drag != nullptr; }
    // Where the drag would land now.
    QRect DragRect() const { return m_dragRect; }

    // Runs when the grip is pressed, before the drag starts.
    std::function<void()> OnStartDock;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QWidget *m_toolWindow;
    QPointer<TRepDockPanel> m_site;
    QToolButton *m_close;
    QString m_caption;
    std::unique_ptr<TTransparentDragDockObject> m_drag;
    QPoint m_grabOffset;
    QRect m_dragRect;
    bool m_overSite = false;
};

} // namespace tabulix
