// Writing side of the zip archive: creating, adding entries, the central
// directory.
#include "base/ZipArchiv.h"

#include "base/File.h"
#include "base/FileFunctions.h"
#include "base/Logger.h"
#include "base/Paths.h"
#include "base/ZipFile.h"
#include "platform/DirectoryTree.h"
#include "platform/FileHandle.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <thread>

using namespace zipformat;

namespace {

// Turns backslashes into slashes, then sets path to everything up to and including the last slash,
// or to empty when there is none. For example, "docs\a.txt" gives the name "docs/a.txt" and the
// path "docs/", and a folder name "docs/" gives the path "docs/". simpleName receives the whole
// converted name.
void SetNames(SZipFileEntry& entry, const std::string& name) {
    entry.name = name;
    std::replace(entry.name.begin(), entry.name.end(), '\\', '/');
    entry.simpleName = entry.name;
    size_t slash = entry.name.rfind('/');
    entry.path = slash == std::string::npos ? std::string() : entry.name.substr(0, slash + 1);
}

// Name and comment share the UTF-8 flag: both are stored as UTF-8 when either
// does not fit code page 850.
std::string StoredName(const SZipFileEntry& entry) {
    bool utf8 = (entry.header.flags & kFlagUtf8Name) != 0;
    if (utf8) return entry.name;
    // EncodeText sets needsUtf8 when the name does not fit. In that case the UTF-8 bytes are
    // stored as they are.
    bool needsUtf8 = false;
    std::string stored = EncodeText(entry.name, needsUtf8);
    return needsUtf8 ? entry.name : stored;
}

// Unlike StoredName, this has no fallback of its own. It depends on ChooseTextFlag having set the
// UTF-8 flag whenever the comment needs it. That is why callers run ChooseTextFlag again after
// assigning the comment.
std::string StoredComment(const SZipFileEntry& entry) {
    if (entry.header.flags & kFlagUtf8Name) return entry.comment;
    bool needsUtf8 = false;
    return EncodeText(entry.comment, needsUtf8);
}

// Only the out flags of EncodeText are used; the encoded text is discarded. The bit is cleared and
// then set again rather than only ORed in, so a second call after the comment changes can also
// turn the flag off.
void ChooseTextFlag(SZipFileEntry& entry) {
    bool nameUtf8 = false, commentUtf8 = false;
    EncodeText(entry.name, nameUtf8);
    EncodeText(entry.comment, commentUtf8);
    entry.header.flags = static_cast<uint16_t>((entry.header.flags & ~kFlagUtf8Name) |
                                               (nameUtf8 || commentUtf8 ? kFlagUtf8Name : 0));
}

// Only '*' and '?' count as wildcards, so a mask without them must equal a directory name exactly.
bool HasWildcard(const std::string& mask) { return mask.find_first_of("*?") != std::string::npos; }

// The folder and every folder above it, into a walk's chain: a link that led
// back to one of them would pack the tree the walk stands in (the class's
// other folders, the whole disk) or loop.
void InsertFolderAndParents(std::string folder, std::set<std::pair<uint64_t, uint64_t>>& chain) {
    // The climb appends "/.." to the path text, so "a/b" is followed by "a/b/.." and then
    // "a/b/../..". It stops when an identity cannot be read, or when a level repeats the identity
    // of the one before it. kMaxLevels caps the loop if neither happens.
    constexpr int kMaxLevels = 256;
    std::pair<uint64_t, uint64_t> previous{0, 0};
    for (int level = 0; level < kMaxLevels; ++level) {
        uint64_t device = 0, inode = 0;
        if (!plat::DirectoryIdentity(folder, device, inode)) return;
        if (level > 0 && previous == std::make_pair(device, inode)) return;  // the root is its own parent
        previous = {device, inode};
        chain.insert(previous);
        folder += "/..";
    }
}

// Folders always carry the directory bit. The read-only bit is added when the owner cannot write.
uint32_t FolderAttributes(const plat::FileStatus& status) {
    return kAttributeDirectory | (status.ownerWritable ? 0 : kAttributeReadOnly);
}

}  // namespace

// Reset starts every member from the same empty state that a closed archive has.
CZipArchiv::CZipArchiv() { Reset(); }

// Reset writes any pending directory. A destructor cannot return a failure, so that failure is
// only logged.
CZipArchiv::~CZipArchiv() { Reset(); }

