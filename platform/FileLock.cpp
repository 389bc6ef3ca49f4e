/*
 * Wraps flock in a non-blocking loop that retries EINTR; both calls refuse negative descriptors
 * and fail at once when a conflicting lock is held.
 */
#include "platform/FileLock.h"

#include <cerrno>
#include <sys/file.h>

namespace plat {

namespace {

bool Lock(int fd, int operation) {
    for (;;) {
        if (flock(fd, operation | LOCK_NB) == 0) return true;
        if (errno != EINTR) return false;
    }
}

}  // namespace

bool TryLockExclusive(int fd) { return fd >= 0 && Lock(fd, LOCK_EX); }

bool LockShared(int fd) { return fd >= 0 && Lock(fd, LOCK_SH); }

}  // namespace plat
