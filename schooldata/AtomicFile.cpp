/*
 * Replaces files through plat::ReplaceFileWith, which is given a callback that fills a temporary
 * descriptor. WriteFileAtomically fills it from memory, and KeepDamagedFile fills it by copying
 * another open file. ReplaceFile is their shared path: it resolves a link to its target and turns
 * a failure into an error text.
 */
#include "schooldata/AtomicFile.h"

#include "platform/FileSystem.h"
#include "schooldata/XmlConstants.h"

#include <cerrno>
#include <cstring>
#include <functional>

namespace {

// 64 KiB per read; CopyAll keeps a buffer of this size on its stack.
constexpr size_t kCopyBlock = 64 * 1024;

void SetError(std::string* error, const std::string& text) {
    if (error)
        *error = text;
}

// Fills a temporary file through fill and renames it over the file that
// path names; a symbolic link stays and its target is replaced.
bool ReplaceFile(const std::string& path, const std::function<bool(int)>& fill, std::string* error) {
    if (path.empty()) {
        SetError(error, "empty path");
        return false;
    }
    if (plat::ReplaceFileWith(plat::ReplacementTarget(path), fill))
        return true;
    // errno is read right after the failed replace, before any other call can change it.
    SetError(error, std::string("replace file: ") + std::strerror(errno));
    return false;
}

// Copies by position from offset 0 until a read returns 0; a read error, or a write shorter than
// the block read, returns false at once.
bool CopyAll(int from, int to) {
    char buffer[kCopyBlock];
    int64_t offset = 0;
    for (;;) {
        const ssize_t got = plat::ReadAt(from, buffer, sizeof(buffer), offset);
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
        // One write must take all the bytes; a short write counts as a failure.
        return plat::WriteAt(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
    };
    return ReplaceFile(path, fill, error);
}

std::string KeepDamagedFile(const std::string& path) {
    const int from = plat::OpenRegularFile(path, false);
    if (from < 0)
        return std::string();
    std::string copy = path + std::string(kXmlBadSuffix);
    const bool ok = ReplaceFile(copy, [from](int to) { return CopyAll(from, to); }, nullptr);
    plat::CloseDescriptor(from);
    return ok ? copy : std::string();
}
