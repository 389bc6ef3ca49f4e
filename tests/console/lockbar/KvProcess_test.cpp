// The Kv mode as a whole program, started through the OrvKv link with every
// machine-wide place in a temporary folder and the student server on
// loopback ports of this test: it stays up with its bar, a room computer
// logs on and gets row 0's locks, and a termination request ends it in
// order.
#include "tests/support/ChildProgram.h"
#include "tests/support/ConsoleProcess.h"
#include "tests/support/SimulatedStudent.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef ORV_KV_PROGRAM
#error "ORV_KV_PROGRAM must name the OrvKv link"
#endif

namespace {

using namespace std::chrono_literals;
using orvtest::WaitUntil;

constexpr auto kLimit = std::chrono::seconds(30);  // generous: sanitizers and a busy machine

class KvProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"home", "runtime", "tmp", "common", "registry", "media", "prog"})
            dir.MakeFolder(folder);
        ::chmod(dir.Path("runtime").c_str(), 0700);
        dir.WriteFile("prog/OrvVandelL.ini", "[SYSLOG]\nEnable=1\nUseFile=1\nMask=255\n");
        tcpPort = orvtest::FreeLoopbackPort(SOCK_STREAM);
        // Adverts and the server on loopback only; room R1 with two
        // computers whose sound row 0 locks.
        dir.WriteFile("common/ORV/Vandel/OrvVandel.xml",
                      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Root>\r\n<Config>\r\n"
                      "<Raum>R1</Raum>\r\n<AdvertiseIP>127.0.0.1</AdvertiseIP>\r\n<AdvertisePort>" +
                          std::to_string(orvtest::FreeLoopbackPort(SOCK_DGRAM)) +
                          "</AdvertisePort>\r\n<TcpCtrlServerPort>" + std::to_string(tcpPort) +
                          "</TcpCtrlServerPort>\r\n<SoundProtect>1</SoundProtect>\r\n</Config>\r\n"
                          "<Room name=\"R1\"><COMPUTER name=\"PC01\"/><COMPUTER name=\"PC02\"/></Room>\r\n</Root>\r\n");
    }

    std::string Log() const {
        const std::string path = dir.Path("prog/OrvVandelL.log");
        return ::access(path.c_str(), F_OK) == 0 ? dir.ReadFile("prog/OrvVandelL.log") : "";
    }

    orvtest::TempDir dir;
    int tcpPort = 0;
};

TEST_F(KvProcessTest, StaysUpWithItsBarServesTheRoomAndEndsOnRequest) {
    ASSERT_NE(tcpPort, 0);
    orvtest::ConsoleProcess kv(ORV_KV_PROGRAM, orvtest::ConsoleEnvironment(dir, "prog"), dir.Path("output.txt"));
    ASSERT_TRUE(kv.Started());
    ASSERT_TRUE(WaitUntil([&] { return Log().find("Message loop runs") != std::string::npos; }, kLimit)) << Log();

    StudentIdentity identity;
    identity.pc = "PC01";
    SimulatedStudent student(identity);
    ASSERT_TRUE(WaitUntil([&] { return student.Connect(static_cast<uint16_t>(tcpPort)); }, kLimit)) << Log();
    const auto locks = student.WaitFor("SetBlock", 1, 20s);
    ASSERT_TRUE(locks) << Log();
    EXPECT_EQ(locks->Attr("sound"), "1");
    EXPECT_EQ(locks->Attr("pc"), "0");
    EXPECT_TRUE(kv.Running());

    kv.Signal(SIGTERM);
    EXPECT_EQ(kv.WaitForExit(kLimit), 0) << dir.ReadFile("output.txt");
    EXPECT_TRUE(student.WaitForClosed());
    EXPECT_NE(Log().find("--- LogEnd"), std::string::npos);
}

}  // namespace
