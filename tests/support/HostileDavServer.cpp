/*
 * Runs a TLS server on the loopback address that reads whole HTTP requests and lets a test's
 * handler write the raw answers. Start makes a self-signed P-256 certificate, writes it to the
 * temporary folder for clients to trust, builds the TLS context, binds a kernel-chosen port and
 * starts AcceptLoop. AcceptLoop gives each accepted socket a thread running Serve, which reads
 * requests with ReadRequest and hands each to the handler with a Reply bound to that connection.
 * stopping_, mutex_ and stopped_ are shared by all threads: Stop sets stopping_ and shuts the
 * sockets down so that blocked accepts, reads, writes and Pause calls return, then joins every
 * thread.
 */
#include "tests/support/HostileDavServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>

namespace orvtest {

namespace {

// Headers longer than this are a broken client; the test fails on its own.
constexpr size_t kMaxHeaderBytes = 64 * 1024;

// Deleters, so that the key and certificate are freed on every early return from Start.
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateFree {
    void operator()(X509* certificate) const { X509_free(certificate); }
};

// The certificate is both subject and issuer of the context, as it signs itself; -1 appends the
// extension, which is freed here whether or not it was added.
bool AddExtension(X509* certificate, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (extension == nullptr) return false;
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

// The oldest error in OpenSSL's queue, cut to 255 characters.
std::string OpenSslError() {
    char text[256] = {};
    ERR_error_string_n(ERR_get_error(), text, sizeof text);
    return text;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

// SSL_write may take only part of the bytes, so it loops; stopping_ is checked before each write
// so that a long answer ends soon after Stop.
bool HostileDavServer::Reply::Send(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        if (server_.stopping_) return false;
        const int n = SSL_write(ssl_, bytes.data() + done, static_cast<int>(bytes.size() - done));
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// True only when the whole ms passed; since stopping_ is set under mutex_, a Stop that came before
// the wait is seen by the predicate at once.
bool HostileDavServer::Reply::Pause(int ms) {
    std::unique_lock lock(server_.mutex_);
    return !server_.stopped_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return server_.stopping_.load(); });
}

HostileDavServer::HostileDavServer(Handler handler, std::string organization)
    : handler_(std::move(handler)), organization_(std::move(organization)) {}

HostileDavServer::~HostileDavServer() {
    Stop();
    if (context_ != nullptr) SSL_CTX_free(context_);
}

bool HostileDavServer::Start(std::string& error) {
    // A client that goes away mid-answer must not end the test program.
    signal(SIGPIPE, SIG_IGN);
    std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_EC_gen("P-256"));
    std::unique_ptr<X509, CertificateFree> certificate(X509_new());
    if (!key || !certificate) {
        error = "no key: " + OpenSslError();
        return false;
    }
    X509* cert = certificate.get();
    // 2 is X.509 version 3, which the extensions below need.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from an hour ago, so that a clock slightly behind still accepts it, to two days ahead.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 2 * 24 * 3600);
    X509_set_pubkey(cert, key.get());
    X509_NAME* name = X509_get_subject_name(cert);
    const auto text = [](const std::string& s) { return reinterpret_cast<const unsigned char*>(s.c_str()); };
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8, text(organization_), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, text("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    // CA:TRUE lets the client use this certificate as its own CA file; the IP subjectAltName is
    // what host checks match against 127.0.0.1.
    if (!AddExtension(cert, NID_basic_constraints, "critical,CA:TRUE") ||
        !AddExtension(cert, NID_subject_alt_name, "IP:127.0.0.1") || X509_sign(cert, key.get(), EVP_sha256()) == 0) {
        error = "no certificate: " + OpenSslError();
        return false;
    }
    BIO* out = BIO_new_file(CaFile().c_str(), "w");
    const bool written = out != nullptr && PEM_write_bio_X509(out, cert) == 1;
    if (out != nullptr) BIO_free(out);
    context_ = SSL_CTX_new(TLS_server_method());
    if (!written || context_ == nullptr || SSL_CTX_use_certificate(context_, cert) != 1 ||
        SSL_CTX_use_PrivateKey(context_, key.get()) != 1) {
        error = "no TLS context: " + OpenSslError();
        return false;
    }

    // The zeroed address has port 0, so the kernel picks a free port and getsockname reads it
    // back; a socket left open on failure is closed by Stop.
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listenFd_ < 0 || bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0 || listen(listenFd_, 16) != 0) {
        error = "no listening socket";
        return false;
    }
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { AcceptLoop(); });
    return true;
}

// Only the first call acts. The acceptor is joined before servers_ is taken, so that no connection
// thread can be added afterwards.
void HostileDavServer::Stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        stopping_ = true;
        // Wakes the blocked accept and every blocked read or write.
        if (listenFd_ >= 0) shutdown(listenFd_, SHUT_RDWR);
        for (int fd : openFds_) shutdown(fd, SHUT_RDWR);
    }
    stopped_.notify_all();
    if (acceptor_.joinable()) acceptor_.join();
    std::vector<std::thread> servers;
    {
        std::lock_guard lock(mutex_);
        servers.swap(servers_);
    }
    // Joined outside the lock, since each Serve takes mutex_ as it ends.
    for (std::thread& server : servers) server.join();
    if (listenFd_ >= 0) close(listenFd_);
    listenFd_ = -1;
}

