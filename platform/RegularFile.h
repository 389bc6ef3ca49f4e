#pragma once
// Opening a file that the program only reads. Read-only, so that a file on a
// read-only share or owned by someone else still opens; close-on-exec, so no
// started program inherits it; non-blocking while opening, so a FIFO or a
// device in place of the file cannot hang the caller.

#include <cstdio>
#include <string>

namespace plat {

// A buffered stream over path when it is a regular file, else null with
// errno set (EINVAL when the path names something other than a regular file).
FILE* OpenRegularFileForReading(const std::string& path);

}  // namespace plat
