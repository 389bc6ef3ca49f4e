// A save interrupted by a full disk or a killed process must leave the school
// file whole, and a reader must never see a half-written file.

#include "schooldata/KemXml.h"

#include "schooldata/AppPaths.h"
#include "schooldata/ConfigFiles.h"
#include "schooldata/XmlDocument.h"
#include "schooldata/XmlTools.h"
#include "tests/support/SchoolFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using orvtest::ClassSpec;
using orvtest::MemberSpec;

// Returns an empty string for a missing file.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Member surnames carry characters outside ISO-8859-1, which makes the file grow. 200 members give
// more than 8000 bytes, well above the 4 KB limit used below.
ClassSpec LargeClass(int members) {
    ClassSpec klasse{"5a", {}, ""};
    for (int i = 0; i < members; ++i)
        klasse.members.push_back({"Schüler" + std::to_string(i), "Łukasiewicz €"});
    return klasse;
}

// Runs body in a child process and returns its exit status (or -1).
template <class Body>
int RunInChild(Body body) {
    // Only the child runs the body, and an exception becomes exit code 1. _exit skips the test
    // framework's handlers and destructors in the child. -1 covers a failed fork, a failed wait or
    // a child ended by a signal.
    pid_t pid = fork();
    if (pid == 0) {
        int code = 1;
        try {
            code = body();
        } catch (...) {
        }
        _exit(code);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

class KemXmlDurabilityTest : public orvtest::SchoolFixture {};

// The child exits with 0 only if AddMember succeeds and Save then fails. The parent checks that
// the bytes are unchanged and that the file still parses.
TEST_F(KemXmlDurabilityTest, FullDiskDuringSaveLeavesTheOldFileWhole) {
    const std::string file = AddSchool("S", "Schule", {LargeClass(200)});
    const std::string before = Read(file);
    ASSERT_GT(before.size(), 8000u);
    const int result = RunInChild([] {
        TKemXml kem;
        if (!kem.GetSchule("Schule") || !kem.SelectKlasse("5a"))
            return 2;
        // Writes beyond 4 KB fail with EFBIG, as on a full disk.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 3;
        return kem.AddMember("NeuerSchueler") && !kem.Save() ? 0 : 4;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Read(file), before);
    EXPECT_EQ(LoadRoot(file).status, XmlLoadStatus::Ok);
}

// A 10000-character value pushes the settings over the 4 KB limit. The empty system configuration
// lets LoadConfigs succeed, so exit 0 means only that SaveConfig failed.
TEST_F(KemXmlDurabilityTest, FullDiskDuringSettingsSaveLeavesTheOldFileWhole) {
    WriteSettings("    <A>alt</A>\r\n");
    WriteSystemConfig("");
    const std::string before = Read(SettingsPath());
    const int result = RunInChild([] {
        if (!LoadConfigs())
            return 2;
        XmlWriteString(GetConfigNode(), "A", std::string(10000, 'x'));
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 3;
        return SaveConfig() ? 4 : 0;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Read(SettingsPath()), before);
}

// Each round kills the child later, at 5 + 3 × round ms (5, 8, … 77 ms in round 24), at some point
// of its add/delete loop. After each kill the file must parse and hold at least the 400 original
// members.
TEST_F(KemXmlDurabilityTest, ProcessKilledMidSaveNeverLeavesABrokenFile) {
    const std::string file = AddSchool("S", "Schule", {LargeClass(400)});
    for (int round = 0; round < 25; ++round) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            TKemXml kem;
            if (!kem.GetSchule("Schule") || !kem.SelectKlasse("5a"))
                _exit(2);
            for (int i = 0;; ++i) {
                kem.AddMember("Neu" + std::to_string(i));
                kem.DeleteMember("Neu" + std::to_string(i));
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + round * 3));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        XmlLoadResult loaded = LoadRoot(file);
        ASSERT_EQ(loaded.status, XmlLoadStatus::Ok) << "round " << round << ": " << loaded.message;
        TKemXml kem;
        ASSERT_TRUE(kem.GetSchule("Schule"));
        ASSERT_TRUE(kem.SelectKlasse("5a"));
        EXPECT_GE(kem.GetMemberCount(), 400) << "round " << round;
    }
}

// The child saves without pause while the parent parses the file 200 times. Every parse has to
// succeed.
TEST_F(KemXmlDurabilityTest, ReaderNeverSeesAHalfWrittenFileWhileAnotherProgramSaves) {
    const std::string file = AddSchool("S", "Schule", {LargeClass(300)});
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        TKemXml kem;
        if (!kem.GetSchule("Schule") || !kem.SelectKlasse("5a"))
            _exit(2);
        for (int i = 0;; ++i) {
            kem.AddMember("Neu" + std::to_string(i));
            kem.DeleteMember("Neu" + std::to_string(i));
        }
    }
    int failures = 0;
    for (int i = 0; i < 200; ++i) {
        if (LoadRoot(file).status != XmlLoadStatus::Ok)
            ++failures;
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    EXPECT_EQ(failures, 0);
}

}  // namespace
