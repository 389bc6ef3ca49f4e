#include "configeditor/folders/SchoolFolders.h"

#include "base/FileFunctions.h"
#include "base/Logger.h"
#include "base/Paths.h"
#include "platform/DirectoryTree.h"
#include "platform/FileSystem.h"
#include "platform/FolderRename.h"
#include "schooldata/KemXml.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

bool SameIdentity(const std::string& a, const std::string& b) {
    uint64_t deviceA = 0, inodeA = 0, deviceB = 0, inodeB = 0;
    return plat::DirectoryIdentity(a, deviceA, inodeA) && plat::DirectoryIdentity(b, deviceB, inodeB) &&
           deviceA == deviceB && inodeA == inodeB;
}

}  // namespace

std::string SchoolFolderPath(const std::string& name) { return TKemXml::MakeSchuleDir(name); }

bool RenameFolder(const std::string& newPath, const std::string& oldPath) {
    if (newPath.empty() || !IsExistingDirectory(oldPath))
        return false;
    if (newPath.size() >= kMaxRenamePath || oldPath.size() >= kMaxRenamePath) {
        LogError("RenameFolder: path too long ( %zu / %zu bytes)", oldPath.size(), newPath.size());
        return false;
    }
    switch (plat::RenameNoReplace(oldPath, newPath)) {
    case plat::RenameOutcome::Renamed:
        return true;
    case plat::RenameOutcome::TargetExists:
        LogError("RenameFolder( %s, %s): the new name exists already", newPath.c_str(), oldPath.c_str());
        return false;
    case plat::RenameOutcome::Unsupported:
        LogError("RenameFolder( %s, %s): the file system cannot rename without replacing; refused",
                 newPath.c_str(), oldPath.c_str());
        return false;
    case plat::RenameOutcome::Failed:
        break;
    }
    LogError("RenameFolder( %s, %s) failed: %s", newPath.c_str(), oldPath.c_str(), std::strerror(errno));
    return false;
}

bool IsSameFolder(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty())
        return false;
    if (TrimTrailingSlashes(a) == TrimTrailingSlashes(b))
        return true;
    return SameIdentity(a, b);
}

bool IsPathTaken(const std::string& path) {
    return plat::KindOf(path) != plat::FileKind::Missing || plat::IsSymbolicLink(path);
}

bool DeleteChildFolder(const std::string& folder, const std::string& parent) {
    const std::string path = TrimTrailingSlashes(folder);
    if (!IsPathTaken(path))
        return true;
    const std::string name = ExtractFileName(path);
    const bool child = !parent.empty() && !name.empty() && name != "." && name != ".." &&
                       IsSameFolder(ExtractDirectory(path), parent);
    if (!child || plat::IsSymbolicLink(path) || plat::KindOf(path) != plat::FileKind::Directory) {
        LogError("DeleteChildFolder( %s): not a folder directly in %s; left alone", path.c_str(), parent.c_str());
        return false;
    }
    return DeleteDirectoryTree(path);
}
