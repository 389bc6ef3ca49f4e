#pragma once
// Deletions put off until the next start, the Linux stand-in for deleting a
// file "at the next restart". Windows keeps such requests in the system and
// runs them at boot, because a file in use cannot be deleted there. Linux can
// delete a file in use, and has no per-user hook at boot, so a request is kept
// in a list of this user ($XDG_DATA_HOME/orv/delete-at-restart, entries
// separated by NUL, which no path can hold) and carried out when a program of
// the system calls RunScheduledDeletions at its next start.
//
// Requests store the canonical path (links in the folder part resolved when
// the request is made). Carrying one out walks that path folder by folder
// without following any link, so a folder replaced by a link in the meantime
// (shared folders are writable by others) cannot redirect the deletion.

#include <string>
#include <utility>
#include <vector>

namespace plat {

// The list file of the current user, "" when no data folder is known.
std::string DeferredDeletionListPath();

// Adds path to the list (once). False, errno set, when its folder does not
// exist, the name is "." or "..", or the list cannot be written.
bool ScheduleDeletion(const std::string& path);

// The requests waiting, in the order they were made.
std::vector<std::string> ScheduledDeletions();

struct ScheduledDeletionReport {
    int removed = 0;                                   // entries deleted now
    std::vector<std::pair<std::string, int>> failed;   // path and errno
};

// Carries out every request once and empties the list; a request whose file
// is already gone counts as done. Failures are reported, not kept: a request
// that cannot be carried out now would fail at every start.
ScheduledDeletionReport RunScheduledDeletions();

// Removes the file, link or empty folder that an absolute path names, opening
// every folder on the way without following a link. False with errno (ELOOP
// or ENOTDIR for a link on the way, EINVAL for a relative path or a "." or
// ".." component).
bool RemoveWithoutFollowing(const std::string& absolutePath);

}  // namespace plat
