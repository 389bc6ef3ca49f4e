// The main window's commands as the students receive them: power commands,
// log-on with names and the share notices, on a loopback class.
#include "console/mainwindow/MainCommands.h"

#include "tests/console/mainwindow/MainCommandsFakes.h"
#include "tests/support/ClassFixture.h"
#include "tests/support/StudentWire.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using Wire = std::vector<std::string>;

// Settle hands back the raw text of each received element, so the expected power commands are
// built with the same writer and compared string for string: timeout 5, force 0, and the message
// the student sees.
const std::string kReboot =
    WriteWireElement("Reboot", {{"timeout", "5"}, {"force", "0"}}, "Der PC wird jetzt neu gestartet!");
const std::string kShutdown =
    WriteWireElement("Shutdown", {{"timeout", "5"}, {"force", "0"}}, "Der PC wird jetzt ausgeschaltet!");
// CloseShare carries no attributes or text; every connected student gets it when the share fails
// to open or is closed.
const std::string kCloseShare = WriteWireElement("CloseShare");

// The open class 5a with two connected students, Meier, Anna with both
// names and a nameless room computer.
class MainCommandsNetTest : public orvtest::MainCommandsFixture {
protected:
    // SetUp opens the class with one member, then connects two loopback students. Tests that loop
    // over cases call TearDown and SetUp per case, so every case starts with fresh connections and
    // a fresh marker count.
    void SetUp() override {
        MainCommandsFixture::SetUp();
        OpenClass({{"Anna", "Meier"}});
        // Settle counts markers from the start of each connection, so the count must restart
        // together with the new students.
        settled = 0;
        // The class fixture sits in an optional so TearDown can destroy it before the base fixture
        // is torn down, and SetUp can build a new one.
        cls.emplace();
        named = cls->AddStudent("Meier", "Anna", "PC01");
        nameless = cls->AddStudent("", "", "PC02");
        ASSERT_NE(named, nullptr);
        ASSERT_NE(nameless, nullptr);
    }
    void TearDown() override {
        // The students are destroyed first, in the reverse of the order SetUp made them, before
        // the base fixture goes.
        cls.reset();
        MainCommandsFixture::TearDown();
    }

    // What each student received since the last settling, up to a marker
    // sent after the command.
    std::vector<Wire> Settle() {
        // A marker is sent to each student after the command. Messages on one connection arrive in
        // order, so everything the command sent arrives before it. The elements between the
        // previous marker and this one are collected. Example: on the second call, settled is 2,
        // and the loop keeps what came after marker one and stops at marker two.
        std::vector<Wire> out;
        // Same order as Student(0) and Student(1), so each result is listed as named, then
        // nameless, as in the expected values of the cases.
        CKemUser* entries[] = {named, nameless};
        ++settled;
        for (size_t i = 0; i < 2; ++i) {
            Wire wire;
            entries[i]->SendText(WriteWireElement("TestMarker"));
            // A student that never sees the marker gets a placeholder entry instead of an empty
            // list, so the comparison fails visibly rather than passing as "nothing received".
            if (!cls->Student(i).WaitFor("TestMarker", settled)) {
                out.push_back({"(no marker)"});
                continue;
            }
            size_t markers = 0;
            for (const WireElement& e : cls->Student(i).Received()) {
                if (e.name == "TestMarker" && ++markers == settled) break;
                // On the first call settled - 1 is 0, so the elements before the first marker are
                // kept.
                if (markers == settled - 1 && e.name != "TestMarker") wire.push_back(e.raw);
            }
            out.push_back(wire);
        }
        return out;
    }

    std::optional<ClassFixture> cls;
    CKemUser* named = nullptr;
    CKemUser* nameless = nullptr;
    // Number of Settle calls since the last SetUp; it is also the index of the marker each call
    // waits for.
    size_t settled = 0;
};

