#pragma once
// The arithmetic of the wait window, apart from its widgets: how long it
// stays and where its parts go.

#include <QPoint>
#include <QSize>

#include <optional>

inline constexpr int kWaitMaxSeconds = 3600;
inline constexpr int kWaitMinMs = 100;
inline constexpr int kWaitMaxMs = 3600 * 1000;
inline constexpr int kWaitMinWidth = 250;
inline constexpr int kWaitMaxWidth = 800;
inline constexpr int kWaitMaxHeight = 600;

// The minimum showing time in milliseconds for a time in seconds: at most an
// hour; 0 (and a negative time) means "done at once".
int WaitMsForSeconds(int seconds);
// A time in milliseconds kept between 100 ms and an hour.
int ClampWaitMs(int ms);

struct WaitWindowLayout {
    QSize client;
    QPoint top;
    std::optional<QPoint> animation;
    QPoint bottom;
    std::optional<QPoint> cancel;
};

// The parts centred in a width of the widest part + 10 (at least 250), one
// under the other, the button "Abbrechen" last when it is offered; the
// client area cut at 800 x 600, so an overlong message is cut rather than
// making the window leave the screen.
WaitWindowLayout ArrangeWaitWindow(QSize top, QSize bottom, std::optional<QSize> animation,
                                   std::optional<QSize> cancel = std::nullopt);
