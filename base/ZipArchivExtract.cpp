// Extraction and deletion of zip entries. Entry names are outside data: each
// is checked and cleaned before it touches the disk, folders are walked below
// the target folder without following links, so nothing is written outside
// the target folder.
#include "base/ZipArchiv.h"

#include "base/File.h"
#include "base/FileFunctions.h"
#include "base/Logger.h"
#include "base/ZipFile.h"
#include "base/ZipPaths.h"
#include "platform/FileHandle.h"
#include "platform/FileSystem.h"

#include <map>

using namespace zipformat;

namespace {

// Closes a folder descriptor when it goes.
class DirectoryFd {
public:
    // Holds one folder descriptor, with -1 meaning none; copying is deleted so that only one
    // object closes it.
    explicit DirectoryFd(int fd = -1) : m_fd(fd) {}
    DirectoryFd(const DirectoryFd&) = delete;
    DirectoryFd& operator=(const DirectoryFd&) = delete;
    ~DirectoryFd() { Reset(-1); }
    // Closes the old descriptor before taking the new one, so OpenFolderChain can step down by
    // replacing a parent with its child.
    void Reset(int fd) {
        plat::CloseDescriptor(m_fd);
        m_fd = fd;
    }
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// Opens target/folders[0]/... making what is missing; false when a link or a
// file stands in the way.
bool OpenFolderChain(const std::string& targetFolder, const std::vector<std::string>& folders, size_t count,
                     DirectoryFd& out) {
    // An empty target means the current folder. Only the target is reached by its path; every part
    // below it is opened relative to a descriptor.
    if (!EnsureDirectory(targetFolder.empty() ? "." : targetFolder)) return false;
    out.Reset(plat::OpenDirectoryDescriptor(targetFolder));
    // Each part opens relative to the previous descriptor, and the first failure leaves -1, which
    // ends the loop. count lets a caller stop above the last part.
    for (size_t i = 0; i < count && out.Get() >= 0; ++i) out.Reset(plat::OpenOrMakeSubdirectory(out.Get(), folders[i]));
    return out.Get() >= 0;
}

// Returns name when it is free, otherwise inserts "(n)" before the last dot: with "report.txt"
// taken, this gives "report(1).txt", then "report(2).txt". A leading dot is not split off, so
// ".profile" gives ".profile(1)".
std::string UniqueNameBelow(int dirFd, const std::string& name) {
    if (!plat::EntryExists(dirFd, name)) return name;
    const size_t dot = name.rfind('.');
    const bool split = dot != std::string::npos && dot != 0;
    const std::string stem = split ? name.substr(0, dot) : name;
    const std::string extension = split ? name.substr(dot) : std::string();
    for (int n = 1; n < 100000; ++n) {
        std::string candidate = stem + "(" + std::to_string(n) + ")" + extension;
        if (!plat::EntryExists(dirFd, candidate)) return candidate;
    }
    // After 99999 taken candidates, the empty result makes ExtractEntry give up on the entry.
    return std::string();
}

}  // namespace

int CZipArchiv::Extract(const std::string& targetFolder, const std::string& pattern, bool overwrite) {
    int count = 0;
    std::vector<std::pair<std::string, plat::FileTime>> folderTimes;
    // Each matching entry is extracted on its own; a failure only leaves it out of the count.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (!ZipWildcardMatch(m_entries[i].name, pattern, true)) continue;
        if (ExtractEntry(targetFolder, m_entries[i], overwrite, &folderTimes)) ++count;
    }
    // Folder times last: writing the files inside would change them again.
    for (const auto& [name, time] : folderTimes) {
        std::vector<std::string> parts;
        bool folder = false;
        if (!SplitZipEntryName(name, parts, folder) || parts.empty()) continue;
        DirectoryFd parent;
        // Opens the folder's parent (parts.size() - 1 parts) and sets the time on the last part
        // through that descriptor.
        if (!OpenFolderChain(targetFolder, parts, parts.size() - 1, parent)) continue;
        int64_t seconds = 0;
        long nanoseconds = 0;
        plat::UnixFromFileTime(time, seconds, nanoseconds);
        plat::SetModificationTimeBelow(parent.Get(), parts.back(), seconds, nanoseconds);
    }
    return count;
}

bool CZipArchiv::ExtractEntry(const std::string& targetFolder, const SZipFileEntry& entry, bool overwrite,
                              std::vector<std::pair<std::string, plat::FileTime>>* folderTimes) {
    std::vector<std::string> parts;
    bool folder = false;
    // Refused names are logged and skipped; folder reports whether the name is a folder's.
    if (!SplitZipEntryName(entry.name, parts, folder)) {
        LogWarning("zip: entry \"%s\" would leave the target folder and is not extracted", entry.name.c_str());
        return false;
    }
    DirectoryFd dir;
    // A folder entry opens or makes all its parts; a file entry opens only those above its own
    // name.
    if (!OpenFolderChain(targetFolder, parts, folder ? parts.size() : parts.size() - 1, dir)) return false;
    // A folder is never made read-only here: files could not be made in it.
    if (folder) {
        if (folderTimes) folderTimes->emplace_back(entry.name, entry.fileTime);
        return true;
    }
    // Without overwrite, an existing file keeps its name and the entry goes under a free "(n)"
    // name.
    const std::string leaf = overwrite ? parts.back() : UniqueNameBelow(dir.Get(), parts.back());
    if (leaf.empty()) return false;
    const int fd = plat::OpenFileBelow(dir.Get(), leaf, plat::OpenDisposition::CreateAlways);
    if (fd < 0) return false;
    std::string shown = AddTrailingSlash(targetFolder);
    for (size_t i = 0; i + 1 < parts.size(); ++i) shown += parts[i] + "/";
    // The CFile takes over the descriptor opened below dir. The shown path (target, folders, leaf)
    // becomes its name.
    auto file = MakeRef<CFile>(std::string(), false, plat::OpenDisposition::OpenExisting);
    file->Attach(fd, shown + leaf);
    const bool ok = ExtractEntryTo(file.Get(), entry);
    if (ok) {
        int64_t seconds = 0;
        long nanoseconds = 0;
        plat::UnixFromFileTime(entry.fileTime, seconds, nanoseconds);
        // Time and read-only are applied only after the data passed its checks.
        plat::SetDescriptorModificationTime(fd, seconds, nanoseconds);
        if (entry.attributes & kAttributeReadOnly) plat::MakeDescriptorReadOnly(fd);
    }
    return ok;
}

