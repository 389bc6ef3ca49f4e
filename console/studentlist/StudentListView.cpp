/*
 * Shows the student list as a QListView whose model reports only a row count, while a delegate
 * paints each row cell by cell from the view's snapshot m_rows, asking the presenter for columns,
 * cell contents and colours. RefreshUserList takes a sorted snapshot, rebuilds the columns and
 * lays the rows out again. RepaintRows and RepaintEntries only renew row data. An event filter on
 * the viewport turns a press and release into a click. The click goes to the presenter with a
 * copied row, and FinishClick then refreshes or repaints before showing the cell's hint; a hover
 * shows a hint when the hovered cell changes. Refreshes never nest: a request made during a
 * refresh sets a pending flag, and the running refresh loops once more.
 */
#include "console/studentlist/StudentListView.h"

#include "base/CritSec.h"
#include "classroom/KemUserList.h"
#include "console/studentlist/CellIcons.h"
#include "console/studentlist/StudentCommands.h"
#include "console/studentlist/StudentListHost.h"
#include "console/studentlist/StudentListTexts.h"
#include "console/views/ConsoleViews.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QTabBar>

#include <algorithm>

namespace {

QColor ToQColor(Rgb rgb) { return QColor(rgb.r, rgb.g, rgb.b); }

// Any button other than right or middle, including extra buttons and NoButton, is treated as left.
MouseButton ToButton(Qt::MouseButton button) {
    if (button == Qt::RightButton) return MouseButton::Right;
    if (button == Qt::MiddleButton) return MouseButton::Middle;
    return MouseButton::Left;
}

// Packs the Qt modifiers into the presenter's bit set. Shift with Ctrl gives kShiftBit | kCtrlBit;
// the Meta key is not mapped.
uint8_t ToShift(Qt::KeyboardModifiers modifiers) {
    uint8_t shift = 0;
    if (modifiers & Qt::ShiftModifier) shift |= kShiftBit;
    if (modifiers & Qt::AltModifier) shift |= kAltBit;
    if (modifiers & Qt::ControlModifier) shift |= kCtrlBit;
    return shift;
}

}  // namespace

// Measures with the list's own font, normal and bold.
class StudentListView::Measurer : public ITextMeasurer {
public:
    explicit Measurer(const QWidget& widget) : m_widget(widget) {}
    // Reads the widget's font at every call, so a font change applies at the next BuildColumns.
    // Text is passed as UTF-8 and measured by horizontal advance, with or without bold.
    int TextWidth(const std::string& text, bool bold) override {
        QFont font = m_widget.font();
        font.setBold(bold);
        return QFontMetrics(font).horizontalAdvance(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
    }

private:
    const QWidget& m_widget;
};

// Parented to the view, so Qt deletes the model together with the view.
StudentListModel::StudentListModel(StudentListView& view) : QAbstractListModel(&view), m_view(view) {}

// A flat list: only the invalid root index has children.
int StudentListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_count; }

// Serves only display and accessible text, both the row's listName. Other roles, and rows beyond
// the snapshot, give an empty QVariant.
QVariant StudentListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
    const auto& rows = m_view.Rows();
    if (!index.isValid() || static_cast<size_t>(index.row()) >= rows.size()) return {};
    return QString::fromStdString(rows[static_cast<size_t>(index.row())].listName);
}

// Grows or shrinks at the end. From 3 to 5, rows 3..4 are inserted; from 5 to 2, rows 2..4 are
// removed. RowsChanged then runs in every case, because the kept rows may hold new data.
void StudentListModel::SetCount(int count) {
    if (count > m_count) {
        beginInsertRows(QModelIndex(), m_count, count - 1);
        m_count = count;
        endInsertRows();
    } else if (count < m_count) {
        beginRemoveRows(QModelIndex(), count, m_count - 1);
        m_count = count;
        endRemoveRows();
    }
    RowsChanged();
}

void StudentListModel::RowsChanged() {
    // With zero rows no signal is sent, since index(-1) would be invalid.
    if (m_count > 0) emit dataChanged(index(0), index(m_count - 1));
}

StudentListDelegate::StudentListDelegate(StudentListView& view) : QStyledItemDelegate(&view), m_view(view) {}

// Every row has the same size: the view's item width and the presenter's item height. This matches
// setUniformItemSizes in the constructor.
QSize StudentListDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return QSize(m_view.ItemWidth(), m_view.Presenter().ItemHeight());
}

void StudentListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const auto& rows = m_view.Rows();
    if (!index.isValid() || static_cast<size_t>(index.row()) >= rows.size()) return;
    const StudentRow& row = rows[static_cast<size_t>(index.row())];
    StudentListPresenter& presenter = m_view.Presenter();
    const bool selected = option.state & QStyle::State_Selected;
    const QRect rect = option.rect;
    const int listCount = static_cast<int>(rows.size());

    painter->save();
    // The background is filled first, in the presenter's row colour for the selected or unselected
    // state, and the cells are drawn over it.
    painter->fillRect(rect, ToQColor(presenter.GetRowColors(row, selected).background));
    const CellIcons& icons = m_view.Icons();
    int left = rect.left();
    // Cells run left to right and left accumulates the widths. With widths 20, 120 and 40, the
    // cells start at offsets 0, 20 and 140 from the row's left edge.
    for (int column = 0; column < presenter.ColumnCount(); ++column) {
        const int width = presenter.ColumnWidth(column);
        const QRect cellRect(left, rect.top(), width, rect.height());
        const CellVisual cell = presenter.Cell(row, column, listCount, selected);
        // The transfer column's title and bar run on to the row's right edge.
        const bool status = presenter.ColumnDef(column)->Type == kColTransferStatus;
        const int statusLeft = left + kProgressIndentLeft;
        // statusRight is measured from the row's right edge rather than the column's, so the
        // transfer text or bar can use all the remaining width.
        const int statusRight = rect.left() + rect.width() - kProgressIndentRight;
        switch (cell.kind) {
            case CellKind::Text: {
                QFont font = m_view.font();
                font.setBold(cell.bold);
                painter->setFont(font);
                painter->setPen(ToQColor(cell.color));
                const QRect textRect = status ? QRect(statusLeft, rect.top(), statusRight - statusLeft, rect.height())
                                              : cellRect.adjusted(kNameIndent, 0, 0, 0);
                // Plain text, cut to the cell: names come from the network.
                const QString text = QFontMetrics(font).elidedText(QString::fromStdString(cell.text), Qt::ElideRight,
                                                                   std::max(0, textRect.width()));
                painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
                break;
            }
            case CellKind::Icon:
                // Centred by item height and icon size. With an item height of 24 and icons of 16,
                // the icon sits 4 pixels below the row top.
                painter->drawPixmap(left, rect.top() + (presenter.ItemHeight() - icons.Size()) / 2,
                                    icons.Cell(cell.image, cell.enabled));
                break;
            case CellKind::CheckBox:
                // Centred by the row height and kCheckImageSize rather than by the icon size.
                painter->drawPixmap(left, rect.top() + (rect.height() - kCheckImageSize) / 2,
                                    icons.CheckBox(cell.image));
                break;
            case CellKind::Progress: {
                const int barLeft = statusLeft;
                int barRight = statusRight;
                if (cell.failed) {
                    // The mark stands right of a shorter bar, plain text.
                    QFont font = m_view.font();
                    font.setBold(cell.bold);
                    const QString mark = QString::fromStdString(cell.text);
                    const int markWidth = QFontMetrics(font).horizontalAdvance(mark);
                    // The bar gives up the mark's width plus the gap. With statusRight 300, a mark
                    // 40 wide and a gap of 4, barRight becomes 256 and the mark starts at 260. It
                    // is clamped so that it never falls left of barLeft.
                    barRight = std::max(barLeft, statusRight - markWidth - kFailedMarkGap);
                    painter->setFont(font);
                    painter->setPen(ToQColor(cell.color));
                    painter->drawText(QRect(barRight + kFailedMarkGap, rect.top(), markWidth, rect.height()),
                                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, mark);
                }
                // When there is no room left, the mark stays drawn and the bar is skipped.
                if (barRight <= barLeft) break;
                const ProgressBar bar =
                    DrawProgressBar(barLeft, rect.top(), barRight, rect.top() + rect.height(), cell.progress);
                // QRect built from two points is inclusive, hence the -1s. Green runs from barLeft
                // to split-1 and red from split to barRight-1, inside the bar's top and bottom.
                painter->fillRect(QRect(QPoint(barLeft, bar.top), QPoint(bar.split - 1, bar.bottom - 1)),
                                  ToQColor(kColorGreen));
                painter->fillRect(QRect(QPoint(bar.split, bar.top), QPoint(barRight - 1, bar.bottom - 1)),
                                  ToQColor(kColorRed));
                break;
            }
            case CellKind::Empty: break;
        }
        left += width;
    }
    // Restores the font and pen set for the cells, so that later items start from the painter's
    // state before this row.
    painter->restore();
}

