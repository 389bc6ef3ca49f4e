#pragma once
// The caption of a shown window as a desktop shows it. The offscreen
// platform of the tests shows none, so this applies the rule of Qt's X11
// (xcb) windows to the window's own title: an application display name that
// the program set is appended after " — " unless the title ends with it, and
// an empty title shows the application's name. Include only from tests that
// link Qt Widgets.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>
#include <QWidget>
#include <QWindow>

namespace orvtest {

// The display name when the program set one, else empty: without one,
// Qt's display name follows the application's name.
inline QString SetDisplayName() {
    const QString name = QCoreApplication::applicationName();
    const QString probe = name + QStringLiteral("-probe");
    QCoreApplication::setApplicationName(probe);
    const QString display = QGuiApplication::applicationDisplayName();
    QCoreApplication::setApplicationName(name);
    return display == probe ? QString() : display;
}

// The title of a shown window as the desktop's title bar reads it.
inline QString ShownTitle(const QWidget& widget) {
    const QWindow* window = widget.windowHandle();
    const QString title = window != nullptr ? window->title() : widget.windowTitle();
    const QString display = SetDisplayName();
    if (!display.isEmpty() && !title.endsWith(display))
        return title.isEmpty() ? display : title + QString::fromUtf8(" \u2014 ") + display;
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

}  // namespace orvtest
