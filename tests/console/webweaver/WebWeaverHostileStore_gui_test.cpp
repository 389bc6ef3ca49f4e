// The console's WebWeaver commands, through the real connect dialog, wait
// windows and store client, against a server that misbehaves on purpose
// (the tests' own, TLS on loopback): why a connect failed, told in the box;
// a silent server within the connect's bound; "Abbrechen" in the wait
// window ending an endless import; an export during which
// the collect renames a new delivery over the file being sent.
#include "console/webweaver/SchoolPlatform.h"

#include "console/webweaver/WebWeaverConnectDialog.h"
#include "schooldata/KemXml.h"
#include "schooldata/MessageBoxes.h"
#include "tests/console/mainwindow/MainCommandsFakes.h"
#include "tests/console/webweaver/ModalDriver.h"
#include "tests/console/webweaver/ScriptedStoreChoosers.h"
#include "tests/support/CancelWatchdog.h"
#include "tests/support/GuiApplication.h"
#include "tests/support/HostileDavServer.h"
#include "tests/support/Screenshots.h"
#include "ui/WaitWindow.h"
#include "webstore/CurlStoreClient.h"
#include "webstore/WebWeaverAddress.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

using orvtest::HostileDavServer;
// The store's time-outs: ample for a loaded sanitizer run, and what a call
// that ignored its bound or its cancel would run into, telling of it in a
// box that a cancel never shows.
constexpr long kLongMs = 30000;
// A time-out that no call here may run into: a call that ignores the one
// under test is cancelled by the watchdog (CancelWatchdog) at kLongMs.
constexpr long kOutlastsTheTestMs = 3600 * 1000;

const std::string kStore = "/webdav.php/anna/storage";
const std::string kAuthorization = "Basic YW5uYTpnZWhlaW0=";  // anna:geheim

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) : "(missing)";
}

void Write(const std::string& path, const std::string& content) { std::ofstream(path, std::ios::binary) << content; }

class WebWeaverHostileStoreTest : public orvtest::MainCommandsFixture {
protected:
    void SetUp() override {
        MainCommandsFixture::SetUp();
        for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
            env().Unset(name);
    }

    void TearDown() override {
        platform_.reset();
        server_.Stop();
        silent_.Stop();
        MainCommandsFixture::TearDown();
    }

    // The store's root is a folder; files the test lists are answered by
    // their handlers; an upload is kept and then listed with its size.
    bool Answer(const HostileDavServer::Request& request, HostileDavServer::Reply& reply) {
        if (request.authorization != kAuthorization) return reply.Send(HostileDavServer::Answer(401, "Unauthorized"));
        if (request.method == "PROPFIND" && request.path == kStore + "/")
            return reply.Send(HostileDavServer::PropfindAnswer(request.path, true, 0));
        const std::string name = PercentDecode(request.path.substr(std::min(request.path.size(), kStore.size() + 1)));
        if (request.method == "PUT") {
            if (whilePut_) whilePut_(name);
            std::lock_guard lock(mutex_);
            stored_[name] = request.body;
            return reply.Send(HostileDavServer::Answer(201, "Created"));
        }
        if (request.method == "PROPFIND") {
            std::lock_guard lock(mutex_);
            if (const auto kept = stored_.find(name); kept != stored_.end())
                return reply.Send(HostileDavServer::PropfindAnswer(request.path, false, kept->second.size()));
        }
        if (request.method == "PROPFIND" && name == "endlos.bin")
            return reply.Send(HostileDavServer::PropfindAnswer(request.path, false, int64_t{1} << 30));
        if (request.method == "GET" && name == "endlos.bin") {
            if (!reply.Send("HTTP/1.1 200 OK\r\nContent-Length: 1073741824\r\n\r\n")) return false;
            while (reply.Pause(200) && reply.Send("e")) {
            }
            return false;
        }
        return reply.Send(HostileDavServer::Answer(404, "Not Found"));
    }

    // Opens the class whose store is on server (its address given as the
    // server text), with the console's commands over a real client.
    void Open(const std::string& serverText, CurlStoreOptions options) {
        AddSchool("s", "Gym",
                  {{"5a", {},
                    "            <Config><UseWebWeaver>1</UseWebWeaver><WebWeaver><Server>" + serverText +
                        "</Server><User>anna</User><Path></Path></WebWeaver></Config>\r\n"}});
        StartWith();
        ASSERT_TRUE(glbKemXml->GetSchule("Gym") && glbKemXml->SelectKlasse("5a"));
        MakePlatform(options);
    }

