#pragma once
// The texts and numbers of the teacher's commands to students, and where
// wake-up packets go.

#include <cstdint>

inline constexpr const char* kRebootText = "Der PC wird jetzt neu gestartet!";
inline constexpr const char* kShutdownText = "Der PC wird jetzt ausgeschaltet!";
// Seconds the student program shows the text before it acts; not forced.
inline constexpr int32_t kPowerTimeoutSec = 5;
inline constexpr bool kPowerForce = false;
inline constexpr uint32_t kClearDataPartitionFlags = 0;

// Wake-up packets go to the limited broadcast, discard port.
inline constexpr uint32_t kWakeupAddress = 0xFFFFFFFF;
inline constexpr uint16_t kWakeupPort = 9;

// Where CKemUser::SendWakeup sends (address in host byte order). Tests point
// it at a loopback receiver so that no packet reaches a real network.
struct TWakeupTarget {
    uint32_t address = kWakeupAddress;
    uint16_t port = kWakeupPort;
};
TWakeupTarget GetWakeupTarget();
// Returns the previous target.
TWakeupTarget SetWakeupTarget(const TWakeupTarget& target);
