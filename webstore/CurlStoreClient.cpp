/*
 * Talks WebDAV over https with libcurl. CurlStoreClient::Open builds a session and proves the
 * address and password with a depth-0 PROPFIND of the root, within a time bound. Each session call
 * resets and reuses the one easy handle (Prepare), runs it through PerformOnMulti with the
 * client's shared cancel, and judges it with JudgeExchange; when the server is untrusted it also
 * probes the certificate subject. A download first asks PROPFIND for the file's size, which bounds
 * the GET that a DownloadSink writes into the replaced local file. An upload PUTs the file and
 * then asks PROPFIND whether the stored size matches.
 */
#include "webstore/CurlStoreClient.h"

#include "platform/FileSystem.h"
#include "webstore/CurlRequest.h"
#include "webstore/PropfindAnswer.h"
#include "webstore/WebWeaverAddress.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Asks only whether each resource is a folder and what its length is, the two things
// ParsePropfindAnswer turns into items.
constexpr const char kPropfindBody[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<D:propfind xmlns:D=\"DAV:\"><D:prop><D:resourcetype/><D:getcontentlength/></D:prop></D:propfind>";

// The longest an untrusted server is given to show its certificate once more.
constexpr long kCertificateProbeMs = 5000;

struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;
using Clock = std::chrono::steady_clock;

// curl_global_init must run once, before any handle is made, and call_once keeps to that for every
// client made in the process.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// When an append fails, libcurl returns null and leaves the list as it was, so the headers added
// so far are kept and freed later.
HeaderList MakeHeaders(std::initializer_list<const char*> lines) {
    curl_slist* list = nullptr;
    for (const char* line : lines) {
        curl_slist* longer = curl_slist_append(list, line);
        if (longer == nullptr) break;
        list = longer;
    }
    return HeaderList(list);
}

// Returning 0 makes libcurl end the transfer with a write error, and bodyTooLong lets
// JudgeExchange name the cause. With maxBody 1000, 900 bytes held and a 200-byte chunk, the whole
// chunk is refused. A maxBody of 0, the default, refuses any body, so only Propfind uses this.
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

// Takes the answer of a request whose body is never read; without a write function, libcurl would
// print it to standard output.
size_t DiscardBody(char*, size_t size, size_t count, void*) {
    return size * count;
}

// The status is looked up at each chunk. A non-200 answer is swallowed, so the local file only
// ever gets the body of a success, and JudgeExchange reports the status.
size_t WriteToSink(char* data, size_t size, size_t count, void* user) {
    auto* exchange = static_cast<Exchange*>(user);
    const size_t bytes = size * count;
    long status = 0;
    curl_easy_getinfo(exchange->handle, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) return bytes;  // an error page is not the file
    return exchange->sink->Write(data, bytes) ? bytes : 0;
}

// An upload's bytes: size bytes of the open file, from its start.
struct UploadReader {
    int fd = -1;
    int64_t size = 0;
    // Also the file offset of the next read.
    int64_t sent = 0;
    bool shorter = false;  // the file ended before its size
    bool failed = false;
};

// Reads at the offset sent rather than at the descriptor's position, and stops at size even when
// the file has grown. With size 10, sent 8 and a 16384-byte buffer, it reads 2 bytes, and the next
// call returns 0, which ends the upload. A failed read, or one that ends early, aborts the
// transfer and leaves a flag for UploadFrom.
size_t ReadFromSource(char* buffer, size_t size, size_t count, void* user) {
    auto* reader = static_cast<UploadReader*>(user);
    const int64_t left = reader->size - reader->sent;
    if (left <= 0) return 0;
    const size_t want = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(size * count)));
    const ssize_t got = plat::ReadAt(reader->fd, buffer, want, reader->sent);
    if (got < 0) {
        reader->failed = true;
        return CURL_READFUNC_ABORT;
    }
    if (got == 0) {
        reader->shorter = true;
        return CURL_READFUNC_ABORT;
    }
    reader->sent += got;
    return static_cast<size_t>(got);
}

// Every request is built on the one easy handle m_handle and sent with m_user and m_password;
// m_until bounds requests only while Open checks the log-on.
class CurlStoreSession final : public IStoreSession {
public:
    CurlStoreSession(CurlHandle handle, CurlMulti multi, std::string address, std::string user, std::string password,
                     const CurlStoreOptions& options, std::shared_ptr<StoreCancel> cancel)
        : m_handle(std::move(handle)), m_multi(std::move(multi)), m_address(std::move(address)),
          m_user(std::move(user)), m_password(std::move(password)), m_options(options), m_cancel(std::move(cancel)) {}