    void MakePlatform(CurlStoreOptions options) {
        platform_.reset();
        auto choosers = std::make_unique<orvtest::ScriptedStoreChoosers>();
        choosers_ = choosers.get();
        auto client = std::make_unique<CurlStoreClient>(options);
        client_ = client.get();
        platform_ = std::make_unique<TSchoolPlatform>(nullptr, std::move(client), std::move(choosers));
    }

    void Start() { StartAndOpen(server_); }
    // A server that never answers, and the class's store on it.
    void StartSilent() { StartAndOpen(silent_); }

    void StartAndOpen(HostileDavServer& server) {
        std::string error;
        ASSERT_TRUE(server.Start(error)) << error;
        Open(server.BaseUrl(), Options(server));
    }

    static CurlStoreOptions Options(const HostileDavServer& server) {
        CurlStoreOptions options;
        options.caFile = server.CaFile();
        options.timeouts.connectMs = kLongMs;
        options.timeouts.requestMs = kLongMs;
        options.timeouts.stallSeconds = kLongMs / 1000;
        return options;
    }

    std::vector<std::string> Boxes() {
        std::vector<std::string> texts;
        for (const MessageBoxRequest& box : boxes().Shown()) texts.push_back(box.caption + ": " + box.text);
        return texts;
    }

    QApplication& app_ = orvtest::GuiApplication();  // before any widget
    std::function<void(const std::string& name)> whilePut_;  // set before Start
    std::mutex mutex_;  // guards stored_ and what a test's whilePut_ reads
    std::map<std::string, std::string> stored_;
    HostileDavServer server_{[this](const auto& request, auto& reply) { return Answer(request, reply); },
                             "Schule am Hang"};
    HostileDavServer silent_{HostileDavServer::Silent()};
    orvtest::ScriptedStoreChoosers* choosers_ = nullptr;
    CurlStoreClient* client_ = nullptr;  // the platform's
    std::unique_ptr<TSchoolPlatform> platform_;
};

TEST_F(WebWeaverHostileStoreTest, ConnectFailuresKeepTheLineAndSayWhy) {
    struct Case {
        const char* what;
        bool trusted;   // the client knows the server's certificate
        bool plain;     // the server text names http://
        const char* password;
        const char* reason;
        bool connects;  // the server sees a connection
    };
    const Case cases[] = {
        {"401", true, false, "falsch", "Der Server hat den Benutzernamen oder das Kennwort abgelehnt.", true},
        {"untrusted", false, false, "geheim",
         "Dem Zertifikat des Servers wird nicht vertraut: O = Schule am Hang, CN = 127.0.0.1", true},
        {"http", true, true, "geheim",
         "Die Adresse des Servers beginnt nicht mit https://; das Kennwort würde ungeschützt gesendet.", false},
    };
    ASSERT_NO_FATAL_FAILURE(Start());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes().Clear();
        const int connectionsBefore = server_.Connections();
        CurlStoreOptions options = Options(server_);
        if (!c.trusted) options.caFile.clear();
        std::string serverText = server_.BaseUrl();
        if (c.plain) serverText.replace(0, 5, "http");
        glbKemXml->SetWebWeaverServer(serverText);
        MakePlatform(options);
        orvtest::AnswerConnect(c.password);
        platform_->commands().miWebWeaverImportAusteilenClick();
        EXPECT_EQ(Boxes(), std::vector<std::string>{std::string("Fehler: Die Verbindung konnte nicht hergestellt "
                                                                "werden!\r\n") + c.reason});
        EXPECT_EQ(server_.Connections() > connectionsBefore, c.connects);
        EXPECT_TRUE(choosers_->asked.empty());
    }
}

// The connect's bound cuts the request, whose own time-outs outlast the
// test: had it not, the watchdog would have cancelled the request, and a
// cancel tells nothing in a box.
TEST_F(WebWeaverHostileStoreTest, SilentServerIsToldWithinTheConnectsBound) {
    ASSERT_NO_FATAL_FAILURE(StartSilent());
    CurlStoreOptions options = Options(silent_);
    options.timeouts.connectMs = kOutlastsTheTestMs;
    options.timeouts.requestMs = kOutlastsTheTestMs;
    MakePlatform(options);
    ConnectLimits limits;
    limits.bound = std::chrono::seconds(2);
    platform_->connectDialog().SetConnectLimits(limits);
    orvtest::AnswerConnect("geheim");
    CancelWatchdog watchdog(client_->Cancellation(), std::chrono::milliseconds(kLongMs));
    platform_->commands().miWebWeaverImportAusteilenClick();
    EXPECT_FALSE(watchdog.Finish()) << "the connect's bound did not end the request";
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Fehler: Die Verbindung konnte nicht hergestellt werden!\r\n"
                                                "Der Server hat nicht innerhalb der Frist geantwortet."});
}

