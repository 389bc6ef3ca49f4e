// The store client against a server that misbehaves on purpose (the tests'
// own, TLS on loopback): downloads that do not end, lengths that lie, a
// trickle, a refused password, silence, an untrusted certificate, a plain
// http address and the teacher's cancel. Every one ends, within its
// deadline, and leaves nothing of a download behind.
//
// What ended a call shows in its error and in what the server still held
// when the client went, not in a time measured against the machine's speed:
// the time-outs that a test is not about are far longer than any call here
// takes on a loaded machine, so a call that ran into one of them failed.
#include "webstore/CurlStoreClient.h"

#include "tests/support/CancelWatchdog.h"
#include "tests/support/HostileDavServer.h"
#include "tests/support/TempDir.h"
#include "webstore/WebWeaverAddress.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using orvtest::HostileDavServer;

const std::string kStore = "/webdav.php/anna/storage";
// "anna:geheim" in Base64, as the client must send it.
const std::string kAuthorization = "Basic YW5uYTpnZWhlaW0=";

// What the server does for one file: the size it lists, and its answer to GET.
struct ServedFile {
    int64_t listed = 0;
    std::function<bool(HostileDavServer::Reply&)> get;
};

// Sends chunks of 64 KiB until the client goes.
bool Endless(HostileDavServer::Reply& reply) {
    if (!reply.Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")) return false;
    const std::string chunk = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
    while (reply.Send(chunk)) {
    }
    return false;
}

// The time-outs of the calls that are not about one: ample for a loaded
// sanitizer run, and what a call that ignored its own bound would run into.
constexpr long kLongMs = 30000;
// A time-out that no call here may run into: a call that ignores the one
// under test is cancelled by the watchdog (CancelWatchdog) at kLongMs.
constexpr long kOutlastsTheTestMs = 3600 * 1000;

// The bytes of a trickle, one every half second: forty seconds of them,
// far beyond every deadline the trickles are given.
constexpr int kTrickleBytes = 80;

// A trickle's answer; whole says whether the server got out every byte
// before the client went.
struct TrickleAnswer {
    std::atomic<bool> whole{false};
};

// One byte every half second, of a length that is told honestly.
bool Trickle(HostileDavServer::Reply& reply, TrickleAnswer& answer) {
    if (!reply.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kTrickleBytes) + "\r\n\r\n")) return false;
    for (int i = 0; i < kTrickleBytes; ++i) {
        if (!reply.Pause(500) || !reply.Send("t")) return false;
    }
    answer.whole = true;
    return true;
}

// One byte every half second, of a length not told.
bool UntoldTrickle(HostileDavServer::Reply& reply, TrickleAnswer& answer) {
    if (!reply.Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")) return false;
    for (int i = 0; i < kTrickleBytes; ++i) {
        if (!reply.Pause(500) || !reply.Send("1\r\nt\r\n")) return false;
    }
    answer.whole = reply.Send("0\r\n\r\n");
    return answer.whole;
}

class HostileStoreTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"}) unsetenv(name);
    }

    // The store's root is a folder; each file is listed and served as given.
    bool Answer(const HostileDavServer::Request& request, HostileDavServer::Reply& reply) {
        if (request.authorization != kAuthorization) return reply.Send(HostileDavServer::Answer(401, "Unauthorized"));
        const auto file = files_.find(request.path.substr(std::min(request.path.size(), kStore.size() + 1)));
        if (request.method == "PROPFIND" && request.path == kStore + "/")
            return reply.Send(HostileDavServer::PropfindAnswer(request.path, true, 0));
        if (!request.path.starts_with(kStore + "/") || file == files_.end())
            return reply.Send(HostileDavServer::Answer(404, "Not Found"));
        if (request.method == "PROPFIND")
            return reply.Send(HostileDavServer::PropfindAnswer(request.path, false, file->second.listed));
        if (request.method == "GET") return file->second.get(reply);
        return reply.Send(HostileDavServer::Answer(405, "Method Not Allowed"));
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
        options.timeouts.connectMs = kLongMs;
        options.timeouts.requestMs = kLongMs;
        options.timeouts.stallSeconds = kLongMs / 1000;
        return options;
    }

    std::string Address() const { return WebWeaverStoreAddress(server_.BaseUrl(), "anna", ""); }

    std::unique_ptr<IStoreSession> Open(CurlStoreClient& client) {
        std::unique_ptr<IStoreSession> session;
        const StoreResult result = client.Open(Address(), "anna", "geheim", session);
        EXPECT_TRUE(result.Ok()) << StoreErrorText(result.error) << ": " << result.detail;
        return session;
    }

    // The names in the import folder: a download that failed leaves none
    // but the file that was there before.
    std::vector<std::string> Left() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(local_.Path("import")))
            names.push_back(entry.path().filename().string());
        return names;
    }

    std::map<std::string, ServedFile> files_;  // set before the server starts
    HostileDavServer server_{[this](const auto& request, auto& reply) { return Answer(request, reply); },
                             "Schule am Hang"};
    orvtest::TempDir local_;
};