StudentListView::StudentListView(IStudentListHost& host, ConsoleViews& views, IMainCommands& mainCommands,
                                 IStudentCommands& commands, CKemUserList* list, QWidget* parent)
    : QListView(parent),
      m_host(host),
      m_views(views),
      m_commands(commands),
      m_list(list),
      m_presenter(host, views, mainCommands, commands),
      m_measurer(std::make_unique<Measurer>(*this)),
      m_model(new StudentListModel(*this)) {
    setObjectName(QStringLiteral("UserList"));
    setModel(m_model);
    setItemDelegate(new StudentListDelegate(*this));
    // One column, top to bottom, with no wrapping. Relayout turns wrapping on when more than one
    // display column is set.
    setViewMode(QListView::ListMode);
    setFlow(QListView::TopToBottom);
    setWrapping(false);
    // Uniform sizes let Qt take one sizeHint for all rows, which holds because the delegate
    // returns the same size for every row.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Mouse tracking delivers moves with no button held, which the hover hints need.
    setMouseTracking(true);
    setSpacing(0);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, ToQColor(kColorInfoBk));
    setPalette(colours);
    // Mouse and enter/leave events arrive at the viewport and not at the view, so the filter is
    // installed there.
    viewport()->installEventFilter(this);
    // Lets a command started by the presenter trigger a refresh, which goes through the guard
    // against nested refreshes.
    m_presenter.SetRefreshHandler([this] { RefreshUserList(); });
}

StudentListView::~StudentListView() = default;

QTabBar* StudentListView::MakeTabBar(QWidget* parent) {
    auto* tabs = new QTabBar(parent);
    tabs->setObjectName(QStringLiteral("TabSet1"));
    // Tabs are added in kTabCaptions order, so a tab index is also the index into kTabStatusTexts.
    for (const char* caption : kTabCaptions) tabs->addTab(QString::fromUtf8(caption));
    tabs->setCurrentIndex(0);
    return tabs;
}

void StudentListView::AttachTabBar(QTabBar* tabs) {
    // Drops only the old bar's connections to this view, so a replaced bar no longer drives it. A
    // null bar just detaches.
    if (m_tabs) disconnect(m_tabs, nullptr, this, nullptr);
    m_tabs = tabs;
    if (!tabs) return;
    connect(tabs, &QTabBar::currentChanged, this, &StudentListView::OnTabChanged);
    // currentIndex is -1 for an empty bar and is clamped to 0.
    m_presenter.SetTab(std::max(0, tabs->currentIndex()));
}

void StudentListView::OnTabChanged(int index) {
    if (index < 0) return;
    // The presenter decides whether a tab change needs a refresh. A negative index, from a bar
    // that became empty, is ignored.
    if (m_presenter.TabClick(index)) RefreshUserList();
}

// With no list given, the global list is read at each call, so it may change between refreshes or
// be null.
CKemUserList* StudentListView::List() const { return m_list ? m_list : glbKemUserList; }

// Icons are created on first use, one set for each host icon size. The unique_ptr keeps a returned
// reference valid when other sizes are added to the map later.
const CellIcons& StudentListView::Icons() const {
    const int size = m_host.IconSize();
    auto& icons = m_icons[size];
    if (!icons) icons = std::make_unique<CellIcons>(size);
    return *icons;
}

// A refresh asked for inside DoRefresh, for example by a closing view, only sets m_refreshPending.
// The loop then runs DoRefresh again until a pass asks for none, so the final pass sees the latest
// state.
void StudentListView::RefreshUserList() {
    if (m_refreshing) {
        m_refreshPending = true;
        return;
    }
    m_refreshing = true;
    do {
        m_refreshPending = false;
        DoRefresh();
    } while (m_refreshPending);
    m_refreshing = false;
}

