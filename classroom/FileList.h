#pragma once
// The transfer list of one student entry: the files it is to send or
// receive, in transfer order, and the progress of the whole transfer.
//
// The state is private; it changes only through the operations below:
// set-up (Clear, SetReport, AddOrFind, ExpectListing), start (Start), the
// chain's steps (AnswerRead, AnswerWrite, TakeListing; each one answer of the
// student), the ends that are no answer (Cancel, PeerGone, ExpireIfStalled)
// and the looks (Progress, Status, IsEnded). The main thread prepares, starts
// and cancels a transfer; the server thread's handlers carry it on. Every
// operation takes the list's lock itself.
//
// A file that fails stays failed with its reason: the row shows it, and the
// transfer's report (TransferReport.h) lists it for the teacher.
//
// Lock order (base/LockDiscipline.h): the student list's lock may be held
// when the list's lock is taken; under it only a shared source's or a
// collect's own lock is taken, both leaves.
// Nothing here sends, shows a box or calls into the main thread: the steps
// say in their reply what the caller is to do once it has left the lock.

#include "base/CritSec.h"
#include "platform/PartialFile.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

inline constexpr int32_t kTransferDistribute = 1;
inline constexpr int32_t kTransferCollect = 2;
inline constexpr int32_t kTransferReturn = 3;

class CCollectRun;
class CTransferReport;
class CTransferSource;

// One file of a transfer.
class TFileItem {
public:
    virtual ~TFileItem();

    int32_t Kind() const { return m_kind; }
    const std::string& Source() const { return m_source; }
    const std::string& Target() const { return m_target; }
    bool Error() const { return m_error; }
    // Why it failed; empty while it has not.
    const std::string& Failure() const { return m_failure; }
    int64_t Done() const { return m_done; }  // the position of the next block
    int64_t Size() const { return m_size; }  // 0 until known
    // A completed return item: the teacher's copy may go.
    bool CanDeleteSource() const { return m_kind == kTransferReturn && m_done >= m_size && !m_error; }

private:
    friend class TFileList;

    int32_t m_kind = 0;
    std::string m_source;
    std::string m_target;
    bool m_error = false;
    std::string m_failure;
    int64_t m_done = 0;
    int64_t m_size = 0;
    // Distribution and return: the end of the data handed out so far. A
    // student may ask again for what it was sent, never for what it was not.
    int64_t m_sent = 0;
    // Distribution and return: the source, open for the whole item; shared
    // by every student of one distribution.
    std::shared_ptr<CTransferSource> m_reader;
    // Collection: the file that receives the blocks until the last one.
    plat::PartialFile m_partial;
};

// A copy of what an item shows.
struct TFileItemInfo {
    int32_t kind = 0;
    std::string source;
    std::string target;
    bool error = false;
    std::string failure;
    int64_t done = 0;
    int64_t size = 0;
};

// What a row of the student list shows of a transfer list, taken in one look.
struct TTransferStatus {
    int progress = 0;  // percent, 0..100 (TFileList::Progress)
    bool cancelled = false;
    bool ended = false;
    int items = 0;
    // Files that failed (a collect whose listing never came counts one).
    int failed = 0;
};

// The student the list belongs to, as the logs and boxes name him.
struct TTransferPeer {
    std::string vorname;
    std::string display;  // CKemUser::GetDisplayName
    std::string owner;    // CKemUser::GetTransferName
    const void* id = nullptr;  // tells students apart in a collect
};

// What the caller of a step does after leaving the list's lock.
struct TTransferReply {
    std::shared_ptr<const std::string> send;  // the next element, or none
    std::string errorBox;                     // a student's error, shown to the teacher
    std::string errorDetails;                 // its whole text, when the box shows less
    bool notice = false;                      // the row changed
};

// A ReadFile of the student: the next block of a distributed or returned file.
struct TReadRequest {
    std::string from;
    int64_t pos = 0;
    int64_t count = 0;
    std::string errmsg;
};

// A WriteFile of the student: a block of a collected file. hasBody tells an
// absent body (the end of the file) from one that could not be decoded.
struct TWriteRequest {
    std::string to;
    int64_t pos = 0;
    std::string errmsg;
    bool decoded = true;
    std::vector<unsigned char> bytes;
};

// A ListFile of the student: its listing, which starts a collection.
struct TListing {
    std::string remoteFolder;   // the folder part of the mask, with its "\"
    std::string collectFolder;  // local, with its "/"; "" when the class has none
    std::string body;           // the lines
};

class TFileList {
public:
    TFileList();
    virtual ~TFileList();
    TFileList(const TFileList&) = delete;
    TFileList& operator=(const TFileList&) = delete;

    // ----- set-up (main thread) -----
    // Frees every item (a half-received file goes with it); the counters and
    // flags become 0 and no listing is expected any more.
    void Clear();
    // The first item with equal Source and Target (case ignored) and Kind.
    const TFileItem* Find(const std::string& source, const std::string& target, int32_t kind);
    // The item Find gives, unchanged; else a new item of that size (0: the
    // size of the file at source, 0 when there is none), appended and added
    // to Total. reader, when given, is the source the item reads from.
    const TFileItem* AddOrFind(const std::string& source, const std::string& target, int64_t size, int32_t kind,
                               std::shared_ptr<CTransferSource> reader = nullptr);
    // A collect was sent to this student: its listing is accepted once, for
    // run; nothing else is.
    void ExpectListing(std::shared_ptr<CCollectRun> run);
    // The report of the transfer this list takes part in, and the student's
    // name as the report gives it; kept until Clear.
    void SetReport(std::shared_ptr<CTransferReport> report, std::string student);
    // A file meant for this student that is not sent (a return's file held
    // back for reason): it counts as failed in the row, and the report lists
    // it among the files not sent.
    void Withhold(const std::string& file, const std::string& reason);

