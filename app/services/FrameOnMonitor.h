#pragma once

class QWidget;

namespace tabulix {

// Once the window manager has framed a top-level window, brings the frame
// inside the work area of the monitor it lies on: a window sized to fit
// that area leaves no room for a frame whose size is known only after the
// window maps (a title bar below the screen's edge at a large scale
// factor). Acts once; nothing happens where windows have no frame.
void KeepFrameOnMonitor(QWidget *window);

} // namespace tabulix
