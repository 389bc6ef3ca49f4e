#pragma once
// A row of buttons, aligned to the right, that goes on in a second row (and
// further) when the window is too narrow for all of them, so that every
// button keeps its whole caption at the window's smallest size.

#include <QLayout>

#include <vector>

class ButtonRowLayout : public QLayout {
public:
    explicit ButtonRowLayout(QWidget* parent = nullptr);
    ~ButtonRowLayout() override;
    ButtonRowLayout(const ButtonRowLayout&) = delete;
    ButtonRowLayout& operator=(const ButtonRowLayout&) = delete;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;

    // All buttons in one row.
    QSize sizeHint() const override;
    // The widest button: one a row.
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override { return {}; }
    void setGeometry(const QRect& rect) override;

private:
    // The height the rows take in rect; with apply the items are placed.
    int Arrange(const QRect& rect, bool apply) const;

    std::vector<QLayoutItem*> m_items;  // owned
};
