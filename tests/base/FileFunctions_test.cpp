/*
 * Checks the file helpers, each test on its own temporary folder. Covered are Windows-style mask
 * matching; counting, listing and callback walks and how they treat links, FIFOs and link loops;
 * folder identity and the link-free test for paths below a base folder; block reads and writes at
 * offsets; and whole-file writes that replace a file in one step. Tree deletion and clearing,
 * folder creation including share paths, shared folders with a default ACL and plain existence
 * tests follow. Some tests lower RLIMIT_FSIZE to make a write fail part-way and restore it before
 * their checks.
 */
#include "base/FileFunctions.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using orvtest::TempDir;

// lstat reports a link itself rather than its target; a missing path gives 0, so a mode check then
// fails cleanly.
mode_t ModeOf(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

TEST(FileMask, MatchesLikeWindowsMasks) {
    struct Case { const char* name; const char* mask; bool matches; };
    // Matching ignores case; "*.*" also matches a name without a dot, brackets are literal, "?"
    // needs exactly one character, and an empty mask matches nothing. The long name against many
    // stars must simply come back false.
    const Case cases[] = {
        {"a.txt", "*.txt", true},
        {"b.TXT", "*.txt", true},
        {"a.txt.bak", "*.txt", false},
        {"README", "*.*", true},
        {"README", "*", true},
        {"report", "report.*", true},
        {"report.pdf", "report.*", true},
        {"Test[1].txt", "Test[1].txt", true},
        {"Test1.txt", "Test[1].txt", false},
        {"ab", "a?", true},
        {"a", "a?", false},
        {"aaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*c", false},
        {"x", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(MatchesFileMask(c.name, c.mask), c.matches) << c.name << " " << c.mask;
}

class FileFunctionsTest : public ::testing::Test {
protected:
    // Each test gets a fresh TempDir; Path joins a relative name onto it.
    TempDir dir;
};

TEST_F(FileFunctionsTest, CountFilesEntersOnlySubFoldersMatchingTheMask) {
    dir.WriteFile("a.txt", "1");
    dir.WriteFile("b.TXT", "2");
    dir.WriteFile("c.doc", "3");
    dir.WriteFile("sub.txt/d.txt", "4");
    dir.WriteFile("other/e.txt", "5");
    // Without recursion a.txt and b.TXT count; with it sub.txt/d.txt is added but not other/e.txt,
    // as a sub-folder is entered only when its name matches the mask; "*.*" matches both folders,
    // so all 5 files count.
    EXPECT_EQ(CountFiles(dir.Path("*.txt"), false), 2);
    EXPECT_EQ(CountFiles(dir.Path("*.txt"), true), 3);
    EXPECT_EQ(CountFiles(dir.Path("*.*"), true), 5);
    EXPECT_EQ(CountFiles(dir.Path("missing/*.*"), true), 0);
}

TEST_F(FileFunctionsTest, WalksSkipFifosAndEndInLinkLoops) {
    dir.WriteFile("tree/a.txt", "1");
    dir.WriteFile("tree/sub/b.txt", "2");
    ASSERT_EQ(mkfifo(dir.Path("tree/pipe").c_str(), 0600), 0);
    ASSERT_EQ(symlink("..", dir.Path("tree/sub/up").c_str()), 0);
    ASSERT_EQ(symlink(".", dir.Path("tree/sub/self").c_str()), 0);
    ASSERT_EQ(symlink("a.txt", dir.Path("tree/linked.txt").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", dir.Path("tree/dangling").c_str()), 0);
    // The FIFO and the dangling link count as nothing, and the loops through up and self must end
    // instead of walking the tree again.
    EXPECT_EQ(CountFiles(dir.Path("tree/*.*"), true), 3);  // a, b and the link to a file
    std::vector<std::string> list;
    EXPECT_EQ(ListFiles(list, dir.Path("tree/*"), true), 3);
    // The link up from sub must not bring b.txt into the list a second time.
    EXPECT_EQ(std::count(list.begin(), list.end(), dir.Path("tree/sub/b.txt")), 1);
}

// A listing that skips links lists the files themselves only and names
// the links to files it passed over; links to folders or nowhere are no
// files at all.
TEST_F(FileFunctionsTest, AListingThatSkipsLinksNamesTheLinksToFilesApart) {
    dir.WriteFile("outside/secret.txt", "x");
    dir.WriteFile("tree/a.txt", "1");
    ASSERT_EQ(symlink(dir.Path("outside/secret.txt").c_str(), dir.Path("tree/Notiz.txt").c_str()), 0);
    ASSERT_EQ(symlink(dir.Path("outside").c_str(), dir.Path("tree/folder").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", dir.Path("tree/dangling").c_str()), 0);
    std::vector<std::string> list;
    std::vector<std::string> links;
    // With Skip only a.txt is listed and the link to a file goes to links; the folder link and the
    // dangling link appear in neither. With Follow, Notiz.txt is listed too, making 2.
    EXPECT_EQ(ListFiles(list, dir.Path("tree/*.*"), false, TFileLinks::Skip, &links), 1);
    EXPECT_EQ(list, std::vector<std::string>{dir.Path("tree/a.txt")});
    EXPECT_EQ(links, std::vector<std::string>{dir.Path("tree/Notiz.txt")});
    list.clear();
    EXPECT_EQ(ListFiles(list, dir.Path("tree/*.*"), false, TFileLinks::Follow), 2);
}

TEST_F(FileFunctionsTest, ListFilesAddsEachPathOnceAndKeepsCase) {
    dir.WriteFile("A.txt", "1");
    dir.WriteFile("a.txt", "2");
    std::vector<std::string> list;
    EXPECT_EQ(ListFiles(list, dir.Path("*.txt"), false), 2);
    // The return value counts only paths newly added; both are in the list already, so the second
    // call adds 0. A.txt and a.txt are two files here.
    EXPECT_EQ(ListFiles(list, dir.Path("*.txt"), false), 0);
    std::sort(list.begin(), list.end());
    EXPECT_EQ(list, (std::vector<std::string>{dir.Path("A.txt"), dir.Path("a.txt")}));
}

TEST_F(FileFunctionsTest, RecursiveListNeverFollowsALinkOutOfTheTree) {
    dir.WriteFile("outside/secret.txt", "x");
    dir.WriteFile("tree/a.txt", "1");
    ASSERT_EQ(symlink(dir.Path("outside").c_str(), dir.Path("tree/link").c_str()), 0);
    std::vector<std::string> list;
    EXPECT_EQ(ListFiles(list, dir.Path("tree/*"), true), 1);
    EXPECT_EQ(list, std::vector<std::string>{dir.Path("tree/a.txt")});
    EXPECT_EQ(CountFiles(dir.Path("tree/*"), true), 1);
    // AddFileSize sums sizes, so the 1 is the single byte of a.txt; nothing behind the link is
    // read.
    EXPECT_EQ(ForEachFileRecursive(dir.Path("tree"), "*", AddFileSize), 1);
}

TEST_F(FileFunctionsTest, SameFolderByPathOrByIdentity) {
    dir.MakeFolder("a/b");
    ASSERT_EQ(symlink(dir.Path("a/b").c_str(), dir.Path("link").c_str()), 0);
    // A trailing slash and a link to the folder both count as the same folder; two equal missing
    // paths match by text alone, a missing path never equals an existing one, and empty paths do
    // not match.
    EXPECT_TRUE(IsSameFolder(dir.Path("a/b"), dir.Path("a/b/")));
    EXPECT_TRUE(IsSameFolder(dir.Path("a/b"), dir.Path("link")));
    EXPECT_TRUE(IsSameFolder(dir.Path("fehlt"), dir.Path("fehlt")));
    EXPECT_FALSE(IsSameFolder(dir.Path("a"), dir.Path("a/b")));
    EXPECT_FALSE(IsSameFolder(dir.Path("fehlt"), dir.Path("a")));
    EXPECT_FALSE(IsSameFolder("", ""));
}

TEST_F(FileFunctionsTest, LinkFreeBelowRefusesALinkAtAnyLevelButTheBase) {
    dir.WriteFile("outside/x.txt", "x");
    dir.MakeFolder("schulen/s/5a");
    ASSERT_EQ(symlink(dir.Path("outside").c_str(), dir.Path("schulen/link").c_str()), 0);
    ASSERT_EQ(symlink(dir.Path("outside").c_str(), dir.Path("schulen/s/linked").c_str()), 0);
    ASSERT_EQ(symlink(dir.Path("schulen").c_str(), dir.Path("base").c_str()), 0);
    const std::string base = dir.Path("schulen");
    struct Case {
        std::string path;
        std::string base;
        bool linkFree;
    };
    // The path must lie strictly below base, with no link, "." or ".." in a component after base;
    // parts not yet made are fine, a name that merely starts with base is not below it, and an
    // empty base is refused.
    const Case cases[] = {
        {base + "/s/5a", base, true},
        {base + "/s/5a/Einsammeln/neu", base, true},  // parts that do not exist yet
        {base + "/neu", base + "/", true},
        {base + "/link", base, false},                // the folder itself
        {base + "/link/5a", base, false},             // a folder above it
        {base + "/s/linked/a/b", base, false},
        {base + "/s/../link", base, false},
        {base + "/s/./5a", base, false},
        {base, base, false},                          // not below it
        {base + "x/s", base, false},
        {dir.Path("outside"), base, false},
        {dir.Path("base/s/5a"), dir.Path("base"), true},  // the base itself may be a link
        {base + "/s", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsLinkFreeBelow(c.path, c.base), c.linkFree) << c.path << " in " << c.base;
}

TEST_F(FileFunctionsTest, ForEachFileAddsUpTheCallbackResults) {
    dir.WriteFile("a.txt", "12345");
    dir.WriteFile("b.TXT", "123");
    dir.WriteFile("c.doc", "1234567");
    dir.WriteFile("sub/d.txt", "12");
    dir.WriteFile("sub/deeper/e.txt", "1");
    // a.txt 5 plus b.TXT 3 give 8 at the top; recursion adds sub/d.txt 2 and sub/deeper/e.txt 1
    // for 11, while c.doc never matches.
    EXPECT_EQ(ForEachFile(dir.Path("*.txt"), AddFileSize), 8);
    EXPECT_EQ(ForEachFileRecursive(dir.path(), "*.txt", AddFileSize), 11);  // every sub-folder
    EXPECT_EQ(ForEachFile(dir.Path("missing/*"), AddFileSize), 0);

    std::vector<std::string> folders;
    // The callback gets the folder with a trailing slash and a FoundFile whose folderFd is an open
    // descriptor of that folder.
    ForEachFileRecursive(dir.path(), "e.txt", [&](const std::string& folder, const FoundFile& file) -> int64_t {
        folders.push_back(folder);
        EXPECT_EQ(file.name, "e.txt");
        EXPECT_GE(file.folderFd, 0);
        return 0;
    });
    EXPECT_EQ(folders, std::vector<std::string>{dir.Path("sub/deeper/")});

    // A callback that throws counts nothing and the walk goes on.
    int calls = 0;
    const int64_t sum = ForEachFile(dir.Path("*"), [&](const std::string&, const FoundFile& file) -> int64_t {
        ++calls;
        if (file.name == "a.txt") throw std::runtime_error("callback failed");
        return 1;
    });
    // The top level holds a.txt, b.TXT and c.doc, and the folder sub is no file; a.txt throws and
    // the other two return 1 each, so the sum is 2.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(sum, 2);
}

TEST_F(FileFunctionsTest, WriteAndReadAtOffsets) {
    const std::string file = dir.Path("f.bin");
    EXPECT_EQ(WriteFileAt(file, "x", 0, 0), 0);
    EXPECT_FALSE(IsExistingFile(file));  // a count of 0 creates nothing
    EXPECT_EQ(WriteFileAt(file, "0123456789", 10, 0), 10);
    EXPECT_EQ(WriteFileAt(file, "A", 1, 0), 1);
    EXPECT_EQ(dir.ReadFile("f.bin"), "A123456789");  // not truncated
    EXPECT_EQ(WriteFileAt(file, "Z", 1, 12), 1);
    // Writing at 12 into a 10-byte file leaves offsets 10 and 11 as zero bytes; the file is now 13
    // bytes long.
    EXPECT_EQ(dir.ReadFile("f.bin"), std::string("A123456789\0\0Z", 13));
    EXPECT_EQ(WriteFileAt(file, "Z", 1, -1), -1);

    char buffer[8] = {};
    EXPECT_EQ(ReadFileAt(file, buffer, 4, 1), 4);
    EXPECT_EQ(std::string(buffer, 4), "1234");
    // From offset 10 only 3 of the 13 bytes remain, so 3 are read; at or past the end the result
    // is 0, while a missing file or a folder gives -1.
    EXPECT_EQ(ReadFileAt(file, buffer, 8, 10), 3);
    EXPECT_EQ(ReadFileAt(file, buffer, 8, 13), 0);
    EXPECT_EQ(ReadFileAt(file, buffer, 8, 100), 0);
    EXPECT_EQ(ReadFileAt(dir.Path("missing"), buffer, 8, 0), -1);
    EXPECT_FALSE(IsExistingFile(dir.Path("missing")));
    EXPECT_EQ(ReadFileAt(dir.path(), buffer, 8, 0), -1);  // a folder
}

TEST_F(FileFunctionsTest, BlockFunctionsRefuseAFifoWithoutBlocking) {
    const std::string pipe = dir.Path("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    char buffer[4];
    // Opening a FIFO can block until the other side opens, so each function must refuse it and
    // return; it also counts as no file and has size 0.
    EXPECT_EQ(ReadFileAt(pipe, buffer, 4, 0), -1);
    EXPECT_EQ(WriteFileAt(pipe, "abcd", 4, 0), -1);
    EXPECT_FALSE(IsExistingFile(pipe));
    EXPECT_EQ(GetFileSize64(pipe), 0);
    std::string content;
    EXPECT_FALSE(ReadWholeFile(pipe, content));
}

TEST_F(FileFunctionsTest, FileSizeIsSixtyFourBit) {
    const std::string file = dir.Path("big");
    // 5 GiB plus 3 bytes does not fit in 32 bits, so a narrower size type would show here; writing
    // one byte at offset size appends it.
    const int64_t size = 5LL * 1024 * 1024 * 1024 + 3;
    {
        int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, size), 0);  // sparse: costs no space
        close(fd);
    }
    EXPECT_EQ(GetFileSize64(file), size);
    EXPECT_EQ(WriteFileAt(file, "e", 1, size), 1);
    EXPECT_EQ(GetFileSize64(file), size + 1);
    EXPECT_EQ(GetFileSize64(dir.Path("missing")), 0);
}

TEST_F(FileFunctionsTest, CreateEmptyFileEmptiesAndMakesItsFolder) {
    dir.WriteFile("old.txt", "content");
    EXPECT_TRUE(CreateEmptyFile(dir.Path("old.txt")));
    EXPECT_EQ(dir.ReadFile("old.txt"), "");
    // Missing parent folders are made on the way; a folder in place of the file is refused.
    EXPECT_TRUE(CreateEmptyFile(dir.Path("new/deep/file.txt")));
    EXPECT_TRUE(IsExistingFile(dir.Path("new/deep/file.txt")));
    dir.MakeFolder("folder");
    EXPECT_FALSE(CreateEmptyFile(dir.Path("folder")));
}

TEST_F(FileFunctionsTest, WholeFileRoundTripsAndKeepsThePermissionBits) {
    const std::string file = dir.Path("settings.xml");
    EXPECT_TRUE(WriteWholeFile(file, "first"));
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    // The second write replaces the file, yet the 0640 set in between must survive.
    EXPECT_TRUE(WriteWholeFile(file, "second"));
    std::string content;
    EXPECT_TRUE(ReadWholeFile(file, content));
    EXPECT_EQ(content, "second");
    EXPECT_EQ(ModeOf(file) & 0777, 0640u);
    // With 3 as the last argument, reading the 6-byte file fails with EFBIG.
    EXPECT_FALSE(ReadWholeFile(file, content, 3));
    EXPECT_EQ(errno, EFBIG);
}

// RLIMIT_FSIZE makes the write itself fail with EFBIG, also for root.
TEST_F(FileFunctionsTest, FailedReplacementKeepsTheOldContent) {
    const std::string file = dir.Path("settings.xml");
    ASSERT_TRUE(WriteWholeFile(file, "old content"));
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default; ignoring it lets
    // the write fail with EFBIG instead.
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = WriteWholeFile(file, std::string(1000, 'n'));
    // errno is saved because setrlimit and signal below may change it.
    const int error = errno;
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);

    EXPECT_FALSE(written);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(dir.ReadFile("settings.xml"), "old content");
    std::vector<std::string> left;
    ListFiles(left, dir.Path("*"), false);
    std::vector<std::string> hidden;
    // The second listing covers names starting with a dot, which a temporary file may have.
    ListFiles(hidden, dir.Path(".*"), false);
    EXPECT_EQ(left, std::vector<std::string>{file});  // no temporary file stays behind
    EXPECT_EQ(hidden, std::vector<std::string>{});
}

// A block write that fails part-way reports -1, not the part written, and
// never shortens the file it writes into.
TEST_F(FileFunctionsTest, FailedBlockWriteReportsFailureAndNeverTruncates) {
    const std::string file = dir.Path("transfer.bin");
    ASSERT_EQ(WriteFileAt(file, "0123456789", 10, 0), 10);
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // With the limit at 12, a 100-byte write at offset 8 can only partly succeed.
    small.rlim_cur = 12;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string block(100, 'b');
    const int written = WriteFileAt(file, block.data(), static_cast<int>(block.size()), 8);
    const bool emptied = CreateEmptyFile(dir.Path("other.bin"));
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);

    EXPECT_EQ(written, -1);
    // The bytes before the offset are untouched and the file keeps at least its 10 bytes.
    EXPECT_EQ(dir.ReadFile("transfer.bin").substr(0, 8), "01234567");
    EXPECT_GE(GetFileSize64(file), 10);
    EXPECT_TRUE(emptied);  // an empty file fits any limit
}

// Too deep to delete: the tree stays and no success is reported.
TEST_F(FileFunctionsTest, TreeDeletionThatFailsReportsIt) {
    std::string deep = dir.Path("deep");
    ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    int fd = open(deep.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Each of the 300 levels is made and opened relative to the descriptor of the one above, so
    // building the chain never passes a long path.
    for (int level = 0; level < 300 && fd >= 0; ++level) {
        ASSERT_EQ(mkdirat(fd, "d", 0700), 0);
        const int next = openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(fd);
        fd = next;
    }
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_FALSE(DeleteDirectoryTree(deep));
    EXPECT_TRUE(IsExistingDirectory(deep));
    // Clearing recursively fails the same way.
    EXPECT_FALSE(ClearDirectory(deep, true));
}

TEST_F(FileFunctionsTest, FailedRenameKeepsTheTargetAndLeavesNoTemporary) {
    dir.WriteFile("target/inside.txt", "x");
    // Writing a file over an existing folder fails; the folder survives and no file, temporary or
    // other, is left at the top.
    EXPECT_FALSE(WriteWholeFile(dir.Path("target"), "data"));
    EXPECT_TRUE(IsExistingDirectory(dir.Path("target")));
    EXPECT_EQ(CountFiles(dir.Path("*"), false), 0);
}

TEST_F(FileFunctionsTest, DeleteTreeRemovesReadOnlyContent) {
    dir.WriteFile("tree/ro.txt", "1");
    dir.WriteFile("tree/locked/inner.txt", "2");
    ASSERT_EQ(chmod(dir.Path("tree/ro.txt").c_str(), 0400), 0);
    // 0500 takes write permission from the folder, and without it entries in a folder cannot be
    // removed until its mode is changed.
    ASSERT_EQ(chmod(dir.Path("tree/locked").c_str(), 0500), 0);
    ASSERT_EQ(mkfifo(dir.Path("tree/pipe").c_str(), 0600), 0);
    EXPECT_TRUE(DeleteDirectoryTree(dir.Path("tree")));
    EXPECT_FALSE(IsExistingDirectory(dir.Path("tree")));
    EXPECT_TRUE(DeleteDirectoryTree(dir.Path("tree")));  // already gone
    // An empty path fails.
    EXPECT_FALSE(DeleteDirectoryTree(""));
}

TEST_F(FileFunctionsTest, DeleteTreeNeverFollowsALinkOutOfIt) {
    dir.WriteFile("outside/keep.txt", "precious");
    dir.WriteFile("tree/sub/a.txt", "1");
    ASSERT_EQ(symlink(dir.Path("outside").c_str(), dir.Path("tree/sub/link").c_str()), 0);
    ASSERT_EQ(symlink(dir.Path("outside/keep.txt").c_str(), dir.Path("tree/filelink").c_str()), 0);
    // Both links are removed as links; neither the folder nor the file they point to is touched.
    EXPECT_TRUE(DeleteDirectoryTree(dir.Path("tree")));
    EXPECT_FALSE(IsExistingDirectory(dir.Path("tree")));
    EXPECT_EQ(dir.ReadFile("outside/keep.txt"), "precious");

    // A link given as the tree itself is refused.
    ASSERT_EQ(symlink(dir.Path("outside").c_str(), dir.Path("alias").c_str()), 0);
    EXPECT_FALSE(DeleteDirectoryTree(dir.Path("alias")));
    EXPECT_FALSE(ClearDirectory(dir.Path("alias"), true));
    EXPECT_EQ(dir.ReadFile("outside/keep.txt"), "precious");
}

TEST_F(FileFunctionsTest, ClearDirectoryKeepsSubFoldersUnlessRecursive) {
    dir.WriteFile("f/a.txt", "1");
    dir.WriteFile("f/sub/b.txt", "2");
    // Without recursion only the files go and sub/b.txt stays; with it the sub-folders go too, but
    // f itself remains.
    EXPECT_TRUE(ClearDirectory(dir.Path("f"), false));
    EXPECT_FALSE(IsExistingFile(dir.Path("f/a.txt")));
    EXPECT_TRUE(IsExistingFile(dir.Path("f/sub/b.txt")));
    EXPECT_TRUE(ClearDirectory(dir.Path("f"), true));
    EXPECT_FALSE(IsExistingDirectory(dir.Path("f/sub")));
    EXPECT_TRUE(IsExistingDirectory(dir.Path("f")));
    EXPECT_FALSE(ClearDirectory(dir.Path("missing"), true));
}

TEST_F(FileFunctionsTest, ForceDirMakesEveryMissingParent) {
    EXPECT_TRUE(ForceDir(dir.Path("a/b/c")));
    EXPECT_TRUE(IsExistingDirectory(dir.Path("a/b/c/")));
    EXPECT_TRUE(ForceDir(dir.Path("a/b/c")));
    // Doubled and trailing slashes are tolerated, a folder that already exists succeeds, and an
    // empty path counts as success.
    EXPECT_TRUE(ForceDir(dir.Path("x//y/")));
    EXPECT_TRUE(IsExistingDirectory(dir.Path("x/y")));
    EXPECT_TRUE(ForceDir(""));

    dir.WriteFile("file", "x");
    // A file in the way fails, whether it is the target or a parent of it; the other two creators
    // refuse it as well.
    EXPECT_FALSE(ForceDir(dir.Path("file")));
    EXPECT_FALSE(ForceDir(dir.Path("file/below")));
    EXPECT_FALSE(CreateDirectoryIfMissing(dir.Path("file")));
    EXPECT_FALSE(EnsureDirectory(dir.Path("file")));
    EXPECT_TRUE(EnsureDirectory(dir.Path("e/f")));
}

TEST_F(FileFunctionsTest, ForceDirMakesRelativePaths) {
    // getcwd with a null buffer allocates the result, freed below; the working folder is restored
    // before any check so later tests see the old one.
    char* previous = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    const bool made = ForceDir("rel/sub/leaf");
    const bool fileDir = ForceFileDir("other/deeper/file.txt");
    ASSERT_EQ(chdir(previous), 0);
    free(previous);
    EXPECT_TRUE(made);
    EXPECT_TRUE(IsExistingDirectory(dir.Path("rel/sub/leaf")));
    EXPECT_TRUE(fileDir);
    EXPECT_TRUE(IsExistingDirectory(dir.Path("other/deeper")));
    EXPECT_FALSE(IsExistingDirectory(dir.Path("other/deeper/file.txt")));
    // ForceFileDir makes only the folder part; a bare file name or an empty path has none to make
    // and succeeds.
    EXPECT_TRUE(ForceFileDir("bare.txt"));
    EXPECT_TRUE(ForceFileDir(""));
}

TEST_F(FileFunctionsTest, SharePathsAreMadeOnlyBelowTheShare) {
    // "/" + an absolute path reads as //<first>/<second>/...: the temporary
    // folder's first two components stand for server and share.
    dir.MakeFolder("share");
    const std::string share = '/' + dir.Path("share");
    // Only folders below the share are made; for an unknown server nothing is created, and a path
    // without a share part fails.
    EXPECT_TRUE(ForceDir(share + "/x/y"));
    EXPECT_TRUE(IsExistingDirectory(dir.Path("share/x/y")));
    EXPECT_FALSE(ForceDir("//orv-no-such-server/share/x/y"));
    EXPECT_FALSE(IsExistingDirectory("/orv-no-such-server"));
    EXPECT_FALSE(ForceDir("//server"));  // no share part
}

TEST_F(FileFunctionsTest, SharedDirectoryIsOpenToEveryone) {
    const std::string folder = dir.Path("Austausch");
    // The folder gets mode 0777 whatever the umask; calling again, even with a trailing slash,
    // succeeds.
    EXPECT_TRUE(CreateSharedDirectory(folder));
    EXPECT_EQ(ModeOf(folder) & 0777, 0777u);
    EXPECT_TRUE(CreateSharedDirectory(folder + "/"));  // an existing folder is fine
    EXPECT_FALSE(CreateSharedDirectory(""));

    dir.MakeFolder("private");
    ASSERT_EQ(chmod(dir.Path("private").c_str(), 0700), 0);
    ASSERT_EQ(symlink(dir.Path("private").c_str(), dir.Path("planted").c_str()), 0);
    // A link in place of the folder is refused, and the private folder it points to keeps mode
    // 0700.
    EXPECT_FALSE(CreateSharedDirectory(dir.Path("planted")));
    EXPECT_EQ(ModeOf(dir.Path("private")) & 0777, 0700u);
}

TEST_F(FileFunctionsTest, SharedDirectoryGetsADefaultAclForEveryone) {
    const std::string folder = dir.Path("Austausch");
    ASSERT_TRUE(CreateSharedDirectory(folder));
    std::string stored(256, '\0');
    const ssize_t size = getxattr(folder.c_str(), "system.posix_acl_default", stored.data(), stored.size());
    // File systems without ACL support report one of these errors, and the test is skipped rather
    // than failed.
    if (size < 0 && (errno == ENOTSUP || errno == EOPNOTSUPP || errno == ENODATA)) {
        GTEST_SKIP() << "the temporary file system keeps no ACLs";
    }
    ASSERT_GE(size, 0) << std::strerror(errno);
    stored.resize(static_cast<size_t>(size));
    // Version 2, then user::rwx group::rwx mask::rwx other::rwx without ids.
    const unsigned char expected[] = {
        2, 0, 0, 0,
        0x01, 0, 7, 0, 0xFF, 0xFF, 0xFF, 0xFF,
        0x04, 0, 7, 0, 0xFF, 0xFF, 0xFF, 0xFF,
        0x10, 0, 7, 0, 0xFF, 0xFF, 0xFF, 0xFF,
        0x20, 0, 7, 0, 0xFF, 0xFF, 0xFF, 0xFF,
    };
    // The stored attribute must match byte for byte.
    EXPECT_EQ(stored, std::string(reinterpret_cast<const char*>(expected), sizeof expected));

    // A file a student creates later is writable by everyone, whatever the
    // creator's umask says; so is a folder.
    const mode_t previous = umask(022);
    const int fd = open((folder + "/arbeit.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    const bool made = mkdir((folder + "/sub").c_str(), 0777) == 0;
    umask(previous);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_TRUE(made);
    EXPECT_EQ(ModeOf(folder + "/arbeit.txt") & 0777, 0666u);
    EXPECT_EQ(ModeOf(folder + "/sub") & 0777, 0777u);
}

TEST_F(FileFunctionsTest, ExistenceTestsTellFilesFromFolders) {
    dir.WriteFile("f.txt", "x");
    EXPECT_TRUE(IsExistingFile(dir.Path("f.txt")));
    // A folder is no file, an empty path is neither, and trailing slashes on a folder are
    // accepted.
    EXPECT_FALSE(IsExistingFile(dir.path()));
    EXPECT_FALSE(IsExistingFile(""));
    EXPECT_TRUE(IsExistingDirectory(dir.path() + "//"));
    EXPECT_FALSE(IsExistingDirectory(dir.Path("f.txt")));
    EXPECT_FALSE(IsExistingDirectory(""));
    EXPECT_FALSE(IsExistingFile(dir.Path("f*")));  // no wildcards in a plain path
}

}  // namespace
