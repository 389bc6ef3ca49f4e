// A file held open for work that ends in its deletion: its path still names
// it only while nothing was renamed over it, written to it or put in its
// place.
#include "platform/HeldFile.h"

#include "platform/FileSystem.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each case opens a.txt, lets another program change the file or its name, then asks StillAt
// whether the path still names the opened file. Only the untouched file passes.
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
             // Opening with in and out writes over the start without truncating, so the size stays
             // 6.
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
             // The path then reaches the same content through a link, yet StillAt must report
             // false.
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
        // ReadAt goes through the held descriptor, so even after removal or a rename over the path
        // the original bytes are read.
        ASSERT_EQ(plat::ReadAt(file.Fd(), bytes, sizeof bytes, 0), 6);
        // Only the in-place rewrite changed the held file itself, so only there do its bytes
        // differ.
        if (std::string(c.what) != "rewritten in place, same size") {
            EXPECT_EQ(std::string(bytes, 6), "Abgabe");
        }
    }
}

// Open refuses a folder and also a link to a regular file. Until one Open succeeds, StillAt
// reports false.
TEST(HeldFile, OpensOnlyARegularFileAndNoLink) {
    orvtest::TempDir dir;
    dir.WriteFile("a.txt", "x");
    dir.MakeFolder("ordner");
    fs::create_symlink(dir.Path("a.txt"), dir.Path("link.txt"));
    plat::HeldFile file;
    EXPECT_FALSE(file.Open(dir.Path("ordner")));
    EXPECT_FALSE(file.Open(dir.Path("link.txt")));
    EXPECT_FALSE(file.Open(dir.Path("fehlt.txt")));
    // ENOENT is checked only after the missing file, the last failed call.
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(file.StillAt(dir.Path("a.txt")));
    EXPECT_TRUE(file.Open(dir.Path("a.txt")));
    EXPECT_TRUE(file.StillAt(dir.Path("a.txt")));
}

