/*
 * Places the layout's items in right-aligned rows that wrap. Each row is filled with as many items
 * as fit at their size hints. Arrange does the work in both of its modes: heightForWidth and
 * minimumSize only measure, while setGeometry also places the items. The layout owns the items it
 * is given and deletes them when it is destroyed.
 */
#include "configeditor/mainwindow/ButtonRowLayout.h"

#include <QWidget>

#include <algorithm>

namespace {

constexpr int kSpacing = 6;

}  // namespace

// The same spacing separates items within a row and separates the rows.
ButtonRowLayout::ButtonRowLayout(QWidget* parent) : QLayout(parent) { setSpacing(kSpacing); }

// takeAt removes an item without deleting it, so only the items still held here are deleted.
ButtonRowLayout::~ButtonRowLayout() {
    for (QLayoutItem* item : m_items)
        delete item;
}

void ButtonRowLayout::addItem(QLayoutItem* item) { m_items.push_back(item); }

QLayoutItem* ButtonRowLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? m_items[static_cast<size_t>(index)] : nullptr;
}

QLayoutItem* ButtonRowLayout::takeAt(int index) {
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem* item = m_items[static_cast<size_t>(index)];
    m_items.erase(m_items.begin() + index);
    return item;
}

int ButtonRowLayout::count() const { return static_cast<int>(m_items.size()); }

QSize ButtonRowLayout::sizeHint() const {
    int width = 0;
    int height = 0;
    for (QLayoutItem* item : m_items) {
        const QSize hint = item->sizeHint();
        // Spacing goes only between items: hints of 80 and 60 with spacing 6 give 146.
        width += hint.width() + (width > 0 ? spacing() : 0);
        height = std::max(height, hint.height());
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

QSize ButtonRowLayout::minimumSize() const {
    int width = 0;
    for (QLayoutItem* item : m_items)
        width = std::max(width, item->sizeHint().width());
    const QMargins margins = contentsMargins();
    // The height is that of the rows at this width: items of 80 and 60 at width 80 take one row
    // each.
    return {width + margins.left() + margins.right(), heightForWidth(width + margins.left() + margins.right())};
}

int ButtonRowLayout::heightForWidth(int width) const { return Arrange(QRect(0, 0, width, 0), false); }

void ButtonRowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    Arrange(rect, true);
}

int ButtonRowLayout::Arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    int top = area.top();
    size_t first = 0;
    while (first < m_items.size()) {
        // As many as fit, but at least one, make a row.
        size_t end = first;
        int rowWidth = 0;
        int rowHeight = 0;
        while (end < m_items.size()) {
            const QSize hint = m_items[end]->sizeHint();
            const int wider = rowWidth + (end > first ? spacing() : 0) + hint.width();
            // The first item of a row is always taken, even when it is wider than the area, so
            // every pass moves on.
            if (end > first && wider > area.width())
                break;
            rowWidth = wider;
            rowHeight = std::max(rowHeight, hint.height());
            ++end;
        }
        if (apply) {
            // Right alignment: in an area spanning x 0..299, a row of width 146 starts at 154, and
            // its last item ends at 299.
            int left = area.right() + 1 - rowWidth;
            for (size_t i = first; i < end; ++i) {
                const QSize hint = m_items[i]->sizeHint();
                m_items[i]->setGeometry(QRect(left, top, hint.width(), rowHeight));
                left += hint.width() + spacing();
            }
        }
        top += rowHeight + spacing();
        first = end;
    }
    // This drops the spacing added after the last row: two rows of 30 give 66.
    const int used = m_items.empty() ? 0 : top - spacing() - area.top();
    return used + contentsMargins().top() + contentsMargins().bottom();
}
