/*
 * Copies list entries into StudentRow values. MakeStudentRow copies one entry's names, flags,
 * locks and transfer status, with the caller holding the lock. TakeStudentSnapshot walks the whole
 * list under its lock, sorting it in place first when asked. CSaveUser keeps one row copy, chosen
 * by index, for a single click or hover.
 */
#include "console/studentlist/StudentSnapshot.h"

#include "base/CritSec.h"
#include "classroom/FileList.h"
#include "classroom/KemUserList.h"

#include <algorithm>

CSaveUser::CSaveUser(const std::vector<StudentRow>& rows, int index) {
    // An index outside the snapshot, such as -1 from RowAt, leaves the copy empty, so Get and Row
    // give null.
    if (index < 0 || static_cast<size_t>(index) >= rows.size()) return;
    m_row = rows[static_cast<size_t>(index)];
}

StudentRow MakeStudentRow(CKemUser& user, NameStyle choice) {
    StudentRow row;
    row.user = CKemUserRef::Share(&user);
    switch (choice) {
        case NameStyle::Short: row.listName = user.GetShortName(); break;
        case NameStyle::Surname: row.listName = user.GetDisplayName(); break;
        case NameStyle::Full: row.listName = user.GetNameCommaFirstName(); break;
    }
    // Every style other than Short measures with the comma form, so Surname rows are measured with
    // the full name.
    row.measureName = choice == NameStyle::Short ? user.GetShortName() : user.GetNameCommaFirstName();
    row.firstNameName = user.GetFirstNameName();
    row.pc = user.Pc;
    row.hasNames = !user.Name.empty() || !user.Vorname.empty();
    row.hasMac = !user.MacList.empty();
    row.state = user.State;
    row.isAll = user.IsAll;
    row.isProtected = user.Protected;
    row.computerOnly = user.ComputerOnly;
    row.accepted = user.Accepted;
    // Only lock types kLockTypeFirst..kLockTypeLast are filled; other slots keep false.
    for (int type = kLockTypeFirst; type <= kLockTypeLast; ++type) row.blocked[type] = user.IsBlocked(type);
    row.transferSelected = user.TransferSelected;
    row.shareOpen = user.ShareOpen;
    row.screenView = user.ScreenView;
    row.screenSend = user.ScreenSend;
    row.screenRecv = user.ScreenRecv;
    row.screenTcp = user.ScreenTcp;
    // Without a file list, progress stays 0, the transfer is not cancelled and no files are
    // counted as failed.
    if (user.FileList) {
        // One look, so that the bar and the hint agree.
        const TTransferStatus status = user.FileList->Status();
        row.progress = status.progress;
        row.transferCancelled = status.cancelled;
        row.transferFailed = status.failed;
    }
    return row;
}

std::vector<StudentRow> TakeStudentSnapshot(CKemUserList& list, NameStyle choice, bool sort) {
    CAutoCritSec guard(&list.LockSection());
    // Sorts the shared list itself, under the lock, so other readers also see the new order.
    if (sort && list.Count() > 1) list.Sort();
    std::vector<StudentRow> rows;
    const int count = list.Count();
    rows.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Null entries are skipped, so a row index can trail the list index after one.
        if (CKemUser* user = list.GetUser(i)) rows.push_back(MakeStudentRow(*user, choice));
    }
    return rows;
}
