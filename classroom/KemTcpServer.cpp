#include "classroom/KemTcpServer.h"

#include "base/LockDiscipline.h"
#include "classroom/KemCmdHandler.h"
#include "classroom/KemSrvConn.h"
#include "classroom/KemUserList.h"
#include "classroom/MainThreadInvoker.h"
#include "classroom/ServerConstants.h"
#include "classroom/TransferConstants.h"
#include "classroom/TransferWatch.h"
#include "platform/Net.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

// Shared with the queued notices, which may run after the server is gone.
struct TKemTcpServer::Notice {
    CCheckedMutex mutex;               // guards server
    TKemTcpServer* server = nullptr;   // null once the server is destroyed
    CCheckedMutex changeMutex;         // guards change
    TListChange change;                // what changed since the last refresh
    static constexpr int64_t kNeverRan = INT64_MIN / 2;
    std::atomic<bool> pending{false};  // a notice is queued and has not begun
    std::atomic<int64_t> lastRunMs{kNeverRan};  // steady clock, when the last refresh began
};

namespace {

int64_t SteadyNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

TKemTcpServer::TKemTcpServer(uint16_t port) : TKemTcpServer(port, MainThreadInvoker()) {}

TKemTcpServer::TKemTcpServer(uint16_t port, CMainThreadInvoker& invoker, TKemCmdHandler* table)
    : TTcpServerThread(port, invoker),
      m_table(table ? table : &glbKemCmdHandler()),
      m_notice(std::make_shared<Notice>()),
      m_transferStallMs(kTransferStallMs) {
    m_notice->server = this;
    SetLogonTimeoutMs(kLogonTimeoutMs);
    m_questions = std::make_unique<CTeacherQuestions>(*this, invoker);
}

TKemTcpServer::~TKemTcpServer() {
    std::lock_guard lock(m_notice->mutex);
    m_notice->server = nullptr;
}

void TKemTcpServer::Stop(uint32_t timeoutMs) {
    m_questions->Stop();
    TTcpServerThread::Stop(timeoutMs);
}

void TKemTcpServer::DeleteConnection(TTcpConn* conn) {
    if (conn == nullptr) return;
    // What it asked the teacher is not asked any more, and lets it go now.
    if (auto* student = dynamic_cast<TKemSrvConn*>(conn)) m_questions->Forget(student);
    TTcpServerThread::DeleteConnection(conn);
    NotifyChanged();
}

TTcpConn* TKemTcpServer::CreateConnection(int handle, const CSockAddrIn& peer) {
    return new TKemSrvConn(this, handle, peer);
}

void TKemTcpServer::SetTransferStallMs(int64_t ms) {
    m_transferStallMs = ms;
    // The next check may have been planned with the old deadline.
    RunOnServerThread([this] { RescheduleTimers(); });
}

int64_t TKemTcpServer::RunTimers(int64_t nowMs) {
    CKemUserList* list = glbKemUserList;
    const int64_t stall = m_transferStallMs.load();
    int64_t due = 0;
    if (list != nullptr) {
        due = ExpireStalledTransfers(*list, nowMs, stall, [this](CKemUser* entry) { NotifyChanged(entry); });
    }
    // With no transfer running, a new one is looked at within one deadline:
    // it cannot stall before that.
    return due != 0 ? due : nowMs + std::max<int64_t>(stall, 1);
}

void TKemTcpServer::ConnectionsChanged(const TListChange& change) {
    lockcheck::Unlocked("TKemTcpServer::ConnectionsChanged");
    if (m_changedHandler) m_changedHandler(change);
}

void TKemTcpServer::NotifyChanged() { Queue(TListChange::Structure()); }

void TKemTcpServer::NotifyChanged(CKemUser* entry) {
    if (entry == nullptr) return NotifyChanged();
    TListChange change;
    change.Add(entry);
    Queue(std::move(change));
}

void TKemTcpServer::Queue(TListChange&& change) {
    {
        std::lock_guard lock(m_notice->changeMutex);
        m_notice->change.Merge(std::move(change));
    }
    if (m_notice->pending.exchange(true)) return;
    std::shared_ptr<Notice> notice = m_notice;
    auto run = [notice] {
        // Cleared first, so that a change during the refresh brings another.
        notice->pending = false;
        notice->lastRunMs = SteadyNowMs();
        TListChange change;
        {
            std::lock_guard lock(notice->changeMutex);
            std::swap(change, notice->change);
        }
        if (change.Empty()) return;
        TListChangedHandler handler;
        {
            std::lock_guard lock(notice->mutex);
            if (notice->server) handler = notice->server->m_changedHandler;
        }
        // Called with the lock left: the refresh takes the student list's
        // lock, and a callback never runs under a lock.
        lockcheck::Unlocked("the list's change notice");
        if (handler) handler(change);
    };
    // A transfer raises a notice for every block: without a pause between
    // refreshes the list would be rebuilt and painted back to back and take
    // the whole main thread. The first change after a quiet time still shows
    // at once.
    const int64_t since = SteadyNowMs() - notice->lastRunMs.load();
    if (since >= static_cast<int64_t>(kChangeNoticeIntervalMs)) {
        Invoker().Post(run);
    } else {
        Invoker().PostAfter(std::chrono::milliseconds(kChangeNoticeIntervalMs - since), run);
    }
}

void TKemTcpServer::SetChangedHandler(TListChangedHandler handler) { m_changedHandler = std::move(handler); }

void TKemTcpServer::SetAddressCrowdingHandler(TAddressCrowdingHandler handler) {
    m_crowdingHandler = std::move(handler);
}

size_t TKemTcpServer::MaxLoggedOnPerAddress() const {
    CKemUserList* list = glbKemUserList;
    // Row 0 is the row for all.
    if (list == nullptr) return TTcpServerThread::MaxLoggedOnPerAddress();
    const int rows = list->Count();
    return rows > 1 ? static_cast<size_t>(rows - 1) : 0;
}

size_t TKemTcpServer::MaxPendingPerAddress() const {
    if (const size_t setting = PendingPerAddressSetting(); setting != 0) return setting;
    CKemUserList* list = glbKemUserList;
    const int count = list != nullptr ? list->Count() : 0;
    const size_t rows = count > 1 ? static_cast<size_t>(count - 1) : 0;
    return std::clamp(rows, kMinPendingPerAddress, kMaxPendingPerAddress);
}

void TKemTcpServer::OnAddressCrowding(const CSockAddrIn& peer, bool crowded) {
    if (!m_crowdingHandler) return;
    // A copy: the post may run after the server is gone.
    Invoker().Post([handler = m_crowdingHandler, address = plat::FormatIpv4(peer.sin_addr.s_addr), crowded] {
        handler(address, crowded);
    });
}
