// The connect to a class's store and its walk up to the root, against the
// in-memory store: which log-ons are made, in which order, and when it stops.
#include "console/webweaver/StoreConnect.h"

#include "tests/support/FakeStore.h"
#include "tests/support/LogCapture.h"
#include "webstore/WebWeaverAddress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

// The store's root address for user anna on this server, built with an empty folder; every folder
// walk in these tests ends at this address.
const std::string kServer = "WW.Schule.de";
const std::string kRoot = WebWeaverStoreAddress(kServer, "anna", "");

// Returns `times` copies of one address, so Repeat(a, 3) stands for three log-ons in a row at a.
std::vector<std::string> Repeat(const std::string& address, int times) {
    return std::vector<std::string>(static_cast<size_t>(times), address);
}

// Takes the left side by value and appends the right, so a chain such as Repeat(x, 3) + Repeat(y,
// 1) builds one list in order.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The shared store has only the root account (anna, geheim) and no folders, so any folder below
// the root is missing.
class StoreConnectTest : public testing::Test {
protected:
    StoreConnectTest() { store_.AddAccount(kRoot, "anna", "geheim"); }

    // The addresses of all log-ons made on the shared store, in the order they were made.
    std::vector<std::string> Addresses() const {
        std::vector<std::string> addresses;
        for (const auto& attempt : store_.Attempts()) addresses.push_back(attempt.address);
        return addresses;
    }

    orvtest::FakeStore store_;
};

// Each level is tried three times before the walk moves up one folder, and one success stops it.
// For "Kurse\\Mathe\\5a" with only the root present and the root failing, that is 3 × 4 = 12
// attempts and no session. If the root answers, its first try succeeds: 9 + 1 = 10. If "Kurse"
// exists: 3 + 3 + 1 = 7. Backslashes in the folder become slashes in the address, while
// outcome.folder keeps the folder as it was given.
TEST_F(StoreConnectTest, EveryLevelIsTriedThreeTimesUpToTheRoot) {
    struct Case {
        const char* folder;
        const char* existing;  // "" : only the root
        bool rootFails;
        std::vector<std::string> attempts;
        const char* connectedAt;  // nullptr: not connected
    };
    const std::string abc = kRoot + "/Kurse/Mathe/5a";
    const std::string ab = kRoot + "/Kurse/Mathe";
    const std::string a = kRoot + "/Kurse";
    const Case cases[] = {
        {"Kurse\\Mathe\\5a", "", true, Repeat(abc, 3) + Repeat(ab, 3) + Repeat(a, 3) + Repeat(kRoot, 3), nullptr},
        {"Kurse\\Mathe\\5a", "", false, Repeat(abc, 3) + Repeat(ab, 3) + Repeat(a, 3) + Repeat(kRoot, 1), ""},
        {"Kurse/Mathe/5a", "Kurse", false, Repeat(abc, 3) + Repeat(ab, 3) + Repeat(a, 1), "Kurse"},
        {"Kurse\\Mathe\\5a", "Kurse/Mathe/5a", false, Repeat(abc, 1), "Kurse\\Mathe\\5a"},
        {"", "", false, Repeat(kRoot, 1), ""},
    };
    for (const Case& c : cases) {
        orvtest::FakeStore store;
        store.AddAccount(kRoot, "anna", "geheim");
        // Creates Kurse, then Kurse/Mathe, then Kurse/Mathe/5a, and stops after the level named by
        // `existing`. That is why `existing` is written with slashes: it is compared against the
        // built path.
        if (*c.existing != '\0') {
            std::string path = kRoot;
            for (const std::string& part : {std::string("Kurse"), std::string("Mathe"), std::string("5a")}) {
                path += "/" + part;
                store.AddFolder(path);
                if (path == kRoot + "/" + c.existing) break;
            }
        }
        // A root that fails too shows the whole walk: three tries at every level, then no session.
        if (c.rootFails) store.FailOpen(kRoot, StoreError::NotFound);
        // The fields are, in order, server, user, folder and password, as the missing-field cases
        // below show.
        const ConnectOutcome outcome = ConnectWithFolderWalk(store, {kServer, "anna", c.folder, "geheim"});
        std::vector<std::string> addresses;
        for (const auto& attempt : store.Attempts()) {
            addresses.push_back(attempt.address);
            EXPECT_EQ(attempt.user, "anna");
            EXPECT_EQ(attempt.password, "geheim");
        }
        EXPECT_EQ(addresses, c.attempts) << c.folder << " / " << c.existing;
        // The count the outcome reports matches the log-ons the store saw, including the failed
        // ones.
        EXPECT_EQ(outcome.attempts, static_cast<int>(c.attempts.size()));
        EXPECT_EQ(outcome.session != nullptr, c.connectedAt != nullptr) << c.folder;
        if (c.connectedAt) {
            EXPECT_EQ(outcome.folder, c.connectedAt);
        } else {
            // When nothing connects, the error reported is the root's, the last level tried.
            EXPECT_EQ(outcome.last.error, StoreError::NotFound);
        }
        // The in-memory store takes no time, so the default bound is never reached here.
        EXPECT_FALSE(outcome.outOfTime);
    }
}

