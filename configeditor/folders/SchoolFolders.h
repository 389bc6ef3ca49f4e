#pragma once
// The folders of schools and classes as the editor changes them: the folder
// a school of a name gets, renaming a folder without replacing another, the
// checks that keep a rename or a deletion to the folder it is meant for, and
// why a folder cannot be made. Nothing is made, renamed or deleted through a
// symbolic link below the schools folder.

#include "base/FileFunctions.h"

#include <string>
#include <vector>

// Paths this long or longer are refused by RenameFolder.
inline constexpr size_t kMaxRenamePath = 4096;
// The longest folder name, in bytes, that the usual file systems take (an
// umlaut takes two).
inline constexpr size_t kMaxFolderNameBytes = 255;

// Why a folder cannot be made.
enum class TFolderProblem {
    None,
    NameTooLong,  // its own name is longer than kMaxFolderNameBytes
    PathTooLong,  // the whole path is kMaxRenamePath bytes or longer
    ThroughLink,  // a part of it below the schools folder is a link
    Taken,        // a file has that name
    System,       // the system refused; error holds errno
};

struct TFolderCheck {
    TFolderProblem problem = TFolderProblem::None;
    int error = 0;
    bool Ok() const { return problem == TFolderProblem::None; }
};

// The schools folder, "/", and the school's name made safe as a folder name.
std::string SchoolFolderPath(const std::string& name);

// Renames the folder oldPath to newPath. False (nothing changed) when newPath
// is empty, oldPath is not an existing folder, either path is kMaxRenamePath
// bytes or longer, something has the name newPath already, or the file
// system cannot rename without the risk of replacing a folder.
bool RenameFolder(const std::string& newPath, const std::string& oldPath);

// True when anything has that name, a link to nowhere included.
bool IsPathTaken(const std::string& path);

// Deletes folder with everything in it, but only a real folder (not a link)
// that sits directly in parent, below the schools folder, with no link on
// the way (IsChangeableSchoolPath; checked again folder by folder while it is
// deleted); true when no such folder is left. A folder elsewhere or behind a
// link is refused (false, logged) and left alone.
bool DeleteChildFolder(const std::string& folder, const std::string& parent);

// True when path lies below the schools folder and no part of it below that
// folder is a link: the only paths that the editor makes, renames or deletes.
bool IsChangeableSchoolPath(const std::string& path);

// Whether a folder of that path could be made, without making it: its name
// and path short enough and no link on its way (IsChangeableSchoolPath).
TFolderCheck CheckNewFolder(const std::string& folder);

// CheckNewFolder, then makes the folder (an existing one is fine) with its
// missing parents and then the sub-folders inside it; the problem when the
// folder itself could not be made (sub-folders that fail are made when they
// are first used).
TFolderCheck MakeFolder(const std::string& folder, const std::vector<std::string>& subFolders = {});

// The entries below folder that are not folders (files, links and the like),
// counted without following a link; 0 when it cannot be read.
int CountFilesBelow(const std::string& folder);

// The files that deleting folder takes with it: CountFilesBelow of an
// existing folder that DeleteChildFolder would delete (no link on its way),
// else 0.
int FilesDeletedWith(const std::string& folder);
