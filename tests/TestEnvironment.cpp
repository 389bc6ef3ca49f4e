// Linked into every test program: tests read times as UTC and open Qt windows
// on the offscreen platform, however the program is started (ctest, by hand,
// under a debugger).
#include <cstdlib>
#include <ctime>

namespace {

struct TestEnvironment {
    TestEnvironment() {
        setenv("TZ", "UTC", 1);
        tzset();
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
};

const TestEnvironment environment;

}  // namespace
