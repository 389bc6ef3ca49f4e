#pragma once
// The first block of a distributed or returned file, as a transfer list's
// Start sends it (FileList.h). The chain then runs in the handlers of
// FileTransferHandlers.h, driven by the student's answers.

#include <cstdint>
#include <string>

// WriteFile with from = source, to = target, pos 0, the file's size and the
// first at most 1024 bytes of it (no body when there are none or the file
// cannot be read). sent, when given, receives the number of bytes in it.
std::string BuildFirstWriteFileCmd(const std::string& source, const std::string& target, int64_t* sent = nullptr);
