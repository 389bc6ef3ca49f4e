/*
 * Resolves the folders named by SpecialFolder from environment variables, the home directory and
 * user-dirs.dirs. Paths from the environment count only when absolute (EnvironmentPath); XdgBase
 * falls back to a folder under home. XdgUserDirectory reads the config file through ReadSmallFile,
 * parses each line with ParseUserDirLine, and only then tries the variable and a default under
 * home. PrivateTempDirectory is the one case that creates anything, and it checks the folder
 * before handing it out.
 */
#include "platform/SpecialFolders.h"

#include "platform/Environment.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

// user-dirs.dirs is a few lines; anything larger is not one.
constexpr size_t kMaxUserDirsFileSize = 64 * 1024;

std::string EnvironmentPath(const char* name) {
    const char* value = std::getenv(name);
    // The XDG rules ignore relative values.
    if (value == nullptr || value[0] != '/') return "";
    return value;
}

std::string BelowHome(const char* relative) {
    std::string home = HomeDirectory();
    // An empty home gives "" rather than a relative path.
    return home.empty() ? "" : home + "/" + relative;
}

std::string XdgBase(const char* variable, const char* belowHome) {
    std::string path = EnvironmentPath(variable);
    return path.empty() ? BelowHome(belowHome) : path;
}

bool ReadSmallFile(const std::string& path, std::string& out) {
    // O_NONBLOCK keeps a FIFO at that place from blocking the open; the checks then run on the
    // opened descriptor, so they see the very file that is read.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<size_t>(info.st_size) > kMaxUserDirsFileSize) {
        close(fd);
        return false;
    }
    out.clear();
    char buffer[4096];
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        out.append(buffer, static_cast<size_t>(got));
        // A file that grew after fstat is still cut off just past the bound.
        if (out.size() > kMaxUserDirsFileSize) break;
    }
    close(fd);
    return true;
}

// The value of one line XDG_<key>_DIR="..." ; the format allows only
// "$HOME/..." or an absolute path inside double quotes, with shell escapes.
bool ParseUserDirLine(std::string_view line, const std::string& wanted, const std::string& home, std::string& out) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (!line.starts_with(wanted)) return false;
    line.remove_prefix(wanted.size());
    if (line.empty() || line.front() != '"') return false;
    std::string value;
    bool closed = false;
    for (size_t i = 1; i < line.size(); ++i) {
        char c = line[i];
        // A backslash takes the next byte as it is; text after the closing quote is ignored.
        if (c == '\\' && i + 1 < line.size()) {
            value += line[++i];
        } else if (c == '"') {
            closed = true;
            break;
        } else {
            value += c;
        }
    }
    if (!closed) return false;
    static constexpr std::string_view kHome = "$HOME";
    // $HOME must end there or be followed by '/', so "$HOMEDIR" is rejected. With home /home/a,
    // "$HOME/Docs/" becomes /home/a/Docs and "$HOME/" becomes /home/a.
    if (value.starts_with(kHome) && (value.size() == kHome.size() || value[kHome.size()] == '/')) {
        if (home.empty()) return false;
        std::string rest = value.substr(kHome.size());
        while (rest.size() > 1 && rest.back() == '/') rest.pop_back();
        out = (rest == "/" || rest.empty()) ? home : home + rest;
        return true;
    }
    // An absolute path is kept as written, trailing slashes too; a relative one is rejected.
    if (value.starts_with("/")) {
        out = value;
        return true;
    }
    return false;
}

}  // namespace

