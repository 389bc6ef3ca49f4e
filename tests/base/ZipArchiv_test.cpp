/*
 * Unit tests for CZipArchiv and its helpers, run on files in a TempDir and on in-memory
 * MemoryStream archives. Archives are created, filled through AddBytes, AddFile or AddDirectory,
 * closed, then reopened with Opened and checked entry by entry or compared byte for byte. Close
 * writes the end record, so each test closes an archive before reading its file back. Extracted
 * reaches the protected ExtractEntryTo to unpack one entry into memory. Tables at the end cover
 * wildcard matching, DOS time conversion and the path helpers.
 */
#include "base/ZipArchiv.h"

#include "base/File.h"
#include "base/RefPtr.h"
#include "base/ZipPaths.h"
#include "tests/base/MemoryStream.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using zipformat::Get16;
using zipformat::Get32;

// Reads the whole file in 4096-byte blocks; a file that cannot be opened gives an empty string.
std::string Bytes(const std::string& path) {
    std::string out;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    fclose(f);
    return out;
}

// Gives an unsigned byte pointer into s at offset at, as Get16, Get32 and crc32 need.
const unsigned char* U(const std::string& s, size_t at) { return reinterpret_cast<const unsigned char*>(s.data()) + at; }

// Only the modification time is set: the first timespec, for the access time, carries UTIME_OMIT.
void SetMtime(const std::string& path, time_t seconds) {
    struct timespec times[2] = {{0, UTIME_OMIT}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Uses EXPECT rather than ASSERT because gtest's ASSERT cannot be used in a function that returns
// a value; a failed Create is reported and the archive is still returned.
RefPtr<CZipArchiv> Created(const std::string& path) {
    auto archive = MakeRef<CZipArchiv>();
    EXPECT_TRUE(archive->Create(path));
    return archive;
}

RefPtr<CZipArchiv> Opened(const std::string& path) {
    auto archive = MakeRef<CZipArchiv>();
    EXPECT_TRUE(archive->Open(path));
    return archive;
}

// Every entry gets an empty comment, the same fixed time and attributes 0, so entries differ only
// in name and data.
bool AddBytes(CZipArchiv& archive, const std::string& name, const std::string& data) {
    auto source = MakeRef<MemoryStream>(data, name);
    return archive.AddStream(source.Get(), name, "", plat::FileTimeFromUnix(1614834367, 0), 0);
}

// The local struct Access exists only to bring the protected ExtractEntryTo into reach through a
// cast of the archive.
std::string Extracted(CZipArchiv& archive, const SZipFileEntry& entry) {
    auto sink = MakeRef<MemoryStream>();
    struct Access : CZipArchiv {
        using CZipArchiv::ExtractEntryTo;
    };
    EXPECT_TRUE(static_cast<Access&>(archive).ExtractEntryTo(sink.Get(), entry));
    return sink->data;
}

TEST(ZipArchivTest, CreateOnExistingFileLeavesAnEmptyArchive) {
    orvtest::TempDir dir;
    dir.WriteFile("a.zip", std::string(1024, 'x'));
    auto archive = Created(dir.Path("a.zip"));
    EXPECT_EQ(archive->GetStream()->GetName(), dir.Path("a.zip"));
    EXPECT_TRUE(archive->Close());
    const std::string bytes = Bytes(dir.Path("a.zip"));
    // 22 bytes is the end-of-central-directory record alone: its signature, then zeros for the
    // counts, sizes, offset and comment length. The 1024 bytes written before are gone.
    ASSERT_EQ(bytes.size(), 22u);
    EXPECT_EQ(Get32(U(bytes, 0)), 0x06054b50u);
    EXPECT_EQ(bytes.substr(4), std::string(18, '\0'));
}

// The whole file of a small archive, field by field.
TEST(ZipArchivTest, HeaderBytesMatchTheLayout) {
    orvtest::TempDir dir;
    dir.MakeFolder("src/D");
    dir.WriteFile("src/D/b.txt", "hello");
    SetMtime(dir.Path("src/D/b.txt"), 1614834367);  // 2021-03-04 05:06:07 UTC
    SetMtime(dir.Path("src/D"), 1614834367);
    auto archive = Created(dir.Path("a.zip"));
    EXPECT_EQ(archive->AddDirectory(dir.Path("src/D")), 1);
    ASSERT_TRUE(archive->Close());

    // Zip fields are little-endian, so le32 is the low 16 bits followed by the high 16 bits.
    auto le16 = [](uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; };
    auto le32 = [&](uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); };
    const uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>("hello"), 5));
    // Local header: signature, version 20, flags 0, method 0, time 0x28C3, date 0x5264, CRC, both
    // sizes, name length and extra length 0, then the name, making 30 bytes plus the name.
    auto local = [&](const std::string& name, uint32_t c, uint32_t size) {
        return le32(0x04034b50) + le16(20) + le16(0) + le16(0) + le16(0x28C3) + le16(0x5264) + le32(c) + le32(size) +
               le32(size) + le16(static_cast<uint16_t>(name.size())) + le16(0) + name;
    };
    // Central header: signature, 20 and 10 in the two version fields, flags, method, time, date,
    // CRC, sizes, name, extra and comment lengths, disk and internal attributes 0, the external
    // attributes, the local offset, then the name, making 46 bytes plus the name.
    auto central = [&](const std::string& name, uint32_t c, uint32_t size, uint32_t attributes, uint32_t offset) {
        return le32(0x02014b50) + le16(20) + le16(10) + le16(0) + le16(0) + le16(0x28C3) + le16(0x5264) + le32(c) +
               le32(size) + le32(size) + le16(static_cast<uint16_t>(name.size())) + le16(0) + le16(0) + le16(0) +
               le16(0) + le32(attributes) + le32(offset) + name;
    };
    // Both entries are stored: the folder has no data and five bytes are below the deflate
    // threshold. The file's local header starts at 32, after the folder's 30-byte header and its
    // two-byte name "D/".
    std::string expected = local("D/", 0, 0) + local("D/b.txt", crc, 5) + "hello";
    const uint32_t directoryStart = static_cast<uint32_t>(expected.size());
    // The folder gets attribute 0x10 and the file 0x20.
    expected += central("D/", 0, 0, 0x10, 0) + central("D/b.txt", crc, 5, 0x20, 32);
    const uint32_t directorySize = static_cast<uint32_t>(expected.size()) - directoryStart;
    // End record: disk numbers 0, two entries on this disk and two in total, directory size and
    // offset, comment length 0.
    expected += le32(0x06054b50) + le16(0) + le16(0) + le16(2) + le16(2) + le32(directorySize) + le32(directoryStart) +
                le16(0);
    EXPECT_EQ(Bytes(dir.Path("a.zip")), expected);
}

