// A file held open for work that ends in its deletion: its path still names
// it only while nothing was renamed over it, written to it or put in its
// place.
#include "platform/HeldFile.h"

#include "platform/FileSystem.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

TEST(HeldFile, PathNamesTheHeldFileOnlyWhileItIsUnchanged) {
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> meanwhile;
        bool stillAt;
    };
    const Case cases[] = {
        {"nothing", [](const std::string&) {}, true},
        {"a new file renamed over it",
         [](const std::string& path) {
             std::ofstream(path + ".neu") << "Abgabe";  // same size, same second
             fs::rename(path + ".neu", path);
         },
         false},
        {"appended to", [](const std::string& path) { std::ofstream(path, std::ios::app) << "!"; }, false},
        {"rewritten in place, same size",
         [](const std::string& path) {
             std::ofstream out(path, std::ios::in | std::ios::out);
             out << "ABGABE";
             out.close();
             // A later time, as any write a moment after the first would have.
             fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(1));
         },
         false},
        {"removed", [](const std::string& path) { fs::remove(path); }, false},
        {"a link to it in its place",
         [](const std::string& path) {
             fs::rename(path, path + ".echt");
             fs::create_symlink(path + ".echt", path);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        orvtest::TempDir dir;
        dir.WriteFile("a.txt", "Abgabe");
        plat::HeldFile file;
        ASSERT_TRUE(file.Open(dir.Path("a.txt")));
        EXPECT_EQ(file.Size(), 6);
        c.meanwhile(dir.Path("a.txt"));
        EXPECT_EQ(file.StillAt(dir.Path("a.txt")), c.stillAt);
        // What is read is the file that was opened.
        char bytes[6] = {};
        ASSERT_EQ(plat::ReadAt(file.Fd(), bytes, sizeof bytes, 0), 6);
        if (std::string(c.what) != "rewritten in place, same size") {
            EXPECT_EQ(std::string(bytes, 6), "Abgabe");
        }
    }
}

TEST(HeldFile, OpensOnlyARegularFileAndNoLink) {
    orvtest::TempDir dir;
    dir.WriteFile("a.txt", "x");
    dir.MakeFolder("ordner");
    fs::create_symlink(dir.Path("a.txt"), dir.Path("link.txt"));
    plat::HeldFile file;
    EXPECT_FALSE(file.Open(dir.Path("ordner")));
    EXPECT_FALSE(file.Open(dir.Path("link.txt")));
    EXPECT_FALSE(file.Open(dir.Path("fehlt.txt")));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(file.StillAt(dir.Path("a.txt")));
    EXPECT_TRUE(file.Open(dir.Path("a.txt")));
    EXPECT_TRUE(file.StillAt(dir.Path("a.txt")));
}

}  // namespace
