#pragma once
// A user's file store on a WebDAV server (the school platform's WebWeaver
// store), reached without a desktop session, FUSE or root: where the console
// on Windows maps the store as a drive, here it opens a session and sends the
// requests itself. CurlStoreClient.h holds the real client; tests use a fake.
//
// Paths inside a session are relative to its root address, folders separated
// by "/" (a "\" counts as one too, as in stored settings); "" is the root.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class StoreError {
    None,
    RefusedPassword,  // the server refused the user name or password
    NotFound,         // no such folder or file (or, for an upload, its folder)
    Transient,        // no connection, a time-out, a server that is busy or failing
    Other,            // everything else: refused by rule or quota, a certificate, a bad answer
};

// A short English phrase for the log, e.g. "refused password".
const char* StoreErrorText(StoreError error);

struct StoreResult {
    StoreError error = StoreError::None;
    // What went wrong, for the log ("HTTP 404", curl's message); never holds
    // the password.
    std::string detail;
    bool Ok() const { return error == StoreError::None; }
};

enum class StoreEntryKind { File, Folder };

struct StoreEntry {
    std::string name;  // one path segment, decoded to UTF-8
    StoreEntryKind kind = StoreEntryKind::File;
    int64_t size = 0;  // bytes; 0 for a folder
};

// One user's session on the store. Not for two threads at once; every call
// ends within its time-outs.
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
    // whole file has arrived.
    virtual StoreResult Download(const std::string& file, const std::string& localPath) = 0;
    // Stores the local file as file, overwriting, and is Ok only when the
    // store then reports the local file's size for it.
    virtual StoreResult Upload(const std::string& localPath, const std::string& file) = 0;
    // Removes a file (or a folder with everything in it).
    virtual StoreResult Delete(const std::string& path) = 0;
    // Makes the folder inside its existing parent; Ok only when it was made
    // now (a folder or file of that name already there is Other).
    virtual StoreResult MakeFolder(const std::string& folder) = 0;
};

class IStoreClient {
public:
    virtual ~IStoreClient() = default;

    // Logs on at address (a store folder, see WebWeaverStoreAddress) and
    // checks that it is a folder. On success session holds the new session;
    // otherwise it is reset and the result says why.
    virtual StoreResult Open(const std::string& address, const std::string& user, const std::string& password,
                             std::unique_ptr<IStoreSession>& session) = 0;
};