// A refused password is not retried and the walk does not move up: one log-on at the first folder
// only. Another refusal (StoreError::Other) behaves the same, even on a store without the account.
TEST_F(StoreConnectTest, RefusedPasswordOrOtherRefusalIsOneAttempt) {
    const ConnectOutcome refused = ConnectWithFolderWalk(store_, {kServer, "anna", "Kurse\\Mathe", "falsch"});
    EXPECT_EQ(refused.session, nullptr);
    EXPECT_EQ(refused.last.error, StoreError::RefusedPassword);
    EXPECT_EQ(Addresses(), (std::vector<std::string>{kRoot + "/Kurse/Mathe"}));

    orvtest::FakeStore other;
    other.FailOpen(kRoot + "/Kurse", StoreError::Other);  // a certificate, a rule
    const ConnectOutcome outcome = ConnectWithFolderWalk(other, {kServer, "anna", "Kurse", "geheim"});
    EXPECT_EQ(outcome.last.error, StoreError::Other);
    EXPECT_EQ(other.Attempts().size(), 1u);
}

// Each failed log-on is logged with its address, "failed:" and the reason. The password text never
// appears, either for a folder that is missing or for a wrong password at the root.
TEST_F(StoreConnectTest, AttemptsAreLoggedWithoutThePassword) {
    LogCapture log;
    ConnectWithFolderWalk(store_, {kServer, "anna", "Kurse", "geheim-7"});
    ConnectWithFolderWalk(store_, {kServer, "anna", "", "falsch-7"});
    EXPECT_TRUE(log.Contains("MapWebDavDrive( '" + kRoot + "/Kurse') failed: "));
    EXPECT_TRUE(log.Contains("refused password"));
    EXPECT_FALSE(log.Contains("geheim-7"));
    EXPECT_FALSE(log.Contains("falsch-7"));
}

// Server, user and password are checked in that order, so an all-empty logon reports the server.
// An empty folder is allowed and means the root. A missing field ends the connect with no log-on
// at all.
TEST_F(StoreConnectTest, MissingFieldsAreFoundBeforeAnyAttempt) {
    struct Case {
        StoreLogon logon;
        LogonField missing;
        const char* text;
    };
    const Case cases[] = {
        {{"", "", "", ""}, LogonField::Server, "Sie müssen einen Server angeben!"},
        {{"", "anna", "x", "pw"}, LogonField::Server, "Sie müssen einen Server angeben!"},
        {{kServer, "", "x", "pw"}, LogonField::User, "Sie müssen einen Benutzer angeben!"},
        {{kServer, "anna", "x", ""}, LogonField::Password, "Sie müssen ein Kennwort eingeben!"},
        {{kServer, "anna", "", "pw"}, LogonField::None, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MissingLogonField(c.logon), c.missing);
        EXPECT_STREQ(MissingLogonFieldText(c.missing), c.text);
        // The complete logon would really connect, so it is only checked for a missing field.
        if (c.missing == LogonField::None) continue;
        const ConnectOutcome outcome = ConnectWithFolderWalk(store_, c.logon);
        EXPECT_EQ(outcome.session, nullptr);
        EXPECT_EQ(outcome.attempts, 0);
    }
    EXPECT_TRUE(store_.Attempts().empty());
}

