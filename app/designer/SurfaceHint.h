#pragma once

// The hint of the designer surface: one hint window, the rectangle of the
// surface in which the hint stays valid, and how long it may stay up. The
// hint goes away when the pointer leaves that rectangle or its time ends.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>

class QWidget;

namespace tabulix {

class TwzHint;

class TSurfaceHint : public QObject {
    Q_OBJECT
public:
    // The hint belongs to the surface and reads the pointer in the
    // coordinates of its viewport.
    explicit TSurfaceHint(QWidget *surface);
    ~TSurfaceHint() override;

    // The window that lays out and shows the text; made on first use.
    TwzHint &Window();
    // Shows the text at a screen rectangle; it stays while the pointer is
    // within area and, with a lifetime, until that many milliseconds pass.
    void Show(const QRect &screenRect, const QString &text, const QRect &area, int lifetimeMs = 0);
    void Hide();
    // The pointer moved to P: the hint goes when P is outside its area.
    void PointerAt(QPoint P);
    bool IsShown() const;
    QString Text() const;
    QRect Area() const { return m_area; }
    // The hint's lifetime; inactive for a hint without one.
    QTimer &Lifetime() { return m_lifetime; }

private:
    QWidget *m_surface;
    QPointer<TwzHint> m_window;
    QRect m_area;
    QTimer m_lifetime;
};

} // namespace tabulix
