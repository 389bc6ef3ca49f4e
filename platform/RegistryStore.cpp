#include "platform/RegistryStore.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace plat {

namespace {

constexpr const char* kRootVariable = "ORV_REGISTRY_ROOT";
constexpr const char* kLocalMachineFolder = "/var/lib/orv/registry";
constexpr const char* kLocalMachineFile = "HKLM.xml";
constexpr const char* kCurrentUserFile = "HKCU.xml";
constexpr mode_t kNewHiveMode = 0644;
constexpr mode_t kFolderMode = 0755;

// Closes a descriptor when it leaves scope; -1 means none.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ != -1) ::close(fd_);
    }
    int Get() const { return fd_; }

private:
    int fd_;
};

// The status of a failed system call; a missing file at that point is an
// I/O failure, not a missing key.
RegistryStatus StatusOfErrno(int error) {
    if (error == EACCES || error == EPERM || error == EROFS) return RegistryStatus::AccessDenied;
    return RegistryStatus::IoError;
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir) {
        return found->pw_dir;
    }
    return "/";
}

std::string CurrentUserFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // The base directory rules say a relative XDG path is to be ignored.
    if (config && config[0] == '/') return std::string(config) + "/orv";
    return HomeFolder() + "/.config/orv";
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// mkdir -p for the hive's folder.
int EnsureFolder(const std::string& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    if (errno != ENOENT) return errno;
    const std::string parent = FolderOf(folder);
    if (parent != folder) {
        const int error = EnsureFolder(parent);
        if (error != 0) return error;
    }
    if (::mkdir(folder.c_str(), kFolderMode) != 0 && errno != EEXIST) return errno;
    return 0;
}

int ReadAll(int fd, std::string& out) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return 0;
        out.append(buffer, static_cast<size_t>(n));
        // Anything larger is damaged anyway; stop before it costs memory.
        if (out.size() > kMaxRegistryFileSize) return 0;
    }
}

// Opens the hive and reads it whole; info describes what was read. A symbolic
// link in place of the hive is not followed: it could make a privileged
// writer replace a file elsewhere. 0, or the errno of the failure (ELOOP for
// a link).
int ReadHiveFile(const std::string& path, std::string& text, struct stat& info) {
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (fd.Get() == -1 || ::fstat(fd.Get(), &info) != 0) return errno;
    return ReadAll(fd.Get(), text);
}

// The status of a failed ReadHiveFile; a link is a damaged hive.
RegistryStatus StatusOfReadError(int error, std::string& parseError) {
    if (error != ELOOP) return StatusOfErrno(error);
    parseError = "the hive is a symbolic link";
    return RegistryStatus::Damaged;
}

int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return 0;
}

// Time stamps of some file systems step in whole seconds or two.
constexpr time_t kRacySeconds = 2;

// What tells one version of a hive file from the next: a write renames a new
// file over it (a new inode), an editor changes its size or times.
struct HiveIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    explicit HiveIdentity(const struct stat& info)
        : device(info.st_dev), inode(info.st_ino), size(info.st_size), modified(info.st_mtim), changed(info.st_ctim) {}
    bool operator==(const HiveIdentity& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

}  // namespace

// One version of a hive as parsed, with the look-ups that reads need.
struct ParsedHive {
    ParsedHive(const struct stat& info, std::string bytes, time_t when)
        : identity(info), text(std::move(bytes)), readAt(when) {}

    // A change within the clock's last steps before the read may have left
    // the identity as it was (same size, same coarse time stamp): until the
    // change time is older than that, the bytes are compared as well.
    bool MayHaveChangedUnseen() const { return identity.changed.tv_sec + kRacySeconds >= readAt.load(); }

    HiveIdentity identity;
    std::string text;
    // Wall-clock seconds before the file was last read and found to hold
    // these bytes; moves on when a later read finds them unchanged.
    mutable std::atomic<time_t> readAt;
    RegistryDocument document;
    std::string parseError;  // not empty: the file is damaged
    std::unordered_map<std::string, size_t> keys;  // folded path -> index in document.keys
    std::unordered_set<std::string> existing;      // folded paths of the stored keys and of every key above them

    void Index() {
        for (size_t i = 0; i < document.keys.size(); ++i) {
            std::string path = FoldedRegistryName(document.keys[i].path);
            keys.emplace(path, i);
            for (size_t slash = path.rfind('\\'); slash != std::string::npos; slash = path.rfind('\\', slash - 1)) {
                if (!existing.insert(path.substr(0, slash)).second || slash == 0) break;
            }
            existing.insert(std::move(path));
        }
    }
};

