/*
 * Runs one libcurl easy handle on a multi handle and turns what came back into a StoreResult.
 * PerformOnMulti drives the transfer and also waits on the cancel's wake descriptor, so a cancel
 * ends it between steps. JudgeExchange then reads the Exchange it filled: a sink's stop reason or
 * an over-long answer comes before the HTTP status, and the status comes before the libcurl code.
 * DownloadSink checks the size bound and the free space before each write, and
 * ReadCertificateSubject reads a certificate subject over a separate, unverified connection that
 * OneLine flattens.
 */
#include "webstore/CurlRequest.h"

#include "base/FreeSpaceWatch.h"
#include "platform/FileHandle.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace {

// The longest a request waits for the network before it looks at the cancel
// again; with the cancel's descriptor in the wait it wakes at once anyway.
constexpr int kPollStepMs = 250;
// An untrusted certificate's subject is shown to the teacher: one line, this long at most.
constexpr size_t kMaxSubjectBytes = 300;

// Prefers the detailed message libcurl wrote into the exchange's error buffer and falls back to
// the generic text of the code when that buffer stayed empty.
std::string CurlText(const Exchange& exchange) {
    return exchange.error[0] != '\0' ? exchange.error : curl_easy_strerror(exchange.code);
}

// HTTP 408 and 429 and the gateway or server outages count as Transient; any status not listed
// here, 2xx and 3xx included, is Other.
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

// A failed resolve or connect is Unreachable, a broken or cut-off connection is Transient, and a
// length over CURLOPT_MAXFILESIZE_LARGE is TooLarge.
StoreError ErrorOfCode(CURLcode code) {
    switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT: return StoreError::Unreachable;
    case CURLE_OPERATION_TIMEDOUT: return StoreError::TimedOut;
    case CURLE_PEER_FAILED_VERIFICATION: return StoreError::Untrusted;
    case CURLE_FILESIZE_EXCEEDED: return StoreError::TooLarge;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM: return StoreError::Transient;
    default: return StoreError::Other;
    }
}

// Control characters become blanks and the text is cut on a character
// boundary: the server chose these bytes.
std::string OneLine(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    std::string line;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        line += byte < 0x20 || byte == 0x7F ? ' ' : c;
    }
    // Backs the cut off UTF-8 continuation bytes (10xxxxxx) so no character is split. With 301
    // bytes, where bytes 299 and 300 continue a character begun at 298, cut moves from 300 to 298
    // and the line keeps 298 bytes.
    if (line.size() > kMaxSubjectBytes) {
        size_t cut = kMaxSubjectBytes;
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        line.resize(cut);
    }
    return line;
}

}  // namespace

// Asks FreeSpaceWatch about the disk that holds the open descriptor. A refusal is kept as a
// NoSpace stop with its reason, which JudgeExchange later reports in place of libcurl's write
// error.
bool DownloadSink::HasRoomFor(int64_t bytes) {
    std::string why;
    const bool room = m_space.HasRoom(
        bytes,
        [this](int64_t& available, int64_t& total) { return plat::DescriptorFileSystemSpace(m_fd, available, total); },
        why);
    if (!room) m_stop = {StoreError::NoSpace, why};
    return room;
}

bool DownloadSink::Write(const char* data, size_t bytes) {
    const auto count = static_cast<int64_t>(bytes);
    // Compared as a difference so the sum cannot overflow. With a limit of 1000, 900 bytes written
    // and a 200-byte chunk, 200 > 100, so the whole chunk is refused and none of it is written.
    if (count > m_limit - m_written) {
        m_stop = {StoreError::TooLarge, "more than " + std::to_string(m_limit) + " bytes arrived"};
        return false;
    }
    if (!HasRoomFor(count)) return false;
    if (plat::WriteFully(m_fd, data, bytes) != static_cast<ssize_t>(bytes)) {
        m_stop = {StoreError::Other, std::string("local file not written: ") + std::strerror(errno)};
        return false;
    }
    m_written += count;
    return true;
}

