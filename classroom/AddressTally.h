#pragma once
// A table keyed by IPv4 address for what one pass over the connections
// counts per address, kept from pass to pass so that a pass allocates
// nothing: under a flood the server counts its waiting connections once for
// every newcomer that takes a place. Open addressing; an entry belongs to
// the pass that wrote it, so starting a pass clears nothing.

#include <cstddef>
#include <cstdint>
#include <vector>

template <typename Value>
class CAddressTally {
public:
    // Starts a pass over at most count addresses; the entries of the last
    // pass are gone.
    void Start(size_t count) {
        size_t capacity = 16;
        while (capacity < 2 * count) capacity *= 2;
        if (capacity > m_slots.size()) {
            m_slots.assign(capacity, Slot{});
            m_pass = 0;
        }
        if (++m_pass == 0) {
            for (Slot& slot : m_slots) slot.pass = 0;
            m_pass = 1;
        }
        m_mask = m_slots.size() - 1;
        m_shift = 64;
        for (size_t size = m_slots.size(); size > 1; size /= 2) --m_shift;
    }
    // The address's entry, value-initialised at its first use in this pass.
    Value& operator[](uint32_t address) {
        size_t at = static_cast<size_t>((address * 0x9E3779B97F4A7C15ull) >> m_shift) & m_mask;
        while (m_slots[at].pass == m_pass && m_slots[at].address != address) at = (at + 1) & m_mask;
        Slot& slot = m_slots[at];
        if (slot.pass != m_pass) {
            slot.pass = m_pass;
            slot.address = address;
            slot.value = Value{};
        }
        return slot.value;
    }

private:
    struct Slot {
        uint32_t pass = 0;
        uint32_t address = 0;
        Value value{};
    };
    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    unsigned m_shift = 64;
    uint32_t m_pass = 0;
};
