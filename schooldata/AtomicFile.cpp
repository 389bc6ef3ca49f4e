#include "schooldata/AtomicFile.h"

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

constexpr mode_t kNewFileMode = 0644;
constexpr size_t kCopyBlock = 64 * 1024;

std::string ErrnoText(const char* what, int number) {
    return std::string(what) + ": " + std::strerror(number);
}

void SetError(std::string* error, const std::string& text) {
    if (error)
        *error = text;
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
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

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);  // best effort: some file systems refuse it on folders
    ::close(fd);
}

// Fills a temporary file through fill and renames it over path.
bool ReplaceFile(const std::string& path, const std::function<bool(int)>& fill, std::string* error) {
    if (path.empty()) {
        SetError(error, "empty path");
        return false;
    }
    std::string target = ResolveTarget(path);
    std::string folder = FolderOf(target);
    size_t slash = target.rfind('/');
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temp = folder + "/." + base + ".XXXXXX";

    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        SetError(error, ErrnoText("create temporary file", errno));
        return false;
    }
    mode_t mode = kNewFileMode;
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0)
        mode = old.st_mode & 07777;

    const char* step = nullptr;
    if (!fill(fd))
        step = "write";
    else if (::fchmod(fd, mode) != 0)
        step = "set mode";
    else if (::fsync(fd) != 0)
        step = "flush";
    int failure = step ? errno : 0;
    if (::close(fd) != 0 && !step) {
        step = "close";
        failure = errno;
    }
    if (!step && ::rename(temp.c_str(), target.c_str()) != 0) {
        step = "rename";
        failure = errno;
    }
    if (step) {
        ::unlink(temp.c_str());
        SetError(error, ErrnoText(step, failure));
        return false;
    }
    SyncFolder(folder);
    return true;
}

bool CopyAll(int from, int to) {
    char buffer[kCopyBlock];
    for (;;) {
        ssize_t got = ::read(from, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!WriteAll(to, buffer, static_cast<size_t>(got)))
            return false;
    }
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
    return ReplaceFile(path, [bytes](int fd) { return WriteAll(fd, bytes.data(), bytes.size()); }, error);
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
