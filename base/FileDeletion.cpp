/*
 * Deletes files by name with two fallbacks: scheduling the deletion for the next start, or
 * renaming the file to a numbered backup name that is then scheduled. RemoveIfPresent is the
 * common first step and treats a missing name as success. DeletePath picks the strategy, and
 * DeleteFoundFiles wraps it for directory walks, removing through the walk's open folder
 * descriptor before it falls back to names. Each function sets or keeps errno when it fails.
 */
#include "base/FileDeletion.h"

#include "base/Logger.h"
#include "platform/DeferredDeletion.h"
#include "platform/DirectoryTree.h"
#include "platform/FileHandle.h"
#include "platform/FileSystem.h"

#include <cerrno>
#include <cstdio>

namespace {

// Slot numbers stop here, so RotateBackups probes at most this many names.
constexpr unsigned kMaxBackups = 1000;

bool IsFolder(const std::string& path) { return plat::EntryKind(path) == plat::FileKind::Directory; }

// True when nothing has the name afterwards.
bool RemoveIfPresent(const std::string& path) {
    if (IsFolder(path)) {
        errno = EISDIR;
        return false;
    }
    // ENOENT and ENOTDIR both mean the name leads to nothing, for example a path below a plain
    // file, so both count as success.
    return plat::RemoveFile(path) || errno == ENOENT || errno == ENOTDIR;
}

}  // namespace

std::string BackupName(const std::string& path, unsigned n) {
    // The format "%s.%u.orvold", without a bound on the path's length.
    char number[16];
    // For path "x" and n = 3 this gives "x.3.orvold".
    std::snprintf(number, sizeof number, ".%u.orvold", n);
    return path + number;
}

bool DeleteAtRestart(const std::string& path) {
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    if (IsFolder(path)) {
        errno = EISDIR;
        return false;
    }
    return plat::ScheduleDeletion(path);
}

bool DeleteFileOrDefer(const std::string& path) {
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    if (RemoveIfPresent(path)) return true;
    // errno is saved so the caller sees why the deletion failed, not the result of scheduling or
    // logging.
    const int error = errno;
    if (error != EISDIR && !plat::ScheduleDeletion(path)) {
        LogWarning("DeleteFileOrDefer: '%s' neither deleted nor scheduled, errno=%d", path.c_str(), errno);
    }
    errno = error;
    return false;
}

bool MoveFileReplace(const std::string& newName, const std::string& existingName) {
    if (newName.empty() || existingName.empty()) {
        errno = ENOENT;
        return false;
    }
    return plat::RenameEntry(existingName, newName);
}

bool RotateBackups(const std::string& path, unsigned n) {
    if (path.empty() || n < 1 || n > kMaxBackups) {
        errno = EINVAL;
        return false;
    }
    unsigned freeSlot = 0;
    // Finds the first slot from n on whose name is free or can be emptied, and stops at the first
    // success.
    for (unsigned slot = n; slot <= kMaxBackups && freeSlot == 0; ++slot) {
        if (RemoveIfPresent(BackupName(path, slot))) freeSlot = slot;
    }
    if (freeSlot == 0) {
        errno = EEXIST;
        return false;
    }
    // Example with n = 1, slots 1 and 2 taken and slot 3 freed: 2 moves to 3, then 1 moves to 2,
    // each new name is scheduled, and slot 1 ends up empty.
    for (unsigned slot = freeSlot; slot > n; --slot) {
        const std::string moved = BackupName(path, slot);
        if (!MoveFileReplace(moved, BackupName(path, slot - 1))) return false;
        DeleteAtRestart(moved);
    }
    return true;
}

bool DeleteWithBackup(const std::string& path) {
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    if (RemoveIfPresent(path)) return true;
    // A folder is refused rather than renamed aside.
    if (errno == EISDIR) return false;
    const std::string backup = BackupName(path, 1);
    if (!RotateBackups(path, 1) || !MoveFileReplace(backup, path)) return false;
    if (!DeleteAtRestart(backup)) {
        LogWarning("DeleteWithBackup: '%s' not scheduled for deletion, errno=%d", backup.c_str(), errno);
    }
    return true;
}

bool DeletePath(const std::string& path, bool keepBackup) {
    return keepBackup ? DeleteWithBackup(path) : DeleteFileOrDefer(path);
}

int RunDeletionsAtRestart() {
    const plat::ScheduledDeletionReport report = plat::RunScheduledDeletions();
    for (const auto& [path, error] : report.failed) {
        LogWarning("RunDeletionsAtRestart: '%s' not deleted, errno=%d", path.c_str(), error);
    }
    return report.removed;
}

FileCallback DeleteFoundFiles(bool keepBackup) {
    return [keepBackup](const std::string& folder, const FoundFile& file) -> int64_t {
        // Relative to the folder the walk holds open: a folder on the way
        // swapped for a link cannot send the deletion elsewhere.
        if (plat::RemoveFileBelow(file.folderFd, file.name)) return 1;
        // A file that is already gone counts 0, not as deleted.
        if (errno == ENOENT) return 0;
        // The fallbacks work on names; use them only while the name still
        // leads to the folder that was listed.
        if (!plat::IsSameFolder(file.folderFd, folder.empty() ? "." : folder)) {
            LogWarning("DeleteFoundFiles: folder '%s' changed, '%s' left", folder.c_str(), file.name.c_str());
            return 0;
        }
        return DeletePath(folder + file.name, keepBackup) ? 1 : 0;
    };
}
