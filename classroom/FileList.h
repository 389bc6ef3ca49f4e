#pragma once
// The transfer list of one student entry: the files it is to send or
// receive, in transfer order, with the progress of the whole transfer.
// The main thread prepares and starts a transfer; the server thread's
// handlers carry it on, so the items and counters are used under Lock.
//
// Lock order: the student list's lock may be held when Lock is taken;
// nothing else is taken while Lock is held.

#include "base/CritSec.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

inline constexpr int32_t kTransferDistribute = 1;
inline constexpr int32_t kTransferCollect = 2;
inline constexpr int32_t kTransferReturn = 3;

class TFileItem {
public:
    virtual ~TFileItem() = default;

    // A completed return item: the teacher's copy may go.
    bool CanDeleteSource() const { return Kind == kTransferReturn && Done >= Size && !Error; }

    int32_t Kind = 0;
    std::string Source;
    std::string Target;
    bool Error = false;
    int64_t Done = 0;  // bytes transferred: the position of the next block
    int64_t Size = 0;  // 0 until known

    // Distribution and return: the end of the data handed out so far. A
    // student may ask again for what it was sent, never for what it was not.
    int64_t Sent = 0;
    // Collection: the file that receives the blocks until the last one has
    // arrived; only then does it take the target's name, so that a broken
    // transfer never leaves a half file under that name. "" when none.
    std::string Partial;
};

class TFileList {
public:
    TFileList() { Clear(); }
    virtual ~TFileList();
    TFileList(const TFileList&) = delete;
    TFileList& operator=(const TFileList&) = delete;

    // Frees every item; the counters and flags become 0. The half-received
    // file of an unfinished collection is deleted.
    void Clear();
    // Null outside the list. The item lives until the next Clear: use it
    // under Lock.
    TFileItem* Item(int index);
    int Count();
    // The first item with equal Source and Target (case ignored) and Kind.
    TFileItem* Find(const std::string& source, const std::string& target, int32_t kind);
    // The item Find gives, unchanged; else a new item of that size (0: the
    // size of the file at source, 0 when there is none), appended and added
    // to Total.
    TFileItem* AddOrFind(const std::string& source, const std::string& target, int64_t size, int32_t kind);
    // Percent done, 0 to 100: Done of Total; without a Total, 0 while items
    // are left and 100 once none is (an empty list counts once finished).
    int Progress();
    // Cancelled or finished.
    bool IsEnded();

    CCritSec1 Lock;  // guards the items and every field below

    bool Finished = false;
    bool Cancel = false;
    int64_t Total = 0;
    int64_t Done = 0;
    int32_t Current = 0;
    int32_t BlockCounter = 0;
    // The teacher has been shown a student's error of this transfer.
    bool ErrorShown = false;

private:
    std::vector<std::unique_ptr<TFileItem>> m_items;
};
