// The WebWeaver and TIME for kids commands over a class's folders and the
// in-memory store, offscreen (their wait windows are real): what is copied
// and deleted, which boxes show, and that every store command disconnects.
#include "console/webweaver/WebWeaverCommands.h"

#include "platform/PartialFile.h"
#include "schooldata/KemXml.h"
#include "schooldata/MessageBoxes.h"
#include "tests/console/mainwindow/MainCommandsFakes.h"
#include "tests/console/webweaver/ScriptedStoreChoosers.h"
#include "tests/support/FakeStore.h"
#include "tests/support/GuiApplication.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/FakeOpener.h"
#include "webstore/WebWeaverAddress.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

// LeakSanitizer calls this hook for its suppression list; leaks inside libfontconfig, which the
// offscreen widgets load, are ignored so they do not fail the run at exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

// The store address of anna's root on the platform, with an empty path; SetUp adds the class's
// folders below it.
const std::string kRoot = WebWeaverStoreAddress("ww.schule.de", "anna", "");

// Connects to the in-memory store at the class's folder, as the connect
// dialog would after the teacher gave the password.
class FakeConnector : public IStoreConnector {
public:
    // boxCount tells how many boxes have shown so far.
    FakeConnector(orvtest::FakeStore& store, std::function<size_t()> boxCount)
        : store_(store), boxCount_(std::move(boxCount)) {}

    // The attempt is logged before connects is checked, so a refused connection still shows in the
    // log. The address comes from the selected class's WebWeaver server, user and path, and the
    // password matches the account added in SetUp.
    bool ConnectClassStore() override {
        log.push_back("connect");
        if (!connects) return false;
        const std::string address = WebWeaverStoreAddress(glbKemXml->GetWebWeaverServer(),
                                                          glbKemXml->GetWebWeaverUser(), glbKemXml->GetWebWeaverPath());
        return store_.Open(address, "anna", "geheim", session_).Ok();
    }
    IStoreSession* Session() const override { return session_.get(); }
    // Logging the box count at disconnect lets a test tell whether an error or summary box came
    // before or after the session closed.
    void Disconnect() override {
        log.push_back("disconnect after " + std::to_string(boxCount_()) + " boxes");
        session_.reset();
    }
    // Only logged, so no opener runs for the platform page in these tests.
    void OpenWebWeaverPage() override { log.push_back("page"); }

    // Set to false to make ConnectClassStore fail without touching the store.
    bool connects = true;
    std::vector<std::string> log;

private:
    orvtest::FakeStore& store_;
    std::function<size_t()> boxCount_;
    std::unique_ptr<IStoreSession> session_;
};

// Returns "(missing)" rather than empty text so a test can tell an absent file from an empty one.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) : "(missing)";
}

// Binary mode keeps the bytes exactly as Read will compare them.
void Write(const std::string& path, const std::string& content) { std::ofstream(path, std::ios::binary) << content; }

class WebWeaverCommandsTest : public orvtest::MainCommandsFixture {
protected:
    // The class 5a config enables WebWeaver with the path Kurse\5a and a filter server with spaces
    // and capitals. The store gets the matching account and the folders Kurse, Kurse/5a and
    // Kurse/5a/Abgabe, so a connect lands on the class's folder.
    void SetUp() override {
        MainCommandsFixture::SetUp();
        AddSchool("s", "Gym",
                  {{"5a", {},
                    "            <Config><UseWebWeaver>1</UseWebWeaver><WebWeaver><Server>WW.Schule.de</Server>"
                    "<User>anna</User><Path>Kurse\\5a</Path></WebWeaver><TfK><Server> Filter.Schule.DE </Server>"
                    "</TfK></Config>\r\n"}});
        StartWith();
        // The commands read the class's folders and config from glbKemXml, so school and class
        // must be selected first.
        ASSERT_TRUE(glbKemXml->GetSchule("Gym") && glbKemXml->SelectKlasse("5a"));
        store_.AddAccount(kRoot, "anna", "geheim");
        store_.AddFolder(kRoot + "/Kurse");
        store_.AddFolder(kRoot + "/Kurse/5a");
        store_.AddFolder(kRoot + "/Kurse/5a/Abgabe");
        // Routing the menu-rebuild hook into the connector's log puts it in order between connect
        // and disconnect.
        commands_.hooks().rebuildSelectMenu = [this] { connector_.log.push_back("select menu"); };
    }

    // Flattens each box to caption, "!" when it carries the error icon, and text, so a whole
    // sequence of boxes compares as one vector.
    std::vector<std::string> Boxes() {
        std::vector<std::string> texts;
        for (const MessageBoxRequest& box : boxes().Shown())
            texts.push_back(box.caption + (box.flags & kMbIconError ? "!" : "") + ": " + box.text);
        return texts;
    }

    // Members are built in declaration order and widgets need a QApplication, so this one comes
    // first.
    QApplication& app_ = orvtest::GuiApplication();  // before any widget
    orvtest::FakeStore store_;
    orvtest::ScriptedStoreChoosers choosers_;
    // The lambda reads the recorder when called, so the count is the one at the moment of
    // disconnect.
    FakeConnector connector_{store_, [this] { return boxes().Shown().size(); }};
    // Declared after the connector and choosers it is given, so both exist when it is built.
    TWebWeaverCommands commands_{connector_, choosers_, nullptr, StoreCallRunner(store_.Cancellation())};
};

