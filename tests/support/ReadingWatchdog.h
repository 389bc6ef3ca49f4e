#pragma once
// Lets a student that stopped reading read again when the scope has not been
// left within a generous limit, so that a send that waits for the student
// fails the test instead of hanging it.

#include "tests/support/SimulatedStudent.h"
#include "tests/support/Watchdog.h"

#include <chrono>

class ReadingWatchdog : public Watchdog {
public:
    explicit ReadingWatchdog(SimulatedStudent& stalled, std::chrono::seconds limit = std::chrono::seconds(60))
        : Watchdog(limit, [&stalled] { stalled.SetReading(true); }) {}
};
