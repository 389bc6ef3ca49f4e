#include "classroom/BlockCache.h"

#include <algorithm>
#include <climits>

CBlockCache::Text CBlockCache::Find(const void* reader, int64_t pos, int length, int64_t nowMs) {
    const auto known = std::find_if(m_readers.begin(), m_readers.end(), [reader](const Reader& r) { return r.id == reader; });
    bool sweep = nowMs - m_lastSweepMs > m_limits.readerIdleMs / 4;
    if (known == m_readers.end()) {
        m_readers.push_back({reader, pos, nowMs});
        m_lowest = std::min(m_lowest, pos);
    } else {
        // Only the slowest reader moving on, or one going back, moves the
        // lowest position; the others leave it where it is.
        sweep = sweep || known->pos <= m_lowest;
        m_lowest = std::min(m_lowest, pos);
        known->pos = pos;
        known->lastAskMs = nowMs;
    }
    if (sweep) {
        m_lowest = LowestStillWanted(nowMs);
        m_lastSweepMs = nowMs;
    }
    while (!m_blocks.empty()) {
        const auto& [key, text] = *m_blocks.begin();
        if (key.first + key.second > m_lowest) break;
        DropFront();
    }
    const auto found = m_blocks.find({pos, length});
    return found == m_blocks.end() ? nullptr : found->second;
}

int64_t CBlockCache::LowestStillWanted(int64_t nowMs) {
    int64_t lowest = INT64_MAX;
    size_t kept = 0;
    for (const Reader& reader : m_readers) {
        if (nowMs - reader.lastAskMs > m_limits.readerIdleMs) continue;
        lowest = std::min(lowest, reader.pos);
        m_readers[kept++] = reader;
    }
    m_readers.resize(kept);
    return lowest;
}

void CBlockCache::Keep(int64_t pos, int length, Text text) {
    if (!text) return;
    const size_t size = text->size();
    if (!m_blocks.try_emplace({pos, length}, std::move(text)).second) return;
    m_bytes += size;
    // Beyond the bound the blocks furthest behind go (this one too, when it
    // is): only the slowest students still need them, and those get them
    // built anew.
    while (m_bytes > m_limits.maxBytes) DropFront();
    m_peakBytes = std::max(m_peakBytes, m_bytes);
}

void CBlockCache::DropFront() {
    m_bytes -= m_blocks.begin()->second->size();
    m_blocks.erase(m_blocks.begin());
}

void CBlockCache::Clear() {
    m_readers.clear();
    m_lowest = INT64_MAX;
    m_blocks.clear();
    m_bytes = 0;
}
