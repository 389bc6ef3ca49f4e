#include "classroom/LockTypes.h"

#include "classroom/KemCmdBuilders.h"

namespace {

constexpr LockTypeInfo kLockTypes[] = {
    {kLockPc, "BlockPc", "pc"},
    {kLockPrinter, "BlockPrinter", "printer"},
    {kLockSound, "BlockSound", "sound"},
    {kLockCD, "BlockCD", "cd"},
    {kLockUSB, "BlockUSB", "usb"},
    {kLockInternet, "BlockInternet", "inet"},
    {kLockKlausur, "BlockKlausur", "klausur"},
};

}  // namespace

const LockTypeInfo* FindLockType(int type) {
    for (const LockTypeInfo& info : kLockTypes) {
        if (info.type == type) return &info;
    }
    return nullptr;
}

uint32_t LockBit(int type) {
    // The modulo of a negative type stays negative in C++; the mask bit
    // wraps the same way as a shift of a 32-bit register would.
    const unsigned shift = static_cast<unsigned>(type) % 32u;
    return uint32_t{1} << shift;
}

std::string BuildLockCmd(int type, bool on) {
    const LockTypeInfo* info = FindLockType(type);
    if (info == nullptr) return {};
    return BuildBlockCmd(info->command, on, "");
}
