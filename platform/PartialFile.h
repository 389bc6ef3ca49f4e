#pragma once
// A file that is being received: it grows under a hidden name of its own
// (".orvpart-XXXXXX") in the folder of the file it will become, and takes that
// name only when it is complete, so a broken transfer never leaves a half file
// under the real name. Being in the same folder keeps the final rename on one
// file system. An object that is destroyed, discarded or restarted before it
// is committed removes what it wrote.
//
// One owner at a time (movable, not copyable). Every descriptor is
// close-on-exec.

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

class PartialFile {
public:
    PartialFile() = default;
    ~PartialFile();
    PartialFile(PartialFile&& other) noexcept;
    PartialFile& operator=(PartialFile&& other) noexcept;
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    // A new, empty hidden file in folder (made with its parents when
    // missing), with the usual mode of a new file (0644), not the private
    // one of a temporary file. A file this object held before
    // is removed first. False with errno on failure.
    bool Create(const std::string& folder);
    // Empties the file again, for a transfer that starts over.
    bool Restart();
    // count bytes at offset; true when all were written.
    bool WriteAt(const void* bytes, size_t count, int64_t offset);
    // The bytes an unprivileged writer may still put on the file's file
    // system, and that file system's size. False with errno when none is
    // held or the file system cannot tell.
    bool FileSystemSpace(int64_t& available, int64_t& total) const;

    // Gives the file the name target, replacing a file of that name (a
    // folder there is refused). Afterwards the object holds nothing; on
    // failure it keeps the file.
    bool Commit(const std::string& target);
    // The same, but never replaces anything: EEXIST when target exists.
    bool CommitNew(const std::string& target);
    // Removes the file now.
    void Discard();

    bool IsActive() const { return !m_path.empty(); }
    // The hidden name, "" when none.
    const std::string& Path() const { return m_path; }

private:
    void CloseFile();

    std::string m_path;
    int m_fd = -1;
};

// The hidden names PartialFile gives; a folder listing may leave them out.
bool IsPartialFileName(const std::string& name);

// The longest file name, in bytes, that the file system of folder takes
// (255 when it cannot tell).
size_t FileNameLimit(const std::string& folder);

}  // namespace plat
