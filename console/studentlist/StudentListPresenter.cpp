/*
 * Turns the current tab and the row snapshot into a column layout and a description of every cell,
 * for the list widget to paint. BuildColumns clears the slots and adds the tab's column types,
 * measuring text through ITextMeasurer and sizing icon columns from the host's icon size.
 * ColumnLeft, ColumnAt and GetRowWidth all derive positions by summing those widths in order. Cell
 * dispatches on the tab to a per-tab builder that mixes the row's flags with live state: the
 * host's running transfer and the shown views. TabClick only records the tab, so the layout stays
 * the previous tab's until BuildColumns runs again.
 */
#include "console/studentlist/StudentListPresenter.h"

#include "console/studentlist/StudentListHost.h"
#include "console/studentlist/StudentListTexts.h"
#include "console/views/ConsoleViews.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Caps each measurement at kMaxMeasuredTextWidth: a 900-pixel name counts as 400.
int Measured(ITextMeasurer& measurer, const std::string& text, bool bold) {
    return std::min(measurer.TextWidth(text, bold), kMaxMeasuredTextWidth);
}

// A negative image gives an Empty cell, so an image lookup that finds nothing draws nothing.
CellVisual Icon(int image, bool enabled = true) {
    CellVisual cell;
    if (image < 0) return cell;
    cell.kind = CellKind::Icon;
    cell.image = image;
    cell.enabled = enabled;
    return cell;
}

}  // namespace

// The inset centres a bar kProgressHeight high. For top 0, bottom 20 the inset is 6, giving 6..14;
// with an odd gap the integer division leaves the bar one pixel taller. For left 10, right 110 and
// percent 50, split is 60; the percent is clamped, so split never leaves left..right.
ProgressBar DrawProgressBar(int left, int top, int right, int bottom, int percent) {
    ProgressBar bar;
    const int inset = (bottom - top - kProgressHeight) / 2;
    bar.top = top + inset;
    bar.bottom = bottom - inset;
    bar.split = left + static_cast<int>((right - left) * 0.01 * std::clamp(percent, 0, 100));
    return bar;
}

StudentListPresenter::StudentListPresenter(IStudentListHost& host, ConsoleViews& views, IMainCommands& mainCommands,
                                           IStudentCommands& commands)
    : m_host(host), m_views(views), m_main(mainCommands), m_commands(commands) {}

// Also nulls every def slot, so ColumnDef on an index from the old layout returns nullptr.
void StudentListPresenter::ClearColumns() {
    m_columnCount = 0;
    m_columnWidths.fill(0);
    m_columnDefs.fill(nullptr);
}

// On failure the count is unchanged. BuildColumns ignores the result, so a type that does not fit
// or is unknown simply has no column.
bool StudentListPresenter::AddColumn(int32_t type, const std::vector<StudentRow>& rows,
                                      ITextMeasurer& measurer) {
    if (m_columnCount >= kMaxColumns) return false;
    const UserListColumn* def = FindColumn(type);
    if (!def) return false;
    const int icon = m_host.IconSize();
    int width = 0;
    switch (type) {
        case kColName: {
            // The width starts from the bold all-row teacher name and the loop begins at index 1,
            // so rows[0]'s measureName is never measured.
            width = Measured(measurer, kAllRowTeacherName, true);
            for (size_t i = 1; i < rows.size(); ++i) width = std::max(width, Measured(measurer, rows[i].measureName, true));
            width += 8;
            break;
        }
        case kColComputer: {
            // rows[0]'s computer is measured bold, then every row, rows[0] included, is measured
            // normal; the widest result wins.
            if (!rows.empty()) width = Measured(measurer, rows[0].pc, true);
            for (const StudentRow& row : rows) width = std::max(width, Measured(measurer, row.pc, false));
            width += 16;
            break;
        }
        // With icon size 24 this is 112; the default icon column is 28, or kDefaultCellWidth when
        // the icon size is not positive.
        case kColTransferStatus: width = 4 * icon + 16; break;
        case kColSelect: width = kCheckImageSize + 4; break;
        default: width = icon > 0 ? icon + 4 : kDefaultCellWidth; break;
    }
    m_columnDefs[static_cast<size_t>(m_columnCount)] = def;
    m_columnWidths[static_cast<size_t>(m_columnCount)] = width;
    ++m_columnCount;
    return true;
}

void StudentListPresenter::BuildColumns(const std::vector<StudentRow>& rows, ITextMeasurer& measurer) {
    ClearColumns();
    for (int32_t type : TabColumnTypes(m_tab)) AddColumn(type, rows, measurer);
}

int StudentListPresenter::ColumnWidth(int index) const {
    if (index < 0 || index >= m_columnCount) return 0;
    return m_columnWidths[static_cast<size_t>(index)];
}

