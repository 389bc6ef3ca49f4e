/*
 * File and folder helpers built on the platform layer: mask matching, file walks, folder creation
 * and small whole-file operations. WalkFiles and WalkWithCallback split a path into folder and
 * mask and give a visitor to plat::WalkDirectory, whose return value decides whether to go below
 * the entry. The first serves CountFiles and ListFiles, the second ForEachFile and
 * ForEachFileRecursive. Trailing slashes are dropped before most platform calls, and share paths
 * starting with "//" take their own route in ForceDir.
 */
#include "base/FileFunctions.h"

#include "base/Logger.h"
#include "platform/DirectoryTree.h"
#include "platform/FileSystem.h"

#include <cerrno>
#include <cstdint>
#include <unordered_set>

namespace {

// Only ASCII letters are folded, so masks ignore case for a-z and compare all other bytes as they
// are.
char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Iterative match with one backtrack point: linear for a single "*", never
// exponential for many.
bool GlobMatches(std::string_view name, std::string_view mask) {
    size_t n = 0, m = 0;
    // starMask is where the last '*' stands in the mask and starName the name position it has
    // absorbed up to; npos means no '*' yet.
    size_t starMask = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || (mask[m] != '*' && FoldAscii(mask[m]) == FoldAscii(name[n])))) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (starMask != std::string_view::npos) {
            // On a mismatch after a '*', the star takes one more name character and matching
            // restarts just after it. Example: name "abxd" with mask "a*d" fails at 'b' and at 'x'
            // against 'd', then succeeds once the star covers "bx".
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

struct MaskedPath {
    std::string folder;  // "" or ending in "/"
    std::string mask;
};

MaskedPath SplitMask(const std::string& pathWithMask) {
    size_t slash = pathWithMask.rfind('/');
    if (slash == std::string::npos) return {"", pathWithMask};
    return {pathWithMask.substr(0, slash + 1), pathWithMask.substr(slash + 1)};
}

// Visits the files matching mask in the folder and, with recursive, in the
// sub-folders whose names match too; links to files go to onLink instead
// when links are skipped.
template <typename OnFile, typename OnLink>
void WalkFiles(const std::string& pathWithMask, bool recursive, TFileLinks links, OnFile onFile, OnLink onLink) {
    const MaskedPath split = SplitMask(pathWithMask);
    plat::WalkDirectory(split.folder, [&](const plat::WalkEntry& found) {
        // A name that fails the mask is neither reported nor descended into.
        if (!MatchesFileMask(found.entry.name, split.mask)) return false;
        // Folders and other non-regular entries are never reported; only their descent depends on
        // recursive.
        if (found.entry.kind != plat::FileKind::Regular) return recursive;
        if (found.entry.isLink && links == TFileLinks::Skip)
            onLink(found.folder + found.entry.name);
        else
            onFile(found.folder + found.entry.name);
        return recursive;
    });
}

std::string WithoutTrailingSlashes(const std::string& path) {
    std::string result = path;
    while (result.size() > 1 && result.back() == '/') result.pop_back();
    return result;
}

std::string FolderOf(const std::string& filePath) {
    size_t slash = filePath.rfind('/');
    if (slash == std::string::npos) return "";
    // "a/b" gives "a", "/a" gives "/", and "b" gives "".
    return slash == 0 ? "/" : filePath.substr(0, slash);
}

bool IsSharePath(const std::string& path) { return path.size() >= 2 && path[0] == '/' && path[1] == '/'; }

// A share path is made only below what exists beneath the share, so that a
// missing connection never turns into local folders named after the server.
bool ForceDirUnc(const std::string& folder) {
    const std::string path = WithoutTrailingSlashes(folder);
    const size_t serverEnd = path.find('/', 2);
    const size_t shareEnd = serverEnd == std::string::npos ? std::string::npos : path.find('/', serverEnd + 1);
    size_t position = path.rfind('/');
    // Walks up from the deepest parent to the first one that exists, never past the share. For
    // "//srv/share/a/b", serverEnd is 5 and shareEnd 11; position starts at 13 and, if
    // "//srv/share/a" is missing, drops to 11 and stops there.
    while (position != std::string::npos && shareEnd != std::string::npos && position > shareEnd) {
        if (IsExistingDirectory(path.substr(0, position))) break;
        position = path.rfind('/', position - 1);
    }
    // "//srv" has its last '/' at 1, so there is no server and share to build below.
    if (position == std::string::npos || position < 2) {
        LogDebug("_forceDirUNC: UNC='%s' NOT found", folder.c_str());
        return false;
    }
    // Creates each folder below the found base in turn and stops at the first failure; the last
    // call then decides the result.
    for (size_t next = path.find('/', position + 1); next != std::string::npos; next = path.find('/', next + 1)) {
        if (!CreateDirectoryIfMissing(path.substr(0, next))) break;
    }
    return CreateDirectoryIfMissing(path);
}

}  // namespace