std::string XdgUserDirectory(const std::string& key, const std::string& defaultName) {
    const std::string variable = "XDG_" + key + "_DIR";
    const std::string home = HomeDirectory();
    std::string configHome = XdgBase("XDG_CONFIG_HOME", ".config");
    std::string content;
    if (!configHome.empty() && ReadSmallFile(configHome + "/user-dirs.dirs", content)) {
        std::string found;
        size_t start = 0;
        // Splits on newlines; a last line without one is still read.
        while (start < content.size()) {
            size_t end = content.find('\n', start);
            if (end == std::string::npos) end = content.size();
            std::string value;
            // The file is a shell fragment: a later line wins.
            if (ParseUserDirLine(std::string_view(content).substr(start, end - start), variable + "=", home, value)) {
                found = value;
            }
            start = end + 1;
        }
        // When no line parsed, found stays empty, so the variable and the default still get their
        // turn.
        if (!found.empty()) return found;
    }
    std::string fromEnvironment = EnvironmentPath(variable.c_str());
    if (!fromEnvironment.empty()) return fromEnvironment;
    return home.empty() ? "" : home + "/" + defaultName;
}

std::string PrivateTempDirectory() {
    std::string base = EnvironmentPath("TMPDIR");
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    if (base.empty()) base = "/tmp";
    // Trailing slashes were trimmed, so TMPDIR=/var/tmp// with uid 1000 gives /var/tmp/orv-1000,
    // and TMPDIR=/ gives /orv-1000.
    const std::string folder = (base == "/" ? "" : base) + "/orv-" + std::to_string(getuid());
    // An existing entry is accepted here and checked below.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return "";
    // Another user may have made the name first, or put a link there.
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return "";
    struct stat info {};
    // O_NOFOLLOW refused a link; fstat on the open descriptor checks the folder itself and that
    // the real uid owns it.
    bool ours = fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid();
    // Looser modes are tightened through the descriptor, not the path.
    if (ours && (info.st_mode & 07777) != 0700) ours = fchmod(fd, 0700) == 0;
    close(fd);
    return ours ? folder : "";
}

std::string SpecialFolderPath(SpecialFolder folder) {
    switch (folder) {
    case SpecialFolder::Home: return HomeDirectory();
    case SpecialFolder::Current: {
        // glibc's getcwd allocates a buffer of the right size when given null; it is released with
        // free.
        char* path = getcwd(nullptr, 0);
        std::string result = path != nullptr ? path : "";
        std::free(path);
        return result;
    }
    case SpecialFolder::Temp: return PrivateTempDirectory();
    case SpecialFolder::CommonAppData: {
        std::string path = EnvironmentPath(kCommonAppDataVariable);
        return path.empty() ? kDefaultCommonAppData : path;
    }
    case SpecialFolder::ConfigHome: return XdgBase("XDG_CONFIG_HOME", ".config");
    case SpecialFolder::DataHome: return XdgBase("XDG_DATA_HOME", ".local/share");
    case SpecialFolder::CacheHome: return XdgBase("XDG_CACHE_HOME", ".cache");
    case SpecialFolder::Documents: return XdgUserDirectory("DOCUMENTS", "Documents");
    case SpecialFolder::Desktop: return XdgUserDirectory("DESKTOP", "Desktop");
    case SpecialFolder::Pictures: return XdgUserDirectory("PICTURES", "Pictures");
    case SpecialFolder::Music: return XdgUserDirectory("MUSIC", "Music");
    case SpecialFolder::Videos: return XdgUserDirectory("VIDEOS", "Videos");
    case SpecialFolder::Templates: return XdgUserDirectory("TEMPLATES", "Templates");
    case SpecialFolder::SystemFonts: return "/usr/share/fonts";
    case SpecialFolder::UserApplications: {
        // Built on DataHome, so an XDG_DATA_HOME value carries over.
        std::string data = SpecialFolderPath(SpecialFolder::DataHome);
        return data.empty() ? "" : data + "/applications";
    }
    case SpecialFolder::SystemApplications: return "/usr/share/applications";
    case SpecialFolder::UserAutostart: {
        std::string config = SpecialFolderPath(SpecialFolder::ConfigHome);
        return config.empty() ? "" : config + "/autostart";
    }
    case SpecialFolder::SystemAutostart: return "/etc/xdg/autostart";
    }
    // Reached only for values outside the enumerators.
    return "";
}

}  // namespace plat
