#pragma once
// Fakes for the student list's presenter: a host that records what the list
// asks of the main window, commands that record what would go to students
// (and set the flags a student's answer would set), a text measurer with
// fixed widths, and entries made without a server.

#include "classroom/KemUser.h"
#include "console/studentlist/StudentCommands.h"
#include "console/studentlist/StudentListHost.h"
#include "console/studentlist/StudentListPresenter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvtest {

inline std::string NameOf(CKemUser* user) {
    if (!user) return "null";
    if (user->IsAll) return "Alle";
    return user->Name.empty() ? user->Pc : user->Name;
}

class FakeStudentListHost : public IStudentListHost {
public:
    void SetStatusText(const std::string& text) override { status = text; ++statusChanges; }
    void UpdateCaption() override { calls.push_back("UpdateCaption"); }
    void UpdateListHeader() override { calls.push_back("UpdateListHeader"); }
    bool GetExamMode() override { return examMode; }
    void SetExamMode(bool on) override {
        examMode = on;
        calls.push_back(on ? "ExamMode=1" : "ExamMode=0");
    }
    NameStyle NameChoice() override { return nameChoice; }
    int IconSize() override { return iconSize; }
    bool IsBarFace() override { return barFace; }
    void LayoutBar() override { calls.push_back("LayoutBar"); }
    void ApplyTabControls(int tab) override { calls.push_back("ApplyTabControls " + std::to_string(tab)); }
    void ListLayoutChanged() override { calls.push_back("ListLayoutChanged"); }
    int32_t GetTransferActive() override { return transferActive; }
    void SetTransferActive(int32_t kind) override {
        transferActive = kind;
        calls.push_back("SetTransferActive " + std::to_string(kind));
    }
    bool IsScreenViewShown() override { return viewShown; }
    bool IsMosaicShown() override { return mosaicShown; }
    void ShowScreenView(CKemUser* user) override {
        viewShown = true;
        calls.push_back("ShowScreenView " + (user ? NameOf(user) : std::string("first")));
    }
    void ShowMosaic() override {
        mosaicShown = true;
        calls.push_back("ShowMosaic");
    }
    void CloseScreenView() override {
        viewShown = false;
        calls.push_back("CloseScreenView");
        if (onCloseScreenView) onCloseScreenView();
    }
    void CloseMosaic() override {
        mosaicShown = false;
        calls.push_back("CloseMosaic");
    }
    bool IsShareOpen() override { return shareOpen; }
    bool OpenExchangeShare() override {
        calls.push_back("OpenExchangeShare");
        shareOpen = openShareSucceeds;
        return openShareSucceeds;
    }
    void CloseExchangeShare() override {
        shareOpen = false;
        calls.push_back("CloseExchangeShare");
    }
    void PopupAddDelAllUser() override { calls.push_back("PopupAddDelAllUser"); }
    void WakeAllUsers() override { calls.push_back("WakeAllUsers"); }
    void DisconnectAllUsers() override { calls.push_back("DisconnectAllUsers"); }
    void RebootAllUsers() override { calls.push_back("RebootAllUsers"); }
    void ShutdownAllUsers() override { calls.push_back("ShutdownAllUsers"); }
    void AddUserToClass(CKemUser* user) override { calls.push_back("AddUserToClass " + NameOf(user)); }
    void RemoveUserFromClass(CKemUser* user) override { calls.push_back("RemoveUserFromClass " + NameOf(user)); }
    void WakeUser(CKemUser* user) override { calls.push_back("WakeUser " + NameOf(user)); }
    void DisconnectUser(CKemUser* user) override { calls.push_back("DisconnectUser " + NameOf(user)); }
    void RebootUser(CKemUser* user) override { calls.push_back("RebootUser " + NameOf(user)); }
    void ShutdownUser(CKemUser* user) override { calls.push_back("ShutdownUser " + NameOf(user)); }
    int ShowExamDialog() override {
        calls.push_back("ShowExamDialog");
        return examDialogResult;
    }
    void InfoBox(const std::string& text) override { calls.push_back("InfoBox " + text); }

