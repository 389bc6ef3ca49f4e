#include "platform/ErrorText.h"

#include <cstring>

namespace plat {
namespace {

// strerror_r comes in two forms depending on the feature macros: the GNU one
// returns the text (maybe a static string), the XSI one fills the buffer.
[[maybe_unused]] const char* StrerrorResult(const char* text, const char*) { return text; }
[[maybe_unused]] const char* StrerrorResult(int rc, const char* buffer) { return rc == 0 ? buffer : ""; }

}  // namespace

std::string ErrorText(int errorNumber) {
    char buffer[4096] = "";
    const char* text = StrerrorResult(strerror_r(errorNumber, buffer, sizeof buffer), buffer);
    return text != nullptr ? text : "";
}

}  // namespace plat
