#pragma once
// The machine's network interfaces with their IPv4 addresses, masks and
// broadcast addresses: the classroom server sends its adverts to every subnet.
// The list holds the interfaces that are up, the loopback interface included.

#include "platform/Net.h"

#include <cstdint>
#include <string>
#include <vector>

// A copy of one interface's record.
class CAdapterInfo {
public:
    // An empty record when adapter is null.
    explicit CAdapterInfo(const plat::NetAdapter* adapter = nullptr);

    // The n-th address with a non-zero address (0-based), address and mask in
    // network order; false when there are fewer or n is negative.
    bool GetAddress(uint32_t& address, uint32_t& mask, int n) const;
    // The broadcast address belonging to the same n-th address.
    bool GetBroadcast(uint32_t& broadcast, int n) const;

    const std::string& GetName() const { return m_adapter.name; }
    bool IsLoopback() const { return m_adapter.loopback; }

private:
    const plat::AdapterAddress* Find(int n) const;

    plat::NetAdapter m_adapter;
};

class CAdapterList {
public:
    // Reads the list at once.
    CAdapterList();

    // Reads the list again; false when it cannot be read (the list is empty).
    bool Refresh();
    // Reads the list first when it is empty.
    unsigned GetCount();
    // The 0-based index-th interface, null past the end; reads the list first
    // when it was never read successfully.
    const plat::NetAdapter* GetAdapter(int index);

private:
    std::vector<plat::NetAdapter> m_adapters;
    bool m_read = false;
};