// 14 bytes stay stored with compressedSize 14. 15 bytes are deflated (method 8) and still extract
// unchanged.
TEST(ZipArchivTest, FourteenBytesAreStoredFifteenDeflated) {
    orvtest::TempDir dir;
    auto archive = Created(dir.Path("a.zip"));
    ASSERT_TRUE(AddBytes(*archive, "14", std::string(14, 'a')));
    ASSERT_TRUE(AddBytes(*archive, "15", std::string(15, 'a')));
    ASSERT_TRUE(archive->Close());
    archive = Opened(dir.Path("a.zip"));
    const SZipFileEntry* stored = archive->GetEntry(archive->FindEntry("14"));
    const SZipFileEntry* deflated = archive->GetEntry(archive->FindEntry("15"));
    ASSERT_TRUE(stored && deflated);
    EXPECT_EQ(stored->header.method, 0);
    EXPECT_EQ(stored->header.compressedSize, 14u);
    EXPECT_EQ(deflated->header.method, 8);
    EXPECT_EQ(Extracted(*archive, *deflated), std::string(15, 'a'));
}

// Bytes that do not compress, the same for the same seed.
std::string Noise(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        // Same generator as in the interop test; the seed makes each case's noise distinct but
        // repeatable.
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    return bytes;
}

// Photos, videos and archives gain nothing from deflate but cost the whole
// packing time: a source whose first 64 KiB do not shrink is stored.
TEST(ZipArchivTest, SourcesWhoseStartDoesNotCompressAreStored) {
    // Builds over 300000 bytes of numbered lines, which deflate well.
    const std::string text = [] {
        std::string t;
        for (int i = 0; t.size() < 300000; ++i) t += "Zeile " + std::to_string(i) + " der Aufgabe\n";
        return t;
    }();
    struct Case {
        const char* name;
        std::string data;
        uint16_t method;
    };
    const Case cases[] = {
        {"noise", Noise(300000, 1), 0},
        {"text", text, 8},
        {"noise then text", Noise(65536, 2) + text, 0},   // the start decides
        {"text then noise", text.substr(0, 65536) + Noise(300000, 3), 8},
        {"short noise", Noise(65536, 4), 8},                 // no longer than the sample: deflated as before
    };
    orvtest::TempDir dir;
    auto archive = Created(dir.Path("a.zip"));
    for (const Case& c : cases) ASSERT_TRUE(AddBytes(*archive, c.name, c.data)) << c.name;
    ASSERT_TRUE(archive->Close());
    archive = Opened(dir.Path("a.zip"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SZipFileEntry* entry = archive->GetEntry(archive->FindEntry(c.name));
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->header.method, c.method);
        if (c.method == 0) {
            // A stored entry keeps compressedSize equal to the input length.
            EXPECT_EQ(entry->header.compressedSize, c.data.size());
        }
        EXPECT_EQ(Extracted(*archive, *entry), c.data);
    }
}

// Collects the phase argument of every progress call. A cancelAtCall of n makes the n-th call
// return 0; the default -1 never matches.
struct CallbackLog {
    int calls = 0;
    int cancelAtCall = -1;
    std::vector<int> phases;
};

int Record(const std::string&, uint64_t, uint64_t, uint64_t, bool, bool, int phase, void* context) {
    auto* log = static_cast<CallbackLog*>(context);
    log->phases.push_back(phase);
    // calls is counted from 1. Returning 0 asks the archive to cancel and 1 lets it go on.
    return ++log->calls == log->cancelAtCall ? 0 : 1;
}

