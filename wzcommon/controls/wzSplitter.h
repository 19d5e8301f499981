#pragma once

// The splitter between two aligned areas of a window: dragging it resizes
// the control next to it on its aligned side, keeping a minimum size for
// that control and for the rest of the parent, optionally showing the new
// place as an inverted line or pattern first. And the panel that can show a
// size grip in its corner.

#include "platform/graphics/Colors.h"
#include "wzcommon/controls/wzAlign.h"
#include "wzcommon/controls/wzControlKit.h"

#include <QPointer>
#include <QWidget>

namespace tabulix {

enum TResizeStyle { rsNone, rsLine, rsUpdate, rsPattern };

// May change NewSize or refuse it by clearing Accept.
using TCanResizeEvent = std::function<void(QObject *sender, int &NewSize, bool &Accept)>;

class TwzSplitterOverlay;

class TwzSplitter : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Beveled READ Beveled WRITE SetBeveled)
    Q_PROPERTY(int MinSize READ MinSize WRITE SetMinSize)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
public:
    explicit TwzSplitter(QWidget *parent = nullptr);
    ~TwzSplitter() override;

    TAlign Align() const { return ControlAlign(this); }
    void SetAlign(TAlign align);
    bool Beveled() const { return m_beveled; }
    void SetBeveled(bool on);
    TColor Color() const { return m_color; }
    void SetColor(TColor color) { m_color = color; }
    // At least 1.
    int MinSize() const { return m_minSize; }
    void SetMinSize(int size) { m_minSize = std::max(1, size); }
    TResizeStyle ResizeStyle() const { return m_resizeStyle; }
    void SetResizeStyle(TResizeStyle style) { m_resizeStyle = style; }
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool on) { m_transparent = on; }

    // The control a drag would resize: the first visible, enabled control of
    // the parent just beyond the aligned side; none for other alignments.
    QWidget *FindControl() const;
    // The control being resized; none unless dragging.
    QWidget *Control() const { return m_control; }
    // Whether the feedback line is drawn now, and where (parent coordinates).
    bool LineVisible() const { return m_lineVisible; }
    QRect LineRect() const;

    TCanResizeEvent OnCanResize;
    TNotifyEvent OnMoved;
    TNotifyEvent OnPaint;

protected:
    virtual bool CanResize(int &NewSize);
    virtual bool DoCanResize(int &NewSize);
    virtual void StopSizing();

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool IsVertical() const;
    void UpdateCursor();
    void CalcSplitSize(int x, int y, int &newSize, int &split) const;
    void DrawLine();
    void UpdateControlSize();

    QPointer<QWidget> m_activeControl;
    bool m_beveled = false;
    QPointer<QWidget> m_control;
    QPoint m_downPos;
    bool m_lineVisible = false;
    int m_minSize = 40;
    int m_maxSize = 0;
    int m_newSize = 0;
    int m_oldSize = -1;
    TResizeStyle m_resizeStyle = rsPattern;
    int m_split = 0;
    bool m_transparent = true;
    TColor m_color = clBtnFace;
    TwzSplitterOverlay *m_overlay = nullptr;
};

// A panel with a raised edge and, on request, a size grip in its corner.
class TwzPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool SizeGrip READ SizeGrip WRITE SetSizeGrip)
public:
    explicit TwzPanel(QWidget *parent = nullptr);

    TAlign Align() const { return ControlAlign(this); }
    void SetAlign(TAlign align) { SetControlAlign(this, align); }
    bool SizeGrip() const { return m_sizeGrip; }
    void SetSizeGrip(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_sizeGrip = false;
};

} // namespace tabulix
