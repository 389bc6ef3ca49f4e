#pragma once
// Tests that change the environment: every change is undone at the end, and
// the places the program looks up (home, XDG folders, temporary folder, common
// application data, registry store) point into a private temporary tree.
// setenv is not thread-safe: use these only while the test runs no threads.

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvtest {

// Records the first old value of each variable it changes and puts all back,
// in reverse order, when it goes.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void Set(const std::string& name, const std::string& value);
    void Unset(const std::string& name);

private:
    void Remember(const std::string& name);
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The tree below root():
//   home/               HOME
//   home/.config/       XDG_CONFIG_HOME
//   home/.local/share/  XDG_DATA_HOME
//   home/.cache/        XDG_CACHE_HOME
//   tmp/                TMPDIR
//   common/             ORV_COMMON_APPDATA
//   registry/           ORV_REGISTRY_ROOT
// The XDG user-directory variables and the program path overrides are unset.
class EnvironmentFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const TempDir& root() const { return root_; }
    std::string Home() const { return root_.Path("home"); }
    std::string ConfigHome() const { return root_.Path("home/.config"); }
    std::string TempBase() const { return root_.Path("tmp"); }
    std::string CommonAppData() const { return root_.Path("common"); }

    // Writes $XDG_CONFIG_HOME/user-dirs.dirs.
    void WriteUserDirs(const std::string& content) const;

    ScopedEnvironment& env() { return env_; }

private:
    TempDir root_;            // removed after env_ is restored
    ScopedEnvironment env_;
};

}  // namespace orvtest
