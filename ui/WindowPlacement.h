#pragma once
// Placing dialog windows.

class QWidget;

// Moves window so that its centre lies on the centre of parent (the
// application's active window when parent is null), keeping its size. The
// top-left corner is kept inside the available area of the parent's screen,
// so a window larger than its parent near the screen's corner does not start
// off-screen. False, and nothing moved, without a window or a parent other
// than the window itself.
bool CenterWindow(QWidget* window, QWidget* parent = nullptr);
