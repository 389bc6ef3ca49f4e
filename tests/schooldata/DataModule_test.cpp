/*
 * Tests TglbDataModule: its start and clean-up hooks, the exchange share and its links, class
 * links, folder lookups and the program settings. It also tests the free helpers
 * NormalizeBackslashes, FindIconFile and RunProgram. The fixture builds a home with Documents and
 * Desktop, points ORV_PROGRAM_DIR at a programs folder and loads the settings before each test.
 * Share calls go to a RecordingNetResources passed to the module, which logs each call as a string
 * and is primed through its addShare, deleteShare, addConnection and folders members. Links are
 * .desktop files read back from disk.
 */
#include "schooldata/DataModule.h"

#include "base/Paths.h"
#include "schooldata/AppPaths.h"
#include "schooldata/ConfigFiles.h"
#include "schooldata/MessageBoxes.h"
#include "schooldata/XmlTools.h"
#include "platform/NetResources.h"
#include "tests/support/RecordingNetResources.h"
#include "tests/support/RecordingProgramStarter.h"
#include "tests/support/SchoolFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class DataModuleTest : public orvtest::SchoolFixture {
protected:
    // LoadConfig runs before any module is built, so GetConfigNode is usable in every test.
    // Documents and Desktop exist, because several lookups fall back to the data folder when they
    // are missing.
    void SetUp() override {
        SchoolFixture::SetUp();
        root().MakeFolder("home/Documents");
        root().MakeFolder("home/Desktop");
        root().MakeFolder("programs");
        env().Set("ORV_PROGRAM_DIR", root().Path("programs"));
        ASSERT_TRUE(LoadConfig(true, true));
    }
    std::string Documents() const { return Home() + "/Documents"; }
    std::string Desktop() const { return Home() + "/Desktop"; }
    // Gives tests the call log itself, so they can clear it or compare it as a whole.
    std::vector<std::string>& Operations() { return resources_.calls; }

    orvtest::RecordingNetResources resources_;
    static bool Exists(const std::string& path) { return fs::exists(path); }
};

// Runs of doubled separators collapse to one, but a leading run keeps two as the start of a share.
// For example, \\\\srv\\x becomes \\srv\x, and //srv//x becomes //srv/x. An empty string stays
// empty.
TEST_F(DataModuleTest, NormalizeBackslashesCollapsesPairsAndKeepsAShareStart) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"C:\\\\a\\\\\\\\b", "C:\\a\\b"},
        {"\\\\\\\\srv\\\\x", "\\\\srv\\x"},
        {"\\\\srv\\x", "\\\\srv\\x"},
        {"/home//u///Tausch", "/home/u/Tausch"},
        {"//srv//x", "//srv/x"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalizeBackslashes(c.in), c.out) << c.in;
}

// The start hook runs inside the constructor and the clean hook inside the destructor. Destruction
// also deletes the share, removes both links and saves the settings, which is why the Marker is
// found in the file afterwards. glbDataModule points at the live instance and is null again after
// the scope ends.
TEST_F(DataModuleTest, ConstructionRunsTheStartUpHookAndDestructionEverythingElse) {
    std::vector<std::string> order;
    {
        TglbDataModule module({[&] { order.push_back("start"); }, [&] { order.push_back("clean"); }},
                              &resources_);
        EXPECT_EQ(glbDataModule, &module);
        ASSERT_TRUE(module.CreateNetShare(kExchangeShareName, Home() + "/x"));
        ASSERT_TRUE(module.CreateClassLinks(Home() + "/klasse"));
        XmlWriteString(GetConfigNode(), "Marker", "1");
        order.push_back("use");
    }
    EXPECT_EQ(glbDataModule, nullptr);
    EXPECT_EQ(order, (std::vector<std::string>{"start", "use", "clean"}));
    // The share deletion is the last recorded net operation.
    EXPECT_EQ(Operations().back(), "DeleteShare OrvVandelTausch");
    EXPECT_FALSE(Exists(Desktop() + "/OrvVandelTausch.desktop"));
    EXPECT_FALSE(Exists(Desktop() + "/OrvVandel-Klasse.desktop"));
    EXPECT_NE(root().ReadFile("data/OrvVandelL.xml").find("<Marker>1</Marker>"), std::string::npos);
}