// The pending directory is written before the stream is dropped, because after that it cannot be
// written. The copy buffer, walk rules and packing settings are not cleared here.
void CZipArchiv::Reset() {
    if (m_stream) {
        if (!Flush()) LogError("zip: the directory of %s could not be written", m_stream->GetName().c_str());
        m_stream.Reset();
    }
    m_entries.clear();
    m_sorted = false;
    m_comment.clear();
    m_dirty = false;
    m_dataEnd = 0;
    m_callback = nullptr;
    m_callbackContext = nullptr;
    m_leftOutFiles.clear();
}

// Nothing to write counts as success. On failure m_dirty stays set, so a later Flush or Reset
// tries again.
bool CZipArchiv::Flush() {
    if (!m_dirty || !m_stream || !m_stream->IsOpen()) return true;
    bool ok = WriteDirectory();
    m_dirty = !ok;
    return ok;
}

// Returns the result of Flush, which Reset would otherwise only log.
bool CZipArchiv::Close() {
    bool ok = Flush();
    m_dirty = false;  // reported here; the reset must not try again
    Reset();
    return ok;
}

// Open and Create call Reset, which clears the callback. So it must be set after the archive is
// opened.
void CZipArchiv::SetCallback(ZipProgressCallback callback, void* context) {
    m_callback = callback;
    m_callbackContext = context;
}

// Returns 1 when no callback is set. CopyZipEntryData treats a 0 from phases 0 and 1 as a cancel.
int CZipArchiv::Progress(const std::string& name, uint64_t done, uint64_t total, uint64_t destinationSize,
                         bool toArchive, bool stored, int phase) {
    if (!m_callback) return 1;
    return m_callback(name, done, total, destinationSize, toArchive, stored, phase, m_callbackContext);
}

// SetEnd on the freshly opened handle cuts an existing file down, so Open sees size 0 and starts a
// new archive. The handle is released before Open opens the path again.
bool CZipArchiv::Create(const std::string& path) {
    auto file = MakeRef<CFile>(path, false, plat::OpenDisposition::OpenAlways, true);
    if (!file->IsOpen() || !file->SetEnd()) {
        Reset();
        return false;
    }
    file.Reset();
    return Open(path);
}

// m_stream holds the file from here on, so the local reference can go out of scope.
bool CZipArchiv::Open(const std::string& path) {
    auto file = MakeRef<CFile>(path, false, plat::OpenDisposition::OpenAlways, true);
    return Open(file.Get());
}

// Reset comes first, so a previously open archive gets its directory written. An empty stream
// becomes a new archive. Any other stream must hold a directory that ReadDirectory can parse, or
// it is given up.
bool CZipArchiv::Open(CReaderWriter* stream) {
    Reset();
    if (!stream || !stream->IsOpen()) return false;
    m_stream = RefPtr<CReaderWriter>::Share(stream);
    if (m_stream->GetSize() == 0) {
        // For example, creating an archive and closing it at once still writes a valid
        // 22-byte-style end record with zero entries, through Flush.
        m_dirty = true;  // even an archive without entries gets its end record
        return true;
    }
    if (!ReadDirectory()) {
        m_stream.Reset();
        return false;
    }
    return true;
}

// The buffer is allocated once, without throwing, and is reused for every copy. It returns false
// only when that allocation fails.
bool CZipArchiv::EnsureCopyBuffer() {
    if (!m_copyBuffer) m_copyBuffer.reset(new (std::nothrow) unsigned char[kCopyBufferSize]);
    return m_copyBuffer != nullptr;
}

// Rejects an empty name, and a name whose stored form exceeds kMaxNameBytes. The method starts as
// stored, and callers overwrite it once the data is known. The UTF-8 flag is chosen here with an
// empty comment, which is why callers choose it again.
bool CZipArchiv::InitEntry(SZipFileEntry& entry, const std::string& name, plat::FileTime time, uint32_t attributes) {
    if (name.empty()) return false;
    entry = SZipFileEntry{};
    SetNames(entry, name);
    entry.fileTime = time;
    entry.attributes = attributes;
    entry.header.signature = kLocalSignature;
    entry.header.versionNeeded = kLocalVersionNeeded;
    entry.header.method = kMethodStored;
    plat::FileTimeToDosDateTime(time, entry.header.dosDate, entry.header.dosTime);
    ChooseTextFlag(entry);
    if (StoredName(entry).size() > kMaxNameBytes) return false;
    return true;
}

