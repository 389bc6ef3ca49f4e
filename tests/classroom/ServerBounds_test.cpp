// The student server's bounds from the descriptor limit: they always fit
// below it beside the console's own files, with room for a class, and have
// their full size at the limit that the console asks for at start.

#include "classroom/ServerBounds.h"

#include "classroom/ServerConstants.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

TEST(ServerBounds, FitBelowAnyLimitWithRoomForTheClass) {
    for (const uint64_t limit : {uint64_t{16}, uint64_t{64}, uint64_t{256}, uint64_t{512}, uint64_t{1024},
                                 uint64_t{2048}, kWantedDescriptors, uint64_t{1} << 20}) {
        SCOPED_TRACE(limit);
        const ServerBounds bounds = BoundsForDescriptors(limit);
        EXPECT_GE(bounds.pending, 1u);
        EXPECT_GE(bounds.newcomers, 1u);
        EXPECT_GE(bounds.acceptsPerWake, 1u);
        EXPECT_LE(bounds.pending + bounds.newcomers + bounds.acceptsPerWake, bounds.connections);
        if (limit >= 2 * kOwnDescriptors) {
            EXPECT_LE(bounds.connections + kOwnDescriptors, limit);
            EXPECT_GE(bounds.LoggedOnRoom() * 6, bounds.connections);
        }
    }
}

TEST(ServerBounds, HaveTheirFullSizeAtTheLimitAskedFor) {
    for (const uint64_t limit : {kWantedDescriptors, uint64_t{1} << 20, std::numeric_limits<uint64_t>::max()}) {
        const ServerBounds bounds = BoundsForDescriptors(limit);
        EXPECT_EQ(kMaxPendingConnections, bounds.pending);
        EXPECT_EQ(kMaxNewcomers, bounds.newcomers);
        EXPECT_EQ(kAcceptsPerWake, bounds.acceptsPerWake);
        EXPECT_GE(bounds.LoggedOnRoom(), kMaxPendingPerAddress) << "a large class beside full bounds";
    }
}

}  // namespace
