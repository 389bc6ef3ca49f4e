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
        EXPECT_EQ("", PrepareDistributionPackage(lines, &unreadable));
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
            EXPECT_EQ("", PrepareDistributionPackage(lines, &unreadable));
            EXPECT_EQ(std::vector<std::string>{files[i]}, unreadable);
            EXPECT_FALSE(IsExistingFile(GetPackagePath("Austeilen")));
        }
    }
    // What can be read still goes out.
    EXPECT_EQ(GetPackagePath("Austeilen"), PrepareDistributionPackage({"Datei: " + Src("Mappe/brief.txt")}));
}

TEST_F(DistributionPackageTest, NoTemporaryFolderMeansNoPackage) {
    // A file where the temporary folder's parent should be.
    root().WriteFile("blocked", "x");
    env().Set("TMPDIR", root().Path("blocked"));
    root().WriteFile("src/a.txt", "A");
    EXPECT_EQ("", PrepareDistributionPackage({"Datei: " + Src("a.txt")}));
}

}  // namespace