namespace {

// The parsed hives of this process by file, so that a read parses a hive only
// when its file changed. Entries are shared, so a reader keeps its version
// while another thread replaces it.
std::mutex g_hivesMutex;  // guards g_hives
std::unordered_map<std::string, std::shared_ptr<const ParsedHive>> g_hives;
std::atomic<uint64_t> g_parses{0};

bool Parse(std::string_view text, RegistryDocument& document, std::string* error) {
    ++g_parses;
    return ParseRegistryDocument(text, document, error);
}

int LockExclusive(int fd) {
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

}  // namespace

RegistryStore::RegistryStore(RegistryHive hive) : path_(HivePath(hive)) {}

RegistryStore::RegistryStore(std::string hivePath) : path_(std::move(hivePath)) {}

std::string RegistryStore::HivePath(RegistryHive hive) {
    const char* fileName = hive == RegistryHive::LocalMachine ? kLocalMachineFile : kCurrentUserFile;
    const char* root = std::getenv(kRootVariable);
    if (root && *root) return std::string(root) + "/" + fileName;
    if (hive == RegistryHive::LocalMachine) return std::string(kLocalMachineFolder) + "/" + fileName;
    return CurrentUserFolder() + "/" + fileName;
}

RegistryStatus RegistryStore::Load(RegistryDocument& document) {
    document = RegistryDocument();
    parseError_.clear();
    std::string text;
    struct stat info {};
    const int error = ReadHiveFile(path_, text, info);
    // No file yet is an empty hive.
    if (error == ENOENT) return RegistryStatus::Ok;
    if (error != 0) return StatusOfReadError(error, parseError_);
    if (!Parse(text, document, &parseError_)) return RegistryStatus::Damaged;
    return RegistryStatus::Ok;
}

uint64_t RegistryHiveParses() { return g_parses.load(); }

RegistryStatus RegistryStore::Current(std::shared_ptr<const ParsedHive>& out) {
    out.reset();
    parseError_.clear();
    struct stat info {};
    if (::lstat(path_.c_str(), &info) != 0) {
        if (errno != ENOENT) return StatusOfErrno(errno);
        std::lock_guard lock(g_hivesMutex);
        g_hives.erase(path_);
        return RegistryStatus::Ok;  // no file yet is an empty hive
    }
    if (S_ISLNK(info.st_mode)) {
        parseError_ = "the hive is a symbolic link";
        return RegistryStatus::Damaged;
    }
    std::shared_ptr<const ParsedHive> cached;
    {
        std::lock_guard lock(g_hivesMutex);
        const auto found = g_hives.find(path_);
        if (found != g_hives.end() && found->second->identity == HiveIdentity(info)) cached = found->second;
    }
    if (cached && !cached->MayHaveChangedUnseen()) {
        out = std::move(cached);
    } else {
        const RegistryStatus read = ReadHive(cached, out);
        if (read != RegistryStatus::Ok) return read;
    }
    parseError_ = out->parseError;
    return parseError_.empty() ? RegistryStatus::Ok : RegistryStatus::Damaged;
}

RegistryStatus RegistryStore::ReadHive(const std::shared_ptr<const ParsedHive>& previous,
                                      std::shared_ptr<const ParsedHive>& out) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::string text;
    struct stat info {};
    const int error = ReadHiveFile(path_, text, info);
    if (error != 0) return StatusOfReadError(error, parseError_);
    if (previous && previous->identity == HiveIdentity(info) && previous->text == text) {
        previous->readAt = now.tv_sec;
        out = previous;
        return RegistryStatus::Ok;
    }
    // The identity of what was read, not of what the name showed before.
    auto hive = std::make_shared<ParsedHive>(info, std::move(text), now.tv_sec);
    if (Parse(hive->text, hive->document, &hive->parseError))
        hive->Index();
    else if (hive->parseError.empty())
        hive->parseError = "the hive does not parse";
    std::lock_guard lock(g_hivesMutex);
    g_hives[path_] = hive;
    out = std::move(hive);
    return RegistryStatus::Ok;
}

RegistryStatus RegistryStore::Store(const RegistryDocument& document) {
    const std::string text = SerializeRegistryDocument(document);
    // A hive the reader would refuse as too large must never be written.
    if (text.size() > kMaxRegistryFileSize) return RegistryStatus::IoError;
    const std::string folder = FolderOf(path_);
    std::string temporary = path_ + ".XXXXXX";
    const Descriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.Get() == -1) return StatusOfErrno(errno);
    // Keep the mode that the installer gave the hive (group-writable HKLM).
    struct stat info {};
    const mode_t mode = ::stat(path_.c_str(), &info) == 0 ? (info.st_mode & 07777) : kNewHiveMode;
    int error = ::fchmod(fd.Get(), mode) == 0 ? 0 : errno;
    if (error == 0) error = WriteAll(fd.Get(), text);
    if (error == 0 && ::fsync(fd.Get()) != 0) error = errno;
    if (error == 0 && ::rename(temporary.c_str(), path_.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return StatusOfErrno(error);
    }
    // The rename itself must reach the disk too, or a power cut could bring
    // the old hive back.
    const Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.Get() != -1) ::fsync(directory.Get());
    return RegistryStatus::Ok;
}

