#pragma once
// The store client over HTTP(S) with libcurl. Every request has a time-out;
// the certificate is always verified (against the system's CA store unless a
// CA file is given); the password goes to the server in the Authorization
// header only, never into an address, a command line or a message.

#include "webstore/StoreClient.h"

#include <cstddef>
#include <string>

struct StoreTimeouts {
    long connectMs = 10000;
    // The whole of a listing, a check or a delete.
    long requestMs = 30000;
    // A download or upload ends when no byte moves for this long.
    long stallSeconds = 30;
};

struct CurlStoreOptions {
    StoreTimeouts timeouts;
    // PEM file of the certificates to trust instead of the system's store.
    std::string caFile;
    // The longest PROPFIND answer taken (about 20000 entries).
    size_t maxAnswerBytes = 8u * 1024 * 1024;
};

class CurlStoreClient : public IStoreClient {
public:
    explicit CurlStoreClient(CurlStoreOptions options = {});

    StoreResult Open(const std::string& address, const std::string& user, const std::string& password,
                     std::unique_ptr<IStoreSession>& session) override;

private:
    CurlStoreOptions m_options;
};