// Deleting checks and deletes in one step. The hook acts at the moment the
// file has been set aside for the check, as another program may: a newer
// file renamed into the free name, or a change to the file set aside.
TEST(HeldFile, RemoveAtDeletesOnlyTheHeldFileAndLosesNoOther) {
    using R = plat::SameFileRemoval;
    // before runs ahead of RemoveAt, and aside runs through the hook while the file is set aside.
    // outcome and keptAside are what RemoveAt must report, and left is the folder's sorted content
    // afterwards.
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> before;
        std::function<void(const std::string& path)> aside;  // nullptr: no hook
        R outcome;
        bool keptAside;
        std::vector<std::pair<std::string, std::string>> left;  // name (a prefix for the one kept aside), content
    };
    // Writes a different file under a temporary name and renames it over path, so the name leads
    // to a new file.
    const auto newer = [](const std::string& path) {
        std::ofstream(path + ".neu") << "neuer";
        fs::rename(path + ".neu", path);
    };
    // Appends to whatever file carries the aside marker, so the file set aside no longer matches
    // the one held.
    const auto changeAside = [](const std::string& path) {
        for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
            if (entry.path().filename().string().starts_with("a.txt.orvaside-"))
                std::ofstream(entry.path(), std::ios::app) << " und mehr";
    };
    // A newer file that takes the freed name while the held one is aside still ends in Removed,
    // and the newer file stays. In the last case the aside file was changed and its name taken, so
    // it is kept under its aside name, reported in keptAs.
    const Case cases[] = {
        {"unchanged", nullptr, nullptr, R::Removed, false, {}},
        {"gone", [](const std::string& path) { fs::remove(path); }, nullptr, R::Missing, false, {}},
        {"a newer file renamed over it", newer, nullptr, R::Replaced, false, {{"a.txt", "neuer"}}},
        {"written to", [](const std::string& path) { std::ofstream(path, std::ios::app) << "!"; }, nullptr,
         R::Replaced, false, {{"a.txt", "Abgabe!"}}},
        {"a link in its place",
         [](const std::string& path) {
             fs::rename(path, path + ".echt");
             fs::create_symlink(path + ".echt", path);
         },
         nullptr, R::Replaced, false, {{"a.txt", "Abgabe"}, {"a.txt.echt", "Abgabe"}}},
        {"a newer file renamed into its name while it is set aside", nullptr, newer, R::Removed, false,
         {{"a.txt", "neuer"}}},
        {"the file set aside is not the file held", nullptr, changeAside, R::Replaced, false,
         {{"a.txt", "Abgabe und mehr"}}},
        {"and a newer one took its name meanwhile", nullptr,
         [&](const std::string& path) {
             changeAside(path);
             newer(path);
         },
         R::Replaced, true, {{"a.txt", "neuer"}, {"a.txt.orvaside-", "Abgabe und mehr"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        orvtest::TempDir dir;
        const std::string path = dir.Path("a.txt");
        dir.WriteFile("a.txt", "Abgabe");
        plat::HeldFile file;
        ASSERT_TRUE(file.Open(path));
        if (c.before)
            c.before(path);
        // The hook is global, so it is cleared right after RemoveAt and cannot fire in a later
        // case. The lambda refers to c and path, which outlive the call.
        plat::SetAsideHookForTesting(c.aside ? std::function<void()>([&] { c.aside(path); }) : nullptr);
        const plat::SameFileRemovalResult result = file.RemoveAt(path);
        plat::SetAsideHookForTesting(nullptr);
        EXPECT_EQ(result.outcome, c.outcome);
        // keptAs is non-empty exactly when a file was left under an aside name.
        EXPECT_EQ(!result.keptAs.empty(), c.keptAside) << result.keptAs;
        std::vector<std::pair<std::string, std::string>> left;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            const std::string content = dir.ReadFile(name);
            if (name.starts_with("a.txt.orvaside-")) {
                EXPECT_EQ(dir.Path(name), result.keptAs);
                // The aside name is a.txt.orvaside- followed by exactly six characters.
                EXPECT_EQ(name.size(), std::string("a.txt.orvaside-").size() + 6) << name;
                left.emplace_back("a.txt.orvaside-", content);
            } else {
                left.emplace_back(name, content);
            }
        }
        // Sorted because directory iteration order is unspecified; each c.left is written in
        // sorted order.
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.left);
    }
}

// The name a file is set aside under keeps to the folder's name limit,
// cutting the file's name between characters, never inside one.
TEST(HeldFile, ALongNameIsCutBetweenCharactersWhenSetAside) {
    orvtest::TempDir dir;
    // Four x bytes, then two-byte ü until at least 250 bytes. 125 of them make 250, so the name is
    // 254 bytes. Adding the marker then exceeds 255 and forces a cut.
    const std::string name = std::string(4, 'x') + [] {
        std::string umlauts;
        while (umlauts.size() < 250)
            umlauts += "ü";
        return umlauts;
    }();
    ASSERT_LE(name.size(), 255u);
    dir.WriteFile(name, "Abgabe");
    plat::HeldFile file;
    ASSERT_TRUE(file.Open(dir.Path(name)));
    std::string seen;
    // While the file is set aside it is the folder's only entry, so seen ends as its aside name.
    plat::SetAsideHookForTesting([&] {
        for (const auto& entry : fs::directory_iterator(dir.path()))
            seen = entry.path().filename().string();
    });
    EXPECT_EQ(file.RemoveAt(dir.Path(name)).outcome, plat::SameFileRemoval::Removed);
    plat::SetAsideHookForTesting(nullptr);
    const size_t marker = seen.find(plat::kAsideMarker);
    ASSERT_NE(marker, std::string::npos) << seen;
    EXPECT_LE(seen.size(), 255u);
    EXPECT_EQ(seen.size(), marker + std::string(plat::kAsideMarker).size() + 6);
    EXPECT_EQ(name.rfind(seen.substr(0, marker), 0), 0u);
    // The x prefix is 4 bytes and each ü is 2, so a cut between characters leaves an even count of
    // umlaut bytes before the marker.
    EXPECT_EQ((marker - 4) % 2, 0u) << "cut inside a character";
    // The held file was deleted and nothing else remains in the folder.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