TEST_F(HostileStoreTest, DownloadsBeyondTheirBoundStopAndLeaveNothing) {
    struct Case {
        const char* name;
        int64_t listed;
        std::function<bool(HostileDavServer::Reply&)> get;
        StoreError error;
        bool fetched;  // a GET was sent
    };
    const Case cases[] = {
        {"endless.txt", 10, Endless, StoreError::TooLarge, true},
        // 64 MiB announced for a file listed with 10 bytes: refused at the header.
        {"lying.txt", 10,
         [](HostileDavServer::Reply& reply) {
             return reply.Send("HTTP/1.1 200 OK\r\nContent-Length: 67108864\r\n\r\n") &&
                    reply.Send(std::string(1 << 20, 'l'));
         },
         StoreError::TooLarge, true},
        // Listed beyond the maximum: not even asked for.
        {"huge.iso", int64_t{3} << 20, Endless, StoreError::TooLarge, false},
        // Half of an honest length, then the connection ends.
        {"short.txt", 100,
         [](HostileDavServer::Reply& reply) {
             reply.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + std::string(50, 's'));
             return false;
         },
         StoreError::Transient, true},
    };
    for (const Case& c : cases) files_[c.name] = {c.listed, c.get};
    ASSERT_TRUE(StartServer());
    CurlStoreOptions options = Options();
    options.download.maxBytes = int64_t{2} << 20;
    CurlStoreClient client(options);
    const auto session = Open(client);
    ASSERT_NE(session, nullptr);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        local_.WriteFile(std::string("import/") + c.name, "alt");
        // The error says what ended it: its bound (TooLarge) or the server's
        // close (Transient), never its deadline (TimedOut).
        const StoreResult result = session->Download(c.name, local_.Path(std::string("import/") + c.name));
        EXPECT_EQ(result.error, c.error) << result.detail;
        EXPECT_EQ(local_.ReadFile(std::string("import/") + c.name), "alt");
        EXPECT_EQ(Left().size(), 1u);
        std::filesystem::remove(local_.Path(std::string("import/") + c.name));
        const auto requests = server_.Requests();
        EXPECT_EQ(std::count(requests.begin(), requests.end(), "GET " + kStore + "/" + c.name), c.fetched ? 1 : 0);
    }
}

// A listed size gives the transfer its deadline; without one the deadline
// is that of the largest file taken, hours away, and the trickle ends
// because too little moves. Either ends it while the server still has most
// of the trickle to send: a download that ran on would have taken it whole.
TEST_F(HostileStoreTest, TricklesEndAtTheirDeadlineOrWhenTooLittleMoves) {
    struct Case {
        const char* what;
        int64_t listed;
        bool (*trickle)(HostileDavServer::Reply&, TrickleAnswer&);
        long requestMs;
        long stallSeconds;
        long stallBytesPerSecond;
    };
    const Case cases[] = {
        // The request's three seconds and three for the listed bytes (two at
        // the slowest rate of forty a second, and one more). Two bytes a
        // second never count as too little.
        {"listed", kTrickleBytes, Trickle, 3000, kLongMs / 1000, 1},
        // Two seconds of too little; the request's own deadline is long.
        {"unlisted", -1, UntoldTrickle, kLongMs, 2, 1024},
    };
    std::map<std::string, std::shared_ptr<TrickleAnswer>> answers;
    for (const Case& c : cases) {
        const auto answer = answers[c.what] = std::make_shared<TrickleAnswer>();
        const auto trickle = c.trickle;
        files_[std::string(c.what) + ".txt"] = {c.listed, [answer, trickle](HostileDavServer::Reply& reply) {
                                                     return trickle(reply, *answer);
                                                 }};
    }
    ASSERT_TRUE(StartServer());
    local_.MakeFolder("import");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CurlStoreOptions options = Options();
        options.timeouts.requestMs = c.requestMs;
        options.timeouts.stallSeconds = c.stallSeconds;
        options.timeouts.stallBytesPerSecond = c.stallBytesPerSecond;
        options.timeouts.slowestBytesPerSecond = 40;
        CurlStoreClient client(options);
        const auto session = Open(client);
        ASSERT_NE(session, nullptr);
        const std::string name = std::string(c.what) + ".txt";
        const StoreResult result = session->Download(name, local_.Path("import/" + name));
        EXPECT_EQ(result.error, StoreError::TimedOut) << result.detail;
        EXPECT_TRUE(Left().empty());
    }
    // Stopping the server ends what is left of each trickle: whole only if
    // the client took every byte before its download ended.
    server_.Stop();
    for (const auto& [what, answer] : answers) EXPECT_FALSE(answer->whole.load()) << what << " was taken whole";
}