TEST_F(WebWeaverHostileStoreTest, AbbrechenEndsASilentConnectAndTheDialogStaysWithoutABox) {
    ASSERT_NO_FATAL_FAILURE(StartSilent());
    bool clicked = false;
    bool stillOpen = false;
    orvtest::WhenWindowShows("frmWebWeaverConnect", [&](QWidget* dialog) {
        orvtest::WhenCancelOffered("WebWeaver Connect", [&](QWidget*, QPushButton* cancel) {
            clicked = true;
            cancel->click();
        });
        dialog->findChild<QLineEdit*>("edPwd")->setText("geheim");
        dialog->findChild<QPushButton*>("btnConnect")->click();
        stillOpen = dialog->isVisible();
        dialog->findChild<QPushButton*>("btnCancel")->click();
    });
    platform_->commands().miWebWeaverImportAusteilenClick();
    ASSERT_TRUE(clicked);
    EXPECT_TRUE(stillOpen);
    // The click ended the request, not the connect's bound, which comes
    // before the request's long time-out and would have told of it in a box.
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(choosers_->asked.empty());
}

TEST_F(WebWeaverHostileStoreTest, AbbrechenEndsAnEndlessImport) {
    ASSERT_NO_FATAL_FAILURE(Start());
    choosers_->files = {"endlos.bin"};
    orvtest::AnswerConnect("geheim");
    // The import's wait window, once its "Abbrechen" is offered: it is the
    // window that takes input now, and a click on it ends the download.
    bool clicked = false;
    bool modal = false;
    orvtest::WhenCancelOffered("Datentransfer", [&](QWidget* window, QPushButton* cancel) {
        modal = QApplication::activeModalWidget() == window;
        orvtest::SaveScreenshot(*window, "webweaver_wait_abbrechen");
        clicked = true;
        cancel->click();
    });
    platform_->commands().miWebWeaverImportAusteilenClick();
    ASSERT_TRUE(clicked) << "Abbrechen was never offered";
    EXPECT_TRUE(modal);
    // The click ended the download, not its long stall time, after which the
    // box below would tell of a failed file instead of the cancel.
    const std::string folder = glbKemXml->GetAusteilenDir();
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Fehler: Der Import wurde abgebrochen: 0 von 1 Dateien importiert."});
    EXPECT_EQ(platform_->connectDialog().Session(), nullptr);
}

TEST_F(WebWeaverHostileStoreTest, ExportDeletesOnlyTheFileItSentUnchanged) {
    // While a file is on its way, the collect renames a newer delivery over
    // one, a student's program appends to another, the third stays.
    std::string collected;  // guarded by mutex_: the server's thread reads it
    whilePut_ = [this, &collected](const std::string& name) {
        std::string path;
        {
            std::lock_guard lock(mutex_);
            path = collected + "/" + name;
        }
        if (name == "a_(Berg,Anna).txt") {
            Write(path + ".neu", "zweite Abgabe von Anna");
            std::filesystem::rename(path + ".neu", path);
        }
        if (name == "b_(Ohm,Ben).txt") std::ofstream(path, std::ios::app) << " und mehr";
    };
    ASSERT_NO_FATAL_FAILURE(Start());
    const std::string folder = glbKemXml->GetEinsammelnDir();
    {
        std::lock_guard lock(mutex_);
        collected = folder;
    }
    Write(folder + "/a_(Berg,Anna).txt", "erste Abgabe von Anna");
    Write(folder + "/b_(Ohm,Ben).txt", "Abgabe von Ben");
    Write(folder + "/c_(Zorn,Cem).txt", "Abgabe von Cem");
    choosers_->folder = "";
    orvtest::AnswerConnect("geheim");
    platform_->commands().miWebWeaverExportEinsammelnClick();

    EXPECT_EQ(Read(folder + "/a_(Berg,Anna).txt"), "zweite Abgabe von Anna");
    EXPECT_EQ(Read(folder + "/b_(Ohm,Ben).txt"), "Abgabe von Ben und mehr");
    EXPECT_FALSE(std::filesystem::exists(folder + "/c_(Zorn,Cem).txt"));
    {
        std::lock_guard lock(mutex_);
        // What was sent is the file that was opened.
        EXPECT_EQ(stored_["a_(Berg,Anna).txt"], "erste Abgabe von Anna");
        EXPECT_EQ(stored_["c_(Zorn,Cem).txt"], "Abgabe von Cem");
    }
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "Fehler: Datei 'a_(Berg,Anna).txt' konnte nicht exportiert werden.",
                           "Fehler: Datei 'b_(Ohm,Ben).txt' konnte nicht exportiert werden.",
                           "Info: 1 von 3 Dateien erfolgreich exportiert.\r\n2 Dateien nicht exportiert."}));
}

}  // namespace
