#pragma once
// The main window on the offscreen platform over recording services and a
// data folder with schools.

#include "console/mainwindow/MainWindow.h"
#include "tests/console/MainWindowFixture.h"
#include "tests/support/LeakSuppressions.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QStackedWidget>

#include <functional>
#include <memory>


namespace orvtest {

class MainWindowGuiFixture : public MainWindowFixture {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "orv_console_gui_test";
        static char* argv[] = {name, nullptr};
        if (QApplication::instance() == nullptr) app_ = new QApplication(argc, argv);
    }

    void TearDown() override {
        window.reset();
        MainWindowFixture::TearDown();
    }

    // The configuration and school data as at start-up, then the window with
    // the given view windows (none, as in the program today).
    void CreateWindow(const std::string& roomXml = "", ViewWindows windows = {}) {
        StartWith(roomXml);
        controller.reset();  // the window makes its own
        window = CreateMainWindow(*context, services, std::move(windows));
    }

    // Pumps events until done() or the time-out, ample for a loaded
    // sanitizer run, has passed.
    static bool WaitFor(const std::function<bool()>& done, int timeoutMs = 30000) {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > timeoutMs) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    template <typename T>
    T* Child(const char* name) const {
        return window->findChild<T*>(name);
    }

    QWidget* CurrentPanel() const { return window->findChild<QStackedWidget*>()->currentWidget(); }

    std::unique_ptr<TfrmUserList> window;

private:
    static QApplication* app_;
};

inline QApplication* MainWindowGuiFixture::app_ = nullptr;

}  // namespace orvtest