TEST(ZipArchivTest, RoundTripsOfSpecialContents) {
    struct Case {
        const char* name;
        std::string data;
    };
    // crc32 of FF FF FF FF is 0xFFFFFFFF, the value the old failure code had.
    const Case cases[] = {
        {"empty.txt", ""},
        {"ffff.bin", std::string(4, '\xff')},
        {"Ärger über Öl.txt", "umlauts in the name"},
        {"€uro ğ.txt", "a name outside code page 850"},
        {"deep/er/nest/file.txt", std::string(70000, 'n') + "tail"},
    };
    orvtest::TempDir dir;
    auto archive = Created(dir.Path("a.zip"));
    CallbackLog log;
    archive->SetCallback(Record, &log);
    for (const Case& c : cases) EXPECT_TRUE(AddBytes(*archive, c.name, c.data)) << c.name;
    ASSERT_TRUE(archive->Close());
    archive = Opened(dir.Path("a.zip"));
    // Every case becomes an entry, the empty file included.
    ASSERT_EQ(archive->GetEntryCount(), std::size(cases));
    for (const Case& c : cases) {
        const SZipFileEntry* entry = archive->GetEntry(archive->FindEntry(c.name));
        ASSERT_TRUE(entry) << c.name;
        EXPECT_EQ(entry->header.uncompressedSize, c.data.size());
        EXPECT_EQ(Extracted(*archive, *entry), c.data) << c.name;
    }
    // Four 0xFF bytes have the CRC 0xFFFFFFFF, which is stored and read back as an ordinary value.
    EXPECT_EQ(archive->GetEntry(archive->FindEntry("ffff.bin"))->header.crc, 0xFFFFFFFFu);
    const SZipFileEntry* empty = archive->GetEntry(archive->FindEntry("empty.txt"));
    // Empty data is stored, with CRC 0 and compressed size 0.
    EXPECT_EQ(empty->header.method, 0);
    EXPECT_EQ(empty->header.crc, 0u);
    EXPECT_EQ(empty->header.compressedSize, 0u);
    // The umlaut name fits code page 850, so flags stay 0. The euro name does not fit and gets the
    // UTF-8 flag 0x0800.
    EXPECT_EQ(archive->GetEntry(archive->FindEntry("Ärger über Öl.txt"))->header.flags, 0);
    EXPECT_EQ(archive->GetEntry(archive->FindEntry("€uro ğ.txt"))->header.flags, 0x0800);

    const std::string bytes = Bytes(dir.Path("a.zip"));
    // In the file the umlauts appear as their cp850 bytes, while the euro name is kept in UTF-8.
    EXPECT_NE(bytes.find("\x8Erger \x81" "ber \x99l.txt"), std::string::npos);
    EXPECT_NE(bytes.find("€uro ğ.txt"), std::string::npos);
    // Empty data makes no callback; 4 other entries make phases 0, 1.., 2.
    EXPECT_EQ(std::count(log.phases.begin(), log.phases.end(), 0), 4);
}

// Adding the same path again gives the same entry name. It is refused before anything is written,
// so the file bytes and the entry count stay as they were.
TEST(ZipArchivTest, DuplicateNameIsRefusedWithoutTouchingTheFile) {
    orvtest::TempDir dir;
    dir.WriteFile("x/a.txt", "one");
    auto archive = Created(dir.Path("a.zip"));
    ASSERT_TRUE(archive->AddFile(dir.Path("x/a.txt"), ""));
    const std::string before = Bytes(dir.Path("a.zip"));
    EXPECT_FALSE(archive->AddFile(dir.Path("x/a.txt"), ""));
    EXPECT_EQ(Bytes(dir.Path("a.zip")), before);
    EXPECT_EQ(archive->GetEntryCount(), 1u);
}

TEST(ZipArchivTest, UnreadableSourcesAreErrorsNotEmptyEntries) {
    orvtest::TempDir dir;
    // A dangling link, a FIFO and a missing path are each refused by AddFile, and no entry is
    // created.
    ASSERT_EQ(symlink(dir.Path("nowhere").c_str(), dir.Path("dangling").c_str()), 0);
    ASSERT_EQ(mkfifo(dir.Path("fifo").c_str(), 0600), 0);
    auto archive = Created(dir.Path("a.zip"));
    EXPECT_FALSE(archive->AddFile(dir.Path("dangling"), ""));
    EXPECT_FALSE(archive->AddFile(dir.Path("fifo"), ""));
    EXPECT_FALSE(archive->AddFile(dir.Path("missing"), ""));
    EXPECT_EQ(archive->GetEntryCount(), 0u);
}

