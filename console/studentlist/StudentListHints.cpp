// The status-line hints of the student list's cells.
#include "console/studentlist/StudentListPresenter.h"

#include "base/StringFunctions.h"
#include "console/mainwindow/MainCommands.h"
#include "console/studentlist/StudentListHost.h"
#include "console/studentlist/StudentListTexts.h"
#include "console/views/ConsoleViews.h"

namespace {

// The texts hold exactly one "%s" and no other directive but "%%".
std::string WithName(const char* format, const std::string& name) {
    // Only the first "%s" is replaced, as plain text rather than through printf-style formatting,
    // so a "%" inside a name stays as it is; a format without "%s" comes back unchanged.
    std::string text = format;
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, name);
    return text;
}

}  // namespace

// The all row has no state hint, so it clears the status line. Exam mode is checked first and wins
// over the protection state; only when it is off does isProtected choose between the two
// protection texts.
std::string StudentListPresenter::StateHint(const StudentRow& row) const {
    if (row.isAll) return "";
    if (row.ExamMode()) return WithName(kHintExamMode, row.firstNameName);
    return WithName(row.isProtected ? kHintProtectionOn : kHintProtectionOff, row.firstNameName);
}

// A null row in the system tab beyond column 0 gives nullopt, which leaves the status line as it
// is; every other null case clears the line. The system tab is routed before the login check
// because SystemCellHint decides for itself which of its columns speak for logged-off students.
std::optional<std::string> StudentListPresenter::Hint(const StudentRow* row, int column) {
    if (!row) {
        if (m_tab == kTabSystem && column > 0) return std::nullopt;
        return std::string();
    }
    if (m_tab == kTabSystem && column > 0) return SystemCellHint(*row, column);
    // For a logged-off student, only the files tab's transfer-status column can still say
    // something: the failed count of the transfer that was cut off. Every other cell says the
    // student is not logged on.
    if (!row->LoggedOn()) {
        if (m_tab == kTabFiles && row->transferFailed > 0 && ColumnType(column) == kColTransferStatus)
            return TransferFailedHint(*row);
        return WithName(kHintNotLoggedOn, row->firstNameName);
    }
    // Column 0 is the name column, and indexes outside the built columns fall back to the state
    // hint too.
    if (column <= 0 || column >= m_columnCount) return StateHint(*row);
    switch (m_tab) {
        case kTabLocks: return LocksCellHint(*row, column);
        case kTabDesktop: return DesktopCellHint(*row, column);
        case kTabFiles: return FilesCellHint(*row, column);
        default: return std::string();
    }
}

// In this tab the column index is used directly as the lock type and as the index into
// row.blocked, so the range check must come first. Lock types above kLockSound apply only to
// protected students or the all row; any other row gets the state hint instead.
std::string StudentListPresenter::LocksCellHint(const StudentRow& row, int column) const {
    const int type = column;
    if (type < kLockTypeFirst || type > kLockTypeLast) return StateHint(row);
    if (!row.isAll && !row.isProtected && type > kLockSound) return StateHint(row);
    const bool on = row.blocked[static_cast<size_t>(type)];
    std::string text = kLockWords[type];
    if (row.isAll) {
        text += kHintAtAll;
    } else {
        text += kHintOfBegin + row.firstNameName + kHintOfEnd;
    }
    // The exam lock reads as switching on or off, while every other lock reads as lock or unlock,
    // depending on its current blocked flag.
    if (type == kLockKlausur) {
        text += on ? kHintSwitchOff : kHintSwitchOn;
    } else {
        text += on ? kHintUnlock : kHintLock;
    }
    // Only for a single student does the PC lock add a note on whether that student is protected.
    if (!row.isAll && type == kLockPc) text += row.isProtected ? kHintPcProtected : kHintPcUnprotected;
    return text;
}

