#include "platform/LocalTime.h"

namespace plat {

void LocalTimeNow(std::tm& out) {
    const std::time_t seconds = std::time(nullptr);
    // localtime() would share one buffer between the threads that log.
    if (!localtime_r(&seconds, &out)) out = std::tm{};
}

}  // namespace plat
