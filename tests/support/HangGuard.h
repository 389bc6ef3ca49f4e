#pragma once
// Ends the test program with a message when the scope is not left within
// the limit: a wait that never ends would otherwise hold the test until the
// test runner's own time-out. The limit is far beyond any honest wait, so
// that reaching it means the wait did not end, not that the machine was slow.

#include "tests/support/Watchdog.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace orvtest {

class HangGuard : public Watchdog {
public:
    HangGuard(std::chrono::seconds limit, const char* what)
        : Watchdog(limit, [limit, what] {
              std::fprintf(stderr, "HangGuard: %s did not end within %lld s\n", what,
                           static_cast<long long>(limit.count()));
              std::_Exit(1);
          }) {}
};

}  // namespace orvtest
