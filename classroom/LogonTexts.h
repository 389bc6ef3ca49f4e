#pragma once
// The texts and numbers of the log-on, in one place. Texts are the system's
// own and travel to the student PCs or appear in the teacher's boxes as they
// stand.

#include "schooldata/SettingsCatalogue.h"

#include <cstddef>
#include <cstdint>

inline constexpr const char* kInternalServerErrorText = "internal server error";
inline constexpr const char* kSameComputerText = "KV on same computer active";
inline constexpr const char* kDoubleLogonRejectText =
    "Die Verbindung wurde auf Grund einer doppelten Anmeldung getrennt.\r\n";
inline constexpr const char* kUserListAddFailedText = "internal error UserList->Add";

// Time-outs that the student program shows its answer for, in seconds.
inline constexpr int32_t kIdentifyTimeoutShort = 5;
inline constexpr int32_t kIdentifyTimeoutNone = 0;

// The ping time-out's default (settings::TcpPingTimeout) and its least
// non-zero value.
inline constexpr int32_t kTcpPingTimeoutDefault = SettingDefaultInt(settings::TcpPingTimeout);
inline constexpr int32_t kTcpPingTimeoutMin = 5;

// Texts that a student PC reports about itself are cut to these many bytes
// before they reach the list, a log line or a box.
inline constexpr size_t kMaxStudentTextBytes = 255;
inline constexpr size_t kMaxStudentMacBytes = 1024;