    // explicit_bzero overwrites the password's bytes in a way the compiler may not drop as a dead
    // store.
    ~CurlStoreSession() override { explicit_bzero(m_password.data(), m_password.size()); }

    CurlStoreSession(const CurlStoreSession&) = delete;
    CurlStoreSession& operator=(const CurlStoreSession&) = delete;

    const std::string& Address() const override { return m_address; }

    // Every request ends by then (the log-on's bound); none: no such bound.
    void LimitUntil(std::optional<Clock::time_point> until) { m_until = until; }

    StoreResult List(const std::string& folder, std::vector<StoreEntry>& entries) override {
        entries.clear();
        const std::string url = UrlOf(folder, true);
        std::vector<PropfindItem> items;
        StoreResult result = Propfind(url, 1, items);
        if (!result.Ok()) return result;
        // A depth-1 answer lists the folder itself as well as its children, and its normalized
        // path singles it out.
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
        // Depth 0 describes just the one resource, and a file at that path is NotFound as well.
        if (items.empty() || !items.front().folder) return {StoreError::NotFound, "not a folder"};
        return {};
    }

    StoreResult Download(const std::string& file, const std::string& localPath) override {
        if (EncodeStorePath(file).empty()) return {StoreError::Other, "no file named"};
        // The size the store lists for the file bounds what is taken.
        std::vector<PropfindItem> items;
        StoreResult result = Propfind(UrlOf(file, false), 0, items);
        if (!result.Ok()) return result;
        if (items.empty() || items.front().folder) return {StoreError::NotFound, "not a file"};
        const DownloadLimits& limits = m_options.download;
        const PropfindItem& listed = items.front();
        if (listed.size > limits.maxBytes) {
            return {StoreError::TooLarge, "listed with " + std::to_string(listed.size) + " bytes, more than " +
                                              std::to_string(limits.maxBytes)};
        }
        // A listed size of 1000 bytes, a margin of 100 and a maximum of 5000 give a bound of 1100;
        // when the store gave no size, the bound stays at 5000.
        const int64_t bound =
            listed.sizeKnown ? std::min(listed.size + limits.marginBytes, limits.maxBytes) : limits.maxBytes;
        const bool written = plat::ReplaceFileWith(localPath, [&](int fd) {
            DownloadSink sink(fd, bound, limits.freeSpaceFloor);
            // Free space for the listed size is checked before any byte is requested.
            if (!sink.HasRoomFor(listed.size)) {
                result = sink.Stop();
            } else {
                // The deadline follows the listed size, or the bound when no size was listed.
                result = Get(UrlOf(file, false), sink, bound, listed.sizeKnown ? listed.size : bound);
            }
            if (!result.Ok()) errno = EIO;
            return result.Ok();
        });
        // The request's own result is checked before written, so a failed GET reports its cause
        // rather than an errno text.
        if (!result.Ok()) return result;
        if (!written) return {StoreError::Other, std::string("local file not replaced: ") + std::strerror(errno)};
        return {};
    }

