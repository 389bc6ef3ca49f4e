#pragma once
// The distribution package: the files and folders that the teacher chose to
// hand out, packed into one zip file in the private temporary folder, so
// that each student receives one file. A single file that is compressed
// already goes out as it is.

#include "base/RefPtr.h"

#include <string>
#include <vector>

class CZipArchiv;

// The temporary folder with its "/" + prefix + "KemPackTmp.zip"; "" when
// there is no temporary folder (nothing may then be written).
std::string GetPackagePath(const std::string& prefix);
// A new, empty archive at GetPackagePath(prefix); empty on failure.
RefPtr<CZipArchiv> CreatePackage(const std::string& prefix);
// Deletes the package file when it exists.
void DeletePackage(const std::string& prefix);

// What packing takes from the chosen folders beyond their plain files and
// folders. A file or folder the teacher chose by name is always packed;
// below it, names that start with "." never are (the select menu hides them
// too), links only with followLinks (the local setting FollowLinks), and the
// class's own collect and return folders never, however they are reached:
// they hold the students' work.
struct TPackingRules {
    bool followLinks = false;
    std::vector<std::string> avoidFolders;
};

// The file to distribute for the distribution list's lines ("Datei: " or
// "Verz.: " + path): the one compressed file itself, else the package made
// from every line. "" when there is nothing to send, a line's file or folder
// is gone, a file of it cannot be read, or the package could not be written
// whole. unreadable, when given, receives the chosen files and folders that
// are gone and the files that could not be read.
std::string PrepareDistributionPackage(const std::vector<std::string>& lines, const TPackingRules& rules = {},
                                       std::vector<std::string>* unreadable = nullptr);
// DeletePackage of the console's package.
void DeleteDistributionPackage();
