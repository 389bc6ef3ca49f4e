#pragma once
// The questions and error boxes that student handlers put to the teacher,
// shown on the main thread one at a time while the server thread goes on
// serving every other student. The connection concerned is held meanwhile:
// its further elements wait, unread, until the answer has been handled on
// the server thread.
//
// What waits is bounded, per address and in all (kMaxQuestionsPerAddress,
// kMaxQuestionsWaiting), and a full bound makes room rather than refusing.
// At its own bound an address gives up its own oldest question. At the
// bound in all, each address whose questions wait (questions only: error
// boxes are about students who are in) stands by how many it holds, the
// newcomer's counted for its address, then by how many of its questions
// were lost as far as remembered: dropped to make room, refused, or
// withdrawn by closing the connection while the question waited. The worst
// gives up its oldest question; the newcomer's address when it is among the
// worst and holds any; the newcomer itself, closed unasked, when its
// address alone is the worst and holds none. Between queued addresses that
// stand as badly, the one whose newest question is the newest goes: at a
// tie the question that waited least goes, never the one that waited
// longest, so asking again, or withdrawing and asking again, never makes an
// address look better than having waited. An answered question forgets its
// address's losses: one loss does not mark a class's shared address for
// ever.
// So a guest who asks once keeps his place against up to 64 other
// addresses holding one question each, whether he asked before or after
// them. Against more addresses that have lost nothing (or whose losses are
// forgotten) no rule keyed on addresses can tell him from them: the
// questions that waited longest stay, and a fresh one's goes before his
// only if his is the newest at the tie.
// What waits for a connection that is gone is dropped at once: however long
// the teacher leaves a box open, peers that come and go cannot make the
// console hold more.

#include "base/RefPtr.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

class CMainThreadInvoker;
class TKemSrvConn;
class TKemTcpServer;

// A student's error for its box: the text it shows, and its whole text for
// the details when the box shows less ("" then none).
struct TStudentErrorText {
    std::string text;
    std::string details;
};

class CTeacherQuestions {
public:
    // Runs on the main thread: shows the box and gives the teacher's answer.
    using ShowFunc = std::function<bool()>;
    // Runs on the server thread with the answer, unless the connection was
    // closed meanwhile.
    using AnswerFunc = std::function<void(bool yes)>;

    CTeacherQuestions(TKemTcpServer& server, CMainThreadInvoker& invoker);
    // Questions still waiting are dropped; a box still open is answered
    // into nothing.
    ~CTeacherQuestions();
    CTeacherQuestions(const CTeacherQuestions&) = delete;
    CTeacherQuestions& operator=(const CTeacherQuestions&) = delete;

    // Server thread. A question that cannot be shown (the program closes,
    // the server stops) counts as No. One that finds the queue full waits
    // all the same, and an older one goes (MakeRoomFor): its connection is
    // closed unanswered, as one refused when it connects (the student
    // program tries again later); only when its own address stands worst
    // of all and holds none is it the one closed.
    void Ask(TKemSrvConn* conn, ShowFunc show, AnswerFunc answered);
    // Server thread: an error box about the student; then runs once it is
    // closed (or could not be shown). It makes room as a question does; one
    // that finds only error boxes waiting is only logged, and then runs at
    // once.
    void Tell(TKemSrvConn* conn, const TStudentErrorText& error, std::function<void()> then);
    // Server thread, or any thread once the server thread has ended: the
    // connection is gone, its questions waiting are dropped unasked and
    // count as lost for its address (the peer withdrew them).
    void Forget(TKemSrvConn* conn);
    // Any thread: from now on no box is shown any more.
    void Stop();

    // A box of the program's own about the students (a transfer's end),
    // shown in turn with theirs; made by ShowAfterTeacherQuestions.
    struct TurnBox;
    // Server thread: box opens once every question and error box asked for
    // before it has been answered, and those asked for later wait until it
    // has closed: never two boxes on top of each other.
    void ShowInTurn(std::shared_ptr<TurnBox> box);
    // Server thread: questions asked and not yet answered.
    size_t Pending() const { return m_waiting.size() + (m_open ? 1 : 0); }

private:
    struct Question {
        RefPtr<TKemSrvConn> conn;
        ShowFunc show;
        AnswerFunc answered;
        bool isQuestion = false;  // a log-on question, not an error box
    };
    struct Shared;

    enum class Room {
        kMade,      // the box may wait (an older question went, if need be)
        kNone,      // none could go: only error boxes wait
        kRefused,   // the newcomer's question is the one that goes
    };
    // Whether one more box about conn may wait, after dropping an older
    // question when the queue is full; asks: the box is a question.
    Room MakeRoomFor(const TKemSrvConn& conn, bool asks);
    enum class Loser { kNone, kQueued, kNewcomer };
    // Who gives up a question to make room in all for newcomer's box
    // (kQueued: the oldest of address); kNone when only error boxes wait.
    Loser WorstAddress(uint32_t newcomer, bool asks, uint32_t& address) const;
    // Questions of the address lost so far (as far as remembered).
    size_t LossesOf(uint32_t address) const;
    void RememberLoss(uint32_t address);
    void ForgetLosses(uint32_t address);
    void Queue(TKemSrvConn* conn, ShowFunc show, AnswerFunc answered, bool isQuestion);
    void ShowNext();
    void Answered(bool yes);
    // The next own box, once no question is open or waiting.
    void ShowTurn();
    void TurnClosed();

    TKemTcpServer& m_server;
    CMainThreadInvoker& m_invoker;
    std::shared_ptr<Shared> m_shared;
    // Server thread only.
    std::deque<Question> m_waiting;
    bool m_open = false;
    Question m_current;
    std::deque<std::shared_ptr<TurnBox>> m_turns;
    bool m_turnOpen = false;  // the box open (m_open) is an own one
    // Addresses whose questions were lost, and how many, the one that lost
    // last at the back; the one that lost longest ago is forgotten first
    // when too many are remembered.
    struct Losses {
        size_t count = 0;
        std::list<uint32_t>::iterator at;
    };
    std::list<uint32_t> m_lossOrder;
    std::unordered_map<uint32_t, Losses> m_losses;
};

// The teacher's Yes or No about a student: on the server thread asked
// without stopping the server (the student waits for the answer, then runs
// with it), elsewhere at once. A question that cannot be shown because the
// program closes counts as No.
void AskTeacher(TKemSrvConn* conn, const std::string& text, std::function<void(bool)> then);
// A student's error (from a transfer) shown to the teacher in an error box:
// on the server thread without stopping the server (the student waits for
// the box to close, then runs), elsewhere at once.
void TellTeacher(TKemSrvConn* conn, const TStudentErrorText& error, std::function<void()> then);
// Main thread: show (a box about the students, on the main thread) in turn
// with the questions and error boxes of server (ShowInTurn). It is shown
// once in any case: should the server stop first, it goes to the main
// thread as the server lets go of it (not while the program closes).
void ShowAfterTeacherQuestions(TKemTcpServer& server, std::function<void()> show);
