#pragma once
// A machine-wide named mutex: an abstract Unix domain socket bound to the
// name. Binding is atomic and exclusive across all users, needs no file and
// no permissions, and the kernel releases the name when the last descriptor
// closes, so a crashed holder never leaves the mutex taken. The descriptor is
// close-on-exec, so programs we start never keep it alive after we end.
//
// The socket name is the prefix followed by the mutex name with "\" turned
// into "/": "Global\AdminVandelSRV_Mutex" binds "@orv/Global/AdminVandelSRV_Mutex".
// ORV_MUTEX_PREFIX replaces the prefix "orv/" (tests, parallel installations).
// Another program of the system, such as a student program, takes the same
// mutex by binding the same abstract name.

#include <string>
#include <string_view>

namespace plat {

class NamedMutex {
public:
    enum class Result {
        Created,        // the caller now holds the mutex
        AlreadyExists,  // someone, perhaps this process, holds it
        AccessDenied,
        Failed,
    };

    NamedMutex() = default;
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;
    ~NamedMutex() { Close(); }

    // A mutex held already stays held; a new one replaces it only when the new
    // one is created. LastError tells the errno of a failure.
    Result Create(std::string_view name);
    void Close();
    bool IsHeld() const { return fd_ != -1; }
    int LastError() const { return lastError_; }

    // The abstract socket name without its leading NUL, for messages and tests.
    static std::string SocketName(std::string_view name);

private:
    int fd_ = -1;
    int lastError_ = 0;
};

}  // namespace plat
