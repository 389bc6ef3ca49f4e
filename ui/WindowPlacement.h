#pragma once
// Placing top-level windows: dialogs over their owner, and every window
// inside the available area of its screen, frame and title bar included,
// also when its size or place was made for a larger screen.

class QRect;
class QWidget;

// Moves window so that its centre lies on the centre of parent (the
// application's active window when parent is null), keeping its size, and
// then keeps it on the screen (KeepWindowOnScreen). False, and nothing
// moved, without a window or a parent other than the window itself.
bool CenterWindow(QWidget* window, QWidget* parent = nullptr);

// bounds cut to the size of area where they are larger, then moved as
// little as it takes to lie inside it. Bounds whose place nobody chose
// (placed false: a window that the window manager is to place) stay as
// they are when they lie inside, else they are centred on the area.
QRect FitInside(const QRect& bounds, const QRect& area, bool placed = true);

// Keeps the window's frame inside the available area of the screen it is
// on: a window larger than the area is made as large as the area, one that
// leaves it is moved in as far as it takes. A window that is not on the
// screen yet is fitted with the frame it is known or thought to have, and
// once more when it shows, with the frame the window manager gave it, so
// that the frame of the first window of a program, which nobody knows
// before it shows, keeps it inside too. Call it when the window is about to
// be shown (before it or in its show event); full screen, maximised and
// minimised windows are left to the window manager.
void KeepWindowOnScreen(QWidget& window);
