// The per-address table of a pass over the connections: every address its
// own entry, however many share a slot at first, and nothing left over
// from the pass before, also after many passes.

#include "classroom/AddressTally.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(AddressTally, CountsEachAddressApartAndForgetsThePassBefore) {
    CAddressTally<int> tally;
    constexpr uint32_t kAddresses = 1000;
    for (int pass = 0; pass < 3; ++pass) {
        tally.Start(kAddresses);
        // Addresses that differ in one byte only, as a flood's do, twice each.
        for (int round = 0; round < 2; ++round) {
            for (uint32_t i = 0; i < kAddresses; ++i) ++tally[0x7f000000u + i * 256];
        }
        for (uint32_t i = 0; i < kAddresses; ++i) ASSERT_EQ(2, tally[0x7f000000u + i * 256]) << pass << " " << i;
    }
    // A smaller pass after a larger one, and very many passes: fresh each time.
    for (int pass = 0; pass < 70000; ++pass) {
        tally.Start(2);
        ASSERT_EQ(0, tally[0x7f000001u]++) << pass;
    }
}

}  // namespace
