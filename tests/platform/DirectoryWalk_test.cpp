/*
 * Tests plat::WalkDirectory on real temporary folders. It must not descend through a symbolic
 * link. A sub-folder replaced by a link or by another folder between listing and descent must not
 * be entered. The visitor's return value decides where the walk descends, and a missing top folder
 * makes the walk return false. WalkAll gathers each visited path in sorted order, so results
 * compare regardless of listing order.
 */
#include "platform/DirectoryTree.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

using orvtest::TempDir;

// Returns true for each entry, asking to descend everywhere. The optional before visitor runs
// after the path is recorded, and its own return value is ignored.
std::vector<std::string> WalkAll(const std::string& folder, const plat::WalkVisitor& before = nullptr) {
    std::vector<std::string> seen;
    plat::WalkDirectory(folder, [&](const plat::WalkEntry& found) {
        seen.push_back(found.folder + found.entry.name);
        if (before) before(found);
        return true;
    });
    std::sort(seen.begin(), seen.end());
    return seen;
}

TEST(DirectoryWalk, NeverEntersALinkToAnOutsideFolder) {
    TempDir dir;
    dir.WriteFile("outside/secret.txt", "x");
    dir.WriteFile("tree/a.txt", "1");
    ASSERT_EQ(symlink(dir.Path("outside").c_str(), dir.Path("tree/link").c_str()), 0);
    const std::string tree = dir.Path("tree/");
    // The link is reported as an entry, but outside/secret.txt never appears.
    EXPECT_EQ(WalkAll(tree), (std::vector<std::string>{tree + "a.txt", tree + "link"}));
}

// A student with write access to a shared folder swaps a sub-folder for a
// link between the listing and the descent: the walk must not follow it.
TEST(DirectoryWalk, AFolderSwappedForALinkAfterListingIsNotEntered) {
    TempDir dir;
    dir.WriteFile("outside/secret.txt", "x");
    dir.WriteFile("tree/sub/a.txt", "1");
    dir.WriteFile("elsewhere/b.txt", "2");
    const std::string tree = dir.Path("tree/");
    // Runs during the visit of sub, after the listing but before any descent. It moves the real
    // folder away and puts a link to outside under its name.
    const auto swap = [&](const plat::WalkEntry& found) {
        if (found.entry.name != "sub") return true;
        EXPECT_EQ(std::rename(dir.Path("tree/sub").c_str(), dir.Path("moved").c_str()), 0);
        EXPECT_EQ(symlink(dir.Path("outside").c_str(), dir.Path("tree/sub").c_str()), 0);
        return true;
    };
    // Only sub itself is seen, neither moved's a.txt nor outside's secret.txt, so nothing now
    // standing at that name was entered.
    EXPECT_EQ(WalkAll(tree, swap), std::vector<std::string>{tree + "sub"});

    // Swapped for another real folder: the listed one is gone, nothing entered.
    ASSERT_EQ(unlink(dir.Path("tree/sub").c_str()), 0);
    // Restores the real sub for the second round; the link was unlinked just above.
    ASSERT_EQ(std::rename(dir.Path("moved").c_str(), dir.Path("tree/sub").c_str()), 0);
    // This time a real folder, elsewhere, takes the name. Its b.txt must still not be seen,
    // because it is not the folder that was listed.
    const auto replace = [&](const plat::WalkEntry& found) {
        if (found.entry.name != "sub") return true;
        EXPECT_EQ(std::rename(dir.Path("tree/sub").c_str(), dir.Path("moved").c_str()), 0);
        EXPECT_EQ(std::rename(dir.Path("elsewhere").c_str(), dir.Path("tree/sub").c_str()), 0);
        return true;
    };
    EXPECT_EQ(WalkAll(tree, replace), std::vector<std::string>{tree + "sub"});
}

TEST(DirectoryWalk, VisitorChoosesWhereToDescendAndTheTopMayBeMissing) {
    TempDir dir;
    dir.WriteFile("tree/in/a.txt", "1");
    dir.WriteFile("tree/out/b.txt", "2");
    std::vector<std::string> seen;
    EXPECT_TRUE(plat::WalkDirectory(dir.Path("tree"), [&](const plat::WalkEntry& found) {
        seen.push_back(found.folder + found.entry.name);
        // Returning true only for in makes the walk descend there alone: out is reported, but its
        // b.txt is not.
        return found.entry.name == "in";
    }));
    std::sort(seen.begin(), seen.end());
    const std::string tree = dir.Path("tree/");
    EXPECT_EQ(seen, (std::vector<std::string>{tree + "in", tree + "in/a.txt", tree + "out"}));
    // A top folder that does not exist makes WalkDirectory return false, while the existing tree
    // above returned true.
    EXPECT_FALSE(plat::WalkDirectory(dir.Path("missing"), [](const plat::WalkEntry&) { return true; }));
}

}  // namespace
