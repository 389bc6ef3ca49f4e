/*
 * Turns zip entry names into checked lists of path parts and converts between slash styles. It
 * also handles the files that extraction creates: finding an unused name, making parent folders
 * and setting the modification time.
 */
#include "base/ZipPaths.h"

#include "base/FileFunctions.h"
#include "platform/FileHandle.h"
#include "platform/FileSystem.h"

#include <algorithm>

namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::string SafeZipNameComponent(const std::string& component) {
    std::string out = component;
    for (char& c : out) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Control characters, DEL and the characters Windows forbids in names become '_':
        // "a:b?.txt" becomes "a_b_.txt".
        if (u < 0x20 || u == 0x7F || std::string_view("\"*/:<>?\\|").find(c) != std::string_view::npos) c = '_';
    }
    return out;
}

bool SplitZipEntryName(const std::string& name, std::vector<std::string>& parts, bool& folder) {
    parts.clear();
    folder = false;
    const std::string text = ToForwardSlashes(name);
    // Absolute names, drive-letter names and names with zero bytes are refused before splitting.
    if (text.empty() || text.front() == '/') return false;
    if (text.size() >= 2 && IsAsciiLetter(text[0]) && text[1] == ':') return false;
    if (text.find('\0') != std::string::npos) return false;
    folder = text.back() == '/';
    size_t start = 0;
    // start may reach text.size(), so the last part is read; a trailing slash leaves an empty part
    // that is skipped. Example: "a//./b\c/" gives a, b and c, with folder true.
    while (start <= text.size()) {
        size_t slash = text.find('/', start);
        if (slash == std::string::npos) slash = text.size();
        const std::string part = text.substr(start, slash - start);
        start = slash + 1;
        if (part.empty() || part == ".") continue;
        // One ".." anywhere rejects the whole name, so no entry can climb above the folder it is
        // placed in.
        if (part == "..") return false;
        parts.push_back(SafeZipNameComponent(part));
    }
    // A name made only of slashes and dots, such as "./", has no parts and is refused.
    return !parts.empty();
}

std::string AddTrailingSlash(const std::string& text) {
    if (!text.empty() && (text.back() == '/' || text.back() == '\\')) return text;
    return text + "/";
}

std::string ExtractFolderPart(const std::string& text) {
    const size_t slash = text.find_last_of("/\\");
    // The folder keeps its trailing slash: "a/b/c.txt" gives "a/b/". A slash only at index 0
    // counts as none.
    if (slash == std::string::npos || slash == 0) return std::string();
    return text.substr(0, slash + 1);
}

std::string ExtractNamePart(const std::string& text) {
    const size_t slash = text.find_last_of("/\\");
    // Same rule as ExtractFolderPart, so "/x" comes back whole and "a/b/c.txt" gives "c.txt".
    if (slash == std::string::npos || slash == 0) return text;
    return text.substr(slash + 1);
}

std::string ToForwardSlashes(std::string text) {
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

std::string ToBackslashes(std::string text) {
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

std::string MakeUniqueFileName(const std::string& path) {
    if (plat::EntryKind(path) == plat::FileKind::Missing) return path;
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    // Only a dot after the name's first character splits off an extension, so ".profile" becomes
    // ".profile(1)" and "dir/report.txt" becomes "dir/report(1).txt"; only '/' separates folders
    // here.
    const bool split = dot != std::string::npos && dot > nameStart;
    const std::string stem = split ? path.substr(0, dot) : path;
    const std::string extension = split ? path.substr(dot) : std::string();
    // An empty string comes back when numbers 1 to 99999 are all taken.
    for (int n = 1; n < 100000; ++n) {
        std::string candidate = stem + "(" + std::to_string(n) + ")" + extension;
        if (plat::EntryKind(candidate) == plat::FileKind::Missing) return candidate;
    }
    return std::string();
}

bool CreateFoldersForFile(const std::string& path) { return EnsureFileDirectory(ToForwardSlashes(path)); }

bool SetFileTimesByName(const std::string& path, const plat::FileTime*, const plat::FileTime*,
                        const plat::FileTime* lastWrite, bool) {
    // Only the last-write time is applied; the other times and the last flag are ignored, and a
    // null lastWrite returns true without any change.
    if (!lastWrite) return true;
    int64_t seconds = 0;
    long nanoseconds = 0;
    plat::UnixFromFileTime(*lastWrite, seconds, nanoseconds);
    return plat::SetPathModificationTime(path, seconds, nanoseconds);
}
