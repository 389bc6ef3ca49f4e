#include "ui/FittedMessageBox.h"

#include "ui/WindowFrame.h"
#include "ui/WindowPlacement.h"

#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTextEdit>
#include <QWindow>

#include <algorithm>

namespace {

// Rows of text at most, however tall the screen: more is not read in a box
// but in its details.
constexpr int kMaxRows = 25;
// Rows of one line of the text at most; a longer line ends in "…".
constexpr int kRowsPerLine = 3;
// A row at most this wide: wider lines read badly.
constexpr int kMaxRowWidth = 600;
// What a box needs beside its text: margins, the icon and its indent.
constexpr int kSideReserve = 140;
// And above and below it: the window manager's title bar, the margins, the
// row of buttons and the spacing between.
constexpr int kChromeHeight = 180;
// The details' area: a quarter of the screen's height, within these.
constexpr int kMinDetailsHeight = 100;
constexpr int kMaxDetailsHeight = 300;
// Rows measured one by one may come out a pixel or two narrower than the
// label lays them out.
constexpr int kRowSlack = 4;
// Qt's box is never wider than this: the screen's width less 480 pixels,
// at most 1000, or the whole width of a screen of up to 1024 pixels.
constexpr int kQtBoxMargin = 480;
constexpr int kQtBoxMaxWidth = 1000;
constexpr int kQtSmallScreen = 1024;

constexpr const char* kLabelName = "qt_msgbox_label";

int QtWidthLimit(const QRect& area) {
    if (area.width() <= kQtSmallScreen) return area.width();
    return std::min(area.width() - kQtBoxMargin, kQtBoxMaxWidth);
}

int DetailsHeight(const QRect& area) { return std::clamp(area.height() / 4, kMinDetailsHeight, kMaxDetailsHeight); }

}  // namespace

QScreen* FittedMessageBox::ScreenForBox() {
    if (const QWindow* focus = QGuiApplication::focusWindow(); focus != nullptr && focus->screen() != nullptr)
        return focus->screen();
    if (QScreen* under = QGuiApplication::screenAt(QCursor::pos())) return under;
    return QGuiApplication::primaryScreen();
}

FittedMessageBox::FittedMessageBox(QScreen* screen) {
    if (screen != nullptr) setScreen(screen);
}

QRect FittedMessageBox::Area() const {
    const QScreen* shown = screen();
    return shown != nullptr ? shown->availableGeometry() : QRect();
}

bool FittedMessageBox::SetBoundedText(const std::string& text, const std::vector<BoxLineKind>& kinds) {
    QLabel* label = findChild<QLabel*>(QString::fromLatin1(kLabelName));
    const QFontMetrics metrics(label != nullptr ? label->font() : font());
    const QRect area = Area();
    BoxTextLimits limits;
    limits.rowWidth = area.isValid() ? std::min(kMaxRowWidth, QtWidthLimit(area) - kSideReserve) : kMaxRowWidth;
    // Room for the details too: they may be opened.
    const int height = area.isValid() ? area.height() - kChromeHeight - DetailsHeight(area) : 0;
    limits.rows = std::clamp(height / std::max(metrics.lineSpacing(), 1), 3, kMaxRows);
    limits.rowsPerLine = kRowsPerLine;
    const BoxText bounded = BoundBoxText(text, metrics, limits, kinds);
    setText(bounded.shown);
    // Qt narrows a box's text to its own measure and wraps it again; at
    // this width the rows stay as they were laid out.
    if (label != nullptr) label->setMinimumWidth(bounded.widestRow + kRowSlack);
    return bounded.shortened;
}

void FittedMessageBox::SetBoundedDetails(const std::string& details) {
    setDetailedText(WithPlainLineBreaks(details));
    // Qt's details are a plain-text field of a fixed height that scrolls;
    // the height is made the one that the text's rows left room for.
    if (auto* area = findChild<QTextEdit*>()) {
        const QRect screenArea = Area();
        area->setFixedHeight(screenArea.isValid() ? DetailsHeight(screenArea) : kMinDetailsHeight);
        area->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    }
}

void FittedMessageBox::showEvent(QShowEvent* event) {
    QMessageBox::showEvent(event);
    FitToScreen();
}

void FittedMessageBox::resizeEvent(QResizeEvent* event) {
    QMessageBox::resizeEvent(event);
    FitToScreen();
}

void FittedMessageBox::moveEvent(QMoveEvent* event) {
    QMessageBox::moveEvent(event);
    FitToScreen();
}

// The text was bounded for the screen, so this only moves a box that grew
// (its details opened) or was placed past an edge; it shrinks one only
// when the screen is smaller than the one its text was bounded for.
void FittedMessageBox::FitToScreen() {
    const QRect area = Area();
    if (!isVisible() || m_fitting || !area.isValid()) return;
    m_fitting = true;
    const QRect frame = WindowFrameBounds(*this);
    const QSize border = frame.size() - size();
    const QRect fitted = FitInside(QRect(frame.topLeft(), size() + border), area);
    if (fitted.size() != size() + border) setFixedSize(fitted.size() - border);
    if (fitted.topLeft() != frame.topLeft()) MoveWindowFrame(*this, fitted.topLeft());
    m_fitting = false;
}
