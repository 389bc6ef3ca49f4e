/*
 * Holds the student list's column table and the lookups over it. FindColumn scans the table row by
 * row until the kColEnd row. GetColumnImage uses the protected and on flags to pick one of the
 * row's four icon indexes. TabColumnTypes returns each tab's fixed column order as a span over a
 * static array.
 */
#include "console/studentlist/UserListColumns.h"

// Lookups scan the rows in order, so if a type were listed twice only its first row would be
// found. The kColEnd row must stay last, because FindColumn stops there. A row whose images are
// all -1 gives no image in any cell state.
const UserListColumn UserListColumnTable[] = {
    {kColName, "Name", "", {-1, -1, -1, -1}},
    {kColComputer, "Comptername", "", {-1, -1, -1, -1}},
    {kColPcLock, "PC sperren", "", {0, 1, 2, 3}},
    {kColPrinterLock, "Drucker sperren", "", {4, 5, 4, 5}},
    {kColSoundLock, "Sound sperren", "", {6, 7, 6, 7}},
    {kColCdLock, "CD/DVD sperren", "", {-1, -1, 8, 9}},
    {kColUsbLock, "USB sperren", "", {-1, -1, 10, 11}},
    {kColInternetLock, "Internet sperren", "", {-1, -1, 12, 13}},
    {kColSendToAll, "Senden an Alle", "", {14, 15, 14, 15}},
    {kColScreenView, "Bildschirm Einsehen", "", {18, 19, 18, 19}},
    {kColMosaic, "Mosaikdarstellung", "", {20, 21, 20, 21}},
    {kColScreenTcp, "Einzelbildschirm Einsehen", "", {30, 31, 30, 31}},
    {kColSelect, "Auswählen", "", {-1, -1, -1, -1}},
    {kColShare, "Tauschverzeichnis", "", {28, 29, 28, 29}},
    {kColTransferStatus, "Transferstatus", "", {-1, -1, -1, -1}},
    {kColAcceptRemove, "Übernehmen/Entfernen", "", {22, 23, 22, 23}},
    {kColWake, "Einschalten", "", {32, 32, 32, 32}},
    {kColDisconnect, "Trennen", "", {24, 24, 24, 24}},
    {kColReboot, "Neustart", "", {25, 25, 25, 25}},
    {kColShutdown, "Ausschalten", "", {26, 26, 26, 26}},
    {kColExam, "Klausurmodus", "", {-1, -1, 33, 34}},
    {kColEnd, "", "", {-1, -1, -1, -1}},
};

namespace {

// Every tab starts with the name column. The arrays hold 8, 5, 4 and 7 types, all below
// kMaxColumns. Being static, they keep the returned spans valid for the whole program.
const int32_t kLocksTab[] = {kColName,  kColPcLock,       kColPrinterLock, kColSoundLock,
                             kColCdLock, kColUsbLock, kColInternetLock, kColExam};
const int32_t kDesktopTab[] = {kColName, kColSendToAll, kColScreenView, kColMosaic, kColScreenTcp};
const int32_t kFilesTab[] = {kColName, kColSelect, kColShare, kColTransferStatus};
const int32_t kSystemTab[] = {kColName, kColComputer, kColAcceptRemove, kColWake,
                              kColDisconnect, kColReboot, kColShutdown};

}  // namespace

const UserListColumn* FindColumn(int32_t type) {
    // The end row stops the loop before it is compared, so asking for kColEnd itself gives null.
    for (const UserListColumn* column = UserListColumnTable; column->Type != kColEnd; ++column) {
        if (column->Type == type) return column;
    }
    return nullptr;
}

int32_t GetColumnImage(int32_t type, bool isProtected, bool on) {
    const UserListColumn* column = FindColumn(type);
    if (!column) return -1;
    // Example: the printer row {4, 5, 4, 5} with isProtected true and on false gives Images[2],
    // which is 4. The CD row gives -1 in both unprotected states, so it shows no image there.
    if (isProtected) return on ? column->Images[3] : column->Images[2];
    return on ? column->Images[1] : column->Images[0];
}

std::span<const int32_t> TabColumnTypes(int tab) {
    switch (tab) {
        case kTabLocks: return kLocksTab;
        case kTabDesktop: return kDesktopTab;
        case kTabFiles: return kFilesTab;
        case kTabSystem: return kSystemTab;
        // Any other value, kTabCount included, gives an empty span, so a caller that iterates over
        // it gets no columns.
        default: return {};
    }
}
