#pragma once
// The two machine-wide mutexes by which the teacher console and the student
// program find out whether they already run on this PC (platform/NamedMutex.h).
// Both are created owned; a mutex that exists already, even one this process
// holds, is reported as a failure. Main thread, start-up and shut-down only.

inline constexpr const char* kServerMutexName = "Global\\AdminVandelSRV_Mutex";
inline constexpr const char* kCommonMutexName = "Global\\AdminVandel_Mutex";

// The teacher console's own mutex; held until the process ends.
bool CreateServerMutex();
// The student program's mutex; the console holds it while it runs.
bool CreateCommonMutex();
// Releases the student program's mutex (not the console's own).
void CloseCommonMutex();
