/*
 * Builds the bar's seven tool buttons and its pop-up items once, in the constructor, and
 * afterwards draws whatever LockBarState the controller hands to Apply. Button clicks, the
 * direction item and the size items call back into LockBarController, which works out a new state.
 * Right clicks on a button or on the panel open the window's pop-up menu. Icon sets are made per
 * size on first use and kept for the panel's life.
 */
#include "console/lockbar/LockBarPanel.h"

#include "console/lockbar/LockBarTexts.h"
#include "console/studentlist/CellIcons.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QToolButton>
#include <QWidget>

namespace {

// The names are indexed by BarButton, so their order must follow the enum.
constexpr std::array<const char*, kBarButtonCount> kButtonNames = {"KvBtnDark", "KvBtnPrinter", "KvBtnSound", "KvBtnCD",
                                                                   "KvBtnUSB",  "KvBtnInet",    "KvBtnMosaik"};
// The display menu's four sizes, matched by index with their names and captions; Apply ticks the
// one equal to the layout's snapped size.
constexpr std::array<int, 4> kSizes = {24, 32, 48, 64};
constexpr std::array<const char*, 4> kSizeNames = {"Kv24x24", "Kv32x32", "Kv48x48", "Kv64x64"};
constexpr std::array<const char*, 4> kSizeCaptions = {"24 x 24", "32 x 32", "48 x 48", "64 x 64"};

QAction* Named(QAction* action, const char* name) {
    action->setObjectName(name);
    return action;
}

}  // namespace

LockBarPanel::LockBarPanel(QWidget* panel, QMenu* popup, LockBarController& controller)
    : QObject(panel), m_panel(panel), m_popup(popup), m_controller(controller) {
    for (int index = kBtnDark; index < kBarButtonCount; ++index) {
        const auto button = static_cast<BarButton>(index);
        auto* widget = new QToolButton(panel);
        widget->setObjectName(kButtonNames[static_cast<size_t>(index)]);
        widget->setAutoRaise(true);
        widget->setFocusPolicy(Qt::NoFocus);
        widget->setContextMenuPolicy(Qt::CustomContextMenu);
        // The button is captured by value, so each lambda reports its own button.
        connect(widget, &QToolButton::clicked, this, [this, button] { m_controller.ButtonClick(button); });
        connect(widget, &QWidget::customContextMenuRequested, this,
                [this, widget](const QPoint& at) { ShowPopup(widget, at); });
        // Hidden until the first Apply, which shows only the buttons the layout marks visible.
        widget->hide();
        m_buttons[static_cast<size_t>(index)] = widget;
    }
    panel->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(panel, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { ShowPopup(m_panel, at); });
    BuildMenuItems(popup);
}

LockBarPanel::~LockBarPanel() = default;

void LockBarPanel::BuildMenuItems(QMenu* popup) {
    // After the return item: a hidden separator, then the display menu.
    QAction* roomItem = popup->findChild<QAction*>("pmRoomConfigKv");
    QAction* before = roomItem;
    auto* hidden = new QAction(popup);
    hidden->setSeparator(true);
    hidden->setVisible(false);
    popup->insertAction(before, hidden);

    auto* display = new QMenu(QString::fromUtf8(kDisplayMenuCaption), popup);
    display->setObjectName(kDisplayMenuCaption);
    display->menuAction()->setObjectName(kDisplayMenuCaption);
    QAction* onTop = Named(display->addAction(QString::fromUtf8(kOnTopCaption)), "KvOnTop");
    // The on-top item stays hidden, and nothing is connected to it.
    onTop->setVisible(false);
    m_vertical = Named(display->addAction(QString::fromUtf8(kVerticalCaption)), "KvVertikal");
    m_vertical->setCheckable(true);
    connect(m_vertical, &QAction::triggered, this, [this] { m_controller.KvVertikalClick(); });
    display->addSeparator();
    // The group is exclusive, so a click ticks at most one size; Apply sets the tick from the
    // state anyway.
    auto* sizes = new QActionGroup(display);
    for (size_t i = 0; i < kSizes.size(); ++i) {
        QAction* item = Named(display->addAction(QString::fromUtf8(kSizeCaptions[i])), kSizeNames[i]);
        item->setCheckable(true);
        sizes->addAction(item);
        const int size = kSizes[i];
        // Each size item asks for a layout at its own size; LayoutBar snaps that size, and the
        // next Apply moves the tick.
        connect(item, &QAction::triggered, this, [this, size] { m_controller.LayoutBar(size); });
        m_sizes[i] = item;
    }
    popup->insertMenu(before, display);
    popup->insertSeparator(before);

    // The power items and the help item each form a group.
    for (const char* first : {"MenuItem15", "pmKvHelp"}) {
        for (QAction* action : popup->actions()) {
            if (action->objectName() == QLatin1String(first)) {
                popup->insertSeparator(action);
                break;
            }
        }
    }
}

void LockBarPanel::ShowPopup(QWidget* widget, const QPoint& at) { m_popup->popup(widget->mapToGlobal(at)); }

const CellIcons& LockBarPanel::Icons(int size) {
    // operator[] makes an empty slot for a new size, which is filled once; the map owns the icons
    // and keeps the returned reference valid.
    std::unique_ptr<CellIcons>& icons = m_icons[size];
    if (!icons) icons = std::make_unique<CellIcons>(size);
    return *icons;
}

void LockBarPanel::Apply(const LockBarState& state) {
    const CellIcons& icons = Icons(state.layout.iconSize);
    for (int index = kBtnDark; index < kBarButtonCount; ++index) {
        const auto i = static_cast<size_t>(index);
        const BarButtonPlace& place = state.layout.buttons[i];
        QToolButton* button = m_buttons[i];
        button->setVisible(place.visible);
        if (!place.visible) continue;
        button->setGeometry(place.rect.left, place.rect.top, place.rect.width, place.rect.height);
        // Bit 0 of the picture's index is the button's state.
        const QPixmap picture = icons.Cell(kBarButtonImage[i] + (state.on[i] ? 1 : 0), true);
        button->setIcon(QIcon(picture));
        button->setIconSize(picture.size());
    }
    m_vertical->setChecked(state.vertical);
    for (size_t i = 0; i < kSizes.size(); ++i) m_sizes[i]->setChecked(kSizes[i] == state.layout.size);
}
