#pragma once
// The WebWeaver store in memory, behind the store client's interface, for
// tests of what uses the store: accounts, folders and files keyed by their
// full address as WebWeaverStoreAddress builds it, every log-on attempt
// recorded, and failures scripted per address or file name. Thread-safe, as
// the console calls its store off the GUI thread.

#include "webstore/StoreClient.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace orvtest {

class FakeStore : public IStoreClient {
public:
    struct Attempt {
        std::string address;
        std::string user;
        std::string password;
        std::chrono::milliseconds within{0};
    };

    FakeStore();

    // A user whose store root is address (made as a folder).
    void AddAccount(const std::string& address, const std::string& user, const std::string& password);
    void AddFolder(const std::string& address);
    void AddFile(const std::string& address, const std::string& content);

    // Every open of address fails with error (before the password is looked
    // at), with certificate as the subject of an untrusted one.
    void FailOpen(const std::string& address, StoreError error, const std::string& certificate = {});
    // Uploads of a file with this name fail with error.
    void RefuseUpload(const std::string& name, StoreError error);
    // Uploads of a file with this name keep one byte less than was sent.
    void StoreShort(const std::string& name);
    // Downloads and uploads of a file of this name, and listings of a folder
    // of this name, wait, as on a server that never answers, until the
    // client's cancel is set (they end Cancelled) or thirty seconds have
    // passed (TimedOut).
    void Hang(const std::string& name);
    // Runs during an upload of a file of this name, after the file's bytes
    // were read and before they are stored.
    void DuringUpload(const std::string& name, std::function<void()> action);

    bool HasFolder(const std::string& address) const;
    bool HasFile(const std::string& address) const;
    std::string FileContent(const std::string& address) const;
    std::vector<Attempt> Attempts() const;
    // How each call that hung has ended so far, in order: Cancelled when the
    // cancel ended it while the store still held its answer.
    std::vector<StoreError> HangEnds() const;

    using IStoreClient::Open;
    StoreResult Open(const std::string& address, const std::string& user, const std::string& password,
                     std::unique_ptr<IStoreSession>& session, std::chrono::milliseconds within) override;
    StoreCancel& Cancellation() override { return state_->cancel; }

    struct State {
        mutable std::mutex lock;  // guards everything below
        std::map<std::string, std::pair<std::string, std::string>> accounts;  // root -> user, password
        std::set<std::string> folders;
        std::map<std::string, std::string> files;
        std::map<std::string, StoreResult> openFailures;
        std::map<std::string, StoreError> uploadFailures;
        std::set<std::string> shortNames;
        std::set<std::string> hanging;
        std::map<std::string, std::function<void()>> duringUpload;
        std::vector<Attempt> attempts;
        std::vector<StoreError> hangEnds;
        StoreCancel cancel;  // thread-safe itself
    };

private:
    std::shared_ptr<State> state_;
};

}  // namespace orvtest
