/*
 * Finds whom to start child programs as by reading logind's per-session KEY=VALUE files.
 * StartIdentity looks at sessions only when the effective uid is 0: ReadLogonSessions turns each
 * folder entry into a LogonSession through ReadSessionFile, FindActiveSession picks one, and
 * IdentityOfUser fills in the passwd entry, with the session's display added last. Each failure
 * along the way falls back to the identity of the real uid.
 */
#include "platform/Session.h"

#include <charconv>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <pwd.h>
#include <unistd.h>

namespace plat {
namespace {

// A record is a few hundred bytes; the bound keeps a damaged file harmless.
constexpr size_t kMaxRecordLines = 200;

// The whole text must be digits: from_chars rejects signs and spaces, and the end check rejects
// "12x".
bool ParseUid(const std::string& text, uid_t& out) {
    unsigned long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return false;
    out = static_cast<uid_t>(value);
    return true;
}

std::optional<LogonSession> ReadSessionFile(const std::string& path, const std::string& id) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    LogonSession session;
    session.id = id;
    bool haveUid = false;
    std::string line;
    bool activeFlag = false;
    bool stateActive = false;
    // A repeated key keeps its last value; a later bad UID line drops the record, since haveUid
    // turns false.
    for (size_t n = 0; n < kMaxRecordLines && std::getline(in, line); ++n) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        if (key == "UID") haveUid = ParseUid(value, session.uid);
        else if (key == "USER") session.user = value;
        else if (key == "SEAT") session.seat = value;
        else if (key == "DISPLAY") session.display = value;
        else if (key == "CLASS") session.sessionClass = value;
        else if (key == "ACTIVE") activeFlag = value == "1";
        else if (key == "STATE") stateActive = value == "active";
    }
    if (!haveUid) return std::nullopt;
    session.active = activeFlag || stateActive;
    return session;
}

}  // namespace

std::vector<LogonSession> ReadLogonSessions(const std::string& sessionsDir) {
    std::vector<LogonSession> sessions;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(sessionsDir.c_str()), closedir);
    if (!dir) return sessions;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        // Skips ".", "..", hidden names and any name containing ".ref".
        if (name.empty() || name[0] == '.' || name.find(".ref") != std::string::npos) continue;
        if (auto session = ReadSessionFile(sessionsDir + "/" + name, name)) sessions.push_back(std::move(*session));
    }
    return sessions;
}

std::optional<LogonSession> FindActiveSession(const std::vector<LogonSession>& sessions) {
    // A session with no CLASS line counts as a user session. Both passes keep readdir's order, so
    // the first match wins.
    const auto isUser = [](const LogonSession& s) { return s.active && (s.sessionClass.empty() || s.sessionClass == "user"); };
    for (const auto& session : sessions)
        if (isUser(session) && session.seat == "seat0") return session;
    for (const auto& session : sessions)
        if (isUser(session)) return session;
    return std::nullopt;
}

std::optional<UserIdentity> IdentityOfUser(uid_t uid) {
    // sysconf may return -1 when there is no bound; 16384 bytes are used then.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(size > 0 ? static_cast<size_t>(size) : 16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r returns 0 with found left null when no entry exists.
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return std::nullopt;
    UserIdentity identity;
    identity.uid = entry.pw_uid;
    identity.gid = entry.pw_gid;
    identity.name = entry.pw_name ? entry.pw_name : "";
    identity.home = entry.pw_dir ? entry.pw_dir : "";
    identity.shell = entry.pw_shell ? entry.pw_shell : "";
    const std::string runtime = "/run/user/" + std::to_string(uid);
    // Left empty when the user has no runtime folder.
    if (access(runtime.c_str(), F_OK) == 0) identity.runtimeDir = runtime;
    return identity;
}

std::optional<UserIdentity> IdentityOfSelf() { return IdentityOfUser(getuid()); }

std::optional<UserIdentity> StartIdentity(const std::string& sessionsDir) {
    if (geteuid() != 0) return IdentityOfSelf();
    const auto session = FindActiveSession(ReadLogonSessions(sessionsDir));
    // A root session gives no other identity, so it falls back as if there were no session at all.
    if (!session || session->uid == 0) return IdentityOfSelf();
    auto identity = IdentityOfUser(session->uid);
    if (!identity) return IdentityOfSelf();
    identity->display = session->display;
    return identity;
}

}  // namespace plat
