#include "classroom/TeacherQuestions.h"

#include "base/LockDiscipline.h"
#include "base/Logger.h"
#include "classroom/KemSrvConn.h"
#include "classroom/KemTcpServer.h"
#include "classroom/MainThreadInvoker.h"
#include "classroom/ServerConstants.h"
#include "platform/Net.h"
#include "schooldata/MessageBoxes.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace {

// So many addresses that lost questions are remembered at most.
constexpr size_t kLossesRemembered = 1024;

uint32_t AddressOf(const TKemSrvConn& conn) { return conn.Peer().sin_addr.s_addr; }

}  // namespace

// Between the box on the main thread and the server, which may be gone by
// the time the teacher answers.
struct CTeacherQuestions::Shared {
    CCheckedMutex mutex{lockcheck::Place::UnderStudentList};  // guards server
    TKemTcpServer* server = nullptr;  // null once the server stops
    CTeacherQuestions* owner = nullptr;
    std::atomic<bool> stopped{false};
};

// Whoever lets go of a box not yet shown (the server's dropped task, the
// queue as it goes) hands it to the main thread.
struct CTeacherQuestions::TurnBox {
    TurnBox(CMainThreadInvoker& owner, std::function<void()> box) : invoker(owner), show(std::move(box)) {}
    ~TurnBox() {
        if (show) invoker.Post(std::move(show));
    }
    TurnBox(const TurnBox&) = delete;
    TurnBox& operator=(const TurnBox&) = delete;

    CMainThreadInvoker& invoker;
    std::function<void()> show;
};

CTeacherQuestions::CTeacherQuestions(TKemTcpServer& server, CMainThreadInvoker& invoker)
    : m_server(server), m_invoker(invoker), m_shared(std::make_shared<Shared>()) {
    m_shared->server = &server;
    m_shared->owner = this;
}

CTeacherQuestions::~CTeacherQuestions() { Stop(); }

void CTeacherQuestions::Stop() {
    m_shared->stopped = true;
    std::lock_guard lock(m_shared->mutex);
    m_shared->server = nullptr;
    m_shared->owner = nullptr;
}

// A full queue makes room instead of turning the newcomer away: the oldest
// waiting question (never the box on screen, never a student's error box) of
// the newcomer's own address at its bound, else of the address that stands
// worst (WorstAddress), goes with its connection. So log-ons spread over
// many addresses cannot take every place and keep out a student on no list
// whose question the teacher should see.
CTeacherQuestions::Room CTeacherQuestions::MakeRoomFor(const TKemSrvConn& conn, bool asks) {
    const uint32_t address = AddressOf(conn);
    const size_t own = static_cast<size_t>(std::count_if(
        m_waiting.begin(), m_waiting.end(), [address](const Question& w) { return AddressOf(*w.conn) == address; }));
    if (own < kMaxQuestionsPerAddress && m_waiting.size() < kMaxQuestionsWaiting) return Room::kMade;
    uint32_t from = address;
    if (own < kMaxQuestionsPerAddress) {
        switch (WorstAddress(address, asks, from)) {
        case Loser::kNone: return Room::kNone;
        case Loser::kNewcomer:
            RememberLoss(address);
            if (const auto line = m_server.ChurnLog().Note(CConnectionChurnLog::kQuestionDropped, TTcpConn::NowMs()))
                LogWarning("CTeacherQuestions: too many questions wait for the teacher; %s closed unasked, its "
                           "address lost more questions than any that waits",
                           conn.PeerText().c_str());
            return Room::kRefused;
        case Loser::kQueued: break;
        }
    }
    const auto oldest = std::find_if(m_waiting.begin(), m_waiting.end(), [from](const Question& waiting) {
        return waiting.isQuestion && AddressOf(*waiting.conn) == from;
    });
    if (oldest == m_waiting.end()) return Room::kNone;
    RefPtr<TKemSrvConn> dropped = oldest->conn;
    m_waiting.erase(oldest);
    RememberLoss(from);
    if (const auto line = m_server.ChurnLog().Note(CConnectionChurnLog::kQuestionDropped, TTcpConn::NowMs())) {
        LogWarning("CTeacherQuestions: too many questions wait for the teacher; the oldest of %s goes with its "
                   "connection %s, for %s",
                   plat::FormatIpv4(from).c_str(), dropped->PeerText().c_str(), conn.PeerText().c_str());
    }
    dropped->Unhold();
    dropped->Abandon();
    return Room::kMade;
}

