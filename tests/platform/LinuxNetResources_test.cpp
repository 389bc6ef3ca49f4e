/*
 * Tests the Linux share and connection layer by putting shell scripts named after the outside
 * tools "net" and "gio" on PATH. Each script appends its arguments, one per line, and its standard
 * input to log files in a temporary folder. The tests then compare those logs and the returned
 * status codes with what the layer must send and report. RemoteNameToUrl and IsValidShareName are
 * checked directly against tables of inputs.
 */
#include "platform/LinuxNetResources.h"

#include "tests/support/EnvironmentFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class LinuxNetResourcesTest : public ::testing::Test {
protected:
    // PATH is replaced by the bin folder alone, so any tool a test does not create with FakeTool
    // cannot be found; MissingToolsFailWithALoggedReason depends on this.
    void SetUp() override { env_.Set("PATH", dir_.Path("bin")); dir_.MakeFolder("bin"); }

    // A stand-in for an outside program: records its arguments and its
    // standard input, prints output and ends with the given code.
    void FakeTool(const std::string& name, const std::string& output, int exitCode) {
        const std::string log = dir_.Path(name + ".args");
        const std::string input = dir_.Path(name + ".stdin");
        // Arguments from every call are appended to the same log, so one log holds all calls in
        // order; output is placed inside single quotes, so it must not itself contain a single
        // quote, and cat reads standard input until it closes.
        dir_.WriteFile("bin/" + name, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + log +
                                          "'; done\n/bin/cat >> '" + input + "'\nprintf '%s' '" + output +
                                          "'\nexit " + std::to_string(exitCode) + "\n");
        // The script must be executable to be run through the PATH search.
        chmod(dir_.Path("bin/" + name).c_str(), 0755);
    }
    std::string Args(const std::string& name) { return Read(name + ".args"); }
    std::string Input(const std::string& name) { return Read(name + ".stdin"); }
    std::string Read(const std::string& file) {
        // A tool that never ran leaves no log file, and an empty string then means no calls were
        // made.
        return access(dir_.Path(file).c_str(), F_OK) == 0 ? dir_.ReadFile(file) : "";
    }

    orvtest::TempDir dir_;
    orvtest::ScopedEnvironment env_;
    std::vector<std::string> logged_;
    // Members are built in declaration order, so dir_ and env_ exist before net_; every logged
    // message is kept in order so tests can check the first and last.
    plat::LinuxNetResources net_{[this](const std::string& text) { logged_.push_back(text); }};
};

TEST_F(LinuxNetResourcesTest, MissingToolsFailWithALoggedReason) {
    // Share calls need "net" and report kNetServerNotStarted without it; connection calls need
    // "gio" and report kNetNoNetwork.
    EXPECT_EQ(net_.AddShare("S", "/tmp", "r"), plat::kNetServerNotStarted);
    EXPECT_EQ(net_.DeleteShare("S"), plat::kNetServerNotStarted);
    EXPECT_FALSE(net_.ShareFolder("S"));
    EXPECT_EQ(net_.AddConnection("\\\\srv\\share", "", ""), plat::kNetNoNetwork);
    EXPECT_EQ(net_.CancelConnection("\\\\srv\\share", true), plat::kNetNoNetwork);
    ASSERT_FALSE(logged_.empty());
    // The share calls run first, so the first message names "net" and the last names "gio".
    EXPECT_NE(logged_.front().find("\"net\" is missing"), std::string::npos);
    EXPECT_NE(logged_.back().find("\"gio\" is missing"), std::string::npos);
}

TEST_F(LinuxNetResourcesTest, AddShareChecksForAnExistingShareThenAdds) {
    FakeTool("net", "", 0);  // "info" succeeds but shows no folder: no such share
    EXPECT_EQ(net_.AddShare("OrvVandelTausch", "/srv/x y", "-remark"), plat::kNetSuccess);
    // Two calls are expected: an info lookup of the name, then the add with the folder as one
    // argument despite its blank, the comment with one blank before it, "Everyone:F" and
    // "guest_ok=y".
    EXPECT_EQ(Args("net"),
              "usershare\ninfo\nOrvVandelTausch\n"
              "usershare\nadd\nOrvVandelTausch\n/srv/x y\n -remark\nEveryone:F\nguest_ok=y\n");
}

