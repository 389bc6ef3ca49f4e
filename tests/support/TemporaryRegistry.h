#pragma once
// Test fixtures for code that uses the registry or the named mutexes: a
// private registry in a temporary folder and a private mutex namespace, both
// through their environment overrides, restored when the fixture ends.
// Environment changes are only safe while the test process has one thread.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

namespace testsupport {

// Sets (or, with nullopt, removes) one environment variable for a scope.
class ScopedEnvironmentVariable {
public:
    ScopedEnvironmentVariable(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) old_ = old;
        if (value) {
            ::setenv(name_.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;
    ~ScopedEnvironmentVariable() {
        if (old_) {
            ::setenv(name_.c_str(), old_->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }

private:
    std::string name_;
    std::optional<std::string> old_;
};

// A fresh temporary folder, removed with everything in it at the end.
class TemporaryFolder {
public:
    TemporaryFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/orvtest.XXXXXX";
        if (::mkdtemp(pattern.data())) path_ = pattern;
        EXPECT_FALSE(path_.empty()) << "cannot create a temporary folder";
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder() {
        std::error_code error;
        if (!path_.empty()) std::filesystem::remove_all(path_, error);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Both hives in a temporary folder (<folder>/HKLM.xml, <folder>/HKCU.xml)
// and mutex names under a prefix of this process, so that tests neither
// touch the machine's registry nor collide with a running program.
class TemporaryRegistry {
public:
    TemporaryRegistry()
        : registry_("ORV_REGISTRY_ROOT", folder_.Path()),
          mutexes_("ORV_MUTEX_PREFIX", "orvtest/" + std::to_string(::getpid()) + "/") {}

    const std::string& Folder() const { return folder_.Path(); }
    std::string LocalMachineFile() const { return folder_.Path() + "/HKLM.xml"; }
    std::string CurrentUserFile() const { return folder_.Path() + "/HKCU.xml"; }

private:
    TemporaryFolder folder_;
    ScopedEnvironmentVariable registry_;
    ScopedEnvironmentVariable mutexes_;
};

}  // namespace testsupport
