// What a click on a cell of the student list does.
#include "console/studentlist/StudentListPresenter.h"

#include "base/CritSec.h"
#include "classroom/KemUserList.h"
#include "console/studentlist/StudentCommands.h"
#include "console/studentlist/StudentListHost.h"
#include "console/studentlist/StudentListTexts.h"

namespace {

constexpr uint8_t kModifierBits = kShiftBit | kAltBit | kCtrlBit;
// The address the student's screen program sends its TCP stream to: any.
constexpr uint32_t kAnyAddress = 0xFFFFFFFFu;

bool PlainLeft(MouseButton button, uint8_t shift) {
    return button == MouseButton::Left && (shift & kModifierBits) == 0;
}

bool LoggedOn(const CKemUser* user) { return user && user->State == kUserLoggedOn; }

}  // namespace

void StudentListPresenter::Refresh() {
    if (m_refresh) m_refresh();
}

void StudentListPresenter::UpdateHeader() {
    m_host.UpdateCaption();
    m_host.UpdateListHeader();
}

void StudentListPresenter::TransferConflict() { m_host.InfoBox(kTransferActiveInfo); }

AfterClick StudentListPresenter::Click(const StudentRow* row, MouseButton button, int column, uint8_t shift) {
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
    if (type < kLockTypeFirst || type > kLockTypeLast || type >= m_columnCount) return AfterClick::Nothing;
    if (!PlainLeft(button, shift) || !LoggedOn(user)) return AfterClick::Nothing;
    const bool isAll = user->IsAll;
    if (!isAll && !user->Protected && type > kLockSound) return AfterClick::Nothing;

    const bool on = !user->IsBlocked(type);
    int result = kExamNoDialog;
    if (type == kLockKlausur && on) {
        result = m_host.ShowExamDialog();
        if (result == kExamClosed) return AfterClick::Nothing;
        m_host.SetExamMode(true);
    }
    UpdateHeader();

    if (isAll) {
        m_commands.SetBlockAll(type, on);
        if (result == kExamReboot) m_commands.RebootAll();
        if (result == kExamClear) m_commands.ClearDataPartitionAll();
        if (result == kExamClearAndReboot) {
            m_commands.ClearDataPartitionAll();
            m_commands.RebootAll();
        }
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
        m_host.SetExamMode(m_commands.AnyExamMode());
        UpdateHeader();
    }
    return AfterClick::Repaint;
}

AfterClick StudentListPresenter::DesktopCellClick(CKemUser* user, MouseButton button, int column,
                                                    uint8_t shift) {
    if (m_host.GetTransferActive() != 0) {
        TransferConflict();
        return AfterClick::Nothing;
    }
    if (column <= 0 || !PlainLeft(button, shift) || !LoggedOn(user)) return AfterClick::Nothing;
    const int32_t type = ColumnType(column);
    if (user->IsAll) {
        switch (type) {
            case kColSendToAll:
                m_host.CloseScreenView();
                m_host.CloseMosaic();
                SendScreenToAll(user);
                break;
            case kColScreenView:
                m_commands.StopScreenStreamsAll();
                m_host.CloseMosaic();
                if (m_host.IsScreenViewShown()) {
                    m_commands.SetScreenViewAll(false);
                    m_host.CloseScreenView();
                } else {
                    m_commands.SetScreenViewAll(true);
                    if (m_commands.CountScreenViews() > 0) m_host.ShowScreenView(nullptr);
                }
                break;
            case kColMosaic:
                m_commands.StopScreenStreamsAll();
                m_host.CloseScreenView();
                if (m_host.IsMosaicShown()) {
                    m_commands.SetScreenViewAll(false);
                    m_host.CloseMosaic();
                } else {
                    m_commands.SetScreenViewAll(true);
                    if (m_commands.CountScreenViews() > 0) m_host.ShowMosaic();
                }
                break;
            default: return AfterClick::Nothing;
        }
        return AfterClick::Repaint;
    }
    switch (type) {
        case kColSendToAll:
            m_host.CloseScreenView();
            m_host.CloseMosaic();
            SendScreenToAll(user);
            break;
        case kColScreenView:
            m_commands.StopScreenStreamsAll();
            m_host.CloseMosaic();
            if (m_host.IsScreenViewShown()) {
                const bool on = !user->ScreenView;
                m_commands.SetScreenView(user, on);
                if (on) m_host.ShowScreenView(user);
                else if (m_commands.CountScreenViews() == 0) m_host.CloseScreenView();
            } else {
                m_commands.SetScreenViewAll(false);
                m_commands.SetScreenView(user, true);
                m_host.ShowScreenView(user);
            }
            break;
        case kColMosaic:
            m_commands.StopScreenStreamsAll();
            m_host.CloseScreenView();
            if (m_host.IsMosaicShown()) {
                const bool on = !user->ScreenView;
                m_commands.SetScreenView(user, on);
                if (on) m_host.ShowMosaic();
                else if (m_commands.CountScreenViews() == 0) m_host.CloseMosaic();
            } else {
                m_commands.SetScreenViewAll(false);
                m_commands.SetScreenView(user, true);
                m_host.ShowMosaic();
            }
            break;
        case kColScreenTcp: ViewScreenTcp(user); break;
        default: return AfterClick::Nothing;
    }
    return AfterClick::Repaint;
}

