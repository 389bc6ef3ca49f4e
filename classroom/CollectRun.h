#pragma once
// One collect of the teacher: the students it was sent to share it, and it
// knows every file delivered in it, so that no delivered file is replaced by
// another one of the same name in the same collect (two students whose owner
// tags came out alike, or one student's two files that clean to one name).
// A file from an earlier collect is replaced, as a student's newer version
// should be.
//
// It also keeps the students from filling the teacher's disk
// (FreeSpaceWatch).
//
// Any thread; its own lock (taken under a transfer list's lock).

#include "base/FreeSpaceWatch.h"
#include "base/LockDiscipline.h"
#include "platform/PartialFile.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>

class CCollectRun {
public:
    // Free bytes a collect leaves on the collect folder's file system.
    static constexpr int64_t kMinFreeFloor = kMinFreeSpaceFloor;
    static constexpr int64_t kMaxFreeFloor = kMaxFreeSpaceFloor;
    static constexpr int64_t kAutomaticFloor = FreeSpaceWatch::kAutomaticFloor;

    // floor: the free bytes to keep, or kAutomaticFloor for FreeSpaceFloor.
    explicit CCollectRun(int64_t floor = kAutomaticFloor) : m_space(floor) {}
    virtual ~CCollectRun() = default;
    CCollectRun(const CCollectRun&) = delete;
    CCollectRun& operator=(const CCollectRun&) = delete;

    // A reading of the free space serves for this many written bytes or this
    // long: a reading on every block would cost the server thread a round
    // trip per block where the collect folder lies on a network file system.
    static constexpr int64_t kRereadAfterBytes = FreeSpaceWatch::kRereadAfterBytes;
    static constexpr std::chrono::milliseconds kRereadAfter = FreeSpaceWatch::kRereadAfter;

    // Whether count more bytes may go into file and still leave the floor
    // free (why says why not); a refusal always rests on a fresh reading. A
    // file system that cannot tell does not stop a collect: the write itself
    // will fail when the disk is full.
    bool HasRoom(const plat::PartialFile& file, int64_t count, std::string& why);

    // Gives the complete file its name: target, or, when a file of that name
    // was delivered in this collect or something other than a file stands
    // there, the first free "stem(n).ext" within the folder's name limit.
    // The name given; "" when none could be given (why says why; the caller
    // removes the file).
    std::string Deliver(plat::PartialFile& file, const std::string& target, std::string& why);

    // Names delivered so far.
    size_t Delivered();

protected:
    // The free and the whole bytes of file's file system; false when it
    // cannot tell.
    virtual bool ReadSpace(const plat::PartialFile& file, int64_t& available, int64_t& total) {
        return file.FileSystemSpace(available, total);
    }

private:
    CCheckedMutex m_mutex;             // guards m_delivered
    std::set<std::string> m_delivered;

    CCheckedMutex m_spaceMutex;  // guards m_space
    FreeSpaceWatch m_space;
};
