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
#include <string>

namespace plat {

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
    // have the size and modification time it had when it was opened.
    bool StillAt(const std::string& path) const;

private:
    int m_fd = -1;
    FileStatus m_opened;
};

}  // namespace plat
