#include "classroom/DistributionPackage.h"

#include "base/FileFunctions.h"
#include "base/ZipArchiv.h"
#include "classroom/TransferNames.h"
#include "tests/support/EnvironmentFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class DistributionPackageTest : public orvtest::EnvironmentFixture {
protected:
    std::string Src(const std::string& relative) const { return root().Path("src/" + relative); }
};

TEST_F(DistributionPackageTest, PackageLivesInThePrivateTemporaryFolder) {
    const std::string path = GetPackagePath("Austeilen");
    EXPECT_EQ(0u, path.rfind(TempBase() + "/", 0)) << path;
    EXPECT_EQ("/AusteilenKemPackTmp.zip", path.substr(path.rfind('/')));
}

TEST_F(DistributionPackageTest, OneCompressedFileIsSentAsItIs) {
    root().WriteFile("src/x.jpg.d/bild.zip", "PK");
    EXPECT_EQ(Src("x.jpg.d/bild.zip"), PrepareDistributionPackage({"Datei: " + Src("x.jpg.d/bild.zip")}));
    EXPECT_FALSE(IsExistingFile(GetPackagePath("Austeilen")));
    EXPECT_EQ("", PrepareDistributionPackage({}));
}

TEST_F(DistributionPackageTest, FilesAndFoldersArePackedWhole) {
    const std::string big(100 * 1024, 'q');
    root().WriteFile("src/brief.txt", "Hallo");
    root().WriteFile("src/\xC3\x9C" "bung.txt", "Umlaut");
    root().WriteFile("src/Material/a.txt", "A");
    root().WriteFile("src/Material/Bilder/b.bin", big);
    const std::string path = PrepareDistributionPackage(
        {"Datei: " + Src("brief.txt"), "Datei: " + Src("\xC3\x9C" "bung.txt"), "Verz.: " + Src("Material")});
    ASSERT_EQ(GetPackagePath("Austeilen"), path);

    auto archive = MakeRef<CZipArchiv>();
    ASSERT_TRUE(archive->Open(path));
    std::set<std::string> names;
    for (size_t i = 0; i < archive->GetEntryCount(); ++i) names.insert(archive->GetEntry(i)->name);
    const std::set<std::string> expected = {"brief.txt", "\xC3\x9C" "bung.txt", "Material/", "Material/a.txt",
                                            "Material/Bilder/", "Material/Bilder/b.bin"};
    EXPECT_EQ(expected, names);
    ASSERT_TRUE(ForceDir(root().Path("out")));
    EXPECT_EQ(6, archive->Extract(root().Path("out"), "*", true));
    archive->Close();
    EXPECT_EQ(big, root().ReadFile("out/Material/Bilder/b.bin"));
    EXPECT_EQ("Umlaut", root().ReadFile("out/\xC3\x9C" "bung.txt"));

    DeleteDistributionPackage();
    EXPECT_FALSE(IsExistingFile(path));
}

TEST_F(DistributionPackageTest, ALineWhoseFilesAreGoneMakesNoPackage) {
    root().WriteFile("src/brief.txt", "Hallo");
    root().MakeFolder("src/leer");
    // Renamed or deleted since it was chosen: the students would get the
    // package without it, and the teacher a transfer that looks complete.
    const std::vector<std::vector<std::string>> gone = {
        {"Datei: " + Src("brief.txt"), "Datei: " + Src("weg.txt")},
        {"Datei: " + Src("brief.txt"), "Verz.: " + Src("weg")},
        {"Datei: " + Src("weg") + "/*.*"},
        {"Datei: " + Src("weg.zip")},
    };
    for (const std::vector<std::string>& lines : gone) {
        SCOPED_TRACE(lines.back());
        // The teacher is told which line it was.
        std::vector<std::string> unreadable;
        EXPECT_EQ("", PrepareDistributionPackage(lines, {}, &unreadable));
        EXPECT_EQ(std::vector<std::string>{StripListPrefix(lines.back())}, unreadable);
        EXPECT_FALSE(IsExistingFile(GetPackagePath("Austeilen")));
    }
    // An empty folder is there: it makes the folder at the students, as
    // "Alle" of a folder that holds only folders does.
    EXPECT_EQ(GetPackagePath("Austeilen"), PrepareDistributionPackage({"Verz.: " + Src("leer")}));
    root().MakeFolder("src/Mappe/leer");
    EXPECT_EQ(GetPackagePath("Austeilen"), PrepareDistributionPackage({"Datei: " + Src("Mappe") + "/*.*"}));
}

// Whether path can be opened for reading by this process.
bool Readable(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) close(fd);
    return fd >= 0;
}

