#pragma once
// The order of the student list: row 0 first, then logged-on entries, then
// entries with both names, then by display name, first name and computer in
// the order of names (NameCollation).

#include <memory>
#include <vector>

class CKemUser;
class NameCollation;

class CUserListOrder {
public:
    CUserListOrder();
    ~CUserListOrder();
    CUserListOrder(const CUserListOrder&) = delete;
    CUserListOrder& operator=(const CUserListOrder&) = delete;

    // Call under the list's lock (the collation is not shared between
    // threads).
    void Sort(std::vector<CKemUser*>& users);
    // Moves one entry, whose state or names changed, to its place among the
    // others, which are taken as sorted: a log-on costs a few comparisons
    // instead of a sort of the whole class.
    void Reposition(std::vector<CKemUser*>& users, CKemUser* entry);

private:
    // Made once: opening a collator costs more than sorting a class with it.
    std::unique_ptr<NameCollation> m_collation;
};
