// The teacher's commands to one student entry.

#include "classroom/KemUser.h"

#include "base/Logger.h"
#include "base/StringFunctions.h"
#include "base/WakeOnLan.h"
#include "classroom/KemCmdBuilders.h"
#include "classroom/KemSrvConn.h"
#include "classroom/KemUserList.h"
#include "classroom/UserCommands.h"

#include <atomic>
#include <vector>

namespace {

// Written by the start-up or a test before any wake-up is sent.
std::atomic<uint64_t> g_wakeupTarget{(uint64_t{kWakeupAddress} << 16) | kWakeupPort};

// The MACs of a ";"-separated list: each trimmed, empty parts left out.
std::vector<std::string> SplitMacList(const std::string& text) {
    // Example: " aa ; ;bb;" gives {"aa", "bb"}. An empty or blank text runs the loop once, finds
    // nothing, and gives no MACs.
    std::vector<std::string> macs;
    const std::string list = Trim(text);
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        std::string mac = Trim(list.substr(start, end - start));
        if (!mac.empty()) macs.push_back(std::move(mac));
        // Moving past the ';' makes start equal size + 1 after the last part, which ends the loop.
        start = end + 1;
    }
    return macs;
}

}  // namespace

TWakeupTarget GetWakeupTarget() {
    // The port sits in the low 16 bits and the 32-bit address in the bits above it, so both are
    // read in one atomic load and never from two different writes.
    const uint64_t packed = g_wakeupTarget.load();
    return TWakeupTarget{static_cast<uint32_t>(packed >> 16), static_cast<uint16_t>(packed & 0xFFFF)};
}

TWakeupTarget SetWakeupTarget(const TWakeupTarget& target) {
    // The whole target is swapped in one step, and the value it replaces is unpacked and returned.
    const uint64_t packed = g_wakeupTarget.exchange((uint64_t{target.address} << 16) | target.port);
    return TWakeupTarget{static_cast<uint32_t>(packed >> 16), static_cast<uint16_t>(packed & 0xFFFF)};
}

void CKemUser::SendWakeup() {
    // Row 0 and logged-on students get no wake-up packet.
    if (IsAll || State == kUserLoggedOn) return;
    std::string pc;
    std::string macList;
    {
        // The texts are copied under the list's lock, so the packets go out after that lock is
        // left.
        CAutoCritSec guard(KemUserListLock());
        pc = Pc;
        macList = MacList;
    }
    const TWakeupTarget target = GetWakeupTarget();
    // One packet is sent and logged for each MAC, so a computer with several adapters is woken on
    // each of them. An empty list sends nothing.
    for (const std::string& mac : SplitMacList(macList)) {
        const bool sent = SendWakeupPacket(target.address, target.port, mac);
        LogInfo(sent ? "SendWakeup to %s (mac=%s) OK" : "SendWakeup to %s (mac=%s) FAILED", pc.c_str(), mac.c_str());
    }
}

void CKemUser::Reboot() {
    // The stream is stopped first, while the connection still carries its stop command. Only then
    // is the power command sent.
    StopScreenStream();
    ScreenShotBreak = true;
    ScreenView = false;
    SendText(BuildRebootCmd(kRebootText, kPowerTimeoutSec, kPowerForce));
}

void CKemUser::Shutdown() {
    StopScreenStream();
    ScreenShotBreak = true;
    ScreenView = false;
    SendText(BuildShutdownCmd(kShutdownText, kPowerTimeoutSec, kPowerForce));
}

void CKemUser::ClearDataPartition() { SendText(BuildClearDataPartitionCmd(kClearDataPartitionFlags)); }

void CKemUser::RequestIdentify(bool force) {
    RefPtr<TKemSrvConn> conn = GetConn();
    if (!conn) return;
    // Without force, row 0 and students with both names already set are skipped. The names are
    // read under the list's lock.
    if (!force) {
        if (IsAll) return;
        CAutoCritSec guard(KemUserListLock());
        if (!Name.empty() && !Vorname.empty()) return;
    }
    // The screen is released so that the student can type the names.
    conn->SendText(BuildBlockPcCmd(false, ""), kSendTimeoutMs);
    conn->SendText(BuildGetIdentifyCmd(force), kSendTimeoutMs);
}

void CKemUser::SetShareOpen(bool on, const ShareState& share) {
    // The flag is set before SendShareState reads it, so the command that is sent reflects the new
    // value.
    ShareOpen = on;
    SendShareState(share);
}

void CKemUser::SetScreenView(bool on) {
    ScreenView = on;
    if (!on) ScreenShotBreak = true;
}