    std::vector<std::string> calls;
    std::string status;
    int statusChanges = 0;
    bool examMode = false;
    NameStyle nameChoice = NameStyle::Full;
    int iconSize = 24;
    bool barFace = false;
    int32_t transferActive = 0;
    bool viewShown = false;
    bool mosaicShown = false;
    bool shareOpen = false;
    bool openShareSucceeds = true;
    int examDialogResult = kExamNothing;
    std::function<void()> onCloseScreenView;
};

class RecordingStudentCommands : public IStudentCommands {
public:
    void SetBlock(CKemUser* user, int type, bool on) override {
        user->SetBlockFlag(type, on);
        calls.push_back("SetBlock " + NameOf(user) + " " + std::to_string(type) + " " + std::to_string(on));
    }
    void SetBlockAll(int type, bool on) override {
        calls.push_back("SetBlockAll " + std::to_string(type) + " " + std::to_string(on));
    }
    bool AnyExamMode() override { return anyExamMode; }
    void Reboot(CKemUser* user) override { calls.push_back("Reboot " + NameOf(user)); }
    void RebootAll() override { calls.push_back("RebootAll"); }
    void ClearDataPartition(CKemUser* user) override { calls.push_back("ClearDataPartition " + NameOf(user)); }
    void ClearDataPartitionAll() override { calls.push_back("ClearDataPartitionAll"); }
    void StopScreenStreamsAll() override { calls.push_back("StopScreenStreamsAll"); }
    void SetScreenView(CKemUser* user, bool on) override {
        user->ScreenView = on;
        calls.push_back("SetScreenView " + NameOf(user) + " " + std::to_string(on));
    }
    void SetScreenViewAll(bool on) override { calls.push_back("SetScreenViewAll " + std::to_string(on)); }
    int CountScreenViews() override { return screenViews; }
    bool StartScreenSender(CKemUser* user) override {
        calls.push_back("StartScreenSender " + NameOf(user));
        return senderStarts;
    }
    void StartScreenReceiversAll() override { calls.push_back("StartScreenReceiversAll"); }
    uint32_t PeerAddress(CKemUser*) override { return peer; }
    uint32_t StreamUdpPort() override { return port; }
    bool StartScreenSendTcp(CKemUser* user, uint32_t ip, uint32_t p, uint32_t fwait) override {
        calls.push_back("StartScreenSendTcp " + NameOf(user) + " " + std::to_string(ip) + " " + std::to_string(p) +
                        " " + std::to_string(fwait));
        return tcpSendStarts;
    }
    bool StartLocalScreenRecvTcp(uint32_t ip, uint32_t p, uint32_t sourcePort) override {
        calls.push_back("StartLocalScreenRecvTcp " + std::to_string(ip) + " " + std::to_string(p) + " " +
                        std::to_string(sourcePort));
        return localRecvStarts;
    }
    void SetTransferSelected(CKemUser* user, bool on) override {
        user->TransferSelected = on;
        calls.push_back("SetTransferSelected " + NameOf(user) + " " + std::to_string(on));
    }
    void SetTransferSelectedAll(bool on) override { calls.push_back("SetTransferSelectedAll " + std::to_string(on)); }
    void SetShareOpen(CKemUser* user, bool on) override {
        user->ShareOpen = on;
        calls.push_back("SetShareOpen " + NameOf(user) + " " + std::to_string(on));
    }
    void SetShareOpenAll(bool on) override { calls.push_back("SetShareOpenAll " + std::to_string(on)); }
    int CountSharesOpen() override { return sharesOpen; }
    int CountTransferRunning() override { return transfersRunning; }
    int CountLoggedOn() override { return loggedOn; }

    std::vector<std::string> calls;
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
};

// 7 pixels a byte, 8 in bold.
class FixedTextMeasurer : public ITextMeasurer {
public:
    int TextWidth(const std::string& text, bool bold) override {
        return static_cast<int>(text.size()) * (bold ? 8 : 7);
    }
};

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
    user->State = fields.loggedOn ? kUserLoggedOn : kUserNotConnected;
    user->IsAll = fields.isAll;
    user->Protected = fields.isProtected;
    user->Accepted = fields.accepted;
    user->ComputerOnly = fields.computerOnly;
    user->MacList = fields.mac;
    return user;
}

}  // namespace orvtest
