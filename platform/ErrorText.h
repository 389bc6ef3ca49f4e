#pragma once
#include <string>

namespace plat {

// The system's text for an errno value ("No such file or directory"); a
// number the system does not know gives its generic "Unknown error" text.
std::string ErrorText(int errorNumber);

}  // namespace plat
