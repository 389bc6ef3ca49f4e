#include "classroom/TransferWatch.h"

#include "base/LockDiscipline.h"
#include "classroom/KemUserList.h"
#include "classroom/KemUserListSnapshot.h"

#include <vector>

int64_t ExpireStalledTransfers(CKemUserList& list, int64_t nowMs, int64_t stallMs,
                               const std::function<void(CKemUser*)>& changed) {
    int64_t earliest = 0;
    // Each transfer list takes its own lock; the student list's is held only
    // for the copy.
    for (const CKemUserRef& entry : SnapshotUsers(list, 1)) {
        if (!entry) continue;
        int64_t due = 0;
        if (entry->FileList->ExpireIfStalled(nowMs, stallMs, due)) {
            lockcheck::Unlocked("the notice of a stalled transfer");
            if (changed) changed(entry.Get());
            continue;
        }
        if (due != 0 && (earliest == 0 || due < earliest)) earliest = due;
    }
    return earliest;
}
