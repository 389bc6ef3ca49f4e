#include "webstore/CurlStoreClient.h"

#include "platform/FileHandle.h"
#include "platform/FileSystem.h"
#include "platform/RegularFile.h"
#include "webstore/PropfindAnswer.h"
#include "webstore/WebWeaverAddress.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <utility>
#include <vector>

#include <curl/curl.h>

namespace {

constexpr const char kPropfindBody[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<D:propfind xmlns:D=\"DAV:\"><D:prop><D:resourcetype/><D:getcontentlength/></D:prop></D:propfind>";

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HeaderList MakeHeaders(std::initializer_list<const char*> lines) {
    curl_slist* list = nullptr;
    for (const char* line : lines) {
        curl_slist* longer = curl_slist_append(list, line);
        if (longer == nullptr) break;
        list = longer;
    }
    return HeaderList(list);
}

// What one request brought back.
struct Exchange {
    CURL* handle = nullptr;
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string body;
    size_t maxBody = 0;
    bool bodyTooLong = false;
    int fd = -1;          // a download's target
    int localError = 0;   // errno of a failed write to it
    char error[CURL_ERROR_SIZE] = {};
};

size_t CollectBody(char* data, size_t size, size_t count, void* user) {
    auto* exchange = static_cast<Exchange*>(user);
    const size_t bytes = size * count;
    if (exchange->body.size() + bytes > exchange->maxBody) {
        exchange->bodyTooLong = true;
        return 0;
    }
    exchange->body.append(data, bytes);
    return bytes;
}

size_t DiscardBody(char*, size_t size, size_t count, void*) {
    return size * count;
}

size_t WriteToFile(char* data, size_t size, size_t count, void* user) {
    auto* exchange = static_cast<Exchange*>(user);
    const size_t bytes = size * count;
    long status = 0;
    curl_easy_getinfo(exchange->handle, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) return bytes;  // an error page is not the file
    if (plat::WriteFully(exchange->fd, data, bytes) != static_cast<ssize_t>(bytes)) {
        exchange->localError = errno;
        return 0;
    }
    return bytes;
}

size_t ReadFromFile(char* buffer, size_t size, size_t count, void* user) {
    FILE* in = static_cast<FILE*>(user);
    const size_t read = std::fread(buffer, 1, size * count, in);
    if (read == 0 && std::ferror(in)) return CURL_READFUNC_ABORT;
    return read;
}

bool IsTransient(CURLcode code) {
    switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return true;
    default:
        return false;
    }
}

StoreError ErrorOfStatus(long status) {
    switch (status) {
    case 401: return StoreError::RefusedPassword;
    case 404:
    case 409:  // an upload into a folder that does not exist
    case 410: return StoreError::NotFound;
    case 408:
    case 429:
    case 500:
    case 502:
    case 503:
    case 504: return StoreError::Transient;
    default: return StoreError::Other;
    }
}

StoreResult Judge(const Exchange& exchange, std::initializer_list<long> expected) {
    if (exchange.bodyTooLong) return {StoreError::Other, "answer longer than " + std::to_string(exchange.maxBody) + " bytes"};
    if (exchange.localError != 0) {
        return {StoreError::Other, std::string("local file not written: ") + std::strerror(exchange.localError)};
    }
    const bool expectedStatus = std::find(expected.begin(), expected.end(), exchange.status) != expected.end();
    // A server that answered with an error may have closed before we finished sending.
    if (exchange.status >= 400 || (exchange.code == CURLE_OK && !expectedStatus)) {
        return {ErrorOfStatus(exchange.status), "HTTP " + std::to_string(exchange.status)};
    }
    if (exchange.code != CURLE_OK) {
        const std::string text = exchange.error[0] != '\0' ? exchange.error : curl_easy_strerror(exchange.code);
        return {IsTransient(exchange.code) ? StoreError::Transient : StoreError::Other, text};
    }
    return {};
}

class CurlStoreSession final : public IStoreSession {
public:
    CurlStoreSession(CurlHandle handle, std::string address, std::string user, std::string password,
                     const CurlStoreOptions& options)
        : m_handle(std::move(handle)), m_address(std::move(address)), m_user(std::move(user)),
          m_password(std::move(password)), m_options(options) {}

