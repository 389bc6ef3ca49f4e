#include "classroom/ListChange.h"

#include <algorithm>

void TListChange::Add(CKemUser* entry) {
    if (entry == nullptr || structure) return;
    const bool known =
        std::any_of(entries.begin(), entries.end(), [entry](const CKemUserRef& ref) { return ref.Get() == entry; });
    if (!known) entries.push_back(CKemUserRef::Share(entry));
}

void TListChange::Merge(TListChange&& other) {
    if (other.structure) structure = true;
    if (structure) {
        entries.clear();
        return;
    }
    for (CKemUserRef& entry : other.entries) Add(entry.Get());
}