// The time a listed size gives a transfer for its bytes comes on top of the
// request's deadline: a trickle that the request's deadline alone would cut
// is taken whole. It lasts at least four seconds, twice the request's
// deadline; its eighty bytes at the slowest rate of one a second give it
// more than a minute beyond that.
TEST_F(HostileStoreTest, AListedSizeGivesADownloadTheTimeItsBytesTake) {
    constexpr int kBytes = 80;
    constexpr int kPauseMs = 50;
    const auto answer = std::make_shared<TrickleAnswer>();
    files_["slow.txt"] = {kBytes, [answer](HostileDavServer::Reply& reply) {
                              const std::string header =
                                  "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kBytes) + "\r\n\r\n";
                              if (!reply.Send(header)) return false;
                              for (int i = 0; i < kBytes; ++i) {
                                  if (!reply.Pause(kPauseMs)) return false;
                                  // Marked before the last byte goes, which the
                                  // client may have before this thread goes on.
                                  if (i == kBytes - 1) answer->whole = true;
                                  if (!reply.Send("s")) return false;
                              }
                              return true;
                          }};
    ASSERT_TRUE(StartServer());
    local_.MakeFolder("import");
    CurlStoreOptions options = Options();
    options.timeouts.requestMs = 2000;
    options.timeouts.slowestBytesPerSecond = 1;
    options.timeouts.stallBytesPerSecond = 1;  // twenty a second are never too little
    CurlStoreClient client(options);
    const auto session = Open(client);
    ASSERT_NE(session, nullptr);
    const StoreResult result = session->Download("slow.txt", local_.Path("import/slow.txt"));
    EXPECT_TRUE(result.Ok()) << StoreErrorText(result.error) << ": " << result.detail;
    EXPECT_TRUE(answer->whole.load());
    EXPECT_EQ(local_.ReadFile("import/slow.txt"), std::string(kBytes, 's'));
}

TEST_F(HostileStoreTest, RefusedPasswordIsOneRequest) {
    ASSERT_TRUE(StartServer());
    CurlStoreClient client(Options());
    std::unique_ptr<IStoreSession> session;
    const StoreResult result = client.Open(Address(), "anna", "falsch", session);
    EXPECT_EQ(result.error, StoreError::RefusedPassword);
    EXPECT_EQ(session, nullptr);
    EXPECT_EQ(server_.Requests(), std::vector<std::string>{"PROPFIND " + kStore + "/"});
}

