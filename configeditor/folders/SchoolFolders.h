#pragma once
// The folders of schools and classes as the editor changes them: the folder
// a school of a name gets, renaming a folder without replacing another, and
// the two checks that keep a rename or a deletion to the folder it is meant
// for.

#include <string>

// Paths this long or longer are refused by RenameFolder.
inline constexpr size_t kMaxRenamePath = 4096;

// The schools folder, "/", and the school's name made safe as a folder name.
std::string SchoolFolderPath(const std::string& name);

// Renames the folder oldPath to newPath. False (nothing changed) when newPath
// is empty, oldPath is not an existing folder, either path is kMaxRenamePath
// bytes or longer, something has the name newPath already, or the file
// system cannot rename without the risk of replacing a folder.
bool RenameFolder(const std::string& newPath, const std::string& oldPath);

// True when both paths name one folder: the same folder on disk when both
// exist (a case-insensitive stick maps "5A" and "5a" to one), else the same
// path.
bool IsSameFolder(const std::string& a, const std::string& b);

// True when anything has that name, a link to nowhere included.
bool IsPathTaken(const std::string& path);

// Deletes folder with everything in it, but only a real folder (not a link)
// that sits directly in parent; true when no such folder is left. A folder
// elsewhere is refused (false, logged) and left alone.
bool DeleteChildFolder(const std::string& folder, const std::string& parent);
