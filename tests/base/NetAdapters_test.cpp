/*
 * Checks CAdapterList enumeration against the host's real interfaces and CAdapterInfo's indexed
 * access to addresses, masks and broadcasts, both on that list and on a hand-built
 * plat::NetAdapter. Addresses come back in network byte order, hence the ntohl calls.
 */
#include "base/NetAdapters.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

namespace {

TEST(NetAdapters, ListHoldsTheLoopbackInterface) {
    CAdapterList list;
    ASSERT_GT(list.GetCount(), 0u);
    bool found = false;
    // GetAdapter returns null past the last adapter, which ends the walk.
    for (int i = 0; list.GetAdapter(i) != nullptr; ++i) {
        const CAdapterInfo info(list.GetAdapter(i));
        uint32_t address = 0;
        uint32_t mask = 0;
        // GetAddress returns false once n passes the last address, ending the inner loop.
        for (int n = 0; info.GetAddress(address, mask, n); ++n) {
            if (ntohl(address) != 0x7F000001) {
                continue;
            }
            found = true;
            EXPECT_TRUE(info.IsLoopback());
            EXPECT_EQ(ntohl(mask), 0xFF000000u);
            uint32_t broadcast = 0;
            ASSERT_TRUE(info.GetBroadcast(broadcast, n));
            EXPECT_EQ(ntohl(broadcast), 0x7FFFFFFFu);
        }
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(list.GetAdapter(static_cast<int>(list.GetCount())), nullptr);
    EXPECT_EQ(list.GetAdapter(-1), nullptr);
}

TEST(NetAdapters, AddressIndexSkipsEmptyEntries) {
    plat::NetAdapter adapter;
    adapter.name = "eth0";
    // Entries with a zero address are skipped when indexing, whatever their mask, so n=1 reaches
    // the fourth entry and n=2 finds none.
    adapter.addresses = {
        {0, 0, 0},
        {htonl(0x0A000001), htonl(0xFFFFFF00), htonl(0x0A0000FF)},
        {0, htonl(0xFFFF0000), 0},
        {htonl(0xC0A80102), htonl(0xFFFF0000), htonl(0xC0A8FFFF)},
    };
    const CAdapterInfo info(&adapter);
    struct Case {
        int n;
        bool found;
        uint32_t address;
        uint32_t mask;
    };
    const Case cases[] = {
        {0, true, 0x0A000001, 0xFFFFFF00},
        {1, true, 0xC0A80102, 0xFFFF0000},
        {2, false, 0, 0},
        {-1, false, 0, 0},
    };
    for (const Case& c : cases) {
        uint32_t address = 0;
        uint32_t mask = 0;
        EXPECT_EQ(info.GetAddress(address, mask, c.n), c.found) << c.n;
        if (c.found) {
            EXPECT_EQ(ntohl(address), c.address) << c.n;
            EXPECT_EQ(ntohl(mask), c.mask) << c.n;
        }
    }
    EXPECT_EQ(info.GetName(), "eth0");
}

TEST(NetAdapters, InfoFromNoAdapterIsEmpty) {
    // A null adapter gives no address and an empty name.
    const CAdapterInfo info(nullptr);
    uint32_t address = 1;
    uint32_t mask = 1;
    EXPECT_FALSE(info.GetAddress(address, mask, 0));
    EXPECT_EQ(info.GetName(), "");
}

}  // namespace