// Blatt.txt already holds "alt" locally and is overwritten. Abgabe/Info.pdf lands flat in the
// distribute folder as Info.pdf. fehlt.txt is not in the store, which yields one error box while
// the other two still copy.
TEST_F(WebWeaverCommandsTest, ImportIntoTheDistributeFolderCopiesOverwritesAndRebuildsTheMenu) {
    store_.AddFile(kRoot + "/Kurse/5a/Blatt.txt", "neu");
    store_.AddFile(kRoot + "/Kurse/5a/Abgabe/Info.pdf", "pdf");
    const std::string folder = glbKemXml->GetAusteilenDir();
    Write(folder + "/Blatt.txt", "alt");
    choosers_.files = {"Blatt.txt", "Abgabe/Info.pdf", "fehlt.txt"};
    commands_.miWebWeaverImportAusteilenClick();
    EXPECT_EQ(Read(folder + "/Blatt.txt"), "neu");
    EXPECT_EQ(Read(folder + "/Info.pdf"), "pdf");
    // The files chooser is asked once, with its title, starting at the class's folder.
    EXPECT_EQ(choosers_.asked, std::vector<std::string>{"files Dateien austeilen @" + kRoot + "/Kurse/5a"});
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Fehler!: Datei 'fehlt.txt' konnte nicht importiert werden."});
    // The menu is rebuilt before the disconnect, and the one error box already came before it.
    EXPECT_EQ(connector_.log, (std::vector<std::string>{"connect", "select menu", "disconnect after 1 boxes"}));
}

// The stored name holds parentheses and a comma and is kept in the store's encoding through
// EncodeStorePath; it arrives locally under its plain name. No "select menu" entry appears, since
// only the distribute import rebuilds the menu.
TEST_F(WebWeaverCommandsTest, ImportIntoTheReturnFolderLeavesTheMenu) {
    store_.AddFile(kRoot + "/" + EncodeStorePath("Kurse/5a/Korrektur_(Berg,Anna).txt"), "korrigiert");
    choosers_.files = {"Korrektur_(Berg,Anna).txt"};
    commands_.miWebWeaverImportZurueckgebenClick();
    EXPECT_EQ(Read(glbKemXml->GetZurueckgebenDir() + "/Korrektur_(Berg,Anna).txt"), "korrigiert");
    EXPECT_EQ(connector_.log, (std::vector<std::string>{"connect", "disconnect after 0 boxes"}));
}

// A failed connect still disconnects without asking the chooser, a cancelled chooser copies
// nothing, and neither case shows a box.
TEST_F(WebWeaverCommandsTest, ImportWithoutConnectionOrChoiceCopiesNothingAndDisconnects) {
    connector_.connects = false;
    commands_.miWebWeaverImportAusteilenClick();
    EXPECT_TRUE(choosers_.asked.empty());
    connector_.connects = true;
    commands_.miWebWeaverImportAusteilenClick();  // the chooser is cancelled
    EXPECT_EQ(choosers_.asked.size(), 1u);
    EXPECT_EQ(connector_.log, (std::vector<std::string>{"connect", "disconnect after 0 boxes", "connect",
                                                        "disconnect after 0 boxes"}));
    EXPECT_TRUE(Boxes().empty());
}

// The store refuses b with StoreError::Other, so b stays in the collect folder while a and c are
// uploaded and removed locally. The summary counts 2 of 3 and carries the error icon because one
// failed.
TEST_F(WebWeaverCommandsTest, ExportSendsTheCollectedFilesAndKeepsTheRefusedOne) {
    const std::string folder = glbKemXml->GetEinsammelnDir();
    for (const char* name : {"a_(Berg,Anna).txt", "b_(Ohm,Ben).txt", "c_(Zorn,Cem).txt"}) Write(folder + "/" + name, name);
    store_.RefuseUpload("b_(Ohm,Ben).txt", StoreError::Other);
    choosers_.folder = "Abgabe";
    commands_.miWebWeaverExportEinsammelnClick();
    // The double space is the folder chooser's empty title.
    EXPECT_EQ(choosers_.asked, std::vector<std::string>{"folder  @" + kRoot + "/Kurse/5a"});
    EXPECT_FALSE(std::filesystem::exists(folder + "/a_(Berg,Anna).txt"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/b_(Ohm,Ben).txt"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/c_(Zorn,Cem).txt"));
    // The uploaded name shows the store's percent escapes for the parentheses and the comma.
    EXPECT_EQ(store_.FileContent(kRoot + "/Kurse/5a/Abgabe/c_%28Zorn%2CCem%29.txt"), "c_(Zorn,Cem).txt");
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "Fehler!: Datei 'b_(Ohm,Ben).txt' konnte nicht exportiert werden.",
                           "Info!: 2 von 3 Dateien erfolgreich exportiert.\r\n1 Dateien nicht exportiert."}));
    EXPECT_EQ(connector_.log, (std::vector<std::string>{"connect", "disconnect after 1 boxes"}));
}

