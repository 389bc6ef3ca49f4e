// The teacher console as a whole program: started offscreen with every
// machine-wide place in a temporary folder, watched through its exit code,
// its log file and its registry store.

#include "classroom/ServerConstants.h"
#include "platform/ResourceLimits.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/ConsoleProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#ifndef ORV_CONSOLE_PROGRAM
#error "ORV_CONSOLE_PROGRAM must name the built console"
#endif

namespace {

using namespace std::chrono_literals;
using orvtest::WaitUntil;

constexpr const char* kLogIni = "[SYSLOG]\nEnable=1\nUseFile=1\nMask=255\n";
constexpr auto kStartLimit = std::chrono::seconds(30);  // generous: sanitizers and a busy machine
constexpr auto kEndLimit = std::chrono::seconds(30);

using orvtest::ConsoleProcess;

class ConsoleProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"home", "runtime", "tmp", "common", "registry", "media", "prog", "prog2"})
            dir_.MakeFolder(folder);
        ::chmod(dir_.Path("runtime").c_str(), 0700);
        dir_.WriteFile("prog/OrvVandelL.ini", kLogIni);
        dir_.WriteFile("prog2/OrvVandelL.ini", kLogIni);
    }

    // Adverts and the student server on loopback and on ports of this test
    // only, so that no datagram reaches a real network.
    void WriteLoopbackSystemConfig() const {
        dir_.WriteFile("common/ORV/Vandel/OrvVandel.xml",
                       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Root>\r\n<Config>\r\n"
                       "<AdvertiseIP>127.0.0.1</AdvertiseIP>\r\n<AdvertisePort>" +
                           std::to_string(FreePort(SOCK_DGRAM)) + "</AdvertisePort>\r\n<TcpCtrlServerPort>" +
                           std::to_string(FreePort(SOCK_STREAM)) + "</TcpCtrlServerPort>\r\n</Config>\r\n</Root>\r\n");
    }

    static int FreePort(int type) { return orvtest::FreeLoopbackPort(type); }

    std::vector<std::string> Environment(const std::string& programFolder) const {
        return orvtest::ConsoleEnvironment(dir_, programFolder);
    }

    std::unique_ptr<ConsoleProcess> Start(const std::string& programFolder = "prog") {
        auto process =
            std::make_unique<ConsoleProcess>(ORV_CONSOLE_PROGRAM, Environment(programFolder), dir_.Path("output.txt"));
        EXPECT_TRUE(process->Started());
        return process;
    }

    std::string Log(const std::string& programFolder = "prog") const {
        const std::string path = dir_.Path(programFolder + "/OrvVandelL.log");
        return ::access(path.c_str(), F_OK) == 0 ? dir_.ReadFile(programFolder + "/OrvVandelL.log") : "";
    }
    bool LogContains(const std::string& text, const std::string& programFolder = "prog") const {
        return Log(programFolder).find(text) != std::string::npos;
    }
    bool WaitForLog(const std::string& text, const std::string& programFolder = "prog") const {
        return WaitUntil([&] { return LogContains(text, programFolder); }, kStartLimit);
    }
    std::string LastLogRecord(const std::string& programFolder = "prog") const {
        std::string log = Log(programFolder);
        while (!log.empty() && (log.back() == '\n' || log.back() == '\r'))
            log.pop_back();
        return log.substr(log.find_last_of('\n') + 1);
    }
    bool ConsoleMarkerSet() const {
        const std::string path = dir_.Path("registry/HKLM.xml");
        return ::access(path.c_str(), F_OK) == 0 && dir_.ReadFile("registry/HKLM.xml").find("KvActive") != std::string::npos;
    }
    std::string Output() const { return dir_.ReadFile("output.txt"); }

    orvtest::TempDir dir_;
};

constexpr const char* kLoopRuns = "Message loop runs";

TEST_F(ConsoleProcessTest, FreshDataFolderStartsStaysUpAndEndsInOrderOnSigterm) {
    WriteLoopbackSystemConfig();
    auto console = Start();
    ASSERT_TRUE(WaitForLog(kLoopRuns)) << Log() << Output();
    EXPECT_TRUE(console->Running());
    EXPECT_TRUE(ConsoleMarkerSet());
    EXPECT_NE(dir_.ReadFile("home/ORV/Vandel/Schulen/Schule/Schule.xml").find("<Klasse name=\"Klasse\">"),
              std::string::npos);

    console->Signal(SIGTERM);
    EXPECT_EQ(console->WaitForExit(kEndLimit), 0) << Output();
    EXPECT_TRUE(LogContains("Termination requested (signal 15)")) << Log();
    EXPECT_NE(LastLogRecord().find("--- LogEnd"), std::string::npos) << Log();
    EXPECT_FALSE(ConsoleMarkerSet());
}

// The soft limit on open descriptors of a running process, from
// /proc/PID/limits; nullopt when it cannot be read.
std::optional<uint64_t> SoftDescriptorLimitOf(pid_t pid) {
    std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
    const std::string prefix = "Max open files";
    for (std::string line; std::getline(limits, line);) {
        if (line.rfind(prefix, 0) != 0) continue;
        std::istringstream values(line.substr(prefix.size()));
        uint64_t soft = 0;
        if (values >> soft) return soft;
    }
    return std::nullopt;
}

