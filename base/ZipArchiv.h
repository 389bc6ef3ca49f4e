#pragma once
// Zip archives on a CReaderWriter stream: the console writes its distribution
// packages with it (folders, files, wildcard patterns); it also opens
// archives, lists, extracts and deletes entries.
//
// Layout written: local entries in the order of addition from offset 0 without
// gaps, then the central directory in name order, then the end record. Names
// are stored in code page 850 with "/" separators; a name that code page 850
// cannot hold is stored as UTF-8 with the UTF-8 flag. Sizes, offsets and the
// entry count must fit their 32-bit and 16-bit fields: what would not fit is
// refused, never cut.
//
// The central directory is written when the archive is closed, opened again
// or destroyed; Close reports whether that worked, so owners that hand the
// file on should call it. Nothing here throws or shows anything; failures are
// results. One thread at a time.

#include "base/ReaderWriter.h"
#include "base/RefCounter.h"
#include "base/RefPtr.h"
#include "base/ZipFormat.h"
#include "base/ZipPacker.h"
#include "platform/DirectoryTree.h"
#include "platform/DosTime.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CZipFile;

// Progress of one entry's data: phase 0 at the start, 1 after every block,
// 2 after the last block, 3 when an extracted entry failed its checks.
// Returning 0 in phase 0 or 1 cancels the entry.
using ZipProgressCallback = int (*)(const std::string& name, uint64_t done, uint64_t total, uint64_t destinationSize,
                                    bool toArchive, bool stored, int phase, void* context);

// Progress of CopyZipEntryData: the name, bytes done and total, the
// destination's size, whether the entry is stored, and the phase as above.
using ZipCopyProgress = std::function<int(const std::string& name, uint64_t done, uint64_t total,
                                          uint64_t destinationSize, bool stored, int phase)>;

// Copies one entry's data between an open entry stream and other (toArchive:
// other into the entry) through buffer (kCopyBufferSize bytes) and closes the
// entry stream; the CRC-32, or nothing on failure or when progress cancels.
// limit bounds the bytes copied. progress may be empty.
std::optional<uint32_t> CopyZipEntryData(CZipFile* entryStream, CReaderWriter* other, bool toArchive,
                                         unsigned char* buffer, uint64_t* copied, uint64_t limit,
                                         const ZipCopyProgress& progress);

struct SZipFileEntry {
    std::string name;        // UTF-8, "/" separators; a folder's ends with "/"
    std::string simpleName;  // the sort and look-up key, equal to name
    std::string path;        // name up to and including its last "/"
    std::string comment;
    plat::FileTime fileTime = 0;  // UTC
    uint32_t attributes = 0;      // Windows attributes
    int64_t headerPosition = 0;
    int64_t dataPosition = 0;     // 0 until the local header was read or written
    zipformat::LocalHeader header;

    bool IsFolder() const { return !simpleName.empty() && path == simpleName; }
};

// What a folder walk of AddDirectory and AddFiles takes beyond plain files
// and folders. A path the caller names itself (the folder of AddDirectory, a
// pattern without wildcards in AddFiles) is taken whatever it is; the rules
// hold for what the walk meets below it.
struct ZipWalkRules {
    bool followLinks = true;    // symbolic links to files and folders
    bool hiddenEntries = true;  // names that start with "."
    // Folders (device, inode) that the walk never enters, wherever it meets them.
    std::set<std::pair<uint64_t, uint64_t>> avoidFolders;
};

class CZipArchiv : public CBaseRefCounter {
public:
    CZipArchiv();

    // A new, empty archive at path; an existing file there is emptied.
    bool Create(const std::string& path);
    // The archive file at path (created empty when missing).
    bool Open(const std::string& path);
    // Any open stream; an empty stream is a new archive.
    bool Open(CReaderWriter* stream);
    // Writes the central directory of a changed archive and lets the stream
    // go; false when the directory could not be written (the file is then no
    // valid archive).
    bool Close();
    // Writes the central directory now when something changed.
    bool Flush();

    virtual std::string FindNext(const std::string& pattern, int& index);
    // One file under its bare name.
    virtual bool AddFile(const std::string& path, const std::string& comment);
    // A folder, its entry and everything below it; the number of files added.
    virtual int AddDirectory(const std::string& path);
    // Every file and folder matching the path or pattern; files added.
    virtual int AddFiles(const std::string& pattern);
    // The files that AddDirectory and AddFiles found but left out (not
    // readable, too large, name taken, not written) since the archive was
    // made or opened; the archive's own file does not count.
    size_t LeftOut() const { return m_leftOutFiles.size(); }
    // Their paths on disk, in the order they were found.
    const std::vector<std::string>& LeftOutFiles() const { return m_leftOutFiles; }
    virtual int Extract(const std::string& targetFolder, const std::string& pattern, bool overwrite);
    virtual int Delete(const std::string& pattern);
    virtual void SetCallback(ZipProgressCallback callback, void* context);
    // How AddDirectory and AddFiles pack: the threads that compress files
    // ahead (0: one per core; 1: this thread alone) and the bytes of files
    // they may hold at once (a file above a quarter of it is packed by this
    // thread). The archive's bytes are the same either way. With a callback
    // set, this thread packs alone, so that the callback sees every entry.
    void SetPacking(unsigned threads, uint64_t memoryBudget = kDefaultPackingBudget);
    // The rules of the folder walks that follow; kept across Create and Open.
    void SetWalkRules(ZipWalkRules rules) { m_walkRules = std::move(rules); }
    static constexpr uint64_t kDefaultPackingBudget = uint64_t{128} * 1024 * 1024;