// An empty folder choice uploads straight into the class's folder, and a full success shows the
// summary without the error icon.
TEST_F(WebWeaverCommandsTest, ExportOfAllSaysSoWithoutTheErrorIcon) {
    Write(glbKemXml->GetEinsammelnDir() + "/a.txt", "a");
    choosers_.folder = "";
    commands_.miWebWeaverExportEinsammelnClick();
    EXPECT_TRUE(store_.HasFile(kRoot + "/Kurse/5a/a.txt"));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Info: 1 von 1 Dateien erfolgreich exportiert."});
}

// PartialFile leaves an incomplete file in the collect folder. The export skips it, neither
// uploading nor deleting it, and counts only a.txt.
TEST_F(WebWeaverCommandsTest, ExportLeavesAFileStillBeingCollectedAlone) {
    const std::string folder = glbKemXml->GetEinsammelnDir();
    Write(folder + "/a.txt", "a");
    plat::PartialFile arriving;
    ASSERT_TRUE(arriving.Create(folder));
    ASSERT_TRUE(arriving.WriteAt("half", 4, 0));
    choosers_.folder = "";
    commands_.miWebWeaverExportEinsammelnClick();
    EXPECT_TRUE(store_.HasFile(kRoot + "/Kurse/5a/a.txt"));
    EXPECT_TRUE(std::filesystem::exists(arriving.Path()));
    EXPECT_FALSE(store_.HasFile(kRoot + "/Kurse/5a/" + std::filesystem::path(arriving.Path()).filename().string()));
    // Once complete, the file takes its name and is the next export's.
    EXPECT_TRUE(arriving.Commit(folder + "/b.txt"));
    EXPECT_EQ(Read(folder + "/b.txt"), "half");
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Info: 1 von 1 Dateien erfolgreich exportiert."});
}

// A folder holding only an incomplete file counts as having nothing to export: one info box with
// the error icon, and no connect at all.
TEST_F(WebWeaverCommandsTest, ExportOfOnlyAFileStillBeingCollectedFindsNothingToExport) {
    plat::PartialFile arriving;
    ASSERT_TRUE(arriving.Create(glbKemXml->GetEinsammelnDir()));
    commands_.miWebWeaverExportEinsammelnClick();
    EXPECT_TRUE(std::filesystem::exists(arriving.Path()));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Info!: Keine Dateien zum exportieren vorhanden."});
    EXPECT_TRUE(connector_.log.empty());
}

// An empty collect folder is an error box before any connect.
TEST_F(WebWeaverCommandsTest, ExportStopsBeforeTheStoreWhenNothingWasCollected) {
    commands_.miWebWeaverExportEinsammelnClick();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Fehler!: Es wurden noch keine Dateien eingesammelt."});
    EXPECT_TRUE(connector_.log.empty());
}

// The first call connects but its chooser gives no folder; the second fails to connect. Both leave
// the file and show the same info box, and the log counts 0 and 1 boxes, so each box follows its
// disconnect.
TEST_F(WebWeaverCommandsTest, ExportCancelledKeepsTheFilesAndSaysSo) {
    const std::string file = glbKemXml->GetEinsammelnDir() + "/a.txt";
    Write(file, "a");
    commands_.miWebWeaverExportEinsammelnClick();  // no folder chosen
    connector_.connects = false;
    commands_.miWebWeaverExportEinsammelnClick();  // not connected
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Info!: Export abgebrochen.", "Info!: Export abgebrochen."}));
    EXPECT_EQ(connector_.log, (std::vector<std::string>{"connect", "disconnect after 0 boxes", "connect",
                                                        "disconnect after 1 boxes"}));
}

// The platform page goes through the connector and is only logged. The filter page runs the opener
// with the class's filter server trimmed and lower-cased, and processEvents keeps the event loop
// turning while it is awaited.
TEST_F(WebWeaverCommandsTest, PagesOpenTheClassesServers) {
    orvtest::FakeOpener opener;
    commands_.ZumServergehen1Click();
    EXPECT_EQ(connector_.log, std::vector<std::string>{"page"});
    commands_.miTfKSchulfilterPlusClick();
    EXPECT_EQ(opener.WaitForCalls(1, [] { QCoreApplication::processEvents(); }),
              std::vector<std::vector<std::string>>{{"http://filter.schule.de"}});
}

// The opener exits with status 4, and the box appears only once the event loop has seen its end.
TEST_F(WebWeaverCommandsTest, AFailingOpenerIsToldWithTheAddress) {
    orvtest::FakeOpener opener(4);
    commands_.miTfKSchulfilterPlusClick();
    // The opener's end is watched from the event loop.
    EXPECT_TRUE(orvtest::WaitUntil([this] {
        QCoreApplication::processEvents();
        return !boxes().Shown().empty();
    }));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Fehler!: Die Seite konnte nicht geöffnet werden:\r\n"
                                                "http://filter.schule.de\r\nxdg-open meldet den Fehler 4."});
}

}  // namespace
