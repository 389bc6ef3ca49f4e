/*
 * Tests plat::OpenRegularFileForReading, each test in a fresh temporary folder that TearDown
 * removes. A regular file opens read-only, close-on-exec and blocking. A FIFO, a folder, a missing
 * path and an empty path each give null, with errno set to EINVAL or ENOENT.
 */
#include "platform/RegularFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class RegularFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "regularfile-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place, so pattern then names the folder it created.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;
};

TEST_F(RegularFileTest, OpensARegularFileReadOnlyAndCloseOnExec) {
    const std::string path = (dir / "data.txt").string();
    std::ofstream(path) << "abc";
    FILE* file = plat::OpenRegularFileForReading(path);
    ASSERT_NE(file, nullptr);
    const int fd = ::fileno(file);
    EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_ACCMODE, O_RDONLY);
    // The descriptor must be in blocking mode, so that later reads wait for data instead of
    // failing.
    EXPECT_FALSE(::fcntl(fd, F_GETFL) & O_NONBLOCK);
    char buffer[8] = {};
    EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, file), 3u);
    EXPECT_STREQ(buffer, "abc");
    std::fclose(file);
}

TEST_F(RegularFileTest, RefusesWhatIsNotARegularFileWithoutBlocking) {
    const std::string fifo = (dir / "fifo").string();
    // Opening a FIFO for reading normally waits for a writer. The test can only finish if the
    // function refuses the FIFO without that wait.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case { std::string path; int error; };
    const Case cases[] = {
        {fifo, EINVAL},
        {dir.string(), EINVAL},
        {(dir / "missing").string(), ENOENT},
        {"", ENOENT},
    };
    for (const Case& c : cases) {
        // errno is cleared first, so a value left over from an earlier call cannot satisfy the
        // check.
        errno = 0;
        EXPECT_EQ(plat::OpenRegularFileForReading(c.path), nullptr) << c.path;
        EXPECT_EQ(errno, c.error) << c.path;
    }
}

}  // namespace
