/*
 * Routes the showing, closing and screenshot hand-over of the console's three views through one
 * object that owns their windows. Every operation first checks that its window was supplied, so a
 * missing window turns each call on it into a no-op or false. ShowScreenView and ShowMosaic both
 * stop every screen stream and close the other view before they open. The constructor installs the
 * object as the screenshot sink, and the destructor puts back the sink it replaced.
 */
#include "console/views/ConsoleViews.h"

#include "console/lockbar/LockBar.h"
#include "console/mainwindow/MainWindow.h"
#include "console/screenviews/MosaicForm.h"
#include "console/screenviews/ScreenForm.h"
#include "console/studentlist/StudentCommands.h"

ViewWindows MakeViewWindows() {
    // The views close by refreshing the main window's list, which exists
    // whenever a view can be shown. The lock bar is the main window's bar
    // face.
    const ScreenViewServices services = ListScreenViewServices(RefreshUserListForm);
    ViewWindows windows;
    windows.screenView = std::make_unique<TScreenForm>(services);
    windows.mosaic = std::make_unique<TfrmMosaik>(services);
    windows.bar = std::make_unique<LockBar>();
    return windows;
}

ConsoleViews::ConsoleViews(IStudentCommands& students, ViewWindows windows)
    : m_students(students), m_windows(std::move(windows)) {
    // Keeps the sink that was installed before, so the destructor can restore it.
    m_previousSink = SetScreenshotSink(this);
}

ConsoleViews::~ConsoleViews() {
    // Before the windows go, so that no picture is handed to one that is
    // being destroyed.
    SetScreenshotSink(m_previousSink);
}

bool ConsoleViews::IsScreenViewShown() const { return HasScreenView() && m_windows.screenView->IsShown(); }

bool ConsoleViews::IsMosaicShown() const { return HasMosaic() && m_windows.mosaic->IsShown(); }

bool ConsoleViews::IsBarShown() const { return HasBar() && m_windows.bar->IsShown(); }

void ConsoleViews::ShowScreenView(CKemUser* user) {
    if (!HasScreenView()) return;
    m_students.StopScreenStreamsAll();
    CloseMosaic();
    m_windows.screenView->ShowUser(user);
}

void ConsoleViews::ShowMosaic() {
    if (!HasMosaic()) return;
    m_students.StopScreenStreamsAll();
    CloseScreenView();
    m_windows.mosaic->Show();
}

void ConsoleViews::ShowBar() {
    if (HasBar()) m_windows.bar->Show();
}

void ConsoleViews::CloseScreenView() {
    // Close reaches only a shown window, so closing a hidden or missing view does nothing.
    if (IsScreenViewShown()) m_windows.screenView->Close();
}

void ConsoleViews::CloseMosaic() {
    if (IsMosaicShown()) m_windows.mosaic->Close();
}

void ConsoleViews::CloseBar() {
    if (IsBarShown()) m_windows.bar->Close();
}

void ConsoleViews::LayoutBar() {
    if (HasBar()) m_windows.bar->Layout();
}

// The sink's visibility queries are the same checks as the Is...Shown members, so a missing window
// reads as not visible.
bool ConsoleViews::IsMosaicVisible() { return IsMosaicShown(); }

bool ConsoleViews::IsScreenFormVisible() { return IsScreenViewShown(); }

void ConsoleViews::ShowMosaicScreenshot(CKemUser* user, const std::string& jpeg) {
    if (HasMosaic()) m_windows.mosaic->ShowScreenshot(user, jpeg);
}

bool ConsoleViews::ShowScreenFormScreenshot(CKemUser* user, const std::string& jpeg) {
    return HasScreenView() && m_windows.screenView->ShowScreenshot(user, jpeg);
}

// Unlike ShowScreenView, this shows the view as it is. It neither stops the streams nor closes the
// mosaic.
void ConsoleViews::ShowScreenForm() {
    if (HasScreenView()) m_windows.screenView->Show();
}

void ConsoleViews::ScreenshotFailed(CKemUser* user) {
    // When both views are shown, only the mosaic hears of the failure.
    if (IsMosaicShown()) {
        m_windows.mosaic->ScreenshotFailed(user);
        return;
    }
    if (IsScreenViewShown()) m_windows.screenView->ScreenshotFailed(user);
}