    ~CurlStoreSession() override { explicit_bzero(m_password.data(), m_password.size()); }

    CurlStoreSession(const CurlStoreSession&) = delete;
    CurlStoreSession& operator=(const CurlStoreSession&) = delete;

    const std::string& Address() const override { return m_address; }

    StoreResult List(const std::string& folder, std::vector<StoreEntry>& entries) override {
        entries.clear();
        const std::string url = UrlOf(folder, true);
        std::vector<PropfindItem> items;
        StoreResult result = Propfind(url, 1, items);
        if (!result.Ok()) return result;
        const std::string self = NormalizedStorePath(url);
        for (const PropfindItem& item : items) {
            if (item.path == self || item.name.empty()) continue;
            entries.push_back({item.name, item.folder ? StoreEntryKind::Folder : StoreEntryKind::File, item.size});
        }
        return {};
    }

    StoreResult FolderExists(const std::string& folder) override {
        std::vector<PropfindItem> items;
        StoreResult result = Propfind(UrlOf(folder, true), 0, items);
        if (!result.Ok()) return result;
        if (items.empty() || !items.front().folder) return {StoreError::NotFound, "not a folder"};
        return {};
    }

    StoreResult Download(const std::string& file, const std::string& localPath) override {
        if (EncodeStorePath(file).empty()) return {StoreError::Other, "no file named"};
        StoreResult result;
        const bool written = plat::ReplaceFileWith(localPath, [&](int fd) {
            Exchange exchange;
            exchange.fd = fd;
            Prepare(exchange, UrlOf(file, false), true);
            curl_easy_setopt(m_handle.get(), CURLOPT_WRITEFUNCTION, WriteToFile);
            curl_easy_setopt(m_handle.get(), CURLOPT_WRITEDATA, &exchange);
            Perform(exchange);
            result = Judge(exchange, {200});
            if (!result.Ok()) errno = EIO;
            return result.Ok();
        });
        if (!result.Ok()) return result;
        if (!written) return {StoreError::Other, std::string("local file not replaced: ") + std::strerror(errno)};
        return {};
    }

    StoreResult Upload(const std::string& localPath, const std::string& file) override {
        if (EncodeStorePath(file).empty()) return {StoreError::Other, "no file named"};
        const int64_t size = plat::RegularFileSize(localPath);
        std::unique_ptr<FILE, FileCloser> in(size < 0 ? nullptr : plat::OpenRegularFileForReading(localPath));
        if (!in) return {StoreError::Other, "local file cannot be read"};

        Exchange exchange;
        Prepare(exchange, UrlOf(file, false), true);
        CURL* handle = m_handle.get();
        curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(handle, CURLOPT_READFUNCTION, ReadFromFile);
        curl_easy_setopt(handle, CURLOPT_READDATA, in.get());
        curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, DiscardBody);
        Perform(exchange);
        StoreResult result = Judge(exchange, {200, 201, 204});
        if (!result.Ok()) return result;

        // The answer alone does not prove the bytes are stored: ask for the size.
        std::vector<PropfindItem> items;
        result = Propfind(UrlOf(file, false), 0, items);
        if (!result.Ok()) return result;
        const int64_t stored = items.empty() || items.front().folder ? -1 : items.front().size;
        if (stored != size) {
            return {StoreError::Other,
                    "the store holds " + std::to_string(stored) + " of " + std::to_string(size) + " bytes"};
        }
        return {};
    }

    StoreResult Delete(const std::string& path) override {
        // An empty path would name the whole store.
        if (EncodeStorePath(path).empty()) return {StoreError::Other, "will not delete the store's root"};
        Exchange exchange;
        Prepare(exchange, UrlOf(path, false), false);
        curl_easy_setopt(m_handle.get(), CURLOPT_CUSTOMREQUEST, "DELETE");
        curl_easy_setopt(m_handle.get(), CURLOPT_WRITEFUNCTION, DiscardBody);
        Perform(exchange);
        return Judge(exchange, {200, 204});
    }

