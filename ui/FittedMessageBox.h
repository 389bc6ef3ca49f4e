#pragma once
// A message box that fits the screen it opens on, whatever text it is
// given. Qt's box makes itself as large as its text (and fixes that size,
// so the window manager cannot shrink it) and grows downwards when its
// details open. This one gets its text bounded for the screen (BoxText.h),
// its details in a scrolling area of bounded height, and once shown, sized
// or moved it keeps its frame inside the screen's available area, so its
// buttons are always on screen.
//
// Built only by QtMessageBoxPresenter::BuildBox, the one builder of boxes.

#include "ui/BoxText.h"

#include <QMessageBox>

#include <string>
#include <vector>

class QScreen;

class FittedMessageBox : public QMessageBox {
public:
    // The screen that a box without an owner opens on: that of the window
    // with the focus, else the one under the mouse, else the primary one.
    static QScreen* ScreenForBox();

    explicit FittedMessageBox(QScreen* screen);

    // The text, bounded for the screen; true when it had to be shortened.
    // kinds: the part of each of its lines in the list that it holds, if
    // any (schooldata/BoxListing.h).
    bool SetBoundedText(const std::string& text, const std::vector<BoxLineKind>& kinds = {});
    // The details, in an area of bounded height.
    void SetBoundedDetails(const std::string& details);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    QRect Area() const;
    void FitToScreen();

    bool m_fitting = false;
};
