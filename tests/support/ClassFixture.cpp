/*
 * Builds a class for the tests on top of a running loopback server. The constructor swaps in a
 * fresh user list as glbKemUserList, holding only the "Alle" row, and the destructor puts the
 * previous list back. AddEntry adds bare entries to that list. AddStudent connects a
 * SimulatedStudent, finds its new connection on the server and links it to a new logged-on entry
 * by hand. LogOnStudent instead lets the server's log-on handling link the entry and only waits
 * for that. The simulated students are kept until the destructor.
 */
#include "tests/support/ClassFixture.h"

#include "classroom/KemSrvConn.h"

#include <algorithm>

ClassFixture::ClassFixture() : m_previousList(glbKemUserList), m_list(new CKemUserList) {
    // The global is switched before the server starts, so every server handler sees this list and
    // never the previous one.
    glbKemUserList = m_list;
    auto* all = new CKemUser("Alle", "", "", "Computer");
    all->IsAll = true;
    all->State = kUserLoggedOn;
    m_list->Add(all);
    m_server.Start();
}

ClassFixture::~ClassFixture() {
    // Order matters: students go first, then the server stops, and only then is the list deleted,
    // so no server thread can still reach it through glbKemUserList.
    m_students.clear();
    m_server.Stop();
    delete m_list;
    glbKemUserList = m_previousList;
}

CKemUser* ClassFixture::AddEntry(const std::string& name, const std::string& vorname, const std::string& pc) {
    auto* entry = new CKemUser(name, vorname, "", pc);
    // A negative result means the list refused the entry; the fixture then drops its reference and
    // returns null.
    if (m_list->Add(entry) < 0) {
        entry->Release();
        return nullptr;
    }
    return entry;
}

CKemUser* ClassFixture::AddStudent(const std::string& name, const std::string& vorname, const std::string& pc) {
    StudentIdentity identity;
    identity.pc = pc;
    identity.name = name;
    identity.vorname = vorname;
    auto student = std::make_unique<SimulatedStudent>(identity);
    // Counting the connections beforehand lets the pump below tell when the server has accepted
    // this one.
    const int before = m_server.Server().ConnectionCount();
    if (!student->Connect(m_server.Port(), false)) return nullptr;
    if (!m_server.PumpUntil([&] { return m_server.Server().ConnectionCount() > before; })) return nullptr;
    TKemSrvConn* conn = nullptr;
    {
        // The scan holds the server's lock so the connection table cannot change under it, and the
        // chosen connection gets its own reference before the lock is released.
        CAutoCritSec guard(&m_server.Server().Lock());
        // The newest connection is the one without a user.
        for (int i = 0; i < m_server.Server().ConnectionCount(); ++i) {
            auto* candidate = dynamic_cast<TKemSrvConn*>(m_server.Server().getConnection(i));
            // Every connection without a user is taken in turn, so the last such one in table
            // order wins.
            if (candidate && candidate->GetUser() == nullptr) conn = candidate;
        }
        if (conn) conn->AddRef();
    }
    if (!conn) return nullptr;
    CKemUser* entry = AddEntry(name, vorname, pc);
    if (entry == nullptr) {
        conn->Release();
        return nullptr;
    }
    // The link goes both ways: the entry gets the connection and the connection gets the entry.
    entry->ExchangeConn(conn);
    conn->SetUser(entry);
    entry->State = kUserLoggedOn;
    // As an accepted log-on: the connection keeps no log-on deadline, which
    // a test longer than the log-on time on a loaded machine would reach.
    conn->MarkLoggedOn(entry->LogRation());
    conn->Release();
    m_students.push_back(std::move(student));
    return entry;
}

CKemUser* ClassFixture::LogOnStudent(const std::string& name, const std::string& vorname, const std::string& pc) {
    StudentIdentity identity;
    identity.pc = pc;
    identity.name = name;
    identity.vorname = vorname;
    auto student = std::make_unique<SimulatedStudent>(identity);
    // The connection he logged on before, if any, is not this log-on.
    RefPtr<TKemSrvConn> before;
    // Remembers the connection of a row that already exists for this computer, so the wait below
    // does not mistake that old link for this log-on.
    if (CKemUser* entry = m_list->FindByComputer(pc)) before = entry->GetConn();
    if (!student->Connect(m_server.Port(), true)) return nullptr;
    CKemUser* linked = nullptr;
    // The list lock is taken because the server's handlers change entries while the test thread
    // looks at them.
    const bool loggedOn = m_server.PumpUntil([&] {
        CAutoCritSec guard(&m_list->LockSection());
        CKemUser* entry = m_list->FindByComputer(pc);
        if (entry == nullptr || entry->State != kUserLoggedOn) return false;
        RefPtr<TKemSrvConn> conn = entry->GetConn();
        if (!conn || conn.Get() == before.Get()) return false;
        linked = entry;
        return true;
    });
    if (!loggedOn) return nullptr;
    m_server.Server().NotifyChanged();
    m_students.push_back(std::move(student));
    return linked;
}