// Writes at the current position and records where the header and its data begin. AddStream calls
// this twice at the same position: first with zero CRC and sizes, then with the real values. The
// stored name is the same both times, so the second write covers exactly the same bytes and
// dataPosition does not move.
bool CZipArchiv::WriteLocalHeader(SZipFileEntry& entry) {
    entry.headerPosition = m_stream->GetPosition();
    const std::string stored = StoredName(entry);
    if (stored.size() > kMaxNameBytes) return false;
    entry.header.nameLength = static_cast<uint16_t>(stored.size());
    entry.header.extraLength = 0;
    unsigned char bytes[kLocalHeaderSize];
    zipformat::WriteLocalHeader(entry.header, bytes);
    if (m_stream->Write(bytes, kLocalHeaderSize) != static_cast<int>(kLocalHeaderSize)) return false;
    if (m_stream->Write(stored.data(), static_cast<int>(stored.size())) != static_cast<int>(stored.size())) return false;
    entry.dataPosition = m_stream->GetPosition();
    return true;
}

// Zeroes the 4 signature bytes at position, so a half-written entry there is not taken for a local
// header. It leaves the stream at position. m_dataEnd is not advanced by the callers, so the next
// entry overwrites this space.
void CZipArchiv::Invalidate(int64_t position) {
    static const unsigned char zeros[4] = {0, 0, 0, 0};
    if (!m_stream->Seek(position, false)) return;
    m_stream->Write(zeros, sizeof zeros);
    m_stream->Seek(position, false);
}

// Refuses a name already in the archive, a full entry table, and a data end beyond kMaxOffset.
// Data ending exactly at kMaxOffset still passes.
bool CZipArchiv::CanAddEntry(const std::string& name) {
    if (!m_stream || !m_stream->IsOpen()) return false;
    if (FindEntry(name) >= 0) return false;
    if (m_entries.size() >= kMaxEntries) {
        LogWarning("zip: %s not added, the archive holds the most entries it can", name.c_str());
        return false;
    }
    if (m_dataEnd > kMaxOffset) {
        LogWarning("zip: %s not added, the archive has reached 4 GiB", name.c_str());
        return false;
    }
    return true;
}

// Used for zero-length files and for folders. Only the local header and name are written, so the
// data end moves to just past the name.
bool CZipArchiv::AddEmptyEntry(const std::string& name, const std::string& comment, plat::FileTime time,
                               uint32_t attributes) {
    if (!CanAddEntry(name)) return false;
    SZipFileEntry entry;
    if (!InitEntry(entry, name, time, attributes)) return false;
    entry.comment = comment;
    // Runs again because the comment was set after InitEntry chose the flag.
    ChooseTextFlag(entry);
    if (!m_stream->Seek(m_dataEnd, false)) return false;
    if (!WriteLocalHeader(entry)) {
        Invalidate(m_dataEnd);
        return false;
    }
    m_dirty = true;
    m_dataEnd = m_stream->GetPosition();
    m_entries.push_back(std::move(entry));
    m_sorted = false;
    return true;
}

// A placeholder header is written first, the data is streamed through a CZipFile over a
// COffsetFile on the archive, and then the header is rewritten with the real CRC and sizes. Any
// failure after the placeholder calls Invalidate at m_dataEnd. m_dataEnd only moves on success.
bool CZipArchiv::AddStream(CReaderWriter* source, const std::string& name, const std::string& comment,
                           plat::FileTime time, uint32_t attributes) {
    if (!source || !m_stream || !m_stream->IsOpen()) return false;
    const int64_t sourceSize = source->GetSize();
    if (sourceSize == 0) return AddEmptyEntry(name, comment, time, attributes);
    if (sourceSize > kMaxSize) {
        LogWarning("zip: %s not added, 4 GiB or more", name.c_str());
        return false;
    }
    if (!CanAddEntry(name) || !EnsureCopyBuffer()) return false;
    SZipFileEntry entry;
    if (!InitEntry(entry, name, time, attributes)) return false;
    entry.comment = comment;
    ChooseTextFlag(entry);
    // ChooseEntryMode looks at the source using the copy buffer. Mode 'w' becomes deflated below,
    // and any other mode is stored.
    const char mode = ChooseEntryMode(*source, sourceSize, m_copyBuffer.get());
    if (!m_stream->Seek(m_dataEnd, false)) return false;
    if (!WriteLocalHeader(entry)) {
        Invalidate(m_dataEnd);
        return false;
    }
    m_dirty = true;
    auto writer = MakeRef<COffsetFile>(m_stream.Get(), "zip_writer");
    auto entryStream = MakeRef<CZipFile>();
    if (!writer->IsOpen() || !entryStream->Open(writer.Get(), mode, kDeflateLevel, 0)) {
        Invalidate(m_dataEnd);
        return false;
    }
    uint64_t copied = 0;
    // A source that grows while it is read stops at the largest size the
    // format can state.
    std::optional<uint32_t> crc =
        CopyEntryData(entryStream.Get(), source, true, &copied, static_cast<uint64_t>(kMaxSize));
    // The writer's position is taken as the compressed size, so it counts bytes from the entry's
    // data start.
    const int64_t compressedSize = writer->GetPosition();
    // Both wrappers are released before the archive stream is moved back to the header.
    entryStream.Reset();
    writer.Reset();
    // An empty crc means the copy failed or the callback cancelled it. Only an oversize result is
    // logged here.
    if (!crc || compressedSize > kMaxSize) {
        if (crc) LogWarning("zip: %s not added, its data reaches 4 GiB", name.c_str());
        Invalidate(m_dataEnd);
        return false;
    }
    entry.header.method = mode == 'w' ? kMethodDeflated : kMethodStored;
    entry.header.crc = *crc;
    entry.header.compressedSize = static_cast<uint32_t>(compressedSize);
    entry.header.uncompressedSize = static_cast<uint32_t>(copied);  // what was read, not what was stated
    // Computed before the rewrite. The rewrite leaves dataPosition unchanged, because the name has
    // the same length.
    const int64_t end = entry.dataPosition + compressedSize;
    if (!m_stream->Seek(m_dataEnd, false) || !WriteLocalHeader(entry)) {
        Invalidate(m_dataEnd);
        return false;
    }
    m_dataEnd = end;
    m_entries.push_back(std::move(entry));
    m_sorted = false;
    return true;
}

