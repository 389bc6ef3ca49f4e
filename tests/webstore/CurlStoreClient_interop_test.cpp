// The store client against a real WebDAV server: Apache httpd with mod_dav,
// TLS and basic authentication, started on loopback by the test.
#include "webstore/CurlStoreClient.h"

#include "tests/support/CancelWatchdog.h"
#include "tests/support/DavServer.h"
#include "tests/support/SilentPort.h"
#include "tests/support/TempDir.h"
#include "webstore/WebWeaverAddress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

constexpr const char kPassword[] = "geheim 1 ä";

class CurlStoreClientTest : public testing::Test {
protected:
    void SetUp() override {
        // A proxy of the machine must not stand between us and loopback.
        for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"}) {
            unsetenv(name);
        }
        const std::string missing = orvtest::DavServer::Missing();
        if (!missing.empty()) GTEST_SKIP() << "not installed:" << missing;
        server_.AddUser("anna", kPassword);
        server_.AddUser("ben", "anderes");
    }

    bool StartServer() {
        std::string error;
        const bool started = server_.Start(error);
        if (!started) ADD_FAILURE() << error;
        return started;
    }

    CurlStoreOptions Options() const {
        CurlStoreOptions options;
        options.caFile = server_.CaFile();
        // Ample for a loaded sanitizer run: no call here is about a time-out.
        options.timeouts = {20000, 30000, 30};
        return options;
    }

    std::string Address(const std::string& folder = "") const {
        return WebWeaverStoreAddress(server_.BaseUrl(), "anna", folder);
    }

    StoreResult Open(std::unique_ptr<IStoreSession>& session, const std::string& folder = "",
                     const std::string& password = kPassword) {
        CurlStoreClient client(Options());
        return client.Open(Address(folder), "anna", password, session);
    }

    // A file in anna's store, written before the server starts.
    void Put(const std::string& relative, const std::string& content) {
        local_.WriteFile("seed", content);
        const std::string target = server_.HtdocsPath("webdav.php/anna/storage/" + relative);
        std::filesystem::create_directories(std::filesystem::path(target).parent_path());
        std::filesystem::copy_file(local_.Path("seed"), target);
    }

    std::string Stored(const std::string& relative) const {
        std::ifstream in(server_.HtdocsPath("webdav.php/anna/storage/" + relative), std::ios::binary);
        if (!in) return "(missing)";
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    orvtest::DavServer server_;
    orvtest::TempDir local_;
};

