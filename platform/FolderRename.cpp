#include "platform/FolderRename.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>

namespace plat {

RenameOutcome RenameNoReplace(const std::string& from, const std::string& to) {
    if (from.empty() || to.empty()) {
        errno = ENOENT;
        return RenameOutcome::Failed;
    }
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return RenameOutcome::Renamed;
    switch (errno) {
    case EEXIST: return RenameOutcome::TargetExists;
    // A file system without the flag answers EINVAL; a kernel without the
    // call ENOSYS. Renaming anyway could replace an empty folder.
    case EINVAL:
    case ENOSYS: return RenameOutcome::Unsupported;
    default: return RenameOutcome::Failed;
    }
}

}  // namespace plat
