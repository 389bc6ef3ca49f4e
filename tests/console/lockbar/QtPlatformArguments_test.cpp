// X11 is asked for first only where an X server is reachable and nobody
// chose a platform.
#include "console/lockbar/QtPlatformArguments.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Builds a null-terminated argv the way main receives it, pointing into given, which lives for the
// whole call. It copies Count values back and checks that Values stays null-terminated at Count.
std::vector<std::string> Arguments(std::vector<std::string> given, const std::optional<std::string>& display,
                                   const std::optional<std::string>& platform) {
    std::vector<char*> argv;
    for (std::string& value : given) argv.push_back(value.data());
    argv.push_back(nullptr);
    QtPlatformArguments arguments(static_cast<int>(given.size()), argv.data(), display, platform);
    std::vector<std::string> out;
    for (int i = 0; i < arguments.Count(); ++i) out.emplace_back(arguments.Values()[i]);
    EXPECT_EQ(arguments.Values()[arguments.Count()], nullptr);
    return out;
}

// "-platform xcb;wayland" is appended only when the display is set and non-empty and no platform
// was chosen. A platform chosen through the platform value or through a -platform argument leaves
// the arguments unchanged. An empty platform counts as not chosen.
TEST(QtPlatformArgumentsTest, PrefersX11OnlyWhenNothingElseIsChosen) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Arguments({"OrvKv"}, ":0", std::nullopt), (V{"OrvKv", "-platform", "xcb;wayland"}));
    EXPECT_EQ(Arguments({"OrvKv", "/path=x"}, ":0", ""), (V{"OrvKv", "/path=x", "-platform", "xcb;wayland"}));
    EXPECT_EQ(Arguments({"OrvKv"}, ":0", "wayland"), (V{"OrvKv"}));
    EXPECT_EQ(Arguments({"OrvKv", "-platform", "offscreen"}, ":0", std::nullopt),
              (V{"OrvKv", "-platform", "offscreen"}));
    EXPECT_EQ(Arguments({"OrvKv"}, std::nullopt, std::nullopt), (V{"OrvKv"}));
    EXPECT_EQ(Arguments({"OrvKv"}, "", std::nullopt), (V{"OrvKv"}));
}

}  // namespace