    StoreResult UploadFrom(const UploadSource& source, const std::string& file) override {
        if (EncodeStorePath(file).empty()) return {StoreError::Other, "no file named"};
        if (source.fd < 0 || source.size < 0) return {StoreError::Other, "local file cannot be read"};
        UploadReader reader{source.fd, source.size};
        Exchange exchange;
        Prepare(exchange, UrlOf(file, false), TransferLimitMs(source.size), true);
        CURL* handle = m_handle.get();
        curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(handle, CURLOPT_READFUNCTION, ReadFromSource);
        curl_easy_setopt(handle, CURLOPT_READDATA, &reader);
        // Announces the length up front, so the server knows how many bytes to expect.
        curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(source.size));
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, DiscardBody);
        Perform(exchange);
        // A local read that aborts the transfer shows up as a libcurl error, so the reader's flags
        // are checked first.
        if (reader.failed || reader.shorter) {
            return {StoreError::Other, reader.failed ? "local file not read" : "local file shorter than it was"};
        }
        StoreResult result = Judged(exchange, {200, 201, 204});
        if (!result.Ok()) return result;

        // The answer alone does not prove the bytes are stored: ask for the size.
        std::vector<PropfindItem> items;
        result = Propfind(UrlOf(file, false), 0, items);
        if (!result.Ok()) return result;
        // -1 stands for a missing file or a folder, and it never equals source.size, which was
        // checked to be 0 or more.
        const int64_t stored = items.empty() || items.front().folder ? -1 : items.front().size;
        if (stored != source.size) {
            return {StoreError::Other,
                    "the store holds " + std::to_string(stored) + " of " + std::to_string(source.size) + " bytes"};
        }
        return {};
    }

    StoreResult Delete(const std::string& path) override {
        // An empty path would name the whole store.
        if (EncodeStorePath(path).empty()) return {StoreError::Other, "will not delete the store's root"};
        Exchange exchange;
        Prepare(exchange, UrlOf(path, false), RequestLimitMs(), false);
        curl_easy_setopt(m_handle.get(), CURLOPT_CUSTOMREQUEST, "DELETE");
        curl_easy_setopt(m_handle.get(), CURLOPT_WRITEFUNCTION, DiscardBody);
        Perform(exchange);
        return Judged(exchange, {200, 204});
    }

    StoreResult MakeFolder(const std::string& folder) override {
        if (EncodeStorePath(folder).empty()) return {StoreError::Other, "the store's root is there already"};
        Exchange exchange;
        Prepare(exchange, UrlOf(folder, true), RequestLimitMs(), false);
        curl_easy_setopt(m_handle.get(), CURLOPT_CUSTOMREQUEST, "MKCOL");
        curl_easy_setopt(m_handle.get(), CURLOPT_WRITEFUNCTION, DiscardBody);
        Perform(exchange);
        // Only 201 counts as success here; any other status, even another 2xx, is an error.
        return Judged(exchange, {201});
    }

private:
    // An empty encoded path names the root, which is the address itself, and a folder's URL ends
    // in "/".
    std::string UrlOf(const std::string& path, bool folder) const {
        const std::string encoded = EncodeStorePath(path);
        std::string url = encoded.empty() ? m_address : m_address + "/" + encoded;
        if (folder) url += '/';
        return url;
    }

    // own, or what is left of the log-on's bound when that is less; at
    // least a millisecond, so a request without time left fails at once.
    long Capped(long own) const {
        // With the bound 300 ms away and own at 30000, this gives 300; once the bound has passed,
        // left is negative and is clamped to 1.
        if (!m_until) return own;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*m_until - Clock::now()).count();
        return std::clamp<long long>(left, 1, own);
    }

    long RequestLimitMs() const { return Capped(m_options.timeouts.requestMs); }

    // The request's time and the time the bytes take at the slowest rate.
    long TransferLimitMs(int64_t bytes) const {
        const StoreTimeouts& t = m_options.timeouts;
        const int64_t rate = std::max<int64_t>(t.slowestBytesPerSecond, 1);
        // With 10,000,000 bytes at 100,000 bytes a second, seconds is 101 and the limit is
        // requestMs + 101000. The cap on seconds keeps seconds * 1000 well inside a long, and a
        // rate of at least 1 prevents a division by zero.
        const int64_t seconds = std::min<int64_t>(std::max<int64_t>(bytes, 0) / rate + 1, LONG_MAX / 4000);
        return Capped(t.requestMs + static_cast<long>(seconds * 1000));
    }

    // Every request starts from a clean handle, which keeps its connection.
    void Prepare(Exchange& exchange, const std::string& url, long limitMs, bool transfer) {
        CURL* handle = m_handle.get();
        // curl_easy_reset drops the previous request's method, body, upload and callbacks. The
        // exchange's error buffer is hooked in here, so the exchange must live until Perform
        // returns.
        curl_easy_reset(handle);
        exchange.handle = handle;
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, exchange.error);
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        // The password never goes out in clear.
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
        // A redirect could carry the password to another host.
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
        // Basic at once: one request is one log-in attempt, never two.
        curl_easy_setopt(handle, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(handle, CURLOPT_USERNAME, m_user.c_str());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, m_password.c_str());
        curl_easy_setopt(handle, CURLOPT_USERAGENT, "OrvVandel");
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, std::min(m_options.timeouts.connectMs, limitMs));
        curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, limitMs);
        if (transfer) {
            // A transfer ends when fewer than stallBytesPerSecond (at least 1) arrive for
            // stallSeconds in a row, so a stalled connection fails before its deadline.
            curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, std::max(m_options.timeouts.stallBytesPerSecond, 1L));
            curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, m_options.timeouts.stallSeconds);
        }
        // Without caFile, libcurl uses its default certificate store.
        if (!m_options.caFile.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, m_options.caFile.c_str());
    }

    void Perform(Exchange& exchange) { PerformOnMulti(m_multi.get(), exchange, *m_cancel); }

    // The judgement, with an untrusted certificate's subject read for the teacher.
    StoreResult Judged(const Exchange& exchange, std::initializer_list<long> expected) {
        // The probe gets at most kCertificateProbeMs, and never more than the log-on bound leaves.
        StoreResult result = JudgeExchange(exchange, expected);
        if (result.error == StoreError::Untrusted) {
            result.certificate = ReadCertificateSubject(m_address, m_options.timeouts.connectMs,
                                                        Capped(kCertificateProbeMs), *m_cancel);
        }
        return result;
    }

    // The deadline follows the size expected; the margin above it is for a
    // file that grew a little, not for a server that trickles.
    StoreResult Get(const std::string& url, DownloadSink& sink, int64_t bound, int64_t expected) {
        Exchange exchange;
        exchange.sink = &sink;
        Prepare(exchange, url, TransferLimitMs(expected), true);
        CURL* handle = m_handle.get();
        // A length announced beyond the bound ends the download before its body.
        curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(bound));
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, WriteToSink);
        // The exchange, not the sink, is the write data, because WriteToSink needs its handle to
        // read the status.
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &exchange);
        Perform(exchange);
        return Judged(exchange, {200});
    }

    StoreResult Propfind(const std::string& url, int depth, std::vector<PropfindItem>& items) {
        items.clear();
        Exchange exchange;
        exchange.maxBody = m_options.maxAnswerBytes;
        Prepare(exchange, url, RequestLimitMs(), false);
        // libcurl keeps only a pointer to the header list, so headers must live until Propfind
        // returns, past Perform.
        const HeaderList headers =
            MakeHeaders({depth == 0 ? "Depth: 0" : "Depth: 1", "Content-Type: application/xml; charset=utf-8"});
        CURL* handle = m_handle.get();
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "PROPFIND");
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, kPropfindBody);
        // sizeof counts the array's terminating NUL, which is not sent.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(sizeof kPropfindBody - 1));
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, CollectBody);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &exchange);
        Perform(exchange);
        StoreResult result = Judged(exchange, {207});
        if (!result.Ok()) return result;
        if (!ParsePropfindAnswer(exchange.body, items)) return {StoreError::Other, "unreadable PROPFIND answer"};
        return {};
    }

    CurlHandle m_handle;
    CurlMulti m_multi;  // runs the handle's requests, so a cancel can end them at once
    const std::string m_address;  // without a trailing "/"
    const std::string m_user;
    std::string m_password;  // wiped when the session ends
    const CurlStoreOptions m_options;
    const std::shared_ptr<StoreCancel> m_cancel;
    // Set only while Open checks the log-on.
    std::optional<Clock::time_point> m_until;
};

}  // namespace

