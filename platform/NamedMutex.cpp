/*
 * Takes a machine-wide mutex by binding an abstract Unix socket whose name SocketName builds from
 * a prefix and the mutex name. Create maps bind errors to Result values, and only after a
 * successful bind does it swap the new descriptor in for any one held. lastError_ keeps the errno
 * of the latest Create.
 */
#include "platform/NamedMutex.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace plat {

namespace {
constexpr const char* kPrefixVariable = "ORV_MUTEX_PREFIX";
constexpr const char* kDefaultPrefix = "orv/";
}  // namespace

std::string NamedMutex::SocketName(std::string_view name) {
    const char* prefix = std::getenv(kPrefixVariable);
    // An unset or empty variable falls back to the default: "A\B" becomes "orv/A/B".
    std::string socketName = (prefix && *prefix) ? prefix : kDefaultPrefix;
    for (char c : name) socketName.push_back(c == '\\' ? '/' : c);
    return socketName;
}

NamedMutex::Result NamedMutex::Create(std::string_view name) {
    lastError_ = 0;
    const std::string socketName = SocketName(name);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The abstract namespace: a leading NUL, then the name, not NUL-terminated.
    if (socketName.empty() || socketName.size() + 1 > sizeof address.sun_path) {
        lastError_ = ENAMETOOLONG;
        return Result::Failed;
    }
    std::memcpy(address.sun_path + 1, socketName.data(), socketName.size());
    // Only the used bytes are counted, because in an abstract name any further bytes would become
    // part of the name.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + socketName.size());

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd == -1) {
        lastError_ = errno;
        return Result::Failed;
    }
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        lastError_ = errno;
        ::close(fd);
        if (lastError_ == EADDRINUSE) return Result::AlreadyExists;
        if (lastError_ == EACCES || lastError_ == EPERM) return Result::AccessDenied;
        return Result::Failed;
    }
    // Closing only after the bind succeeds means a failed Create leaves the held mutex in place.
    Close();
    fd_ = fd;
    return Result::Created;
}

void NamedMutex::Close() {
    if (fd_ == -1) return;
    ::close(fd_);
    fd_ = -1;
}

}  // namespace plat