// The third member of the initialiser is the KV flag, and IsKvMode returns it unchanged.
TEST_F(DataModuleTest, KvModeIsWhatTheProgramSaidAtConstruction) {
    for (const bool kv : {false, true}) {
        TglbDataModule module({{}, {}, kv}, &resources_);
        EXPECT_EQ(module.IsKvMode(), kv);
    }
}

// The hook's exception leaves the constructor, and glbDataModule stays null.
TEST_F(DataModuleTest, AFailingStartUpHookLeavesNoInstance) {
    EXPECT_THROW(TglbDataModule({[] { throw std::runtime_error("exit 4"); }, {}}, &resources_),
                 std::runtime_error);
    EXPECT_EQ(glbDataModule, nullptr);
}

// The clean hook's exception does not stop the save. It also does not escape the destructor, since
// the test would otherwise terminate.
TEST_F(DataModuleTest, AFailingCleanUpHookStillSavesTheSettings) {
    {
        TglbDataModule module({{}, [] { throw std::runtime_error("clean-up"); }}, &resources_);
        XmlWriteString(GetConfigNode(), "Marker", "2");
    }
    EXPECT_NE(root().ReadFile("data/OrvVandelL.xml").find("<Marker>2</Marker>"), std::string::npos);
}

// The doubled separator in the request is normalized, the folder is created, and AddShare receives
// the name, the folder and the comment. A local share gets only a desktop link, and NetShareLink2
// stays empty. The URL percent-encodes the UTF-8 bytes: the blank becomes %20 and ä becomes
// %C3%A4.
TEST_F(DataModuleTest, LocalShareGetsOneDesktopLinkToTheFolder) {
    TglbDataModule module({}, &resources_);
    const std::string folder = Home() + "/Tausch ä";
    ASSERT_TRUE(module.CreateNetShare(kExchangeShareName, Home() + "//Tausch ä"));
    EXPECT_EQ(Operations(), (std::vector<std::string>{"AddShare OrvVandelTausch|" + folder +
                                                      "|Schüler Tauschverzeichnis"}));
    EXPECT_TRUE(fs::is_directory(folder));
    const std::string link = Desktop() + "/OrvVandelTausch.desktop";
    ASSERT_EQ(module.NetShareLink().FileName, link);
    // Path holds kExplorerTarget; the folder itself appears only in the URL line of the file.
    EXPECT_EQ(module.NetShareLink().Path, kExplorerTarget);
    const std::string content = root().ReadFile("home/Desktop/OrvVandelTausch.desktop");
    EXPECT_NE(content.find("Type=Link\n"), std::string::npos);
    EXPECT_NE(content.find("Name=OrvVandelTausch\n"), std::string::npos);
    EXPECT_NE(content.find("Comment=Schüler Tauschverzeichnis\n"), std::string::npos);
    EXPECT_NE(content.find("URL=file://" + Home() + "/Tausch%20%C3%A4\n"), std::string::npos);
    EXPECT_FALSE(Exists(Documents() + "/OrvVandelTausch.desktop"));
    EXPECT_TRUE(module.NetShareLink2().FileName.empty());
}

// A second CreateNetShare deletes the first share before adding, so the log reads AddShare,
// DeleteShare, AddShare, and the link now points at /b.
TEST_F(DataModuleTest, ANewShareReplacesTheOldOneAndAFailedOneLeavesNothing) {
    TglbDataModule module({}, &resources_);
    ASSERT_TRUE(module.CreateNetShare(kExchangeShareName, Home() + "/a"));
    ASSERT_TRUE(module.CreateNetShare(kExchangeShareName, Home() + "/b"));
    ASSERT_EQ(Operations().size(), 3u);
    EXPECT_EQ(Operations()[1], "DeleteShare OrvVandelTausch");
    EXPECT_NE(root().ReadFile("home/Desktop/OrvVandelTausch.desktop").find("/b\n"), std::string::npos);

    // The queued kNetNoNetwork makes the next AddConnection fail. ConnectNetShare returns false
    // after it has already deleted the old share, so no link remains. DeleteShareLinks then makes
    // no net call and leaves NetShareLink empty.
    resources_.addConnection.push_back(plat::kNetNoNetwork);
    EXPECT_FALSE(module.ConnectNetShare("\\\\srv\\x", ""));
    EXPECT_EQ(Operations().end()[-2], "DeleteShare OrvVandelTausch");
    resources_.calls.clear();
    module.DeleteShareLinks();
    EXPECT_TRUE(Operations().empty());
    EXPECT_FALSE(Exists(Desktop() + "/OrvVandelTausch.desktop"));
    EXPECT_TRUE(module.NetShareLink().FileName.empty());
}

