/*
 * Runs the TCP socket wrapper against real loopback connections. Pair builds the usual three
 * sockets: a listener on a port the system picks, a client connected to it, and the accepted
 * server side. The tests cover argument checks on closed sockets, transfers both ways,
 * close-on-exec descriptors, receive and send time-outs, and SendAll's partial results when time
 * runs out or the peer resets. They also cover orderly and graceful close, Shutdown waking a
 * blocked reader, Accept replacing a target's socket, port rebinding, options and waits on high
 * descriptors. FillUp clogs a send path so that send time-outs become visible.
 */
#include "base/TcpSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr unsigned kLong = 10000;  // ms; only reached when something is broken
constexpr uint32_t kLoopback = 0x7F000001;

CSockAddrIn Loopback(uint16_t port) {
    CSockAddrIn address;
    address.Set(kLoopback, port);
    return address;
}

// A failing F_GETFD, as on a closed descriptor, counts as not close-on-exec.
bool IsCloseOnExec(int fd) {
    const int flags = fcntl(fd, F_GETFD);
    return flags >= 0 && (flags & FD_CLOEXEC) != 0;
}

// A listener on a free loopback port and one connection to it.
struct Pair {
    CTcpSocket listener;
    CTcpSocket client;
    CTcpSocket server;
    // Filled by Accept with the client's address.
    CSockAddrIn peer;

    void Open() {
        ASSERT_TRUE(listener.Create());
        ASSERT_TRUE(listener.Bind(Loopback(0)));
        ASSERT_TRUE(listener.Listen(5));
        // Binding to port 0 lets the system pick a free port. GetLocalPort has to read it back
        // before the client can connect to it.
        ASSERT_NE(listener.GetLocalPort(), 0);
        ASSERT_TRUE(client.Create());
        ASSERT_TRUE(client.Connect(Loopback(listener.GetLocalPort())));
        // Accept runs after Connect has returned and takes the connection from the listen backlog
        // of 5.
        ASSERT_TRUE(listener.Accept(server, peer));
    }
};

// Fills the send path until no room opens within a while: the data that
// loopback moves into the peer's receive buffer frees room for a moment.
void FillUp(CTcpSocket& socket) {
    // Shrinks the send buffer so it fills after fewer rounds. The loop ends at the first send that
    // finds no room within 100 ms, and 10000 rounds without that fail the test.
    ASSERT_TRUE(socket.SetOption(SOL_SOCKET, SO_SNDBUF, 4096));
    std::vector<char> block(65536, 'x');
    for (int i = 0; i < 10000; ++i) {
        if (socket.Send(block.data(), static_cast<int>(block.size()), 100) == kSocketTimedOut) {
            return;
        }
    }
    FAIL() << "the send buffer never filled";
}

TEST(TcpSocket, DataOperationsCheckTheSocketFirstThenTheArguments) {
    Pair pair;
    pair.Open();
    CTcpSocket none;
    char buffer[4] = {};
    struct Case {
        ISocket* socket;
        const void* data;
        int length;
        int expected;
    };
    // A socket-less object reports kSocketNoSocket even with bad arguments, so the socket is
    // checked first. On an open socket a negative length, or a null buffer with a non-zero length,
    // gives kSocketBadArguments. A null buffer with length 0 returns 0.
    const Case cases[] = {
        {&none, buffer, 4, kSocketNoSocket},
        {&none, nullptr, -1, kSocketNoSocket},
        {&pair.client, buffer, -1, kSocketBadArguments},
        {&pair.client, nullptr, 0, 0},
        {&pair.client, nullptr, 4, kSocketBadArguments},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.socket->Send(c.data, c.length, 100), c.expected) << c.length;
        EXPECT_EQ(c.socket->SendAll(c.data, c.length, 100), c.expected) << c.length;
        EXPECT_EQ(c.socket->Recv(const_cast<void*>(c.data), c.length, 100), c.expected) << c.length;
    }
    // With nothing to send, SendAll returns 0 even without a socket.
    EXPECT_EQ(none.SendAll(nullptr, 0, 100), 0);
    EXPECT_FALSE(none.WaitRead(0));
    EXPECT_FALSE(none.WaitWrite(0));
    EXPECT_FALSE(none.Bind(Loopback(0)));
    EXPECT_FALSE(none.Connect(Loopback(1)));
    CSockAddrIn address;
    EXPECT_FALSE(none.GetSockName(address));
    EXPECT_EQ(none.GetLocalPort(), 0);
}