void StudentListPresenter::SendScreenToAll(CKemUser* user) {
    if (!LoggedOn(user)) return;
    m_host.CloseScreenView();
    m_host.CloseMosaic();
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
    m_host.CloseScreenView();
    m_host.CloseMosaic();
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
    bool started = m_commands.StartScreenSendTcp(user, kAnyAddress, port, port);
    if (started) started = m_commands.StartLocalScreenRecvTcp(peer, port, port);
    if (!started) m_commands.StopScreenStreamsAll();
    Refresh();
}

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
    if (type != kColShare) return AfterClick::Repaint;
    if (user->IsAll) {
        if (m_host.IsShareOpen()) {
            m_host.CloseExchangeShare();
        } else if (m_host.OpenExchangeShare()) {
            m_commands.SetShareOpenAll(true);
        }
        return AfterClick::Repaint;
    }
    if (m_host.IsShareOpen()) {
        m_commands.SetShareOpen(user, !user->ShareOpen);
        if (m_commands.CountSharesOpen() == 0) m_host.CloseExchangeShare();
    } else if (m_host.OpenExchangeShare()) {
        m_commands.SetShareOpen(user, true);
    }
    return AfterClick::Repaint;
}

AfterClick StudentListPresenter::SystemCellClick(CKemUser* user, MouseButton button, int column,
                                                   uint8_t shift) {
    if (column <= 1 || !PlainLeft(button, shift) || !user) return AfterClick::Nothing;
    const int32_t type = ColumnType(column);
    if (user->IsAll) {
        switch (type) {
            case kColAcceptRemove: m_host.PopupAddDelAllUser(); break;
            case kColWake: m_host.WakeAllUsers(); break;
            case kColDisconnect: m_host.DisconnectAllUsers(); break;
            case kColReboot: m_host.RebootAllUsers(); break;
            case kColShutdown: m_host.ShutdownAllUsers(); break;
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
            if (CCritSec1* lock = KemUserListLock()) {
                CAutoCritSec guard(lock);
                hasNames = !user->Name.empty() || !user->Vorname.empty();
            } else {
                hasNames = !user->Name.empty() || !user->Vorname.empty();
            }
            if ((!loggedOn && user->ComputerOnly) || !hasNames) break;
            if (user->Accepted) m_host.AddUserToClass(user);
            else m_host.RemoveUserFromClass(user);
            break;
        }
        case kColWake:
            if (!loggedOn) m_host.WakeUser(user);
            break;
        case kColDisconnect:
            if (loggedOn) m_host.DisconnectUser(user);
            break;
        case kColReboot:
            if (loggedOn) m_host.RebootUser(user);
            break;
        case kColShutdown:
            if (loggedOn) m_host.ShutdownUser(user);
            break;
        default: return AfterClick::Nothing;
    }
    return AfterClick::Refresh;
}
