/*
 * Saves and restores environment variables, and points a test's environment at a private temporary
 * tree. ScopedEnvironment records each variable's value the first time Set or Unset touches it,
 * and its destructor writes those values back. EnvironmentFixture::SetUp makes the tree's folders,
 * points the home, XDG, temporary, common data and registry variables into it, and unsets the
 * user-directory and program-path variables. SetUp and TearDown both make the same
 * SetExecutablePathForTesting call.
 */
#include "tests/support/EnvironmentFixture.h"

#include "platform/ProgramPath.h"

#include <algorithm>
#include <cstdlib>

namespace orvtest {

ScopedEnvironment::~ScopedEnvironment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second) {
            setenv(it->first.c_str(), it->second->c_str(), 1);
        } else {
            // nullopt means the variable did not exist, so it is removed again.
            unsetenv(it->first.c_str());
        }
    }
}

void ScopedEnvironment::Remember(const std::string& name) {
    auto known = std::find_if(saved_.begin(), saved_.end(), [&](const auto& entry) { return entry.first == name; });
    // Only the first old value is kept. For example, with HOME=/a, Set("HOME","/b") then
    // Set("HOME","/c") still restores /a.
    if (known != saved_.end()) return;
    const char* value = std::getenv(name.c_str());
    saved_.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
}

void ScopedEnvironment::Set(const std::string& name, const std::string& value) {
    Remember(name);
    setenv(name.c_str(), value.c_str(), 1);
}

void ScopedEnvironment::Unset(const std::string& name) {
    Remember(name);
    unsetenv(name.c_str());
}

void EnvironmentFixture::SetUp() {
    // The folders exist before any variable points at them.
    for (const char* folder : {"home/.config", "home/.local/share", "home/.cache", "tmp", "common", "registry"}) {
        root_.MakeFolder(folder);
    }
    env_.Set("HOME", Home());
    env_.Set("XDG_CONFIG_HOME", ConfigHome());
    env_.Set("XDG_DATA_HOME", root_.Path("home/.local/share"));
    env_.Set("XDG_CACHE_HOME", root_.Path("home/.cache"));
    env_.Set("TMPDIR", TempBase());
    env_.Set("ORV_COMMON_APPDATA", CommonAppData());
    env_.Set("ORV_REGISTRY_ROOT", root_.Path("registry"));
    for (const char* name : {"XDG_DESKTOP_DIR", "XDG_DOCUMENTS_DIR", "XDG_DOWNLOAD_DIR", "XDG_MUSIC_DIR",
                             "XDG_PICTURES_DIR", "XDG_PUBLICSHARE_DIR", "XDG_TEMPLATES_DIR", "XDG_VIDEOS_DIR",
                             plat::kProgramPathVariable, plat::kProgramDirVariable}) {
        env_.Unset(name);
    }
    plat::SetExecutablePathForTesting("");
}

void EnvironmentFixture::TearDown() { plat::SetExecutablePathForTesting(""); }

void EnvironmentFixture::WriteUserDirs(const std::string& content) const {
    root_.WriteFile("home/.config/user-dirs.dirs", content);
}

}  // namespace orvtest
