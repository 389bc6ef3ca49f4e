/*
 * Checks TNetShare, which holds at most one network share or one connection, through a
 * RecordingNetResources fake. The fake logs every call as a string in calls, hands out results in
 * order from its addShare, deleteShare, addConnection and cancelConnection lists, and uses folders
 * to tell which folder an existing share points at. Creating a share makes its folder first, a
 * duplicate name is adopted or replaced depending on that folder, and the destructor retries a
 * removal that failed.
 */
#include "base/NetShare.h"

#include "tests/support/RecordingNetResources.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

using Calls = std::vector<std::string>;

class NetShareTest : public ::testing::Test {
protected:
    orvtest::TempDir dir_;
    orvtest::RecordingNetResources net_;
};

TEST_F(NetShareTest, CreateMakesTheFolderAndSharesItWithoutTrailingSeparator) {
    TNetShare share(net_);
    const std::string folder = dir_.Path("a/b");
    // The trailing slash is dropped before AddShare, and the missing a/b folders are created
    // first.
    EXPECT_TRUE(share.CreateShare("OrvVandelTausch", folder + "/", "Schüler Tauschverzeichnis"));
    EXPECT_TRUE(share.ShareCreated());
    EXPECT_EQ(share.Name(), "OrvVandelTausch");
    // Each recorded call has the form "AddShare name|path|remark".
    EXPECT_EQ(net_.calls, Calls{"AddShare OrvVandelTausch|" + folder + "|Schüler Tauschverzeichnis"});
    EXPECT_TRUE(share.Remove());
    EXPECT_EQ(net_.calls.back(), "DeleteShare OrvVandelTausch");
    EXPECT_TRUE(share.Name().empty());
}

TEST_F(NetShareTest, SecondCreateIsRefusedAndTheFirstStays) {
    TNetShare share(net_);
    ASSERT_TRUE(share.CreateShare("S", dir_.path(), ""));
    // Refused without any call, so the log still holds only the first AddShare.
    EXPECT_FALSE(share.CreateShare("T", dir_.path(), ""));
    EXPECT_EQ(share.Name(), "S");
    EXPECT_EQ(net_.calls.size(), 1u);
}

TEST_F(NetShareTest, FolderThatCannotBeMadeSharesNothing) {
    dir_.WriteFile("file", "x");
    TNetShare share(net_);
    // "file" is a regular file, so file/sub cannot be made and AddShare is never called.
    EXPECT_FALSE(share.CreateShare("S", dir_.Path("file/sub"), ""));
    EXPECT_TRUE(net_.calls.empty());
}

TEST_F(NetShareTest, ExistingShareOfTheSameFolderIsTakenOver) {
    net_.addShare = {plat::kNetDuplicateShare};
    // The existing share's folder carries a trailing slash and still matches, so the share is
    // adopted after one ShareFolder query and is deleted on Remove like one of its own.
    net_.folders["S"] = dir_.path() + "/";
    TNetShare share(net_);
    EXPECT_TRUE(share.CreateShare("S", dir_.path(), "r"));
    EXPECT_EQ(net_.calls, (Calls{"AddShare S|" + dir_.path() + "|r", "ShareFolder S"}));
    EXPECT_TRUE(share.Remove());
    EXPECT_EQ(net_.calls.back(), "DeleteShare S");
}

TEST_F(NetShareTest, ExistingShareOfAnotherFolderIsPointedHere) {
    // The first AddShare meets a duplicate that points elsewhere; it is deleted, and the second
    // AddShare succeeds.
    net_.addShare = {plat::kNetDuplicateShare, plat::kNetSuccess};
    net_.folders["S"] = "/somewhere/else";
    TNetShare share(net_);
    EXPECT_TRUE(share.CreateShare("S", dir_.path(), "r"));
    EXPECT_EQ(net_.calls, (Calls{"AddShare S|" + dir_.path() + "|r", "ShareFolder S", "DeleteShare S",
                                 "AddShare S|" + dir_.path() + "|r"}));
}

TEST_F(NetShareTest, ForeignShareThatCannotBeReplacedFails) {
    net_.addShare = {plat::kNetDuplicateShare};
    // A failing delete leaves the foreign share in place and nothing held.
    net_.deleteShare = {5};
    net_.folders["S"] = "/somewhere/else";
    TNetShare share(net_);
    EXPECT_FALSE(share.CreateShare("S", dir_.path(), ""));
    EXPECT_FALSE(share.ShareCreated());
}

TEST_F(NetShareTest, RemovalResults) {
    struct Case {
        uint32_t deleteResult;
        bool removed;
    };
    const Case cases[] = {
        {plat::kNetSuccess, true},
        {plat::kNetNetNameNotFound, true},  // removed by someone else
        {5, false},
    };
    for (const auto& c : cases) {
        orvtest::RecordingNetResources net;
        net.deleteShare = {c.deleteResult};
        TNetShare share(net);
        ASSERT_TRUE(share.CreateShare("S", dir_.path(), ""));
        EXPECT_EQ(share.Remove(), c.removed) << c.deleteResult;
        // A failed delete keeps the share held under its name, so a later Remove can try again.
        EXPECT_EQ(share.ShareCreated(), !c.removed);
        EXPECT_EQ(share.Name(), c.removed ? "" : "S");
    }
}

