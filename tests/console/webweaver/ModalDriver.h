#pragma once
// Answers a modal window that a command opens: polls for a visible top-level
// window of the given object name and runs the answer on it inside its modal
// loop. A window that never shows fails the test instead of hanging it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

namespace orvtest {

inline QWidget* VisibleWindow(const std::string& name) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->objectName().toStdString() == name) return window;
    }
    return nullptr;
}

// Once: when the window shows, answer(window) runs; after about timeoutMs
// without it the wait ends with a failure.
inline void WhenWindowShows(const std::string& name, std::function<void(QWidget*)> answer, int timeoutMs = 10000) {
    auto* timer = new QTimer();
    auto waited = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, name, answer, waited, timeoutMs] {
        if (QWidget* window = VisibleWindow(name)) {
            timer->stop();
            timer->deleteLater();
            answer(window);
            return;
        }
        *waited += 10;
        if (*waited > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << name << " did not show";
        }
    });
    timer->start();
}

}  // namespace orvtest