TEST(TcpSocket, ConnectsAcceptsAndMovesBytesBothWays) {
    Pair pair;
    pair.Open();
    // Accept reports the client's address, which on loopback is 127.0.0.1.
    EXPECT_EQ(ntohl(pair.peer.sin_addr.s_addr), kLoopback);
    CSockAddrIn name;
    ASSERT_TRUE(pair.client.GetPeerName(name));
    EXPECT_EQ(ntohs(name.sin_port), pair.listener.GetLocalPort());

    EXPECT_EQ(pair.client.Send("hello", 5, kLong), 5);
    char buffer[16] = {};
    EXPECT_EQ(pair.server.Recv(buffer, sizeof buffer, kLong), 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");

    // With kSocketNoWait the receive does not wait, so the test expects loopback to have delivered
    // the reply by the time SendAll returns.
    EXPECT_EQ(pair.server.SendAll("reply", 5, kSocketNoWait), 5);
    EXPECT_EQ(pair.client.Recv(buffer, sizeof buffer, kSocketNoWait), 5);
    EXPECT_EQ(std::string(buffer, 5), "reply");
}

TEST(TcpSocket, EveryDescriptorIsCloseOnExec) {
    Pair pair;
    pair.Open();
    EXPECT_TRUE(IsCloseOnExec(pair.listener.GetHandle()));
    EXPECT_TRUE(IsCloseOnExec(pair.client.GetHandle()));
    EXPECT_TRUE(IsCloseOnExec(pair.server.GetHandle()));
    int handle = -1;
    CTcpSocket other;
    ASSERT_TRUE(other.Create());
    ASSERT_TRUE(other.Connect(Loopback(pair.listener.GetLocalPort())));
    CSockAddrIn peer;
    // AcceptHandle hands over a raw descriptor instead of a socket object, so the test closes it
    // itself.
    ASSERT_TRUE(pair.listener.AcceptHandle(handle, peer));
    EXPECT_TRUE(IsCloseOnExec(handle));
    close(handle);
}

TEST(TcpSocket, ReceiveWithoutDataTimesOut) {
    Pair pair;
    pair.Open();
    char buffer[8];
    // Nothing was sent, so the 50 ms wait ends in kSocketTimedOut, WaitRead(0) is false and
    // PollRead(0) is 0. Once one byte arrives, PollRead returns 1.
    EXPECT_EQ(pair.server.Recv(buffer, sizeof buffer, 50), kSocketTimedOut);
    EXPECT_FALSE(pair.server.WaitRead(0));
    EXPECT_EQ(pair.server.PollRead(0), 0);
    ASSERT_EQ(pair.client.Send("x", 1, kLong), 1);
    EXPECT_TRUE(pair.server.WaitRead(kLong));
    EXPECT_EQ(pair.server.PollRead(1000), 1);
}

TEST(TcpSocket, SendTimesOutWhenThePeerReadsNothing) {
    Pair pair;
    pair.Open();
    FillUp(pair.client);
    char byte = 'y';
    // On a full path, a zero time-out and a 50 ms time-out both give kSocketTimedOut rather than a
    // count.
    EXPECT_EQ(pair.client.Send(&byte, 1, 0), kSocketTimedOut);
    EXPECT_EQ(pair.client.Send(&byte, 1, 50), kSocketTimedOut);
    EXPECT_FALSE(pair.client.WaitWrite(0));
    // Nothing went out, so the loop reports the failure itself.
    EXPECT_EQ(pair.client.SendAll(&byte, 1, 50), kSocketTimedOut);
}

TEST(TcpSocket, SendAllDeliversALargeBufferWhole) {
    Pair pair;
    pair.Open();
    // 4 MiB of bytes that vary along the buffer, so a lost, doubled or misplaced block shows up in
    // the final comparison.
    std::vector<char> data(4 * 1024 * 1024);
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<char>(i * 7 + i / 251);
    }
    // An 8 KiB send buffer forces SendAll through many partial sends while the reader drains 3000
    // bytes at a time.
    ASSERT_TRUE(pair.client.SetOption(SOL_SOCKET, SO_SNDBUF, 8192));
    std::vector<char> received;
    std::thread reader([&] {
        char buffer[3000];
        while (received.size() < data.size()) {
            const int n = pair.server.Recv(buffer, sizeof buffer, kLong);
            // The reader stops on close, error or time-out, so a failing sender cannot hang join;
            // the comparison then fails.
            if (n <= 0) {
                return;
            }
            received.insert(received.end(), buffer, buffer + n);
        }
    });
    EXPECT_EQ(pair.client.SendAll(data.data(), static_cast<int>(data.size()), kLong),
              static_cast<int>(data.size()));
    reader.join();
    EXPECT_TRUE(received == data);
}

