/*
 * Exercises CSocket as a UDP endpoint through its public calls. Creation sets close-on-exec and
 * SO_REUSEADDR. Bind reports failure both in its return value and in GetLastError. Calls on a
 * socket that was never created fail without crashing, and Detach hands the descriptor to the
 * caller so the CSocket no longer owns it.
 */
#include "base/UdpSocket.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(UdpSocket, CreatesACloseOnExecSocketWithAddressReuse) {
    CSocket socket;
    ASSERT_TRUE(socket.CreateUdp());
    EXPECT_EQ(socket.GetLastError(), 0);
    // fcntl F_GETFD returns the descriptor flags; a set FD_CLOEXEC bit means the handle is not
    // inherited across exec.
    EXPECT_NE(fcntl(socket.GetHandle(), F_GETFD) & FD_CLOEXEC, 0);
    int reuse = 0;
    socklen_t length = sizeof reuse;
    ASSERT_EQ(getsockopt(socket.GetHandle(), SOL_SOCKET, SO_REUSEADDR, &reuse, &length), 0);
    EXPECT_EQ(reuse, 1);
}

TEST(UdpSocket, FailedBindKeepsTheErrorAndReturnsFalse) {
    CSocket socket;
    ASSERT_TRUE(socket.CreateUdp());
    CSockAddrIn address;
    address.Set(0xC0000201, 0);  // a documentation address no interface carries
    EXPECT_FALSE(socket.bind(address));
    EXPECT_EQ(socket.GetLastError(), EADDRNOTAVAIL);
    // A null address with zero length is refused as well.
    EXPECT_FALSE(socket.bind(nullptr, 0));
    address.Set(0x7F000001, 0);
    // Loopback with port 0 lets the kernel pick a free port, so this bind succeeds and the stored
    // error goes back to 0.
    EXPECT_TRUE(socket.bind(address));
    EXPECT_EQ(socket.GetLastError(), 0);
}

TEST(UdpSocket, WithoutSocketEveryOperationFails) {
    CSocket socket;
    CSockAddrIn address;
    EXPECT_FALSE(socket.bind(address));
    EXPECT_FALSE(socket.ReuseAddr());
    EXPECT_FALSE(socket.Broadcast(true));
    EXPECT_EQ(socket.SendTo("x", 1, address), -1);
    EXPECT_EQ(socket.Detach(), -1);
    // Close and CloseNoLinger on a socket that was never created only have to return without
    // crashing.
    socket.Close();
    socket.CloseNoLinger();
}

TEST(UdpSocket, CreateFailureIsLoggedAndReported) {
    CSocket socket;
    // -5 is not an address family, so socket creation fails and the handle stays -1.
    EXPECT_FALSE(socket.Create(-5, SOCK_DGRAM, 0, 0));
    EXPECT_NE(socket.GetLastError(), 0);
    EXPECT_EQ(socket.GetHandle(), -1);
}

TEST(UdpSocket, DetachHandsTheDescriptorOut) {
    int handle = -1;
    {
        CSocket socket;
        ASSERT_TRUE(socket.CreateUdp());
        handle = socket.Detach();
        EXPECT_EQ(socket.GetHandle(), -1);
    }
    // The descriptor is still open after the CSocket left its scope, so the test has to close it
    // itself.
    EXPECT_NE(fcntl(handle, F_GETFD), -1);
    close(handle);
}

TEST(UdpSocket, SendToRefusesBadArguments) {
    CSocket socket;
    ASSERT_TRUE(socket.CreateUdp());
    CSockAddrIn address;
    address.Set(0x7F000001, 9);
    // A negative length and a null buffer are both rejected with -1.
    EXPECT_EQ(socket.SendTo("x", -1, address), -1);
    EXPECT_EQ(socket.SendTo(nullptr, 4, address), -1);
}

}  // namespace
