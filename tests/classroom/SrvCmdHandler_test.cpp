/*
 * Exercises the student server's command handlers in two ways: against configuration files written
 * by the school fixture, and against a plain TTcpConn built on a Unix socket pair. PlainConn wraps
 * one end of the pair as the connection and keeps the other end as a non-blocking peer. Its
 * WireReader turns the peer's bytes into elements, so a test can call a handler directly and then
 * read what it sent. The configuration tests release, rewrite and reload both files before each
 * read, so every value comes from that case's own files.
 */
#include "classroom/SrvCmdHandler.h"

#include "base/Paths.h"
#include "classroom/FileTransferHandlers.h"
#include "classroom/KemCmd.h"
#include "classroom/KemCmdHandler.h"
#include "classroom/KemUserList.h"
#include "classroom/ScreenShots.h"
#include "classroom/ScreenStream.h"
#include "classroom/TcpConn.h"
#include "schooldata/ConfigFiles.h"
#include "schooldata/KemXml.h"
#include "tests/support/SchoolFixture.h"
#include "tests/support/StudentWire.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A plain connection, not a student's server connection, over a socket pair.
struct PlainConn {
    PlainConn() {
        int fds[2];
        EXPECT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds));
        conn = new TTcpConn(fds[0], CSockAddrIn{});
        peer = fds[1];
        // Non-blocking, so Read takes whatever is already in the socket and stops instead of
        // waiting for more.
        fcntl(peer, F_SETFL, O_NONBLOCK);
    }
    ~PlainConn() {
        // The connection is given back through Release, not deleted, although it was created with
        // new.
        conn->Release();
        close(peer);
    }
    std::vector<WireElement> Read() {
        char buffer[4096];
        for (;;) {
            const ssize_t n = recv(peer, buffer, sizeof buffer, 0);
            // A negative result (nothing left) and zero (peer closed) both end the drain, so Read
            // only sees what was sent before it was called.
            if (n <= 0) break;
            reader.Feed(buffer, static_cast<size_t>(n));
        }
        std::vector<WireElement> out;
        while (auto element = reader.Next()) out.push_back(*element);
        return out;
    }
    TTcpConn* conn;
    int peer;
    WireReader reader;
};

TKemCmd Element(const std::string& name) {
    TKemCmd cmd;
    cmd.Name = name;
    return cmd;
}

class SrvCmdHandlerTest : public orvtest::SchoolFixture {};

TEST_F(SrvCmdHandlerTest, PingTimeoutFromTheSystemConfiguration) {
    struct Case {
        const char* xml;
        uint32_t expected;
    };
    // Missing or negative values give 30, zero stays 0, and 1 to 4 are raised to 5, while 5 and
    // 120 are kept.
    const Case cases[] = {
        {"", 30},
        {"<TcpPingTimeout>0</TcpPingTimeout>", 0},
        {"<TcpPingTimeout>1</TcpPingTimeout>", 5},
        {"<TcpPingTimeout>4</TcpPingTimeout>", 5},
        {"<TcpPingTimeout>5</TcpPingTimeout>", 5},
        {"<TcpPingTimeout>120</TcpPingTimeout>", 120},
        {"<TcpPingTimeout>-7</TcpPingTimeout>", 30},
    };
    for (const Case& c : cases) {
        // Without the release, LoadConfigs could keep the previous case's files and the case would
        // test nothing.
        ReleaseConfigs();
        WriteSettings("");
        WriteSystemConfig(c.xml);
        ASSERT_TRUE(LoadConfigs());
        EXPECT_EQ(c.expected, ReadTcpPingTimeout()) << c.xml;
    }
}

