/*
 * Sorts the student list by building one key per entry, so each entry's atomics and names are read
 * once per sort rather than at every comparison, with one collator kept for the object's life.
 * Reposition removes one entry and puts it back by binary search among the others.
 */
#include "classroom/UserListSort.h"

#include "classroom/KemUser.h"
#include "classroom/NameCollation.h"

#include <QString>

#include <algorithm>

namespace {

// A snapshot: a state change during a sort cannot make two comparisons disagree.
struct SortKey {
    CKemUser* entry;
    bool isAll;
    int32_t state;
    bool named;
    QString display;
    QString vorname;
    QString pc;
};

SortKey KeyOf(CKemUser* entry) {
    return {entry,
            entry->IsAll.load(),
            entry->State.load(),
            !entry->Name.empty() && !entry->Vorname.empty(),
            QString::fromStdString(entry->GetDisplayName()),
            QString::fromStdString(entry->Vorname),
            QString::fromStdString(entry->Pc)};
}

bool KeyLess(const NameCollation& collation, const SortKey& a, const SortKey& b) {
    if (a.isAll != b.isAll) return a.isAll;
    // A higher state comes first.
    if (a.state != b.state) return a.state > b.state;
    if (a.named != b.named) return a.named;
    if (int c = collation.Compare(a.display, b.display)) return c < 0;
    if (int c = collation.Compare(a.vorname, b.vorname)) return c < 0;
    // Entries equal on every key compare as equal (false both ways).
    return collation.Compare(a.pc, b.pc) < 0;
}

}  // namespace

CUserListOrder::CUserListOrder() : m_collation(std::make_unique<NameCollation>()) {}

CUserListOrder::~CUserListOrder() = default;

void CUserListOrder::Sort(std::vector<CKemUser*>& users) {
    std::vector<SortKey> keys;
    keys.reserve(users.size());
    for (CKemUser* entry : users) keys.push_back(KeyOf(entry));
    std::sort(keys.begin(), keys.end(),
              [this](const SortKey& a, const SortKey& b) { return KeyLess(*m_collation, a, b); });
    for (size_t i = 0; i < keys.size(); ++i) users[i] = keys[i].entry;
}

void CUserListOrder::Reposition(std::vector<CKemUser*>& users, CKemUser* entry) {
    // An entry not in the list leaves it unchanged.
    const auto it = std::find(users.begin(), users.end(), entry);
    if (it == users.end()) return;
    users.erase(it);
    const SortKey key = KeyOf(entry);
    // After the entries it ties with, as a stable sort would leave a newcomer.
    const auto place = std::upper_bound(users.begin(), users.end(), key, [this](const SortKey& k, CKemUser* other) {
        return KeyLess(*m_collation, k, KeyOf(other));
    });
    users.insert(place, entry);
}
