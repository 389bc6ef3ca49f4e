#pragma once
// Replacing a file so that a crash, a full disk or a pulled USB stick never
// leaves it missing or half written: the bytes go to a temporary file in the
// same folder, are flushed to the disk, and the temporary file is then renamed
// over the old one. Until the rename the old file is untouched.

#include <string>
#include <string_view>

// Writes bytes to path. A symbolic link is followed, so the link stays and its
// target is replaced; an existing file keeps its permission bits. False on any
// error (error then says why); the temporary file is removed again.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error = nullptr);

// Keeps a copy of a file that failed to load as "<path>.bad", replacing an
// older copy, so that the damaged data survives whatever later overwrites the
// file. Returns the copy's path, or "" on failure.
std::string KeepDamagedFile(const std::string& path);
