/*
 * Tests how the program finds its own executable. RunningExecutablePath gives the absolute path of
 * the running file, and IsRunningExecutable accepts any path that leads to that same file.
 * SetExecutablePathForTesting changes only what ExecutablePath returns.
 */
#include "platform/ProgramPath.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(ProgramPath, TheRunningExecutableIsKnownByAnyNameButNotByACopy) {
    const std::string own = plat::RunningExecutablePath();
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(own.front(), '/');
    orvtest::TempDir dir;
    const std::string link = dir.Path("link");
    const std::string copy = dir.Path("copy");
    std::filesystem::create_symlink(own, link);
    std::filesystem::copy_file(own, copy);
    struct Case {
        std::string path;
        bool running;
    };
    // The symbolic link and /proc/self/exe lead to the running file and count; the copy is a
    // separate file with the same bytes and does not; a folder, an empty path and a missing path
    // fail.
    const Case cases[] = {{own, true}, {"/proc/self/exe", true}, {link, true},
                          {copy, false}, {dir.path(), false}, {"", false}, {dir.Path("none"), false}};
    for (const Case& c : cases) EXPECT_EQ(plat::IsRunningExecutable(c.path), c.running) << c.path;
}

TEST(ProgramPath, TheOverrideDoesNotChangeTheRunningExecutable) {
    const std::string own = plat::RunningExecutablePath();
    plat::SetExecutablePathForTesting("/opt/orv/OrvVandelL");
    EXPECT_EQ(plat::ExecutablePath(), "/opt/orv/OrvVandelL");
    EXPECT_EQ(plat::RunningExecutablePath(), own);
    // The override is reset to an empty path so that later tests do not see it.
    plat::SetExecutablePathForTesting("");
}

}  // namespace