void StudentListView::DoRefresh() {
    // Taken before the snapshot so that the current row can be set again afterwards.
    const int current = currentIndex().row();
    CKemUserList* list = List();
    // A sorted snapshot; with no list the rows become empty and the model count becomes 0.
    m_rows = list ? TakeStudentSnapshot(*list, m_host.NameChoice(), true) : std::vector<StudentRow>();
    m_model->SetCount(static_cast<int>(m_rows.size()));

    // Clears the host's transfer flag once no transfer is running.
    if (m_host.GetTransferActive() != 0 && m_commands.CountTransferRunning() <= 0) m_host.SetTransferActive(0);
    m_presenter.ClearColumns();
    // With nobody logged on, all screen streams stop and the screen and mosaic views close.
    if (m_commands.CountLoggedOn() == 0) {
        m_commands.StopScreenStreamsAll();
        m_views.CloseScreenView();
        m_views.CloseMosaic();
    }
    // While the bar is shown, only the caption and the bar layout are renewed. The columns cleared
    // just above are not rebuilt.
    if (m_views.IsBarShown()) {
        m_host.UpdateCaption();
        m_views.LayoutBar();
        viewport()->update();
        return;
    }
    // The tab is read from the bar at each refresh, so a change made by the program is followed
    // too.
    if (m_tabs) m_presenter.SetTab(std::max(0, m_tabs->currentIndex()));
    m_presenter.BuildColumns(m_rows, *m_measurer);
    m_host.ApplyTabControls(m_presenter.Tab());
    m_host.UpdateCaption();
    m_host.UpdateListHeader();
    Relayout();
    m_host.ListLayoutChanged();
    // Sets the current index again without touching the selection. Because it goes by position,
    // after a re-sort it may land on a different student.
    if (current >= 0 && current < m_model->rowCount()) {
        selectionModel()->setCurrentIndex(m_model->index(current), QItemSelectionModel::NoUpdate);
    }
    viewport()->update();
}

void StudentListView::RepaintRows() {
    CKemUserList* list = List();
    // Not sorted: the rows follow the list's current order, and the columns stay as built.
    m_rows = list ? TakeStudentSnapshot(*list, m_host.NameChoice(), false) : std::vector<StudentRow>();
    m_model->SetCount(static_cast<int>(m_rows.size()));
    viewport()->update();
}

void StudentListView::RepaintEntries(const std::vector<CKemUserRef>& entries) {
    // During a refresh the work is deferred to the next pass of its loop, which reads every entry
    // anyway.
    if (m_refreshing) {
        m_refreshPending = true;
        return;
    }
    CKemUserList* list = List();
    if (list == nullptr) return;
    // Asked before the list's lock is taken: the window reads it from the
    // school data.
    const NameStyle choice = m_host.NameChoice();
    std::vector<int> changed;
    {
        // The entries are read under the list's lock, because other threads may change them.
        CAutoCritSec guard(&list->LockSection());
        for (const CKemUserRef& entry : entries) {
            // Every row holding the entry is updated, at a cost of entries × rows comparisons.
            for (size_t i = 0; i < m_rows.size(); ++i) {
                if (m_rows[i].user.Get() != entry.Get()) continue;
                // An entry that left the list keeps its row until the rebuild.
                if (list->Contains(entry.Get())) m_rows[i] = MakeStudentRow(*entry, choice);
                changed.push_back(static_cast<int>(i));
            }
        }
    }
    // Only the rectangles of changed rows are repainted, not the whole viewport.
    for (const int row : changed) viewport()->update(visualRect(m_model->index(row, 0)));
    // The last transfer ended with this change: the selection column and
    // the transfer button change for every row.
    if (m_host.GetTransferActive() != 0 && m_commands.CountTransferRunning() <= 0) {
        m_host.SetTransferActive(0);
        viewport()->update();
    }
}

int StudentListView::GetRowWidth() const { return m_presenter.GetRowWidth(); }

void StudentListView::SetDisplayColumns(int count) {
    // At least one display column.
    count = std::max(1, count);
    if (count == m_displayColumns) return;
    m_displayColumns = count;
    Relayout();
}

// A single column is at least as wide as both the viewport and the row, so wide columns scroll
// horizontally. Otherwise the viewport is shared out: 900 pixels over 3 columns gives 300 each,
// and never less than 1.
int StudentListView::ItemWidth() const {
    const int width = viewport()->width();
    if (m_displayColumns <= 1) return std::max(width, m_presenter.GetRowWidth());
    return std::max(1, width / m_displayColumns);
}

void StudentListView::Relayout() {
    // More than one display column: rows run down and on into the next
    // column, as in a multi-column list box.
    setWrapping(m_displayColumns > 1);
    // doItemsLayout asks sizeHint again, so a new item width takes effect.
    doItemsLayout();
    viewport()->update();
}

void StudentListView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // Needed after every resize, since the item width depends on the viewport width.
    Relayout();
}

int StudentListView::RowAt(const QPoint& point) const {
    const QModelIndex index = indexAt(point);
    return index.isValid() ? index.row() : -1;
}

