/*
 * Reads the process environment and the identity of the user and the computer, without ever
 * changing the environment. GetEnvironment first asks getenv for the exact name, then scans
 * environ for a name that differs only in ASCII case. The home folder and login name come from the
 * passwd entry of the real user id, read into a buffer of each call's own.
 */
#include "platform/Environment.h"

#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace plat {
namespace {

// Only ASCII a–z are raised; every other byte, non-ASCII ones included, is compared as it is.
char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool NameMatchesNoCase(const char* entry, const std::string& name) {
    for (size_t i = 0; i < name.size(); ++i) {
        // Stopping at the entry's terminator keeps the loop from reading past an entry shorter
        // than the name.
        if (entry[i] == '\0' || FoldAscii(entry[i]) != FoldAscii(name[i])) return false;
    }
    // The name must be followed directly by '=', so "TEMPDIR=x" does not match the name "TEMP".
    return entry[name.size()] == '=';
}

// The passwd entry of the real user id; getpwuid_r so that no static buffer
// is shared between threads.
bool ReadPasswd(std::string* home, std::string* login) {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system sets no limit, hence the fixed fallback size; getpwuid_r
    // fails with ERANGE when an entry does not fit.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return false;
    if (home != nullptr && entry.pw_dir != nullptr) *home = entry.pw_dir;
    if (login != nullptr && entry.pw_name != nullptr) *login = entry.pw_name;
    return true;
}

}  // namespace

std::optional<std::string> GetEnvironment(const std::string& name) {
    // A name that is empty or holds '=' cannot be a variable, and scanning with it could match the
    // wrong entry.
    if (name.empty() || name.find('=') != std::string::npos) return std::nullopt;
    if (const char* value = std::getenv(name.c_str())) return std::string(value);
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        // The value starts after the name and its '=': the entry "Temp=/tmp" for the name "TEMP"
        // gives "/tmp".
        if (NameMatchesNoCase(*entry, name)) return std::string(*entry + name.size() + 1);
    }
    return std::nullopt;
}

std::string HomeDirectory() {
    // An empty HOME counts as unset.
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') return home;
    std::string home;
    // The result is ignored: home stays "" when there is no passwd entry.
    ReadPasswd(&home, nullptr);
    return home;
}

std::string LoginName() {
    std::string login;
    ReadPasswd(nullptr, &login);
    return login;
}

std::string ShortHostName() {
    char name[256] = {};
    // The zeroed buffer and the size less one keep a terminator even when a long name is cut.
    if (gethostname(name, sizeof name - 1) != 0) return "";
    std::string host(name);
    // Without a dot, find gives npos and the whole name is kept; "build.example.org" gives
    // "build".
    return host.substr(0, host.find('.'));
}

}  // namespace plat
