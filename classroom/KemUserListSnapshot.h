#pragma once
// The entries of the student list from index from on, each with a reference
// of its own, taken under the list's lock: loops that send to students walk
// this copy after leaving the lock.

#include "classroom/KemUserList.h"

#include <vector>

std::vector<CKemUserRef> SnapshotUsers(CKemUserList& list, int from);
