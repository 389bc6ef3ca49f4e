/*
 * Checks GetNamedFolder, which maps a folder keyword, in any case, to a path and returns whether
 * the keyword is known, against a home, config home and temp base set up by the environment
 * fixture. Places come from the user-dirs file written through WriteUserDirs, with fixed defaults
 * for entries it lacks or gets wrong. The temp keyword gives a private per-user folder, and an
 * optional third argument decides whether a missing folder is created.
 */
#include "base/Paths.h"

#include "tests/support/EnvironmentFixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class NamedFoldersTest : public orvtest::EnvironmentFixture {};

// stat follows links, so a link to a folder also counts; a missing path gives false.
bool IsFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

TEST_F(NamedFoldersTest, KeywordsMapToTheirLinuxPlaces) {
    WriteUserDirs("# written by xdg-user-dirs-update\n"
                  "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                  "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                  "XDG_MUSIC_DIR=\"/srv/musik\"\n");
    const std::string home = Home();
    const std::string config = ConfigHome();
    struct Case { const char* keyword; std::string expected; };
    const Case cases[] = {
        {"mydocuments", home + "/Dokumente"},
        {"MyDocuments", home + "/Dokumente"},
        {"PERSONAL", home + "/Dokumente"},
        {"DESKTOP", home + "/Schreibtisch"},
        {"DESKTOPDIRECTORY", home + "/Schreibtisch"},
        {"MYMUSIC", "/srv/musik"},
        {"MYPICTURES", home + "/Pictures"},           // not in the file: the default
        {"MYVIDEO", home + "/Videos"},
        {"TEMPLATES", home + "/Templates"},
        {"PROFILE", home},
        {"APPDATA", config},
        {"LOCAL_APPDATA", root().Path("home/.local/share")},
        {"INTERNET_CACHE", root().Path("home/.cache")},
        {"PROGRAMS", root().Path("home/.local/share/applications")},
        {"STARTMENU", root().Path("home/.local/share/applications")},
        {"STARTUP", config + "/autostart"},
        {"COMMON_APPDATA", CommonAppData()},
        {"COMMON_PROGRAMS", "/usr/share/applications"},
        {"COMMON_STARTUP", "/etc/xdg/autostart"},
        {"FONTS", "/usr/share/fonts"},
    };
    for (const Case& c : cases) {
        // Seeded with a value so that the check proves the call overwrites the output instead of
        // leaving it.
        std::string folder = "stale";
        EXPECT_TRUE(GetNamedFolder(folder, c.keyword)) << c.keyword;
        EXPECT_EQ(folder, c.expected) << c.keyword;
    }
}

TEST_F(NamedFoldersTest, KnownKeywordsWithoutALinuxPlaceGiveTrueAndNothing) {
    for (const char* keyword : {"WINDOWSDIR", "WINDIR", "SYSTEMDIR", "SYSDIR", "SYSTEMWINDOWSDIR", "SYSTEMWOW64DIR",
                                "PROGRAMFILES", "COMMON_PROGRAMFILES", "RECYCLE_BIN", "COOKIES", "NETHOOD", "DRIVES",
                                "PRINTERS", "RESOURCES", "COMMON_DOCUMENTS", "SENDTO"}) {
        std::string folder = "stale";
        EXPECT_TRUE(GetNamedFolder(folder, keyword)) << keyword;
        // Known keywords without a place still return true, so only the return value tells them
        // apart from unknown ones.
        EXPECT_EQ(folder, "") << keyword;
    }
}

TEST_F(NamedFoldersTest, UnknownOrEmptyKeywordsGiveFalse) {
    // Matching is exact apart from case: a trailing space or a CSIDL_ prefix makes the keyword
    // unknown, and the output is still cleared.
    for (const char* keyword : {"", "NOSUCHFOLDER", "CSIDL_DESKTOP", "DESKTOP "}) {
        std::string folder = "stale";
        EXPECT_FALSE(GetNamedFolder(folder, keyword)) << keyword;
        EXPECT_EQ(folder, "") << keyword;
    }
}

