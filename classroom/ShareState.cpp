/*
 * Holds the one process-wide share state, copied whole in and out under g_lock.
 */
#include "classroom/ShareState.h"

#include <mutex>

namespace {

std::mutex g_lock;  // guards g_state
TShareState g_state;

}  // namespace

TShareState GetShareState() {
    std::lock_guard guard(g_lock);
    return g_state;
}

void SetShareState(const TShareState& state) {
    std::lock_guard guard(g_lock);
    g_state = state;
}
