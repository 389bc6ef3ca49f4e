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

    int32_t Kind = 0;
    std::string Source;
    std::string Target;
    bool Error = false;
    int64_t Done = 0;  // bytes transferred: the position of the next block
    int64_t Size = 0;  // 0 until known
};

class TFileList {
public:
    TFileList() { Clear(); }
    virtual ~TFileList() = default;
    TFileList(const TFileList&) = delete;
    TFileList& operator=(const TFileList&) = delete;

    // Frees every item; the counters and flags become 0.
    void Clear();
    // Null outside the list. The item lives until the next Clear: use it
    // under Lock.
    TFileItem* Item(int index);
    int Count();
    // Cancelled or finished.
    bool IsEnded();

    CCritSec1 Lock;  // guards the items and every field below

    bool Finished = false;
    bool Cancel = false;
    int64_t Total = 0;
    int64_t Done = 0;
    int32_t Current = 0;
    int32_t BlockCounter = 0;

private:
    std::vector<std::unique_ptr<TFileItem>> m_items;
};