TEST_F(SrvCmdHandlerTest, InitCommandHandlerRegistersEveryHandlerAndThePingTimeout) {
    WriteSettings("");
    WriteSystemConfig(
        "<TcpPingTimeout>3</TcpPingTimeout><ScreenStreamIP>239.1.2.3</ScreenStreamIP>"
        "<ScreenStreamPort>4000</ScreenStreamPort>");
    ASSERT_TRUE(LoadConfigs());
    // InitCommandHandler changes the process-wide default receive timeout: the configured 3
    // becomes 5. The old default is saved here and restored at once so later tests are unaffected.
    const uint32_t before = TTcpConn::DefaultRecvTimeout();
    const ScreenStreamValues savedStream{ScreenStreamAddr.load(), ScreenStreamGroup.load(),
                                         ScreenStreamUdpPort.load(), ScreenStreamKey.load(), false};
    SetScreenStreamValues({});
    InitCommandHandler();
    EXPECT_EQ(5u, TTcpConn::DefaultRecvTimeout());
    TTcpConn::SetDefaultRecvTimeout(before);
    // The stream settings are taken at start-up, so that the first broadcast
    // already carries them.
    EXPECT_EQ(0xEF010203u, ScreenStreamAddr.load());
    EXPECT_EQ(0xEF010203u, ScreenStreamGroup.load());
    EXPECT_EQ(4000u, ScreenStreamUdpPort.load());
    EXPECT_EQ(ComputeScreenStreamKey(GetLocalComputerName()), ScreenStreamKey.load());
    SetScreenStreamValues(savedStream);
    const std::pair<const char*, TKemCmdHandlerFunc> expected[] = {
        {"ping", SrvPingHandler},
        {"Pong", SrvPongHandler},
        {"ErrorMsg", SrvMsgHandler},
        {"InfoMsg", SrvMsgHandler},
        {"BlockStatus", SrvBlockStatusHandler},
        {"IDENTIFY", SrvIdentifyHandler},
        {"WriteFile", SrvFileWriteHandler},
        {"readfile", SrvFileReadHandler},
        {"ListFile", SrvListFileHandler},
        {"SetScreen", SrvSetScreenHandler},
        {"ClearDataPartition", SrvClearDataPartitionHandler},
    };
    // Handlers are compared as function pointers under the exact registered spellings, such as
    // "IDENTIFY" and "readfile".
    for (const auto& [name, handler] : expected) EXPECT_EQ(handler, glbKemCmdHandler().FindHandler(name)) << name;
}

TEST_F(SrvCmdHandlerTest, IdentifyOnAPlainConnectionIsRefusedAsInternalError) {
    PlainConn plain;
    TKemCmd cmd = Element("Identify");
    cmd.SetAttr("pc", "PC01");
    // The handler is called directly, bypassing the table. On a plain connection it answers with
    // identified "0" and the error text, and marks the connection as closing.
    SrvIdentifyHandler(plain.conn, &cmd, nullptr);
    const std::vector<WireElement> got = plain.Read();
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ("0", got[0].Attr("identified"));
    EXPECT_EQ("5", got[0].Attr("timeout"));
    EXPECT_EQ("internal server error", got[0].body);
    EXPECT_TRUE(plain.conn->IsClosing());
}

TEST_F(SrvCmdHandlerTest, KeepAlivesOnAPlainConnectionCloseIt) {
    // Both keep-alive handlers are checked: each must close a plain connection without writing
    // anything.
    for (TKemCmdHandlerFunc handler : {SrvPingHandler, SrvPongHandler}) {
        PlainConn plain;
        TKemCmd cmd = Element("Ping");
        handler(plain.conn, &cmd, nullptr);
        EXPECT_TRUE(plain.conn->IsClosing());
        EXPECT_TRUE(plain.Read().empty());
    }
}

TEST_F(SrvCmdHandlerTest, StatusHandlersIgnoreConnectionsWithoutEntry) {
    PlainConn plain;
    TKemCmd status = Element("BlockStatus");
    // These handlers find no entry for the plain connection, so they neither reply nor close it.
    status.SetAttrBool("pc", true);
    SrvBlockStatusHandler(plain.conn, &status, nullptr);
    SrvClearDataPartitionHandler(plain.conn, &status, nullptr);
    SrvMsgHandler(plain.conn, &status, nullptr);
    EXPECT_FALSE(plain.conn->IsClosing());
    EXPECT_TRUE(plain.Read().empty());
}

}  // namespace
