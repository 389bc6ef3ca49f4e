// GetNamedFolder: the Windows special-folder keywords mapped to Linux places.
#include "base/Paths.h"

#include "platform/FileSystem.h"
#include "platform/SpecialFolders.h"

#include <optional>
#include <string_view>

namespace {

using plat::SpecialFolder;

struct NamedFolder {
    std::string_view key;
    // No value: the keyword names a Windows place without a Linux meaning
    // (system folders, virtual shell folders, per-user shell state); it is
    // known, so the look-up succeeds, with an empty path.
    std::optional<SpecialFolder> place;
};

// Searched first: the keywords of the folder functions.
constexpr NamedFolder kFunctionFolders[] = {
    {"WINDOWSDIR", std::nullopt},
    {"WINDIR", std::nullopt},
    {"SYSTEMDIR", std::nullopt},
    {"SYSDIR", std::nullopt},
    {"SYSTEMWINDOWSDIR", std::nullopt},
    {"SYSTEMWOW64DIR", std::nullopt},
    {"CURRENTDIR", SpecialFolder::Current},
    {"TEMPDIR", SpecialFolder::Temp},
    {"TMPDIR", SpecialFolder::Temp},
};

// Searched second: the shell's special folders, in the order of their table.
constexpr NamedFolder kShellFolders[] = {
    {"PROGRAMFILES", std::nullopt},
    {"FONTS", SpecialFolder::SystemFonts},
    {"RESOURCES", std::nullopt},
    {"COMMON_APPDATA", SpecialFolder::CommonAppData},
    {"COMMON_ALTSTARTUP", std::nullopt},
    {"COMMON_ADMINTOOLS", std::nullopt},
    {"COMMON_DOCUMENTS", std::nullopt},
    {"COMMON_DESKTOPDIRECTORY", std::nullopt},
    {"COMMON_FAVORITES", std::nullopt},
    {"COMMON_MUSIC", std::nullopt},
    {"COMMON_OEM_LINKS", std::nullopt},
    {"COMMON_PROGRAMFILES", std::nullopt},
    {"COMMON_PROGRAMS", SpecialFolder::SystemApplications},
    {"COMMON_PICTURES", std::nullopt},
    {"COMMON_STARTMENU", SpecialFolder::SystemApplications},
    {"COMMON_STARTUP", SpecialFolder::SystemAutostart},
    {"COMMON_TEMPLATES", std::nullopt},
    {"COMMON_VIDEO", std::nullopt},
    {"ADMINTOOLS", std::nullopt},
    {"APPDATA", SpecialFolder::ConfigHome},
    {"ALTSTARTUP", std::nullopt},
    {"CDBURN_AREA", std::nullopt},
    {"COOKIES", std::nullopt},
    {"CONNECTIONS", std::nullopt},
    {"CONTROLS", std::nullopt},
    {"DESKTOP", SpecialFolder::Desktop},
    {"DESKTOPDIRECTORY", SpecialFolder::Desktop},
    {"DRIVES", std::nullopt},
    {"FAVORITES", std::nullopt},
    {"HISTORY", std::nullopt},
    {"INTERNET", std::nullopt},
    {"INTERNET_CACHE", SpecialFolder::CacheHome},
    {"LOCAL_APPDATA", SpecialFolder::DataHome},
    {"LOCALIZED_RESOURCES", std::nullopt},
    {"MYDOCUMENTS", SpecialFolder::Documents},
    {"MYPICTURES", SpecialFolder::Pictures},
    {"MYMUSIC", SpecialFolder::Music},
    {"MYVIDEO", SpecialFolder::Videos},
    {"NETHOOD", std::nullopt},
    {"NETWORK", std::nullopt},
    {"PROFILE", SpecialFolder::Home},
    {"PROGRAMS", SpecialFolder::UserApplications},
    {"PRINTERS", std::nullopt},
    {"PERSONAL", SpecialFolder::Documents},
    {"PRINTHOOD", std::nullopt},
    {"RECENT", std::nullopt},
    {"RECYCLE_BIN", std::nullopt},
    {"STARTUP", SpecialFolder::UserAutostart},
    {"SENDTO", std::nullopt},
    {"STARTMENU", SpecialFolder::UserApplications},
    {"TEMPLATES", SpecialFolder::Templates},
};

std::string AsciiUpper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

template <size_t N>
const NamedFolder* Find(const NamedFolder (&table)[N], const std::string& key) {
    for (const NamedFolder& row : table) {
        if (row.key == key) return &row;
    }
    return nullptr;
}

std::string Resolve(const NamedFolder& row, bool create) {
    if (!row.place) return "";
    std::string path = plat::SpecialFolderPath(*row.place);
    if (path.empty()) return "";
    if (create && !plat::MakeDirectories(path)) return "";
    return path;
}

}  // namespace

bool GetNamedFolder(std::string& out, const std::string& keyword, bool create) {
    out.clear();
    if (keyword.empty()) return false;
    // The keys are ASCII; the umlaut folding of StrToUpper cannot make a match.
    const std::string key = AsciiUpper(keyword);
    if (const NamedFolder* row = Find(kFunctionFolders, key)) {
        out = Resolve(*row, create);
        if (row->place == SpecialFolder::Temp) {
            // The temporary folder ends in a separator. When none is known
            // the current folder serves, so that a caller that puts a file
            // name after it still gets a path it can write to.
            if (out.empty()) out = plat::SpecialFolderPath(SpecialFolder::Current);
            if (!out.empty()) out = AddBackslash(out);
        }
        return true;
    }
    if (const NamedFolder* row = Find(kShellFolders, key)) {
        out = Resolve(*row, create);
        return true;
    }
    return false;
}