TEST(TcpSocket, SendAllReturnsWhatWentOutWhenTheTimeOutEnds) {
    Pair pair;
    pair.Open();
    ASSERT_TRUE(pair.client.SetOption(SOL_SOCKET, SO_SNDBUF, 4096));
    // 32 MiB cannot fit into a 4096-byte send buffer plus a receive buffer nobody reads. The 200
    // ms therefore end with some but not all bytes sent, and SendAll returns that count.
    std::vector<char> data(32 * 1024 * 1024, 'z');
    const int sent = pair.client.SendAll(data.data(), static_cast<int>(data.size()), 200);
    EXPECT_GT(sent, 0);
    EXPECT_LT(sent, static_cast<int>(data.size()));
}

TEST(TcpSocket, SendAllReturnsWhatWentOutWhenThePeerGoes) {
    Pair pair;
    pair.Open();
    std::vector<char> data(32 * 1024 * 1024, 'z');
    std::thread closer([&] {
        char buffer[1000];
        // Waits for the first data so that the reset comes in the middle of the transfer.
        pair.server.Recv(buffer, sizeof buffer, kLong);
        // A reset, so the sender's next send fails (and would raise SIGPIPE).
        linger off{1, 0};
        setsockopt(pair.server.GetHandle(), SOL_SOCKET, SO_LINGER, &off, sizeof off);
        pair.server.ISocket::Close();
    });
    const int sent = pair.client.SendAll(data.data(), static_cast<int>(data.size()), kLong);
    closer.join();
    EXPECT_GT(sent, 0);
    EXPECT_LT(sent, static_cast<int>(data.size()));
    // The process is still here, and later sends report the failure.
    int result = 0;
    // Up to 100 sends are allowed for the reset to surface as -1.
    for (int i = 0; i < 100 && result >= 0; ++i) {
        result = pair.client.Send("x", 1, kLong);
    }
    EXPECT_EQ(result, -1);
}

TEST(TcpSocket, ReceiveReportsAnOrderlyCloseAsZero) {
    Pair pair;
    pair.Open();
    // The client sees 0 for the server's close, while the closed server object reports
    // kSocketNoSocket.
    pair.server.Close();
    char buffer[8];
    EXPECT_EQ(pair.client.Recv(buffer, sizeof buffer, kLong), 0);
    EXPECT_EQ(pair.server.Recv(buffer, sizeof buffer, kLong), kSocketNoSocket);
}

TEST(TcpSocket, GracefulCloseReadsUnreadDataSoThePeerSeesNoReset) {
    Pair pair;
    pair.Open();
    ASSERT_EQ(pair.client.Send("unread", 6, kLong), 6);
    ASSERT_TRUE(pair.server.WaitRead(kLong));
    // Six bytes sit unread in the server's receive queue. Closing a TCP socket with unread data
    // sends a reset, so the client's plain 0 shows Close drained them first.
    pair.server.Close();
    char buffer[8];
    EXPECT_EQ(pair.client.Recv(buffer, sizeof buffer, kLong), 0);
}

TEST(TcpSocket, ShutdownWakesAReceiveOnAnotherThread) {
    Pair pair;
    pair.Open();
    std::atomic<int> result{1};
    std::thread waiter([&] {
        char buffer[8];
        result = pair.server.Recv(buffer, sizeof buffer, kLong);
    });
    // The waiter may or may not have reached its wait; either way it ends.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Shutdown ends the connection without closing the descriptor. The blocked Recv returns 0 as
    // for an orderly close, and the socket stays open.
    EXPECT_TRUE(pair.server.Shutdown());
    waiter.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_TRUE(pair.server.IsOpen());
}

TEST(TcpSocket, AcceptClosesTheTargetsOldSocket) {
    Pair pair;
    pair.Open();
    CTcpSocket target;
    ASSERT_TRUE(target.Create());
    const int old = target.GetHandle();
    CTcpSocket other;
    ASSERT_TRUE(other.Create());
    ASSERT_TRUE(other.Connect(Loopback(pair.listener.GetLocalPort())));
    CSockAddrIn peer;
    ASSERT_TRUE(pair.listener.Accept(target, peer));
    EXPECT_NE(target.GetHandle(), old);
    // F_GETFD on the old number failing with -1 shows that the replaced descriptor was closed.
    EXPECT_EQ(fcntl(old, F_GETFD), -1);
}

TEST(TcpSocket, AcceptWithoutListenerLeavesTheTargetAlone) {
    CTcpSocket listener;
    CTcpSocket target;
    ASSERT_TRUE(target.Create());
    const int handle = target.GetHandle();
    CSockAddrIn peer;
    // With no listening socket Accept fails and leaves the target's descriptor in place.
    // AcceptHandle fails the same way.
    EXPECT_FALSE(listener.Accept(target, peer));
    EXPECT_EQ(target.GetHandle(), handle);
    int raw = 5;
    EXPECT_FALSE(listener.AcceptHandle(raw, peer));
}

