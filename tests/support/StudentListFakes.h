/*
 * Test doubles for the student list presenter's interfaces: a window host, the main command set
 * and the student commands each record their calls as strings and answer from public fields that a
 * test sets beforehand. The student commands also change the given user's flags as a student's
 * answer would, so later reads by the presenter see the change. A text measurer gives widths from
 * byte counts, and MakeUser builds list entries without a server. The command fakes' log pointers
 * let several of them write into one vector, so a test can check the order of calls across them.
 */
#pragma once
// Fakes for the student list's presenter: a host that records what the list
// asks of the main window, a command set that records the commands, student
// commands that record what would go to students (and set the flags a
// student's answer would set), a text measurer with fixed widths, and
// entries made without a server.

#include "base/LockDiscipline.h"
#include "classroom/KemUser.h"
#include "console/mainwindow/MainCommands.h"
#include "console/studentlist/StudentCommands.h"
#include "console/studentlist/StudentListHost.h"
#include "console/studentlist/StudentListPresenter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvtest {

// The name used in every recorded call: "null" for no user, "Alle" for the all row, else the name,
// or the computer when the name is empty.
inline std::string NameOf(CKemUser* user) {
    if (!user) return "null";
    if (user->IsAll) return "Alle";
    return user->Name.empty() ? user->Pc : user->Name;
}

class FakeStudentListHost : public IStudentListHost {
public:
    // statusChanges counts every call, including ones that repeat the same text.
    void SetStatusText(const std::string& text) override { status = text; ++statusChanges; }
    void UpdateCaption() override { calls.push_back("UpdateCaption"); }
    void UpdateListHeader() override { calls.push_back("UpdateListHeader"); }
    void SetExamMode(bool on) override {
        examMode = on;
        calls.push_back(on ? "ExamMode=1" : "ExamMode=0");
    }
    // The window reads it from the school data, whose lock comes before the
    // student list's: the list asks with no lock held.
    NameStyle NameChoice() override {
        lockcheck::Unlocked("the window's name choice");
        return nameChoice;
    }
    int IconSize() override { return iconSize; }
    void ApplyTabControls(int tab) override { calls.push_back("ApplyTabControls " + std::to_string(tab)); }
    int32_t GetTransferActive() override { return transferActive; }
    void SetTransferActive(int32_t kind) override {
        transferActive = kind;
        calls.push_back("SetTransferActive " + std::to_string(kind));
    }
    void ListLayoutChanged() override { calls.push_back("ListLayoutChanged"); }

    std::vector<std::string> calls;
    std::string status;
    int statusChanges = 0;
    bool examMode = false;
    NameStyle nameChoice = NameStyle::Full;
    int iconSize = 24;
    int32_t transferActive = 0;
};

// The command set as the list and the session's end use it; every call is
// recorded into log (its own calls unless a test points it elsewhere).
class RecordingMainCommands : public IMainCommands {
public:
    // Copying is barred because log points at this object's own calls; a copy's log would still
    // write into the original.
    RecordingMainCommands() = default;
    RecordingMainCommands(const RecordingMainCommands&) = delete;
    RecordingMainCommands& operator=(const RecordingMainCommands&) = delete;

    void AddUserToClass(CKemUser* user) override { Record("AddUserToClass " + NameOf(user)); }
    void RemoveUserFromClass(CKemUser* user) override { Record("RemoveUserFromClass " + NameOf(user)); }
    void PopupAddDelAllUser() override { Record("PopupAddDelAllUser"); }
    void WakeAllUsers() override { Record("WakeAllUsers"); }
    void DisconnectAllUsers() override { Record("DisconnectAllUsers"); }
    void RebootAllUsers() override { Record("RebootAllUsers"); }
    void ShutdownAllUsers() override { Record("ShutdownAllUsers"); }
    void WakeUser(CKemUser* user) override { Record("WakeUser " + NameOf(user)); }
    void DisconnectUser(CKemUser* user) override { Record("DisconnectUser " + NameOf(user)); }
    void RebootUser(CKemUser* user) override { Record("RebootUser " + NameOf(user)); }
    void ShutdownUser(CKemUser* user) override { Record("ShutdownUser " + NameOf(user)); }
    bool IsShareOpen() override { return shareOpen; }
    // The share is open afterwards only when openShareSucceeds is true; setting it false lets a
    // test try a failed opening.
    bool OpenExchangeShare() override {
        Record("OpenExchangeShare");
        shareOpen = openShareSucceeds;
        return openShareSucceeds;
    }
    // Closing always succeeds and clears shareOpen before recording.
    bool CloseExchangeShare() override {
        shareOpen = false;
        Record("CloseExchangeShare");
        return true;
    }
    int ShowExamDialog() override {
        Record("ShowExamDialog");
        return examDialogResult;
    }

    std::vector<std::string> calls;
    // Points at calls by default; a test may point it at another fake's vector to merge both into
    // one sequence.
    std::vector<std::string>* log = &calls;
    bool shareOpen = false;
    bool openShareSucceeds = true;
    // The value ShowExamDialog returns, kExamNothing unless a test picks another choice.
    int examDialogResult = kExamNothing;

private:
    void Record(const std::string& call) { log->push_back(call); }
};

class RecordingStudentCommands : public IStudentCommands {
public:
    RecordingStudentCommands() = default;
    RecordingStudentCommands(const RecordingStudentCommands&) = delete;
    RecordingStudentCommands& operator=(const RecordingStudentCommands&) = delete;

