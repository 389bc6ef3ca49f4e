#pragma once
// The columns the student list can show, the columns of each of its four
// tabs, and the cell icon indexes they use. The icon pictures are our own;
// only their indexes are fixed, so that the table below reads as the
// teachers' manuals describe the columns.

#include <cstdint>
#include <span>

struct UserListColumn {
    int32_t Type;
    const char* Title;
    const char* Hint;
    // [0] not protected and off, [1] not protected and on, [2] protected and
    // off, [3] protected and on; -1 means no image.
    int32_t Images[4];
};

// Column types.
inline constexpr int32_t kColPcLock = 0;
inline constexpr int32_t kColPrinterLock = 1;
inline constexpr int32_t kColSoundLock = 2;
inline constexpr int32_t kColCdLock = 3;
inline constexpr int32_t kColUsbLock = 4;
inline constexpr int32_t kColInternetLock = 5;
inline constexpr int32_t kColSendToAll = 6;
inline constexpr int32_t kColScreenView = 7;
inline constexpr int32_t kColMosaic = 8;
inline constexpr int32_t kColScreenTcp = 9;
inline constexpr int32_t kColShare = 13;
inline constexpr int32_t kColTransferStatus = 14;
inline constexpr int32_t kColAcceptRemove = 15;
inline constexpr int32_t kColDisconnect = 16;
inline constexpr int32_t kColReboot = 17;
inline constexpr int32_t kColShutdown = 18;
inline constexpr int32_t kColName = 19;
inline constexpr int32_t kColComputer = 20;
inline constexpr int32_t kColSelect = 21;
inline constexpr int32_t kColWake = 22;
inline constexpr int32_t kColExam = 23;
inline constexpr int32_t kColEnd = -1;

// Cell icons that no table row names.
inline constexpr int32_t kImageScreenRecv = 16;      // the student receives a broadcast
inline constexpr int32_t kImageAllAcceptRemove = 27;  // row 0's accept/remove cell
inline constexpr int32_t kCellImageCount = 35;

// The check-box icons of the selection column.
inline constexpr int32_t kCheckSelected = 0;
inline constexpr int32_t kCheckNotSelected = 1;
inline constexpr int32_t kCheckDisabledOffset = 2;  // 2 and 3: the same, locked
inline constexpr int32_t kCheckImageCount = 4;
inline constexpr int32_t kCheckImageSize = 16;

// The tabs of the list.
inline constexpr int kTabLocks = 0;
inline constexpr int kTabDesktop = 1;
inline constexpr int kTabFiles = 2;
inline constexpr int kTabSystem = 3;
inline constexpr int kTabCount = 4;

// Columns a row can hold at most.
inline constexpr int kMaxColumns = 16;

// Ended by a row of type kColEnd.
extern const UserListColumn UserListColumnTable[];

// The row of that type; null when the end marker comes first.
const UserListColumn* FindColumn(int32_t type);
// The image of a cell; -1 for a type that is not in the table.
int32_t GetColumnImage(int32_t type, bool isProtected, bool on);
// The column types of a tab, left to right; empty outside 0..3.
std::span<const int32_t> TabColumnTypes(int tab);
