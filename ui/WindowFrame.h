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

#include <functional>

class QPoint;
class QRect;
class QWidget;

// The frame's place and the outer size; while the window system reports no
// frame (hidden, full screen, not yet framed), the inner area with the
// frame the window is known to have.
QRect WindowFrameBounds(const QWidget& window);

// Moves and sizes the window so that its frame has these bounds; the inner
// area is never made smaller than the window's minimum size.
void SetWindowFrameBounds(QWidget& window, const QRect& bounds);

// Moves the window so that its frame's top-left corner is at place, keeping
// its size: by the frame the window system reports now, else once it
// reports one. Before the window is first shown the window system places
// the frame itself.
void MoveWindowFrame(QWidget& window, const QPoint& place);

// Whether the window system reports the window's frame now.
bool IsFrameReported(const QWidget& window);

// Calls then once, when the window system first reports the frame of the
// window as it is now shown; a later call replaces one that has not run
// yet. Never, when no frame is ever reported (no window manager that draws
// frames) or the window system's window goes first.
void WhenFrameReported(QWidget& window, std::function<void()> then);
