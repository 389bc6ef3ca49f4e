/*
 * Shares local folders through "net usershare" and connects to remote shares through "gio mount",
 * mapping each outcome to a status code. Every public operation checks its input first
 * (IsValidShareName or RemoteNameToUrl), then runs the program through RunNet or RunGio. Those two
 * turn a missing program, a failed start or a timeout into a code and a log line. The caller then
 * reads the exit code and, on failure, looks for known text in the output to pick a narrower code.
 * AddShare and DeleteShare call ShareFolder to learn whether the share exists before or after
 * acting. The only state is the log callback.
 */
#include "platform/LinuxNetResources.h"

#include "platform/RunCommand.h"

#include <cstring>
#include <vector>

namespace plat {
namespace {

// Names longer than this are refused before any program runs.
constexpr size_t kMaxShareNameLength = 80;

// Without a newline, find gives npos, and substr with npos as the count keeps the whole text:
// "a\nb" gives "a", "ab" gives "ab".
std::string FirstLine(const std::string& text) {
    const size_t end = text.find('\n');
    return text.substr(0, end);
}

// The error text of a command for the log: its first line of errors, else of output.
std::string Reason(const CommandResult& result) {
    // The error stream is preferred, and the output is used only when it is empty. Tabs, carriage
    // returns and other control bytes become spaces, so the reason stays on one log line.
    std::string text = FirstLine(result.errors.empty() ? result.output : result.errors);
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return text;
}

// The known message may appear on either stream, so both are searched.
bool Contains(const CommandResult& result, const char* needle) {
    return result.errors.find(needle) != std::string::npos || result.output.find(needle) != std::string::npos;
}

// The RFC 3986 unreserved set; every other byte is percent-encoded by RemoteNameToUrl.
bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

}  // namespace

bool IsValidShareName(const std::string& name) {
    if (name.empty() || name.size() > kMaxShareNameLength || name[0] == '-') return false;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F) return false;
        // The control check must stay first: strchr also finds the terminating NUL when c is 0,
        // and the check above has already refused that byte.
        if (std::strchr("\\/:*?\"<>|%", c) != nullptr) return false;
    }
    return true;
}

std::string RemoteNameToUrl(const std::string& remote) {
    // A text with a scheme is returned without any further check or encoding.
    if (remote.find("://") != std::string::npos) return remote;
    if (remote.size() < 3) return "";
    // Both leading separators must be of one kind; "\/" does not start a share path.
    const bool unc = (remote[0] == '\\' && remote[1] == '\\') || (remote[0] == '/' && remote[1] == '/');
    if (!unc) return "";
    std::string url = "smb://";
    bool lastWasSeparator = false;
    static const char kHex[] = "0123456789ABCDEF";
    for (size_t i = 2; i < remote.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(remote[i]);
        if (c == '\\' || c == '/') {
            if (!lastWasSeparator) url += '/';
            lastWasSeparator = true;
            continue;
        }
        lastWasSeparator = false;
        if (IsUnreserved(c)) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            // High nibble first, in uppercase hex: byte 0xC3 becomes "%C3".
            url += kHex[c >> 4];
            url += kHex[c & 0xF];
        }
    }
    if (url.size() > 6 && url.back() == '/') url.pop_back();
    return url == "smb://" ? "" : url;
}

LinuxNetResources::LinuxNetResources(std::function<void(const std::string&)> log) : m_log(std::move(log)) {}

void LinuxNetResources::Log(const std::string& text) const {
    if (m_log) m_log(text);
}

namespace {

// Runs "net usershare ..."; false with code set when the program is missing,
// could not start or ran out of time.
bool RunNet(const std::vector<std::string>& args, CommandResult& result, uint32_t& code,
            const std::function<void(const std::string&)>& log) {
    // On true, code is left untouched and the caller reads result.exitCode. The program is looked
    // up again on every call.
    const std::string net = FindInSearchPath("net");
    if (net.empty()) {
        if (log) log("NetShare: the Samba program \"net\" is missing; file sharing is not available");
        code = kNetServerNotStarted;
        return false;
    }
    std::vector<std::string> argv{net, "usershare"};
    argv.insert(argv.end(), args.begin(), args.end());
    result = RunCommand(argv, "", kShareCommandTimeoutMs);
    if (result.startError != 0) {
        if (log) log("NetShare: cannot start " + net + ": " + std::strerror(result.startError));
        code = kNetServerNotStarted;
        return false;
    }
    if (result.timedOut) {
        // Every caller passes at least one argument, so front() names the subcommand.
        if (log) log("NetShare: net usershare " + args.front() + " did not finish in time");
        code = kNetTimeout;
        return false;
    }
    return true;
}

}  // namespace

// Takes the first output line that begins with "path=". It returns nullopt for an invalid name, a
// failed run, a nonzero exit or output without such a line.
std::optional<std::string> LinuxNetResources::ShareFolder(const std::string& name) {
    if (!IsValidShareName(name)) return std::nullopt;
    CommandResult result;
    uint32_t code = 0;
    if (!RunNet({"info", name}, result, code, m_log) || result.exitCode != 0) return std::nullopt;
    size_t start = 0;
    while (start < result.output.size()) {
        size_t end = result.output.find('\n', start);
        if (end == std::string::npos) end = result.output.size();
        const std::string line = result.output.substr(start, end - start);
        if (line.starts_with("path=")) return line.substr(5);
        // After the last line, start passes the end of the output and the loop stops.
        start = end + 1;
    }
    return std::nullopt;
}

