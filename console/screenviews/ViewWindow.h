#pragma once
// A view's window as the placement rules see it: its position and outer size
// (the window system's frame included), and the desktop of its screen.

#include "console/screenviews/ScreenViewRules.h"

class QWidget;

// The position of the frame and the outer size.
ViewBounds OuterBounds(const QWidget& window);
// Moves and sizes the window so that its outer bounds are these.
void SetOuterBounds(QWidget& window, const ViewBounds& bounds);
// The available area of the window's screen.
ViewBounds DesktopOf(const QWidget& window);
// The available area of the screen that the title bar of a window with
// these outer bounds would start on; when it starts on none, the window's
// own screen's.
ViewBounds DesktopFor(const QWidget& window, const ViewBounds& bounds);
