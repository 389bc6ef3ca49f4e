#pragma once
// The order of the student list: row 0 first, then logged-on entries, then
// entries with both names, then by display name, first name and computer in
// the order of names (NameCollation).

#include <vector>

class CKemUser;

// Call under the list's lock.
void SortUsers(std::vector<CKemUser*>& users);
