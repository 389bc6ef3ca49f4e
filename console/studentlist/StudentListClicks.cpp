// What a click on a cell of the student list does.
#include "console/studentlist/StudentListPresenter.h"

#include "base/CritSec.h"
#include "classroom/KemUserList.h"
#include "console/mainwindow/MainCommands.h"
#include "console/studentlist/StudentCommands.h"
#include "console/studentlist/StudentListHost.h"
#include "console/studentlist/StudentListTexts.h"
#include "console/views/ConsoleViews.h"
#include "schooldata/MessageBoxes.h"

namespace {

// PlainLeft needs none of these three bits, so a click with Shift, Alt or Ctrl is ignored on tabs
// that use it.
constexpr uint8_t kModifierBits = kShiftBit | kAltBit | kCtrlBit;
// The address the student's screen program sends its TCP stream to: any.
constexpr uint32_t kAnyAddress = 0xFFFFFFFFu;

bool PlainLeft(MouseButton button, uint8_t shift) {
    return button == MouseButton::Left && (shift & kModifierBits) == 0;
}

// A null entry counts as not logged on, so callers can pass a missing row straight in.
bool LoggedOn(const CKemUser* user) { return user && user->State == kUserLoggedOn; }

}  // namespace

void StudentListPresenter::Refresh() {
    // The refresh callback may be unset, in which case nothing happens.
    if (m_refresh) m_refresh();
}

void StudentListPresenter::UpdateHeader() {
    m_host.UpdateCaption();
    m_host.UpdateListHeader();
}

void StudentListPresenter::TransferConflict() { InfoBox(kTransferActiveInfo); }

AfterClick StudentListPresenter::Click(const StudentRow* row, MouseButton button, int column, uint8_t shift) {
    // A click outside any row arrives as a null user. Every handler then rejects it through its
    // own checks.
    CKemUser* user = row ? row->user.Get() : nullptr;
    switch (m_tab) {
        case kTabLocks: return LocksCellClick(user, button, column, shift);
        case kTabDesktop: return DesktopCellClick(user, button, column, shift);
        case kTabFiles: return FilesCellClick(user, button, column, shift);
        case kTabSystem: return SystemCellClick(user, button, column, shift);
        default: return AfterClick::Nothing;
    }
}

AfterClick StudentListPresenter::LocksCellClick(CKemUser* user, MouseButton button, int column, uint8_t shift) {
    const int type = column;
    // On this tab the column number is the lock type itself. A type inside the lock range but
    // beyond the columns shown is ignored.
    if (type < kLockTypeFirst || type > kLockTypeLast || type >= m_columnCount) return AfterClick::Nothing;
    if (!PlainLeft(button, shift) || !LoggedOn(user)) return AfterClick::Nothing;
    const bool isAll = user->IsAll;
    // The all row may toggle any lock, but a single unprotected entry only the types up to
    // kLockSound.
    if (!isAll && !user->Protected && type > kLockSound) return AfterClick::Nothing;

    const bool on = !user->IsBlocked(type);
    int result = kExamNoDialog;
    // The exam dialog appears only when exam mode is switched on. Closing it cancels before
    // anything is sent, and exam mode is set on the host before the lock is sent.
    if (type == kLockKlausur && on) {
        result = m_main.ShowExamDialog();
        if (result == kExamClosed) return AfterClick::Nothing;
        m_host.SetExamMode(true);
    }
    UpdateHeader();

    if (isAll) {
        m_commands.SetBlockAll(type, on);
        if (result == kExamReboot) m_commands.RebootAll();
        if (result == kExamClear) m_commands.ClearDataPartitionAll();
        // Clear and reboot are sent in that order: the clear goes first.
        if (result == kExamClearAndReboot) {
            m_commands.ClearDataPartitionAll();
            m_commands.RebootAll();
        }
        // For the all row the host's exam mode follows the new state, so switching it off also
        // ends exam mode.
        if (type == kLockKlausur) {
            m_host.SetExamMode(on);
            UpdateHeader();
        }
    } else {
        m_commands.SetBlock(user, type, on);
        if (result == kExamReboot) m_commands.Reboot(user);
        if (result == kExamClear) m_commands.ClearDataPartition(user);
        if (result == kExamClearAndReboot) {
            m_commands.ClearDataPartition(user);
            m_commands.Reboot(user);
        }
        // After a single change the host's exam mode is recomputed from all entries, so it stays
        // on while any student remains in exam mode.
        m_host.SetExamMode(m_commands.AnyExamMode());
        UpdateHeader();
    }
    return AfterClick::Repaint;
}

