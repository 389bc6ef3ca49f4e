#pragma once
// Deleting files that may refuse to go, with a fallback for later.
//
// On Windows a file in use cannot be deleted, so these functions clear its
// attributes, delete it, and otherwise ask the system to delete it at the next
// reboot. On Linux a file in use can be deleted and its mode does not matter
// (only the folder's permissions do), so nothing is cleared; what can still
// fail is a folder we may not change, a read-only file system or an immutable
// file. For those, "at the next restart" means: at the next start of a program
// of this system run by the same user, which calls RunDeletionsAtRestart (see
// platform/DeferredDeletion.h for the list and how it is carried out safely).
//
// Only files (and links, which are removed themselves) are deleted here;
// a folder is refused with EISDIR. Every function reports success only when
// its work is done; errno tells why otherwise.

#include "base/FileFunctions.h"

#include <string>

// Deletes the file; when that fails for a reason other than its absence,
// schedules the deletion for the next start. True when the file is gone now
// (also when there was none); false when it is still there.
bool DeleteFileOrDefer(const std::string& path);

// Only schedules the deletion for the next start; true when it is scheduled.
bool DeleteAtRestart(const std::string& path);

// Renames existingName to newName, replacing a file of that name in one step
// (a reader sees the old or the new file, never none). False (EXDEV) across
// file systems: a copy there would not be one step, and a reader could meet a
// half-written file under newName.
bool MoveFileReplace(const std::string& newName, const std::string& existingName);

// Deletes the file; when that fails, frees the backup name "<path>.1.orvold"
// with RotateBackups, renames the file to it and schedules that name for
// deletion at the next start. True when nothing has the file's name any more.
bool DeleteWithBackup(const std::string& path);

// The backup names are "<path>.<n>.orvold", n from 1 to 1000. Frees slot n:
// every backup is only waiting to be deleted, so the lowest slot from n on
// that is free or can be freed by deleting its backup is found, and the
// backups below it, down to n, each move up one slot and are scheduled for
// deletion at the next start. False when n is outside 1..1000, all slots from
// n on are taken and cannot be freed, or a move fails.
bool RotateBackups(const std::string& path, unsigned n);
std::string BackupName(const std::string& path, unsigned n);

// DeleteWithBackup when keepBackup, else DeleteFileOrDefer.
bool DeletePath(const std::string& path, bool keepBackup);

// Carries out the deletions scheduled for this start, logging those that
// fail; the number of entries deleted.
int RunDeletionsAtRestart();

// A callback for ForEachFile and ForEachFileRecursive that deletes each file
// found with DeletePath(.., keepBackup), giving 1 for every file gone from its
// name, so the walk's result is the number of files deleted.
FileCallback DeleteFoundFiles(bool keepBackup);
