/*
 * Gives each StoreError its log phrase, and implements Upload by opening the local file and
 * passing its descriptor and size to the session's UploadFrom.
 */
#include "webstore/StoreClient.h"

#include "platform/HeldFile.h"

const char* StoreErrorText(StoreError error) {
    switch (error) {
    case StoreError::None: return "done";
    case StoreError::RefusedPassword: return "refused password";
    case StoreError::NotFound: return "not found";
    case StoreError::Unreachable: return "not reachable";
    case StoreError::TimedOut: return "no answer in time";
    case StoreError::Transient: return "no answer";
    case StoreError::Untrusted: return "untrusted certificate";
    case StoreError::NotSecure: return "not https";
    case StoreError::TooLarge: return "too large";
    case StoreError::NoSpace: return "no space";
    case StoreError::Cancelled: return "cancelled";
    case StoreError::Other: return "refused";
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer.
    return "unknown";
}

StoreResult IStoreSession::Upload(const std::string& localPath, const std::string& file) {
    plat::HeldFile source;
    // source lives until UploadFrom returns, so its descriptor is still held while the bytes are
    // sent.
    if (!source.Open(localPath)) return {StoreError::Other, "local file cannot be read"};
    return UploadFrom({source.Fd(), source.Size()}, file);
}
