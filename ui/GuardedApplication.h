#pragma once
// The pieces of a program's run that both programs share: an application
// object that survives an exception escaping an event handler, and the end
// of the program in its normal order when the system asks for it.

#include <QApplication>

#include <functional>

class QWidget;

// Shows an exception that escapes an event handler in the application's
// error box and goes on, as the teacher would otherwise lose the program.
// Qt's own texts are German, and no text's markup loads anything
// (MarkupGuard), from the application's start.
class TGuardedApplication : public QApplication {
public:
    TGuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The program's title, which is also the caption of a box that has none.
// Kept as the application's name, never as its display name: Qt's X11 and
// Wayland windows append a display name to every caption, and captions must
// read exactly as the program gives them.
void SetApplicationTitle(const char* title);

// Ends the program from inside the event loop: the open dialogs and boxes
// are closed first, then the main window (when there is one), then the loop
// is left with exit code 0, also when the window refuses to close.
void CloseWindowsAndLeaveLoop(QWidget* mainWindow);

// The end that a termination signal asks for, once: logged, then
// beforeClosing (what the program must stop before its windows close), then
// CloseWindowsAndLeaveLoop. Later calls do nothing.
void EndOnRequest(QWidget* mainWindow, const std::function<void()>& beforeClosing = {});

// Runs the event loop. When the end was asked for before the loop ran (exec()
// would forget an exit asked for before it), end runs at its first pass.
void RunEventLoop(QApplication& app, const std::function<void()>& end);
