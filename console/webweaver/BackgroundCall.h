#pragma once
// Runs one blocking call (a store request, which may take up to its
// time-outs) on a thread of its own while the GUI thread waits in an event
// loop that keeps painting the windows and serving queued calls, so that the
// console never freezes. The teacher's input reaches no window meanwhile, so
// no second command starts; only a call given onCancel offers "Abbrechen" in
// the wait window (the one on screen, or one of its own shown when the call
// takes more than a moment), whose click runs onCancel on the GUI thread.
// Returns when the call has ended; the call's own time-outs, or the cancel,
// bound the wait. An exception that ends the call is thrown again here, as
// when the call runs in line.
//
// Without a Qt application (unit tests) the call runs on the calling thread.

#include "webstore/StoreCancel.h"

#include <functional>

void RunOffGuiThread(const std::function<void()>& call, const std::function<void()>& onCancel = {});

// The same in the form the store commands take, so that tests can run the
// calls in line.
using BackgroundRunner = std::function<void(const std::function<void()>&)>;
BackgroundRunner OffGuiThreadRunner();
// The runner of store calls: each call starts with cancel reset, and the
// wait window's "Abbrechen" sets it, which ends the call's request at once.
// cancel must outlive the runner.
BackgroundRunner StoreCallRunner(StoreCancel& cancel);
// Runs call through run, or in line when run is empty.
void RunThrough(const BackgroundRunner& run, const std::function<void()>& call);
