// The teacher console as a whole program: started offscreen with every
// machine-wide place in a temporary folder, watched through its exit code,
// its log file and its registry store.

#include "tests/support/ChildProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// One console process; killed and reaped when the object goes, whatever the
// test did.
class ConsoleProcess {
public:
    ConsoleProcess(const std::vector<std::string>& environment, const std::string& outputFile) {
        std::vector<char*> envp;
        for (const std::string& entry : environment)
            envp.push_back(const_cast<char*>(entry.c_str()));
        envp.push_back(nullptr);
        char* argv[] = {const_cast<char*>(ORV_CONSOLE_PROGRAM), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const int error = posix_spawn(&pid_, ORV_CONSOLE_PROGRAM, &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0)
            pid_ = -1;
    }
    ~ConsoleProcess() {
        if (pid_ > 0 && !exitStatus_) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
    ConsoleProcess(const ConsoleProcess&) = delete;
    ConsoleProcess& operator=(const ConsoleProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    bool Running() {
        Poll();
        return pid_ > 0 && !exitStatus_;
    }
    void Signal(int signalNumber) const {
        if (pid_ > 0)
            ::kill(pid_, signalNumber);
    }
    // The exit code once the process ended within the limit; -signal when a
    // signal ended it; nullopt when it still runs.
    std::optional<int> WaitForExit(std::chrono::milliseconds limit) {
        WaitUntil([this] { return !Running(); }, limit);
        if (!exitStatus_)
            return std::nullopt;
        if (WIFEXITED(*exitStatus_))
            return WEXITSTATUS(*exitStatus_);
        return -WTERMSIG(*exitStatus_);
    }

private:
    void Poll() {
        if (pid_ <= 0 || exitStatus_)
            return;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_)
            exitStatus_ = status;
    }

    pid_t pid_ = -1;
    std::optional<int> exitStatus_;
};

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

    static int FreePort(int type) {
        const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        int port = 0;
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        if (fd >= 0)
            ::close(fd);
        return port;
    }

    // The console's environment: nothing of the machine's places, only the
    // temporary folder's; programPath decides its INI and log files.
    std::vector<std::string> Environment(const std::string& programFolder) const {
        std::vector<std::string> env = {
            "HOME=" + dir_.Path("home"),
            "XDG_CONFIG_HOME=" + dir_.Path("home/.config"),
            "XDG_DATA_HOME=" + dir_.Path("home/.local/share"),
            "XDG_CACHE_HOME=" + dir_.Path("home/.cache"),
            "XDG_RUNTIME_DIR=" + dir_.Path("runtime"),
            "TMPDIR=" + dir_.Path("tmp"),
            "ORV_COMMON_APPDATA=" + dir_.Path("common"),
            "ORV_REGISTRY_ROOT=" + dir_.Path("registry"),
            "ORV_MUTEX_PREFIX=orvtest/" + std::to_string(::getpid()) + "/" + dir_.path() + "/",
            "ORV_PROGRAM_PATH=" + dir_.Path(programFolder + "/OrvVandelL"),
            "ORV_PROGRAM_DIR=" + dir_.Path(programFolder),
            "ORV_REMOVABLE_ROOTS=" + dir_.Path("media"),
            "QT_QPA_PLATFORM=offscreen",
            "TZ=UTC",
            "LANG=C.UTF-8",
        };
        for (const char* inherited : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char* value = std::getenv(inherited))
                env.push_back(std::string(inherited) + "=" + value);
        return env;
    }

    std::unique_ptr<ConsoleProcess> Start(const std::string& programFolder = "prog") {
        auto process = std::make_unique<ConsoleProcess>(Environment(programFolder), dir_.Path("output.txt"));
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
