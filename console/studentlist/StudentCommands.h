#pragma once
// The commands the student list's cells send to students and the loops over
// the list they need. The list calls them through this interface so that
// tests can record what a click does; ConsoleStudentCommands is the
// console's own, which forwards each to the list or the entry.
//
// Main thread only. An implementation must not be called with the list's
// lock held: several of them send to students.

#include <cstdint>

class CKemUser;
class CKemUserList;

class IStudentCommands {
public:
    virtual ~IStudentCommands() = default;

    // Locks and exam mode.
    virtual void SetBlock(CKemUser* user, int type, bool on) = 0;
    virtual void SetBlockAll(int type, bool on) = 0;
    virtual bool AnyExamMode() = 0;
    virtual void Reboot(CKemUser* user) = 0;
    virtual void RebootAll() = 0;
    virtual void ClearDataPartition(CKemUser* user) = 0;
    virtual void ClearDataPartitionAll() = 0;

    // Screens: broadcasts, the view flags and the single view over TCP.
    virtual void StopScreenStreamsAll() = 0;
    virtual void SetScreenView(CKemUser* user, bool on) = 0;
    virtual void SetScreenViewAll(bool on) = 0;
    virtual int CountScreenViews() = 0;
    // The entry's screen to the stream address and port (row 0: the teacher's).
    virtual bool StartScreenSender(CKemUser* user) = 0;
    // Every student receives the stream group on the stream port.
    virtual void StartScreenReceiversAll() = 0;
    // The peer address of the student's connection in host byte order, 0 when
    // it has none.
    virtual uint32_t PeerAddress(CKemUser* user) = 0;
    virtual uint32_t StreamUdpPort() = 0;
    virtual bool StartScreenSendTcp(CKemUser* user, uint32_t ip, uint32_t port, uint32_t fwait) = 0;
    virtual bool StartLocalScreenRecvTcp(uint32_t ip, uint32_t port, uint32_t sourcePort) = 0;

    // Files: the transfer selection and the share flags.
    virtual void SetTransferSelected(CKemUser* user, bool on) = 0;
    virtual void SetTransferSelectedAll(bool on) = 0;
    virtual void SetShareOpen(CKemUser* user, bool on) = 0;
    virtual void SetShareOpenAll(bool on) = 0;
    virtual int CountSharesOpen() = 0;
    virtual int CountTransferRunning() = 0;

    // Entries from index 1 that are logged on.
    virtual int CountLoggedOn() = 0;
};