// Sets this process's soft descriptor limit for a scope; a program started
// meanwhile inherits it.
class ScopedSoftDescriptorLimit {
public:
    explicit ScopedSoftDescriptorLimit(uint64_t soft) {
        plat::GetDescriptorLimit(saved_);
        EXPECT_TRUE(plat::SetDescriptorSoftLimit(soft));
    }
    ~ScopedSoftDescriptorLimit() { plat::SetDescriptorSoftLimit(saved_.soft); }
    ScopedSoftDescriptorLimit(const ScopedSoftDescriptorLimit&) = delete;
    ScopedSoftDescriptorLimit& operator=(const ScopedSoftDescriptorLimit&) = delete;

private:
    plat::DescriptorLimit saved_;
};

// A class and its transfers, and the bounds on connections that wait to log
// on, need more descriptors than the soft limit that a desktop session
// usually gives (1024): the console raises it as it starts to what they
// need, within the hard limit, and no further.
TEST_F(ConsoleProcessTest, StartRaisesTheDescriptorLimitToWhatTheBoundsNeed) {
    WriteLoopbackSystemConfig();
    plat::DescriptorLimit limit;
    ASSERT_TRUE(plat::GetDescriptorLimit(limit));
    ASSERT_GE(limit.hard, 256u);
    std::unique_ptr<ConsoleProcess> console;
    {
        // Started with the usual limit, or below it when the hard one is.
        ScopedSoftDescriptorLimit lowered(std::min<uint64_t>(1024, limit.hard));
        console = Start();
    }
    ASSERT_TRUE(WaitForLog(kLoopRuns)) << Log() << Output();
    EXPECT_EQ(SoftDescriptorLimitOf(console->Pid()), std::min(kWantedDescriptors, limit.hard));

    console->Signal(SIGTERM);
    EXPECT_EQ(console->WaitForExit(kEndLimit), 0) << Output();
}

TEST_F(ConsoleProcessTest, SecondInstanceEndsWithCode0AndLeavesTheFirstAlone) {
    WriteLoopbackSystemConfig();
    auto first = Start();
    ASSERT_TRUE(WaitForLog(kLoopRuns)) << Log() << Output();

    auto second = Start("prog2");
    EXPECT_EQ(second->WaitForExit(kEndLimit), 0) << Output();
    EXPECT_TRUE(LogContains("JOL L active - application exit", "prog2")) << Log("prog2");
    EXPECT_FALSE(LogContains("InitServer", "prog2"));
    EXPECT_TRUE(ConsoleMarkerSet());  // the first console's
    EXPECT_TRUE(first->Running());

    first->Signal(SIGINT);
    EXPECT_EQ(first->WaitForExit(kEndLimit), 0) << Output();
    EXPECT_FALSE(ConsoleMarkerSet());
}

TEST_F(ConsoleProcessTest, FailedStartUpEndsWithItsExitCodeAfterTheBox) {
    struct Case {
        const char* name;
        const char* file;  // relative to the temporary folder
        const char* content;
        int exitCode;
        const char* boxText;
    };
    const Case cases[] = {
        {"damaged system configuration", "common/ORV/Vandel/OrvVandel.xml", "<Root><Config>", 4,
         "Die Systemkonfiguration"},
        {"station import file missing", "prog/OrvVandelL.ini",
         "[SYSLOG]\nEnable=1\nUseFile=1\nMask=255\n[OrvStation]\nEnabled=1\nImportFile=/nonexistent/JolImport.ini\n",
         5, "Importdatei"},
        {"default school cannot be written", "home/ORV/Vandel/Schulen/Schule", "a file, not a folder", 6,
         "konnte nicht erstellt werden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        dir_.WriteFile(c.file, c.content);
        {
            auto console = Start();
            // The box waits for the teacher; a termination request answers it.
            ASSERT_TRUE(WaitForLog("MessageBox(")) << Log() << Output();
            console->Signal(SIGTERM);
            EXPECT_EQ(console->WaitForExit(kEndLimit), c.exitCode) << Output();
        }
        EXPECT_TRUE(LogContains(c.boxText)) << Log();
        EXPECT_FALSE(LogContains(kLoopRuns));
        EXPECT_NE(LastLogRecord().find("--- LogEnd"), std::string::npos) << Log();
        EXPECT_FALSE(ConsoleMarkerSet());
        EXPECT_EQ(dir_.ReadFile(c.file), c.content);
        // The next case starts on a fresh machine.
        ASSERT_EQ(std::remove(dir_.Path("prog/OrvVandelL.log").c_str()), 0);
        for (const char* folder : {"home", "common", "registry"}) {
            const std::string command = "rm -rf '" + dir_.Path(folder) + "'";
            ASSERT_EQ(std::system(command.c_str()), 0);
        }
    }
}

}  // namespace
