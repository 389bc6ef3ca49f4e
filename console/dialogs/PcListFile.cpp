/*
 * Converts between list-file bytes and name vectors, reads and writes whole list files with a
 * logged warning on failure, and matches list names against the chooser's entries
 * case-insensitively.
 */
#include "console/dialogs/PcListFile.h"

#include "base/FileFunctions.h"
#include "base/Logger.h"
#include "base/NetText.h"
#include "base/StringFunctions.h"
#include "platform/TextCodec.h"

#include <unordered_set>

std::vector<std::string> ParsePcList(std::string_view bytes) {
    const std::string text = plat::DecodeTextFile(bytes);
    std::vector<std::string> names;
    size_t start = 0;
    // The `<=` lets a last line without a line end be read as well. Splitting at each CR and each
    // LF turns "A\r\nB" into "A", "", "B", and the empty piece is dropped.
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        std::string name = CleanStoredText(std::string_view(text).substr(start, end - start), std::string::npos);
        if (!name.empty()) names.push_back(std::move(name));
        start = end + 1;
    }
    return names;
}

std::string FormatPcList(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += name;
        text += "\r\n";
    }
    return text;
}

bool ReadPcListFile(const std::string& path, std::vector<std::string>& names) {
    std::string bytes;
    // Existence is checked first, and the read is capped at kPcListMaxBytes.
    if (!IsExistingFile(path) || !ReadWholeFile(path, bytes, kPcListMaxBytes)) {
        LogWarning("PC list '%s' could not be read", path.c_str());
        return false;
    }
    names = ParsePcList(bytes);
    return true;
}

bool WritePcListFile(const std::string& path, const std::vector<std::string>& names) {
    if (WriteWholeFile(path, FormatPcList(names))) return true;
    LogWarning("PC list '%s' could not be saved", path.c_str());
    return false;
}

std::vector<bool> MatchPcList(const std::vector<std::string>& entries, const std::vector<std::string>& names) {
    std::unordered_set<std::string> wanted;
    // Upper-cased names go into a set, so duplicates collapse. The ticks then have the entries'
    // length and order.
    for (const std::string& name : names) wanted.insert(StrToUpper(name));
    std::vector<bool> ticks;
    ticks.reserve(entries.size());
    for (const std::string& entry : entries) ticks.push_back(wanted.count(StrToUpper(entry)) != 0);
    return ticks;
}