AfterClick StudentListPresenter::DesktopCellClick(CKemUser* user, MouseButton button, int column, uint8_t shift) {
    const int32_t type = ColumnType(column);
    // This check comes before the column and button checks, so any click on this tab during a
    // transfer shows the info box.
    if (m_host.GetTransferActive() != 0) {
        TransferConflict();
        return AfterClick::Nothing;
    }
    if (column <= 0 || !PlainLeft(button, shift) || !LoggedOn(user)) return AfterClick::Nothing;
    if (user->IsAll) {
        switch (type) {
            case kColSendToAll:
                m_views.CloseScreenView();
                m_views.CloseMosaic();
                SendScreenToAll(user);
                break;
            case kColScreenView:
                // Screen view and mosaic exclude each other: opening either closes the other and
                // stops running streams first.
                m_commands.StopScreenStreamsAll();
                m_views.CloseMosaic();
                if (m_views.IsScreenViewShown()) {
                    m_commands.SetScreenViewAll(false);
                    m_views.CloseScreenView();
                } else {
                    m_commands.SetScreenViewAll(true);
                    // The view opens only if at least one entry took the view flag.
                    if (m_commands.CountScreenViews() > 0) m_views.ShowScreenView(nullptr);
                }
                break;
            case kColMosaic:
                m_commands.StopScreenStreamsAll();
                m_views.CloseScreenView();
                if (m_views.IsMosaicShown()) {
                    m_commands.SetScreenViewAll(false);
                    m_views.CloseMosaic();
                } else {
                    m_commands.SetScreenViewAll(true);
                    if (m_commands.CountScreenViews() > 0) m_views.ShowMosaic();
                }
                break;
            default: return AfterClick::Nothing;
        }
        return AfterClick::Repaint;
    }
    switch (type) {
        case kColSendToAll:
            m_views.CloseScreenView();
            m_views.CloseMosaic();
            SendScreenToAll(user);
            break;
        case kColScreenView:
            m_commands.StopScreenStreamsAll();
            m_views.CloseMosaic();
            if (m_views.IsScreenViewShown()) {
                // With the view already open, a click toggles this one entry. The view closes only
                // when the last viewed entry is removed.
                const bool on = !user->ScreenView;
                m_commands.SetScreenView(user, on);
                if (on) m_views.ShowScreenView(user);
                else if (m_commands.CountScreenViews() == 0) m_views.CloseScreenView();
            } else {
                // Opening the view from closed shows only this student: every other flag is
                // cleared first.
                m_commands.SetScreenViewAll(false);
                m_commands.SetScreenView(user, true);
                m_views.ShowScreenView(user);
            }
            break;
        case kColMosaic:
            m_commands.StopScreenStreamsAll();
            m_views.CloseScreenView();
            if (m_views.IsMosaicShown()) {
                const bool on = !user->ScreenView;
                m_commands.SetScreenView(user, on);
                if (on) m_views.ShowMosaic();
                else if (m_commands.CountScreenViews() == 0) m_views.CloseMosaic();
            } else {
                m_commands.SetScreenViewAll(false);
                m_commands.SetScreenView(user, true);
                m_views.ShowMosaic();
            }
            break;
        case kColScreenTcp: ViewScreenTcp(user); break;
        default: return AfterClick::Nothing;
    }
    return AfterClick::Repaint;
}

void StudentListPresenter::SendScreenToAll(CKemUser* user) {
    if (!LoggedOn(user)) return;
    m_views.CloseScreenView();
    m_views.CloseMosaic();
    // A second click on the sender stops its broadcast.
    if (user->ScreenSend || m_commands.CountLoggedOn() <= 0) {
        m_commands.StopScreenStreamsAll();
        Refresh();
        return;
    }
    if (m_host.GetTransferActive() != 0) {
        TransferConflict();
        return;
    }
    // The sender must start before any receiver. If it fails, everything is stopped and the list
    // is not refreshed.
    if (!m_commands.StartScreenSender(user)) {
        m_commands.StopScreenStreamsAll();
        return;
    }
    m_commands.StartScreenReceiversAll();
    Refresh();
}

void StudentListPresenter::ViewScreenTcp(CKemUser* user) {
    if (!LoggedOn(user)) return;
    if (m_host.GetTransferActive() != 0) {
        TransferConflict();
        return;
    }
    m_views.CloseScreenView();
    m_views.CloseMosaic();
    // A second click stops the view.
    if (user->ScreenTcp) {
        m_commands.StopScreenStreamsAll();
        Refresh();
        return;
    }
    m_commands.StopScreenStreamsAll();
    if (m_commands.CountLoggedOn() <= 0) {
        Refresh();
        return;
    }
    const uint32_t peer = m_commands.PeerAddress(user);
    const uint32_t port = m_commands.StreamUdpPort();
    // The student sends to any address on the stream port, which is passed as both port and fwait.
    // With port 5000 the calls are StartScreenSendTcp(user, kAnyAddress, 5000, 5000) and then
    // StartLocalScreenRecvTcp(peer, 5000, 5000).
    bool started = m_commands.StartScreenSendTcp(user, kAnyAddress, port, port);
    // The local receiver starts only if the sender did, and a failure of either one stops every
    // stream.
    if (started) started = m_commands.StartLocalScreenRecvTcp(peer, port, port);
    if (!started) m_commands.StopScreenStreamsAll();
    Refresh();
}

