// The console's WebWeaver commands against a real WebDAV server (Apache
// httpd with mod_dav, TLS and basic authentication on loopback, started by
// the test), through the real connect dialog, the store's open dialog and
// the folder chooser: connect with the walk up the folder, list, import two
// files of which one overwrites, export three into a folder made in the
// chooser, of which the server refuses one, a wrong password, and a server
// that never answers.
#include "console/webweaver/SchoolPlatform.h"

#include "console/files/SelectDirDialog.h"
#include "console/webweaver/QtStoreChoosers.h"
#include "console/webweaver/WebWeaverConnectDialog.h"
#include "schooldata/KemXml.h"
#include "schooldata/MessageBoxes.h"
#include "tests/console/mainwindow/MainCommandsFakes.h"
#include "tests/console/webweaver/ModalDriver.h"
#include "tests/support/DavServer.h"
#include "tests/support/GuiApplication.h"
#include "tests/support/SilentPort.h"
#include "webstore/CurlStoreClient.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

constexpr const char kPassword[] = "geheim ä 1";

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) : "(missing)";
}

void Write(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// The console's own choosers; a new folder in the folder chooser is named
// "Woche 1".
std::unique_ptr<IStoreChoosers> RealChoosers() {
    return std::make_unique<QtStoreChoosers>(
        OffGuiThreadRunner(),
        [](QWidget*, const std::string&, const std::string&, const std::string&) -> std::optional<std::string> {
            return "Woche 1";
        });
}

// The names of the folders the chooser shows below item.
std::vector<std::string> FolderNames(const QTreeWidgetItem* item) {
    std::vector<std::string> names;
    for (int i = 0; i < item->childCount(); ++i) names.push_back(item->child(i)->text(0).toStdString());
    return names;
}

class WebWeaverStoreTest : public orvtest::MainCommandsFixture {
protected:
    void SetUp() override {
        MainCommandsFixture::SetUp();
        for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
            env().Unset(name);
        const std::string missing = orvtest::DavServer::Missing();
        if (!missing.empty()) GTEST_SKIP() << "not installed:" << missing;
        server_.AddUser("anna", kPassword);
    }

    void TearDown() override {
        platform_.reset();
        MainCommandsFixture::TearDown();
    }

    // Starts the server and opens the class whose store folder is folder.
    void Start(const std::string& folder) {
        std::string error;
        ASSERT_TRUE(server_.Start(error)) << error;
        CurlStoreOptions options;
        options.caFile = server_.CaFile();
        // Ample for a loaded sanitizer run: no call here is about a time-out.
        options.timeouts = {20000, 30000, 30};
        Open(server_.BaseUrl(), folder, options);
    }

    void Open(const std::string& serverUrl, const std::string& folder, CurlStoreOptions options) {
        AddSchool("s", "Gym",
                  {{"5a", {},
                    "            <Config><UseWebWeaver>1</UseWebWeaver><WebWeaver><Server>" + serverUrl +
                        "</Server><User>anna</User><Path>" + folder + "</Path></WebWeaver></Config>\r\n"}});
        StartWith();
        ASSERT_TRUE(glbKemXml->GetSchule("Gym") && glbKemXml->SelectKlasse("5a"));
        platform_ = std::make_unique<TSchoolPlatform>(nullptr, std::make_unique<CurlStoreClient>(options),
                                                      RealChoosers());
    }

    // A file in anna's store, written before the server starts.
    void Put(const std::string& relative, const std::string& content) {
        Write(server_.HtdocsPath("webdav.php/anna/storage/" + relative), content);
    }
    std::string Stored(const std::string& relative) const {
        return Read(server_.HtdocsPath("webdav.php/anna/storage/" + relative));
    }

    // Every PROPFIND (log-ons and listings) with its answer, in order.
    std::vector<std::string> Propfinds() {
        server_.Stop();  // finishes the log
        std::vector<std::string> lines;
        for (const std::string& line : server_.AccessLog()) {
            if (line.find(" PROPFIND ") != std::string::npos) lines.push_back(line);
        }
        return lines;
    }

    std::vector<std::string> Boxes() {
        std::vector<std::string> texts;
        for (const MessageBoxRequest& box : boxes().Shown()) texts.push_back(box.caption + ": " + box.text);
        return texts;
    }

    QApplication& app_ = orvtest::GuiApplication();  // before any widget
    orvtest::DavServer server_;
    std::unique_ptr<TSchoolPlatform> platform_;
};

TEST_F(WebWeaverStoreTest, ConnectsUpTheFolderListsAndImportsTwoFilesOneOverwriting) {
    Put("Kurse/5a/Blatt 1.txt", "neues Blatt");
    Put("Kurse/5a/Lösung #2.txt", std::string(200 * 1024, 'l'));
    Put("Kurse/5a/Abgabe/alt.txt", "a");
    ASSERT_NO_FATAL_FAILURE(Start("Kurse\\5a\\Mathe"));
    const std::string target = glbKemXml->GetAusteilenDir();
    Write(target + "/Blatt 1.txt", "altes Blatt");
    int rebuilt = 0;
    platform_->commands().hooks().rebuildSelectMenu = [&rebuilt] { ++rebuilt; };

    orvtest::AnswerConnect(kPassword);
    orvtest::WhenWindowShows("frmStoreFiles", [](QWidget* dialog) {
        auto* list = dialog->findChild<QListWidget*>("lvFiles");
        std::vector<std::string> shown;
        for (int row = 0; row < list->count(); ++row) shown.push_back(list->item(row)->text().toStdString());
        EXPECT_EQ(shown, (std::vector<std::string>{"Abgabe", "Blatt 1.txt", "Lösung #2.txt"}));
        for (int row = 1; row < list->count(); ++row) list->item(row)->setSelected(true);
        dialog->findChild<QPushButton*>("btnOpen")->click();
    });
    platform_->commands().miWebWeaverImportAusteilenClick();

    EXPECT_EQ(Read(target + "/Blatt 1.txt"), "neues Blatt");
    EXPECT_EQ(Read(target + "/Lösung #2.txt"), std::string(200 * 1024, 'l'));
    EXPECT_EQ(rebuilt, 1);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(platform_->connectDialog().Session(), nullptr);
    // Three tries at the missing level, then its parent.
    const std::string missing = "anna PROPFIND /webdav.php/anna/storage/Kurse/5a/Mathe/ 404";
    const auto propfinds = Propfinds();
    ASSERT_GE(propfinds.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(propfinds.begin(), propfinds.begin() + 4),
              (std::vector<std::string>{missing, missing, missing,
                                        "anna PROPFIND /webdav.php/anna/storage/Kurse/5a/ 207"}));
}

TEST_F(WebWeaverStoreTest, ExportsThreeFilesOfWhichTheServerRefusesOne) {
    std::filesystem::create_directories(server_.HtdocsPath("webdav.php/anna/storage/Kurse/5a/Abgabe"));
    server_.LimitUploads("webdav.php/anna/storage/Kurse/5a/Abgabe", 64 * 1024);
    ASSERT_NO_FATAL_FAILURE(Start("Kurse\\5a"));
    const std::string collected = glbKemXml->GetEinsammelnDir();
    Write(collected + "/a_(Berg,Anna).txt", "Abgabe von Anna");
    Write(collected + "/b_(Ohm,Ben).bin", std::string(200 * 1024, 'b'));  // beyond the quota
    Write(collected + "/c_(Zorn,Cem).txt", "Abgabe von Cem");

    orvtest::AnswerConnect(kPassword);
    // The folder chooser over the store: a new folder below "Abgabe", chosen.
    std::vector<std::string> shown;
    orvtest::WhenWindowShows("frmSelectDir", [&shown](QWidget* window) {
        auto* chooser = dynamic_cast<TfrmSelectDir*>(window);
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->CurrentFolder(), "");
        shown = FolderNames(chooser->findChild<QTreeWidget*>("DirectoryListBox")->topLevelItem(0));
        EXPECT_EQ(chooser->SetFolder("Abgabe"), "Abgabe");
        chooser->btnNewClick();
        EXPECT_EQ(chooser->SetFolder("Abgabe/Woche 1"), "Abgabe/Woche 1");
        chooser->findChild<QPushButton*>("btnOk")->click();
    });
    platform_->commands().miWebWeaverExportEinsammelnClick();

    EXPECT_EQ(shown, std::vector<std::string>{"Abgabe"});
    EXPECT_FALSE(std::filesystem::exists(collected + "/a_(Berg,Anna).txt"));
    EXPECT_TRUE(std::filesystem::exists(collected + "/b_(Ohm,Ben).bin"));
    EXPECT_FALSE(std::filesystem::exists(collected + "/c_(Zorn,Cem).txt"));
    EXPECT_EQ(Stored("Kurse/5a/Abgabe/Woche 1/a_(Berg,Anna).txt"), "Abgabe von Anna");
    EXPECT_EQ(Stored("Kurse/5a/Abgabe/Woche 1/b_(Ohm,Ben).bin"), "(missing)");
    EXPECT_EQ(Stored("Kurse/5a/Abgabe/Woche 1/c_(Zorn,Cem).txt"), "Abgabe von Cem");
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "Fehler: Datei 'b_(Ohm,Ben).bin' konnte nicht exportiert werden.",
                           "Info: 2 von 3 Dateien erfolgreich exportiert.\r\n1 Dateien nicht exportiert."}));
    EXPECT_EQ(platform_->connectDialog().Session(), nullptr);
}