bool MatchesFileMask(std::string_view name, std::string_view mask) {
    // Both masks match every name, with or without a dot.
    if (mask == "*.*" || mask == "*") return true;
    if (GlobMatches(name, mask)) return true;
    // "name.*" also finds "name", as the masks were written for Windows.
    return mask.size() >= 2 && mask.ends_with(".*") && GlobMatches(name, mask.substr(0, mask.size() - 2));
}

int CountFiles(const std::string& pathWithMask, bool recursive) {
    int count = 0;
    WalkFiles(pathWithMask, recursive, TFileLinks::Follow, [&](const std::string&) { ++count; },
              [](const std::string&) {});
    return count;
}

int ListFiles(std::vector<std::string>& list, const std::string& pathWithMask, bool recursive) {
    return ListFiles(list, pathWithMask, recursive, TFileLinks::Follow);
}

int ListFiles(std::vector<std::string>& list, const std::string& pathWithMask, bool recursive, TFileLinks links,
              std::vector<std::string>* skipped) {
    // Seeded with the list's entries, so a path already listed or found twice is added once; the
    // result counts only new paths.
    std::unordered_set<std::string> known(list.begin(), list.end());
    int added = 0;
    WalkFiles(
        pathWithMask, recursive, links,
        [&](const std::string& path) {
            if (!known.insert(path).second) return;
            list.push_back(path);
            ++added;
        },
        [&](const std::string& path) {
            // skipped may be null, and then skipped links are dropped.
            if (skipped) skipped->push_back(path);
        });
    return added;
}

namespace {

int64_t CallSafely(const FileCallback& callback, const plat::WalkEntry& found) {
    // Only regular files reach here; the FoundFile carries the name, size, time, link flag and the
    // walk's open folder descriptor.
    const FoundFile file{found.entry.name, found.entry.size, found.entry.modified, found.entry.isLink, found.folderFd};
    try {
        return callback(found.folder, file);
    } catch (...) {
        return 0;
    }
}

int64_t WalkWithCallback(const std::string& folder, const std::string& mask, bool recursive,
                         const FileCallback& callback) {
    int64_t sum = 0;
    plat::WalkDirectory(folder, [&](const plat::WalkEntry& found) {
        if (found.entry.kind == plat::FileKind::Regular && MatchesFileMask(found.entry.name, mask)) {
            // Saturates instead of overflowing on absurd callback results.
            int64_t next = 0;
            const int64_t add = CallSafely(callback, found);
            // Example: a sum of INT64_MAX - 1 plus 5 stays at INT64_MAX, and an overflow below
            // stops at INT64_MIN.
            sum = __builtin_add_overflow(sum, add, &next) ? (add > 0 ? INT64_MAX : INT64_MIN) : next;
        }
        // Unlike WalkFiles, this descends into every sub-folder when recursive, whatever its name;
        // the mask filters only files.
        return recursive;
    });
    return sum;
}

}  // namespace

int64_t ForEachFile(const std::string& pattern, const FileCallback& callback) {
    const MaskedPath split = SplitMask(pattern);
    // Only the folder named by the pattern is searched; its last component is the mask.
    return WalkWithCallback(split.folder, split.mask, false, callback);
}

int64_t ForEachFileRecursive(const std::string& folder, const std::string& mask, const FileCallback& callback) {
    return WalkWithCallback(folder, mask, true, callback);
}

// As a callback it makes a walk's result the total size of the files found.
int64_t AddFileSize(const std::string&, const FoundFile& file) { return file.size; }

bool EnsureDirectory(const std::string& folder) { return plat::MakeDirectories(folder); }

bool EnsureFileDirectory(const std::string& filePath) {
    const std::string folder = FolderOf(filePath);
    return folder.empty() || EnsureDirectory(folder);
}

bool ClearDirectory(const std::string& folder, bool recursive) {
    return plat::ClearDirectory(WithoutTrailingSlashes(folder), recursive);
}

bool DeleteDirectoryTree(const std::string& folder) {
    if (folder.empty()) {
        errno = ENOENT;
        return false;
    }
    const std::string path = WithoutTrailingSlashes(folder);
    if (plat::IsSymbolicLink(path)) {
        errno = ELOOP;
        return false;
    }
    // Anything but a folder, a missing path included, counts as done and is left in place.
    if (plat::KindOf(path) != plat::FileKind::Directory) return true;
    return plat::RemoveDirectoryTree(path);
}

bool CreateEmptyFile(const std::string& filePath) {
    return EnsureFileDirectory(filePath) && plat::ReplaceFileContents(filePath, "");
}

int64_t GetFileSize64(const std::string& filePath) {
    const int64_t size = plat::RegularFileSize(filePath);
    return size < 0 ? 0 : size;
}

