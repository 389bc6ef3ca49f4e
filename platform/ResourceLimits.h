#pragma once
// The process's limit on open descriptors.

#include <cstdint>

namespace plat {

struct DescriptorLimit {
    uint64_t soft = 0;
    uint64_t hard = 0;
};

// False when the limits cannot be read.
bool GetDescriptorLimit(DescriptorLimit& limit);
// Sets the soft limit; false when the system refuses.
bool SetDescriptorSoftLimit(uint64_t soft);

}  // namespace plat