int StudentListView::ColumnAtPoint(const QPoint& point) const {
    const int row = RowAt(point);
    // The column comes from x relative to the row's own left edge, which matters with more than
    // one display column.
    if (row >= 0) return m_presenter.ColumnAt(point.x() - visualRect(m_model->index(row)).left());
    // Beside the rows: the column as it would be in the display column.
    const int width = ItemWidth();
    const int x = point.x() + horizontalOffset();
    return m_presenter.ColumnAt(width > 0 ? x % width : x);
}

QRect StudentListView::CellRect(int row, int column) const {
    const QRect rect = visualRect(m_model->index(row));
    // Offsets the column within its row's rectangle, in viewport coordinates.
    return QRect(rect.left() + m_presenter.ColumnLeft(column), rect.top(), m_presenter.ColumnWidth(column),
                 rect.height());
}

bool StudentListView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != viewport()) return QListView::eventFilter(watched, event);
    switch (event->type()) {
        // The second press of a double click is a press like any other, so
        // that it is a second click.
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: MouseDown(static_cast<QMouseEvent*>(event)); break;
        case QEvent::MouseButtonRelease: MouseUp(static_cast<QMouseEvent*>(event)); break;
        case QEvent::MouseMove: MouseMove(static_cast<QMouseEvent*>(event)); break;
        case QEvent::Enter:
        case QEvent::Leave: MouseEnterOrLeave(); break;
        default: break;
    }
    // The event is not swallowed here, so the list view's own handling, such as selection, still
    // runs.
    return QListView::eventFilter(watched, event);
}

void StudentListView::MouseDown(QMouseEvent* event) {
    // A press only records where it was, which button and which modifiers; the action waits for
    // the release.
    const QPoint point = event->position().toPoint();
    m_downX = point.x();
    m_downY = point.y();
    m_downButton = event->button();
    m_downShift = ToShift(event->modifiers());
}

void StudentListView::MouseUp(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const bool pressed = m_downButton != Qt::NoButton;
    // A release counts as a click only after a recorded press and when IsClick accepts the
    // movement. The press state is cleared before anything runs, so a dialog opened by the click
    // starts with no press recorded.
    const bool click = pressed && StudentListPresenter::IsClick(m_downX, m_downY, point.x(), point.y());
    m_downX = m_downY = -1;
    m_downButton = Qt::NoButton;
    m_downShift = 0;
    if (!click) return;
    const int row = RowAt(point);
    const int column = ColumnAtPoint(point);
    // The row is copied before Click, because a refresh during the command replaces m_rows. A
    // point outside the rows gives an empty copy and a null row.
    const CSaveUser saved(m_rows, row);
    const AfterClick after =
        m_presenter.Click(saved.Row(), ToButton(event->button()), column, ToShift(event->modifiers()));
    FinishClick(after, saved.Row() ? saved.Row()->user : CKemUserRef(), column);
}

void StudentListView::FinishClick(AfterClick after, const CKemUserRef& user, int column) {
    if (after == AfterClick::Nothing) return;
    // Refresh rebuilds everything; any other answer except Nothing only repaints the rows.
    if (after == AfterClick::Refresh) RefreshUserList();
    else RepaintRows();
    if (!user) {
        ShowHint(nullptr, column);
        return;
    }
    const NameStyle choice = m_host.NameChoice();
    StudentRow row;
    {
        // The hint's row is made again from the entry after the command, under the list's lock, so
        // that the hint shows the entry's new state.
        CAutoCritSec guard(List() ? &List()->LockSection() : nullptr);
        row = MakeStudentRow(*user, choice);
    }
    ShowHint(&row, column);
}

void StudentListView::MouseMove(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const int row = RowAt(point);
    const int column = ColumnAtPoint(point);
    // The status text is renewed only when the hovered row or column changes, not on every move.
    if (!m_presenter.HoverChanged(row, column)) return;
    const CSaveUser saved(m_rows, row);
    ShowHint(saved.Row(), column);
}

void StudentListView::MouseEnterOrLeave() {
    // Entering or leaving clears the status text and the hover state, so the next move shows a
    // hint again.
    m_host.SetStatusText("");
    m_presenter.ResetHover();
}

void StudentListView::ShowHint(const StudentRow* row, int column) {
    // When the presenter gives no hint, the status text stays as it was.
    if (const auto hint = m_presenter.Hint(row, column)) m_host.SetStatusText(*hint);
}
