#include "base/Paths.h"

#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/OsRelease.h"
#include "platform/ProgramPath.h"
#include "platform/SpecialFolders.h"

#include <cstdlib>
#include <string_view>

namespace {

// Bounds the re-expansion of inserted values, so that a variable whose value
// refers to itself cannot loop for ever.
constexpr int kExpansionBudget = 99;

// Compared against the upper-cased name, so any spelling of it takes the 32-bit program folder
// route.
constexpr std::string_view kProgramFiles32 = "PROGRAMFILES32";

std::string AsciiUpper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

size_t LastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

// A relative or empty TMPDIR is ignored and "/tmp" is used.
std::string TemporaryBase() {
    const char* tmp = std::getenv("TMPDIR");
    return (tmp != nullptr && tmp[0] == '/') ? tmp : "/tmp";
}

// Windows names that configured paths use and Linux does not set.
bool WindowsNameStandIn(const std::string& upperName, std::string& value) {
    using plat::SpecialFolder;
    using plat::SpecialFolderPath;
    // Fills value and returns true only for a listed name; for HOMEDRIVE the value is empty, so
    // "%HOMEDRIVE%%HOMEPATH%" becomes just the home folder.
    if (upperName == "USERPROFILE" || upperName == "HOMEPATH") value = plat::HomeDirectory();
    else if (upperName == "HOMEDRIVE") value.clear();
    else if (upperName == "TEMP" || upperName == "TMP") value = TemporaryBase();
    else if (upperName == "APPDATA") value = SpecialFolderPath(SpecialFolder::ConfigHome);
    else if (upperName == "LOCALAPPDATA") value = SpecialFolderPath(SpecialFolder::DataHome);
    else if (upperName == "PROGRAMDATA" || upperName == "ALLUSERSPROFILE") value = SpecialFolderPath(SpecialFolder::CommonAppData);
    else if (upperName == "COMPUTERNAME") value = plat::ShortHostName();
    else if (upperName == "USERNAME") value = plat::LoginName();
    else return false;
    return true;
}

}  // namespace

std::string GetPathVariable(const std::string& name, const std::string& defaultValue) {
    if (name.empty()) return defaultValue;
    const std::string upper = AsciiUpper(name);
    if (upper == kProgramFiles32) {
        // The 32-bit program folder on 64-bit and 32-bit Windows alike.
        if (auto value = plat::GetEnvironment("ProgramFiles(x86)"); value && !value->empty()) return *value;
        // Reached when ProgramFiles(x86) is unset or empty.
        return plat::GetEnvironment("ProgramFiles").value_or(defaultValue);
    }
    if (auto value = plat::GetEnvironment(name)) return *value;
    std::string standIn;
    if (WindowsNameStandIn(upper, standIn)) return standIn;
    return defaultValue;
}

std::string ExpandPath(const std::string& text) {
    std::string result = text;
    // Only replacements spend the budget; once it reaches 0 the rest of the text is left as it
    // stands.
    int budget = kExpansionBudget;
    size_t position = 0;
    for (;;) {
        size_t open = result.find('%', position);
        if (open == std::string::npos) break;
        size_t close = result.find('%', open + 1);
        if (close == std::string::npos) break;
        // Example "a%%b%X%": the "%%" at 1 and 2 is skipped, the scan resumes at 3, and "%X%" at 4
        // to 6 is replaced.
        if (close == open + 1) {
            // "%%" stays, and costs nothing.
            position = close + 1;
            continue;
        }
        if (budget == 0) break;
        --budget;
        // An unknown name yields "", so the whole reference, its percent signs included,
        // disappears.
        const std::string value = GetPathVariable(result.substr(open + 1, close - open - 1), "");
        result.replace(open, close - open + 1, value);
        // Continue at the inserted value, so references inside it expand too.
        position = open;
    }
    return result;
}

std::string NormalizePath(const std::string& text) {
    std::string result = ExpandPath(text);
    for (char& c : result) {
        if (c == '/') c = '\\';
    }
    return result;
}

std::string NativePath(const std::string& path) {
    std::string result = path;
    for (char& c : result) {
        if (c == '\\') c = '/';
    }
    return result;
}

// Examples: "a\b\\" gives "a/b", "//" gives "/", and "" stays "".
std::string TrimTrailingSlashes(const std::string& path) {
    size_t end = path.size();
    while (end > 0 && IsSeparator(path[end - 1])) --end;
    if (end == 0 && !path.empty()) return "/";
    return NativePath(path.substr(0, end));
}

std::string AddBackslash(const std::string& path) {
    if (path.empty()) return "";
    std::string trimmed = TrimTrailingSlashes(path);
    // The root keeps its single "/" rather than becoming "//".
    return trimmed == "/" ? trimmed : trimmed + "/";
}

std::string ExtractDirectory(const std::string& path) {
    size_t slash = LastSeparator(path);
    if (slash == std::string::npos) return "";
    return NativePath(path.substr(0, slash));
}

std::string ExtractFileName(const std::string& path) {
    size_t slash = LastSeparator(path);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Examples: "x.exe" gives "x.ini"; "dir.v/name" gives "dir.v/name.ini", because the dot lies
// before the name; ".hidden" gives ".hidden.ini".
std::string ReplaceExtension(const std::string& path, const std::string& extension) {
    const size_t nameStart = LastSeparator(path) == std::string::npos ? 0 : LastSeparator(path) + 1;
    const size_t dot = path.rfind('.');
    // A dot in a folder name or at the start of a hidden name is no extension.
    if (dot == std::string::npos || dot <= nameStart) return NativePath(path) + "." + extension;
    return NativePath(path.substr(0, dot + 1)) + extension;
}

std::string ModuleFileName() { return plat::ExecutablePath(); }

std::string ModuleDirectory() {
    const std::string folder = plat::ProgramDirectoryOverride();
    // The override is returned as given, with only a trailing "/" ensured.
    if (!folder.empty()) return AddBackslash(folder);
    const std::string path = ModuleFileName();
    const size_t slash = LastSeparator(path);
    // The slash is kept, so the result already ends in "/".
    return slash == std::string::npos ? "" : NativePath(path.substr(0, slash + 1));
}

std::string ModuleIniPath() {
    const std::string path = ModuleFileName();
    return path.empty() ? "" : ReplaceExtension(path, "ini");
}

std::string ModuleLogPath() {
    const std::string path = ModuleFileName();
    return path.empty() ? "" : ReplaceExtension(path, "log");
}

// The version arguments are ignored.
bool IsWindowsVersionAtLeast(unsigned, unsigned, unsigned) { return true; }

bool IsVistaOrLater() { return IsWindowsVersionAtLeast(6, 0, 0); }

std::string GetEditionName() { return plat::SystemEditionName(); }

std::string GetLocalComputerName() { return plat::ShortHostName(); }