// The given name picks the link file. An empty name uses the share name, and a .LNK extension is
// replaced. Folder parts are dropped, and the colon and the control byte become underscores. Each
// connected share gets one link in Documents and one on the desktop, both with an smb URL built
// from the UNC path.
TEST_F(DataModuleTest, ConnectedShareGetsLinksInDocumentsAndOnTheDesktop) {
    struct Case {
        const char* given;
        const char* file;
    };
    const Case cases[] = {
        {"", "OrvVandelTausch.desktop"},
        {"Foo", "Foo.desktop"},
        {"Foo.LNK", "Foo.desktop"},
        {"../../PC/07", "07.desktop"},
        {"PC:07\x01", "PC_07_.desktop"},
    };
    TglbDataModule module({}, &resources_);
    for (const Case& c : cases) {
        ASSERT_TRUE(module.ConnectNetShare("\\\\srv\\Tausch", c.given)) << c.given;
        EXPECT_EQ(Operations().back(), "AddConnection \\\\srv\\Tausch||");
        for (const std::string& folder : {Documents(), Desktop()}) {
            const std::string path = folder + "/" + c.file;
            ASSERT_TRUE(Exists(path)) << path;
            std::string content = root().ReadFile(path.substr(root().path().size() + 1));
            EXPECT_NE(content.find("URL=smb://srv/Tausch\n"), std::string::npos) << content;
        }
        module.DeleteShareLinks();
        EXPECT_FALSE(Exists(Documents() + "/" + c.file));
        EXPECT_FALSE(Exists(Desktop() + "/" + c.file));
        // DeleteShareLinks also cancels the connection, with force.
        EXPECT_EQ(Operations().back(), "CancelConnection \\\\srv\\Tausch|force");
    }
    // After all cases Documents is empty again, so no earlier link is left behind.
    EXPECT_EQ(fs::directory_iterator(Home() + "/Documents"), fs::directory_iterator());
}

// First, AddShare reports a duplicate whose folder matches apart from a trailing slash, so the
// share is reused after one ShareFolder lookup. Second, the existing share points elsewhere, so it
// is deleted and AddShare is repeated. The delete answering name-not-found still lets the sequence
// continue to the second AddShare.
TEST_F(DataModuleTest, ExistingSharesAreReusedOnlyForTheSameFolderAndVanishedOnesCountAsRemoved) {
    TglbDataModule module({}, &resources_);
    const std::string folder = Home() + "/Tausch";
    resources_.addShare = {plat::kNetDuplicateShare};
    resources_.folders[kExchangeShareName] = folder + "/";
    ASSERT_TRUE(module.CreateNetShare(kExchangeShareName, folder));
    EXPECT_EQ(Operations().back(), "ShareFolder OrvVandelTausch");

    resources_.deleteShare = {plat::kNetNetNameNotFound};
    resources_.addShare = {plat::kNetDuplicateShare};
    resources_.folders[kExchangeShareName] = Home() + "/other";
    resources_.calls.clear();
    ASSERT_TRUE(module.CreateNetShare(kExchangeShareName, folder));
    EXPECT_EQ(Operations(), (std::vector<std::string>{
                                "DeleteShare OrvVandelTausch",
                                "AddShare OrvVandelTausch|" + folder + "|Schüler Tauschverzeichnis",
                                "ShareFolder OrvVandelTausch",
                                "DeleteShare OrvVandelTausch",
                                "AddShare OrvVandelTausch|" + folder + "|Schüler Tauschverzeichnis",
                            }));
    EXPECT_TRUE(Exists(Desktop() + "/OrvVandelTausch.desktop"));
}

