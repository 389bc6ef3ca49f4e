#pragma once
// A WebDAV server of the tests' own that answers as the test scripts it, for
// the faults a broken or hostile store shows and Apache never would: an
// endless download, a length that lies, a trickle, a refused password, a
// server that goes silent, a rename on the teacher's disk in the middle of
// an upload.
//
// It speaks TLS on 127.0.0.1 at a free port, with a certificate made here
// (its own CA, a subject of the test's choice, valid for the IP address), so
// the client is tested as it runs: https only, the certificate verified.
// Every request is read whole (headers and body) and handed to the handler
// on the connection's own thread; the handler writes the raw answer.
// Stop (or the destructor) ends every connection and joins its thread.

#include "tests/support/TempDir.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

namespace orvtest {

class HostileDavServer {
public:
    struct Request {
        std::string method;
        std::string path;  // as sent, percent-encoded
        std::string depth;
        std::string authorization;
        std::string body;
    };

    // The answer of one request, written on its connection.
    class Reply {
    public:
        Reply(HostileDavServer& server, SSL* ssl) : server_(server), ssl_(ssl) {}
        // Sends the bytes as they are; false once the client is gone or the
        // server stops.
        bool Send(const std::string& bytes);
        // Waits ms, or less when the server stops (then false).
        bool Pause(int ms);

    private:
        HostileDavServer& server_;
        SSL* ssl_;
    };

    // Answers one request; false closes the connection after it.
    using Handler = std::function<bool(const Request&, Reply&)>;

    // organization: the O of the certificate's subject (its CN is the address).
    explicit HostileDavServer(Handler handler, std::string organization = "Hostile Test Store");
    ~HostileDavServer();
    HostileDavServer(const HostileDavServer&) = delete;
    HostileDavServer& operator=(const HostileDavServer&) = delete;

    // Makes the certificate and listens; false with error when it cannot.
    bool Start(std::string& error);
    void Stop();

    int port() const { return port_; }
    // "https://127.0.0.1:<port>"
    std::string BaseUrl() const;
    // The certificate, which is its own CA.
    std::string CaFile() const;
    // "METHOD path" of every request read so far.
    std::vector<std::string> Requests() const;
    // Connections accepted so far, also those that never sent a request.
    int Connections() const { return connections_.load(); }

    // Whole answers for handlers.
    static std::string Answer(int status, const std::string& reason, const std::string& body = "",
                              const std::string& headers = "");
    // A 207 answer listing one resource: a folder, or a file of size bytes.
    static std::string PropfindAnswer(const std::string& href, bool folder, int64_t size);
    // A handler that reads each request and never answers.
    static Handler Silent();

private:
    void AcceptLoop();
    void Serve(int fd);
    bool ReadRequest(SSL* ssl, std::string& pending, Request& request);

    Handler handler_;
    const std::string organization_;
    TempDir folder_;
    SSL_CTX* context_ = nullptr;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<int> connections_{0};
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;

    mutable std::mutex mutex_;  // guards the three below
    std::condition_variable stopped_;
    std::vector<std::string> requests_;
    std::vector<int> openFds_;
    std::vector<std::thread> servers_;
};

}  // namespace orvtest