std::vector<std::string> Names(const std::vector<StoreEntry>& entries) {
    std::vector<std::string> names;
    for (const StoreEntry& entry : entries) {
        names.push_back(entry.name + (entry.kind == StoreEntryKind::Folder ? "/" : ':' + std::to_string(entry.size)));
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(CurlStoreClientTest, ConnectsListsAndMakesFoldersAndDownloadsTwoFiles) {
    const std::string big(300 * 1024, 'x');
    Put("Austeilen/Blatt 1.txt", "erstes Blatt");
    Put("Austeilen/Lösung #2.txt", big);
    Put("Austeilen/Unterordner/tief.txt", "t");
    std::filesystem::create_directories(server_.HtdocsPath("webdav.php/anna/storage/Abgabe"));
    ASSERT_TRUE(StartServer());

    std::unique_ptr<IStoreSession> session;
    ASSERT_TRUE(Open(session).Ok());
    EXPECT_EQ(session->Address(), Address());
    std::vector<StoreEntry> entries;
    ASSERT_TRUE(session->List("", entries).Ok());
    EXPECT_EQ(Names(entries), (std::vector<std::string>{"Abgabe/", "Austeilen/"}));
    ASSERT_TRUE(session->List("Austeilen", entries).Ok());
    EXPECT_EQ(Names(entries), (std::vector<std::string>{"Blatt 1.txt:12", "Lösung #2.txt:307200", "Unterordner/"}));
    EXPECT_TRUE(session->FolderExists("Austeilen\\Unterordner").Ok());
    EXPECT_EQ(session->FolderExists("Fehlt").error, StoreError::NotFound);
    EXPECT_EQ(session->FolderExists("Austeilen/Blatt 1.txt").error, StoreError::NotFound);
    EXPECT_EQ(session->List("Fehlt", entries).error, StoreError::NotFound);

    EXPECT_TRUE(session->MakeFolder("Abgabe\\Woche 1 ä").Ok());
    EXPECT_TRUE(session->FolderExists("Abgabe/Woche 1 ä").Ok());
    EXPECT_EQ(session->MakeFolder("Abgabe/Woche 1 ä").error, StoreError::Other);
    EXPECT_EQ(session->MakeFolder("Fehlt/Neu").error, StoreError::NotFound);
    EXPECT_EQ(session->MakeFolder("").error, StoreError::Other);

    local_.WriteFile("import/Blatt 1.txt", "altes Blatt, wird überschrieben");
    EXPECT_TRUE(session->Download("Austeilen/Blatt 1.txt", local_.Path("import/Blatt 1.txt")).Ok());
    EXPECT_TRUE(session->Download("Austeilen/Lösung #2.txt", local_.Path("import/Lösung #2.txt")).Ok());
    EXPECT_EQ(local_.ReadFile("import/Blatt 1.txt"), "erstes Blatt");
    EXPECT_EQ(local_.ReadFile("import/Lösung #2.txt"), big);

    local_.WriteFile("import/keep.txt", "bleibt");
    EXPECT_EQ(session->Download("Austeilen/fehlt.txt", local_.Path("import/keep.txt")).error, StoreError::NotFound);
    EXPECT_EQ(local_.ReadFile("import/keep.txt"), "bleibt");
}

TEST_F(CurlStoreClientTest, SessionOnAFolderWalksOnlyItsOwnLevels) {
    Put("Kurse/Mathe/Blatt.txt", "m");
    ASSERT_TRUE(StartServer());
    std::unique_ptr<IStoreSession> session;
    EXPECT_TRUE(Open(session, "Kurse\\Mathe").Ok());
    ASSERT_NE(session, nullptr);
    std::vector<StoreEntry> entries;
    ASSERT_TRUE(session->List("", entries).Ok());
    EXPECT_EQ(Names(entries), (std::vector<std::string>{"Blatt.txt:1"}));
    EXPECT_EQ(Open(session, "Kurse\\Mathe\\Fehlt").error, StoreError::NotFound);
    EXPECT_EQ(session, nullptr);
    EXPECT_EQ(Open(session, "Kurse/Mathe/Blatt.txt").error, StoreError::NotFound);
}

TEST_F(CurlStoreClientTest, UploadsThreeFilesOfWhichTheServerRefusesOne) {
    std::filesystem::create_directories(server_.HtdocsPath("webdav.php/anna/storage/Abgabe"));
    server_.LimitUploads("webdav.php/anna/storage/Abgabe", 64 * 1024);
    ASSERT_TRUE(StartServer());
    local_.WriteFile("a.txt", "Abgabe von Anna");
    local_.WriteFile("b.bin", std::string(200 * 1024, 'b'));  // beyond the folder's quota
    local_.WriteFile("Max Müller c.txt", std::string(1000, 'c'));

    std::unique_ptr<IStoreSession> session;
    ASSERT_TRUE(Open(session).Ok());
    EXPECT_TRUE(session->Upload(local_.Path("a.txt"), "Abgabe/a.txt").Ok());
    const StoreResult refused = session->Upload(local_.Path("b.bin"), "Abgabe/b.bin");
    EXPECT_EQ(refused.error, StoreError::Other);
    EXPECT_EQ(refused.detail, "HTTP 413");
    EXPECT_TRUE(session->Upload(local_.Path("Max Müller c.txt"), "Abgabe\\Max Müller c.txt").Ok());

    EXPECT_EQ(Stored("Abgabe/a.txt"), "Abgabe von Anna");
    EXPECT_EQ(Stored("Abgabe/b.bin"), "(missing)");
    EXPECT_EQ(Stored("Abgabe/Max Müller c.txt"), std::string(1000, 'c'));
    std::vector<StoreEntry> entries;
    ASSERT_TRUE(session->List("Abgabe", entries).Ok());
    EXPECT_EQ(Names(entries), (std::vector<std::string>{"Max Müller c.txt:1000", "a.txt:15"}));

    // Overwriting keeps one file with the new content.
    local_.WriteFile("a.txt", "zweite Fassung");
    EXPECT_TRUE(session->Upload(local_.Path("a.txt"), "Abgabe/a.txt").Ok());
    EXPECT_EQ(Stored("Abgabe/a.txt"), "zweite Fassung");

    EXPECT_EQ(session->Upload(local_.Path("a.txt"), "Fehlt/a.txt").error, StoreError::NotFound);
    EXPECT_EQ(session->Upload(local_.Path("nicht da"), "Abgabe/x.txt").error, StoreError::Other);

    EXPECT_TRUE(session->Delete("Abgabe/a.txt").Ok());
    EXPECT_EQ(Stored("Abgabe/a.txt"), "(missing)");
    EXPECT_EQ(session->Delete("Abgabe/a.txt").error, StoreError::NotFound);
    EXPECT_EQ(session->Delete("").error, StoreError::Other);
}

TEST_F(CurlStoreClientTest, WrongPasswordIsOneRefusedAttempt) {
    ASSERT_TRUE(StartServer());
    std::unique_ptr<IStoreSession> session;
    const StoreResult result = Open(session, "", "falsch");
    EXPECT_EQ(result.error, StoreError::RefusedPassword);
    EXPECT_EQ(result.detail, "HTTP 401");
    EXPECT_EQ(session, nullptr);
    // Another user's password does not open anna's store either.
    EXPECT_EQ(Open(session, "", "anderes").error, StoreError::RefusedPassword);
    // The server logs a request after answering it; stopping it finishes the log.
    server_.Stop();
    const std::string attempt = "anna PROPFIND /webdav.php/anna/storage/ 401";
    EXPECT_EQ(server_.AccessLog(), (std::vector<std::string>{attempt, attempt}));
}

TEST_F(CurlStoreClientTest, CertificateIsVerified) {
    ASSERT_TRUE(StartServer());
    // Without the test's CA file the system's store is used, which does not
    // know the throwaway certificate.
    CurlStoreClient client;
    std::unique_ptr<IStoreSession> session;
    const StoreResult result = client.Open(Address(), "anna", kPassword, session);
    EXPECT_EQ(result.error, StoreError::Untrusted);
    // The certificate's subject, read without a request, for the teacher.
    EXPECT_EQ(result.certificate, "CN = 127.0.0.1");
    EXPECT_EQ(session, nullptr);
    server_.Stop();  // finishes the log
    EXPECT_TRUE(server_.AccessLog().empty());
}

// No server: a port nobody listens on, and one that accepts but never answers.
// The request's own time-out outlasts the test: a client that kept trying a
// refused port, or ignored the connect's bound, would run until the watchdog
// cancelled it, thirty times the connect's second, and end Cancelled.
TEST(CurlStoreClientUnreachable, EndsWithinTheBound) {
    constexpr long kOutlastsTheTestMs = 3600 * 1000;
    constexpr auto kWatchdog = std::chrono::seconds(30);
    orvtest::SilentPort port;
    ASSERT_NE(port.port(), 0);

    CurlStoreOptions options;
    options.timeouts = {1000, kOutlastsTheTestMs, 30};
    CurlStoreClient client(options);
    const std::string closed = WebWeaverStoreAddress("https://127.0.0.1:" + std::to_string(port.port()), "anna", "");
    std::unique_ptr<IStoreSession> session;
    {
        CancelWatchdog watchdog(client.Cancellation(), kWatchdog);
        // Refused, not timed out: the connect did not wait for its bound.
        EXPECT_EQ(client.Open(closed, "anna", kPassword, session).error, StoreError::Unreachable);
    }

    ASSERT_TRUE(port.Listen());
    CancelWatchdog watchdog(client.Cancellation(), kWatchdog);
    const StoreResult silent = client.Open(closed, "anna", kPassword, session);
    // The connect's second, the one time-out that the test lives to see.
    EXPECT_EQ(silent.error, StoreError::TimedOut) << silent.detail;
}

}  // namespace
