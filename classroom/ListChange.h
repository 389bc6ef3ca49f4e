#pragma once
// What a change notice tells the list window: the rows of some entries
// changed (a lock, a transfer's progress), which a repaint of those rows
// shows, or the list's structure changed (an entry came or went, so the order
// and the columns may be other), which needs the list rebuilt.

#include "classroom/KemUser.h"

#include <vector>

struct TListChange {
    bool structure = false;
    std::vector<CKemUserRef> entries;  // rows to repaint; not used with structure

    static TListChange Structure() { return TListChange{true, {}}; }
    // Adds the entry's row once.
    void Add(CKemUser* entry);
    // Takes in what other says changed. Rows this change no longer needs
    // pass to other, whose owner lets go of them (with no lock held).
    void Merge(TListChange&& other);
    bool Empty() const { return !structure && entries.empty(); }
};