TEST_F(WebWeaverStoreTest, WrongPasswordIsOneAttemptAndTheNoConnectionBox) {
    Put("Kurse/5a/Blatt.txt", "b");
    ASSERT_NO_FATAL_FAILURE(Start("Kurse\\5a\\Mathe"));
    orvtest::AnswerConnect("falsch");
    platform_->commands().miWebWeaverImportAusteilenClick();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Fehler: Die Verbindung konnte nicht hergestellt werden!\r\n"
                                                "Der Server hat den Benutzernamen oder das Kennwort abgelehnt."});
    EXPECT_EQ(Propfinds(), std::vector<std::string>{"anna PROPFIND /webdav.php/anna/storage/Kurse/5a/Mathe/ 401"});
}

// Each attempt waits for the connect's second; the connect's bound of three
// seconds holds them all, the walk up the four levels included: a walk
// that ignored it would make three attempts a level, twelve. The bound runs
// on a clock that moves on by a connect's second with each connection the
// server sees, so that the count of attempts is the bound's, whatever the
// machine's speed.
TEST_F(WebWeaverStoreTest, ServerThatNeverAnswersEndsWithinTheBound) {
    constexpr auto kConnect = std::chrono::milliseconds(1000);
    constexpr auto kBound = std::chrono::seconds(3);
    orvtest::SilentPort port;
    ASSERT_TRUE(port.Listen());
    CurlStoreOptions options;
    options.timeouts = {kConnect.count(), 30000, 30};
    Open("https://127.0.0.1:" + std::to_string(port.port()), "a\\b\\c", options);
    ConnectLimits limits;
    limits.bound = kBound;
    // Read on the connect's own thread only, until the command returns.
    limits.clock = [&port, kConnect] {
        return std::chrono::steady_clock::time_point{} + port.Connections() * kConnect;
    };
    platform_->connectDialog().SetConnectLimits(limits);

    orvtest::AnswerConnect(kPassword);
    platform_->commands().miWebWeaverImportAusteilenClick();
    EXPECT_EQ(port.Connections(), static_cast<int>(kBound / kConnect));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Fehler: Die Verbindung konnte nicht hergestellt werden!\r\n"
                                                "Der Server hat nicht innerhalb der Frist geantwortet."});
}

}  // namespace