// Sums the widths before index. For widths 100, 28, 28, ColumnLeft(2) is 128; an index past the
// count gives the total, and a negative one gives 0.
int StudentListPresenter::ColumnLeft(int index) const {
    int left = 0;
    for (int i = 0; i < index && i < m_columnCount; ++i) left += m_columnWidths[static_cast<size_t>(i)];
    return left;
}

const UserListColumn* StudentListPresenter::ColumnDef(int index) const {
    if (index < 0 || index >= m_columnCount) return nullptr;
    return m_columnDefs[static_cast<size_t>(index)];
}

int32_t StudentListPresenter::ColumnType(int column) const {
    const UserListColumn* def = ColumnDef(column);
    return def ? def->Type : kColEnd;
}

// Never 0, so a tab without columns still reports a width of 1.
int StudentListPresenter::GetRowWidth() const {
    const int width = ColumnLeft(m_columnCount);
    return width == 0 ? 1 : width;
}

// For widths 100 and 28, x 99 is column 0, x 100 is column 1 and x 128 is -1.
int StudentListPresenter::ColumnAt(int x) const {
    if (x < 0) return -1;
    int right = 0;
    for (int i = 0; i < m_columnCount; ++i) {
        right += m_columnWidths[static_cast<size_t>(i)];
        if (right > x) return i;
    }
    return -1;
}

// Either 28 or 36 pixels for the two icon sizes.
int StudentListPresenter::ItemHeight() const { return m_host.IconSize() + 4; }

// A logged-off student is silver, and an accepted logged-on one is red. Outside the system tab, a
// logged-off row never shows the selection colour.
RowColors StudentListPresenter::GetRowColors(const StudentRow& row, bool selected) const {
    RowColors colors;
    if (!row.LoggedOn()) {
        colors.text = kColorSilver;
    } else {
        colors.text = row.accepted ? kColorRed : kColorBlack;
    }
    colors.background = selected ? kColorSkyBlue : kColorInfoBk;
    if (!row.LoggedOn() && m_tab != kTabSystem) colors.background = kColorInfoBk;
    return colors;
}

// Column 0 is always the name cell, whatever the tab.
CellVisual StudentListPresenter::Cell(const StudentRow& row, int column, int listCount, bool selected) const {
    if (column == 0) return NameCell(row, selected);
    if (column < 0 || column >= m_columnCount) return {};
    switch (m_tab) {
        case kTabLocks: return row.LoggedOn() ? LocksCell(row, column) : CellVisual{};
        case kTabDesktop: return row.LoggedOn() ? DesktopCell(row, column) : CellVisual{};
        case kTabFiles:
            if (row.LoggedOn()) return FilesCell(row, column, selected);
            // A student whose connection ended in a transfer keeps the sign
            // that he missed files.
            if (row.transferFailed > 0 && !row.isAll && ColumnType(column) == kColTransferStatus)
                return TransferCell(row);
            return {};
        case kTabSystem: return SystemCell(row, column, listCount, selected);
        default: return {};
    }
}

CellVisual StudentListPresenter::NameCell(const StudentRow& row, bool selected) const {
    CellVisual cell;
    cell.kind = CellKind::Text;
    cell.color = GetRowColors(row, selected).text;
    if (row.isAll) {
        cell.text = m_tab == kTabDesktop ? kAllRowTeacherName : kAllRowListName;
        cell.bold = true;
        return cell;
    }
    cell.text = row.listName;
    if (row.ExamMode()) {
        cell.bold = true;
        cell.color = kColorRed;
    }
    return cell;
}

CellVisual StudentListPresenter::LocksCell(const StudentRow& row, int column) const {
    // In this tab the column index is the lock type.
    const int type = column;
    if (type < kLockTypeFirst || type > kLockTypeLast) return {};
    // The all row uses the protected style except for the PC lock.
    bool protectedStyle = row.isProtected || row.isAll;
    if (row.isAll && type == kLockPc) protectedStyle = false;
    return Icon(GetColumnImage(ColumnType(column), protectedStyle, row.blocked[static_cast<size_t>(type)]));
}

CellVisual StudentListPresenter::DesktopCell(const StudentRow& row, int column) const {
    switch (ColumnType(column)) {
        case kColSendToAll: {
            int image = GetColumnImage(kColSendToAll, false, false);
            // While a TCP view runs, the send column keeps its idle image; otherwise sending shows
            // the active image and receiving shows the receive icon.
            if (!row.screenTcp) {
                if (row.screenSend) image = GetColumnImage(kColSendToAll, false, true);
                else if (row.screenRecv) image = kImageScreenRecv;
            }
            return Icon(image);
        }
        case kColScreenView:
            // View and mosaic look active only while ConsoleViews shows them, and only for the all
            // row or a row being viewed.
            return Icon(GetColumnImage(kColScreenView, false,
                                       m_views.IsScreenViewShown() && (row.isAll || row.screenView)));
        case kColMosaic:
            return Icon(GetColumnImage(kColMosaic, false, m_views.IsMosaicShown() && (row.isAll || row.screenView)));
        case kColScreenTcp:
            if (row.isAll) return {};
            return Icon(GetColumnImage(kColScreenTcp, false, row.screenTcp));
        default: return {};
    }
}

