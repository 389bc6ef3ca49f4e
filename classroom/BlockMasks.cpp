/*
 * Keeps each computer's mask under m_lock, keyed by its upper-cased name, while the default lives
 * apart in an atomic and is read without the lock.
 */
#include "classroom/BlockMasks.h"

#include "base/StringFunctions.h"

void BlockMasks::Clear() {
    std::lock_guard guard(m_lock);
    m_masks.clear();
}

uint32_t BlockMasks::Get(const std::string& pc) const {
    // An empty name never touches the lock or the table.
    if (pc.empty()) return m_default.load();
    std::lock_guard guard(m_lock);
    const auto found = m_masks.find(StrToUpper(pc));
    return found != m_masks.end() ? found->second : m_default.load();
}

size_t BlockMasks::Size() const {
    std::lock_guard guard(m_lock);
    return m_masks.size();
}

void BlockMasks::Set(const std::string& pc, uint32_t mask) {
    if (pc.empty()) return;
    std::lock_guard guard(m_lock);
    m_masks[StrToUpper(pc)] = mask;
}
