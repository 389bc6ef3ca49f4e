/*
 * Derives this console's stream settings (address, multicast group, port, key) from the
 * configuration and the computer name, keeps them in four process-wide atomics, and builds the
 * start and stop command texts for the student's screen-sharing program. ComputeScreenStreamValues
 * only computes; InitScreenStream reads the settings, computes and stores; SetScreenStreamValues
 * stores. Every builder reads ScreenStreamKey when it builds, so a command built before the values
 * are set carries whatever key was stored then. SendStreamCommand sends one finished text to one
 * connection.
 */
#include "classroom/ScreenStream.h"

#include "base/Crc32.h"
#include "base/Paths.h"
#include "classroom/KemCmd.h"
#include "classroom/ServerConstants.h"
#include "classroom/TcpConn.h"
#include "platform/Net.h"
#include "schooldata/ConfigFiles.h"
#include "schooldata/SettingsCatalogue.h"

// SetScreenStreamValues writes these four one after another, each on its own, not under one lock.
std::atomic<uint32_t> ScreenStreamAddr{0};
std::atomic<uint32_t> ScreenStreamGroup{0};
std::atomic<uint32_t> ScreenStreamUdpPort{0};
std::atomic<uint32_t> ScreenStreamKey{0};

namespace {

constexpr int32_t kMaxPort = 65535;

// Shared by the two stop commands: name, port and the key as it is at this call.
TKemCmd StreamCmd(const char* name, uint32_t port) {
    TKemCmd cmd;
    cmd.Name = name;
    cmd.SetAttrUInt("port", port);
    cmd.SetAttrUInt("key", ScreenStreamKey.load());
    return cmd;
}

// The plain start passes fwait 0 and fcount 0; the TCP start passes its fwait and fcount 1.
std::string BuildSendStart(uint32_t ip, uint32_t port, uint32_t fwait, int32_t fcount) {
    TKemCmd cmd;
    cmd.Name = "SendScreenStart";
    cmd.SetAttrUInt("ip", ip);
    cmd.SetAttrUInt("port", port);
    cmd.SetAttrUInt("key", ScreenStreamKey.load());
    cmd.SetAttrUInt("fwait", fwait);
    cmd.SetAttrInt("fcount", fcount);
    cmd.SetAttrInt("pktdelay", kScreenPacketDelay);
    cmd.SetAttrInt("pktsize", kScreenPacketSize);
    return cmd.GetText();
}

}  // namespace

// The first octet is the top byte of the host-order value: 0xE0000001 >> 24 gives 224.
bool IsMulticastAddress(uint32_t hostOrderAddress) {
    const uint32_t first = hostOrderAddress >> 24;
    return first == 224 || first == 239;
}

// The installation text is appended after the name, so the same name always gives the same key.
uint32_t ComputeScreenStreamKey(const std::string& computerName) {
    const std::string text = computerName + kScreenStreamInstallationId;
    return Crc32(text.data(), static_cast<int>(text.size()));
}

ScreenStreamValues ComputeScreenStreamValues(const std::string& ipText, int32_t port,
                                             const std::string& computerName, HostResolver resolve) {
    ScreenStreamValues values;
    values.key = ComputeScreenStreamKey(computerName);
    // Without a resolver the one-argument parse does its own name look-up.
    const CSockAddrIn parsed = resolve ? ParseSockAddr(ipText, resolve) : ParseSockAddr(ipText);
    values.addr = ntohl(parsed.sin_addr.s_addr);
    // An address of 0 ends here with group 0, port 0 and valid false; the key is already set.
    if (values.addr == 0) return values;
    if (IsMulticastAddress(values.addr)) values.group = values.addr;
    // A port outside the UDP range would be cut to another port silently.
    if (port <= 0 || port > kMaxPort) return values;
    // After the range check the cast loses nothing: 1 to 65535.
    values.port = static_cast<uint32_t>(port);
    values.valid = true;
    return values;
}

void SetScreenStreamValues(const ScreenStreamValues& values) {
    ScreenStreamAddr = values.addr;
    ScreenStreamGroup = values.group;
    ScreenStreamUdpPort = values.port;
    ScreenStreamKey = values.key;
}

// The values are stored even when they are not valid, so the stop commands keep the computed key.
bool InitScreenStream() {
    const std::string ipText = ReadSettingText(settings::ScreenStreamIP);
    const int32_t port = ReadSettingInt(settings::ScreenStreamPort);
    const ScreenStreamValues values = ComputeScreenStreamValues(ipText, port, GetLocalComputerName());
    SetScreenStreamValues(values);
    return values.valid;
}

std::string BuildSendScreenStartCmd(uint32_t ip, uint32_t port) { return BuildSendStart(ip, port, 0, 0); }

std::string BuildSendScreenStartTcpCmd(uint32_t ip, uint32_t port, uint32_t fwait) {
    return BuildSendStart(ip, port, fwait, 1);
}

std::string BuildSendScreenStopCmd(uint32_t port) { return StreamCmd("SendScreenStop", port).GetText(); }

std::string BuildRecvScreenStartCmd(uint32_t ip, uint32_t port) {
    TKemCmd cmd;
    cmd.Name = "RecvScreenStart";
    cmd.SetAttrUInt("ip", ip);
    cmd.SetAttrUInt("port", port);
    cmd.SetAttrUInt("key", ScreenStreamKey.load());
    cmd.SetAttrInt("timeout", kScreenRecvTimeout);
    return cmd.GetText();
}

std::string BuildRecvScreenStopCmd(uint32_t port) { return StreamCmd("RecvScreenStop", port).GetText(); }

// A partial send counts as failure: only a byte count equal to the text's length returns true.
bool SendStreamCommand(TTcpConn* conn, const std::string& text) {
    if (!conn) return false;
    return conn->SendText(text, kSendTimeoutMs) == static_cast<int>(text.size());
}