CellVisual StudentListPresenter::FilesCell(const StudentRow& row, int column, bool selected) const {
    switch (ColumnType(column)) {
        case kColSelect: {
            CellVisual cell;
            cell.kind = CellKind::CheckBox;
            // The disabled images sit kCheckDisabledOffset after the normal ones.
            cell.image = row.transferSelected ? kCheckSelected : kCheckNotSelected;
            // A running transfer keeps its selection: the students it serves
            // cannot be dropped from it half way.
            if (m_host.GetTransferActive() != 0) {
                cell.image += kCheckDisabledOffset;
                cell.enabled = false;
            }
            return cell;
        }
        case kColShare: return Icon(GetColumnImage(kColShare, false, row.shareOpen));
        case kColTransferStatus: {
            CellVisual cell;
            if (row.isAll) {
                cell.kind = CellKind::Text;
                cell.text = kTransferProgressTitle;
                cell.bold = true;
                cell.color = GetRowColors(row, selected).text;
                return cell;
            }
            // A row neither selected nor failed gets an empty status cell.
            if (!row.transferSelected && row.transferFailed == 0) return cell;
            return TransferCell(row);
        }
        default: return {};
    }
}

// The mark text and bold style appear only when files failed; the progress value is carried either
// way.
CellVisual StudentListPresenter::TransferCell(const StudentRow& row) const {
    CellVisual cell;
    cell.kind = CellKind::Progress;
    cell.progress = row.progress;
    cell.failed = row.transferFailed > 0;
    cell.text = cell.failed ? kTransferFailedMark : "";
    cell.bold = cell.failed;
    cell.color = kColorMaroon;
    return cell;
}

CellVisual StudentListPresenter::SystemCell(const StudentRow& row, int column, int listCount,
                                              bool selected) const {
    // With one row or fewer, the accept/remove and action icons are drawn disabled.
    const bool several = listCount > 1;
    switch (ColumnType(column)) {
        case kColComputer: {
            if (!row.LoggedOn()) return {};
            CellVisual cell;
            cell.kind = CellKind::Text;
            cell.text = row.pc;
            cell.bold = row.isAll || row.ExamMode();
            cell.color = GetRowColors(row, selected).text;
            return cell;
        }
        case kColAcceptRemove:
            if (row.isAll) return Icon(kImageAllAcceptRemove, several);
            // Nothing is shown for an offline computer-only row or a row without names.
            if ((!row.LoggedOn() && row.computerOnly) || !row.hasNames) return {};
            return Icon(GetColumnImage(kColAcceptRemove, false, !row.accepted), several);
        // Wake appears only for computer-only rows. It is disabled while the row is logged on, and
        // offline it is enabled only when a MAC is known.
        case kColWake: {
            const int image = GetColumnImage(kColWake, false, false);
            if (row.isAll) return Icon(image);
            if (!row.computerOnly) return {};
            if (row.LoggedOn()) return Icon(image, false);
            return Icon(image, row.hasMac);
        }
        case kColDisconnect:
        case kColReboot:
        case kColShutdown:
            if (!row.isAll && !row.LoggedOn()) return {};
            return Icon(GetColumnImage(ColumnType(column), false, false), several);
        default: return {};
    }
}

// With a tolerance of 3, a press at (10,10) released at (13,7) is a click; released at (14,10) it
// is not.
bool StudentListPresenter::IsClick(int downX, int downY, int upX, int upY) {
    return std::abs(upX - downX) <= kClickTolerance && std::abs(upY - downY) <= kClickTolerance;
}

// Stores the new pair and returns true only when it differs from the stored one, so the widget
// updates the hint once per cell entered.
bool StudentListPresenter::HoverChanged(int row, int column) {
    if (row == m_hoverRow && column == m_hoverColumn) return false;
    m_hoverRow = row;
    m_hoverColumn = column;
    return true;
}

void StudentListPresenter::ResetHover() {
    m_hoverRow = -1;
    m_hoverColumn = -1;
}

// The tab is recorded even when it is out of range; only an index in 0..kTabCount-1 sets a status
// text. Hover is reset because the old cell indexes no longer apply.
bool StudentListPresenter::TabClick(int tab) {
    if (tab == m_lastTabIndex) return false;
    m_lastTabIndex = tab;
    m_tab = tab;
    if (tab >= 0 && tab < kTabCount) m_host.SetStatusText(kTabStatusTexts[tab]);
    ResetHover();
    return true;
}
