/*
 * Runs Apache httpd with mod_dav as a throwaway WebDAV server in a temporary ServerRoot. Start
 * first has WriteFiles make the folders, a self-signed certificate (with openssl) and the password
 * file (with htpasswd), and hand the store folders to the worker account when running as root.
 * StartOnce then picks a free loopback port, writes the configuration built by Config, spawns
 * apache2 in the foreground and polls until the port accepts connections. Users and upload limits
 * collected by AddUser and LimitUploads before Start end up in the password file and in the
 * configuration. Stop, which the destructor also calls, ends the server with TERM and falls back
 * to killing its process group.
 */
#include "tests/support/DavServer.h"

#include "platform/FileSystem.h"
#include "platform/RunCommand.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <pwd.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace orvtest {
namespace {

constexpr const char* kApache = "/usr/sbin/apache2";
constexpr const char* kModules = "/usr/lib/apache2/modules";
// The limit on each openssl or htpasswd run.
constexpr uint32_t kToolTimeoutMs = 30000;

// A port that nothing listens on right now; the server binds it next.
int FreePort() {
    // Binding port 0 makes the kernel choose a port, and getsockname reads it back. The socket is
    // closed, so the port stays free only until someone binds it; Start's retries cover the gap.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    // 0 on any failure, which StartOnce reports as "no free port".
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    close(fd);
    return port;
}

// A plain TCP connect without TLS is enough to tell that the server is listening.
bool Accepts(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    // A file that cannot be opened yields an empty string; this is what leaves log texts empty in
    // error messages.
    text << in.rdbuf();
    return text.str();
}

bool Run(const std::vector<std::string>& argv, const std::string& input, std::string& error) {
    const plat::CommandResult result = plat::RunCommand(argv, input, kToolTimeoutMs);
    // Success needs all three: the tool started, did not time out and exited with 0. Otherwise
    // error gets the tool's path followed by its stderr and stdout.
    if (result.startError == 0 && !result.timedOut && result.exitCode == 0) return true;
    error = argv[0] + " failed: " + result.errors + result.output;
    return false;
}

// Root may not serve pages: Apache's workers then run as www-data (or nobody),
// who must be able to reach and write the stores.
const passwd* WorkerAccount() {
    // When not root there is no worker account: HandOver then does nothing and Config writes no
    // User line.
    if (geteuid() != 0) return nullptr;
    if (const passwd* account = getpwnam("www-data")) return account;
    return getpwnam("nobody");
}

void HandOver(const std::string& path, const passwd* account) {
    if (account == nullptr) return;
    namespace fs = std::filesystem;
    std::error_code error;
    // lchown changes symbolic links themselves, not their targets. The walk stops silently at the
    // first failure or iteration error, leaving the rest untouched.
    if (lchown(path.c_str(), account->pw_uid, account->pw_gid) != 0) return;
    for (auto it = fs::recursive_directory_iterator(path, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        if (lchown(it->path().c_str(), account->pw_uid, account->pw_gid) != 0) return;
    }
}

}  // namespace

DavServer::DavServer() = default;

DavServer::~DavServer() {
    Stop();
}

std::string DavServer::Missing() {
    // Each missing item is appended with a leading space, for example " htpasswd openssl"; the
    // result stays empty when everything is present.
    std::string missing;
    if (access(kApache, X_OK) != 0) missing += " apache2";
    for (const char* module : {"mod_dav.so", "mod_dav_fs.so", "mod_ssl.so", "mod_auth_basic.so"}) {
        if (access((std::string(kModules) + "/" + module).c_str(), R_OK) != 0) missing += std::string(" ") + module;
    }
    if (plat::FindInSearchPath("htpasswd").empty()) missing += " htpasswd";
    if (plat::FindInSearchPath("openssl").empty()) missing += " openssl";
    return missing;
}

void DavServer::AddUser(const std::string& name, const std::string& password) {
    users_.push_back({name, password});
    // The store folder is made at once, as htdocs/webdav.php/<name>/storage, so it exists before
    // Start hands htdocs to the workers.
    plat::MakeDirectories(HtdocsPath("webdav.php/" + name + "/storage"));
}

void DavServer::LimitUploads(const std::string& folder, int64_t bytes) {
    limits_.push_back({folder, bytes});
}

std::string DavServer::BaseUrl() const {
    // Holds port 0 until StartOnce has chosen a port.
    return "https://127.0.0.1:" + std::to_string(port_);
}

std::string DavServer::CaFile() const {
    return root_.Path("tls/cert.pem");
}

std::string DavServer::HtdocsPath(const std::string& relative) const {
    return root_.Path("htdocs/" + relative);
}

std::vector<std::string> DavServer::AccessLog() const {
    std::vector<std::string> lines;
    std::istringstream text(ReadText(root_.Path("logs/access.log")));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

bool DavServer::WriteFiles(std::string& error) {
    for (const char* folder : {"tls", "logs", "run", "lock", "htdocs"}) plat::MakeDirectories(root_.Path(folder));
    if (!Run({plat::FindInSearchPath("openssl"), "req", "-x509", "-newkey", "ec", "-pkeyopt",
              "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", root_.Path("tls/key.pem"), "-out", CaFile(),
              "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"},
             "", error)) {
        return false;
    }
    const std::string passwords = root_.Path("htpasswd");
    bool first = true;
    for (const User& user : users_) {
        // The password goes in on standard input, as the product does it too.
        if (!Run({plat::FindInSearchPath("htpasswd"), first ? "-ciB" : "-iB", passwords, user.name},
                 user.password + "\n", error)) {
            return false;
        }
        first = false;
    }
    // The password file and the root folder are made readable and traversable for a worker that
    // runs under another account.
    chmod(passwords.c_str(), 0644);
    chmod(root_.path().c_str(), 0755);
    const passwd* worker = WorkerAccount();
    // Only htdocs (the stores) and lock (the DAV lock database) are written by the workers, so
    // only these change owner.
    HandOver(root_.Path("htdocs"), worker);
    HandOver(root_.Path("lock"), worker);
    return true;
}

std::string DavServer::Config() const {
    const std::string root = root_.path();
    const std::string modules = kModules;
    std::ostringstream config;
    config << "ServerRoot \"" << root << "\"\n"
           << "DefaultRuntimeDir \"" << root << "/run\"\n"
           << "PidFile \"" << root << "/run/httpd.pid\"\n"
           << "Listen 127.0.0.1:" << port_ << "\n"
           << "ServerName 127.0.0.1\n";
    // Each name becomes, for example, "LoadModule dav_fs_module <modules>/mod_dav_fs.so".
    for (const char* module : {"mpm_prefork", "authn_core", "authn_file", "authz_core", "authz_user", "auth_basic",
                               "dav", "dav_fs", "ssl"}) {
        config << "LoadModule " << module << "_module " << modules << "/mod_" << module << ".so\n";
    }
    if (const passwd* worker = WorkerAccount()) {
        // The group is given by number ("#gid").
        config << "User " << worker->pw_name << "\nGroup #" << worker->pw_gid << "\n";
    }
    // The log format "%u %m %U %>s" produces AccessLog's "<user> <method> <path> <status>" lines.
    // Everything outside htdocs is denied, and htdocs requires a valid user from the password
    // file.
    config << "StartServers 1\nMinSpareServers 1\nMaxSpareServers 3\nMaxRequestWorkers 8\n"
           << "Timeout 15\nKeepAlive On\n"
           << "ErrorLog \"" << root << "/logs/error.log\"\nLogLevel warn\n"
           << "LogFormat \"%u %m %U %>s\" store\n"
           << "CustomLog \"" << root << "/logs/access.log\" store\n"
           << "DocumentRoot \"" << root << "/htdocs\"\n"
           << "DavLockDB \"" << root << "/lock/DavLock\"\n"
           << "SSLEngine on\n"
           << "SSLCertificateFile \"" << CaFile() << "\"\n"
           << "SSLCertificateKeyFile \"" << root << "/tls/key.pem\"\n"
           << "<Directory />\n  Require all denied\n  AllowOverride None\n</Directory>\n"
           << "<Directory \"" << root << "/htdocs\">\n"
           << "  Dav On\n  Options None\n  AuthType Basic\n  AuthName \"store\"\n"
           << "  AuthBasicProvider file\n  AuthUserFile \"" << root << "/htpasswd\"\n"
           << "  Require valid-user\n</Directory>\n";
    // Each limit becomes its own Directory section below htdocs. Apache applies the deeper section
    // after the htdocs one, so its LimitRequestBody holds there.
    for (const Limit& limit : limits_) {
        config << "<Directory \"" << root << "/htdocs/" << limit.folder << "\">\n"
               << "  LimitRequestBody " << limit.bytes << "\n</Directory>\n";
    }
    return config.str();
}

bool DavServer::StartOnce(std::string& error) {
    // Each attempt picks a new port and writes the configuration again with it.
    port_ = FreePort();
    if (port_ == 0) {
        error = "no free port";
        return false;
    }
    const std::string configFile = root_.Path("httpd.conf");
    if (!plat::ReplaceFileContents(configFile, Config())) {
        error = "configuration not written";
        return false;
    }
    // console.log is truncated on each attempt. O_CLOEXEC keeps the descriptor out of other
    // children. A failed open leaves -1, which is passed on as is and not closed.
    const int output = open(root_.Path("logs/console.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    plat::SpawnRequest request;
    request.path = kApache;
    // -DFOREGROUND keeps the parent process in the foreground, so process_ is the server itself
    // and Stop can signal and wait for it.
    request.argv = {kApache, "-d", root_.path(), "-f", configFile, "-DFOREGROUND"};
    request.stdoutFd = output;
    request.stderrFd = output;
    const int spawnError = plat::ProcessHandle::Spawn(request, process_);
    if (output >= 0) close(output);
    if (spawnError != 0) {
        error = std::string("apache2 not started: ") + std::strerror(spawnError);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        // Each round waits up to 50 ms for the process to exit. An exit ends the polling early,
        // and the error then carries both logs.
        if (process_.Wait(50) == plat::WaitResult::Exited) break;
        if (Accepts(port_)) return true;
    }
    error = "apache2 did not come up: " + ReadText(root_.Path("logs/console.log")) +
            ReadText(root_.Path("logs/error.log"));
    // Stop closes the handle, so the next attempt starts from no process.
    Stop();
    return false;
}

// The files are written once; then up to three attempts are made, and error keeps the last
// attempt's message.
bool DavServer::Start(std::string& error) {
    if (!WriteFiles(error)) return false;
    // The free port can be taken between our look and the server's bind.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (StartOnce(error)) return true;
    }
    return false;
}

void DavServer::Stop() {
    // Nothing to do before a start, or after an earlier Stop has closed the handle.
    if (!process_.Valid()) return;
    // TERM makes the parent end its workers and wait for them before it
    // exits; when it does not within the wait, the whole process group (the
    // spawn gave it one of its own) is killed.
    const pid_t group = process_.Pid();
    process_.Signal(SIGTERM);
    if (process_.Wait(5000) != plat::WaitResult::Exited) {
        kill(-group, SIGKILL);  // the parent is not reaped yet, so the group is still ours
        process_.Wait(5000);
    }
    // Closing makes a second Stop, for example from the destructor, return at once.
    process_.Close();
}

}  // namespace orvtest
