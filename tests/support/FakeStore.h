#pragma once
// The WebWeaver store in memory, behind the store client's interface, for
// tests of what uses the store: accounts, folders and files keyed by their
// full address as WebWeaverStoreAddress builds it, every log-on attempt
// recorded, and failures scripted per address or file name. Thread-safe, as
// the console calls its store off the GUI thread.

#include "webstore/StoreClient.h"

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
    };

    FakeStore();

    // A user whose store root is address (made as a folder).
    void AddAccount(const std::string& address, const std::string& user, const std::string& password);
    void AddFolder(const std::string& address);
    void AddFile(const std::string& address, const std::string& content);

    // Every open of address fails with error (before the password is looked at).
    void FailOpen(const std::string& address, StoreError error);
    // Uploads of a file with this name fail with error.
    void RefuseUpload(const std::string& name, StoreError error);
    // Uploads of a file with this name keep one byte less than was sent.
    void StoreShort(const std::string& name);

    bool HasFolder(const std::string& address) const;
    bool HasFile(const std::string& address) const;
    std::string FileContent(const std::string& address) const;
    std::vector<Attempt> Attempts() const;

    StoreResult Open(const std::string& address, const std::string& user, const std::string& password,
                     std::unique_ptr<IStoreSession>& session) override;

    struct State {
        mutable std::mutex lock;  // guards everything below
        std::map<std::string, std::pair<std::string, std::string>> accounts;  // root -> user, password
        std::set<std::string> folders;
        std::map<std::string, std::string> files;
        std::map<std::string, StoreError> openFailures;
        std::map<std::string, StoreError> uploadFailures;
        std::set<std::string> shortNames;
        std::vector<Attempt> attempts;
    };

private:
    std::shared_ptr<State> state_;
};

}  // namespace orvtest
