#pragma once
// The bytes the process holds on its heap now: what its own allocations
// hold, not what the allocator keeps for later (under AddressSanitizer that
// includes the quarantine of freed blocks, which says nothing about a leak).

#include <cstddef>

namespace orvtest {

size_t HeapInUse();

}  // namespace orvtest