// toArchive selects the direction: the other stream is read into the entry stream, or the entry
// stream is read out into it. The CRC comes from the entry stream. Progress phases are 0 (start),
// 1 (after each chunk) and 2 (end). A 0 from phase 0 or 1 cancels, and the result of phase 2 is
// ignored. copied is set only on success.
std::optional<uint32_t> CopyZipEntryData(CZipFile* entryStream, CReaderWriter* other, bool toArchive,
                                         unsigned char* buffer, uint64_t* copied, uint64_t limit,
                                         const ZipCopyProgress& progress) {
    if (copied) *copied = 0;
    if (!entryStream || entryStream->Mode() == 0 || !other || !buffer) return std::nullopt;
    const bool stored = entryStream->Mode() == 'c';
    CReaderWriter* source = toArchive ? other : static_cast<CReaderWriter*>(entryStream);
    CReaderWriter* destination = toArchive ? static_cast<CReaderWriter*>(entryStream) : other;
    const std::string name = other->GetName();
    const int64_t total = source->GetSize();
    // An empty source returns CRC 0 without seeking, writing or reporting progress. 0 is the
    // CRC-32 of no data.
    if (total == 0) return 0u;
    auto report = [&](uint64_t done, uint64_t destinationSize, int phase) {
        return progress ? progress(name, done, total, destinationSize, stored, phase) : 1;
    };
    if (report(0, 0, 0) == 0) return std::nullopt;
    if (!source->Seek(0, false) || !destination->Seek(0, false)) return std::nullopt;
    uint64_t done = 0;
    for (;;) {
        // A read of 0 bytes ends the copy, and a negative read fails it.
        const int n = source->Read(buffer, static_cast<int>(kCopyBufferSize));
        if (n == 0) break;
        if (n < 0) return std::nullopt;
        done += static_cast<uint64_t>(n);
        // The limit is checked after each read. For example, with a limit of 100 a source that
        // yields 101 bytes fails, even if it grew while being read.
        if (done > limit) return std::nullopt;
        // Keeps writing until the whole chunk is taken, because a write may accept fewer bytes
        // than offered. A write that accepts nothing fails the copy.
        for (int written = 0; written < n;) {
            const int w = destination->Write(buffer + written, n - written);
            if (w <= 0) return std::nullopt;
            written += w;
        }
        if (report(done, destination->GetSize(), 1) == 0) return std::nullopt;
    }
    // Z_FINISH pushes out the last compressed bytes, so the size read next is the final one.
    if (toArchive) entryStream->DeflateFlush(Z_FINISH);
    const uint64_t destinationSize = toArchive ? entryStream->GetSize() : other->GetSize();
    const uint32_t crc = entryStream->Crc();
    if (!entryStream->Close()) return std::nullopt;
    report(done, destinationSize, 2);
    if (copied) *copied = done;
    return crc;
}