TEST_F(LinuxNetResourcesTest, ExistingShareIsReportedAsDuplicateWithItsFolder) {
    // A path= line in the info output is enough for AddShare to see the name as taken and for
    // ShareFolder to return that folder.
    FakeTool("net", "[S]\npath=/srv/old\ncomment=\n", 0);
    EXPECT_EQ(net_.AddShare("S", "/srv/new", ""), plat::kNetDuplicateShare);
    EXPECT_EQ(net_.ShareFolder("S"), "/srv/old");
}

TEST_F(LinuxNetResourcesTest, DeleteOfAMissingShareReportsNotFound) {
    // Exit code 255 from the delete is read as kNetNetNameNotFound.
    FakeTool("net", "", 255);
    EXPECT_EQ(net_.DeleteShare("S"), plat::kNetNetNameNotFound);
}

TEST_F(LinuxNetResourcesTest, InvalidShareNamesNeverReachTheTool) {
    FakeTool("net", "", 0);
    // A name starting with "-", a name with "/" and a relative folder are each refused before the
    // tool is run.
    EXPECT_EQ(net_.AddShare("-x", "/srv", ""), plat::kNetInvalidParameter);
    EXPECT_EQ(net_.AddShare("a/b", "/srv", ""), plat::kNetInvalidParameter);
    EXPECT_EQ(net_.AddShare("S", "relative", ""), plat::kNetInvalidParameter);
    EXPECT_EQ(Args("net"), "");
}

TEST_F(LinuxNetResourcesTest, ConnectionPasswordGoesToStandardInput) {
    FakeTool("gio", "", 0);
    // "SCHOOL\\teacher" is split at the backslash; user, domain and password go to standard input
    // as three lines, and only the URL is passed as an argument.
    EXPECT_EQ(net_.AddConnection("\\\\srv\\share", "SCHOOL\\teacher", "secret"), plat::kNetSuccess);
    EXPECT_EQ(Args("gio"), "mount\nsmb://srv/share\n");
    EXPECT_EQ(Input("gio"), "teacher\nSCHOOL\nsecret\n");
}

TEST_F(LinuxNetResourcesTest, CancelOfAConnectionThatIsGoneReportsNotConnected) {
    FakeTool("gio", "gio: smb://srv/share: Containing mount for file smb://srv/share not found", 2);
    // The "not found" message with exit code 2 is read as kNetNotConnected.
    EXPECT_EQ(net_.CancelConnection("\\\\srv\\share", true), plat::kNetNotConnected);
    // The true argument is sent as -f after -u.
    EXPECT_EQ(Args("gio"), "mount\n-u\n-f\nsmb://srv/share\n");
}

TEST(RemoteNameToUrl, ConvertsSharePaths) {
    struct Case {
        const char* remote;
        const char* url;
    };
    const Case cases[] = {
        {"\\\\srv\\share", "smb://srv/share"},
        {"\\\\srv\\my share\\sub\\", "smb://srv/my%20share/sub"},
        {"//srv/share", "smb://srv/share"},
        {"\\\\srv\\Schüler", "smb://srv/Sch%C3%BCler"},
        {"davs://host/dav", "davs://host/dav"},
        {"srv\\share", ""},
        {"\\\\", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(plat::RemoteNameToUrl(c.remote), c.url) << c.remote;
}

TEST(IsValidShareName, AcceptsOnlyPlainNames) {
    EXPECT_TRUE(plat::IsValidShareName("OrvVandelTausch"));
    EXPECT_TRUE(plat::IsValidShareName("Klasse 5a"));
    EXPECT_FALSE(plat::IsValidShareName(""));
    EXPECT_FALSE(plat::IsValidShareName("-o"));
    EXPECT_FALSE(plat::IsValidShareName("a\nb"));
    EXPECT_FALSE(plat::IsValidShareName("a\\b"));
    // A name of 81 characters is refused, as are empty names, a leading "-", a line break and a
    // backslash.
    EXPECT_FALSE(plat::IsValidShareName(std::string(81, 'x')));
}

}  // namespace
