#include "tests/support/FakeStore.h"

#include "platform/FileSystem.h"
#include "webstore/WebWeaverAddress.h"

#include <utility>

namespace orvtest {
namespace {

std::string WithoutTrailingSlash(std::string address) {
    while (!address.empty() && address.back() == '/') address.pop_back();
    return address;
}

std::string Join(const std::string& root, const std::string& path) {
    const std::string encoded = EncodeStorePath(path);
    return encoded.empty() ? root : root + "/" + encoded;
}

std::string LastName(const std::string& address) {
    return PercentDecode(address.substr(address.rfind('/') + 1));
}

std::string Parent(const std::string& address) {
    return address.substr(0, address.rfind('/'));
}

class FakeSession final : public IStoreSession {
public:
    FakeSession(std::shared_ptr<FakeStore::State> state, std::string root)
        : state_(std::move(state)), root_(std::move(root)) {}

    const std::string& Address() const override { return root_; }

    StoreResult List(const std::string& folder, std::vector<StoreEntry>& entries) override {
        entries.clear();
        const std::string key = Join(root_, folder);
        std::lock_guard guard(state_->lock);
        if (state_->folders.count(key) == 0) return {StoreError::NotFound, "HTTP 404"};
        const std::string prefix = key + "/";
        for (const std::string& sub : state_->folders) {
            if (IsChild(prefix, sub)) entries.push_back({LastName(sub), StoreEntryKind::Folder, 0});
        }
        for (const auto& [path, content] : state_->files) {
            if (IsChild(prefix, path)) {
                entries.push_back({LastName(path), StoreEntryKind::File, static_cast<int64_t>(content.size())});
            }
        }
        return {};
    }

    StoreResult FolderExists(const std::string& folder) override {
        std::lock_guard guard(state_->lock);
        if (state_->folders.count(Join(root_, folder)) == 0) return {StoreError::NotFound, "HTTP 404"};
        return {};
    }

    StoreResult Download(const std::string& file, const std::string& localPath) override {
        std::string content;
        {
            std::lock_guard guard(state_->lock);
            const auto found = state_->files.find(Join(root_, file));
            if (found == state_->files.end()) return {StoreError::NotFound, "HTTP 404"};
            content = found->second;
        }
        if (!plat::ReplaceFileContents(localPath, content)) return {StoreError::Other, "local file not replaced"};
        return {};
    }

    StoreResult Upload(const std::string& localPath, const std::string& file) override {
        std::string content;
        if (!plat::ReadWholeFile(localPath, content, 256u * 1024 * 1024)) {
            return {StoreError::Other, "local file cannot be read"};
        }
        const std::string key = Join(root_, file);
        std::lock_guard guard(state_->lock);
        const auto refused = state_->uploadFailures.find(LastName(key));
        if (refused != state_->uploadFailures.end()) return {refused->second, "refused by the fake"};
        if (state_->folders.count(Parent(key)) == 0) return {StoreError::NotFound, "HTTP 409"};
        if (state_->shortNames.count(LastName(key)) != 0 && !content.empty()) {
            state_->files[key] = content.substr(0, content.size() - 1);
            return {StoreError::Other, "the store holds fewer bytes than were sent"};
        }
        state_->files[key] = std::move(content);
        return {};
    }

    StoreResult Delete(const std::string& path) override {
        if (EncodeStorePath(path).empty()) return {StoreError::Other, "will not delete the store's root"};
        const std::string key = Join(root_, path);
        std::lock_guard guard(state_->lock);
        if (state_->files.erase(key) != 0) return {};
        if (state_->folders.count(key) == 0) return {StoreError::NotFound, "HTTP 404"};
        std::erase_if(state_->folders, [&](const std::string& f) { return f == key || f.starts_with(key + "/"); });
        std::erase_if(state_->files, [&](const auto& entry) { return entry.first.starts_with(key + "/"); });
        return {};
    }

private:
    static bool IsChild(const std::string& prefix, const std::string& path) {
        return path.size() > prefix.size() && path.starts_with(prefix) &&
               path.find('/', prefix.size()) == std::string::npos;
    }

    std::shared_ptr<FakeStore::State> state_;
    const std::string root_;
};

}  // namespace

FakeStore::FakeStore() : state_(std::make_shared<State>()) {}

void FakeStore::AddAccount(const std::string& address, const std::string& user, const std::string& password) {
    std::lock_guard guard(state_->lock);
    const std::string root = WithoutTrailingSlash(address);
    state_->accounts[root] = {user, password};
    state_->folders.insert(root);
}

void FakeStore::AddFolder(const std::string& address) {
    std::lock_guard guard(state_->lock);
    state_->folders.insert(WithoutTrailingSlash(address));
}

void FakeStore::AddFile(const std::string& address, const std::string& content) {
    std::lock_guard guard(state_->lock);
    state_->files[address] = content;
}

void FakeStore::FailOpen(const std::string& address, StoreError error) {
    std::lock_guard guard(state_->lock);
    state_->openFailures[WithoutTrailingSlash(address)] = error;
}

void FakeStore::RefuseUpload(const std::string& name, StoreError error) {
    std::lock_guard guard(state_->lock);
    state_->uploadFailures[name] = error;
}

void FakeStore::StoreShort(const std::string& name) {
    std::lock_guard guard(state_->lock);
    state_->shortNames.insert(name);
}

bool FakeStore::HasFolder(const std::string& address) const {
    std::lock_guard guard(state_->lock);
    return state_->folders.count(WithoutTrailingSlash(address)) != 0;
}

bool FakeStore::HasFile(const std::string& address) const {
    std::lock_guard guard(state_->lock);
    return state_->files.count(address) != 0;
}

std::string FakeStore::FileContent(const std::string& address) const {
    std::lock_guard guard(state_->lock);
    const auto found = state_->files.find(address);
    return found == state_->files.end() ? std::string() : found->second;
}

std::vector<FakeStore::Attempt> FakeStore::Attempts() const {
    std::lock_guard guard(state_->lock);
    return state_->attempts;
}

// A store root belongs to the account whose root it is or lies below; the
// password is checked before the folder, as a server does.
StoreResult FakeStore::Open(const std::string& address, const std::string& user, const std::string& password,
                            std::unique_ptr<IStoreSession>& session) {
    session.reset();
    const std::string root = WithoutTrailingSlash(address);
    std::lock_guard guard(state_->lock);
    state_->attempts.push_back({root, user, password});
    if (!StartsWithHttpScheme(root)) return {StoreError::Other, "not an http or https address"};
    const auto failure = state_->openFailures.find(root);
    if (failure != state_->openFailures.end()) return {failure->second, "failed by the fake"};
    const std::pair<std::string, std::string>* account = nullptr;
    for (const auto& [accountRoot, credentials] : state_->accounts) {
        if (root == accountRoot || root.starts_with(accountRoot + "/")) account = &credentials;
    }
    if (account == nullptr || account->first != user || account->second != password) {
        return {StoreError::RefusedPassword, "HTTP 401"};
    }
    if (state_->folders.count(root) == 0) return {StoreError::NotFound, "HTTP 404"};
    session = std::make_unique<FakeSession>(state_, root);
    return {};
}

}  // namespace orvtest
