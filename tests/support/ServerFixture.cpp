#include "tests/support/ServerFixture.h"

#include "classroom/CommandHandlers.h"
#include "classroom/KemCmd.h"
#include "classroom/KemSrvConn.h"
#include "classroom/KemUserList.h"
#include "classroom/ServerConstants.h"
#include "classroom/TcpConn.h"
#include "classroom/TeacherQuestions.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

void LinkStudentHandler(TTcpConn* conn, TKemCmd* cmd, TKemCmdList*) {
    auto* srv = dynamic_cast<TKemSrvConn*>(conn);
    if (srv == nullptr || cmd == nullptr || glbKemUserList == nullptr) return;
    // Made with no lock held, as the log-on makes it; what was linked before
    // goes once the lock is left.
    const CKemUserRef entry = glbKemUserList->AddOrUpdate(cmd->GetAttr("name"), cmd->GetAttr("vorname"),
                                                          cmd->GetAttr("user"), cmd->GetAttr("pc"));
    if (!entry) return;
    RefPtr<TKemSrvConn> before;
    {
        CAutoCritSec guard(&glbKemUserList->LockSection());
        before = entry->ExchangeConn(srv);
        srv->SetUser(entry.Get());
        entry->State = kUserLoggedOn;
    }
    srv->MarkLoggedOn();
}

CKemUserList* NewStudentList() {
    auto* list = new CKemUserList;
    auto* all = new CKemUser("Alle", "", "", "Computer");
    all->IsAll = true;
    all->State = kUserLoggedOn;
    list->Add(all);
    return list;
}

ServerFixture::ServerFixture(uint32_t recvTimeoutSec) : m_oldRecvTimeout(TTcpConn::DefaultRecvTimeout()) {
    TTcpConn::SetDefaultRecvTimeout(recvTimeoutSec);
    m_server = new TKemTcpServer(0, m_invoker, &m_table);
    m_server->SetChangedHandler([this](const TListChange& change) {
        ++m_changes;
        if (change.structure) ++m_structureChanges;
        m_rowChanges += static_cast<int>(change.entries.size());
    });
    // Every simulated student comes from 127.0.0.1; tests of the bounds on
    // connections that wait to log on set their own. Only the bound on all
    // connections, from the descriptors, stays.
    constexpr size_t kAsManyAsFit = size_t{1} << 20;
    m_server->SetMaxPendingPerAddress(kAsManyAsFit);
    m_server->SetMaxPending(kAsManyAsFit);
}

ServerFixture::~ServerFixture() {
    Stop();
    m_server->Release();
    TTcpConn::SetDefaultRecvTimeout(m_oldRecvTimeout);
}

void ServerFixture::UseStudentHandlers() {
    RegisterCommandHandlers(m_table);
    m_table.AddHandler("Identify", LinkStudentHandler);
}

bool ServerFixture::Start() { return m_server->ListenAny(TTcpServerThread::SystemBacklog()); }

void ServerFixture::Stop() {
    if (m_stopped) return;
    m_stopped = true;
    m_server->Stop();
    m_invoker.Pump();  // the last change notices
}

bool ServerFixture::WaitUnpumped(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

size_t ServerFixture::QuestionsPending() {
    // Shared: the task may run after a wait that gave up.
    auto pending = std::make_shared<std::atomic<int>>(-1);
    TKemTcpServer* server = m_server;
    m_server->RunOnServerThread([pending, server] { *pending = static_cast<int>(server->Questions().Pending()); });
    WaitUnpumped([&] { return pending->load() >= 0; });
    return static_cast<size_t>(std::max(0, pending->load()));
}

bool ServerFixture::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    return m_invoker.PumpUntil(done, timeout);
}
