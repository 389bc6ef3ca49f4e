#pragma once
// Path helpers of the zip extraction: turning an entry name into safe path
// components, and the text and file helpers around target names.

#include "platform/DosTime.h"

#include <string>
#include <vector>

// Splits an entry name into the components of its target below the target
// folder. "\" counts as a separator. Refused (false): an empty name, an
// absolute name ("/x", "\x"), a drive ("C:x", "C:\x"), any ".." component.
// Empty and "." components are dropped; every other component is cleaned like
// a file name (SafeZipNameComponent). folder tells whether the name ends with
// a separator.
bool SplitZipEntryName(const std::string& name, std::vector<std::string>& parts, bool& folder);

// The component with each character that a file name on the systems that
// share these archives cannot hold (" * / : < > ? \ | and control
// characters) replaced by "_".
std::string SafeZipNameComponent(const std::string& component);

// A "/" appended unless the text ends with "/" or "\" ("" becomes "/").
std::string AddTrailingSlash(const std::string& text);
// Up to and including the last "/" or "\"; "" when there is none or the only
// one is the first character.
std::string ExtractFolderPart(const std::string& text);
// What follows the last "/" or "\"; the text itself when there is none or the
// only one is the first character.
std::string ExtractNamePart(const std::string& text);
std::string ToForwardSlashes(std::string text);
std::string ToBackslashes(std::string text);

// path when nothing has that name, else the first free "stem(n).ext", the
// extension taken from the last component only.
std::string MakeUniqueFileName(const std::string& path);
// Makes the folder part of path with its parents.
bool CreateFoldersForFile(const std::string& path);
// Sets the last-write time (the others are not kept on this system); creation
// and access are accepted for the callers' sake and ignored.
bool SetFileTimesByName(const std::string& path, const plat::FileTime* creation, const plat::FileTime* lastAccess,
                        const plat::FileTime* lastWrite, bool folder);