// Both class links are owner-executable and point at the normalized folder. DeleteClassLinks
// removes only those two paths, leaves Other.desktop and makes no net call.
TEST_F(DataModuleTest, ClassLinksAreWrittenTwiceAndRemovedByPathOnly) {
    TglbDataModule module({}, &resources_);
    root().WriteFile("home/Desktop/Other.desktop", "keep");
    ASSERT_TRUE(module.CreateClassLinks(SchulenDir() + "/Schule//5a"));
    for (const std::string& folder : {Documents(), Desktop()}) {
        const std::string path = folder + "/OrvVandel-Klasse.desktop";
        ASSERT_TRUE(Exists(path));
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
    }
    const std::string content = root().ReadFile("home/Documents/OrvVandel-Klasse.desktop");
    EXPECT_NE(content.find("Comment=Aktuelles Klassenverzeichnis\n"), std::string::npos);
    EXPECT_NE(content.find("URL=file://" + SchulenDir() + "/Schule/5a\n"), std::string::npos);
    module.DeleteClassLinks();
    EXPECT_FALSE(Exists(Documents() + "/OrvVandel-Klasse.desktop"));
    EXPECT_FALSE(Exists(Desktop() + "/OrvVandel-Klasse.desktop"));
    EXPECT_EQ(root().ReadFile("home/Desktop/Other.desktop"), "keep");
    EXPECT_TRUE(Operations().empty());
}

// Without an icon beside the program, the program's own file name is returned.
TEST_F(DataModuleTest, IconComesFromBesideTheProgramWhenPresent) {
    EXPECT_EQ(FindIconFile(kExchangeIconFile), ModuleFileName());
    root().WriteFile("programs/OrvVandelTausch.ico", "icon");
    EXPECT_EQ(FindIconFile(kExchangeIconFile), root().Path("programs/OrvVandelTausch.ico"));
}

// The lookup order is: the setting, if it can be created (trailing slashes dropped); otherwise
// Documents/OrvVandelTausch, for a drive-letter path, a path below a regular file, or no setting;
// and the data folder once Documents is gone.
TEST_F(DataModuleTest, ExchangeFolderFallsBackFromTheSettingToDocumentsToTheDataFolder) {
    TglbDataModule module({}, &resources_);
    struct Case {
        const char* name;
        std::string setting;
        std::string expected;
    };
    const std::string configured = root().Path("shared/Tausch");
    const Case cases[] = {
        {"configured", configured + "//", configured},
        {"drive of another system", "Q:\\Tausch", Documents() + "/OrvVandelTausch"},
        {"not creatable", root().Path("data/Schulen/Schule.xml") + "/x", Documents() + "/OrvVandelTausch"},
        {"none", "", Documents() + "/OrvVandelTausch"},
    };
    // A regular file at Schule.xml makes the "not creatable" setting fail, because no folder can
    // be made below a file.
    root().WriteFile("data/Schulen/Schule.xml", "file, not folder");
    for (const Case& c : cases) {
        XmlWriteString(GetConfigNode(), "NetShareDir", c.setting);
        EXPECT_EQ(module.GetNetShareDir(), c.expected) << c.name;
        struct stat info {};
        ASSERT_EQ(::stat(c.expected.c_str(), &info), 0) << c.name;
        // Every chosen folder ends up with all read, write and execute bits for owner, group and
        // others.
        EXPECT_EQ(info.st_mode & 0777, 0777u) << c.name;
    }
    fs::remove_all(Documents());
    XmlWriteString(GetConfigNode(), "NetShareDir", "");
    EXPECT_EQ(module.GetNetShareDir(), DataDir() + "/OrvVandelTausch");
}

// GetDocumentsVandelDir creates ORV/Vandel2019 under Documents. Once the desktop folder is
// removed, GetDesktopDir returns the data folder.
TEST_F(DataModuleTest, FoldersFallBackToTheDataFolderWhenMissing) {
    TglbDataModule module({}, &resources_);
    EXPECT_EQ(module.GetMyDocumentsDir(), Documents());
    EXPECT_EQ(module.GetDesktopDir(), Desktop());
    EXPECT_EQ(module.GetDocumentsVandelDir(), Documents() + "/ORV/Vandel2019");
    EXPECT_TRUE(fs::is_directory(Documents() + "/ORV/Vandel2019"));
    fs::remove_all(Desktop());
    EXPECT_EQ(module.GetDesktopDir(), DataDir());
}

