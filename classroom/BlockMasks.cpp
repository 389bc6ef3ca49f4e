#include "classroom/BlockMasks.h"

#include "base/StringFunctions.h"

#include <atomic>
#include <map>
#include <mutex>

namespace {

struct BlockMaskTable {
    std::mutex lock;                        // guards masks
    std::map<std::string, uint32_t> masks;  // key: StrToUpper of the computer name
};

// Built on first use and never destroyed, so that a late caller during the
// program's end still finds it.
BlockMaskTable& Table() {
    static BlockMaskTable* table = new BlockMaskTable;
    return *table;
}

// Written by the main thread, read by the server thread at every log-on.
std::atomic<uint32_t> g_defaultMask{0};

}  // namespace

bool InitBlockMasks() {
    Table();
    return true;
}

void ClearBlockMasks() {
    BlockMaskTable& table = Table();
    std::lock_guard guard(table.lock);
    table.masks.clear();
}

void SetDefaultBlockMask(uint32_t mask) { g_defaultMask.store(mask); }

uint32_t GetDefaultBlockMask() { return g_defaultMask.load(); }

uint32_t GetBlockMask(const std::string& pc) {
    if (pc.empty()) return g_defaultMask.load();
    BlockMaskTable& table = Table();
    std::lock_guard guard(table.lock);
    auto [it, added] = table.masks.try_emplace(StrToUpper(pc), g_defaultMask.load());
    return it->second;
}

void SetBlockMask(const std::string& pc, uint32_t mask) {
    if (pc.empty()) return;
    BlockMaskTable& table = Table();
    std::lock_guard guard(table.lock);
    table.masks[StrToUpper(pc)] = mask;
}
