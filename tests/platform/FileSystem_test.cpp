#include "platform/DirectoryTree.h"
#include "platform/FileSystem.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

using orvtest::TempDir;

bool IsCloseOnExec(int fd) { return (fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0; }

TEST(FileSystem, OpenedFilesAreCloseOnExec) {
    TempDir dir;
    dir.WriteFile("f", "data");
    for (bool forWriting : {false, true}) {
        int fd = plat::OpenRegularFile(dir.Path("f"), forWriting);
        ASSERT_GE(fd, 0);
        EXPECT_TRUE(IsCloseOnExec(fd));
        EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
        plat::CloseDescriptor(fd);
    }
}

// Counts the descriptors this process holds, to show that none stays behind.
int OpenDescriptors() {
    int count = 0;
    DIR* dir = opendir("/proc/self/fd");
    while (dir != nullptr && readdir(dir) != nullptr) ++count;
    if (dir != nullptr) closedir(dir);
    return count;
}

TEST(FileSystem, TreeOperationsLeaveNoDescriptorOpen) {
    TempDir dir;
    dir.WriteFile("tree/a/b/c/d.txt", "x");
    dir.WriteFile("tree/e.txt", "y");
    const int before = OpenDescriptors();
    std::vector<plat::DirectoryEntry> entries;
    EXPECT_TRUE(plat::ListDirectory(dir.Path("tree"), entries));
    EXPECT_EQ(entries.size(), 2u);
    EXPECT_TRUE(plat::ReplaceFileContents(dir.Path("tree/e.txt"), "z"));
    EXPECT_TRUE(plat::RemoveDirectoryTree(dir.Path("tree")));
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST(FileSystem, NewFilesFollowTheUmask) {
    TempDir dir;
    const mode_t previous = umask(027);
    const bool written = plat::ReplaceFileContents(dir.Path("new"), "x");
    umask(previous);
    ASSERT_TRUE(written);
    struct stat info {};
    ASSERT_EQ(stat(dir.Path("new").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

}  // namespace