// Supplies the shared copy buffer, and adds the direction to each progress report before it
// reaches the callback.
std::optional<uint32_t> CZipArchiv::CopyEntryData(CZipFile* entryStream, CReaderWriter* other, bool toArchive,
                                                  uint64_t* copied, uint64_t limit) {
    if (copied) *copied = 0;
    if (!EnsureCopyBuffer()) return std::nullopt;
    return CopyZipEntryData(entryStream, other, toArchive, m_copyBuffer.get(), copied, limit,
                            [this, toArchive](const std::string& name, uint64_t done, uint64_t total,
                                              uint64_t destinationSize, bool stored, int phase) {
                                return Progress(name, done, total, destinationSize, toArchive, stored, phase);
                            });
}

// False when the archive is not a CFile or either identity cannot be read. A match means the path
// names the archive itself.
bool CZipArchiv::IsArchiveFile(uint64_t device, uint64_t inode) {
    auto* file = dynamic_cast<CFile*>(m_stream.Get());
    uint64_t ownDevice = 0, ownInode = 0;
    return file && file->GetIdentity(ownDevice, ownInode) && ownDevice == device && ownInode == inode;
}

// Opening the archive file as a source would copy its own growing data, so that case is refused by
// device and inode. A file time that cannot be read stays 0.
bool CZipArchiv::AddFileFromDisk(const std::string& diskPath, const std::string& archiveName,
                                 const std::string& comment, bool noFollow) {
    auto file = MakeRef<CFile>(diskPath, true, plat::OpenDisposition::OpenExisting, noFollow);
    if (!file->IsOpen()) {
        LogWarning("zip: %s cannot be read and is left out: %s", diskPath.c_str(), strerror(file->GetError()));
        return false;
    }
    uint64_t device = 0, inode = 0;
    if (file->GetIdentity(device, inode) && IsArchiveFile(device, inode)) {
        LogWarning("zip: %s is the archive itself and is left out", diskPath.c_str());
        return false;
    }
    plat::FileTime time = 0;
    file->GetLastWriteTime(time);
    return AddStream(file.Get(), archiveName, comment, time, file->GetAttributes());
}

// Only the last path component becomes the archive name.
bool CZipArchiv::AddFile(const std::string& path, const std::string& comment) {
    return AddFileFromDisk(path, ExtractFileName(path), comment);
}

// The rules are checked in order: hidden names, links, then folders listed in avoidFolders by
// device and inode. Each refusal is logged at info level.
bool CZipArchiv::WalkTakes(const std::string& path, const plat::DirectoryEntry& item) const {
    if (!m_walkRules.hiddenEntries && !item.name.empty() && item.name[0] == '.') {
        LogInfo("zip: %s is hidden and is left out", path.c_str());
        return false;
    }
    if (item.isLink && !m_walkRules.followLinks) {
        LogInfo("zip: %s is a link and is not followed", path.c_str());
        return false;
    }
    if (item.kind == plat::FileKind::Directory && m_walkRules.avoidFolders.count({item.device, item.inode}) != 0) {
        LogInfo("zip: %s is a folder that is never packed and is left out", path.c_str());
        return false;
    }
    return true;
}

// chain holds the folders of the current descent, so that a link back to one
// of them ends the descent instead of looping.
void CZipArchiv::PlanMatching(const std::string& pattern, size_t baseLength,
                              std::set<std::pair<uint64_t, uint64_t>>& chain, std::vector<PlannedEntry>& plan,
                              bool named) {
    const size_t slash = pattern.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
    const std::string mask = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    std::vector<plat::DirectoryEntry> found;
    if (!plat::ListDirectory(dir.empty() ? "." : dir, found)) return;
    // Sorting by name makes the plan, and so the archive order, independent of the listing order.
    std::sort(found.begin(), found.end(),
              [](const plat::DirectoryEntry& a, const plat::DirectoryEntry& b) { return a.name < b.name; });
    const bool wildcard = HasWildcard(mask);
    // Only an exact name given at the top level skips WalkTakes. Wildcard matches and everything
    // found below are always filtered.
    named = named && !wildcard;
    for (const plat::DirectoryEntry& item : found) {
        if (wildcard ? !MatchesFileMask(item.name, mask) : item.name != mask) continue;
        std::string full = dir + item.name;
        if (full.size() < baseLength) continue;
        if (!named && !WalkTakes(full, item)) continue;
        if (item.kind == plat::FileKind::Regular) {
            // A file reached through a link is opened following it. Any other file is opened with
            // noFollow.
            plan.push_back(PlannedEntry{full, full.substr(baseLength), false, 0, 0, item.size, !item.isLink});
            continue;
        }
        if (item.kind != plat::FileKind::Directory) {
            LogWarning("zip: %s is no file or folder and is left out", full.c_str());
            continue;
        }
        // A failed insert means this folder is already an ancestor in the current descent, or is
        // one of the folders seeded by the caller.
        if (!chain.insert({item.device, item.inode}).second) {
            LogWarning("zip: %s leads back into its own folder and is left out", full.c_str());
            continue;
        }
        full += "/";
        plat::FileStatus status;
        // The folder entry needs its status, but the descent below it happens even when the status
        // cannot be read.
        if (plat::DescribePath(full, status)) {
            plan.push_back(PlannedEntry{full, full.substr(baseLength), true,
                                        plat::FileTimeFromUnix(status.modifiedSeconds, status.modifiedNanoseconds),
                                        FolderAttributes(status), 0, false});
        }
        PlanMatching(full + mask, baseLength, chain, plan, false);
        // Removed after the descent, so that only ancestors block. Two sibling links to the same
        // folder are both packed.
        chain.erase({item.device, item.inode});
    }
}

