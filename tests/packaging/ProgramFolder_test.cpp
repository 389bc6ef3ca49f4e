// The program folder of the build tree (the console, the editor and the
// link that starts the Kv mode) and what `cmake --install` makes of it.

#include "tests/support/OutsideTools.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#if !defined(ORV_PROGRAM_FOLDER) || !defined(ORV_BUILD_DIR) || !defined(ORV_CMAKE_COMMAND)
#error "the build must name the program folder, the build tree and cmake"
#endif

namespace {

bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string LinkTarget(const std::string& path) {
    char target[4096];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    return length < 0 ? std::string() : std::string(target, static_cast<size_t>(length));
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The three programs of a folder, as the console and the menu entries
// expect them.
void ExpectProgramFolder(const std::string& folder) {
    EXPECT_TRUE(IsExecutableFile(folder + "/OrvVandelL")) << folder;
    EXPECT_TRUE(IsExecutableFile(folder + "/OrvVandelK")) << folder;
    EXPECT_EQ(LinkTarget(folder + "/OrvKv"), "OrvVandelL") << folder;
    EXPECT_TRUE(IsExecutableFile(folder + "/OrvKv")) << folder;
}

struct MenuEntry {
    const char* file;
    const char* program;
    const char* name;
};
constexpr MenuEntry kMenuEntries[] = {
    {"orv-vandel.desktop", "OrvVandelL", "Name=ORV-Vandel 2019\n"},
    {"orv-kv.desktop", "OrvKv", "Name=ORV-Vandel Kv\n"},
    {"orv-vandel-konfiguration.desktop", "OrvVandelK", "Name=ORV-Vandel 2019 Konfiguration\n"},
};

void ExpectMenuEntries(const orvtest::TempDir& dir, const std::string& applications, const std::string& bindir) {
    for (const MenuEntry& entry : kMenuEntries) {
        const std::string text = dir.ReadFile(applications + "/" + entry.file);
        EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u) << entry.file;
        EXPECT_NE(text.find("Type=Application\n"), std::string::npos) << entry.file;
        EXPECT_NE(text.find(entry.name), std::string::npos) << entry.file;
        EXPECT_NE(text.find("Exec=\"" + bindir + "/" + entry.program + "\"\n"), std::string::npos) << text;
        EXPECT_NE(text.find("Terminal=false\n"), std::string::npos) << entry.file;
    }
}

TEST(ProgramFolder, BuildTreeHoldsBothProgramsAndTheKvLink) { ExpectProgramFolder(ORV_PROGRAM_FOLDER); }

// One test, because both installs write the build tree's install manifest.
TEST(ProgramFolder, InstallPutsTheProgramsLinkAndMenuEntriesInPlace) {
    orvtest::TempDir dir;
    const std::string prefix = dir.Path("prefix mit Blank");
    const std::string install = std::string(ORV_CMAKE_COMMAND) + " --install " + Quoted(ORV_BUILD_DIR);
    ASSERT_EQ(orvtest::RunForStatus(install + " --prefix " + Quoted(prefix) + " >/dev/null"), 0);
    ExpectProgramFolder(prefix + "/" ORV_INSTALL_BINDIR);
    ExpectMenuEntries(dir, "prefix mit Blank/" ORV_INSTALL_DATADIR "/applications", prefix + "/" ORV_INSTALL_BINDIR);

    // A package build stages below DESTDIR; the entries name the real place.
    const std::string stage = dir.Path("stage");
    ASSERT_EQ(orvtest::RunForStatus("DESTDIR=" + Quoted(stage) + " " + install + " --prefix /opt/orv >/dev/null"), 0);
    ExpectProgramFolder(stage + "/opt/orv/" ORV_INSTALL_BINDIR);
    ExpectMenuEntries(dir, "stage/opt/orv/" ORV_INSTALL_DATADIR "/applications", "/opt/orv/" ORV_INSTALL_BINDIR);
}

}  // namespace
