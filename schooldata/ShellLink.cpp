/*
 * Builds freedesktop link files (.desktop) that open a folder in the file manager, and removes
 * them again. Content assembles the text from the object's fields: Name comes from FileName
 * without ".desktop", and URL comes from FolderUrl applied to Arguments. Save writes that text
 * atomically to FileName and then makes the file executable. DeleteFile removes the file and
 * forgets the name. DesktopLinkPath and FolderUrl are free helpers that callers use to pick the
 * target path and the URL.
 */
#include "schooldata/ShellLink.h"

#include "base/Logger.h"
#include "base/Paths.h"
#include "base/StringFunctions.h"
#include "schooldata/AtomicFile.h"
#include "schooldata/TextHelpers.h"

#include <filesystem>
#include <system_error>

namespace {

// File managers only offer to open a link file they may execute.
constexpr std::filesystem::perms kLinkFileMode = std::filesystem::perms::owner_all |
                                                 std::filesystem::perms::group_read |
                                                 std::filesystem::perms::group_exec |
                                                 std::filesystem::perms::others_read |
                                                 std::filesystem::perms::others_exec;

// The size check comes first, so substr never starts before the beginning; both sides are
// upper-cased, so "A.LNK" matches ".lnk".
bool EndsWithNoCase(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           StrToUpper(text.substr(text.size() - suffix.size())) == StrToUpper(suffix);
}

// The RFC 3986 unreserved characters: ASCII letters, digits and "-._~".
bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// Every other byte, including each byte of a UTF-8 sequence, becomes "%" plus two upper-case hex
// digits: a space gives "%20", and "ü" (C3 BC) gives "%C3%BC". "/" is kept so the path separators
// survive.
std::string PercentEncodePath(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c) || c == '/') {
            out += ch;
            continue;
        }
        out += '%';
        out += kHex[c >> 4];
        out += kHex[c & 0x0F];
    }
    return out;
}

// A value of a desktop entry: one line, the backslash escaped, control
// characters dropped.
std::string EntryValue(const std::string& text) {
    std::string out;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // A backslash is doubled because desktop-entry values use it as an escape. Bytes below
        // 0x20 and DEL are dropped, so a newline cannot start a new key; bytes from 0x80 up pass
        // through, keeping UTF-8 intact.
        if (c == '\\')
            out += "\\\\";
        else if (c >= 0x20 && c != 0x7F)
            out += ch;
    }
    return out;
}

// "Mathe.DESKTOP" gives "Mathe"; any other extension stays part of the name.
std::string BaseNameWithoutExtension(const std::string& path) {
    std::string name = ExtractFileName(path);
    if (EndsWithNoCase(name, kDesktopFileExtension))
        name.resize(name.size() - std::string(kDesktopFileExtension).size());
    return name;
}

}  // namespace

// SafeFileName runs again after ".lnk" is cut, because cutting can leave an empty or all-dot name:
// ".lnk" gives "" and then "_.desktop", while "...lnk" gives ".." and then "__.desktop".
std::string DesktopLinkPath(const std::string& folder, const std::string& linkFileName) {
    if (folder.empty())
        return "";
    std::string name = SafeFileName(ExtractFileName(linkFileName));
    if (EndsWithNoCase(name, kShellLinkExtension))
        name.resize(name.size() - std::string(kShellLinkExtension).size());
    return TrimTrailingSlashes(folder) + "/" + SafeFileName(name) + kDesktopFileExtension;
}

std::string FolderUrl(const std::string& folder) {
    std::string path = NativePath(folder);
    if (path.size() > 2 && path[0] == '/' && path[1] == '/') {
        const size_t start = path.find_first_not_of('/');
        return "smb://" + PercentEncodePath(TrimTrailingSlashes(path.substr(start)));
    }
    return "file://" + PercentEncodePath(TrimTrailingSlashes(path));
}

// Assigning a default-constructed object also returns IconIndex to 0 and empties FileName.
void ShellLink::Reset() { *this = ShellLink(); }

std::string ShellLink::Content() const {
    // Name and URL are always written (URL even when Arguments is empty); Comment and Icon only
    // when they have text. Every value passes through EntryValue.
    std::string text = "[Desktop Entry]\nVersion=1.0\nType=Link\n";
    text += "Name=" + EntryValue(BaseNameWithoutExtension(FileName)) + "\n";
    if (!Description.empty())
        text += "Comment=" + EntryValue(Description) + "\n";
    text += "URL=" + EntryValue(FolderUrl(Arguments)) + "\n";
    if (!IconLocation.empty())
        text += "Icon=" + EntryValue(IconLocation) + "\n";
    return text;
}

bool ShellLink::Save() const {
    // With no target there is nothing to write; this returns false without logging.
    if (FileName.empty())
        return false;
    std::string error;
    if (!WriteFileAtomically(FileName, Content(), &error)) {
        LogError("ShellLink::Save( '%s') failed: %s\n", FileName.c_str(), error.c_str());
        return false;
    }
    // The mode is set after the content is in place, and a failure here is ignored: Save still
    // reports true.
    std::error_code ec;
    std::filesystem::permissions(FileName, kLinkFileMode, ec);
    return true;
}

void ShellLink::DeleteFile() {
    if (FileName.empty())
        return;
    std::error_code ec;
    // Removing a missing file sets no error code, so it logs nothing. FileName is cleared even
    // after a failure, so a second call does nothing.
    std::filesystem::remove(FileName, ec);
    if (ec)
        LogWarning("ShellLink::DeleteFile( '%s') failed: %s\n", FileName.c_str(), ec.message().c_str());
    FileName.clear();
}
