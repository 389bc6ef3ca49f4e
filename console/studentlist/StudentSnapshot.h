#pragma once
// What the student list shows of one entry, copied under the list's lock
// when the list is refreshed. The list paints, hints and clicks from these
// copies: the server thread may change texts, re-sort the list or drop an
// entry at any time, and a click must act on the student that was drawn in
// that row, which the copy keeps alive through its own reference.

#include "classroom/KemUser.h"
#include "classroom/LockTypes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CKemUserList;

// The display-name choice of the menu.
enum class NameStyle { Full, Short, Surname };

struct StudentRow {
    CKemUserRef user;  // the entry drawn in this row

    std::string listName;       // by the menu choice
    std::string measureName;    // the form the Name column is measured with
    std::string firstNameName;  // hints
    std::string pc;
    bool hasNames = false;  // a surname or a first name
    bool hasMac = false;

    int32_t state = kUserNotConnected;
    bool isAll = false;
    bool isProtected = false;
    bool computerOnly = false;
    bool accepted = false;
    std::array<bool, kLockTypeLast + 1> blocked{};
    bool transferSelected = false;
    bool shareOpen = false;
    bool screenView = false;
    bool screenSend = false;
    bool screenRecv = false;
    bool screenTcp = false;
    int progress = 0;  // of the transfer list, 0..100, as TFileList::Progress
    bool transferCancelled = false;
    int transferFailed = 0;  // files of the last transfer that failed

    bool LoggedOn() const { return state == kUserLoggedOn; }
    bool ExamMode() const { return blocked[kLockKlausur]; }
};

// Holds a reference on one list entry, with its row as drawn, for the time
// of one draw, click or hover; empty for an index outside the snapshot. The
// row is a copy, so that a refresh during the click (a dialog's event loop,
// a view that closes) cannot pull it away.
class CSaveUser {
public:
    CSaveUser(const std::vector<StudentRow>& rows, int index);
    CKemUser* Get() const { return m_row ? m_row->user.Get() : nullptr; }
    const StudentRow* Row() const { return m_row ? &*m_row : nullptr; }

private:
    std::optional<StudentRow> m_row;
};

// One entry's row; the caller holds the list's lock.
StudentRow MakeStudentRow(CKemUser& user, NameStyle choice);

// Every entry in list order, taken under the list's lock. Sorts first when
// asked and the list holds more than one entry.
std::vector<StudentRow> TakeStudentSnapshot(CKemUserList& list, NameStyle choice, bool sort);