// Only questions count, which can go; error boxes are about students who
// are in. An address stands by the questions it holds, then by those it
// lost: one that asks again whenever its question goes, or withdraws it and
// asks again, only stands worse for it. Between queued addresses that stand
// alike, the one whose newest question is the newest goes: the question that
// waited least, never the one that waited longest. The newcomer is admitted
// at a tie (a full queue makes room); it is closed unasked only when its
// address holds none and stands worse than every other, which would
// otherwise pay for the questions that address lost.
CTeacherQuestions::Loser CTeacherQuestions::WorstAddress(uint32_t newcomer, bool asks, uint32_t& address) const {
    struct Standing {
        size_t questions = 0;
        size_t newest = 0;  // where its newest question waits
    };
    std::unordered_map<uint32_t, Standing> standings;
    for (size_t at = 0; at < m_waiting.size(); ++at) {
        if (!m_waiting[at].isQuestion) continue;
        Standing& standing = standings[AddressOf(*m_waiting[at].conn)];
        ++standing.questions;
        standing.newest = at;
    }
    if (standings.empty()) return Loser::kNone;
    using Rank = std::pair<size_t, size_t>;  // questions, losses
    const auto found = standings.find(newcomer);
    const size_t held = found == standings.end() ? 0 : found->second.questions;
    const Rank own{held + (asks ? 1 : 0), LossesOf(newcomer)};
    bool any = false;
    Rank worst;
    size_t newest = 0;
    for (const auto& [there, standing] : standings) {
        if (there == newcomer) continue;
        const Rank rank{standing.questions, LossesOf(there)};
        if (any && (rank < worst || (rank == worst && standing.newest < newest))) continue;
        any = true;
        worst = rank;
        newest = standing.newest;
        address = there;
    }
    if (!any || own >= worst) {
        if (held > 0) {
            address = newcomer;
            return Loser::kQueued;
        }
        if (asks && (!any || own > worst)) return Loser::kNewcomer;
    }
    return any ? Loser::kQueued : Loser::kNone;
}

size_t CTeacherQuestions::LossesOf(uint32_t address) const {
    const auto it = m_losses.find(address);
    return it == m_losses.end() ? 0 : it->second.count;
}

void CTeacherQuestions::RememberLoss(uint32_t address) {
    const auto it = m_losses.find(address);
    if (it != m_losses.end()) {
        ++it->second.count;
        m_lossOrder.splice(m_lossOrder.end(), m_lossOrder, it->second.at);
        return;
    }
    if (m_losses.size() >= kLossesRemembered) {
        m_losses.erase(m_lossOrder.front());
        m_lossOrder.pop_front();
    }
    m_lossOrder.push_back(address);
    m_losses[address] = {1, std::prev(m_lossOrder.end())};
}

void CTeacherQuestions::ForgetLosses(uint32_t address) {
    const auto it = m_losses.find(address);
    if (it == m_losses.end()) return;
    m_lossOrder.erase(it->second.at);
    m_losses.erase(it);
}

void CTeacherQuestions::Queue(TKemSrvConn* conn, ShowFunc show, AnswerFunc answered, bool isQuestion) {
    conn->Hold();
    m_waiting.push_back({RefPtr<TKemSrvConn>::Share(conn), std::move(show), std::move(answered), isQuestion});
    if (!m_open) ShowNext();
}

void CTeacherQuestions::Ask(TKemSrvConn* conn, ShowFunc show, AnswerFunc answered) {
    if (conn == nullptr) return;
    const Room room = MakeRoomFor(*conn, true);
    if (room == Room::kNone) {
        // No question could go: only error boxes wait, of its address at its
        // bound or of all in all, and they are about students that are in.
        if (const auto line = m_server.ChurnLog().Note(CConnectionChurnLog::kQuestionDropped, TTcpConn::NowMs()))
            LogWarning("CTeacherQuestions: too many boxes wait for the teacher; %s closed unasked",
                       conn->PeerText().c_str());
    }
    if (room != Room::kMade) {
        conn->Close();
        return;
    }
    Queue(conn, std::move(show), std::move(answered), true);
}

void CTeacherQuestions::Tell(TKemSrvConn* conn, const TStudentErrorText& error, std::function<void()> then) {
    if (conn == nullptr) return;
    if (MakeRoomFor(*conn, false) != Room::kMade) {
        LogError("CTeacherQuestions: too many boxes wait for the teacher; not shown (%s): %s",
                 conn->PeerText().c_str(), error.text.c_str());
        if (then) then();
        return;
    }
    Queue(
        conn,
        [error] {
            ErrorBoxWithDetails(error.text, error.details, true);
            return false;
        },
        [then = std::move(then)](bool) {
            if (then) then();
        },
        false);
}

void CTeacherQuestions::Forget(TKemSrvConn* conn) {
    std::erase_if(m_waiting, [this, conn](const Question& question) {
        if (question.conn.Get() != conn) return false;
        if (question.isQuestion) RememberLoss(AddressOf(*conn));
        return true;
    });
}

void CTeacherQuestions::ShowInTurn(std::shared_ptr<TurnBox> box) {
    if (!box) return;
    m_turns.push_back(std::move(box));
    if (!m_open) ShowNext();
}

void ShowAfterTeacherQuestions(TKemTcpServer& server, std::function<void()> show) {
    auto box = std::make_shared<CTeacherQuestions::TurnBox>(server.Invoker(), std::move(show));
    server.RunOnServerThread([&server, box] { server.Questions().ShowInTurn(box); });
}

