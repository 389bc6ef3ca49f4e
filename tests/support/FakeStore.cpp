/*
 * Keeps the whole store in one State that FakeStore shares with every session it opens, keyed by
 * full addresses: a session's root joined with the encoded path. Open checks the address, the
 * cancel, the scripted failures, the credentials and the root folder, in that order, then binds a
 * FakeSession to the trimmed root. Session calls look at the shared cancel and the name-keyed
 * scripts (hang, refuse, short, during-upload) before touching folders and files under the lock.
 * Scripts set after a session opened still apply to it.
 */
#include "tests/support/FakeStore.h"

#include "platform/FileSystem.h"
#include "webstore/WebWeaverAddress.h"

#include <algorithm>
#include <utility>

namespace orvtest {
namespace {

std::string WithoutTrailingSlash(std::string address) {
    while (!address.empty() && address.back() == '/') address.pop_back();
    return address;
}

// A path that encodes to nothing stands for the root itself and maps to root with no slash added.
std::string Join(const std::string& root, const std::string& path) {
    const std::string encoded = EncodeStorePath(path);
    return encoded.empty() ? root : root + "/" + encoded;
}

// Takes the text after the last '/', or the whole string when there is none, and percent-decodes
// it. This lets the name-keyed scripts match a plain file or folder name.
std::string LastName(const std::string& address) {
    return PercentDecode(address.substr(address.rfind('/') + 1));
}

std::string Parent(const std::string& address) {
    return address.substr(0, address.rfind('/'));
}

// Far beyond the moment a test cancels, however loaded the machine.
constexpr std::chrono::seconds kHangAtMost{30};

// A log-on to one root; every path it is given is relative to root_.
class FakeSession final : public IStoreSession {
public:
    FakeSession(std::shared_ptr<FakeStore::State> state, std::string root)
        : state_(std::move(state)), root_(std::move(root)) {}

    const std::string& Address() const override { return root_; }

