/*
 * Copies argv into owned strings, adds "-platform xcb;wayland" when X11 should come first, and
 * builds the null-terminated char* array that Count and Values hand to the application.
 */
#include "console/lockbar/QtPlatformArguments.h"

QtPlatformArguments::QtPlatformArguments(int argc, char** argv, const std::optional<std::string>& display,
                                         const std::optional<std::string>& platform) {
    bool chosen = platform.has_value() && !platform->empty();
    for (int i = 0; i < argc && argv[i] != nullptr; ++i) {
        m_values.emplace_back(argv[i]);
        const std::string& value = m_values.back();
        // Index 0 is the program name, so only later arguments count as a platform choice.
        if (i > 0 && (value == "-platform" || value == "--platform" || value.rfind("-platform=", 0) == 0))
            chosen = true;
    }
    m_prefersX11 = !chosen && display.has_value() && !display->empty();
    if (m_prefersX11) {
        m_values.emplace_back("-platform");
        m_values.emplace_back(kPreferredQtPlatforms);
    }
    // The pointers are taken only after the last append, since growing m_values could move the
    // strings.
    for (std::string& value : m_values) m_pointers.push_back(value.data());
    m_count = static_cast<int>(m_pointers.size());
    m_pointers.push_back(nullptr);
}