uint32_t LinuxNetResources::AddShare(const std::string& name, const std::string& folder, const std::string& remark) {
    if (!IsValidShareName(name) || folder.empty() || folder[0] != '/') {
        Log("NetShare: invalid share \"" + name + "\" for \"" + folder + "\"");
        return kNetInvalidParameter;
    }
    // "net usershare add" would silently replace a share of the same name.
    if (ShareFolder(name)) return kNetDuplicateShare;
    CommandResult result;
    uint32_t code = 0;
    // A remark that starts with "-" would be read as an option.
    const std::string comment = !remark.empty() && remark[0] == '-' ? " " + remark : remark;
    // Any code from RunNet (missing program, start failure, timeout) is returned as it is.
    if (!RunNet({"add", name, folder, comment, "Everyone:F", "guest_ok=y"}, result, code, m_log)) return code;
    if (result.exitCode == 0) return kNetSuccess;
    Log("NetShare: net usershare add " + name + " failed: " + Reason(result));
    return kNetGeneralFailure;
}

uint32_t LinuxNetResources::DeleteShare(const std::string& name) {
    // An invalid name can name no existing share, so it is reported as not found.
    if (!IsValidShareName(name)) return kNetNetNameNotFound;
    CommandResult result;
    uint32_t code = 0;
    if (!RunNet({"delete", name}, result, code, m_log)) return code;
    if (result.exitCode == 0) return kNetSuccess;
    // After a nonzero exit, a share that no longer resolves counts as not found; only a share that
    // still exists is logged as a failure.
    if (!ShareFolder(name)) return kNetNetNameNotFound;
    Log("NetShare: net usershare delete " + name + " failed: " + Reason(result));
    return kNetGeneralFailure;
}

namespace {

// Works like RunNet but for "gio mount", with kNetNoNetwork for a missing or unstartable program.
// It takes the standard input and the time limit from the caller.
bool RunGio(const std::vector<std::string>& args, const std::string& input, uint32_t timeoutMs, CommandResult& result,
            uint32_t& code, const std::function<void(const std::string&)>& log) {
    const std::string gio = FindInSearchPath("gio");
    if (gio.empty()) {
        if (log) log("NetShare: the GVFS program \"gio\" is missing; connections to shares are not available");
        code = kNetNoNetwork;
        return false;
    }
    std::vector<std::string> argv{gio, "mount"};
    argv.insert(argv.end(), args.begin(), args.end());
    result = RunCommand(argv, input, timeoutMs);
    if (result.startError != 0) {
        if (log) log("NetShare: cannot start " + gio + ": " + std::strerror(result.startError));
        code = kNetNoNetwork;
        return false;
    }
    if (result.timedOut) {
        if (log) log("NetShare: gio mount did not finish in time");
        code = kNetTimeout;
        return false;
    }
    return true;
}

}  // namespace

uint32_t LinuxNetResources::AddConnection(const std::string& remote, const std::string& user,
                                          const std::string& password) {
    const std::string url = RemoteNameToUrl(remote);
    if (url.empty()) {
        Log("NetShare: not a share path: \"" + remote + "\"");
        return kNetInvalidParameter;
    }
    // gio asks for user, domain and password in turn; "DOMAIN\user" gives both.
    std::string input;
    // With no credentials, the input stays empty. Trace: user "CORP\ann" with password "pw" gives
    // "ann\nCORP\npw\n"; user "ann" gives "ann\n\npw\n", an empty domain line.
    if (!user.empty() || !password.empty()) {
        std::string name = user;
        std::string domain;
        if (const size_t slash = user.find('\\'); slash != std::string::npos) {
            domain = user.substr(0, slash);
            name = user.substr(slash + 1);
        }
        input = name + "\n" + domain + "\n" + password + "\n";
    }
    CommandResult result;
    uint32_t code = 0;
    if (!RunGio({url}, input, kMountCommandTimeoutMs, result, code, m_log)) return code;
    // A share that is already mounted counts as success, so connecting twice does not fail.
    if (result.exitCode == 0 || Contains(result, "already mounted")) return kNetSuccess;
    Log("NetShare: gio mount " + url + " failed: " + Reason(result));
    return kNetGeneralFailure;
}

uint32_t LinuxNetResources::CancelConnection(const std::string& remote, bool force) {
    const std::string url = RemoteNameToUrl(remote);
    // A remote that cannot become a URL cannot be mounted, so it is reported as not connected.
    if (url.empty()) return kNetNotConnected;
    std::vector<std::string> args{"-u"};
    if (force) args.push_back("-f");
    args.push_back(url);
    CommandResult result;
    uint32_t code = 0;
    // Unmounting uses the shorter share time limit, not the mount one.
    if (!RunGio(args, "", kShareCommandTimeoutMs, result, code, m_log)) return code;
    if (result.exitCode == 0) return kNetSuccess;
    // Either phrase, on either stream, maps to kNetNotConnected instead of a logged failure.
    if (Contains(result, "not found") || Contains(result, "not mounted")) return kNetNotConnected;
    Log("NetShare: gio mount -u " + url + " failed: " + Reason(result));
    return kNetGeneralFailure;
}

}  // namespace plat
