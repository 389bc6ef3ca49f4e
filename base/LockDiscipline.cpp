#include "base/LockDiscipline.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

// Present in the sanitized builds only.
extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

namespace lockcheck {

namespace {

thread_local unsigned t_held = 0;
// While a breach is handed over: the handler may log, and the logger locks.
thread_local bool t_reporting = false;

std::atomic<uint64_t> g_breaches{0};
// The handler, swapped whole so that a breach on one thread can call it
// while another sets it.
std::atomic<std::shared_ptr<const BreachHandler>> g_handler;

// Without a handler, ORV_LOCK_CHECK=abort (the test programs set it) ends
// the program at the breach, with the stack that led to it.
void AbortOnRequest(const std::string& text) {
    const char* mode = std::getenv("ORV_LOCK_CHECK");
    if (mode == nullptr || std::strcmp(mode, "abort") != 0) return;
    std::fprintf(stderr, "Lock discipline broken: %s\n", text.c_str());
    if (__sanitizer_print_stack_trace != nullptr) __sanitizer_print_stack_trace();
    std::fflush(stderr);
    std::abort();
}

void Breach(const std::string& text) {
    if (t_reporting) return;
    g_breaches.fetch_add(1, std::memory_order_relaxed);
    const std::shared_ptr<const BreachHandler> handler = g_handler.load();
    if (!handler || !*handler) return AbortOnRequest(text);
    t_reporting = true;
    (*handler)(text);
    t_reporting = false;
}

}  // namespace

void NoteTaken() { ++t_held; }

void NoteGiven() {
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
