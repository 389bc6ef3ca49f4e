#pragma once
// The listing that a student returns for a collection: one line per entry,
// "type|name|size", lines ended by CR, LF or CR LF. Everything in it comes
// from the student and is checked again before it touches the disk.

#include <cstdint>
#include <string>
#include <vector>

// The lines of text without their ends; no empty last line for a final end.
std::vector<std::string> SplitLines(const std::string& text);

struct ListLine {
    std::string type;  // trimmed
    std::string name;  // trimmed, as the student wrote it
    int64_t size = 0;  // 0 when missing, not a number or negative (unknown)
};

// False for a line without "|"; a missing third field leaves size 0.
bool ParseListLine(const std::string& line, ListLine& out);