TEST_F(NetShareTest, DestructorRetriesAFailedRemoval) {
    // The first delete fails inside Remove; the second succeeds when the destructor tries again at
    // the end of the block.
    net_.deleteShare = {5, plat::kNetSuccess};
    {
        TNetShare share(net_);
        ASSERT_TRUE(share.CreateShare("S", dir_.path(), ""));
        EXPECT_FALSE(share.Remove());
    }
    EXPECT_EQ(net_.calls, (Calls{"AddShare S|" + dir_.path() + "|", "DeleteShare S", "DeleteShare S"}));
}

TEST_F(NetShareTest, FailedCreateHoldsNothing) {
    net_.addShare = {5};
    TNetShare share(net_);
    EXPECT_FALSE(share.CreateShare("S", dir_.path(), ""));
    EXPECT_FALSE(share.ShareCreated());
    // Nothing is held after a failed create, so Remove succeeds without a DeleteShare call.
    EXPECT_TRUE(share.Remove());
    EXPECT_EQ(net_.calls.size(), 1u);
}

TEST_F(NetShareTest, ConnectionLifecycle) {
    struct Case {
        uint32_t addResult;
        uint32_t cancelResult;
        bool connected;
        bool removed;
    };
    const Case cases[] = {
        {plat::kNetSuccess, plat::kNetSuccess, true, true},
        {plat::kNetSuccess, plat::kNetNotConnected, true, true},  // dropped already
        {plat::kNetSuccess, 5, true, false},
        {1219, plat::kNetSuccess, false, true},
    };
    for (const auto& c : cases) {
        orvtest::RecordingNetResources net;
        net.addConnection = {c.addResult};
        net.cancelConnection = {c.cancelResult};
        TNetShare share(net);
        // Remove cancels a held connection with force; a cancel answered with kNetNotConnected
        // still counts as removed.
        EXPECT_EQ(share.Connect("\\\\srv\\share", "", ""), c.connected);
        EXPECT_EQ(share.Remove(), c.removed);
        if (c.connected) {
            EXPECT_EQ(net.calls.back(), "CancelConnection \\\\srv\\share|force");
            EXPECT_EQ(share.Name(), c.removed ? "" : "\\\\srv\\share");
        } else {
            // A failed connection holds nothing, so Remove adds no call.
            EXPECT_EQ(net.calls.size(), 1u);
        }
    }
}

TEST_F(NetShareTest, AddConnectionReportsTheResultCode) {
    net_.addConnection = {1219};
    TNetShare share(net_);
    // AddConnection passes the raw result code through, and the user and password appear in the
    // recorded call.
    EXPECT_EQ(share.AddConnection("\\\\srv\\share", "u", "p"), 1219u);
    EXPECT_EQ(net_.calls, Calls{"AddConnection \\\\srv\\share|u|p"});
}

TEST_F(NetShareTest, ConnectWhileAShareIsHeldConnectsNothing) {
    TNetShare share(net_);
    ASSERT_TRUE(share.CreateShare("S", dir_.path(), ""));
    // While a share is held, AddConnection answers 0 and Connect false, neither making a call.
    EXPECT_EQ(share.AddConnection("\\\\srv\\share", "", ""), 0u);
    EXPECT_FALSE(share.Connect("\\\\srv\\share", "", ""));
    EXPECT_EQ(net_.calls.size(), 1u);
}

TEST_F(NetShareTest, ConnectionToAnotherRemoteIsRefusedWhileOneIsHeld) {
    TNetShare share(net_);
    ASSERT_TRUE(share.Connect("\\\\a\\x", "", ""));
    EXPECT_EQ(share.AddConnection("\\\\a\\x", "", ""), 0u);
    // A second remote gets kNetAlreadyAssigned, while the held remote answers 0 again without a
    // new call.
    EXPECT_EQ(share.AddConnection("\\\\b\\y", "", ""), plat::kNetAlreadyAssigned);
    EXPECT_FALSE(share.Connect("\\\\b\\y", "", ""));
    EXPECT_TRUE(share.Connect("\\\\a\\x", "", ""));
    EXPECT_EQ(share.Name(), "\\\\a\\x");
    EXPECT_EQ(net_.calls.size(), 1u);
}

TEST_F(NetShareTest, RemoveOnAnEmptyObjectSucceedsWithoutCalls) {
    TNetShare share(net_);
    EXPECT_TRUE(share.Remove());
    // With nothing held, CancelConnection reports false, but DeleteShare and Remove report true.
    EXPECT_FALSE(share.CancelConnection());
    EXPECT_TRUE(share.DeleteShare());
    EXPECT_TRUE(net_.calls.empty());
}

}  // namespace
