// Feeds arbitrary bytes as a student's collect listing through the line
// splitter and the line parser. Checks: no line holds a line end, the lines
// never hold more bytes than the text, every parsed field is trimmed, holds
// no "|" where none can be, and no size is negative.

#include "classroom/ListFileParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

// The blanks that the parser trims.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool Trimmed(const std::string& text) { return text.empty() || (!IsBlank(text.front()) && !IsBlank(text.back())); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t total = 0;
    for (const std::string& line : SplitLines(text)) {
        Check(line.find_first_of("\r\n") == std::string::npos);
        total += line.size();
        ListLine entry;
        const bool ok = ParseListLine(line, entry);
        Check(ok == (line.find('|') != std::string::npos));
        if (!ok)
            continue;
        Check(entry.type.find('|') == std::string::npos);
        Check(entry.name.find('|') == std::string::npos);
        Check(entry.size >= 0);
        Check(entry.type.size() + entry.name.size() <= line.size());
        Check(Trimmed(entry.type) && Trimmed(entry.name));
    }
    Check(total <= text.size());
    return 0;
}
