#pragma once
// Text that a peer chose, made safe for a log line: no control characters
// (a CR or LF would forge a record of its own) and a bounded length (a name
// can be kilobytes long).

#include "classroom/ServerConstants.h"

#include <string>
#include <string_view>

std::string CleanNetText(std::string_view text, size_t maxLength = kLogPeerTextMax);
