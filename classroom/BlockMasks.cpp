#include "classroom/BlockMasks.h"

#include "base/StringFunctions.h"

void BlockMasks::Clear() {
    std::lock_guard guard(m_lock);
    m_masks.clear();
}

uint32_t BlockMasks::Get(const std::string& pc) {
    if (pc.empty()) return m_default.load();
    std::lock_guard guard(m_lock);
    auto [it, added] = m_masks.try_emplace(StrToUpper(pc), m_default.load());
    return it->second;
}

void BlockMasks::Set(const std::string& pc, uint32_t mask) {
    if (pc.empty()) return;
    std::lock_guard guard(m_lock);
    m_masks[StrToUpper(pc)] = mask;
}
