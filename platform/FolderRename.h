#pragma once
// Renaming a file or folder without ever replacing what already has the new
// name. rename(2) silently replaces an empty folder (and any file) of the new
// name; renameat2 with RENAME_NOREPLACE refuses instead, in one step, so no
// other program can slip a folder in between a check and the rename.

#include <string>

namespace plat {

enum class RenameOutcome {
    Renamed,
    TargetExists,  // something has the new name; nothing was changed
    Unsupported,   // the file system cannot rename without replacing (NFS,
                   // some FUSE file systems); refused, nothing was changed
    Failed,        // any other error; errno tells why
};

// Renames from to to when nothing has the name to. errno is set for every
// outcome but Renamed.
RenameOutcome RenameNoReplace(const std::string& from, const std::string& to);

}  // namespace plat
