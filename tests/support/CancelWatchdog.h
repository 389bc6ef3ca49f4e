#pragma once
// Cancels the store calls of a client, as the teacher's "Abbrechen" does,
// when the scope has not been left within a limit far beyond any deadline
// under test: a call that ignores its deadline then ends Cancelled instead
// of holding the test, so that the call's error, not its duration, tells
// which deadline ended it.

#include "tests/support/Watchdog.h"
#include "webstore/StoreCancel.h"

#include <chrono>

class CancelWatchdog : public Watchdog {
public:
    CancelWatchdog(StoreCancel& cancel, std::chrono::milliseconds limit)
        : Watchdog(limit, [&cancel] { cancel.Cancel(); }) {}
};
