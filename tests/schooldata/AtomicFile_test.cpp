/*
 * Tests WriteFileAtomically and a document save that goes through it. The new content goes into a
 * new file that then takes the name, so a reader of the old file still sees its bytes, the mode is
 * kept and no temporary file remains. FileSizeLimit makes large writes fail the way a full disk
 * does, so the tests can check that a failed write leaves the old file and nothing else behind. A
 * symbolic link stays in place while its target is replaced.
 */
#include "schooldata/AtomicFile.h"

#include "schooldata/XmlDocument.h"
#include "tests/support/XmlFixtures.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using orvtest::FolderEntries;
using orvtest::ReadBytes;
using orvtest::ScopedTempDir;
using orvtest::WriteBytes;

// Returns 0 when stat fails, so a missing file compares as inode 0.
ino_t InodeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Limits the size of any file this process writes, so that the next large
// write fails the way a full disk does; works for root too.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // A write past the limit would otherwise raise SIGXFSZ and end the process; with the
        // signal ignored, the write fails with an error instead.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered and the hard limit stays, so the destructor can raise the
        // soft limit back.
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST(AtomicFileTest, ReplacesTheFileByRenameAndLeavesNoTemporaryFile) {
    ScopedTempDir dir;
    std::string path = dir.File("Schule.xml");
    WriteBytes(path, "old contents");
    ::chmod(path.c_str(), 0640);
    ino_t before = InodeOf(path);
    // Opened before the write, this descriptor keeps the old file readable after the name moves to
    // the new one.
    int reader = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reader, 0);

    ASSERT_TRUE(WriteFileAtomically(path, "new"));
    EXPECT_EQ(ReadBytes(path), "new");
    EXPECT_NE(InodeOf(path), before);  // a new file took the name
    char buffer[32] = {};
    // The old file was never truncated or rewritten in place.
    EXPECT_EQ(::pread(reader, buffer, sizeof(buffer), 0), 12);
    EXPECT_STREQ(buffer, "old contents");
    ::close(reader);
    struct stat info {};
    ::stat(path.c_str(), &info);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // Only the file's own name remains in the folder.
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"Schule.xml"});
}

TEST(AtomicFileTest, FailedWriteLeavesTheOldFileIntact) {
    ScopedTempDir dir;
    std::string path = dir.File("OrvVandel.xml");
    std::string old(100, 'o');
    WriteBytes(path, old);
    std::string error;
    {
        // The limit lies below the 5000 bytes to write, so the write fails partway, as on a full
        // disk.
        FileSizeLimit limit(1000);
        EXPECT_FALSE(WriteFileAtomically(path, std::string(5000, 'n'), &error));
    }
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"OrvVandel.xml"});
}

TEST(AtomicFileTest, FailedDocumentSaveReportsFalseAndKeepsTheOldFile) {
    ScopedTempDir dir;
    std::string path = dir.File("Schule.xml");
    WriteBytes(path, orvtest::kSavedSchoolFile);
    XmlLoadResult loaded = LoadRoot(path);
    ASSERT_EQ(loaded.status, XmlLoadStatus::Ok);
    // The 8000 added characters make the saved file larger than the 4096-byte limit set below.
    loaded.root.Data().Schulen().GetItem(0).SetInfo(std::string(8000, 'x'));
    {
        FileSizeLimit limit(4096);
        EXPECT_FALSE(loaded.root.OwnerDocument().SaveToFile(path));
    }
    EXPECT_EQ(ReadBytes(path), orvtest::kSavedSchoolFile);
    // With the limit gone, the same document saves and contains the long text.
    EXPECT_TRUE(loaded.root.OwnerDocument().SaveToFile(path));
    EXPECT_NE(ReadBytes(path).find(std::string(8000, 'x')), std::string::npos);
}

TEST(AtomicFileTest, SymbolicLinkStaysAndItsTargetIsReplaced) {
    ScopedTempDir dir;
    std::string target = dir.File("real.xml");
    std::string link = dir.File("link.xml");
    WriteBytes(target, "old");
    // The link is relative to its folder. After the write it must still be a link, and the real
    // file must hold the new bytes.
    ASSERT_EQ(::symlink("real.xml", link.c_str()), 0);
    ASSERT_TRUE(WriteFileAtomically(link, "new"));
    struct stat info {};
    // lstat examines the link itself rather than the file it points to.
    ASSERT_EQ(::lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(ReadBytes(target), "new");
}

TEST(AtomicFileTest, MissingFolderIsAnErrorNotACrash) {
    ScopedTempDir dir;
    std::string error;
    // The missing parent folders make the write fail, and the failure must come with an error
    // text.
    EXPECT_FALSE(WriteFileAtomically(dir.File("no/such/file.xml"), "x", &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
