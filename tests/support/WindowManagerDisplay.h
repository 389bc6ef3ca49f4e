#pragma once
// An X server of the test program's own (Xvfb) with a window manager that
// draws frames around the windows (openbox), for the tests of where windows
// go and how large they are: the offscreen platform of the other GUI tests
// has no frames, so a window placed by its inner area instead of its frame
// looks right there. Started once per test program, before its
// QApplication, on a display number the server picks itself, so test
// programs that run side by side never share a screen. The server and the
// window manager end after the last test, after the application.

#include <string>

namespace orvtest {

// The server's screen, unless the program asks for another.
inline constexpr int kFramedScreenWidth = 1280;
inline constexpr int kFramedScreenHeight = 1024;

// Starts the server with a screen of the given size and the window manager
// once, waits until the window manager runs, and points DISPLAY and
// QT_QPA_PLATFORM at them. False, with the reason, when either could not be
// started; later calls give the first call's answer, on the first call's
// screen.
bool StartWindowManagerDisplay(std::string& error, int width = kFramedScreenWidth, int height = kFramedScreenHeight);

}  // namespace orvtest
