#pragma once
// The student list without widgets: the columns of the current tab and their
// widths, the hit test, what each cell shows, the status-line hint of each
// cell and the command each cell runs. The list widget only paints what this
// says and passes mouse events in, so that every rule can be tested as a
// table.
//
// Main thread only. Rows are the snapshot of the last refresh; clicks act on
// the entry a row holds, reading its flags as they are now.

#include "console/studentlist/StudentSnapshot.h"
#include "console/studentlist/UserListColumns.h"

#include <array>
#include <functional>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ConsoleViews;
class IMainCommands;
class IStudentCommands;
class IStudentListHost;

class ITextMeasurer {
public:
    virtual ~ITextMeasurer() = default;
    // The width of the text in pixels in the list's font, bold or normal.
    virtual int TextWidth(const std::string& text, bool bold) = 0;
};

enum class MouseButton { Left, Right, Middle };
// The low byte of a shift state.
inline constexpr uint8_t kShiftBit = 1;
inline constexpr uint8_t kAltBit = 2;
inline constexpr uint8_t kCtrlBit = 4;

// A release this far from its press, or nearer, in x and in y is a click.
inline constexpr int kClickTolerance = 3;
inline constexpr int kProgressHeight = 8;
inline constexpr int kNameIndent = 4;
inline constexpr int kProgressIndentLeft = 2;
inline constexpr int kProgressIndentRight = 6;
// Between the transfer bar and the mark of failed files.
inline constexpr int kFailedMarkGap = 4;
// A name from the network is measured up to this width, so that one long
// name cannot push the icons off the screen; it is cut when drawn.
inline constexpr int kMaxMeasuredTextWidth = 400;
inline constexpr int kDefaultCellWidth = 28;

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};
inline constexpr Rgb kColorBlack{0, 0, 0};
inline constexpr Rgb kColorRed{255, 0, 0};
inline constexpr Rgb kColorSilver{192, 192, 192};
inline constexpr Rgb kColorSkyBlue{166, 202, 240};
inline constexpr Rgb kColorInfoBk{255, 255, 225};
inline constexpr Rgb kColorGreen{0, 128, 0};
inline constexpr Rgb kColorMaroon{128, 0, 0};

struct RowColors {
    Rgb text;
    Rgb background;
    bool operator==(const RowColors&) const = default;
};

enum class CellKind { Empty, Text, Icon, CheckBox, Progress };

struct CellVisual {
    CellKind kind = CellKind::Empty;
    int image = -1;  // cell or check-box icon
    bool enabled = true;
    std::string text;
    bool bold = false;
    Rgb color;
    int progress = 0;
    // Progress: files of the transfer failed; the bar carries the mark
    // kTransferFailedMark, which stays until the next transfer.
    bool failed = false;
};

// The transfer bar inside its rectangle: kProgressHeight high and centred,
// green from left to split, red from split to right.
struct ProgressBar {
    int top = 0;
    int bottom = 0;
    int split = 0;
};
ProgressBar DrawProgressBar(int left, int top, int right, int bottom, int percent);

// What a handled click leaves to the widget.
enum class AfterClick {
    Nothing,  // no command ran: no repaint, no hint
    Repaint,  // repaint the rows and show the cell's hint
    Refresh,  // rebuild the list and show the cell's hint
};

class StudentListPresenter {
public:
    // Everything given must outlive the presenter.
    StudentListPresenter(IStudentListHost& host, ConsoleViews& views, IMainCommands& mainCommands,
                         IStudentCommands& commands);

    int Tab() const { return m_tab; }
    void SetTab(int tab) { m_tab = tab; }

    // Columns of the current tab.
    void ClearColumns();
    // False when all columns are in use or the type is not in the table.
    bool AddColumn(int32_t type, const std::vector<StudentRow>& rows, ITextMeasurer& measurer);
    void BuildColumns(const std::vector<StudentRow>& rows, ITextMeasurer& measurer);
    int ColumnCount() const { return m_columnCount; }
    int ColumnWidth(int index) const;
    int ColumnLeft(int index) const;
    const UserListColumn* ColumnDef(int index) const;
    // The sum of the widths, 1 when that is 0.
    int GetRowWidth() const;
    // The column at x pixels from the row's left edge, -1 beyond the last.
    int ColumnAt(int x) const;
    int ItemHeight() const;

    // Drawing.
    RowColors GetRowColors(const StudentRow& row, bool selected) const;
    CellVisual Cell(const StudentRow& row, int column, int listCount, bool selected) const;

    // The status-line text of a cell; nullopt leaves the line as it is.
    std::optional<std::string> Hint(const StudentRow* row, int column);

    static bool IsClick(int downX, int downY, int upX, int upY);
    AfterClick Click(const StudentRow* row, MouseButton button, int column, uint8_t shift);
    // The first click of a tab: its status text; false when it is the tab
    // already handled (nothing to do).
    bool TabClick(int tab);
    int LastTabIndex() const { return m_lastTabIndex; }
    // Hover state.
    bool HoverChanged(int row, int column);
    void ResetHover();

    AfterClick LocksCellClick(CKemUser* user, MouseButton button, int column, uint8_t shift);
    AfterClick DesktopCellClick(CKemUser* user, MouseButton button, int column, uint8_t shift);
    AfterClick FilesCellClick(CKemUser* user, MouseButton button, int column, uint8_t shift);
    AfterClick SystemCellClick(CKemUser* user, MouseButton button, int column, uint8_t shift);
    void SendScreenToAll(CKemUser* user);
    void ViewScreenTcp(CKemUser* user);

    // Asks the widget to rebuild the list (the broadcast and view commands
    // refresh in the middle of a click).
    void SetRefreshHandler(std::function<void()> refresh) { m_refresh = std::move(refresh); }

private:
    int32_t ColumnType(int column) const;
    CellVisual NameCell(const StudentRow& row, bool selected) const;
    CellVisual LocksCell(const StudentRow& row, int column) const;
    CellVisual DesktopCell(const StudentRow& row, int column) const;
    CellVisual FilesCell(const StudentRow& row, int column, bool selected) const;
    CellVisual TransferCell(const StudentRow& row) const;
    CellVisual SystemCell(const StudentRow& row, int column, int listCount, bool selected) const;
    std::string StateHint(const StudentRow& row) const;
    std::string LocksCellHint(const StudentRow& row, int column) const;
    std::string DesktopCellHint(const StudentRow& row, int column);
    std::string FilesCellHint(const StudentRow& row, int column);
    std::string TransferFailedHint(const StudentRow& row) const;
    std::optional<std::string> SystemCellHint(const StudentRow& row, int column) const;
    void TransferConflict();
    void Refresh();
    void UpdateHeader();

    IStudentListHost& m_host;
    ConsoleViews& m_views;
    IMainCommands& m_main;
    IStudentCommands& m_commands;
    int m_tab = 0;
    int m_columnCount = 0;
    std::array<int, kMaxColumns> m_columnWidths{};
    std::array<const UserListColumn*, kMaxColumns> m_columnDefs{};
    int m_lastTabIndex = -1;
    int m_hoverRow = -1;
    int m_hoverColumn = -1;
    std::function<void()> m_refresh;
};