std::string HostileDavServer::BaseUrl() const { return "https://127.0.0.1:" + std::to_string(port_); }

std::string HostileDavServer::CaFile() const { return folder_.Path("cert.pem"); }

std::vector<std::string> HostileDavServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

// Each extra header must end with CRLF; Answer(404, "Not Found", "x") gives "HTTP/1.1 404 Not
// Found\r\nContent-Length: 1\r\n\r\nx".
std::string HostileDavServer::Answer(int status, const std::string& reason, const std::string& body,
                                     const std::string& headers) {
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n" + headers + "\r\n" + body;
}

std::string HostileDavServer::PropfindAnswer(const std::string& href, bool folder, int64_t size) {
    // A negative size lists a file with no length.
    const std::string prop =
        folder ? "<D:resourcetype><D:collection/></D:resourcetype>"
               : size < 0 ? std::string("<D:resourcetype/>")
                          : "<D:resourcetype/><D:getcontentlength>" + std::to_string(size) + "</D:getcontentlength>";
    const std::string body = "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:multistatus xmlns:D=\"DAV:\"><D:response>"
                             "<D:href>" + href + "</D:href><D:propstat><D:prop>" + prop +
                             "</D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response></D:multistatus>";
    return Answer(207, "Multi-Status", body, "Content-Type: application/xml; charset=utf-8\r\n");
}

HostileDavServer::Handler HostileDavServer::Silent() {
    // Waits a second at a time until Stop, then false closes the connection.
    return [](const Request&, Reply& reply) {
        while (reply.Pause(1000)) {
        }
        return false;
    };
}

void HostileDavServer::AcceptLoop() {
    for (;;) {
        // After Stop's shutdown the accept fails and the loop ends; other failures are retried.
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (stopping_) return;
            continue;
        }
        // stopping_ is checked again under the lock, so that no socket is recorded after Stop has
        // shut the recorded ones down.
        std::lock_guard lock(mutex_);
        if (stopping_) {
            close(fd);
            return;
        }
        ++connections_;
        openFds_.push_back(fd);
        servers_.emplace_back([this, fd] { Serve(fd); });
    }
}

void HostileDavServer::Serve(int fd) {
    SSL* ssl = SSL_new(context_);
    if (ssl != nullptr && SSL_set_fd(ssl, fd) == 1 && SSL_accept(ssl) == 1) {
        std::string pending;
        Request request;
        while (!stopping_ && ReadRequest(ssl, pending, request)) {
            {
                std::lock_guard lock(mutex_);
                requests_.push_back(request.method + " " + request.path);
            }
            Reply reply(*this, ssl);
            if (!handler_(request, reply)) break;
        }
    }
    // The SSL object goes first; the socket is then shut, closed and unlisted under mutex_, so
    // that Stop never shuts down a number already closed and perhaps reused.
    if (ssl != nullptr) SSL_free(ssl);
    std::lock_guard lock(mutex_);
    shutdown(fd, SHUT_RDWR);
    close(fd);
    std::erase(openFds_, fd);
}

// pending keeps bytes read past this request, which belong to the next one on the connection.
bool HostileDavServer::ReadRequest(SSL* ssl, std::string& pending, Request& request) {
    request = Request{};
    char buffer[16 * 1024];
    size_t end = 0;
    while ((end = pending.find("\r\n\r\n")) == std::string::npos) {
        // The cap only counts bytes held before the header end is found.
        if (pending.size() > kMaxHeaderBytes) return false;
        const int n = SSL_read(ssl, buffer, sizeof buffer);
        if (n <= 0) return false;
        pending.append(buffer, static_cast<size_t>(n));
    }
    const std::string head = pending.substr(0, end);
    pending.erase(0, end + 4);
    // For "PROPFIND /a%20b HTTP/1.1" the method is PROPFIND and the path /a%20b, taken between the
    // first and last spaces.
    size_t lineEnd = head.find("\r\n");
    const std::string first = head.substr(0, lineEnd);
    const size_t blank = first.find(' ');
    request.method = first.substr(0, blank);
    request.path = first.substr(blank + 1, first.rfind(' ') - blank - 1);
    size_t bodyLength = 0;
    bool expectContinue = false;
    // Header names are compared in lower case; values lose their leading spaces only.
    while (lineEnd != std::string::npos) {
        const size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string name = Lower(line.substr(0, colon));
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        if (name == "content-length") bodyLength = std::stoul(value);
        if (name == "depth") request.depth = value;
        if (name == "authorization") request.authorization = value;
        if (name == "expect" && Lower(value) == "100-continue") expectContinue = true;
    }
    // A client that sent Expect: 100-continue waits for this line before sending its body.
    if (expectContinue) {
        const std::string go = "HTTP/1.1 100 Continue\r\n\r\n";
        if (SSL_write(ssl, go.data(), static_cast<int>(go.size())) <= 0) return false;
    }
    while (pending.size() < bodyLength) {
        const int n = SSL_read(ssl, buffer, sizeof buffer);
        if (n <= 0) return false;
        pending.append(buffer, static_cast<size_t>(n));
    }
    // The body is exactly Content-Length bytes; anything after it stays in pending.
    request.body = pending.substr(0, bodyLength);
    pending.erase(0, bodyLength);
    return true;
}

}  // namespace orvtest