// Button and modifiers are ignored here, so any click on a cell acts.
AfterClick StudentListPresenter::FilesCellClick(CKemUser* user, MouseButton, int column, uint8_t) {
    if (column <= 0 || !LoggedOn(user)) return AfterClick::Nothing;
    const int32_t type = ColumnType(column);
    if (type == kColSelect) {
        // The selection stays as it is while a transfer runs.
        if (m_host.GetTransferActive() != 0) return AfterClick::Repaint;
        if (user->IsAll) m_commands.SetTransferSelectedAll(!user->TransferSelected);
        else m_commands.SetTransferSelected(user, !user->TransferSelected);
        return AfterClick::Repaint;
    }
    // Columns other than selection and share only repaint.
    if (type != kColShare) return AfterClick::Repaint;
    if (user->IsAll) {
        // For the all row, an open share is simply closed without clearing the entries' flags. A
        // share that fails to open leaves every flag unchanged.
        if (m_main.IsShareOpen()) {
            m_main.CloseExchangeShare();
        } else if (m_main.OpenExchangeShare()) {
            m_commands.SetShareOpenAll(true);
        }
        return AfterClick::Repaint;
    }
    // A single entry toggles only while the share is open, and the share closes once no entry has
    // it open.
    if (m_main.IsShareOpen()) {
        m_commands.SetShareOpen(user, !user->ShareOpen);
        if (m_commands.CountSharesOpen() == 0) m_main.CloseExchangeShare();
    } else if (m_main.OpenExchangeShare()) {
        m_commands.SetShareOpen(user, true);
    }
    return AfterClick::Repaint;
}

AfterClick StudentListPresenter::SystemCellClick(CKemUser* user, MouseButton button, int column,
                                                   uint8_t shift) {
    // Columns 0 and 1 never act here. Unlike the other tabs, an entry that is not logged on still
    // passes, because wake needs one.
    if (column <= 1 || !PlainLeft(button, shift) || !user) return AfterClick::Nothing;
    const int32_t type = ColumnType(column);
    if (user->IsAll) {
        switch (type) {
            case kColAcceptRemove: m_main.PopupAddDelAllUser(); break;
            case kColWake: m_main.WakeAllUsers(); break;
            case kColDisconnect: m_main.DisconnectAllUsers(); break;
            case kColReboot: m_main.RebootAllUsers(); break;
            case kColShutdown: m_main.ShutdownAllUsers(); break;
            default: return AfterClick::Nothing;
        }
        return AfterClick::Refresh;
    }
    const bool loggedOn = LoggedOn(user);
    switch (type) {
        case kColAcceptRemove: {
            // Only where the cell shows its icon: a room computer that is not
            // logged on, or an entry without names, is no one to take in.
            bool hasNames = false;
            // Names are read under the list's lock when one exists, and without a lock otherwise.
            if (CCritSec1* lock = KemUserListLock()) {
                CAutoCritSec guard(lock);
                hasNames = !user->Name.empty() || !user->Vorname.empty();
            } else {
                hasNames = !user->Name.empty() || !user->Vorname.empty();
            }
            if ((!loggedOn && user->ComputerOnly) || !hasNames) break;
            // An entry with Accepted already set goes to AddUserToClass; any other goes to
            // RemoveUserFromClass.
            if (user->Accepted) m_main.AddUserToClass(user);
            else m_main.RemoveUserFromClass(user);
            break;
        }
        case kColWake:
            // Wake acts only on an entry that is not logged on; disconnect, reboot and shutdown
            // act only on one that is.
            if (!loggedOn) m_main.WakeUser(user);
            break;
        case kColDisconnect:
            if (loggedOn) m_main.DisconnectUser(user);
            break;
        case kColReboot:
            if (loggedOn) m_main.RebootUser(user);
            break;
        case kColShutdown:
            if (loggedOn) m_main.ShutdownUser(user);
            break;
        default: return AfterClick::Nothing;
    }
    // A known column returns Refresh even when its condition sent nothing.
    return AfterClick::Refresh;
}