// Zero threads means the hardware concurrency is used, and the budget is handed to CZipPacker.
void CZipArchiv::SetPacking(unsigned threads, uint64_t memoryBudget) {
    m_packThreads = threads;
    m_packBudget = memoryBudget;
}

int CZipArchiv::AddPlanned(const std::vector<PlannedEntry>& plan) {
    std::vector<CZipPacker::Job> jobs;
    // Jobs are the files in plan order, so the n-th Take matches the n-th non-folder planned
    // entry.
    for (const PlannedEntry& planned : plan)
        if (!planned.folder) jobs.push_back(CZipPacker::Job{planned.diskPath, planned.size, planned.noFollow});
    // hardware_concurrency may report 0, so at least one thread is assumed. The thread count is
    // then capped at the number of files.
    size_t threads = m_packThreads != 0 ? m_packThreads : std::max(1u, std::thread::hardware_concurrency());
    threads = std::min(threads, jobs.size());
    std::unique_ptr<CZipPacker> packer;
    // The callback runs on this thread and may cancel an entry, which files
    // packed ahead would not know of.
    if (threads > 1 && !m_callback && m_stream) {
        uint64_t device = 0, inode = 0;
        // Gives the packer the archive's identity so it can report the archive itself. A stream
        // that is not a CFile leaves both values at 0.
        if (auto* file = dynamic_cast<CFile*>(m_stream.Get())) file->GetIdentity(device, inode);
        packer = std::make_unique<CZipPacker>(std::move(jobs), device, inode, static_cast<unsigned>(threads),
                                              m_packBudget);
    }
    int count = 0;
    size_t job = 0;
    for (const PlannedEntry& planned : plan) {
        if (planned.folder) {
            // Folder entries are not counted in the result, and their failures are not recorded.
            AddEmptyEntry(planned.name, std::string(), planned.time, planned.attributes);
            continue;
        }
        bool added = false;
        if (!packer) {
            added = AddFileFromDisk(planned.diskPath, planned.name, std::string(), planned.noFollow);
        } else {
            CZipPacker::Result packed = packer->Take(job++);
            added = AddPacked(planned, packed);
            // The data buffer is handed back for reuse once it has been written.
            packer->Recycle(std::move(packed.data));
        }
        if (added) {
            ++count;
            continue;
        }
        // Owners must learn of a file that was found but is not in the
        // archive, or they hand the archive on as if it were whole.
        plat::FileStatus status;
        // A file that fails because it is the archive itself is not recorded. One whose status
        // cannot be read is recorded.
        if (!plat::DescribePath(planned.diskPath, status) || !IsArchiveFile(status.device, status.inode))
            m_leftOutFiles.push_back(planned.diskPath);
    }
    return count;
}