TEST(TcpSocket, ListenerReopensOnItsPortWhileOldConnectionsLinger) {
    Pair pair;
    pair.Open();
    const uint16_t port = pair.listener.GetLocalPort();
    // The server closing first leaves its side in TIME_WAIT.
    pair.server.Close();
    char buffer[8];
    EXPECT_EQ(pair.client.Recv(buffer, sizeof buffer, kLong), 0);
    pair.client.Close();
    pair.listener.Close();

    CTcpSocket again;
    ASSERT_TRUE(again.Create());
    // The server's side is still in TIME_WAIT, so binding the port again succeeds only with
    // address reuse in effect.
    EXPECT_TRUE(again.Bind(Loopback(port)));
    EXPECT_TRUE(again.Listen(5));
}

TEST(TcpSocket, StreamSocketRefusesAddressedTransfers) {
    Pair pair;
    pair.Open();
    CSockAddrIn address = Loopback(pair.listener.GetLocalPort());
    char buffer[4] = {};
    // On a stream socket every addressed transfer is refused with -1.
    EXPECT_EQ(pair.client.SendTo(buffer, 4, 100, address), -1);
    EXPECT_EQ(pair.client.SendToAll(buffer, 4, 100, address), -1);
    EXPECT_EQ(pair.client.RecvFrom(buffer, 4, 100, address), -1);
}

TEST(TcpSocket, SendTimeOutOptionTakesMilliseconds) {
    Pair pair;
    pair.Open();
    // The value is given in milliseconds and stored as a timeval: 2500 ms becomes 2 s and 500000
    // microseconds.
    ASSERT_TRUE(pair.server.SetOption(SOL_SOCKET, SO_SNDTIMEO, 2500));
    timeval value{};
    socklen_t length = sizeof value;
    ASSERT_EQ(getsockopt(pair.server.GetHandle(), SOL_SOCKET, SO_SNDTIMEO, &value, &length), 0);
    EXPECT_EQ(value.tv_sec, 2);
    EXPECT_EQ(value.tv_usec, 500000);
}

TEST(TcpSocket, SwitchesBetweenBlockingAndNonBlocking) {
    Pair pair;
    pair.Open();
    ASSERT_TRUE(pair.server.SetBlocking(false));
    EXPECT_NE(fcntl(pair.server.GetHandle(), F_GETFL) & O_NONBLOCK, 0);
    char buffer[4];
    // Non-blocking with no data and no wait gives -1 here, not kSocketTimedOut.
    EXPECT_EQ(pair.server.Recv(buffer, sizeof buffer, kSocketNoWait), -1);
    ASSERT_TRUE(pair.server.SetBlocking(true));
    EXPECT_EQ(fcntl(pair.server.GetHandle(), F_GETFL) & O_NONBLOCK, 0);
}

// A select-based wait would write past its descriptor set here.
TEST(TcpSocket, WaitsWorkOnDescriptorsAboveTheSelectLimit) {
    // select's fd_set holds FD_SETSIZE descriptors, usually 1024, so 2000 lies beyond it.
    constexpr int kHigh = 2000;
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    // Skips when the hard limit cannot reach 2001. Otherwise only the soft limit is raised, and
    // the saved limits are restored at the end.
    if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max <= static_cast<rlim_t>(kHigh)) {
        GTEST_SKIP() << "descriptor limit too low";
    }
    rlimit raised = saved;
    if (raised.rlim_cur != RLIM_INFINITY && raised.rlim_cur <= static_cast<rlim_t>(kHigh)) {
        raised.rlim_cur = kHigh + 1;
    }
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &raised), 0);
    {
        Pair pair;
        pair.Open();
        // Duplicates the server descriptor onto the lowest free number at or above 2000,
        // close-on-exec. The scope closes it before the limit drops back.
        CTcpSocket high(fcntl(pair.server.GetHandle(), F_DUPFD_CLOEXEC, kHigh));
        ASSERT_GE(high.GetHandle(), kHigh);
        char buffer[4];
        EXPECT_EQ(high.Recv(buffer, sizeof buffer, 20), kSocketTimedOut);
        ASSERT_EQ(pair.client.Send("abc", 3, kLong), 3);
        EXPECT_TRUE(high.WaitRead(kLong));
        EXPECT_EQ(high.Recv(buffer, sizeof buffer, kLong), 3);
        EXPECT_TRUE(high.WaitWrite(kLong));
    }
    setrlimit(RLIMIT_NOFILE, &saved);
}

TEST(TcpSocket, ClosingTwiceClosesOnce) {
    Pair pair;
    pair.Open();
    // The second Close does nothing more, and the object then reports kSocketNoSocket.
    pair.client.Close();
    pair.client.Close();
    EXPECT_FALSE(pair.client.IsOpen());
    EXPECT_EQ(pair.client.Send("x", 1, 0), kSocketNoSocket);
}

}  // namespace
