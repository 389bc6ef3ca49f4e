// The stream settings, the stream key and the four stream commands.

#include "classroom/ScreenStream.h"

#include "base/Paths.h"
#include "schooldata/ConfigFiles.h"
#include "tests/support/SchoolFixture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

namespace {

constexpr uint32_t kTestKey = 0x12345678;  // "305419896" on the wire

// Puts the stream values back after each test.
class SavedStreamValues {
public:
    // Captures the four stream globals with valid set to false. The destructor writes them back
    // through SetScreenStreamValues, so a test that changes them leaves no trace for later tests.
    SavedStreamValues()
        : m_saved{ScreenStreamAddr.load(), ScreenStreamGroup.load(), ScreenStreamUdpPort.load(),
                  ScreenStreamKey.load(), false} {}
    ~SavedStreamValues() { SetScreenStreamValues(m_saved); }

private:
    ScreenStreamValues m_saved;
};

// Builds an address in host order with a as the highest octet. For example, Ip(127, 0, 0, 1) is
// 0x7F000001.
uint32_t Ip(int a, int b, int c, int d) {
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(b) << 16 | static_cast<uint32_t>(c) << 8 |
           static_cast<uint32_t>(d);
}

// Knows one host name; everything else is unknown.
uint32_t FakeResolve(const std::string& host) { return host == "lehrer-pc" ? htonl(Ip(10, 0, 0, 5)) : 0; }

// Compares builder output with literal wire text. The literals pin down the attribute order, the
// way values are encoded and the self-closing form. ScreenStreamKey is set first so the key
// attribute is the same in every case.
TEST(ScreenStreamTest, CommandsAreWrittenExactlyAsTheStudentProgramReadsThem) {
    SavedStreamValues saved;
    ScreenStreamKey = kTestKey;
    struct Case {
        const char* name;
        std::string text;
        const char* wire;
    };
    const Case cases[] = {
        {"send start to broadcast", BuildSendScreenStartCmd(0xFFFFFFFFu, 3865),
         R"(<SendScreenStart ip="NDI5NDk2NzI5NQ==" port="Mzg2NQ==" key="MzA1NDE5ODk2" fwait="MA==" )"
         R"(fcount="MA==" pktdelay="MjAxMg==" pktsize="MjAxMg=="/>)"},
        {"send start over TCP", BuildSendScreenStartTcpCmd(Ip(127, 0, 0, 1), 3865, 5901),
         R"(<SendScreenStart ip="MjEzMDcwNjQzMw==" port="Mzg2NQ==" key="MzA1NDE5ODk2" fwait="NTkwMQ==" )"
         R"(fcount="MQ==" pktdelay="MjAxMg==" pktsize="MjAxMg=="/>)"},
        {"send stop", BuildSendScreenStopCmd(3865), R"(<SendScreenStop port="Mzg2NQ==" key="MzA1NDE5ODk2"/>)"},
        {"receive start from any address", BuildRecvScreenStartCmd(0, 3865),
         R"(<RecvScreenStart ip="MA==" port="Mzg2NQ==" key="MzA1NDE5ODk2" timeout="MjAxMg=="/>)"},
        {"receive start from a group", BuildRecvScreenStartCmd(Ip(239, 1, 2, 3), 3865),
         R"(<RecvScreenStart ip="NDAwOTgyMDY3NQ==" port="Mzg2NQ==" key="MzA1NDE5ODk2" timeout="MjAxMg=="/>)"},
        {"receive stop", BuildRecvScreenStopCmd(3865), R"(<RecvScreenStop port="Mzg2NQ==" key="MzA1NDE5ODk2"/>)"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, c.wire) << c.name;
}

TEST(ScreenStreamTest, SettingsGiveAddressGroupAndPort) {
    struct Case {
        const char* ipText;
        int32_t port;
        uint32_t addr;
        uint32_t group;
        uint32_t streamPort;
        bool valid;
    };
    // The addr column stays in host order even though FakeResolve returns network order, so
    // lehrer-pc gives Ip(10, 0, 0, 5). A case is invalid when the address is zero or the port is
    // outside 1 to 65535. Invalid cases report port 0 but keep any address they found.
    const Case cases[] = {
        {"255.255.255.255", 3865, 0xFFFFFFFFu, 0, 3865, true},
        {"239.1.2.3", 3865, Ip(239, 1, 2, 3), Ip(239, 1, 2, 3), 3865, true},
        {"224.0.0.1", 3865, Ip(224, 0, 0, 1), Ip(224, 0, 0, 1), 3865, true},
        // Only 224 and 239 count as groups for the student programs.
        {"230.1.2.3", 3865, Ip(230, 1, 2, 3), 0, 3865, true},
        {"225.0.0.1", 3865, Ip(225, 0, 0, 1), 0, 3865, true},
        {"238.255.255.255", 3865, Ip(238, 255, 255, 255), 0, 3865, true},
        {"192.168.1.255:4000", 3866, Ip(192, 168, 1, 255), 0, 3866, true},  // the text's port is not the stream's
        {"lehrer-pc", 3865, Ip(10, 0, 0, 5), 0, 3865, true},
        {"", 3865, 0, 0, 0, false},
        {"0.0.0.0", 3865, 0, 0, 0, false},
        {"no-such-host", 3865, 0, 0, 0, false},
        {"10.0.0.1", 0, Ip(10, 0, 0, 1), 0, 0, false},
        {"10.0.0.1", -1, Ip(10, 0, 0, 1), 0, 0, false},
        {"10.0.0.1", 65536, Ip(10, 0, 0, 1), 0, 0, false},
        {"10.0.0.1", 65535, Ip(10, 0, 0, 1), 0, 65535, true},
    };
    for (const Case& c : cases) {
        // TEACHER is the computer name the key is derived from. It is passed the same way in every
        // case, so the key check below compares against one value.
        const ScreenStreamValues v = ComputeScreenStreamValues(c.ipText, c.port, "TEACHER", FakeResolve);
        EXPECT_EQ(v.addr, c.addr) << c.ipText;
        EXPECT_EQ(v.group, c.group) << c.ipText;
        EXPECT_EQ(v.port, c.streamPort) << c.ipText << " " << c.port;
        EXPECT_EQ(v.valid, c.valid) << c.ipText << " " << c.port;
        // Computed in every case, so a stop always carries the same key as a start.
        EXPECT_EQ(v.key, ComputeScreenStreamKey("TEACHER")) << c.ipText;
    }
}

// The key depends only on the computer name. The expected values hold for the installation text
// named in the comment below.
TEST(ScreenStreamTest, KeyIsTheCrcOfComputerNameAndInstallation) {
    struct Case {
        const char* computer;
        uint32_t key;
    };
    // CRC-32 of "<computer>OrvVandel".
    const Case cases[] = {{"TEACHER", 0x2f059814u}, {"LEHRER-PC", 0xe25e881eu}, {"", 0x30c34fceu}};
    for (const Case& c : cases) EXPECT_EQ(ComputeScreenStreamKey(c.computer), c.key) << c.computer;
    // Case matters: upper and lower case names give different keys.
    EXPECT_NE(ComputeScreenStreamKey("TEACHER"), ComputeScreenStreamKey("teacher"));
}

TEST(ScreenStreamTest, MulticastMeansFirstOctet224Or239) {
    struct Case {
        uint32_t addr;
        bool multicast;
    };
    // These cases test the edges. 223 and 240 lie just outside 224 to 239, and 225 and 238 lie
    // inside that range but still do not count. Broadcast and zero are not multicast either.
    const Case cases[] = {
        {Ip(224, 0, 0, 0), true},        {Ip(239, 255, 255, 255), true}, {Ip(223, 255, 255, 255), false},
        {Ip(225, 0, 0, 0), false},       {Ip(238, 0, 0, 0), false},      {Ip(240, 0, 0, 0), false},
        {0xFFFFFFFFu, false},            {0, false},
    };
    // std::hex prints the failing address in hexadecimal, which makes its octets easy to read.
    for (const Case& c : cases) EXPECT_EQ(IsMulticastAddress(c.addr), c.multicast) << std::hex << c.addr;
}

// A null connection is refused with false instead of being dereferenced.
TEST(ScreenStreamTest, SendingToNoConnectionFails) { EXPECT_FALSE(SendStreamCommand(nullptr, "<Pong />")); }

class ScreenStreamConfigTest : public orvtest::SchoolFixture {
protected:
    // Configs are released before the base fixture's teardown. The saved member then restores the
    // stream globals when the fixture object is destroyed, which happens after TearDown.
    void TearDown() override {
        ReleaseConfigs();
        SchoolFixture::TearDown();
    }
    SavedStreamValues saved;
};

// With no stream settings in the system configuration, InitScreenStream succeeds with the
// broadcast address, no group and port 3865. The key comes from the local computer's name.
TEST_F(ScreenStreamConfigTest, DefaultsStreamToTheBroadcastAddressOnPort3865) {
    ASSERT_TRUE(LoadConfigs());
    EXPECT_TRUE(InitScreenStream());
    EXPECT_EQ(ScreenStreamAddr.load(), 0xFFFFFFFFu);
    EXPECT_EQ(ScreenStreamGroup.load(), 0u);
    EXPECT_EQ(ScreenStreamUdpPort.load(), 3865u);
    EXPECT_EQ(ScreenStreamKey.load(), ComputeScreenStreamKey(GetLocalComputerName()));
}

TEST_F(ScreenStreamConfigTest, ReadsAddressAndPortFromTheSystemConfiguration) {
    // The configuration is written before LoadConfigs so that InitScreenStream reads these values.
    // A first octet of 239 makes the group equal to the address.
    WriteSystemConfig(
        "    <ScreenStreamIP>239.1.2.3</ScreenStreamIP>\r\n"
        "    <ScreenStreamPort>4100</ScreenStreamPort>\r\n");
    ASSERT_TRUE(LoadConfigs());
    EXPECT_TRUE(InitScreenStream());
    EXPECT_EQ(ScreenStreamAddr.load(), Ip(239, 1, 2, 3));
    EXPECT_EQ(ScreenStreamGroup.load(), Ip(239, 1, 2, 3));
    EXPECT_EQ(ScreenStreamUdpPort.load(), 4100u);
}

TEST_F(ScreenStreamConfigTest, ZeroPortFailsAndCommandsCarryPortZero) {
    WriteSystemConfig("    <ScreenStreamPort>0</ScreenStreamPort>\r\n");
    ASSERT_TRUE(LoadConfigs());
    // Port 0 makes InitScreenStream fail, yet it still stores port 0 and a computed key. Commands
    // built afterwards therefore carry port 0, and a stop still carries the same key as a start.
    EXPECT_FALSE(InitScreenStream());
    EXPECT_EQ(ScreenStreamUdpPort.load(), 0u);
    EXPECT_NE(ScreenStreamKey.load(), 0u);
}

}  // namespace
