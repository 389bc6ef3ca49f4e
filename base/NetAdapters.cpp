/*
 * Wraps the platform's adapter list: CAdapterList reads it through plat::ListAdapters and hands
 * out pointers into its vector, and CAdapterInfo copies one record and counts only its non-zero
 * addresses.
 */
#include "base/NetAdapters.h"

CAdapterInfo::CAdapterInfo(const plat::NetAdapter* adapter) {
    if (adapter != nullptr) {
        m_adapter = *adapter;
    }
}

const plat::AdapterAddress* CAdapterInfo::Find(int n) const {
    if (n < 0) {
        return nullptr;
    }
    for (const plat::AdapterAddress& entry : m_adapter.addresses) {
        if (entry.address == 0) {
            continue;
        }
        // n counts down over the non-zero entries only: with addresses 0, A, B, n = 1 gives B.
        if (n-- == 0) {
            return &entry;
        }
    }
    return nullptr;
}

bool CAdapterInfo::GetAddress(uint32_t& address, uint32_t& mask, int n) const {
    const plat::AdapterAddress* entry = Find(n);
    if (entry == nullptr) {
        return false;
    }
    address = entry->address;
    mask = entry->mask;
    return true;
}

bool CAdapterInfo::GetBroadcast(uint32_t& broadcast, int n) const {
    const plat::AdapterAddress* entry = Find(n);
    if (entry == nullptr) {
        return false;
    }
    broadcast = entry->broadcast;
    return true;
}

CAdapterList::CAdapterList() {
    Refresh();
}

bool CAdapterList::Refresh() {
    m_read = plat::ListAdapters(m_adapters);
    if (!m_read) {
        m_adapters.clear();
    }
    return m_read;
}

// A list that was read as empty is read again on every call.
unsigned CAdapterList::GetCount() {
    if (m_adapters.empty()) {
        Refresh();
    }
    return static_cast<unsigned>(m_adapters.size());
}

// Unlike GetCount, this reads only when no read has succeeded yet; a failed read leaves the list
// empty, so the result is null.
const plat::NetAdapter* CAdapterList::GetAdapter(int index) {
    if (!m_read) {
        Refresh();
    }
    if (index < 0 || static_cast<size_t>(index) >= m_adapters.size()) {
        return nullptr;
    }
    return &m_adapters[static_cast<size_t>(index)];
}
