#pragma once
// Free functions for files and folders. They take literal paths: no %NAME%
// expansion happens here (expand configured paths where they are read), and
// "/" is the separator. None throws; failures come back as false, 0 or -1 with
// errno telling why. Every descriptor is close-on-exec.
//
// Folder walks count regular files (also through links, unless told to skip
// them), skip FIFOs, sockets and devices, and never descend through a link, so
// a link loop ends the walk instead of looping. Deleting a tree removes links and never follows them.

#include "platform/FileSystem.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Windows-style file masks: "*" and "?", letters compared without regard to
// ASCII case, "[" literal; a trailing ".*" also matches a name without a dot
// ("*.*" matches every name).
bool MatchesFileMask(std::string_view name, std::string_view mask);

// The files matching "folder/mask". With recursive, sub-folders whose names
// match the mask are searched too (so "*.txt" enters "notes.txt/" only).
int CountFiles(const std::string& pathWithMask, bool recursive);
// The same, adding each file's full path to list unless the list already holds
// exactly that path; the number of paths added. Names are compared exactly:
// "A.txt" and "a.txt" are two files here.
int ListFiles(std::vector<std::string>& list, const std::string& pathWithMask, bool recursive);

// Whether a listing takes a link to a file as the file.
enum class TFileLinks { Follow, Skip };
// ListFiles that, with TFileLinks::Skip, lists no link: the paths of the
// links to files that the mask matches go to skipped instead (when given),
// so that what is done with the files never reaches a file elsewhere.
int ListFiles(std::vector<std::string>& list, const std::string& pathWithMask, bool recursive, TFileLinks links,
              std::vector<std::string>* skipped = nullptr);

// What ForEachFile reports of each file found.
struct FoundFile {
    std::string name;
    int64_t size = 0;      // of the file a link points to, for a link
    int64_t modified = 0;  // seconds since 1970
    bool isLink = false;
    int folderFd = -1;     // the open folder, valid during the call only; act
                           // on the file relative to it (unlinkat, openat)
};
// Called with the file's folder ("" or ending in "/") and the file; the walks
// add up what it returns. An exception from it counts 0 and the walk goes on.
using FileCallback = std::function<int64_t(const std::string& folder, const FoundFile& file)>;

// The callback for every file (regular, or a link to one) matching
// "folder/mask"; the sum of its results.
int64_t ForEachFile(const std::string& pattern, const FileCallback& callback);
// The same for the files matching mask in folder and every sub-folder. Links
// to folders are not entered, nor anything that loops.
int64_t ForEachFileRecursive(const std::string& folder, const std::string& mask, const FileCallback& callback);
// A callback giving each file's size, so the walk adds up the sizes.
int64_t AddFileSize(const std::string& folder, const FoundFile& file);

// True when the folder exists afterwards (made with its parents if missing).
bool EnsureDirectory(const std::string& folder);
// EnsureDirectory of the path's folder; true for a bare file name.
bool EnsureFileDirectory(const std::string& filePath);

// Deletes the folder's files and, with recursive, its sub-folders. Continues
// past an entry that cannot be deleted; false when anything was left.
bool ClearDirectory(const std::string& folder, bool recursive);
// Deletes the folder with everything in it. False for an empty argument or
// when something is left; true when no folder has that name. A link given as
// the folder is refused (false), never followed.
bool DeleteDirectoryTree(const std::string& folder);

// An empty file in place of whatever file had that name (its folder is made
// first). The old file is replaced in one step, so it never ends up half cut.
bool CreateEmptyFile(const std::string& filePath);

// The size of a regular file, 0 when there is none.
int64_t GetFileSize64(const std::string& filePath);

// count bytes at offset into the file, created when missing and never
// truncated; writing past the end extends it. A count of 0 or less is returned
// unchanged without touching anything. The count written, or -1.
int WriteFileAt(const std::string& filePath, const void* buffer, int count, int64_t offset);
// Up to count bytes at offset; 0 at or past the end; -1 for a missing file
// (not created) or anything that is not a regular file.
int ReadFileAt(const std::string& filePath, void* buffer, int count, int64_t offset);

// A whole file, read or replaced. The reader is the platform's one reader of
// whole files (at most maxBytes of a regular file). WriteWholeFile writes a
// temporary file in the same folder, flushes it to disk and renames it over
// the old one, so a failure leaves the old content as it was.
using plat::ReadWholeFile;
bool WriteWholeFile(const std::string& filePath, std::string_view data);

// A regular file (not a folder, FIFO or device); false for an empty path.
bool IsExistingFile(const std::string& path);
// A folder, trailing "/" ignored.
bool IsExistingDirectory(const std::string& path);
// True when the folder exists afterwards; a file of that name makes it false.
bool CreateDirectoryIfMissing(const std::string& folder);
// Makes the folder and every missing parent, also of a relative path; true for
// an empty path. A path that starts with two separators (a share path,
// "//server/share/...") is created only below the deepest existing folder
// beneath the share, never above it. Failures are logged.
bool ForceDir(const std::string& folder);
// ForceDir of the part before the path's last "/"; true when there is none.
bool ForceFileDir(const std::string& filePath);
// True when both paths name one folder: the same folder on disk when both
// exist (a link to it, or a case-insensitive stick that maps "5A" and "5a"
// to one), else the same path; false when either is empty.
bool IsSameFolder(const std::string& a, const std::string& b);
// True when path lies below base and no part of it below base is a symbolic
// link or a "." or ".." step; parts that do not exist yet are fine, they would
// be made as real folders. base itself may be a link. Folders below the
// schools folder are made, renamed and deleted only on such paths, so that a
// link planted there cannot lead the change to a folder elsewhere.
bool IsLinkFreeBelow(const std::string& path, const std::string& base);
// Makes the folder (an existing one is fine) and lets every user change it and
// everything created in it later: mode 0777 with the set-group-id bit and a
// default ACL granting everyone read, write and search, the Linux form of
// "Everyone full access, inherited". A file system without ACLs keeps the mode
// bits only, which counts as success. False (logged) for an empty path, a link
// in the folder's place, or a mode or ACL that could not be set.
bool CreateSharedDirectory(const std::string& folder);
