/*
 * Opens path read-only, checks through fstat that the descriptor names a regular file, clears
 * O_NONBLOCK and wraps it in a stdio stream; every failure closes the descriptor and returns null
 * with errno restored.
 */
#include "platform/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

FILE* OpenRegularFileForReading(const std::string& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return nullptr;

    struct stat info {};
    const bool statted = ::fstat(fd, &info) == 0;
    if (!statted || !S_ISREG(info.st_mode)) {
        // close may change errno, so the cause is saved first; a non-regular file reports EINVAL.
        const int error = statted ? EINVAL : errno;
        ::close(fd);
        errno = error;
        return nullptr;
    }
    // Regular files ignore O_NONBLOCK, but clear it so the stream behaves as
    // any other.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

    FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return file;
}

}  // namespace plat