TEST(ZipArchivTest, AFolderWalkCountsTheFilesItLeftOutButNotTheArchiveItself) {
    orvtest::TempDir dir;
    dir.WriteFile("d/a.txt", "A");
    dir.WriteFile("d/b.txt", "B");
    // A write-only kernel setting: not even root can read it.
    ASSERT_EQ(symlink("/proc/sys/vm/drop_caches", dir.Path("d/cache").c_str()), 0);
    // Probes whether this system refuses to open the target; O_NONBLOCK keeps the open from
    // waiting.
    const int fd = open(dir.Path("d/cache").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) close(fd);
    // unreadable is 1 only when the open failed with EACCES, and it scales the LeftOut
    // expectations below.
    const size_t unreadable = fd < 0 && errno == EACCES ? 1 : 0;
    // Runs once with one packing thread and once with four, to check that both count the same way.
    for (const unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        auto archive = Created(dir.Path("d/pack.zip"));
        archive->SetPacking(threads);
        // The pattern matches only pack.zip, the archive being written, which is skipped without
        // being counted as left out.
        EXPECT_EQ(archive->AddFiles(dir.Path("d/*.zip")), 0);
        EXPECT_EQ(archive->LeftOut(), 0u);
        // a.txt and b.txt are added; cache is counted as left out only when it cannot be read.
        EXPECT_EQ(archive->AddDirectory(dir.Path("d")), 2);
        EXPECT_EQ(archive->LeftOut(), unreadable);
        EXPECT_EQ(archive->AddDirectory(dir.Path("d")), 0);  // the names are taken
        // LeftOut keeps adding up across calls: two refused duplicates plus the unreadable file
        // from each walk, for example 2 + 2 = 4 when cache cannot be read.
        EXPECT_EQ(archive->LeftOut(), 2 + 2 * unreadable);
        ASSERT_TRUE(archive->Open(dir.Path("d/pack.zip")));
        // Opening an archive resets the count to 0.
        EXPECT_EQ(archive->LeftOut(), 0u);
    }
}

TEST(ZipArchivTest, AddDirectoryOfFileOrMissingPathAddsNothing) {
    orvtest::TempDir dir;
    dir.WriteFile("f", "x");
    auto archive = Created(dir.Path("a.zip"));
    EXPECT_EQ(archive->AddDirectory(dir.Path("f")), 0);
    EXPECT_EQ(archive->AddDirectory(dir.Path("missing")), 0);
    ASSERT_TRUE(archive->Close());
    // Neither call adds an entry, so the closed file is the bare 22-byte end record.
    EXPECT_EQ(Bytes(dir.Path("a.zip")).size(), 22u);
}

TEST(ZipArchivTest, TreeKeepsAddOrderLocallyAndNameOrderCentrally) {
    orvtest::TempDir dir;
    dir.WriteFile("d/Unit3/z.txt", "z");
    dir.WriteFile("d/Unit3/sub/b.txt", "b");
    dir.WriteFile("d/Unit3/a.txt", "a");
    // Mode 0444 takes away write permission, which shows up below as the read-only bit in
    // attributes 0x21.
    chmod(dir.Path("d/Unit3/a.txt").c_str(), 0444);
    // The FIFO and the link back to the parent are skipped, so only a.txt, z.txt and sub/b.txt are
    // counted as added.
    ASSERT_EQ(mkfifo(dir.Path("d/Unit3/fifo").c_str(), 0600), 0);
    ASSERT_EQ(symlink("..", dir.Path("d/Unit3/sub/loop").c_str()), 0);
    auto archive = Created(dir.Path("a.zip"));
    EXPECT_EQ(archive->AddDirectory(dir.Path("d/Unit3")), 3);
    ASSERT_TRUE(archive->Close());

    archive = Opened(dir.Path("a.zip"));
    std::vector<std::string> names;
    // GetEntry(i) walks the reopened entries in name order, with folders named with a trailing
    // slash.
    for (size_t i = 0; i < archive->GetEntryCount(); ++i) names.push_back(archive->GetEntry(i)->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Unit3/", "Unit3/a.txt", "Unit3/sub/", "Unit3/sub/b.txt",
                                               "Unit3/z.txt"}));
    // The folder carries 0x10, the read-only a.txt 0x21 and the ordinary z.txt 0x20.
    EXPECT_EQ(archive->GetEntry(0)->attributes & 0x10, 0x10u);
    EXPECT_EQ(archive->GetEntry(1)->attributes, 0x21u);
    EXPECT_EQ(archive->GetEntry(4)->attributes, 0x20u);
    // Local order is the order of addition: the folder, then its children
    // by name, sub-folders descended where they stand.
    std::vector<int64_t> positions;
    for (const char* name : {"Unit3/", "Unit3/a.txt", "Unit3/sub/", "Unit3/sub/b.txt", "Unit3/z.txt"}) {
        positions.push_back(archive->GetEntry(archive->FindEntry(name))->headerPosition);
    }
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
}

TEST(ZipArchivTest, CancelledEntryIsOverwrittenByTheNext) {
    orvtest::TempDir dir;
    dir.WriteFile("s/1.txt", std::string(100, '1'));
    dir.WriteFile("s/2.txt", std::string(100, '2'));
    dir.WriteFile("s/3.txt", std::string(100, '3'));
    auto archive = Created(dir.Path("a.zip"));
    CallbackLog log;
    log.cancelAtCall = 5;  // 1.txt takes calls 1-3; 2.txt's first block is call 5
    archive->SetCallback(Record, &log);
    // 2.txt is cancelled and not counted, so 2 of the 3 files are added, and 3.txt takes the place
    // of its partly written data.
    EXPECT_EQ(archive->AddFiles(dir.Path("s/*.txt")), 2);
    ASSERT_TRUE(archive->Close());
    archive = Opened(dir.Path("a.zip"));
    ASSERT_EQ(archive->GetEntryCount(), 2u);
    // FindEntry gives -1 for a name that is not in the archive.
    EXPECT_EQ(archive->FindEntry("2.txt"), -1);
}

