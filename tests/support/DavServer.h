#pragma once
// A real WebDAV server for the store client's tests: Apache httpd with
// mod_dav from Debian, started by the test on 127.0.0.1 at a free port with
// TLS (a throwaway certificate made here with openssl) and basic
// authentication (a password file made here with htpasswd), with its own
// ServerRoot and configuration in a temporary folder. Stopped, with every
// process it started, when the object goes.
//
// The stores live under htdocs/webdav.php/<user>/storage, the layout of the
// school platform's addresses.

#include "platform/Process.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvtest {

class DavServer {
public:
    DavServer();
    ~DavServer();
    DavServer(const DavServer&) = delete;
    DavServer& operator=(const DavServer&) = delete;

    // "" when apache2 with mod_dav and mod_ssl, htpasswd and openssl are all
    // there; otherwise what is missing.
    static std::string Missing();

    // Before Start: a user who may log on, with an empty store.
    void AddUser(const std::string& name, const std::string& password);
    // Before Start: uploads into this folder below htdocs ("webdav.php/anna/storage/x")
    // larger than bytes are refused (413), as a full quota would.
    void LimitUploads(const std::string& folder, int64_t bytes);

    // Writes the certificate, password file and configuration and starts the
    // server; returns once it accepts connections (at most about 10 s).
    // False with error (and the server's own words) when it does not come up.
    bool Start(std::string& error);
    // Ends the server and its workers; bounded, and forceful when it must be.
    void Stop();

    int port() const { return port_; }
    // "https://127.0.0.1:<port>"
    std::string BaseUrl() const;
    // The certificate, which is its own CA.
    std::string CaFile() const;
    // A path below htdocs, for setting up and checking the stores. Set them up
    // before Start, which hands them to the server's workers when we are root.
    std::string HtdocsPath(const std::string& relative) const;
    // One line per request: "<user> <method> <path> <status>".
    std::vector<std::string> AccessLog() const;

private:
    bool WriteFiles(std::string& error);
    bool StartOnce(std::string& error);
    std::string Config() const;

    TempDir root_;
    struct User {
        std::string name;
        std::string password;
    };
    std::vector<User> users_;
    struct Limit {
        std::string folder;
        int64_t bytes;
    };
    std::vector<Limit> limits_;
    int port_ = 0;
    plat::ProcessHandle process_;
};

}  // namespace orvtest