int WriteFileAt(const std::string& filePath, const void* buffer, int count, int64_t offset) {
    // A zero or negative count is returned unchanged, and the file is not touched.
    if (count <= 0) return count;
    if (offset < 0) {
        errno = EINVAL;
        return -1;
    }
    // The file is opened for this one write and closed again, whatever the write's result.
    const int fd = plat::OpenRegularFile(filePath, true);
    if (fd < 0) return -1;
    const ssize_t written = plat::WriteAt(fd, buffer, static_cast<size_t>(count), offset);
    plat::CloseDescriptor(fd);
    return written < 0 ? -1 : static_cast<int>(written);
}

int ReadFileAt(const std::string& filePath, void* buffer, int count, int64_t offset) {
    if (count <= 0) return count;
    if (offset < 0) {
        errno = EINVAL;
        return -1;
    }
    const int fd = plat::OpenRegularFile(filePath, false);
    if (fd < 0) return -1;
    const ssize_t got = plat::ReadAt(fd, buffer, static_cast<size_t>(count), offset);
    plat::CloseDescriptor(fd);
    return got < 0 ? -1 : static_cast<int>(got);
}

bool WriteWholeFile(const std::string& filePath, std::string_view data) {
    return plat::ReplaceFileContents(filePath, data);
}

bool IsExistingFile(const std::string& path) { return plat::KindOf(path) == plat::FileKind::Regular; }

bool IsExistingDirectory(const std::string& path) {
    return plat::KindOf(WithoutTrailingSlashes(path)) == plat::FileKind::Directory;
}

bool CreateDirectoryIfMissing(const std::string& folder) { return plat::MakeDirectory(WithoutTrailingSlashes(folder)); }

bool ForceDir(const std::string& folder) {
    if (folder.empty()) return true;
    if (IsSharePath(folder)) return ForceDirUnc(folder);
    if (plat::MakeDirectories(folder)) return true;
    // errno is kept across LogError so callers see the error of the creation.
    const int error = errno;
    LogError("ForceDir: '%s' not created, errno=%d", folder.c_str(), error);
    errno = error;
    return false;
}

bool ForceFileDir(const std::string& filePath) {
    const size_t slash = filePath.rfind('/');
    // No slash, or only the root's, leaves no folder to make: "a/b/c.txt" forces "a/b", and
    // "/c.txt" forces nothing.
    if (slash == std::string::npos || slash == 0) return true;
    return ForceDir(filePath.substr(0, slash));
}

bool IsSameFolder(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    // Equal text after trimming settles it without touching the disk; otherwise both must resolve
    // to the same device and inode.
    if (WithoutTrailingSlashes(a) == WithoutTrailingSlashes(b)) return true;
    uint64_t deviceA = 0, inodeA = 0, deviceB = 0, inodeB = 0;
    return plat::DirectoryIdentity(a, deviceA, inodeA) && plat::DirectoryIdentity(b, deviceB, inodeB) &&
           deviceA == deviceB && inodeA == inodeB;
}

bool IsLinkFreeBelow(const std::string& path, const std::string& base) {
    const std::string top = WithoutTrailingSlashes(base);
    // path must lie strictly below base: for base "/data", "/data/a" qualifies, but "/data",
    // "/data/" and "/database" do not.
    if (top.empty() || path.size() <= top.size() + 1 || path.compare(0, top.size(), top) != 0 ||
        path[top.size()] != '/')
        return false;
    std::string current = top;
    size_t from = top.size() + 1;
    while (from < path.size()) {
        size_t slash = path.find('/', from);
        if (slash == std::string::npos) slash = path.size();
        const std::string part = path.substr(from, slash - from);
        from = slash + 1;
        if (part.empty()) continue;
        // Dot parts are refused, as ".." could lead out of base without any link.
        if (part == "." || part == "..") return false;
        current += "/" + part;
        if (plat::IsSymbolicLink(current)) return false;
        // Nothing below a missing part can exist.
        if (plat::KindOf(current) == plat::FileKind::Missing) return true;
    }
    // A path of only slashes below base, such as "/data//", gets here with current still equal to
    // top and is refused.
    return current != top;
}

bool CreateSharedDirectory(const std::string& folder) {
    if (folder.empty()) {
        errno = ENOENT;
        return false;
    }
    const std::string path = WithoutTrailingSlashes(folder);
    const plat::SharedDirectoryOutcome outcome = plat::MakeSharedDirectory(path);
    // errno is taken before any logging, for the messages and for the caller.
    const int error = errno;
    switch (outcome) {
        case plat::SharedDirectoryOutcome::Shared:
            return true;
        case plat::SharedDirectoryOutcome::SharedWithoutAcl:
            // The mode bits alone must do; files created inside then follow
            // the creator's umask.
            LogDebug("CreateSharedDirectory: '%s' has no ACL support, mode bits only", path.c_str());
            return true;
        case plat::SharedDirectoryOutcome::ModeFailed:
            LogError("CreateSharedDirectory: '%s' not opened to everyone, errno=%d", path.c_str(), error);
            break;
        case plat::SharedDirectoryOutcome::AclFailed:
            LogError("CreateSharedDirectory: default ACL of '%s' not set, errno=%d", path.c_str(), error);
            break;
    }
    errno = error;
    return false;
}