void PerformOnMulti(CURLM* multi, Exchange& exchange, const StoreCancel& cancel) {
    CURL* easy = exchange.handle;
    // A cancel set before the start leaves the handle off the multi and the status at 0.
    if (cancel.IsCancelled()) {
        exchange.cancelled = true;
        return;
    }
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
        exchange.code = CURLE_FAILED_INIT;
        return;
    }
    // Each turn lets libcurl work and drains every queued message; only this handle's DONE ends
    // the loop. It then checks the cancel and sleeps in curl_multi_poll until the network, the
    // cancel's wake descriptor or kPollStepMs wakes it.
    for (bool done = false; !done;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            exchange.code = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg != CURLMSG_DONE || message->easy_handle != easy) continue;
            exchange.code = message->data.result;
            done = true;
        }
        if (done) break;
        if (cancel.IsCancelled()) {
            exchange.cancelled = true;
            break;
        }
        curl_waitfd wake{cancel.WakeFd(), CURL_WAIT_POLLIN, 0};
        const bool withWake = wake.fd >= 0;
        curl_multi_poll(multi, withWake ? &wake : nullptr, withWake ? 1u : 0u, kPollStepMs, nullptr);
    }
    // Read even after a cancel or a failure, and it stays 0 when no answer came. Removing the
    // handle lets the same easy handle be added to a multi again.
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &exchange.status);
    curl_multi_remove_handle(multi, easy);
}

StoreResult JudgeExchange(const Exchange& exchange, std::initializer_list<long> expected) {
    if (exchange.cancelled) return {StoreError::Cancelled, "cancelled"};
    // A refusing sink and an over-long body both make libcurl fail with a write error, so their
    // own reasons are taken first.
    if (exchange.sink != nullptr && !exchange.sink->Stop().Ok()) return exchange.sink->Stop();
    if (exchange.bodyTooLong) return {StoreError::Other, "answer longer than " + std::to_string(exchange.maxBody) + " bytes"};
    const bool expectedStatus = std::find(expected.begin(), expected.end(), exchange.status) != expected.end();
    // A server that answered with an error may have closed before we finished sending.
    if (exchange.status >= 400 || (exchange.code == CURLE_OK && !expectedStatus)) {
        // Status 404 with CURLE_OK gives NotFound "HTTP 404", and a 200 to a request that expects
        // 207 gives Other "HTTP 200".
        return {ErrorOfStatus(exchange.status), "HTTP " + std::to_string(exchange.status)};
    }
    // No answer at all, such as a refused connection, leaves status 0 and ends here:
    // CURLE_COULDNT_CONNECT becomes Unreachable.
    if (exchange.code != CURLE_OK) return {ErrorOfCode(exchange.code), CurlText(exchange)};
    return {};
}

std::string ReadCertificateSubject(const std::string& url, long connectMs, long limitMs, const StoreCancel& cancel) {
    CurlHandle handle(curl_easy_init());
    CurlMulti multi(curl_multi_init());
    if (!handle || !multi) return {};
    Exchange exchange;
    exchange.handle = handle.get();
    CURL* h = handle.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, exchange.error);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    // Connect and handshake only: nothing is sent to a server we do not trust.
    curl_easy_setopt(h, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 0L);
    // With verification off, the handshake completes against the untrusted certificate, and
    // CERTINFO keeps the chain so it can be read below.
    curl_easy_setopt(h, CURLOPT_CERTINFO, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, std::min(connectMs, limitMs));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, limitMs);
    PerformOnMulti(multi.get(), exchange, cancel);
    if (exchange.cancelled || exchange.code != CURLE_OK) return {};
    curl_certinfo* info = nullptr;
    if (curl_easy_getinfo(h, CURLINFO_CERTINFO, &info) != CURLE_OK || info == nullptr || info->num_of_certs < 1) {
        return {};
    }
    constexpr std::string_view kSubject = "Subject:";
    // The first certificate of the chain is the server's own, and libcurl lists its fields as
    // "Name:value" lines.
    for (const curl_slist* line = info->certinfo[0]; line != nullptr; line = line->next) {
        const std::string_view text(line->data);
        if (text.starts_with(kSubject)) return OneLine(text.substr(kSubject.size()));
    }
    return {};
}