// A store that never answers in time: each attempt takes ten seconds of a
// clock that only the attempts move.
class SlowStore : public IStoreClient {
public:
    using IStoreClient::Open;
    // Moves the fake clock forward ten seconds before passing the call on, so the nth attempt
    // starts at 10·(n−1) seconds of that clock.
    StoreResult Open(const std::string& address, const std::string& user, const std::string& password,
                     std::unique_ptr<IStoreSession>& session, std::chrono::milliseconds within) override {
        now += std::chrono::seconds(10);
        return store.Open(address, user, password, session, within);
    }
    // The cancellation is passed through, so the connect cancels on the inner store.
    StoreCancel& Cancellation() override { return store.Cancellation(); }
    orvtest::FakeStore store;
    // Starts at the clock's epoch, which the connect takes as time zero.
    std::chrono::steady_clock::time_point now{};
};

// With a 45-second bound and every level failing Transient, attempts start at 0, 10, 20, 30 and 40
// s. Before each one the clock is read and the attempt gets the rest of the bound: 45, 35, 25, 15
// and 5 s. At 50 s the bound is past, so no sixth attempt starts, and the outcome is out of time.
TEST_F(StoreConnectTest, NoAttemptStartsAfterTheBound) {
    SlowStore slow;
    slow.store.AddAccount(kRoot, "anna", "geheim");
    for (const char* folder : {"/a/b", "/a", ""}) slow.store.FailOpen(kRoot + folder, StoreError::Transient);
    ConnectLimits limits;
    limits.bound = std::chrono::seconds(45);
    limits.clock = [&slow] { return slow.now; };
    const ConnectOutcome outcome = ConnectWithFolderWalk(slow, {kServer, "anna", "a/b", "geheim"}, limits);
    EXPECT_EQ(outcome.session, nullptr);
    EXPECT_TRUE(outcome.outOfTime);
    EXPECT_EQ(outcome.last.error, StoreError::Transient);
    // Started at 0, 10, 20, 30 and 40 seconds, each with only the rest of the bound.
    ASSERT_EQ(slow.store.Attempts().size(), 5u);
    // Transient is retried three times at a/b (attempts 0 to 2) before the walk moves to a.
    EXPECT_EQ(slow.store.Attempts()[2].address, kRoot + "/a/b");
    EXPECT_EQ(slow.store.Attempts()[3].address, kRoot + "/a");
    std::vector<long long> within;
    for (const auto& attempt : slow.store.Attempts()) within.push_back(attempt.within.count());
    EXPECT_EQ(within, (std::vector<long long>{45000, 35000, 25000, 15000, 5000}));
}

// The default bound is 15 s: attempts at 0 s (15 s left) and 10 s (5 s left), both at kRoot/a. At
// 20 s the bound is past, so the root is never tried. The failure text then names the time-out.
TEST_F(StoreConnectTest, TheWholeConnectIsBoundToFifteenSeconds) {
    SlowStore slow;
    slow.store.AddAccount(kRoot, "anna", "geheim");
    for (const char* folder : {"/a", ""}) slow.store.FailOpen(kRoot + folder, StoreError::TimedOut);
    ConnectLimits limits;
    limits.clock = [&slow] { return slow.now; };
    const ConnectOutcome outcome = ConnectWithFolderWalk(slow, {kServer, "anna", "a", "geheim"}, limits);
    EXPECT_TRUE(outcome.outOfTime);
    ASSERT_EQ(slow.store.Attempts().size(), 2u);
    EXPECT_EQ(slow.store.Attempts()[0].within, std::chrono::seconds(15));
    EXPECT_EQ(slow.store.Attempts()[1].within, std::chrono::seconds(5));
    EXPECT_EQ(ConnectFailureText(outcome), "Die Verbindung konnte nicht hergestellt werden!\r\n"
                                           "Der Server hat nicht innerhalb der Frist geantwortet.");
}

