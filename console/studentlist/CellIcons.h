#pragma once
// The pictures of the student list's cells, drawn by the program at the
// chosen size (24 or 32 pixels) so that no picture files are needed. Indexes
// as in UserListColumns.h; each picture has an enabled and a greyed form.
// The check boxes of the selection column are 16 pixels.
//
// Main thread only (pixmaps).

#include <QPixmap>

#include <vector>

class CellIcons {
public:
    explicit CellIcons(int size);

    int Size() const { return m_size; }
    // A null pixmap outside the list.
    QPixmap Cell(int index, bool enabled) const;
    QPixmap CheckBox(int index) const;

private:
    int m_size;
    std::vector<QPixmap> m_enabled;
    std::vector<QPixmap> m_disabled;
    std::vector<QPixmap> m_checkBoxes;
};

// The greyed form of a picture.
QPixmap DisabledPixmap(const QPixmap& pixmap);