// The send column shows the stop hint whenever the row is sending, even on the all row. For view
// and mosaic, the all row asks ConsoleViews whether the view is shown now, while a student row
// reads its own screenView flag.
std::string StudentListPresenter::DesktopCellHint(const StudentRow& row, int column) {
    const std::string& name = row.firstNameName;
    switch (ColumnType(column)) {
        case kColSendToAll:
            if (row.screenSend) return kHintStopSendToAll;
            return row.isAll ? std::string(kHintTeacherToAll) : WithName(kHintStudentToAll, name);
        case kColScreenView:
            if (row.isAll) return m_views.IsScreenViewShown() ? kHintViewAllStop : kHintViewAllStart;
            return WithName(row.screenView ? kHintViewStop : kHintViewStart, name);
        case kColMosaic:
            if (row.isAll) return m_views.IsMosaicShown() ? kHintMosaicAllStop : kHintMosaicAllStart;
            return WithName(row.screenView ? kHintMosaicStop : kHintMosaicStart, name);
        case kColScreenTcp:
            if (row.isAll) return "";
            return row.screenTcp ? std::string(kHintTcpStop) : WithName(kHintTcpStart, name);
        default: return "";
    }
}

// While a transfer runs (GetTransferActive is not 0), the select column only explains why the
// selection is locked. The share column's all row reads the main commands' live state instead of
// the row.
std::string StudentListPresenter::FilesCellHint(const StudentRow& row, int column) {
    const std::string& name = row.firstNameName;
    switch (ColumnType(column)) {
        case kColSelect:
            if (m_host.GetTransferActive() != 0) {
                if (row.isAll) return kHintSelectLockedAll;
                return WithName(row.transferSelected ? kHintSelectLockedOn : kHintSelectLockedOff, name);
            }
            if (row.isAll) return row.transferSelected ? kHintSelectAllOff : kHintSelectAllOn;
            return WithName(row.transferSelected ? kHintSelectOff : kHintSelectOn, name);
        case kColShare:
            if (row.isAll) return m_main.IsShareOpen() ? kHintShareAllClose : kHintShareAllOpen;
            return WithName(row.shareOpen ? kHintShareClose : kHintShareOpen, name);
        // The order matters: a failure outranks everything else, then an unselected row says
        // nothing, then cancelled, then a percentage. For example, progress 42 formats the name
        // and 42; a progress of 0 falls through to the plain in-progress text.
        case kColTransferStatus:
            if (row.isAll) return "";
            if (row.transferFailed > 0) return TransferFailedHint(row);
            if (!row.transferSelected) return "";
            if (row.transferCancelled) return WithName(kHintTransferCancelled, name);
            if (row.progress > 0) {
                std::string text;
                FormatString(text, kHintTransferPercent, name.c_str(), static_cast<unsigned>(row.progress));
                return text;
            }
            return WithName(kHintTransferProgress, name);
        default: return "";
    }
}

// Shared by the logged-off path of Hint and by the files cell, so both show the same failed count
// with the name.
std::string StudentListPresenter::TransferFailedHint(const StudentRow& row) const {
    std::string text;
    FormatString(text, kHintTransferFailed, row.firstNameName.c_str(), static_cast<unsigned>(row.transferFailed));
    return text;
}

// The computer, accept/remove and wake columns answer in any login state. The action columns
// answer for a logged-off student with not-logged-on. The wake hint names the PC rather than the
// student; a logged-on row or a row without computerOnly gets an empty text.
std::optional<std::string> StudentListPresenter::SystemCellHint(const StudentRow& row, int column) const {
    const std::string& name = row.firstNameName;
    const int32_t type = ColumnType(column);
    const bool anyState = type == kColComputer || type == kColAcceptRemove || type == kColWake;
    if (!anyState && !row.LoggedOn() && !row.isAll) return WithName(kHintNotLoggedOn, name);
    switch (type) {
        case kColComputer: return std::string();
        case kColAcceptRemove:
            if (row.isAll) return std::string(kHintAcceptRemoveAll);
            return WithName(row.accepted ? kHintAccept : kHintRemove, name);
        case kColWake:
            if (row.isAll) return std::string(kHintWakeAll);
            if (row.LoggedOn()) return std::string();
            if (row.hasMac) return WithName(kHintWake, row.pc);
            if (row.computerOnly) return WithName(kHintWakeNoMac, row.pc);
            return std::string();
        case kColDisconnect: return row.isAll ? std::string(kHintDisconnectAll) : WithName(kHintDisconnect, name);
        case kColReboot: return row.isAll ? std::string(kHintRebootAll) : WithName(kHintReboot, name);
        case kColShutdown: return row.isAll ? std::string(kHintShutdownAll) : WithName(kHintShutdown, name);
        default: return std::string();
    }
}
