#pragma once
// Reading and removing folder trees without being led astray by what other
// users put into shared folders: links are never followed into a removal, and
// the listing reports what a link points to so that a walk can refuse to
// descend through it.

#include "platform/FileSystem.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plat {

struct DirectoryEntry {
    std::string name;
    FileKind kind = FileKind::Other;  // of the link's target for a link; Other
                                      // for FIFOs, sockets, devices, dangling links
    bool isLink = false;
    uint64_t device = 0;              // identity of the target, to spot a loop
    uint64_t inode = 0;
    int64_t size = 0;                 // of the target, for a regular file
    int64_t modified = 0;             // seconds since 1970, of the target
};

// One entry met by WalkDirectory.
struct WalkEntry {
    const std::string& folder;        // as given (with a "/" added), then + "name/" per
                                      // level; "" for the current folder
    const DirectoryEntry& entry;
    int folderFd;                     // the open folder, valid during the call only: act on
                                      // the entry relative to it (unlinkat, openat), so that
                                      // a folder swapped for a link meanwhile cannot redirect
                                      // the action out of the tree
};

// Returns true to descend into the entry; asked for every entry, obeyed only
// for real sub-folders.
using WalkVisitor = std::function<bool(const WalkEntry&)>;

// Visits the entries of folder ("" for the current folder; a given link is
// followed, it is the caller's choice) and of the sub-folders the visitor
// chooses. A sub-folder is opened relative to its parent without following a
// link, and entered only when it is still the folder that was listed and was
// not entered before, so the walk never leaves the tree through a link, not
// even one planted after the listing, and ends in loops. Sub-folders that
// cannot be read are skipped; false (errno set) only when folder itself
// cannot be read.
bool WalkDirectory(const std::string& folder, const WalkVisitor& visit);

// The entries of a folder, without "." and "..". False (errno set) when the
// folder cannot be read.
bool ListDirectory(const std::string& folder, std::vector<DirectoryEntry>& out);

// The identity of a folder, for the same purpose.
bool DirectoryIdentity(const std::string& folder, uint64_t& device, uint64_t& inode);

// Deletes every entry of the folder that is not a folder (links, FIFOs and the
// like included, none of them opened), and with recursive every sub-folder
// and its content. Read-only sub-folders are made writable for their owner
// first. The folder itself must not be a link. Continues past a failing entry;
// false when anything was left, errno from the first failure.
bool ClearDirectory(const std::string& folder, bool recursive);

// ClearDirectory with recursion, then the folder itself.
bool RemoveDirectoryTree(const std::string& folder);

// RemoveDirectoryTree of the folder relative (names separated by "/") below
// base, where every folder on the way and the folder itself are opened
// without following a link (base itself may be one), so that a folder
// swapped for a link at any moment cannot lead the removal elsewhere. False
// with errno: ELOOP or ENOTDIR for a link on the way or in the folder's
// place, EINVAL for an empty relative path or a "." or ".." step.
bool RemoveDirectoryTreeBelow(const std::string& base, const std::string& relative);

}  // namespace plat
