#pragma once
// Screen broadcasts: the stream settings of this console, set once at start-up,
// and the four commands that start and stop the screen-sharing program on a
// student PC. The local copy of that program is started by ScreenLauncher.h.

#include "base/SockAddr.h"

#include <atomic>
#include <cstdint>
#include <string>

class TTcpConn;

// Mixed into the stream key after the computer name: the same text for every
// program of the installation, so that the key is stable on one PC and
// differs between teacher PCs.
inline constexpr const char* kScreenStreamInstallationId = "OrvVandel";

// Values the student program expects in the start commands; what they mean
// is the screen-sharing program's business.
inline constexpr int32_t kScreenPacketDelay = 2012;
inline constexpr int32_t kScreenPacketSize = 2012;
inline constexpr int32_t kScreenRecvTimeout = 2012;

// The process-wide stream values (addresses in host byte order). Written by
// InitScreenStream at start-up, read by the command builders and the list view.
extern std::atomic<uint32_t> ScreenStreamAddr;
// ScreenStreamAddr when it is a multicast group, else 0 (viewers take any address).
extern std::atomic<uint32_t> ScreenStreamGroup;
extern std::atomic<uint32_t> ScreenStreamUdpPort;
extern std::atomic<uint32_t> ScreenStreamKey;

// What the settings give; port is 0 when the address is 0 or the setting is
// not a usable port.
struct ScreenStreamValues {
    uint32_t addr = 0;
    uint32_t group = 0;
    uint32_t port = 0;
    uint32_t key = 0;
    bool valid = false;  // address and port both usable
};

// True for a first octet of 224 or 239. The student programs in the field
// treat only these two as groups, so 225 to 238 stay "no group" here too.
bool IsMulticastAddress(uint32_t hostOrderAddress);

// CRC-32 over the computer name's bytes followed by the installation text.
uint32_t ComputeScreenStreamKey(const std::string& computerName);

// The derivation behind InitScreenStream. ipText is parsed as an address
// text ("host", "host:port"; the port is ignored); resolve, when given,
// replaces the system's name look-up. The key is computed in every case, so
// that a stop still matches what a start would have used.
ScreenStreamValues ComputeScreenStreamValues(const std::string& ipText, int32_t port,
                                             const std::string& computerName, HostResolver resolve = nullptr);

// Sets the four stream values from the system configuration and this
// computer's name. False when the address or the port is 0 (the values are
// still set: the commands then carry port 0).
bool InitScreenStream();
// Sets the stream values directly (start-up and tests).
void SetScreenStreamValues(const ScreenStreamValues& values);

// The stream commands, each carrying ScreenStreamKey. ip is an address in
// host byte order written as one unsigned number (0: any address).
std::string BuildSendScreenStartCmd(uint32_t ip, uint32_t port);
std::string BuildSendScreenStartTcpCmd(uint32_t ip, uint32_t port, uint32_t fwait);
std::string BuildSendScreenStopCmd(uint32_t port);
std::string BuildRecvScreenStartCmd(uint32_t ip, uint32_t port);
std::string BuildRecvScreenStopCmd(uint32_t port);

// Sends one stream command to one student; true only when the whole element
// went out within the usual wait. A null connection sends nothing.
bool SendStreamCommand(TTcpConn* conn, const std::string& text);
