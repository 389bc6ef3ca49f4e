#pragma once
// The arguments for the console's application object. Where an X server is
// reachable (DISPLAY is set) and the user has chosen no Qt platform (neither
// QT_QPA_PLATFORM nor "-platform"), X11 is asked for first, because only
// there can the lock bar place itself and stay on top; Wayland follows as
// the fall-back. Nothing is written into the environment.

#include <optional>
#include <string>
#include <vector>

class QtPlatformArguments {
public:
    // display and platform: the values of DISPLAY and QT_QPA_PLATFORM.
    QtPlatformArguments(int argc, char** argv, const std::optional<std::string>& display,
                        const std::optional<std::string>& platform);
    QtPlatformArguments(const QtPlatformArguments&) = delete;
    QtPlatformArguments& operator=(const QtPlatformArguments&) = delete;

    // For the application object, which keeps both for its whole life.
    int& Count() { return m_count; }
    char** Values() { return m_pointers.data(); }
    bool PrefersX11() const { return m_prefersX11; }

private:
    std::vector<std::string> m_values;
    std::vector<char*> m_pointers;
    int m_count = 0;
    bool m_prefersX11 = false;
};

inline constexpr const char* kPreferredQtPlatforms = "xcb;wayland";
