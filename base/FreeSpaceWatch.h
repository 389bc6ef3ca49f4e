#pragma once
// Keeps files written from outside (a collect from the students, an import
// from the store) from filling the teacher's disk: many files, each under its
// own limit, could otherwise take the last free bytes that the school files,
// the settings and the console need for their saves.
//
// The floor left free is a hundredth of the file system's size, but at least
// 64 MiB and at most 256 MiB. One reading of the free space serves for
// several writes (counting what they wrote), since a reading per block would
// cost a round trip per block where the folder lies on a network file
// system.
//
// Not thread-safe: the owner locks.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

inline constexpr int64_t kMinFreeSpaceFloor = int64_t{64} << 20;
inline constexpr int64_t kMaxFreeSpaceFloor = int64_t{256} << 20;

// The floor of a file system of that many bytes.
int64_t FreeSpaceFloor(int64_t fileSystemBytes);

class FreeSpaceWatch {
public:
    static constexpr int64_t kAutomaticFloor = -1;
    // A reading serves for this many written bytes or this long.
    static constexpr int64_t kRereadAfterBytes = int64_t{4} << 20;
    static constexpr std::chrono::milliseconds kRereadAfter{1000};

    // The free bytes of the file system and its size; false when it cannot tell.
    using SpaceReader = std::function<bool(int64_t& available, int64_t& total)>;

    // floor: the free bytes to keep, or kAutomaticFloor for FreeSpaceFloor.
    explicit FreeSpaceWatch(int64_t floor = kAutomaticFloor) : m_floorOption(floor) {}

    // Whether count more bytes may be written and still leave the floor free
    // (why says why not, in German, with the figures); a refusal always rests
    // on a fresh reading. A file system that cannot tell stops nothing: the
    // write itself fails when the disk is full.
    bool HasRoom(int64_t count, const SpaceReader& read, std::string& why);

private:
    bool Read(const SpaceReader& read, std::chrono::steady_clock::time_point now);
    bool Fits(int64_t count) const;

    const int64_t m_floorOption;
    bool m_known = false;
    int64_t m_available = 0;           // free bytes at the reading
    int64_t m_floor = 0;               // the floor for that file system
    int64_t m_writtenSinceReading = 0;
    std::chrono::steady_clock::time_point m_readAt;
};
