#pragma once
// The store client over HTTPS with libcurl. Every request has a total
// deadline besides the low-speed limit, and ends at once when the client's
// cancel is set; only https addresses are taken, so the password never goes
// out in clear; the certificate is always verified (against the system's CA
// store unless a CA file is given); the password goes to the server in the
// Authorization header only, never into an address, a command line or a
// message.

#include "base/FreeSpaceWatch.h"
#include "webstore/StoreClient.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct StoreTimeouts {
    long connectMs = 10000;
    // The whole of a listing, a check or a delete; the base of a transfer's deadline.
    long requestMs = 30000;
    // A download or upload also ends when fewer than stallBytesPerSecond
    // move for this long: a server that trickles a file whose size it does
    // not list would otherwise hold the teacher until the deadline of the
    // largest file taken.
    long stallSeconds = 30;
    long stallBytesPerSecond = 1024;
    // A transfer's deadline: requestMs and the time its bytes take at this
    // rate, the slowest a school's network is taken to be.
    int64_t slowestBytesPerSecond = 32 * 1024;
};

struct DownloadLimits {
    // Bytes taken beyond the size the store lists for the file, which may
    // have grown a little since it was listed.
    int64_t marginBytes = int64_t{1} << 20;
    // No download is larger, whatever the store lists.
    int64_t maxBytes = int64_t{4} << 30;
    // The free bytes a download leaves on the local disk.
    int64_t freeSpaceFloor = FreeSpaceWatch::kAutomaticFloor;
};

struct CurlStoreOptions {
    StoreTimeouts timeouts;
    DownloadLimits download;
    // PEM file of the certificates to trust instead of the system's store.
    std::string caFile;
    // The longest PROPFIND answer taken (about 20000 entries).
    size_t maxAnswerBytes = 8u * 1024 * 1024;
};

class CurlStoreClient : public IStoreClient {
public:
    explicit CurlStoreClient(CurlStoreOptions options = {});

    using IStoreClient::Open;
    StoreResult Open(const std::string& address, const std::string& user, const std::string& password,
                     std::unique_ptr<IStoreSession>& session, std::chrono::milliseconds within) override;
    StoreCancel& Cancellation() override { return *m_cancel; }

private:
    CurlStoreOptions m_options;
    // Shared with the sessions, which may outlive the client.
    std::shared_ptr<StoreCancel> m_cancel;
};
