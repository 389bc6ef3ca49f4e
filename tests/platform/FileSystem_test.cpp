/*
 * Tests the file helpers of FileSystem and DirectoryTree. Opened descriptors must close on exec
 * and block. Listing, rewriting and removing a tree must leave no descriptor open. Removal below a
 * base must refuse any link or bad relative path on its way. New files must take their mode from
 * the umask. OpenDescriptors counts the entries of /proc/self/fd to detect leaks.
 */
#include "platform/DirectoryTree.h"
#include "platform/FileSystem.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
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
        // Both the read and the write mode must give a blocking descriptor.
        EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
        plat::CloseDescriptor(fd);
    }
}

// Counts the descriptors this process holds, to show that none stays behind.
int OpenDescriptors() {
    int count = 0;
    // The count includes . and .. and the descriptor opendir itself holds. These are the same in
    // every call, so only the difference between two counts matters.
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
    // Two entries shows the listing yields neither . and .. nor anything below a.
    EXPECT_EQ(entries.size(), 2u);
    EXPECT_TRUE(plat::ReplaceFileContents(dir.Path("tree/e.txt"), "z"));
    EXPECT_TRUE(plat::RemoveDirectoryTree(dir.Path("tree")));
    EXPECT_EQ(OpenDescriptors(), before);
}

// A removal below a base opens each folder on its way without following a
// link, so no link there, planted before or during the removal, leads it
// out of the base; the base itself may be a link.
TEST(FileSystem, RemovalBelowABaseNeverFollowsALinkOnItsWay) {
    constexpr int kLink = -1;  // ELOOP or ENOTDIR, as the kernel answers
    struct Case {
        const char* relative;
        bool removed;
        int error;
    };
    // A real folder is removed. A link as the first or last step fails with ELOOP or ENOTDIR. A
    // plain file as the last step fails with ENOTDIR. A path through .. or an empty path fails
    // with EINVAL.
    const Case cases[] = {
        {"schule/5a", true, 0},           {"link/5a", false, kLink},
        {"schule/verlinkt", false, kLink}, {"schule/datei", false, ENOTDIR},
        {"schule/../schule/5a", false, EINVAL}, {"", false, EINVAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relative);
        TempDir dir;
        dir.WriteFile("basis/schule/5a/Einsammeln/a.txt", "x");
        dir.WriteFile("basis/schule/datei", "x");
        dir.WriteFile("draussen/5a/b.txt", "x");
        symlink(dir.Path("draussen").c_str(), dir.Path("basis/link").c_str());
        symlink(dir.Path("draussen/5a").c_str(), dir.Path("basis/schule/verlinkt").c_str());
        // The base is reached through zur-basis, a link, which the removal may follow.
        symlink(dir.Path("basis").c_str(), dir.Path("zur-basis").c_str());
        const int before = OpenDescriptors();
        // Cleared so that an errno left by earlier calls cannot pass for the expected code.
        errno = 0;
        EXPECT_EQ(plat::RemoveDirectoryTreeBelow(dir.Path("zur-basis"), c.relative), c.removed);
        const int error = errno;
        if (c.error == kLink) {
            EXPECT_TRUE(error == ELOOP || error == ENOTDIR) << error;
        } else if (!c.removed) {
            EXPECT_EQ(error, c.error);
        }
        EXPECT_EQ(OpenDescriptors(), before);
        // The folder exists afterwards exactly when the case expects no removal.
        EXPECT_EQ(access(dir.Path("basis/schule/5a").c_str(), F_OK) == 0, !c.removed);
        // In every case the content outside the base survives.
        EXPECT_EQ(dir.ReadFile("draussen/5a/b.txt"), "x");
    }
}

TEST(FileSystem, NewFilesFollowTheUmask) {
    TempDir dir;
    // 027 clears write for the group and everything for others, so 0640 shows the umask was
    // applied. The mask is restored before the assertions, so a failing ASSERT cannot leave it
    // changed for later tests.
    const mode_t previous = umask(027);
    const bool written = plat::ReplaceFileContents(dir.Path("new"), "x");
    umask(previous);
    ASSERT_TRUE(written);
    struct stat info {};
    ASSERT_EQ(stat(dir.Path("new").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

}  // namespace
