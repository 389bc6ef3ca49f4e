#pragma once
// Reading and removing folder trees without being led astray by what other
// users put into shared folders: links are never followed into a removal, and
// the listing reports what a link points to so that a walk can refuse to
// descend through it.

#include "platform/FileSystem.h"

#include <cstdint>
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
};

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

}  // namespace plat
