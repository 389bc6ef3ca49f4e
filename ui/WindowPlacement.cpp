#include "ui/WindowPlacement.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

bool CenterWindow(QWidget* window, QWidget* parent) {
    if (window == nullptr) return false;
    if (parent == nullptr) parent = QApplication::activeWindow();
    if (parent == nullptr || parent == window) return false;
    const QRect outer = parent->frameGeometry();
    const QSize size = window->frameGeometry().size();
    int x = outer.left() + outer.width() / 2 - size.width() / 2;
    int y = outer.top() + outer.height() / 2 - size.height() / 2;
    QScreen* screen = parent->screen();
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect();
    if (!area.isNull()) {
        x = std::max(x, area.left());
        y = std::max(y, area.top());
    }
    window->move(x, y);
    return true;
}
