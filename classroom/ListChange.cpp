#include "classroom/ListChange.h"

#include <algorithm>
#include <iterator>

void TListChange::Add(CKemUser* entry) {
    if (entry == nullptr || structure) return;
    const bool known =
        std::any_of(entries.begin(), entries.end(), [entry](const CKemUserRef& ref) { return ref.Get() == entry; });
    if (!known) entries.push_back(CKemUserRef::Share(entry));
}

void TListChange::Merge(TListChange&& other) {
    if (other.structure) structure = true;
    if (structure) {
        // The rows go with other, so that they are let go of where its owner
        // holds no lock: one may be a student's last reference.
        std::move(entries.begin(), entries.end(), std::back_inserter(other.entries));
        entries.clear();
        return;
    }
    for (CKemUserRef& entry : other.entries) Add(entry.Get());
}
