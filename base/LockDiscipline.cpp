#include "base/LockDiscipline.h"

#include "base/LockBreachLog.h"
#include "base/LogIntf.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

// Present in the sanitized builds only.
extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

namespace lockcheck {

namespace {

thread_local unsigned t_held = 0;
// The same by place in the order.
thread_local unsigned t_heldAt[kPlaces] = {};

constexpr const char* kPlaceNames[kPlaces] = {"the school file", "a document", "the student list",
                                              "a transfer list, the server's connections or the questions' link",
                                              "a leaf"};
// While a breach is handed over: the handler may log, and the logger locks.
thread_local bool t_reporting = false;

std::atomic<uint64_t> g_breaches{0};
// The handler, swapped whole so that a breach on one thread can call it
// while another sets it.
std::atomic<std::shared_ptr<const BreachHandler>> g_handler;

bool AbortRequested() {
    const char* mode = std::getenv("ORV_LOCK_CHECK");
    return mode != nullptr && std::strcmp(mode, "abort") == 0;
}

// ORV_LOCK_CHECK=abort (the test programs set it) ends the program at the
// breach, with the stack that led to it.
[[noreturn]] void Abort(const std::string& text) {
    std::fprintf(stderr, "Lock discipline broken: %s\n", text.c_str());
    if (__sanitizer_print_stack_trace != nullptr) __sanitizer_print_stack_trace();
    std::fflush(stderr);
    std::abort();
}

int64_t SteadyNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The programs' way: the breach goes to the log, at most a line a minute.
// The writer takes only its own leaf locks, so it may be called under
// whatever the breaching thread holds. Straight to the writer: a breach on
// the server thread while it works for a peer is no line of that peer's,
// and no peer's ration may swallow it.
void LogBreach(const std::string& text) {
    static CLockBreachLog log;
    const std::optional<std::string> line = log.Note(text, SteadyNowMs());
    if (line) GlobalLogIntf().LogLine(true, true, true, CLogIntf::kSeverityError, "%s", line->c_str());
}

void Breach(const std::string& text) {
    // A breach inside the telling of a breach (the logger's own locks) is
    // not told again.
    if (t_reporting) return;
    g_breaches.fetch_add(1, std::memory_order_relaxed);
    const std::shared_ptr<const BreachHandler> handler = g_handler.load();
    const bool handled = handler && *handler;
    if (!handled && AbortRequested()) Abort(text);
    struct Reporting {
        Reporting() { t_reporting = true; }
        ~Reporting() { t_reporting = false; }
    } reporting;
    // A breach is found in destructors and releases: nothing may leave it.
    try {
        if (handled) {
            (*handler)(text);
        } else {
            LogBreach(text);
        }
    } catch (...) {
    }
}

}  // namespace

void NoteTaken(Place place, bool again) {
    const auto at = static_cast<size_t>(place);
    if (!again) {
        // A lock later in the order is held: this one comes too late.
        for (size_t later = at + 1; later < kPlaces; ++later) {
            if (t_heldAt[later] == 0) continue;
            Breach(std::string("a lock of ") + kPlaceNames[at] + " was taken while one of " + kPlaceNames[later] +
                   " was held");
            break;
        }
    }
    ++t_heldAt[at];
    ++t_held;
}

void NoteGiven(Place place) {
    const auto at = static_cast<size_t>(place);
    if (t_heldAt[at] > 0) --t_heldAt[at];
    if (t_held > 0) --t_held;
}

unsigned Held() { return t_held; }

void LastRelease(const char* typeName) {
    if (t_held == 0) return;
    Breach(std::string("the last reference of ") + typeName + " was given back while " + std::to_string(t_held) +
           " lock(s) were held");
}

void Unlocked(const char* what) {
    if (t_held == 0) return;
    Breach(std::string(what) + " began while " + std::to_string(t_held) + " lock(s) were held");
}

uint64_t Breaches() { return g_breaches.load(std::memory_order_relaxed); }

BreachHandler SetBreachHandler(BreachHandler handler) {
    std::shared_ptr<const BreachHandler> before =
        g_handler.exchange(handler ? std::make_shared<const BreachHandler>(std::move(handler)) : nullptr);
    return before ? *before : BreachHandler{};
}

}  // namespace lockcheck