// The http scheme is refused in any letter case with NotSecure, before any log-on.
TEST_F(StoreConnectTest, PlainHttpIsRefusedBeforeAnyAttempt) {
    for (const char* server : {"http://ww.schule.de", "HTTP://WW.Schule.de"}) {
        const ConnectOutcome outcome = ConnectWithFolderWalk(store_, {server, "anna", "Kurse", "geheim"});
        EXPECT_EQ(outcome.session, nullptr);
        EXPECT_EQ(outcome.last.error, StoreError::NotSecure) << server;
        EXPECT_EQ(outcome.attempts, 0);
    }
    EXPECT_TRUE(store_.Attempts().empty());
}

// Every failure text is the fixed first line plus one reason line. A cancel gives an empty text,
// which means no box. Out of time replaces NotFound with the time-out reason but leaves a refused
// password as it is. Other puts the detail in parentheses.
TEST(StoreConnect, FailureTextKeepsTheLineAndAddsWhy) {
    struct Case {
        StoreError error;
        const char* detail;
        bool outOfTime;
        const char* text;  // "" : no box
    };
    const std::string line = "Die Verbindung konnte nicht hergestellt werden!\r\n";
    const Case cases[] = {
        {StoreError::Cancelled, "cancelled", false, ""},
        {StoreError::RefusedPassword, "HTTP 401", false, "Der Server hat den Benutzernamen oder das Kennwort abgelehnt."},
        {StoreError::Unreachable, "Connection refused", false, "Der Server ist nicht erreichbar."},
        // A walk that ran out of time had no answer in time, whatever its last try found.
        {StoreError::NotFound, "HTTP 404", true, "Der Server hat nicht innerhalb der Frist geantwortet."},
        {StoreError::NotFound, "HTTP 404", false, "Der Speicher des Benutzers wurde auf dem Server nicht gefunden."},
        {StoreError::Transient, "HTTP 503", false, "Der Server ist gestört oder hat die Verbindung abgebrochen."},
        {StoreError::Other, "HTTP 403", false, "Der Server hat die Anmeldung abgelehnt (HTTP 403)."},
        // A refusal is not made a time-out by the bound.
        {StoreError::RefusedPassword, "HTTP 401", true, "Der Server hat den Benutzernamen oder das Kennwort abgelehnt."},
    };
    for (const Case& c : cases) {
        ConnectOutcome outcome;
        // last is set from the error and its detail, in that order.
        outcome.last = {c.error, c.detail};
        outcome.outOfTime = c.outOfTime;
        EXPECT_EQ(ConnectFailureText(outcome), *c.text == '\0' ? std::string() : line + c.text) << c.detail;
    }
}

// Drops the part after the last slash or backslash, whichever comes later. "a/" loses only its
// empty last part and gives "a". "/a" and "a" give "". An empty folder stays empty.
TEST(StoreConnect, CutLastFolderDropsOneLevel) {
    struct Case {
        const char* folder;
        const char* parent;
    };
    const Case cases[] = {
        {"a\\b\\c", "a\\b"}, {"a/b/c", "a/b"}, {"a\\b/c", "a\\b"}, {"a", ""}, {"", ""}, {"a/", "a"}, {"/a", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CutLastFolder(c.folder), c.parent) << c.folder;
}

}  // namespace
