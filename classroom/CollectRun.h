#pragma once
// One collect of the teacher: the students it was sent to share it, and it
// knows every file delivered in it, so that no delivered file is replaced by
// another one of the same name in the same collect (two students whose owner
// tags came out alike, or one student's two files that clean to one name).
// A file from an earlier collect is replaced, as a student's newer version
// should be.
//
// It also keeps the students from filling the teacher's disk: many files,
// each under the size limit, could otherwise take the last free bytes that
// the school files and the console need.
//
// Any thread; its own lock (taken under a transfer list's lock).

#include "platform/PartialFile.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>

class CCollectRun {
public:
    // Free bytes a collect leaves on the collect folder's file system: a
    // hundredth of its size, but at least kMinFreeFloor and at most
    // kMaxFreeFloor.
    static constexpr int64_t kMinFreeFloor = int64_t{64} << 20;
    static constexpr int64_t kMaxFreeFloor = int64_t{256} << 20;
    static constexpr int64_t kAutomaticFloor = -1;

    // floor: the free bytes to keep, or kAutomaticFloor for the rule above.
    explicit CCollectRun(int64_t floor = kAutomaticFloor) : m_floor(floor) {}
    virtual ~CCollectRun() = default;
    CCollectRun(const CCollectRun&) = delete;
    CCollectRun& operator=(const CCollectRun&) = delete;

    // A reading of the free space serves for this many written bytes or this
    // long: a reading on every block would cost the server thread a round
    // trip per block where the collect folder lies on a network file system.
    static constexpr int64_t kRereadAfterBytes = int64_t{4} << 20;
    static constexpr std::chrono::milliseconds kRereadAfter{1000};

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
    bool ReadSpaceLocked(const plat::PartialFile& file, std::chrono::steady_clock::time_point now);
    bool RoomLocked(int64_t count) const;

    const int64_t m_floor;
    std::mutex m_mutex;             // guards m_delivered
    std::set<std::string> m_delivered;

    std::mutex m_spaceMutex;  // guards the reading below
    bool m_spaceKnown = false;
    int64_t m_available = 0;           // free bytes at the reading
    int64_t m_floorBytes = 0;          // the floor for that file system
    int64_t m_writtenSinceReading = 0;
    std::chrono::steady_clock::time_point m_readAt;
};
