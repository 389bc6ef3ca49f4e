/*
 * Reads the process's RLIMIT_NOFILE and changes its soft limit; false means a system call failed.
 */
#include "platform/ResourceLimits.h"

#include <sys/resource.h>

namespace plat {

bool GetDescriptorLimit(DescriptorLimit& limit) {
    rlimit current{};
    if (getrlimit(RLIMIT_NOFILE, &current) != 0) return false;
    limit.soft = current.rlim_cur;
    limit.hard = current.rlim_max;
    return true;
}

bool SetDescriptorSoftLimit(uint64_t soft) {
    rlimit current{};
    if (getrlimit(RLIMIT_NOFILE, &current) != 0) return false;
    // The hard limit is written back unchanged; setrlimit fails for a soft value above it.
    current.rlim_cur = static_cast<rlim_t>(soft);
    return setrlimit(RLIMIT_NOFILE, &current) == 0;
}

}  // namespace plat