    // The flag is set on the user before recording, as a student's answer would, so the user
    // already shows it when the test inspects the log.
    void SetBlock(CKemUser* user, int type, bool on) override {
        user->SetBlockFlag(type, on);
        // The bool is written as 1 or 0: blocking type 3 on "PC01" records "SetBlock PC01 3 1".
        Record("SetBlock " + NameOf(user) + " " + std::to_string(type) + " " + std::to_string(on));
    }
    // Unlike SetBlock, the call for all students changes no user; it is only recorded.
    void SetBlockAll(int type, bool on) override {
        Record("SetBlockAll " + std::to_string(type) + " " + std::to_string(on));
    }
    bool AnyExamMode() override { return anyExamMode; }
    void Reboot(CKemUser* user) override { Record("Reboot " + NameOf(user)); }
    void RebootAll() override { Record("RebootAll"); }
    void ClearDataPartition(CKemUser* user) override { Record("ClearDataPartition " + NameOf(user)); }
    void ClearDataPartitionAll() override { Record("ClearDataPartitionAll"); }
    void StopScreenStreamsAll() override { Record("StopScreenStreamsAll"); }
    // Sets the user's ScreenView flag, as SetTransferSelected and SetShareOpen set theirs, before
    // recording.
    void SetScreenView(CKemUser* user, bool on) override {
        user->ScreenView = on;
        Record("SetScreenView " + NameOf(user) + " " + std::to_string(on));
    }
    void SetScreenViewAll(bool on) override { Record("SetScreenViewAll " + std::to_string(on)); }
    int CountScreenViews() override { return screenViews; }
    bool StartScreenSender(CKemUser* user) override {
        Record("StartScreenSender " + NameOf(user));
        return senderStarts;
    }
    void StartScreenReceiversAll() override { Record("StartScreenReceiversAll"); }
    // Every user gets the same address, whichever user is asked for.
    uint32_t PeerAddress(CKemUser*) override { return peer; }
    uint32_t StreamUdpPort() override { return port; }
    // Addresses and ports are recorded in decimal: the default peer appears as 167772165.
    bool StartScreenSendTcp(CKemUser* user, uint32_t ip, uint32_t p, uint32_t fwait) override {
        Record("StartScreenSendTcp " + NameOf(user) + " " + std::to_string(ip) + " " + std::to_string(p) +
                        " " + std::to_string(fwait));
        return tcpSendStarts;
    }
    bool StartLocalScreenRecvTcp(uint32_t ip, uint32_t p, uint32_t sourcePort) override {
        Record("StartLocalScreenRecvTcp " + std::to_string(ip) + " " + std::to_string(p) + " " +
                        std::to_string(sourcePort));
        return localRecvStarts;
    }
    void SetTransferSelected(CKemUser* user, bool on) override {
        user->TransferSelected = on;
        Record("SetTransferSelected " + NameOf(user) + " " + std::to_string(on));
    }
    void SetTransferSelectedAll(bool on) override { Record("SetTransferSelectedAll " + std::to_string(on)); }
    void SetShareOpen(CKemUser* user, bool on) override {
        user->ShareOpen = on;
        Record("SetShareOpen " + NameOf(user) + " " + std::to_string(on));
    }
    void SetShareOpenAll(bool on) override { Record("SetShareOpenAll " + std::to_string(on)); }
    int CountSharesOpen() override { return sharesOpen; }
    int CountTransferRunning() override { return transfersRunning; }
    // 1 by default, so the list sees one student logged on unless a test changes it.
    int CountLoggedOn() override { return loggedOn; }

    std::vector<std::string> calls;
    // Where the calls are recorded: calls, unless a test points it elsewhere.
    std::vector<std::string>* log = &calls;
    bool anyExamMode = false;
    int screenViews = 0;
    bool senderStarts = true;
    uint32_t peer = 0x0A000005;  // 10.0.0.5
    uint32_t port = 3865;
    bool tcpSendStarts = true;
    bool localRecvStarts = true;
    int sharesOpen = 0;
    int transfersRunning = 0;
    int loggedOn = 1;

private:
    void Record(const std::string& call) { log->push_back(call); }
};

// 7 pixels a byte, 8 in bold.
class FixedTextMeasurer : public ITextMeasurer {
public:
    // Widths follow the byte count: "Meier" is 35 pixels, 40 in bold; a character of several bytes
    // counts each byte.
    int TextWidth(const std::string& text, bool bold) override {
        return static_cast<int>(text.size()) * (bold ? 8 : 7);
    }
};

// The defaults describe an ordinary logged-on member with no computer, MAC or flags.
struct UserFields {
    std::string name{};
    std::string vorname{};
    std::string pc{};
    bool loggedOn = true;
    bool isAll = false;
    bool isProtected = false;
    bool accepted = false;
    bool computerOnly = false;
    std::string mac{};
};

inline CKemUserRef MakeUser(const UserFields& fields) {
    CKemUserRef user = CKemUserRef::Adopt(new CKemUser(fields.name, fields.vorname, "", fields.pc));
    // Not logged on maps to kUserNotConnected only; no other state can be made here.
    user->State = fields.loggedOn ? kUserLoggedOn : kUserNotConnected;
    user->IsAll = fields.isAll;
    user->Protected = fields.isProtected;
    user->Accepted = fields.accepted;
    user->ComputerOnly = fields.computerOnly;
    user->MacList = fields.mac;
    return user;
}

}  // namespace orvtest
