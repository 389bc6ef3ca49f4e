#pragma once
// A user's file store on a WebDAV server (the school platform's WebWeaver
// store), reached without a desktop session, FUSE or root: where the console
// on Windows maps the store as a drive, here it opens a session and sends the
// requests itself. CurlStoreClient.h holds the real client; tests use a fake.
//
// Paths inside a session are relative to its root address, folders separated
// by "/" (a "\" counts as one too, as in stored settings); "" is the root.

#include "webstore/StoreCancel.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

enum class StoreError {
    None,
    RefusedPassword,  // the server refused the user name or password
    NotFound,         // no such folder or file (or, for an upload, its folder)
    Unreachable,      // no connection: the name is unknown, nobody listens, no route
    TimedOut,         // connected, but no (whole) answer within the deadline
    Transient,        // a connection broken off, a server that is busy or failing
    Untrusted,        // the server's certificate is not trusted (see StoreResult::certificate)
    NotSecure,        // the address is not https: the password would go out in clear
    TooLarge,         // a download beyond its listed size (with a margin) or the maximum
    NoSpace,          // a download would leave the local disk below its free-space floor
    Cancelled,        // the teacher cancelled the call
    Other,            // everything else: refused by rule or quota, a bad answer
};

// A short English phrase for the log, e.g. "refused password".
const char* StoreErrorText(StoreError error);

struct StoreResult {
    StoreResult() = default;
    StoreResult(StoreError error_, std::string detail_) : error(error_), detail(std::move(detail_)) {}

    StoreError error = StoreError::None;
    // What went wrong, for the log ("HTTP 404", curl's message); never holds
    // the password.
    std::string detail;
    // With Untrusted: the subject of the certificate the server showed, as
    // one line of plain text ("" when it could not be read).
    std::string certificate;
    bool Ok() const { return error == StoreError::None; }
};

enum class StoreEntryKind { File, Folder };

struct StoreEntry {
    std::string name;  // one path segment, decoded to UTF-8
    StoreEntryKind kind = StoreEntryKind::File;
    int64_t size = 0;  // bytes; 0 for a folder
};

// A local file held open for an upload: what is sent is read from the
// descriptor, so it is the file that was opened, whatever is renamed over
// its path meanwhile. size bytes are sent from its start.
struct UploadSource {
    int fd = -1;
    int64_t size = 0;
};

// One user's session on the store. Not for two threads at once; every call
// ends within its time-outs, or at once when the client's cancel is set.
class IStoreSession {
public:
    virtual ~IStoreSession() = default;

    // The root address the session was opened on.
    virtual const std::string& Address() const = 0;

    // The entries directly inside folder, in the server's order.
    virtual StoreResult List(const std::string& folder, std::vector<StoreEntry>& entries) = 0;
    // Ok when folder exists and is a folder; NotFound when it is missing or a file.
    virtual StoreResult FolderExists(const std::string& folder) = 0;
    // Writes the file to localPath, replacing what is there only once the
    // whole file has arrived. A download is bounded: by the size the store
    // lists for the file (with a small margin), by an absolute maximum and by
    // the free space the local disk must keep; beyond any of them it stops,
    // and nothing of it is left on the disk.
    virtual StoreResult Download(const std::string& file, const std::string& localPath) = 0;
    // Stores source as file, overwriting, and is Ok only when the store then
    // reports source's size for it.
    virtual StoreResult UploadFrom(const UploadSource& source, const std::string& file) = 0;
    // The same from the regular file at localPath, opened here.
    StoreResult Upload(const std::string& localPath, const std::string& file);
    // Removes a file (or a folder with everything in it).
    virtual StoreResult Delete(const std::string& path) = 0;
    // Makes the folder inside its existing parent; Ok only when it was made
    // now (a folder or file of that name already there is Other).
    virtual StoreResult MakeFolder(const std::string& folder) = 0;
};

inline constexpr std::chrono::milliseconds kNoStoreTimeLimit = std::chrono::milliseconds::max();

class IStoreClient {
public:
    virtual ~IStoreClient() = default;

    // Logs on at address (a store folder, see WebWeaverStoreAddress) and
    // checks that it is a folder, all within the time given (besides the
    // client's own time-outs). Only https addresses are taken: any other is
    // NotSecure before a request is made. On success session holds the new
    // session; otherwise it is reset and the result says why.
    virtual StoreResult Open(const std::string& address, const std::string& user, const std::string& password,
                             std::unique_ptr<IStoreSession>& session, std::chrono::milliseconds within) = 0;
    StoreResult Open(const std::string& address, const std::string& user, const std::string& password,
                     std::unique_ptr<IStoreSession>& session) {
        return Open(address, user, password, session, kNoStoreTimeLimit);
    }

    // The cancel of this client's calls and of its sessions' calls.
    virtual StoreCancel& Cancellation() = 0;
};