    bool AddStream(CReaderWriter* source, const std::string& name, const std::string& comment, plat::FileTime time,
                   uint32_t attributes);

    CReaderWriter* GetStream() const { return m_stream.Get(); }
    size_t GetEntryCount() const { return m_entries.size(); }
    // Null when out of range.
    const SZipFileEntry* GetEntry(size_t index) const;
    // The index of the entry of that name, -1 when absent.
    int FindEntry(const std::string& name);
    const std::string& GetComment() const { return m_comment; }

    // The CRC-32 of the data copied between an open entry stream and other,
    // or nothing on failure (any CRC-32 value is possible, 0xFFFFFFFF too).
    // limit bounds the bytes copied (an extracted entry may not grow past its
    // stated size).
    std::optional<uint32_t> CopyEntryData(CZipFile* entryStream, CReaderWriter* other, bool toArchive,
                                          uint64_t* copied = nullptr, uint64_t limit = UINT64_MAX);

protected:
    ~CZipArchiv() override;

    bool ExtractEntry(const std::string& targetFolder, const SZipFileEntry& entry, bool overwrite,
                      std::vector<std::pair<std::string, plat::FileTime>>* folderTimes);
    bool ExtractEntryTo(CReaderWriter* target, const SZipFileEntry& entry);
    bool DeleteEntry(size_t index);
    bool RebuildFromLocalHeaders();

private:
    void Reset();
    bool WriteDirectory();
    bool WriteCentralEntry(const SZipFileEntry& entry);
    bool ReadDirectory();
    // The end of the chain of local headers from the start; headers, when
    // given, receives the position of each header on it, in order.
    int64_t FindDataEnd(std::vector<int64_t>* headers = nullptr);
    bool ReadLocalHeader(SZipFileEntry& entry);
    bool ReadCentralEntry(SZipFileEntry& entry, const std::vector<int64_t>& chain);
    bool InitEntry(SZipFileEntry& entry, const std::string& name, plat::FileTime time, uint32_t attributes);
    bool WriteLocalHeader(SZipFileEntry& entry);
    bool AddEmptyEntry(const std::string& name, const std::string& comment, plat::FileTime time, uint32_t attributes);
    // noFollow: a link in the path's last part is refused, for a file that
    // the walk met as a plain file and that must not have become a link since.
    bool AddFileFromDisk(const std::string& diskPath, const std::string& archiveName, const std::string& comment,
                         bool noFollow = false);
    // One entry of a folder walk, in the order it goes into the archive.
    struct PlannedEntry {
        std::string diskPath;
        std::string name;
        bool folder = false;
        plat::FileTime time = 0;   // folders
        uint32_t attributes = 0;   // folders
        int64_t size = 0;          // files, as listed
        bool noFollow = false;     // files met as plain files, not through a link
    };
    // named: the pattern's last part is a name the caller gave, not met by
    // the walk (see ZipWalkRules).
    void PlanMatching(const std::string& pattern, size_t baseLength, std::set<std::pair<uint64_t, uint64_t>>& chain,
                      std::vector<PlannedEntry>& plan, bool named);
    // Whether the walk takes an entry it met, by the walk rules.
    bool WalkTakes(const std::string& path, const plat::DirectoryEntry& item) const;
    // The entries in their order, files packed ahead on the packing threads;
    // the number of files added.
    int AddPlanned(const std::vector<PlannedEntry>& plan);
    bool AddPacked(const PlannedEntry& planned, CZipPacker::Result& packed);
    void Invalidate(int64_t position);
    bool CanAddEntry(const std::string& name);
    void SortEntries();
    bool EnsureCopyBuffer();
    bool IsArchiveFile(uint64_t device, uint64_t inode);
    int Progress(const std::string& name, uint64_t done, uint64_t total, uint64_t destinationSize, bool toArchive,
                 bool stored, int phase);

    ZipWalkRules m_walkRules;
    unsigned m_packThreads = 0;
    uint64_t m_packBudget = kDefaultPackingBudget;
    ZipProgressCallback m_callback = nullptr;
    void* m_callbackContext = nullptr;
    std::unique_ptr<unsigned char[]> m_copyBuffer;
    bool m_dirty = false;
    std::string m_comment;
    RefPtr<CReaderWriter> m_stream;
    int64_t m_dataEnd = 0;
    std::vector<SZipFileEntry> m_entries;
    bool m_sorted = false;
    std::vector<std::string> m_leftOutFiles;
};

// Wildcards "*" and "?" over whole entry names, "\" read as "/", letters
// compared without regard to case (a-z and the umlauts).
bool ZipWildcardMatch(const std::string& name, const std::string& pattern, bool ignoreCase);
