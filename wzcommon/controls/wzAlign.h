#pragma once

// Edge alignment of child widgets: a child aligned to an edge of its parent
// is stretched along that edge and stacked after the children already placed
// there; top and bottom come first, then left and right, then the client
// child takes what is left. Children of one edge are placed in creation
// (child) order. The parent's contents rectangle is the area
// handed out, so a parent with margins keeps a frame free.

#include <QRect>

class QWidget;

namespace tabulix {

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

TAlign ControlAlign(const QWidget *control);
// Stores the alignment and arranges the parent's aligned children again.
void SetControlAlign(QWidget *control, TAlign align);

// Places the visible aligned children of the parent inside its contents
// rectangle.
void AlignControls(QWidget *parent);

// Holds back the arranging of a parent's children while several of them
// change, and arranges them once at the end.
class TAlignGuard {
public:
    explicit TAlignGuard(QWidget *parent);
    ~TAlignGuard();
    TAlignGuard(const TAlignGuard &) = delete;
    TAlignGuard &operator=(const TAlignGuard &) = delete;

private:
    QWidget *m_parent;
};

} // namespace tabulix
