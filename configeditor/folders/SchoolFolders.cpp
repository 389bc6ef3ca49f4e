/*
 * Changes school and class folders only after checks that keep each change to the intended path.
 * Creation runs through CheckNewFolder, then ForceDir; rename goes through plat::RenameNoReplace,
 * whose outcomes map to true or a logged false; deletion checks that the folder is a real folder
 * directly in its parent, then removes the tree relative to the schools folder. System errors from
 * making a folder are mapped to TFolderProblem values.
 */
#include "configeditor/folders/SchoolFolders.h"

#include "base/FileFunctions.h"
#include "base/Logger.h"
#include "base/Paths.h"
#include "platform/DirectoryTree.h"
#include "platform/FileSystem.h"
#include "platform/FolderRename.h"
#include "schooldata/AppPaths.h"
#include "schooldata/KemXml.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

TFolderCheck SystemProblem(int error) {
    // Something other than a folder holds the name, or a part of the path is a file.
    if (error == EEXIST || error == ENOTDIR)
        return {TFolderProblem::Taken, error};
    if (error == ENAMETOOLONG)
        return {TFolderProblem::NameTooLong, error};
    return {TFolderProblem::System, error};
}

}  // namespace

std::string SchoolFolderPath(const std::string& name) { return TKemXml::MakeSchuleDir(name); }

bool RenameFolder(const std::string& newPath, const std::string& oldPath) {
    if (newPath.empty() || !IsExistingDirectory(oldPath))
        return false;
    // Refused before any try, so no path of kMaxRenamePath bytes or more reaches the system.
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
        // Only an outright failure leaves errno to log; the other outcomes say enough.
        break;
    }
    LogError("RenameFolder( %s, %s) failed: %s", newPath.c_str(), oldPath.c_str(), std::strerror(errno));
    return false;
}

bool IsPathTaken(const std::string& path) {
    // A dangling link is caught by IsSymbolicLink even when KindOf reports it as missing.
    return plat::KindOf(path) != plat::FileKind::Missing || plat::IsSymbolicLink(path);
}

bool DeleteChildFolder(const std::string& folder, const std::string& parent) {
    // Without trailing slashes ExtractFileName yields the folder's own name.
    const std::string path = TrimTrailingSlashes(folder);
    // Nothing at the path counts as already deleted.
    if (!IsPathTaken(path))
        return true;
    const std::string name = ExtractFileName(path);
    // "." and ".." would name the parent or its parent rather than a child.
    const bool child = !parent.empty() && !name.empty() && name != "." && name != ".." &&
                       IsSameFolder(ExtractDirectory(path), parent);
    if (!child || plat::IsSymbolicLink(path) || plat::KindOf(path) != plat::FileKind::Directory) {
        LogError("DeleteChildFolder( %s): not a folder directly in %s; left alone", path.c_str(), parent.c_str());
        return false;
    }
    // A parent that is a link (or leads through one) would take the deletion
    // to a folder elsewhere; so would one swapped for a link now, which the
    // deletion below the schools folder refuses by itself.
    if (!IsChangeableSchoolPath(path)) {
        LogError("DeleteChildFolder( %s): the way to it leads through a link; left alone", path.c_str());
        errno = ELOOP;
        return false;
    }
    const std::string schools = TrimTrailingSlashes(glbSchulenDir);
    // The part below the schools folder, which IsChangeableSchoolPath has confirmed path lies in;
    // with schools "/data/Schulen" and path "/data/Schulen/A/5a" this is "A/5a".
    if (plat::RemoveDirectoryTreeBelow(schools, path.substr(schools.size() + 1)))
        return true;
    LogError("DeleteChildFolder( %s) failed: %s", path.c_str(), std::strerror(errno));
    return false;
}

bool IsChangeableSchoolPath(const std::string& path) { return IsLinkFreeBelow(path, glbSchulenDir); }

TFolderCheck CheckNewFolder(const std::string& folder) {
    const std::string path = TrimTrailingSlashes(folder);
    // Measured in bytes, so a name of umlauts reaches the limit sooner.
    if (ExtractFileName(path).size() > kMaxFolderNameBytes)
        return {TFolderProblem::NameTooLong, 0};
    if (path.size() >= kMaxRenamePath)
        return {TFolderProblem::PathTooLong, 0};
    if (!IsChangeableSchoolPath(path))
        return {TFolderProblem::ThroughLink, 0};
    return {};
}

TFolderCheck MakeFolder(const std::string& folder, const std::vector<std::string>& subFolders) {
    TFolderCheck check = CheckNewFolder(folder);
    if (!check.Ok())
        return check;
    const std::string path = TrimTrailingSlashes(folder);
    // The folder itself failing is the only error reported; errno is mapped through SystemProblem.
    if (!ForceDir(path))
        return SystemProblem(errno);
    // Results ignored: a sub-folder that fails here is left for later.
    for (const std::string& sub : subFolders)
        ForceDir(path + "/" + sub);
    return {};
}

int FilesDeletedWith(const std::string& folder) {
    // 0 for a missing folder or one behind a link, matching what DeleteChildFolder would refuse.
    return IsExistingDirectory(folder) && IsChangeableSchoolPath(folder) ? CountFilesBelow(folder) : 0;
}

int CountFilesBelow(const std::string& folder) {
    int count = 0;
    plat::WalkDirectory(TrimTrailingSlashes(folder), [&](const plat::WalkEntry& found) {
        // A link, even one to a folder, counts as a file and is not entered; returning true
        // descends into real folders.
        if (found.entry.isLink || found.entry.kind != plat::FileKind::Directory) {
            ++count;
            return false;
        }
        return true;
    });
    return count;
}
