#pragma once
// A top-level window's outer bounds: where its frame is and how large it is
// with the frame, the one kind in which the windows keep their geometry, so
// that bounds read from a window and given back place it exactly where it
// was, also after it was hidden, filled the screen or the program started
// anew.
//
// A window manager tells a window's frame only while it shows the window,
// and Qt forgets it again when the window is hidden or fills the screen.
// So the frame seen last is remembered with the window; a window that was
// never framed takes the frame of another shown window of its kind (a
// window manager frames them alike), and once its own frame is known a
// window placed with a frame that was not its own is placed again.
//
// Main thread only.

class QRect;
class QWidget;

// The frame's place and the outer size; while the window system reports no
// frame (hidden, full screen, not yet framed), the inner area with the
// frame the window is known to have.
QRect WindowFrameBounds(const QWidget& window);

// Moves and sizes the window so that its frame has these bounds; the inner
// area is never made smaller than the window's minimum size.
void SetWindowFrameBounds(QWidget& window, const QRect& bounds);