// What AddFileFromDisk and AddStream do with a file, once its data is packed.
bool CZipArchiv::AddPacked(const PlannedEntry& planned, CZipPacker::Result& packed) {
    using Outcome = CZipPacker::Outcome;
    switch (packed.outcome) {
    // Yours hands the file back to this thread, which adds it through the ordinary path.
    case Outcome::Yours: return AddFileFromDisk(planned.diskPath, planned.name, std::string(), planned.noFollow);
    case Outcome::Unreadable:
        LogWarning("zip: %s cannot be read and is left out: %s", planned.diskPath.c_str(), packed.reason.c_str());
        return false;
    case Outcome::Archive:
        LogWarning("zip: %s is the archive itself and is left out", planned.diskPath.c_str());
        return false;
    case Outcome::TooLarge: LogWarning("zip: %s not added, 4 GiB or more", planned.name.c_str()); return false;
    case Outcome::Empty: return AddEmptyEntry(planned.name, std::string(), packed.time, packed.attributes);
    case Outcome::Compressed: break;
    }
    if (!m_stream || !m_stream->IsOpen() || !CanAddEntry(planned.name)) return false;
    SZipFileEntry entry;
    if (!InitEntry(entry, planned.name, packed.time, packed.attributes)) return false;
    // The packer's bytes are already in final form, so their length is the compressed size.
    const int64_t compressedSize = static_cast<int64_t>(packed.data.size());
    if (compressedSize > kMaxSize) {
        LogWarning("zip: %s not added, its data reaches 4 GiB", planned.name.c_str());
        return false;
    }
    entry.header.method = packed.deflated ? kMethodDeflated : kMethodStored;
    entry.header.crc = packed.crc;
    entry.header.compressedSize = static_cast<uint32_t>(compressedSize);
    entry.header.uncompressedSize = static_cast<uint32_t>(packed.size);
    if (!m_stream->Seek(m_dataEnd, false)) return false;
    if (!WriteLocalHeader(entry)) {
        Invalidate(m_dataEnd);
        return false;
    }
    m_dirty = true;
    // Written in 1 MiB pieces because Write takes an int length. For example, 2.5 MiB goes out as
    // 1, 1 and 0.5 MiB.
    constexpr size_t kChunk = 1 << 20;
    for (size_t at = 0; at < packed.data.size(); at += kChunk) {
        const int length = static_cast<int>(std::min(kChunk, packed.data.size() - at));
        if (m_stream->Write(packed.data.data() + at, length) != length) {
            Invalidate(m_dataEnd);
            return false;
        }
    }
    m_dataEnd = entry.dataPosition + compressedSize;
    m_entries.push_back(std::move(entry));
    m_sorted = false;
    return true;
}

int CZipArchiv::AddFiles(const std::string& pattern) {
    const std::string native = NativePath(pattern);
    const size_t slash = native.rfind('/');
    const size_t baseLength = slash == std::string::npos ? 0 : slash + 1;
    std::set<std::pair<uint64_t, uint64_t>> chain;
    // Seeding the chain with the base folder and its parents makes a link back into any of them
    // end the walk.
    InsertFolderAndParents(baseLength ? native.substr(0, baseLength) : ".", chain);
    std::vector<PlannedEntry> plan;
    PlanMatching(native, baseLength, chain, plan, true);
    return AddPlanned(plan);
}

// Archive names keep the folder's own name. For example, "data/photos/" is trimmed to
// "data/photos", the base length is 5, and the entries are "photos/", "photos/x.jpg", and so on. A
// path that is not a folder adds nothing and returns 0. An empty path lists "." with nothing
// stripped.
int CZipArchiv::AddDirectory(const std::string& path) {
    std::string folder = NativePath(path);
    if (folder.size() > 1) folder = TrimTrailingSlashes(folder);
    const size_t slash = folder.rfind('/');
    const size_t baseLength = slash == std::string::npos ? 0 : slash + 1;
    std::set<std::pair<uint64_t, uint64_t>> chain;
    std::vector<PlannedEntry> plan;
    if (!folder.empty()) {
        plat::FileStatus status;
        if (!plat::DescribePath(folder, status) || !status.directory) return 0;
        chain.insert({status.device, status.inode});
        InsertFolderAndParents(folder, chain);
        folder += "/";
        if (folder.size() > baseLength) {
            plan.push_back(PlannedEntry{folder, folder.substr(baseLength), true,
                                        plat::FileTimeFromUnix(status.modifiedSeconds, status.modifiedNanoseconds),
                                        FolderAttributes(status), 0, false});
        }
    }
    PlanMatching(folder + "*", baseLength, chain, plan, false);
    return AddPlanned(plan);
}

