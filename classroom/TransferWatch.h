#pragma once
// The deadline of file transfers: a student whose transfer has made no
// progress for a while (no block asked for or delivered, no listing sent)
// fails its current and remaining files with "keine Antwort", so that one
// student PC that stopped answering cannot keep the transfer open for
// everyone. Its connection stays: silence alone never drops a student, and
// an answer that comes later finds its transfer ended.
//
// Server thread (the student server's timers).

#include <cstdint>
#include <functional>

class CKemUser;
class CKemUserList;

// Fails the transfer of every entry from index 1 whose transfer has made no
// progress for stallMs up to nowMs (TFileList::NowMs), and calls changed for
// each such entry, outside the list's lock. Returns when the next one may
// stall (0: no transfer runs).
int64_t ExpireStalledTransfers(CKemUserList& list, int64_t nowMs, int64_t stallMs,
                               const std::function<void(CKemUser*)>& changed);