template <typename Change>
RegistryStatus RegistryStore::Modify(Change&& change) {
    const int folderError = EnsureFolder(FolderOf(path_));
    if (folderError != 0) return StatusOfErrno(folderError);
    const std::string lockPath = path_ + ".lock";
    const Descriptor lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0664));
    if (lock.Get() == -1) return StatusOfErrno(errno);
    const int lockError = LockExclusive(lock.Get());
    if (lockError != 0) return RegistryStatus::IoError;
    RegistryDocument document;
    const RegistryStatus loaded = Load(document);
    if (loaded != RegistryStatus::Ok) return loaded;
    bool changed = false;
    const RegistryStatus result = change(document, changed);
    if (result != RegistryStatus::Ok || !changed) return result;
    return Store(document);
    // The lock goes with the descriptor.
}

RegistryStatus RegistryStore::KeyExists(std::string_view keyPath) {
    std::string path;
    if (!NormalizeRegistryKeyPath(keyPath, path)) return RegistryStatus::BadPath;
    std::shared_ptr<const ParsedHive> hive;
    const RegistryStatus loaded = Current(hive);
    if (loaded != RegistryStatus::Ok) return loaded;
    if (path.empty()) return RegistryStatus::Ok;
    return hive && hive->existing.count(FoldedRegistryName(path)) ? RegistryStatus::Ok : RegistryStatus::NotFound;
}

RegistryStatus RegistryStore::QueryValue(std::string_view keyPath, std::string_view name, RegistryValue& out) {
    std::string path;
    if (!NormalizeRegistryKeyPath(keyPath, path)) return RegistryStatus::BadPath;
    std::shared_ptr<const ParsedHive> hive;
    const RegistryStatus loaded = Current(hive);
    if (loaded != RegistryStatus::Ok) return loaded;
    const auto found = hive ? hive->keys.find(FoldedRegistryName(path)) : decltype(hive->keys)::const_iterator();
    const RegistryKey* key = hive && found != hive->keys.end() ? &hive->document.keys[found->second] : nullptr;
    const RegistryValue* value = key ? key->FindValue(name) : nullptr;
    if (!value) return RegistryStatus::NotFound;
    out = *value;
    return RegistryStatus::Ok;
}

RegistryStatus RegistryStore::CreateKey(std::string_view keyPath) {
    std::string path;
    if (!NormalizeRegistryKeyPath(keyPath, path)) return RegistryStatus::BadPath;
    return Modify([&](RegistryDocument& document, bool& changed) {
        if (path.empty() || document.FindKey(path)) return RegistryStatus::Ok;
        document.keys.push_back(RegistryKey{path, {}});
        changed = true;
        return RegistryStatus::Ok;
    });
}

RegistryStatus RegistryStore::SetValue(std::string_view keyPath, const RegistryValue& value) {
    std::string path;
    if (!NormalizeRegistryKeyPath(keyPath, path)) return RegistryStatus::BadPath;
    if (!IsStorableRegistryName(value.name)) return RegistryStatus::BadName;
    return Modify([&](RegistryDocument& document, bool& changed) {
        RegistryKey* key = document.FindKey(path);
        if (!key) {
            document.keys.push_back(RegistryKey{path, {}});
            key = &document.keys.back();
        }
        // An existing value keeps the spelling of its name, as on Windows.
        RegistryValue* existing = key->FindValue(value.name);
        if (existing) {
            changed = existing->type != value.type || existing->data != value.data;
            existing->type = value.type;
            existing->data = value.data;
        } else {
            key->values.push_back(value);
            changed = true;
        }
        return RegistryStatus::Ok;
    });
}

RegistryStatus RegistryStore::DeleteValue(std::string_view keyPath, std::string_view name) {
    std::string path;
    if (!NormalizeRegistryKeyPath(keyPath, path)) return RegistryStatus::BadPath;
    return Modify([&](RegistryDocument& document, bool& changed) {
        RegistryKey* key = document.FindKey(path);
        if (!key) return RegistryStatus::NotFound;
        for (auto it = key->values.begin(); it != key->values.end(); ++it) {
            if (RegistryNamesEqual(it->name, name)) {
                key->values.erase(it);
                changed = true;
                return RegistryStatus::Ok;
            }
        }
        return RegistryStatus::NotFound;
    });
}

}  // namespace plat