// Builds the fixed central header. Fields left unset, such as disk numbers and internal
// attributes, stay zero. The name is copied back from the local header, and the comment follows.
bool CZipArchiv::WriteCentralEntry(const SZipFileEntry& entry) {
    const std::string comment = StoredComment(entry);
    // The comment length has to fit the 16-bit field.
    if (comment.size() > 0xFFFF) return false;
    const bool folder = entry.IsFolder();
    unsigned char bytes[kCentralHeaderSize] = {};
    Put32(bytes + 0, kCentralSignature);
    // Info-ZIP's unzip converts names of FAT-made entries from the OEM code
    // page even when they are flagged UTF-8, which garbles them; entries with
    // UTF-8 names say they come from Unix and carry a Unix mode as well.
    const bool utf8 = (entry.header.flags & kFlagUtf8Name) != 0;
    uint32_t attributes = entry.attributes | (folder ? kAttributeDirectory : kAttributeArchive);
    if (utf8) {
        // The Unix mode goes into the top 16 bits. For example, a read-only file gets 0100444 <<
        // 16, and a folder gets 040755 << 16.
        const uint32_t mode = folder ? 040755 : ((attributes & kAttributeReadOnly) ? 0100444 : 0100644);
        attributes |= mode << 16;
    }
    Put16(bytes + 4, utf8 ? kCentralVersionMadeByUnix : kCentralVersionMadeBy);
    Put16(bytes + 6, kCentralVersionNeeded);
    Put16(bytes + 8, entry.header.flags);
    Put16(bytes + 10, entry.header.method);
    Put16(bytes + 12, entry.header.dosTime);
    Put16(bytes + 14, entry.header.dosDate);
    Put32(bytes + 16, entry.header.crc);
    Put32(bytes + 20, entry.header.compressedSize);
    Put32(bytes + 24, entry.header.uncompressedSize);
    Put16(bytes + 28, entry.header.nameLength);
    Put16(bytes + 30, entry.header.extraLength);
    Put16(bytes + 32, static_cast<uint16_t>(comment.size()));
    Put32(bytes + 38, attributes);
    // WriteDirectory refuses data that ends past kMaxOffset, so every header position fits 32
    // bits.
    Put32(bytes + 42, static_cast<uint32_t>(entry.headerPosition));
    if (m_stream->Write(bytes, kCentralHeaderSize) != static_cast<int>(kCentralHeaderSize)) return false;
    // Name and extra field are copied from the local header, so both copies
    // are the same bytes.
    int64_t source = entry.headerPosition + static_cast<int64_t>(kLocalHeaderSize);
    int64_t destination = m_stream->GetPosition();
    size_t left = static_cast<size_t>(entry.header.nameLength) + entry.header.extraLength;
    unsigned char block[kNameBlockSize];
    // Alternates between reading at the local header and writing at the directory, one block at a
    // time, keeping both positions itself. The stream ends just past the copied bytes, where the
    // comment goes.
    while (left > 0) {
        const int chunk = static_cast<int>(std::min(left, kNameBlockSize));
        if (!m_stream->Seek(source, false) || m_stream->Read(block, chunk) != chunk) return false;
        if (!m_stream->Seek(destination, false) || m_stream->Write(block, chunk) != chunk) return false;
        source += chunk;
        destination += chunk;
        left -= static_cast<size_t>(chunk);
    }
    return comment.empty() || m_stream->Write(comment.data(), static_cast<int>(comment.size())) ==
                                  static_cast<int>(comment.size());
}

// Entries are sorted first. FindDataEnd gives where the data ends, and a negative value means
// failure. That value is stated as the directory's start, and the directory's size is the distance
// to the position after the last record.
bool CZipArchiv::WriteDirectory() {
    SortEntries();
    const int64_t dataEnd = FindDataEnd();
    if (dataEnd < 0 || dataEnd > kMaxOffset || m_entries.size() > kMaxEntries) return false;
    for (const SZipFileEntry& entry : m_entries) {
        if (!WriteCentralEntry(entry)) return false;
    }
    const int64_t directoryEnd = m_stream->GetPosition();
    if (directoryEnd > kMaxOffset) {
        LogWarning("zip: the directory of %s would pass 4 GiB", m_stream->GetName().c_str());
        return false;
    }
    bool unused = false;
    // The archive comment is always encoded and cut to 65535 bytes. Its UTF-8 need is ignored,
    // since the end record has no flag for it.
    const std::string comment = EncodeText(m_comment, unused).substr(0, 0xFFFF);
    unsigned char bytes[kEndRecordSize] = {};
    Put32(bytes + 0, kEndSignature);
    // The entry count is written to both count fields. kMaxEntries was checked above, so the
    // 16-bit cast is bounded by it.
    Put16(bytes + 8, static_cast<uint16_t>(m_entries.size()));
    Put16(bytes + 10, static_cast<uint16_t>(m_entries.size()));
    Put32(bytes + 12, static_cast<uint32_t>(directoryEnd - dataEnd));
    Put32(bytes + 16, static_cast<uint32_t>(dataEnd));
    Put16(bytes + 20, static_cast<uint16_t>(comment.size()));
    if (m_stream->Write(bytes, kEndRecordSize) != static_cast<int>(kEndRecordSize)) return false;
    if (!comment.empty() && m_stream->Write(comment.data(), static_cast<int>(comment.size())) !=
                                static_cast<int>(comment.size())) {
        return false;
    }
    // Ends the file after the end record, so bytes of an earlier, longer directory do not remain.
    return m_stream->SetEnd();
}
