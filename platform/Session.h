#pragma once
// Who the programs we start should run as. A program run by the teacher
// starts its children as the teacher. Run as root (a system service), it starts
// them as the user of the active graphical log-on session, found in logind's
// session records, and as itself when there is none.

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace plat {

inline constexpr const char* kLogindSessionsDir = "/run/systemd/sessions";

// The user a child program is started as, with the environment values that
// differ between users.
struct UserIdentity {
    uid_t uid = 0;
    gid_t gid = 0;
    std::string name;
    std::string home;
    std::string shell;
    std::string runtimeDir;  // XDG_RUNTIME_DIR, "" when the user has none
    std::string display;     // DISPLAY of the session, "" when unknown
};

// One logind session record (the KEY=VALUE files under the sessions folder).
struct LogonSession {
    std::string id;  // the file name: "2", "c1", ...
    uid_t uid = 0;
    std::string user;
    std::string seat;
    std::string display;
    std::string sessionClass;  // "user", "greeter", ...
    bool active = false;
};

// Every readable session record of the folder; records without a UID are skipped.
std::vector<LogonSession> ReadLogonSessions(const std::string& sessionsDir = kLogindSessionsDir);

// The active user session: on seat0 first, else any active one of class
// "user". None when logind keeps no records (no systemd, or a container).
std::optional<LogonSession> FindActiveSession(const std::vector<LogonSession>& sessions);

// The passwd entry of a user as an identity; none when the user is unknown.
std::optional<UserIdentity> IdentityOfUser(uid_t uid);
// The identity of this process (real uid).
std::optional<UserIdentity> IdentityOfSelf();

// Who to start programs as: ourselves unless we are root; as root the user of
// the active session (with its display), else ourselves.
std::optional<UserIdentity> StartIdentity(const std::string& sessionsDir = kLogindSessionsDir);

}  // namespace plat
