#pragma once

#include <string>

namespace plat {

// Names the calling thread for debuggers and ps; the kernel keeps at most
// 15 bytes, so a longer name is cut. An empty name changes nothing.
void SetCurrentThreadName(const std::string& name);

}  // namespace plat