TEST(ZipArchivTest, FailingArchiveStreamGivesFalseAndStaysValid) {
    auto stream = MakeRef<MemoryStream>();
    auto archive = MakeRef<CZipArchiv>();
    ASSERT_TRUE(archive->Open(stream.Get()));
    ASSERT_TRUE(AddBytes(*archive, "ok.txt", std::string(100, 'o')));
    // Lets only 40 more bytes reach the stream, so writing big.bin fails partway through.
    stream->writeLimit = stream->data.size() + 40;
    std::string noise(5000, '\0');
    // Bytes that vary from one to the next, so big.bin is far larger than the write limit allows.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>(i * 7919 >> 3);
    EXPECT_FALSE(AddBytes(*archive, "big.bin", noise));
    // With the limit lifted, Close writes a directory that lists only ok.txt, so the failed add
    // left the archive usable.
    stream->writeLimit = static_cast<size_t>(-1);
    EXPECT_TRUE(archive->Close());
    auto reopened = MakeRef<CZipArchiv>();
    ASSERT_TRUE(reopened->Open(stream.Get()));
    EXPECT_EQ(reopened->GetEntryCount(), 1u);

    auto full = MakeRef<MemoryStream>();
    // Ten bytes cannot hold the 22-byte end record.
    full->writeLimit = 10;
    auto failing = MakeRef<CZipArchiv>();
    ASSERT_TRUE(failing->Open(full.Get()));
    EXPECT_FALSE(failing->Close());  // the end record cannot be written
}

TEST(ZipArchivTest, DamagedArchivesDoNotOpen) {
    orvtest::TempDir dir;
    auto archive = Created(dir.Path("good.zip"));
    ASSERT_TRUE(AddBytes(*archive, "a.txt", "some text that is long enough"));
    ASSERT_TRUE(AddBytes(*archive, "b.txt", "b"));
    ASSERT_TRUE(archive->Close());
    const std::string good = Bytes(dir.Path("good.zip"));
    // end is the offset of the end record; the central directory stops right before it.
    const size_t end = good.size() - 22;
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string wrongCount = good;
    // Byte 10 of the end record is the low byte of the total entry count, and 3 contradicts the
    // two entries.
    wrongCount[end + 10] = 3;
    std::string lyingSize = good;
    // Bytes 18 and 21 of the first local header are the low and high bytes of its compressed size,
    // which then runs past the end of the file.
    lyingSize[18] = '\x7f';
    lyingSize[21] = '\x7f';
    std::string hugeName = good;
    // Bytes 26 and 27 of the first local header are its name length, here set to 0xFFFF.
    hugeName[26] = '\xff';
    hugeName[27] = '\xff';
    std::string badOffset = good;
    // end - 46 - 5 is the start of b.txt's central header (46 fixed bytes plus a five-byte name),
    // and byte 42 of it is the low byte of its local header offset.
    badOffset[end - 46 - 5 + 42] = '\x70';
    const Case cases[] = {
        {"wrong count", wrongCount},
        {"trailing byte", good + "x"},
        {"prefix byte", "x" + good},
        {"lying size", lyingSize},
        {"huge name length", hugeName},
        {"bad local offset", badOffset},
        {"cut short", good.substr(0, good.size() - 1)},
        {"garbage", std::string(100, 'P')},
    };
    // Every kind of damage must leave no stream and no entries, rather than a partly read
    // directory.
    for (const Case& c : cases) {
        dir.WriteFile("bad.zip", c.bytes);
        auto bad = MakeRef<CZipArchiv>();
        EXPECT_FALSE(bad->Open(dir.Path("bad.zip"))) << c.what;
        EXPECT_EQ(bad->GetStream(), nullptr) << c.what;
        EXPECT_EQ(bad->GetEntryCount(), 0u) << c.what;
    }
}

