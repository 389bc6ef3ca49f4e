#pragma once
// Advisory whole-file locks (flock) on an open descriptor: held by the open
// file until it is closed or the process ends, also when it ends abruptly.

namespace plat {

// True when no other open file holds a lock on it; the descriptor then
// holds the exclusive lock. Never waits.
bool TryLockExclusive(int fd);
// Holds a shared lock (an exclusive one held turns shared); false when
// another open file holds the exclusive lock. Never waits.
bool LockShared(int fd);

}  // namespace plat
