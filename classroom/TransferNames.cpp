#include "classroom/TransferNames.h"

#include "base/StringFunctions.h"
#include "classroom/TransferConstants.h"
#include "schooldata/TextHelpers.h"

#include <algorithm>
#include <cctype>

namespace {

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

bool IsCompressedFile(const std::string& path) {
    static constexpr const char* kCompressed[] = {".zip", ".gz", ".gzip", ".rar", ".arj", ".jpg", ".jpeg", ".cab"};
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::any_of(std::begin(kCompressed), std::end(kCompressed),
                       [&lower](const char* ext) { return lower.find(ext) != std::string::npos; });
}

std::string MakeOwnerTag(const std::string& owner) {
    std::string text = owner;
    RemoveQuotes(text);
    // The owner's names are the student's own report: a "/" or "\" in them
    // must not make the tag a path.
    return SafeFileName("_(" + text + ")");
}

std::string MakeCollectTargetName(const std::string& fileName, const std::string& owner) {
    const std::string tag = MakeOwnerTag(owner);
    // Only the trailing extension: "a.txtb.txt" keeps its inner ".txt".
    const size_t dot = fileName.rfind('.');
    if (dot == std::string::npos) return fileName + tag;
    return fileName.substr(0, dot) + tag + fileName.substr(dot);
}

std::string GetReturnFileName(const std::string& owner, const std::string& path) {
    if (owner.empty() || path.empty()) return {};
    const std::string tag = MakeOwnerTag(owner);
    const std::string upperTag = StrToUpper(tag);
    const std::string upperPath = StrToUpper(path);
    const size_t at = upperPath.find(upperTag);
    // Upper-casing keeps the length of these letters, so the place found in
    // the upper-cased text is the place in path; anything else is no match.
    if (at == std::string::npos || upperPath.size() != path.size() || upperTag.size() != tag.size()) return {};
    std::string rest = path;
    rest.erase(at, tag.size());
    return LocalFileName(rest);
}

std::string StudentFileName(const std::string& wireName) {
    const size_t cut = wireName.find_last_of("\\/");
    const std::string last = Trim(cut == std::string::npos ? wireName : wireName.substr(cut + 1));
    if (last.empty() || last == "." || last == "..") return {};
    return SafeFileName(last);
}

std::string WireFolder(const std::string& wirePath) {
    const size_t cut = wirePath.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : wirePath.substr(0, cut + 1);
}

std::string LocalFileName(const std::string& path) {
    const size_t cut = path.rfind('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool IsFileLine(const std::string& line) { return StartsWith(line, kFileLinePrefix); }

bool IsFolderLine(const std::string& line) { return StartsWith(line, kFolderLinePrefix); }

std::string StripListPrefix(const std::string& line) {
    if (IsFileLine(line)) return Trim(line.substr(std::char_traits<char>::length(kFileLinePrefix)));
    if (IsFolderLine(line)) return Trim(line.substr(std::char_traits<char>::length(kFolderLinePrefix)));
    return Trim(line);
}