    // ----- start (main thread) -----
    // Distribution and return: the first block of item 0 (at most 1024
    // bytes) to send; none when the list is empty, which then counts as
    // finished (nothing to wait for).
    std::shared_ptr<const std::string> Start(std::string* logSource = nullptr);
    // The teacher's cancel: the chain ends at the student's next answer.
    // The report learns per file what is left undone (not sent, only partly
    // at the student, not collected). False when the list had ended already.
    bool Cancel();

    // The student's connection ended: no transfer can go on with a new one
    // (the student program would not know where it stood), so the current
    // and the remaining files fail here and a half-received file goes.
    void PeerGone();
    // Server thread: when the transfer is running and has made no progress
    // for stallMs up to nowMs (TFileList::NowMs), the current and remaining
    // files fail ("keine Antwort") and true is returned; a late answer of
    // the student then finds the list ended. due receives when it may stall
    // next (0: it cannot, it is not running or waits for the teacher).
    bool ExpireIfStalled(int64_t nowMs, int64_t stallMs, int64_t& due);
    // The teacher closed the box about the student's error: the transfer
    // goes on and its time without progress starts anew.
    void TeacherAnswered();
    // The clock of the progress times (steady, milliseconds).
    static int64_t NowMs();

    // ----- the chain (server thread) -----
    TTransferReply AnswerRead(const TReadRequest& request, const TTransferPeer& peer);
    TTransferReply AnswerWrite(const TWriteRequest& request, const TTransferPeer& peer);
    // Accepted only when a listing was expected; false (and nothing changed)
    // otherwise.
    bool TakeListing(const TListing& listing, const TTransferPeer& peer, TTransferReply& reply);

    // ----- looks (any thread) -----
    // Percent done, 0..100. A list that ran to its end shows 100, also when
    // it had nothing to do; a cancelled one the share of bytes it moved; a
    // running one the share of bytes done (0 while nothing is known).
    int Progress();
    TTransferStatus Status();
    // Cancelled or finished.
    bool IsEnded();
    bool IsCancelled();
    // Items are being moved or a listing is awaited.
    bool IsRunning();
    int Count();
    // A copy of the item's looks; nothing outside the list.
    std::optional<TFileItemInfo> ItemInfo(int index);
    // Sum of the items' sizes, and the bytes moved over all items.
    int64_t Total();
    int64_t DoneBytes();
    int Failures();

private:
    // All under m_lock.
    TFileItem* Item(int index);
    bool RunningLocked() const;
    // The student did something for the transfer: its deadline starts anew.
    void Touch();
    // Marks the item failed for reason, once, and reports it.
    void FailItem(TFileItem& item, const std::string& reason);
    // The current and every later item fail for reason (a collect still
    // waiting for its listing fails as a whole); the list is finished.
    void FailRest(const std::string& reason);
    // Reports the current and every later item as left undone by a cancel.
    void ReportCancelled();
    std::string ItemFileName(const TFileItem& item) const;
    TFileItem* FindLocked(const std::string& source, const std::string& target, int32_t kind);
    int ProgressLocked() const;
    // Moves the cursor past the items when cancelled, into range when
    // negative; the current item, or null when none is left (the list is
    // then finished).
    TFileItem* CurrentOrFinish();
    // The current item is over: its share counts as done (count bytes), the
    // cursor moves on; the next item, or null when none is left.
    TFileItem* EndCurrent(int64_t count);
    void SetItemDone(TFileItem& item, int64_t done);
    // An item without a known size takes that of its source (0 when none).
    void MeasureItem(TFileItem& item);
    void ReadBlocks(TFileItem* item, std::string from, int64_t pos, int64_t count, const TTransferPeer& peer,
                    TTransferReply& reply);
    std::shared_ptr<const std::string> BuildBlock(TFileItem& item, int64_t count, bool& failed);
    void EndReadItem(TFileItem& item, const TTransferPeer& peer);
    std::shared_ptr<const std::string> CollectRead(const TFileItem& item, int64_t pos) const;
    void EndCollectItem(TFileItem& item, const TTransferPeer& peer, TTransferReply& reply);
    bool CommitCollected(TFileItem& item, const TTransferPeer& peer, std::string& why);
    void FailCollect(TFileItem& item, const std::string& logText, const std::string& reason, TTransferReply& reply,
                     const TTransferPeer& peer);
    std::string StudentError(const TFileItem& item, const TTransferPeer& peer, const std::string& errmsg,
                             const char* handler, TTransferReply& reply);

    CCritSec1 m_lock{lockcheck::Place::UnderStudentList};  // guards the items and every field below
    std::vector<std::unique_ptr<TFileItem>> m_items;
    bool m_finished = false;  // no further item to transfer
    bool m_cancel = false;    // the teacher cancelled
    int64_t m_total = 0;      // sum of the items' sizes
    int64_t m_done = 0;       // bytes moved, over all items
    int32_t m_current = 0;    // the item in transfer
    int32_t m_blockCounter = 0;  // collection blocks since the last notice
    std::shared_ptr<CCollectRun> m_collect;  // the collect this list belongs to
    bool m_awaitingListing = false;
    bool m_errorShown = false;  // the teacher was shown a student's error of this transfer
    bool m_waitingForTeacher = false;  // that box is open; the student waits for it
    std::shared_ptr<CTransferReport> m_report;  // of the transfer; none in a bare list
    std::string m_student;                      // the name the report gives
    int m_failures = 0;        // files failed (TTransferStatus::failed)
    int64_t m_lastMoveMs = 0;  // NowMs of the last progress
};
