/*
 * Checks that a file's version is written under SOFTWARE\orv\files, keyed by the file's path, in
 * both the local-machine and current-user hives of a TemporaryRegistry. It also checks that a file
 * without version data writes nothing, and that a failure in one hive does not stop the write to
 * the other.
 */
#include "base/VersionRecord.h"

#include "base/RegKey.h"
#include "tests/support/TemporaryRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using testsupport::TemporaryRegistry;

std::string OwnPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

std::string Recorded(HKEY root, const std::string& path) {
    CRegKey key;
    std::string text = "<none>";
    if (key.Open(root, "SOFTWARE\\orv\\files", KEY_READ)) key.GetString(path, text, "<none>");
    return text;
}

TEST(VersionRecord, TheRunningProgramIsRecordedInBothHives) {
    TemporaryRegistry registry;
    RegisterModuleVersion();
    EXPECT_EQ(Recorded(HKEY_LOCAL_MACHINE, OwnPath()), "1.0.0.0");
    EXPECT_EQ(Recorded(HKEY_CURRENT_USER, OwnPath()), "1.0.0.0");
}

TEST(VersionRecord, AFileWithoutVersionInformationLeavesTheRegistryUntouched) {
    TemporaryRegistry registry;
    const std::string other = registry.Folder() + "/other-program";
    // A shell script carries no version information and a missing path has none either, so neither
    // call may create a hive file.
    std::ofstream(other) << "#!/bin/sh\n";
    RegisterFileVersion(other);
    RegisterFileVersion(registry.Folder() + "/missing");
    EXPECT_FALSE(std::filesystem::exists(registry.LocalMachineFile()));
    EXPECT_FALSE(std::filesystem::exists(registry.CurrentUserFile()));
}

TEST(VersionRecord, AFailureUnderHklmStillRecordsUnderHkcu) {
    TemporaryRegistry registry;
    // Garbage in the local-machine hive file makes that write fail while the current-user write
    // still goes through.
    std::ofstream(registry.LocalMachineFile()) << "not a hive";
    RegisterFileVersion(OwnPath());
    EXPECT_EQ(Recorded(HKEY_LOCAL_MACHINE, OwnPath()), "<none>");
    EXPECT_EQ(Recorded(HKEY_CURRENT_USER, OwnPath()), "1.0.0.0");
}

}  // namespace