    StoreResult MakeFolder(const std::string& folder) override {
        if (EncodeStorePath(folder).empty()) return {StoreError::Other, "the store's root is there already"};
        Exchange exchange;
        Prepare(exchange, UrlOf(folder, true), false);
        curl_easy_setopt(m_handle.get(), CURLOPT_CUSTOMREQUEST, "MKCOL");
        curl_easy_setopt(m_handle.get(), CURLOPT_WRITEFUNCTION, DiscardBody);
        Perform(exchange);
        return Judge(exchange, {201});
    }

private:
    std::string UrlOf(const std::string& path, bool folder) const {
        const std::string encoded = EncodeStorePath(path);
        std::string url = encoded.empty() ? m_address : m_address + "/" + encoded;
        if (folder) url += '/';
        return url;
    }

    // Every request starts from a clean handle, which keeps its connection.
    void Prepare(Exchange& exchange, const std::string& url, bool transfer) {
        CURL* handle = m_handle.get();
        curl_easy_reset(handle);
        exchange.handle = handle;
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, exchange.error);
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
        // A redirect could carry the password to another host.
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
        // Basic at once: one request is one log-in attempt, never two.
        curl_easy_setopt(handle, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(handle, CURLOPT_USERNAME, m_user.c_str());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, m_password.c_str());
        curl_easy_setopt(handle, CURLOPT_USERAGENT, "OrvVandel");
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, m_options.timeouts.connectMs);
        if (transfer) {
            curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
            curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, m_options.timeouts.stallSeconds);
        } else {
            curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, m_options.timeouts.requestMs);
        }
        if (!m_options.caFile.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, m_options.caFile.c_str());
    }

    void Perform(Exchange& exchange) {
        exchange.code = curl_easy_perform(m_handle.get());
        curl_easy_getinfo(m_handle.get(), CURLINFO_RESPONSE_CODE, &exchange.status);
    }

    StoreResult Propfind(const std::string& url, int depth, std::vector<PropfindItem>& items) {
        items.clear();
        Exchange exchange;
        exchange.maxBody = m_options.maxAnswerBytes;
        Prepare(exchange, url, false);
        const HeaderList headers =
            MakeHeaders({depth == 0 ? "Depth: 0" : "Depth: 1", "Content-Type: application/xml; charset=utf-8"});
        CURL* handle = m_handle.get();
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "PROPFIND");
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, kPropfindBody);
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(sizeof kPropfindBody - 1));
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, CollectBody);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &exchange);
        Perform(exchange);
        StoreResult result = Judge(exchange, {207});
        if (!result.Ok()) return result;
        if (!ParsePropfindAnswer(exchange.body, items)) return {StoreError::Other, "unreadable PROPFIND answer"};
        return {};
    }

    CurlHandle m_handle;
    const std::string m_address;  // without a trailing "/"
    const std::string m_user;
    std::string m_password;  // wiped when the session ends
    const CurlStoreOptions m_options;
};

}  // namespace

CurlStoreClient::CurlStoreClient(CurlStoreOptions options) : m_options(std::move(options)) {
    InitCurlOnce();
}

StoreResult CurlStoreClient::Open(const std::string& address, const std::string& user, const std::string& password,
                                  std::unique_ptr<IStoreSession>& session) {
    session.reset();
    if (!StartsWithHttpScheme(address)) return {StoreError::Other, "not an http or https address"};
    CurlHandle handle(curl_easy_init());
    if (!handle) return {StoreError::Other, "no curl handle"};
    std::string root = address;
    while (!root.empty() && root.back() == '/') root.pop_back();
    auto opened = std::make_unique<CurlStoreSession>(std::move(handle), std::move(root), user, password, m_options);
    StoreResult result = opened->FolderExists("");
    if (!result.Ok()) return result;
    session = std::move(opened);
    return {};
}
