#pragma once
// The version of this system's programs. Linux executables carry no version
// resource, so the programs report this compiled-in number instead.

inline constexpr unsigned kProgramVersion[4] = {1, 0, 0, 0};