bool CZipArchiv::ExtractEntryTo(CReaderWriter* target, const SZipFileEntry& entry) {
    // A dataPosition of 0 means no local header was read, so there is no data to find.
    if (!target || !m_stream || entry.dataPosition == 0) return false;
    char mode = 0;
    if (entry.header.method == kMethodStored) mode = 'c';
    if (entry.header.method == kMethodDeflated) mode = 'r';
    // Only stored and deflated entries are read; any other method fails before the stream moves.
    if (mode == 0) return false;
    if (!m_stream->Seek(entry.dataPosition, false)) return false;
    auto reader = MakeRef<CPartialReadFile>(m_stream.Get(), entry.header.compressedSize, "zip_reader");
    auto entryStream = MakeRef<CZipFile>();
    if (!reader->IsOpen() || !entryStream->Open(reader.Get(), mode, kDeflateLevel, 0)) return false;
    // Inflation stops at the stated size, so a small entry cannot fill the
    // disk.
    std::optional<uint32_t> crc =
        CopyEntryData(entryStream.Get(), target, false, nullptr, entry.header.uncompressedSize);
    // Both the CRC-32 and the written size must match the header, so a short copy or one cut at
    // the limit fails.
    const bool ok = crc && *crc == entry.header.crc &&
                    target->GetSize() == static_cast<int64_t>(entry.header.uncompressedSize);
    // Phase 3 tells the callback that this file failed its checks; the file is not removed here.
    if (!ok) Progress(target->GetName(), 0, 0, 0, false, mode == 'c', 3);
    return ok;
}

int CZipArchiv::Delete(const std::string& pattern) {
    int count = 0;
    size_t i = 0;
    // Each deletion rebuilds m_entries from the local headers in file order, so indices shift and
    // the scan restarts at 0. An entry whose deletion fails is passed by.
    while (i < m_entries.size()) {
        if (ZipWildcardMatch(m_entries[i].name, pattern, true) && DeleteEntry(i)) {
            ++count;
            i = 0;  // the list was read again
        } else {
            ++i;
        }
    }
    return count;
}

bool CZipArchiv::DeleteEntry(size_t index) {
    if (index >= m_entries.size() || !m_stream) return false;
    // Set first, so the directory is written again even when this deletion fails part-way.
    m_dirty = true;
    const SZipFileEntry victim = m_entries[index];
    bool ok = true;
    // Cuts off the old central directory and end record, so that only entry data is moved down.
    if (m_stream->GetSize() > m_dataEnd) ok = m_stream->Seek(m_dataEnd, false) && m_stream->SetEnd();
    int64_t from = victim.headerPosition;
    // next is the first byte after the victim's data. For a header at 100 and data at 140 with 60
    // compressed bytes, next is 200, and the bytes from 200 onward move to 100.
    int64_t next = victim.dataPosition + victim.header.compressedSize;
    if (ok && m_stream->GetSize() > next) {
        ok = EnsureCopyBuffer();
        // Reads a block at next and writes it at from. Because from stays below next, every block
        // is read before its old place is overwritten.
        while (ok) {
            ok = m_stream->Seek(next, false);
            const int n = ok ? m_stream->Read(m_copyBuffer.get(), static_cast<int>(kCopyBufferSize)) : -1;
            if (n <= 0) {
                // A read of 0 bytes is the end and counts as success; a negative read fails.
                ok = ok && n == 0;
                break;
            }
            next += n;
            ok = m_stream->Seek(from, false) && m_stream->Write(m_copyBuffer.get(), n) == n;
            from += n;
        }
    }
    // Truncates at the end of the moved data, dropping the tail that is now a duplicate.
    ok = ok && m_stream->Seek(from, false) && m_stream->SetEnd();
    // Also after a failure: the directory must describe exactly the entries
    // that are still readable.
    RebuildFromLocalHeaders();
    return ok;
}

bool CZipArchiv::RebuildFromLocalHeaders() {
    // Local headers carry no attributes or comments, and only the DOS time:
    // each remaining entry keeps what it had.
    std::map<std::string, SZipFileEntry> before;
    // Keeps the old entries by name, to restore what the local headers cannot carry.
    for (SZipFileEntry& entry : m_entries) before[entry.simpleName] = std::move(entry);
    m_entries.clear();
    m_sorted = false;
    if (!m_stream->Seek(0, false)) return false;
    SZipFileEntry entry;
    // Stops at the first header that does not read, or at one entry past kMaxEntries.
    while (m_entries.size() <= kMaxEntries && ReadLocalHeader(entry)) {
        auto it = before.find(entry.simpleName);
        if (it != before.end()) {
            entry.attributes = it->second.attributes;
            entry.fileTime = it->second.fileTime;
            entry.comment = it->second.comment;
        }
        m_entries.push_back(std::move(entry));
        entry = SZipFileEntry{};
    }
    // The header that failed to read starts where the chain ends, which is the new data end.
    m_dataEnd = entry.headerPosition;
    return true;
}
