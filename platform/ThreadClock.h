#pragma once

#include <chrono>

namespace plat {

// The processor time the calling thread has used so far: the work it did,
// without the time it waited for the processor or for anything else.
std::chrono::nanoseconds ThreadCpuTime();

}  // namespace plat
