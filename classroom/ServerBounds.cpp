#include "classroom/ServerBounds.h"

#include "classroom/ServerConstants.h"
#include "platform/ResourceLimits.h"

#include <algorithm>

namespace {

size_t Share(size_t usable, size_t parts, size_t most) { return std::clamp<size_t>(usable / parts, 1, most); }

}  // namespace

// Of what the console's own files leave, at most a third waits to log on and
// a quarter each are newcomers and one wake-up's accepts (which may all be
// listed before the turn's end places or closes them): a sixth or more stays
// for the class. A closed connection's descriptor is given back at the start
// of the next turn, before anything is accepted again.
ServerBounds BoundsForDescriptors(uint64_t limit) {
    const uint64_t usable = limit > 2 * kOwnDescriptors ? limit - kOwnDescriptors : limit / 2;
    ServerBounds bounds;
    bounds.connections = static_cast<size_t>(std::max<uint64_t>(usable, 4));
    bounds.pending = Share(bounds.connections, 3, kMaxPendingConnections);
    bounds.newcomers = Share(bounds.connections, 4, kMaxNewcomers);
    bounds.acceptsPerWake = Share(bounds.connections, 4, kAcceptsPerWake);
    return bounds;
}

ServerBounds BoundsForThisProcess() {
    plat::DescriptorLimit limit;
    return BoundsForDescriptors(plat::GetDescriptorLimit(limit) ? limit.soft : 1024);
}

// At the limit asked for, every bound has its full size.
static_assert(kWantedDescriptors - kOwnDescriptors >= 3 * kMaxPendingConnections &&
                  kWantedDescriptors - kOwnDescriptors >= 4 * kMaxNewcomers &&
                  kWantedDescriptors - kOwnDescriptors >= 4 * kAcceptsPerWake,
              "the descriptors asked for hold the bounds at full size");