TEST_F(DistributionPackageTest, AFileThatCannotBeReadMakesNoPackage) {
    // Mode 000 stops a teacher but not root, who runs the tests in CI; a
    // write-only kernel setting, reached through a link in the folder,
    // cannot be read by root either.
    root().WriteFile("src/Mappe/brief.txt", "Hallo");
    root().WriteFile("src/Mappe/gesperrt.txt", "geheim");
    ASSERT_EQ(0, chmod(Src("Mappe/gesperrt.txt").c_str(), 0));
    root().WriteFile("src/Ablage/brief.txt", "Hallo");
    ASSERT_EQ(0, symlink("/proc/sys/vm/drop_caches", Src("Ablage/cache").c_str()));
    std::vector<std::string> folders;
    std::vector<std::string> files;
    for (const auto& [folder, file] : {std::pair<std::string, std::string>{"Mappe", "Mappe/gesperrt.txt"},
                                       std::pair<std::string, std::string>{"Ablage", "Ablage/cache"}}) {
        if (IsExistingFile(Src(file)) && !Readable(Src(file))) {
            folders.push_back(folder);
            files.push_back(Src(file));
        }
    }
    if (folders.empty()) GTEST_SKIP() << "this process reads a file of mode 000 and has no write-only kernel setting";
    // The link is followed as the setting FollowLinks asks.
    const TPackingRules followLinks{true, {}};
    for (size_t i = 0; i < folders.size(); ++i) {
        const std::string& folder = folders[i];
        // The students would get the folder without that file, and the
        // teacher a transfer that looks complete.
        for (const std::vector<std::string>& lines : std::vector<std::vector<std::string>>{
                 {"Verz.: " + Src(folder)},
                 {"Datei: " + Src(folder) + "/*.*"},
                 {"Datei: " + Src("Mappe/brief.txt"), "Verz.: " + Src(folder)}}) {
            SCOPED_TRACE(lines.back());
            // The teacher is told which file it was.
            std::vector<std::string> unreadable;
            EXPECT_EQ("", PrepareDistributionPackage(lines, followLinks, &unreadable));
            EXPECT_EQ(std::vector<std::string>{files[i]}, unreadable);
            EXPECT_FALSE(IsExistingFile(GetPackagePath("Austeilen")));
        }
    }
    // What can be read still goes out.
    EXPECT_EQ(GetPackagePath("Austeilen"), PrepareDistributionPackage({"Datei: " + Src("Mappe/brief.txt")}));
}

std::set<std::string> EntryNames(const std::string& path) {
    auto archive = MakeRef<CZipArchiv>();
    std::set<std::string> names;
    if (!archive->Open(path)) return names;
    for (size_t i = 0; i < archive->GetEntryCount(); ++i) names.insert(archive->GetEntry(i)->name);
    return names;
}

TEST_F(DistributionPackageTest, LinksAreFollowedOnlyWhenAskedAndNeverIntoTheClassesWorkOrBackUp) {
    root().WriteFile("Klasse/Austeilen/a.txt", "A");
    root().WriteFile("Klasse/Austeilen/.hidden", "H");
    root().WriteFile("Klasse/Austeilen/sub/b.txt", "B");
    root().WriteFile("Klasse/Austeilen/sub/.cfg", "C");
    root().WriteFile("Klasse/Einsammeln/Arbeit(PC1,Test).txt", "exam");
    root().WriteFile("Klasse/Zurueckgeben/Arbeit(PC2,Test).txt", "marked");
    root().WriteFile("privat/key", "secret");
    root().WriteFile("privat/mehr/m.txt", "M");
    const std::string share = root().Path("Klasse/Austeilen/");
    for (const auto& [target, link] : std::vector<std::pair<std::string, std::string>>{
             {"..", "up"},                                // the class folder, with everyone's work
             {"../Einsammeln", "collect"},                // the collected work itself
             {"../../Zurueckgeben", "sub/back"},          // the marked work, from deeper down
             {"..", "sub/loop"},                          // the folder the walk is in
             {"../../privat/key", "key"},                 // a file outside
             {"../../privat", "outside"}}) {              // a folder outside
        ASSERT_EQ(0, symlink(target.c_str(), (share + link).c_str())) << link;
    }
    const TPackingRules off{false, {root().Path("Klasse/Einsammeln"), root().Path("Klasse/Zurueckgeben")}};
    TPackingRules on = off;
    on.followLinks = true;
    const std::set<std::string> outside = {"outside/", "outside/key", "outside/mehr/", "outside/mehr/m.txt", "key"};
    auto prefixed = [](const std::string& prefix, const std::set<std::string>& names) {
        std::set<std::string> out;
        for (const std::string& name : names) out.insert(prefix + name);
        return out;
    };
    const std::set<std::string> plain = {"a.txt", "sub/", "sub/b.txt"};
    std::set<std::string> plainAndOutside = plain;
    plainAndOutside.insert(outside.begin(), outside.end());
    std::set<std::string> folderOn = prefixed("Austeilen/", plainAndOutside);
    folderOn.insert("Austeilen/");
    std::set<std::string> folderOff = prefixed("Austeilen/", plain);
    folderOff.insert("Austeilen/");

    struct Case {
        const char* what;
        std::vector<std::string> lines;
        const TPackingRules* rules;
        std::set<std::string> names;
    };
    const Case cases[] = {
        {"folder, links off", {"Verz.: " + share}, &off, folderOff},
        {"folder, links on", {"Verz.: " + share}, &on, folderOn},
        {"all of a folder, links off", {"Datei: " + share + "*.*"}, &off, plain},
        {"all of a folder, links on", {"Datei: " + share + "*.*"}, &on, plainAndOutside},
        // What the teacher named is packed: the file chooser offers hidden
        // files and links by their names.
        {"named hidden file and link", {"Datei: " + share + ".hidden", "Datei: " + share + "key"}, &off,
         {".hidden", "key"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = PrepareDistributionPackage(c.lines, *c.rules);
        ASSERT_EQ(GetPackagePath("Austeilen"), path);
        EXPECT_EQ(c.names, EntryNames(path));
    }
}

TEST_F(DistributionPackageTest, NoTemporaryFolderMeansNoPackage) {
    // A file where the temporary folder's parent should be.
    root().WriteFile("blocked", "x");
    env().Set("TMPDIR", root().Path("blocked"));
    root().WriteFile("src/a.txt", "A");
    EXPECT_EQ("", PrepareDistributionPackage({"Datei: " + Src("a.txt")}));
}

}  // namespace
