#pragma once
// The default locks of the current class that the class start and the Kv
// start set for every student who logs on, and the switch that sets them
// automatically. Lock types as everywhere: 1 PC screen, 2 printer, 3 sound,
// 4 CD/DVD/floppy, 5 USB, 6 internet; any other type reads false and writes
// nothing.

// The class's own element when it has one, else the system configuration's
// default.
bool GetClassLock(int lockType);
void SetClassLock(int lockType, bool value);
bool GetClassUseProtect();
// The system configuration's default (never written by the console).
bool GetSystemLockDefault(int lockType);