TEST_F(HostileStoreTest, SilentServerEndsAtTheTimeGiven) {
    HostileDavServer silent(HostileDavServer::Silent());
    std::string error;
    ASSERT_TRUE(silent.Start(error)) << error;
    struct Case {
        const char* what;
        std::chrono::milliseconds within;
        long requestMs;
    };
    // The log-on's own bound, where the request's time-out outlasts the
    // test; and the request's time-out without one. The connect's time-out
    // outlasts the test in both, so that a time-out can only be the one
    // under test: a call that ignored it runs until the watchdog cancels it.
    const Case cases[] = {{"within", std::chrono::milliseconds(1200), kOutlastsTheTestMs},
                          {"request", kNoStoreTimeLimit, 2000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CurlStoreOptions options = Options();
        options.caFile = silent.CaFile();
        options.timeouts.connectMs = kOutlastsTheTestMs;
        options.timeouts.requestMs = c.requestMs;
        CurlStoreClient client(options);
        std::unique_ptr<IStoreSession> session;
        CancelWatchdog watchdog(client.Cancellation(), std::chrono::milliseconds(kLongMs));
        const StoreResult result =
            client.Open(WebWeaverStoreAddress(silent.BaseUrl(), "anna", ""), "anna", "geheim", session, c.within);
        EXPECT_EQ(result.error, StoreError::TimedOut) << result.detail;
        EXPECT_EQ(session, nullptr);
    }
}

TEST_F(HostileStoreTest, UntrustedCertificateIsNamedAndGetsNoRequest) {
    ASSERT_TRUE(StartServer());
    CurlStoreOptions options = Options();
    options.caFile.clear();  // the system's store, which does not know this server
    CurlStoreClient client(options);
    std::unique_ptr<IStoreSession> session;
    const StoreResult result = client.Open(Address(), "anna", "geheim", session);
    EXPECT_EQ(result.error, StoreError::Untrusted);
    EXPECT_EQ(result.certificate, "O = Schule am Hang, CN = 127.0.0.1");
    EXPECT_EQ(session, nullptr);
    // Connected to (the log-on and the look at the certificate), never asked.
    EXPECT_GE(server_.Connections(), 1);
    EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(HostileStoreTest, PlainHttpIsRefusedBeforeAnyConnection) {
    ASSERT_TRUE(StartServer());
    CurlStoreClient client(Options());
    std::unique_ptr<IStoreSession> session;
    const std::string address = WebWeaverStoreAddress("http://127.0.0.1:" + std::to_string(server_.port()), "anna", "");
    EXPECT_EQ(client.Open(address, "anna", "geheim", session).error, StoreError::NotSecure);
    EXPECT_EQ(session, nullptr);
    EXPECT_EQ(server_.Connections(), 0);
}

// The server holds its answer after the header until the test releases it,
// and the download's deadline and stall time are long: only the teacher's
// cancel can end the download while the server holds it. A cancel seen only
// at a time-out would end it as TimedOut, at the stall time, not Cancelled.
TEST_F(HostileStoreTest, CancelEndsADownloadAtOnceAndTheNextCallRuns) {
    std::mutex mutex;  // guards answering and released
    std::condition_variable changed;
    bool answering = false;
    bool released = false;
    files_["endless.txt"] = {int64_t{1} << 30, [&](HostileDavServer::Reply& reply) {
                                 if (!reply.Send("HTTP/1.1 200 OK\r\nContent-Length: 1073741824\r\n\r\n")) return false;
                                 std::unique_lock lock(mutex);
                                 answering = true;
                                 changed.notify_all();
                                 changed.wait(lock, [&] { return released; });
                                 return false;
                             }};
    ASSERT_TRUE(StartServer());
    CurlStoreClient client(Options());
    const auto session = Open(client);
    ASSERT_NE(session, nullptr);
    local_.MakeFolder("import");
    std::thread teacher([&] {
        {
            std::unique_lock lock(mutex);
            changed.wait_for(lock, std::chrono::milliseconds(kLongMs), [&] { return answering; });
        }
        client.Cancellation().Cancel();
    });
    const StoreResult result = session->Download("endless.txt", local_.Path("import/endless.txt"));
    bool heldWhenEnded = false;
    {
        std::lock_guard lock(mutex);
        heldWhenEnded = answering && !released;
        released = true;
    }
    changed.notify_all();
    teacher.join();
    EXPECT_EQ(result.error, StoreError::Cancelled) << result.detail;
    EXPECT_TRUE(heldWhenEnded) << "the download did not end while the server held its answer";
    EXPECT_TRUE(Left().empty());
    // Every call fails at once until the cancel is taken back.
    std::vector<StoreEntry> entries;
    EXPECT_EQ(session->List("", entries).error, StoreError::Cancelled);
    client.Cancellation().Reset();
    EXPECT_TRUE(session->List("", entries).Ok());
}

TEST_F(HostileStoreTest, DownloadKeepsTheDisksFreeSpaceFloor) {
    files_["gross.bin"] = {int64_t{1} << 20, Endless};
    ASSERT_TRUE(StartServer());
    CurlStoreOptions options = Options();
    // More than any disk has: the download may not even start.
    options.download.freeSpaceFloor = std::numeric_limits<int64_t>::max() / 4;
    CurlStoreClient client(options);
    const auto session = Open(client);
    ASSERT_NE(session, nullptr);
    local_.MakeFolder("import");
    EXPECT_EQ(session->Download("gross.bin", local_.Path("import/gross.bin")).error, StoreError::NoSpace);
    EXPECT_TRUE(Left().empty());
    const auto requests = server_.Requests();
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "GET " + kStore + "/gross.bin"), 0);
}

}  // namespace
