#pragma once
// Answers a modal window that a command opens: polls for a visible top-level
// window of the given object name and runs the answer on it inside its modal
// loop; likewise for a wait window's "Abbrechen" and for the connect dialog.
// A window that never shows fails the test instead of hanging it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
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

// Once: when a wait window captioned caption offers "Abbrechen" (shown and
// enabled), answer(window, button) runs; after about timeoutMs without it
// the wait ends with a failure.
inline void WhenCancelOffered(const std::string& caption, std::function<void(QWidget*, QPushButton*)> answer,
                              int timeoutMs = 10000) {
    auto* timer = new QTimer();
    auto waited = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, caption, answer, waited, timeoutMs] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible() || window->objectName() != "frmWaitMsgWindow" ||
                window->windowTitle().toStdString() != caption) {
                continue;
            }
            auto* cancel = window->findChild<QPushButton*>("btnCancel");
            if (cancel == nullptr || !cancel->isVisible() || !cancel->isEnabled()) continue;
            timer->stop();
            timer->deleteLater();
            answer(window, cancel);
            return;
        }
        *waited += 10;
        if (*waited > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no Abbrechen offered in " << caption;
        }
    });
    timer->start();
}

// Once the connect dialog shows: fills in the password and connects; a
// dialog still open after that (the connect failed) is cancelled.
inline void AnswerConnect(const std::string& password) {
    WhenWindowShows("frmWebWeaverConnect", [password](QWidget* dialog) {
        dialog->findChild<QLineEdit*>("edPwd")->setText(QString::fromStdString(password));
        dialog->findChild<QPushButton*>("btnConnect")->click();
        if (dialog->isVisible()) dialog->findChild<QPushButton*>("btnCancel")->click();
    });
}

}  // namespace orvtest