void AskTeacher(TKemSrvConn* conn, const std::string& text, std::function<void(bool)> then) {
    if (conn == nullptr) return;
    TKemTcpServer* server = conn->Server();
    if (server != nullptr && server->IsServerThread()) {
        server->Questions().Ask(
            conn, [text] { return ConfirmBox(text); }, std::move(then));
        return;
    }
    CMainThreadInvoker& invoker = server ? server->Invoker() : MainThreadInvoker();
    bool yes = false;
    if (!invoker.Invoke([&yes, &text] { yes = ConfirmBox(text); }))
        LogInfo("TeacherQuestions: question not asked, the program closes");
    if (then) then(yes);
}

void TellTeacher(TKemSrvConn* conn, const TStudentErrorText& error, std::function<void()> then) {
    if (conn == nullptr) return;
    TKemTcpServer* server = conn->Server();
    if (server != nullptr && server->IsServerThread()) {
        server->Questions().Tell(conn, error, std::move(then));
        return;
    }
    CMainThreadInvoker& invoker = server ? server->Invoker() : MainThreadInvoker();
    if (!invoker.Invoke([&error] { ErrorBoxWithDetails(error.text, error.details, true); }))
        LogInfo("TeacherQuestions: error not shown, the program closes");
    if (then) then();
}

// One box at a time: boxes of several students on top of each other would
// leave the teacher answering the wrong one.
void CTeacherQuestions::ShowNext() {
    while (!m_waiting.empty()) {
        Question question = std::move(m_waiting.front());
        m_waiting.pop_front();
        if (question.conn->IsClosing()) {
            // The student went away while its question waited.
            if (question.isQuestion) RememberLoss(AddressOf(*question.conn));
            question.conn->Unhold();
            continue;
        }
        m_open = true;
        m_current = std::move(question);
        std::shared_ptr<Shared> shared = m_shared;
        CMainThreadInvoker* invoker = &m_invoker;
        RefPtr<TKemSrvConn> conn = m_current.conn;
        ShowFunc show = m_current.show;
        m_invoker.Post([shared, invoker, conn, show] {
            bool yes = false;
            if (shared->stopped.load() || invoker->IsClosing()) {
                LogInfo("TeacherQuestions: question not asked, the program closes");
            } else if (!conn->IsClosing()) {
                yes = show();
            }
            std::lock_guard lock(shared->mutex);
            if (shared->server == nullptr) return;
            shared->server->RunOnServerThread([shared, yes] {
                // The server thread is the only one that clears owner while
                // the server runs its tasks: Stop comes before the end of
                // the thread, and tasks left then are dropped unrun.
                CTeacherQuestions* owner = nullptr;
                {
                    std::lock_guard again(shared->mutex);
                    owner = shared->owner;
                }
                if (owner) owner->Answered(yes);
            });
        });
        return;
    }
    ShowTurn();
}

// The program's own box: after the students' boxes, on the same way to the
// main thread, and shown even when the server stopped meanwhile (it is about
// a transfer that is over, not about a student waiting for an answer).
void CTeacherQuestions::ShowTurn() {
    if (m_turns.empty()) return;
    std::function<void()> show = std::exchange(m_turns.front()->show, nullptr);
    m_turns.pop_front();
    m_open = true;
    m_turnOpen = true;
    std::shared_ptr<Shared> shared = m_shared;
    CMainThreadInvoker* invoker = &m_invoker;
    m_invoker.Post([shared, invoker, show] {
        if (invoker->IsClosing())
            LogInfo("TeacherQuestions: box not shown, the program closes");
        else if (show)
            show();
        std::lock_guard lock(shared->mutex);
        if (shared->server == nullptr) return;
        shared->server->RunOnServerThread([shared] {
            CTeacherQuestions* owner = nullptr;
            {
                std::lock_guard again(shared->mutex);
                owner = shared->owner;
            }
            if (owner) owner->TurnClosed();
        });
    });
}

void CTeacherQuestions::TurnClosed() {
    if (!m_turnOpen) return;
    m_turnOpen = false;
    m_open = false;
    ShowNext();
}

void CTeacherQuestions::Answered(bool yes) {
    if (!m_open) return;
    Question question = std::move(m_current);
    m_current = {};
    m_open = false;
    TKemSrvConn* conn = question.conn.Get();
    CPeerLogScope peer(conn->PeerLog());
    // The teacher got to a question of its address: what it lost before
    // need not count against its next ones (a class's shared address).
    if (question.isQuestion) ForgetLosses(AddressOf(*conn));
    conn->Unhold();
    if (!conn->IsClosing()) {
        lockcheck::Unlocked("the handling of the teacher's answer");
        try {
            question.answered(yes);
            // What the student sent meanwhile has waited its turn.
            if (!conn->IsHeld() && !conn->IsClosing()) conn->Dispatch(m_server.HandlerTable());
        } catch (...) {
            // As for any handler: only this student's connection ends.
            LogError("CTeacherQuestions: handling the answer ended with an exception, disconnect");
            conn->Close();
        }
    }
    // The answer's handling may have asked this student the next question
    // already.
    if (!m_open) ShowNext();
}