// While the recording starter exists, starts are recorded in it rather than run. The parameter
// wraps the data folder in double quotes, the call waits, and whileRunning is invoked during that
// wait.
TEST_F(DataModuleTest, ConfigurationEditorIsStartedWithTheQuotedDataFolderAndAwaited) {
    TglbDataModule module({}, &resources_);
    orvtest::RecordingProgramStarter starter;
    glbConfigProgram = root().Path("programs/OrvVandelK");
    root().WriteFile("programs/OrvVandelK", "#!/bin/sh\n");
    bool ranWhileWaiting = false;
    starter.whileRunning = [&] { ranWhileWaiting = true; };
    module.StartConfigProgram();
    ASSERT_EQ(starter.calls.size(), 1u);
    EXPECT_EQ(starter.calls[0].path, glbConfigProgram);
    EXPECT_EQ(starter.calls[0].parameters, "/path=\"" + DataDir() + "\"");
    EXPECT_TRUE(starter.calls[0].wait);
    EXPECT_TRUE(ranWhileWaiting);
    EXPECT_TRUE(boxes().Shown().empty());
}

// No file exists at glbConfigProgram, so nothing is started and a single box names the path.
TEST_F(DataModuleTest, MissingConfigurationEditorShowsTheErrorBox) {
    TglbDataModule module({}, &resources_);
    orvtest::RecordingProgramStarter starter;
    glbConfigProgram = root().Path("programs/OrvVandelK");
    module.StartConfigProgram();
    EXPECT_TRUE(starter.calls.empty());
    const auto shown = boxes().Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Fehler");
    EXPECT_EQ(shown[0].text, "Die Konfiguration:\r\n'" + glbConfigProgram + "'\r\nkonnte nicht gefunden werden.");
    EXPECT_EQ(shown[0].flags, 0x11010u);
}

// An empty path records nothing, and a non-empty one is recorded with the wait flag as passed.
TEST_F(DataModuleTest, RunProgramDoesNothingWithoutAPath) {
    orvtest::RecordingProgramStarter starter;
    RunProgram("", "/x", false);
    RunProgram("/bin/true", "a b", false);
    ASSERT_EQ(starter.calls.size(), 1u);
    EXPECT_FALSE(starter.calls[0].wait);
}

// Each setter writes one child of the settings node, so XmlReadString sees the server directly.
// Both "ja" and "1" make a Use flag true.
TEST_F(DataModuleTest, ProgramSettingsAreSingleKeysOfTheLocalSettings) {
    TglbDataModule module({}, &resources_);
    EXPECT_FALSE(module.GetUseWebWeaver());
    EXPECT_EQ(module.GetWebWeaverServer(), "");
    module.SetWebWeaverServer("ww.example");
    module.SetWebWeaverUser("lehrer");
    module.SetTfKServer("tfk.example");
    XmlWriteString(GetConfigNode(), "UseWebWeaver", "ja");
    XmlWriteString(GetConfigNode(), "UseTfK", "1");
    EXPECT_EQ(XmlReadString(GetConfigNode(), "WebWeaverServer", ""), "ww.example");
    EXPECT_EQ(module.GetWebWeaverUser(), "lehrer");
    EXPECT_EQ(module.GetTfKServer(), "tfk.example");
    EXPECT_TRUE(module.GetUseWebWeaver());
    EXPECT_TRUE(module.GetUseTfK());
    EXPECT_FALSE(module.IsLoginRequired());
}

}  // namespace

namespace {

// The script sleeps, then writes each argument on its own line. The record holds one line, /path=
// followed by the folder without quotes, so the quotes kept the blank-containing path together as
// one argument.
TEST_F(DataModuleTest, RealEditorGetsTheDataFolderAsOneArgumentAndIsAwaited) {
    TglbDataModule module({}, &resources_);
    glbDataDir = root().Path("data with blank");
    glbConfigProgram = root().Path("programs/OrvVandelK");
    const std::string record = root().Path("args.txt");
    // The file appears only after a pause, so it is there only if the start waited.
    root().WriteFile("programs/OrvVandelK",
                     "#!/bin/sh\nsleep 0.2\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record + "'\n");
    // Without the execute bit the script could not be started.
    fs::permissions(glbConfigProgram, fs::perms::owner_all);
    module.StartConfigProgram();
    EXPECT_EQ(root().ReadFile("args.txt"), "/path=" + glbDataDir + "\n");
}

}  // namespace
