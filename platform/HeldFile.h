#pragma once
// A regular file held open for reading, with what it was when it was opened,
// for work that ends by deleting the file: what is read is the file that was
// opened, and the deletion may follow only while its path still names that
// same file, unchanged. A file renamed over the path meanwhile, or one
// written to, is another file and stays.
//
// Close-on-exec; a link in the path's last component is refused.

#include "platform/FileHandle.h"

#include <cstdint>
#include <functional>
#include <string>

namespace plat {

// What RemoveIfSameFile did.
enum class SameFileRemoval {
    Removed,     // path named the file, unchanged; it is gone
    Missing,     // nothing had the name
    Replaced,    // path named another file, or the file changed; that stays
    NotRemoved,  // path named the file, but it could not be deleted (error)
};

struct SameFileRemovalResult {
    SameFileRemoval outcome = SameFileRemoval::NotRemoved;
    // The file that stays (the other one for Replaced, the file itself for
    // NotRemoved) has this name in path's folder when it could not be given
    // back the name path; "" when it has its name.
    std::string keptAs;
    int error = 0;  // errno for NotRemoved
};

// Deletes what path names only when it is the file that expected describes
// (device, inode, size and modification time), the check and the deletion
// in one step: a newer file that another program renames over path at any
// moment is never deleted. What path names is first renamed, never replacing
// anything, to a name of its own in the same folder, path's name followed by
// kAsideMarker and six letters (the name cut at its end where the folder's
// name limit asks), which nothing else uses; there it is compared and then
// deleted, or given back its name, again never replacing anything. Should a
// still newer file have taken path meanwhile, the one set aside stays under
// its own name (keptAs): it begins with the name it had, so that the teacher
// and a later run can tell what it is, and the caller logs it. A link is
// never the file.
SameFileRemovalResult RemoveIfSameFile(const std::string& path, const FileStatus& expected);

inline constexpr const char* kAsideMarker = ".orvaside-";

// Runs after a file was set aside and before it is compared, so that a test
// can put a newer file in its place at that moment; empty: none. Tests only.
void SetAsideHookForTesting(std::function<void()> hook);

class HeldFile {
public:
    HeldFile() = default;
    ~HeldFile();
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    // False with errno when path is no regular file or cannot be opened.
    bool Open(const std::string& path);

    int Fd() const { return m_fd; }
    // The size it had when it was opened.
    int64_t Size() const { return m_opened.size; }

    // True while path names this file (device and inode) and both still
    // have the size and modification time it had when it was opened. Only a
    // look: a deletion goes through RemoveAt, which checks in the same step.
    bool StillAt(const std::string& path) const;
    // RemoveIfSameFile of path and this file as it was opened; NotRemoved
    // (EBADF) when none is open.
    SameFileRemovalResult RemoveAt(const std::string& path) const;

private:
    int m_fd = -1;
    FileStatus m_opened;
};

}  // namespace plat
