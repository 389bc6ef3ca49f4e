#pragma once
// Runs one blocking call (a store request, which may take up to its
// time-outs) on a thread of its own while the GUI thread waits in an event
// loop that keeps painting the windows and serving queued calls but takes no
// user input, so that no second command starts meanwhile. Returns when the
// call has ended; the call's own time-outs bound the wait.
//
// Without a Qt application (unit tests) the call runs on the calling thread.

#include <functional>

void RunOffGuiThread(const std::function<void()>& call);

// The same in the form the store commands take, so that tests can run the
// calls in line.
using BackgroundRunner = std::function<void(const std::function<void()>&)>;
BackgroundRunner OffGuiThreadRunner();
// Runs call through run, or in line when run is empty.
void RunThrough(const BackgroundRunner& run, const std::function<void()>& call);
