#pragma once
#include <ctime>

namespace plat {

// The current time as local wall-clock fields, by the time zone of the
// process (TZ); all fields 0 when the conversion fails.
void LocalTimeNow(std::tm& out);

}  // namespace plat
