#pragma once
// The student list's commands over a CKemUserList (the console's is
// glbKemUserList). The stream port and the local TCP receiver default to the
// screen settings and the screen launcher's own; their hooks exist for tests,
// so that no screen program is started.

#include "console/studentlist/StudentCommands.h"

#include <functional>

class ConsoleStudentCommands : public IStudentCommands {
public:
    struct Hooks {
        std::function<uint32_t()> streamUdpPort;
        std::function<bool(uint32_t, uint32_t, uint32_t)> startLocalScreenRecvTcp;
    };

    // list null: glbKemUserList at the time of each call.
    explicit ConsoleStudentCommands(CKemUserList* list = nullptr) : m_list(list) {}
    Hooks& hooks() { return m_hooks; }

    void SetBlock(CKemUser* user, int type, bool on) override;
    void SetBlockAll(int type, bool on) override;
    bool AnyExamMode() override;
    void Reboot(CKemUser* user) override;
    void RebootAll() override;
    void ClearDataPartition(CKemUser* user) override;
    void ClearDataPartitionAll() override;
    void StopScreenStreamsAll() override;
    void SetScreenView(CKemUser* user, bool on) override;
    void SetScreenViewAll(bool on) override;
    int CountScreenViews() override;
    bool StartScreenSender(CKemUser* user) override;
    void StartScreenReceiversAll() override;
    uint32_t PeerAddress(CKemUser* user) override;
    uint32_t StreamUdpPort() override;
    bool StartScreenSendTcp(CKemUser* user, uint32_t ip, uint32_t port, uint32_t fwait) override;
    bool StartLocalScreenRecvTcp(uint32_t ip, uint32_t port, uint32_t sourcePort) override;
    void SetTransferSelected(CKemUser* user, bool on) override;
    void SetTransferSelectedAll(bool on) override;
    void SetShareOpen(CKemUser* user, bool on) override;
    void SetShareOpenAll(bool on) override;
    int CountSharesOpen() override;
    int CountTransferRunning() override;
    int CountLoggedOn() override;

private:
    CKemUserList* List() const;
    // Counts logged-on entries from index 1 that satisfy the test.
    int CountLoggedOnWhere(const std::function<bool(CKemUser&)>& test);
    // Every entry, row 0 first, with a reference held outside the list's lock.
    void ForEach(const std::function<void(CKemUser&)>& action);

    CKemUserList* m_list;
    Hooks m_hooks;
};