// Little-endian writers used to build the overlapping archive by hand.
void Put16(std::string& out, uint16_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

void Put32(std::string& out, uint32_t value) {
    Put16(out, static_cast<uint16_t>(value & 0xFFFF));
    Put16(out, static_cast<uint16_t>(value >> 16));
}

// An archive whose stored entries share one body: each entry's data runs from
// its name to the end of the body, over the local headers of all the entries
// after it, which the central directory names as entries of their own. Every
// size and CRC is right, so only the overlap gives it away.
std::string OverlappingArchive(int entries, const std::string& body) {
    // Built back to front. tail starts as the body, and each pass prepends a header whose CRC and
    // sizes cover everything after it, so entry i's data is every later header plus the body.
    std::vector<std::string> headers(static_cast<size_t>(entries));
    std::string tail = body;
    for (int i = entries - 1; i >= 0; --i) {
        const std::string name = 'e' + std::to_string(i);
        std::string header;
        Put32(header, 0x04034b50);
        Put16(header, 20);
        Put16(header, 0);
        Put16(header, 0);  // stored
        Put16(header, 0);
        Put16(header, 0x21);
        Put32(header, static_cast<uint32_t>(crc32(0, U(tail, 0), static_cast<uInt>(tail.size()))));
        Put32(header, static_cast<uint32_t>(tail.size()));
        Put32(header, static_cast<uint32_t>(tail.size()));
        Put16(header, static_cast<uint16_t>(name.size()));
        Put16(header, 0);
        headers[static_cast<size_t>(i)] = header + name;
        tail = headers[static_cast<size_t>(i)] + tail;
    }
    std::string central;
    uint32_t offset = 0;
    for (const std::string& local : headers) {
        std::string entry;
        Put32(entry, 0x02014b50);
        Put16(entry, 20);
        // Bytes 4 to 29 of the local header, from the version needed through the name length, are
        // copied unchanged, so both headers agree.
        entry += local.substr(4, 26);  // version needed to name length, as in the local header
        Put16(entry, 0);                // comment length
        Put16(entry, 0);
        Put16(entry, 0);
        Put32(entry, 0x20);
        // Each entry's offset is the summed size of the local headers before it, which is where
        // its own header starts.
        Put32(entry, offset);
        central += entry + local.substr(30);
        offset += static_cast<uint32_t>(local.size());
    }
    std::string end;
    Put32(end, 0x06054b50);
    Put16(end, 0);
    Put16(end, 0);
    Put16(end, static_cast<uint16_t>(entries));
    Put16(end, static_cast<uint16_t>(entries));
    Put32(end, static_cast<uint32_t>(central.size()));
    // The directory offset is the size of all headers plus the body, where the central directory
    // begins.
    Put32(end, static_cast<uint32_t>(tail.size()));
    Put16(end, 0);
    return tail + central + end;
}

TEST(ZipArchivTest, EntriesThatShareTheirBytesAreRefused) {
    orvtest::TempDir dir;
    // 200 entries over one 512 KiB body would extract to about 200 times the
    // archive; Info-ZIP's unzip refuses such a file as a zip bomb.
    dir.WriteFile("overlap.zip", OverlappingArchive(200, std::string(512 * 1024, 'z')));
    auto archive = MakeRef<CZipArchiv>();
    // Open refuses the overlap, so there are no entries and Extract writes nothing.
    EXPECT_FALSE(archive->Open(dir.Path("overlap.zip")));
    EXPECT_EQ(archive->GetEntryCount(), 0u);
    EXPECT_EQ(archive->Extract(dir.Path("out"), "*", false), 0);

    // One entry on its own is a plain archive.
    dir.WriteFile("single.zip", OverlappingArchive(1, "just one body"));
    // With a single entry nothing overlaps, so the same layout opens and extracts its body.
    auto single = Opened(dir.Path("single.zip"));
    ASSERT_EQ(single->GetEntryCount(), 1u);
    EXPECT_EQ(Extracted(*single, *single->GetEntry(0)), "just one body");
}

TEST(ZipArchivTest, CrcMismatchIsNotExtractedAndReported) {
    orvtest::TempDir dir;
    auto archive = Created(dir.Path("a.zip"));
    ASSERT_TRUE(AddBytes(*archive, "a.txt", "0123456789"));
    ASSERT_TRUE(AddBytes(*archive, "b.txt", "fine"));
    ASSERT_TRUE(archive->Close());
    std::string bytes = Bytes(dir.Path("a.zip"));
    // Offset 35 skips the 30-byte local header and the five-byte name "a.txt". Ten bytes are below
    // the deflate threshold, so a.txt is stored and its data starts there.
    bytes[30 + 5] ^= 1;  // first data byte of a.txt
    dir.WriteFile("a.zip", bytes);
    archive = Opened(dir.Path("a.zip"));
    CallbackLog log;
    archive->SetCallback(Record, &log);
    // Only b.txt is written; a.txt's CRC failure is reported through one callback with phase 3.
    EXPECT_EQ(archive->Extract(dir.Path("out"), "*", false), 1);
    EXPECT_EQ(std::count(log.phases.begin(), log.phases.end(), 3), 1);
    EXPECT_EQ(dir.ReadFile("out/b.txt"), "fine");
}

TEST(ZipArchivTest, ExtractionWritesFoldersTimesAndUniqueNames) {
    orvtest::TempDir dir;
    dir.WriteFile("src/Unit3/a.txt", "alpha");
    dir.WriteFile("src/Unit3/deep/r.txt", "readonly");
    chmod(dir.Path("src/Unit3/deep/r.txt").c_str(), 0444);
    SetMtime(dir.Path("src/Unit3/a.txt"), 1614834367);
    SetMtime(dir.Path("src/Unit3"), 1600000000);
    auto archive = Created(dir.Path("a.zip"));
    ASSERT_EQ(archive->AddDirectory(dir.Path("src/Unit3")), 2);
    ASSERT_TRUE(archive->Close());
    archive = Opened(dir.Path("a.zip"));
    // Extract counts folder entries too: Unit3/, a.txt, deep/ and deep/r.txt make 4.
    EXPECT_EQ(archive->Extract(dir.Path("out"), "*", false), 4);
    EXPECT_EQ(dir.ReadFile("out/Unit3/a.txt"), "alpha");
    struct stat info {};
    ASSERT_EQ(stat(dir.Path("out/Unit3/a.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mtime, 1614834367 - 1);  // DOS times count in 2-second steps
    ASSERT_EQ(stat(dir.Path("out/Unit3").c_str(), &info), 0);
    // 1600000000 is an even number of seconds, so the folder time survives the two-second steps
    // exactly.
    EXPECT_EQ(info.st_mtime, 1600000000);
    ASSERT_EQ(stat(dir.Path("out/Unit3/deep/r.txt").c_str(), &info), 0);
    // The read-only attribute becomes a mode with no write bits.
    EXPECT_EQ(info.st_mode & 0222, 0u);

    // Without overwrite, an existing target gets a numbered name, a(1).txt.
    EXPECT_EQ(archive->Extract(dir.Path("out"), "*a.txt", false), 1);
    EXPECT_EQ(dir.ReadFile("out/Unit3/a(1).txt"), "alpha");
    dir.WriteFile("out/Unit3/a.txt", "changed");
    // The pattern matches regardless of case, and with overwrite set the changed file is replaced
    // by the archived data.
    EXPECT_EQ(archive->Extract(dir.Path("out"), "unit3/A.TXT", true), 1);
    EXPECT_EQ(dir.ReadFile("out/Unit3/a.txt"), "alpha");
}

TEST(ZipArchivTest, HostileNamesNeverLeaveTheTargetFolder) {
    struct Case {
        const char* name;
        const char* landsAs;  // below out/, or nullptr when refused
    };
    // Names that climb out of the target, are absolute, or carry a drive or UNC prefix are
    // refused. The others are normalised: ./ is dropped, backslashes become slashes, doubled
    // slashes collapse, and : and ? become _.
    const Case cases[] = {
        {"../x", nullptr},        {"/abs", nullptr},         {"C:\\x", nullptr},
        {"C:x", nullptr},         {"a/../../x", nullptr},    {"a\\..\\..\\x", nullptr},
        {"\\\\srv\\x", nullptr},  {"..", nullptr},           {"./ok.txt", "ok.txt"},
        {"a\\b.txt", "a/b.txt"},  {"c//d.txt", "c/d.txt"},   {"e/f:g?.txt", "e/f_g_.txt"},
    };
    orvtest::TempDir dir;
    dir.MakeFolder("out");
    for (const Case& c : cases) {
        auto stream = MakeRef<MemoryStream>();
        auto archive = MakeRef<CZipArchiv>();
        // Each case uses a fresh in-memory archive, so exactly one entry is extracted per case.
        ASSERT_TRUE(archive->Open(stream.Get()));
        ASSERT_TRUE(AddBytes(*archive, c.name, "payload")) << c.name;
        EXPECT_EQ(archive->Extract(dir.Path("out"), "*", true), c.landsAs ? 1 : 0) << c.name;
        if (c.landsAs) {
            EXPECT_EQ(dir.ReadFile(std::string("out/") + c.landsAs), "payload") << c.name;
        }
    }
    // Nothing appeared beside the target folder.
    for (const char* name : {"x", "abs", "C:", "srv"}) {
        struct stat info {};
        EXPECT_NE(lstat(dir.Path(name).c_str(), &info), 0) << name;
    }

    // A link planted inside the target is not followed.
    dir.MakeFolder("elsewhere");
    ASSERT_EQ(symlink(dir.Path("elsewhere").c_str(), dir.Path("out/link").c_str()), 0);
    ASSERT_EQ(symlink(dir.Path("elsewhere/f").c_str(), dir.Path("out/file").c_str()), 0);
    auto stream = MakeRef<MemoryStream>();
    auto archive = MakeRef<CZipArchiv>();
    ASSERT_TRUE(archive->Open(stream.Get()));
    ASSERT_TRUE(AddBytes(*archive, "link/x.txt", "no"));
    ASSERT_TRUE(AddBytes(*archive, "file", "no"));
    // Neither entry is written: extraction neither descends through the linked folder nor writes
    // through the linked file.
    EXPECT_EQ(archive->Extract(dir.Path("out"), "*", true), 0);
    struct stat info {};
    EXPECT_NE(lstat(dir.Path("elsewhere/x.txt").c_str(), &info), 0);
    EXPECT_NE(lstat(dir.Path("elsewhere/f").c_str(), &info), 0);
}

TEST(ZipArchivTest, DeleteMovesDataAndRebuildsTheDirectory) {
    orvtest::TempDir dir;
    auto archive = Created(dir.Path("a.zip"));
    ASSERT_TRUE(AddBytes(*archive, "1.txt", std::string(300, '1')));
    ASSERT_TRUE(AddBytes(*archive, "2.txt", std::string(300, '2')));
    auto source = MakeRef<MemoryStream>("three", "3");
    ASSERT_TRUE(archive->AddStream(source.Get(), "3.txt", "note", plat::FileTimeFromUnix(1614834367, 0), 0x01));
    ASSERT_TRUE(archive->Close());
    archive = Opened(dir.Path("a.zip"));
    // Delete matches names regardless of case and returns how many entries it removed.
    EXPECT_EQ(archive->Delete("2.TXT"), 1);
    ASSERT_TRUE(archive->Close());
    archive = Opened(dir.Path("a.zip"));
    ASSERT_EQ(archive->GetEntryCount(), 2u);
    const SZipFileEntry* three = archive->GetEntry(archive->FindEntry("3.txt"));
    ASSERT_TRUE(three);
    // 3.txt keeps its attributes, comment and data after being moved into the gap.
    EXPECT_EQ(three->attributes, 0x21u);
    EXPECT_EQ(three->comment, "note");
    EXPECT_EQ(Extracted(*archive, *three), "three");
    EXPECT_EQ(archive->Delete("*"), 2);
    ASSERT_TRUE(archive->Close());
    // Deleting every entry leaves only the 22-byte end record.
    EXPECT_EQ(Bytes(dir.Path("a.zip")).size(), 22u);
}

TEST(ZipArchivTest, FindNextWalksMatches) {
    auto stream = MakeRef<MemoryStream>();
    auto archive = MakeRef<CZipArchiv>();
    ASSERT_TRUE(archive->Open(stream.Get()));
    for (const char* name : {"b.txt", "a.doc", "c.txt"}) ASSERT_TRUE(AddBytes(*archive, name, "x"));
    // FindEntry sorts the entries by name, so a.doc comes first at 0.
    ASSERT_EQ(archive->FindEntry("a.doc"), 0);  // sorts the list
    // FindNext searches from index on, returns the next matching name and sets index just past it.
    // When nothing matches it returns "" and leaves index unchanged.
    int index = 0;
    EXPECT_EQ(archive->FindNext("*", index), "a.doc");
    EXPECT_EQ(index, 1);
    EXPECT_EQ(archive->FindNext("*.TXT", index), "b.txt");
    EXPECT_EQ(archive->FindNext("*.TXT", index), "c.txt");
    EXPECT_EQ(index, 3);
    EXPECT_EQ(archive->FindNext("*.TXT", index), "");
    EXPECT_EQ(index, 3);
}

TEST(ZipWildcardMatchTest, Table) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    // With the third argument true: case is ignored (umlauts included) and a backslash matches a
    // slash. An empty name matches nothing, while an empty pattern matched "x". ? takes exactly
    // one character and * also spans '/'.
    const Case cases[] = {
        {"README.TXT", "*.txt", true}, {"a\\b.txt", "a/b.txt", true}, {"", "*", false},
        {"x", "", true},               {"a.txt.txt", "*.txt", true},  {"abc", "a?c", true},
        {"abc", "a?d", false},         {"ÄRGER.txt", "ärger*", true}, {"ab", "a**?", true},
        {"a", "a?", false},            {"dir/sub/f", "dir/*", true},  {"x.doc", "*.txt", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ZipWildcardMatch(c.name, c.pattern, true), c.matches) << c.name << " " << c.pattern;
}

TEST(DosTimeTest, ConversionTable) {
    struct Case {
        int64_t unixSeconds;
        uint16_t date;
        uint16_t time;
    };
    // DOS date is (year - 1980) << 9 | month << 5 | day, and DOS time is hour << 11 | minute << 5
    // | seconds / 2. For example, hour 5, minute 6 and 7 s give 0x2800 | 0xC0 | 3 = 0x28C3.
    const Case cases[] = {
        {1614834367, 0x5264, 0x28C3},                    // 2021-03-04 05:06:07 -> 06 s
        {0, 0x0021, 0x0000},                             // before 1980: clamped
        {315532800, 0x0021, 0x0000},                     // 1980-01-01 00:00:00
        {4354819200LL, 0xFF9F, 0xBF7D},                  // 2108: clamped to 2107-12-31 23:59:58
        {951782400, (20 << 9) | (2 << 5) | 29, 0x0000},  // 2000-02-29
    };
    for (const Case& c : cases) {
        uint16_t date = 0, time = 0;
        plat::FileTimeToDosDateTime(plat::FileTimeFromUnix(c.unixSeconds, 0), date, time);
        EXPECT_EQ(date, c.date) << c.unixSeconds;
        EXPECT_EQ(time, c.time) << c.unixSeconds;
    }
    int64_t seconds = 0;
    long nanoseconds = 0;
    plat::UnixFromFileTime(plat::DosDateTimeToFileTime(0x5264, 0x28C3), seconds, nanoseconds);
    // Converting back gives 1614834366, the even second below the input, since the odd second was
    // lost.
    EXPECT_EQ(seconds, 1614834366);
}

TEST(ZipPathsTest, UniqueNamesSplitOnlyTheLastComponent) {
    orvtest::TempDir dir;
    dir.WriteFile("v1.2/report", "x");
    dir.WriteFile("r.txt", "x");
    dir.WriteFile("r(1).txt", "x");
    // Only the last component is split at a dot, so v1.2/report, which has no extension, gets (1)
    // at the end. r(1).txt already exists, so r.txt becomes r(2).txt, and a free name comes back
    // unchanged.
    EXPECT_EQ(MakeUniqueFileName(dir.Path("v1.2/report")), dir.Path("v1.2/report(1)"));
    EXPECT_EQ(MakeUniqueFileName(dir.Path("r.txt")), dir.Path("r(2).txt"));
    EXPECT_EQ(MakeUniqueFileName(dir.Path("new.txt")), dir.Path("new.txt"));
    EXPECT_EQ(AddTrailingSlash(""), "/");
    EXPECT_EQ(ExtractFolderPart("/x"), "");
    EXPECT_EQ(ExtractFolderPart("a\\b/c"), "a\\b/");
    EXPECT_EQ(ExtractNamePart("a/b\\c"), "c");
}

}  // namespace