    // Entries are cleared first, so every failure returns an empty list. Only direct children are
    // listed: folders first, then files, each in the sorted order of their keys. Folders are given
    // size 0.
    StoreResult List(const std::string& folder, std::vector<StoreEntry>& entries) override {
        entries.clear();
        if (state_->cancel.IsCancelled()) return {StoreError::Cancelled, "cancelled"};
        const std::string key = Join(root_, folder);
        if (const StoreResult hung = HangIfAsked(key); !hung.Ok()) return hung;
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

    // This is the one session read that neither looks at the cancel nor hangs.
    StoreResult FolderExists(const std::string& folder) override {
        std::lock_guard guard(state_->lock);
        if (state_->folders.count(Join(root_, folder)) == 0) return {StoreError::NotFound, "HTTP 404"};
        return {};
    }

    // The content is copied out under the lock and written to the local file only after the lock
    // is released.
    StoreResult Download(const std::string& file, const std::string& localPath) override {
        if (state_->cancel.IsCancelled()) return {StoreError::Cancelled, "cancelled"};
        if (const StoreResult hung = HangIfAsked(Join(root_, file)); !hung.Ok()) return hung;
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

    // Steps run in this order: cancel, read the local bytes, the during-upload action, hang,
    // scripted refusal, parent check, store. A negative size counts as 0. The read must return
    // exactly source.size bytes.
    StoreResult UploadFrom(const UploadSource& source, const std::string& file) override {
        if (state_->cancel.IsCancelled()) return {StoreError::Cancelled, "cancelled"};
        std::string content(static_cast<size_t>(std::max<int64_t>(source.size, 0)), '\0');
        if (source.fd < 0 || plat::ReadAt(source.fd, content.data(), content.size(), 0) != source.size) {
            return {StoreError::Other, "local file cannot be read"};
        }
        const std::string key = Join(root_, file);
        // The action is fetched under the lock but run without it; the lock is a plain std::mutex,
        // so an action that calls back into the store (AddFile, say) would otherwise block
        // forever.
        std::function<void()> during;
        {
            std::lock_guard guard(state_->lock);
            const auto found = state_->duringUpload.find(LastName(key));
            if (found != state_->duringUpload.end()) during = found->second;
        }
        if (during) during();
        if (const StoreResult hung = HangIfAsked(key); !hung.Ok()) return hung;
        std::lock_guard guard(state_->lock);
        const auto refused = state_->uploadFailures.find(LastName(key));
        if (refused != state_->uploadFailures.end()) return {refused->second, "refused by the fake"};
        if (state_->folders.count(Parent(key)) == 0) return {StoreError::NotFound, "HTTP 409"};
        // A short-stored name still leaves a file, holding all but the last byte, and reports
        // Other. An empty upload is stored whole.
        if (state_->shortNames.count(LastName(key)) != 0 && !content.empty()) {
            state_->files[key] = content.substr(0, content.size() - 1);
            return {StoreError::Other, "the store holds fewer bytes than were sent"};
        }
        state_->files[key] = std::move(content);
        return {};
    }

    // A file key is tried first. Otherwise the folder, every folder below it and every file below
    // it are removed together. Refusing the root happens before the lock is taken.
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

    // Makes one level at a time: the parent must exist (409), and no folder or file may already
    // hold the key (405).
    StoreResult MakeFolder(const std::string& folder) override {
        if (EncodeStorePath(folder).empty()) return {StoreError::Other, "the store's root is there already"};
        const std::string key = Join(root_, folder);
        std::lock_guard guard(state_->lock);
        if (state_->folders.count(Parent(key)) == 0) return {StoreError::NotFound, "HTTP 409"};
        if (state_->folders.count(key) != 0 || state_->files.count(key) != 0) return {StoreError::Other, "HTTP 405"};
        state_->folders.insert(key);
        return {};
    }

private:
    // Only names in hanging wait. The lock is released before waiting, so other calls and the
    // test's own queries go on while one call hangs. WaitFor returning true means the cancel came
    // within the thirty seconds. Each outcome is appended to hangEnds.
    StoreResult HangIfAsked(const std::string& key) {
        {
            std::lock_guard guard(state_->lock);
            if (state_->hanging.count(LastName(key)) == 0) return {};
        }
        const StoreResult ended = state_->cancel.WaitFor(kHangAtMost)
                                      ? StoreResult{StoreError::Cancelled, "cancelled"}
                                      : StoreResult{StoreError::TimedOut, "the fake never answered"};
        std::lock_guard guard(state_->lock);
        state_->hangEnds.push_back(ended.error);
        return ended;
    }

    // With prefix "R/", "R/a" is a child but "R/a/b" and "R/" are not.
    static bool IsChild(const std::string& prefix, const std::string& path) {
        return path.size() > prefix.size() && path.starts_with(prefix) &&
               path.find('/', prefix.size()) == std::string::npos;
    }

    // Shared ownership keeps the state alive for a session that outlives its FakeStore.
    std::shared_ptr<FakeStore::State> state_;
    const std::string root_;
};

}  // namespace

FakeStore::FakeStore() : state_(std::make_shared<State>()) {}

// The root is trimmed and also made a folder; a second account on the same root replaces the
// credentials.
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

// The key is stored as given, without trimming, so it must match the address form the sessions
// build. HasFile and FileContent look it up the same way.
void FakeStore::AddFile(const std::string& address, const std::string& content) {
    std::lock_guard guard(state_->lock);
    state_->files[address] = content;
}

void FakeStore::FailOpen(const std::string& address, StoreError error, const std::string& certificate) {
    StoreResult failure(error, "failed by the fake");
    failure.certificate = certificate;
    std::lock_guard guard(state_->lock);
    state_->openFailures[WithoutTrailingSlash(address)] = failure;
}

void FakeStore::RefuseUpload(const std::string& name, StoreError error) {
    std::lock_guard guard(state_->lock);
    state_->uploadFailures[name] = error;
}

void FakeStore::StoreShort(const std::string& name) {
    std::lock_guard guard(state_->lock);
    state_->shortNames.insert(name);
}

void FakeStore::Hang(const std::string& name) {
    std::lock_guard guard(state_->lock);
    state_->hanging.insert(name);
}

void FakeStore::DuringUpload(const std::string& name, std::function<void()> action) {
    std::lock_guard guard(state_->lock);
    state_->duringUpload[name] = std::move(action);
}

bool FakeStore::HasFolder(const std::string& address) const {
    std::lock_guard guard(state_->lock);
    return state_->folders.count(WithoutTrailingSlash(address)) != 0;
}

bool FakeStore::HasFile(const std::string& address) const {
    std::lock_guard guard(state_->lock);
    return state_->files.count(address) != 0;
}

// A missing file reads as an empty string, just as an empty file does.
std::string FakeStore::FileContent(const std::string& address) const {
    std::lock_guard guard(state_->lock);
    const auto found = state_->files.find(address);
    return found == state_->files.end() ? std::string() : found->second;
}

std::vector<FakeStore::Attempt> FakeStore::Attempts() const {
    std::lock_guard guard(state_->lock);
    return state_->attempts;
}

std::vector<StoreError> FakeStore::HangEnds() const {
    std::lock_guard guard(state_->lock);
    return state_->hangEnds;
}

// A store root belongs to the account whose root it is or lies below; the
// password is checked before the folder, as a server does.
StoreResult FakeStore::Open(const std::string& address, const std::string& user, const std::string& password,
                            std::unique_ptr<IStoreSession>& session, std::chrono::milliseconds within) {
    // The attempt is recorded before any check, so even a refused or non-https open appears in
    // Attempts.
    session.reset();
    const std::string root = WithoutTrailingSlash(address);
    std::lock_guard guard(state_->lock);
    state_->attempts.push_back({root, user, password, within});
    if (!StartsWithHttpsScheme(root)) return {StoreError::NotSecure, "not an https address"};
    if (state_->cancel.IsCancelled()) return {StoreError::Cancelled, "cancelled"};
    const auto failure = state_->openFailures.find(root);
    if (failure != state_->openFailures.end()) return failure->second;
    const std::pair<std::string, std::string>* account = nullptr;
    // Candidate roots are the address itself or its prefixes ending at a '/'. In map order a
    // shorter such prefix sorts first, so the last match, the deepest account root, wins.
    for (const auto& [accountRoot, credentials] : state_->accounts) {
        if (root == accountRoot || root.starts_with(accountRoot + "/")) account = &credentials;
    }
    if (account == nullptr || account->first != user || account->second != password) {
        return {StoreError::RefusedPassword, "HTTP 401"};
    }
    // The folder is checked only after the password, so a wrong password on a missing folder gives
    // 401, not 404.
    if (state_->folders.count(root) == 0) return {StoreError::NotFound, "HTTP 404"};
    session = std::make_unique<FakeSession>(state_, root);
    return {};
}

}  // namespace orvtest
