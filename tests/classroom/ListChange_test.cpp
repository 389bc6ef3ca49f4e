/*
 * Tests TListChange, which collects rows to repaint. Add ignores a row that is already present,
 * and Merge appends the other's new rows in their order. Merging a structure change drops the rows
 * and sets structure; after that, Add records nothing, but the change is no longer empty.
 */
#include "classroom/ListChange.h"

#include <gtest/gtest.h>

namespace {

TEST(ListChange, RowsAddUpOnceAndAStructureChangeTakesThemIn) {
    CKemUserRef a = CKemUserRef::Adopt(new CKemUser("A", "", "", "PC1"));
    CKemUserRef b = CKemUserRef::Adopt(new CKemUser("B", "", "", "PC2"));
    TListChange change;
    EXPECT_TRUE(change.Empty());
    change.Add(a.Get());
    change.Add(a.Get());
    TListChange other;
    other.Add(b.Get());
    other.Add(a.Get());
    // The merged change also holds a, so only b is appended after it.
    change.Merge(std::move(other));
    ASSERT_EQ(2u, change.entries.size());
    EXPECT_EQ(a.Get(), change.entries[0].Get());
    EXPECT_EQ(b.Get(), change.entries[1].Get());
    EXPECT_FALSE(change.structure);
    // A log-on or log-off rebuilds the list, which repaints every row.
    change.Merge(TListChange::Structure());
    EXPECT_TRUE(change.structure);
    EXPECT_TRUE(change.entries.empty());
    change.Add(a.Get());
    EXPECT_TRUE(change.entries.empty());
    EXPECT_FALSE(change.Empty());
}

}  // namespace
