#pragma once
// The student list's commands over a CKemUserList (the console's is
// glbKemUserList): each forwards to the list or to the entry; the stream
// port is the screen settings' and the local TCP receiver the screen
// launcher's.

#include "console/studentlist/StudentCommands.h"

class ConsoleStudentCommands : public IStudentCommands {
public:
    // list null: glbKemUserList at the time of each call.
    explicit ConsoleStudentCommands(CKemUserList* list = nullptr) : m_list(list) {}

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

    CKemUserList* m_list;
};