TEST_F(MainCommandsNetTest, EachCommandReachesExactlyTheRightStudents) {
    struct Case {
        const char* what;
        std::function<void(MainCommands&, CKemUser* named, CKemUser* nameless)> action;
        std::vector<Wire> expected;  // named, nameless
        std::vector<std::string> hostCalls;
    };
    // Commands to all students first close the screen view and the mosaic. Commands to one
    // student, or to no student, leave the host untouched.
    const std::vector<std::string> views = {"CloseScreenView", "CloseMosaic"};
    const Case cases[] = {
        {"reboot all", [](MainCommands& c, [[maybe_unused]] CKemUser* named, [[maybe_unused]] CKemUser* nameless) { c.RebootAllUsers(); }, {{kReboot}, {kReboot}}, views},
        {"shut down all", [](MainCommands& c, [[maybe_unused]] CKemUser* named, [[maybe_unused]] CKemUser* nameless) { c.ShutdownAllUsers(); }, {{kShutdown}, {kShutdown}},
         views},
        {"reboot one", [](MainCommands& c, [[maybe_unused]] CKemUser* named, [[maybe_unused]] CKemUser* nameless) { c.RebootUser(nameless); }, {{}, {kReboot}}, {}},
        {"shut down one", [](MainCommands& c, [[maybe_unused]] CKemUser* named, [[maybe_unused]] CKemUser* nameless) { c.ShutdownUser(named); }, {{kShutdown}, {}}, {}},
        {"no row", [](MainCommands& c, [[maybe_unused]] CKemUser* named, [[maybe_unused]] CKemUser* nameless) { c.ShutdownUser(nullptr); }, {{}, {}}, {}},
        {"log-on with names asks the nameless student only",
         [](MainCommands& c, [[maybe_unused]] CKemUser* named, [[maybe_unused]] CKemUser* nameless) { c.mmMitNamenAnmeldenClick(); },
         {{}, {WriteWireElement("BlockPc", {{"block", "0"}}), WriteWireElement("GetIdentify", {{"force", "0"}})}},
         {}},
    };
    // Each case rebuilds the fixture and resets the host, then marks both views as shown. This way
    // the all-student commands have something to close, and the call lists compare exactly.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        host = {};
        commandViews.screen->shown = true;
        commandViews.mosaic->shown = true;
        c.action(commands, named, nameless);
        EXPECT_EQ(Settle(), c.expected);
        EXPECT_EQ(host.calls, c.hostCalls);
        // Every command refreshes the window once, including the one given no row.
        EXPECT_EQ(host.refreshes, 1);
    }
}

// Only the chosen connection closes. The other student stays logged on and keeps its connection.
TEST_F(MainCommandsNetTest, DisconnectingOneStudentClosesOnlyItsConnection) {
    commands.DisconnectUser(nameless);
    EXPECT_TRUE(cls->Student(1).WaitForClosed());
    EXPECT_EQ(nameless->State.load(), kUserNotConnected);
    EXPECT_EQ(named->State.load(), kUserLoggedOn);
    EXPECT_TRUE(named->HasConn());
}

// Both connections close, and the two views are closed first.
TEST_F(MainCommandsNetTest, DisconnectingAllClosesTheViewsAndEveryConnection) {
    commandViews.screen->shown = true;
    commandViews.mosaic->shown = true;
    commands.DisconnectAllUsers();
    EXPECT_TRUE(cls->Student(0).WaitForClosed());
    EXPECT_TRUE(cls->Student(1).WaitForClosed());
    EXPECT_EQ(host.calls, (std::vector<std::string>{"CloseScreenView", "CloseMosaic"}));
}

// A failed open still sends CloseShare to every student. A successful open sends nothing, and a
// later close sends CloseShare again.
TEST_F(MainCommandsNetTest, AFailedShareAndAClosedShareTellEveryStudentItIsClosed) {
    share.result = false;
    EXPECT_FALSE(commands.OpenExchangeShare());
    EXPECT_EQ(Settle(), (std::vector<Wire>{{kCloseShare}, {kCloseShare}}));

    TearDown();
    SetUp();
    // The fake share is reset after SetUp so the second half opens with a succeeding result.
    share = {};
    ASSERT_TRUE(commands.OpenExchangeShare());
    // Opening tells nobody yet: the caller switches the students on.
    EXPECT_EQ(Settle(), (std::vector<Wire>{{}, {}}));
    EXPECT_TRUE(commands.CloseExchangeShare());
    EXPECT_EQ(Settle(), (std::vector<Wire>{{kCloseShare}, {kCloseShare}}));
}

}  // namespace
