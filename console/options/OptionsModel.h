#pragma once
// The values of the class options dialog, without widgets: read with their
// fallbacks (the locks to the system configuration, AutoAskName to the
// per-program settings, the WebWeaver and TIME for kids keys to the school
// and the per-program settings) and written back whole, so that the values
// shown, own or inherited, become the class's own.

#include <array>
#include <optional>
#include <string>

struct OptionsValues {
    std::array<bool, 6> locks{};  // by lock type 1 to 6
    bool useProtect = false;
    bool autoAskName = false;
    bool useWebWeaver = false;
    std::string webWeaverServer;
    std::string webWeaverUser;
    std::string webWeaverDir;
    bool useTfK = false;
    std::string tfkServer;
};

// The current class's values (defaults without a class).
OptionsValues LoadOptions();

// Writes every value to the current class (texts trimmed; the server and
// user texts also seed the school's and the program's defaults where they
// have none), then saves the school file and the per-program settings.
// False when there is no class or either file could not be written.
bool SaveOptions(const OptionsValues& values);

// The stored form of a folder chosen in the class's store: its levels below
// the store's root joined by "\", as the school files keep it; nothing for a
// folder outside the store (an absolute path or one that climbs with "..").
std::optional<std::string> StoreFolderSetting(const std::string& chosen);