// Every session this client opens shares its cancel, so one cancel reaches all of their requests.
CurlStoreClient::CurlStoreClient(CurlStoreOptions options)
    : m_options(std::move(options)), m_cancel(std::make_shared<StoreCancel>()) {
    InitCurlOnce();
}

StoreResult CurlStoreClient::Open(const std::string& address, const std::string& user, const std::string& password,
                                  std::unique_ptr<IStoreSession>& session, std::chrono::milliseconds within) {
    // Emptied first, so every failure leaves the caller without a session.
    session.reset();
    if (!StartsWithHttpsScheme(address)) return {StoreError::NotSecure, "not an https address"};
    if (m_cancel->IsCancelled()) return {StoreError::Cancelled, "cancelled"};
    CurlHandle handle(curl_easy_init());
    CurlMulti multi(curl_multi_init());
    if (!handle || !multi) return {StoreError::Other, "no curl handle"};
    std::string root = address;
    while (!root.empty() && root.back() == '/') root.pop_back();
    auto opened = std::make_unique<CurlStoreSession>(std::move(handle), std::move(multi), std::move(root), user,
                                                     password, m_options, m_cancel);
    // A bound beyond a day counts as none (and cannot overflow the clock).
    if (within < std::chrono::hours(24)) opened->LimitUntil(Clock::now() + within);
    // A depth-0 PROPFIND of the root proves the address, the certificate and the password at once;
    // a refused password comes back as 401, which is RefusedPassword.
    StoreResult result = opened->FolderExists("");
    // Later requests use only their own limits.
    opened->LimitUntil(std::nullopt);
    if (!result.Ok()) return result;
    session = std::move(opened);
    return {};
}
