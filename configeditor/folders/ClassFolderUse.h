#pragma once
// Which classes use a class folder. A class's folder is its school file's
// folder and its cleaned name, so every school of one file (also one without
// a name, which is kept but not listed) puts its classes side by side in one
// folder, and names that the cleaning maps to one name ("5a/b", "5a:b") or
// that a file system without case tells apart ("5A", "5a") share a folder.
// A folder that any class but the one changed uses is neither deleted nor
// moved, and no second class is given it.

#include <string>
#include <vector>

// One class element of the school files.
struct TClassPlace {
    std::string file;  // its school file
    int school = -1;   // among the file's Schule elements
    int klasse = -1;   // among that school's Klasse elements
};

// True when both name one class element: the same position in one file (one
// folder holds one school file, so files whose folders are one folder are
// one file).
bool IsSamePlace(const TClassPlace& a, const TClassPlace& b);

// The classes of every school in the given school files, each file read as
// it is on disk, whose folder is folder (IsSameFolder). A file that cannot be
// read adds none.
std::vector<TClassPlace> ClassesUsingFolder(const std::string& folder, const std::vector<std::string>& schoolFiles);

// True when a class other than self uses folder.
bool IsFolderUsedByOtherClass(const std::string& folder, const std::vector<std::string>& schoolFiles,
                              const TClassPlace& self);
