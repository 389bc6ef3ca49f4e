#pragma once
// The lock types that the list, the forms, the settings and the wire share.
// Bit n of a lock mask stands for type n; an entry keeps a flag for each of
// the types 0..15, of which 1..7 are used.

#include <cstdint>
#include <string>

inline constexpr int kLockPc = 1;
inline constexpr int kLockPrinter = 2;
inline constexpr int kLockSound = 3;
inline constexpr int kLockCD = 4;
inline constexpr int kLockUSB = 5;
inline constexpr int kLockInternet = 6;
inline constexpr int kLockKlausur = 7;

inline constexpr int kLockTypeFirst = kLockPc;
inline constexpr int kLockTypeLast = kLockKlausur;
inline constexpr int kLockFlagCount = 16;

struct LockTypeInfo {
    int type;
    const char* command;    // the element that sets this one lock
    const char* attribute;  // its attribute in SetBlock and BlockStatus
};

// The row of a used type (1..7), null for any other.
const LockTypeInfo* FindLockType(int type);

// The bit of a type in a mask: 1 shifted left by the type modulo 32.
uint32_t LockBit(int type);

// The element that sets one lock, with "block" and an empty body; "" for a
// type outside 1..7.
std::string BuildLockCmd(int type, bool on);
