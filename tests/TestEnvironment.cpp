// Linked into every test program: tests read times as UTC and open Qt windows
// on the offscreen platform, however the program is started (ctest, by hand,
// under a debugger); and a thread that gives back the last reference of an
// object, or calls back, while it holds a lock ends the test program at
// once with its stack (base/LockDiscipline.h).
#include <cstdlib>
#include <ctime>

namespace {

struct TestEnvironment {
    TestEnvironment() {
        setenv("TZ", "UTC", 1);
        tzset();
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("ORV_LOCK_CHECK", "abort", 0);  // ORV_LOCK_CHECK=off lets another check speak first
    }
};

const TestEnvironment environment;

}  // namespace
