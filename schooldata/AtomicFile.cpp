#include "schooldata/AtomicFile.h"

#include "platform/FileSystem.h"
#include "schooldata/XmlConstants.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kCopyBlock = 64 * 1024;

std::string ErrnoText(const char* what, int number) {
    return std::string(what) + ": " + std::strerror(number);
}

void SetError(std::string* error, const std::string& text) {
    if (error)
        *error = text;
}

std::string ResolveTarget(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved))
        return resolved;
    // A dangling link: create the file it names.
    char target[PATH_MAX];
    ssize_t length = ::readlink(path.c_str(), target, sizeof(target) - 1);
    if (length <= 0)
        return path;
    std::string linkTarget(target, static_cast<size_t>(length));
    if (linkTarget.front() == '/')
        return linkTarget;
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? linkTarget : path.substr(0, slash + 1) + linkTarget;
}

// Fills a temporary file through fill and renames it over the file that
// path names; a symbolic link stays and its target is replaced.
bool ReplaceFile(const std::string& path, const std::function<bool(int)>& fill, std::string* error) {
    if (path.empty()) {
        SetError(error, "empty path");
        return false;
    }
    if (plat::ReplaceFileWith(ResolveTarget(path), fill))
        return true;
    SetError(error, ErrnoText("replace file", errno));
    return false;
}

bool CopyAll(int from, int to) {
    char buffer[kCopyBlock];
    int64_t offset = 0;
    for (;;) {
        ssize_t got = ::read(from, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (plat::WriteAt(to, buffer, static_cast<size_t>(got), offset) != got)
            return false;
        offset += got;
    }
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
    const auto fill = [bytes](int fd) {
        return plat::WriteAt(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
    };
    return ReplaceFile(path, fill, error);
}

bool ReadWholeFile(const std::string& path, size_t maxBytes, std::string& bytes, int* errorNumber, bool* tooLarge) {
    bytes.clear();
    if (errorNumber)
        *errorNumber = 0;
    if (tooLarge)
        *tooLarge = false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errorNumber)
            *errorNumber = errno;
        return false;
    }
    char buffer[kCopyBlock];
    bool ok = true;
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            if (errorNumber)
                *errorNumber = errno;
            ok = false;
            break;
        }
        if (got == 0)
            break;
        if (bytes.size() + static_cast<size_t>(got) > maxBytes) {
            if (tooLarge)
                *tooLarge = true;
            ok = false;
            break;
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    if (!ok)
        bytes.clear();
    return ok;
}

std::string KeepDamagedFile(const std::string& path) {
    int from = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return std::string();
    std::string copy = path + std::string(kXmlBadSuffix);
    bool ok = ReplaceFile(copy, [from](int to) { return CopyAll(from, to); }, nullptr);
    ::close(from);
    return ok ? copy : std::string();
}
