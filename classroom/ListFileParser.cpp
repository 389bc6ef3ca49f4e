/*
 * Cuts a student's listing into lines and parses each line into type, name and size. No line is
 * rejected for its content except one that has no "|".
 */
#include "classroom/ListFileParser.h"

#include "base/StringFunctions.h"

#include <charconv>

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
        // CR LF counts as one end: "a\r\nb" gives "a","b", but "a\r\rb" gives "a","","b".
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    return lines;
}

bool ParseListLine(const std::string& line, ListLine& out) {
    const size_t first = line.find('|');
    if (first == std::string::npos) return false;
    const size_t second = line.find('|', first + 1);
    out.type = Trim(line.substr(0, first));
    // The name runs to the second bar or the line's end. Further bars fall into the size field.
    out.name = Trim(line.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1));
    out.size = 0;
    if (second != std::string::npos) {
        const std::string number = Trim(line.substr(second + 1));
        int64_t size = 0;
        // from_chars stops at the first non-digit without error, so "f|x|1|2" gives size 1.
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), size);
        (void)end;
        // A negative size would count against the transfer's total.
        if (error == std::errc() && size > 0) out.size = size;
    }
    return true;
}