TEST_F(NamedFoldersTest, DefaultsApplyWithoutTheUserDirsFile) {
    env().Unset("XDG_CONFIG_HOME");
    std::string folder;
    ASSERT_TRUE(GetNamedFolder(folder, "DESKTOP"));
    EXPECT_EQ(folder, Home() + "/Desktop");
    ASSERT_TRUE(GetNamedFolder(folder, "APPDATA"));
    EXPECT_EQ(folder, Home() + "/.config");
    env().Unset("ORV_COMMON_APPDATA");
    ASSERT_TRUE(GetNamedFolder(folder, "COMMON_APPDATA"));
    EXPECT_EQ(folder, "/var/lib");
}

TEST_F(NamedFoldersTest, TempFolderIsPrivateAndEndsInASlash) {
    for (const char* keyword : {"TEMPDIR", "tmpdir"}) {
        std::string folder;
        ASSERT_TRUE(GetNamedFolder(folder, keyword));
        // For uid 1000 this is TempBase() + "/orv-1000/", always with a trailing slash.
        EXPECT_EQ(folder, TempBase() + "/orv-" + std::to_string(getuid()) + "/");
        struct stat info {};
        // lstat, not stat, so a link at this path would fail the directory check instead of
        // reporting on its target.
        ASSERT_EQ(lstat(folder.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        // Masking with 07777 keeps the setuid, setgid and sticky bits too, so only exactly owner
        // read, write and search passes.
        EXPECT_EQ(info.st_mode & 07777, 0700u);
    }
}

TEST_F(NamedFoldersTest, TempFolderRefusesALinkPlantedInItsPlace) {
    root().MakeFolder("elsewhere");
    const std::string planted = TempBase() + "/orv-" + std::to_string(getuid());
    ASSERT_EQ(symlink(root().Path("elsewhere").c_str(), planted.c_str()), 0);
    std::string folder;
    ASSERT_TRUE(GetNamedFolder(folder, "TEMPDIR"));
    // The current folder serves instead, never the link's target.
    char* current = getcwd(nullptr, 0);
    // getcwd with a null buffer and zero size allocates the result, hence the free; AddBackslash
    // adds the trailing slash that the temp path carries.
    EXPECT_EQ(folder, AddBackslash(current));
    free(current);
}

TEST_F(NamedFoldersTest, CreateMakesAMissingFolder) {
    std::string folder;
    // Without the create flag the path is still returned although no folder exists there.
    ASSERT_TRUE(GetNamedFolder(folder, "MYDOCUMENTS", false));
    EXPECT_FALSE(IsFolder(folder));
    ASSERT_TRUE(GetNamedFolder(folder, "MYDOCUMENTS", true));
    EXPECT_EQ(folder, Home() + "/Documents");
    EXPECT_TRUE(IsFolder(folder));
}

TEST_F(NamedFoldersTest, MalformedUserDirsLinesAreIgnored) {
    // Each line breaks a different rule: an unquoted relative path, an unterminated quote, a
    // $HOMEX prefix that only starts like $HOME, an escaped quote, and blanks before the key.
    WriteUserDirs("XDG_DESKTOP_DIR=relative/path\n"
                  "XDG_DOCUMENTS_DIR=\"unterminated\n"
                  "XDG_PICTURES_DIR=\"$HOMEX/pics\"\n"
                  "XDG_MUSIC_DIR=\"$HOME/Mu\\\"sik\"\n"
                  "  XDG_VIDEOS_DIR=\"$HOME/\"\n");
    std::string folder;
    GetNamedFolder(folder, "DESKTOP");
    EXPECT_EQ(folder, Home() + "/Desktop");
    GetNamedFolder(folder, "MYDOCUMENTS");
    EXPECT_EQ(folder, Home() + "/Documents");
    GetNamedFolder(folder, "MYPICTURES");
    EXPECT_EQ(folder, Home() + "/Pictures");
    GetNamedFolder(folder, "MYMUSIC");
    EXPECT_EQ(folder, Home() + "/Mu\"sik");
    GetNamedFolder(folder, "MYVIDEO");
    // The indented line still takes effect, so blanks before the key are skipped.
    EXPECT_EQ(folder, Home());  // "$HOME/" disables the folder: the home itself
}

}  // namespace
