#include "classroom/TransferNames.h"

#include "base/StringFunctions.h"
#include "classroom/TransferConstants.h"
#include "platform/TextCodec.h"
#include "schooldata/TextHelpers.h"

#include <algorithm>
#include <cctype>

namespace {

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The extension: the text from the last ".", unless that is the first
// character (a hidden name) or there is none.
size_t ExtensionStart(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name.size() : dot;
}

// A longer "extension" is no extension worth keeping.
constexpr size_t kMaxKeptExtension = 32;

std::string CutUtf8(const std::string& text, size_t limit) {
    return text.substr(0, plat::Utf8CutPoint(text, limit));
}

}  // namespace

bool IsCompressedFile(const std::string& path) {
    static constexpr const char* kCompressed[] = {".zip", ".gz", ".gzip", ".rar", ".arj", ".jpg", ".jpeg", ".cab"};
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::any_of(std::begin(kCompressed), std::end(kCompressed),
                       [&lower](const char* ext) { return lower.find(ext) != std::string::npos; });
}

std::string CleanOwnerPart(const std::string& part) {
    std::string cleaned = part;
    for (char& c : cleaned)
        if (c == '(' || c == ',' || c == ')') c = '_';
    return cleaned;
}

std::string MakeOwnerTag(const std::string& owner) {
    std::string text = owner;
    RemoveQuotes(text);
    // The owner's names are the student's own report: a "/" or "\" in them
    // must not make the tag a path.
    return SafeFileName("_(" + text + ")");
}

std::string MakeCollectTargetName(const std::string& fileName, const std::string& owner, size_t limit) {
    const std::string tag = MakeOwnerTag(owner);
    // Only the trailing extension: "a.txtb.txt" keeps its inner ".txt".
    const size_t dot = fileName.rfind('.');
    const std::string base = dot == std::string::npos ? fileName : fileName.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : fileName.substr(dot);
    const std::string whole = base + tag + extension;
    if (whole.size() <= limit) return whole;
    // The tag names the owner, which a return needs: the file's own name
    // gives way first.
    if (tag.size() + extension.size() < limit)
        return CutUtf8(base, limit - tag.size() - extension.size()) + tag + extension;
    // Then an extension that long. The tag is never cut to make room for the
    // student's own text: the rest would be a name he chose outright, such
    // as another student's from the last collect, which his file would replace.
    if (tag.size() < limit) return CutUtf8(base, limit - tag.size()) + tag;
    // Only a name of his own that long cuts the tag; nothing may come before it.
    return FitFileName(tag + extension, limit);
}

std::string FitFileName(const std::string& name, size_t limit) {
    if (name.size() <= limit) return name;
    const size_t dot = ExtensionStart(name);
    const std::string extension = name.substr(dot);
    if (extension.size() > kMaxKeptExtension || extension.size() >= limit) return CutUtf8(name, limit);
    return CutUtf8(name.substr(0, dot), limit - extension.size()) + extension;
}

std::string NumberedFileName(const std::string& name, int n, size_t limit) {
    const size_t dot = ExtensionStart(name);
    std::string extension = name.substr(dot);
    std::string number = "(";
    number += std::to_string(n);
    number += ")";
    if (extension.size() > kMaxKeptExtension || extension.size() + number.size() >= limit) extension.clear();
    const std::string stem = name.substr(0, name.size() - extension.size());
    const size_t room = limit > number.size() + extension.size() ? limit - number.size() - extension.size() : 0;
    return CutUtf8(stem, room) + number + extension;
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

std::string WireFileName(const std::string& wirePath) { return wirePath.substr(WireFolder(wirePath).size()); }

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
