/*
 * Tests a store that keeps registry hives as XML files. The tests cover where each hive file lives
 * according to environment variables, and how reads, writes and deletes of keys and values behave
 * on missing, damaged, oversized, linked or concurrently written files. The helpers at the top
 * read and write raw file bytes and build four-byte dword values, which are compared with what the
 * store returns. Each test works in a TemporaryRegistry folder. The caching tests read
 * RegistryHiveParses before and after the work and check only the difference.
 */
#include "platform/RegistryStore.h"

#include "tests/support/Growth.h"
#include "tests/support/TemporaryRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace plat;
using testsupport::ScopedEnvironmentVariable;
using testsupport::TemporaryRegistry;

// Reads the file's bytes unchanged in binary mode, so a hive can be edited as text and compared
// byte for byte.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
    // Opens in binary mode and truncates, so the file then holds exactly text. The temporary
    // stream flushes and closes at the end of the statement, before the store reads the file.
    std::ofstream(path, std::ios::binary) << text;
}

// Builds a REG_DWORD value whose data are the four bytes of value, lowest first. Dword("KvActive",
// 1) gives the bytes 01 00 00 00, which is what the store is expected to return for a stored 1.
RegistryValue Dword(const std::string& name, std::uint32_t value) {
    std::string bytes;
    // Shifting by 0, 8, 16 and 24 bits and keeping the low byte each time gives little-endian
    // order; 0x01020304 becomes 04 03 02 01.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
    return RegistryValue{name, kRegDword, bytes};
}

// LocalMachine follows ORV_REGISTRY_ROOT and otherwise uses a fixed system folder. CurrentUser
// follows the same root, then an absolute XDG_CONFIG_HOME, then HOME with .config appended.
TEST(RegistryStore, HivesLiveWhereTheEnvironmentSays) {
    ScopedEnvironmentVariable home("HOME", "/home/teacher");
    {
        // With the root set, both hives sit directly in it as HKLM.xml and HKCU.xml, whatever the
        // other variables say.
        ScopedEnvironmentVariable root("ORV_REGISTRY_ROOT", "/tmp/reg");
        EXPECT_EQ(RegistryStore::HivePath(RegistryHive::LocalMachine), "/tmp/reg/HKLM.xml");
        EXPECT_EQ(RegistryStore::HivePath(RegistryHive::CurrentUser), "/tmp/reg/HKCU.xml");
    }
    // The root is unset for the rest of the test, so the fallbacks below are what decide the
    // paths.
    ScopedEnvironmentVariable root("ORV_REGISTRY_ROOT", std::nullopt);
    EXPECT_EQ(RegistryStore::HivePath(RegistryHive::LocalMachine), "/var/lib/orv/registry/HKLM.xml");
    {
        ScopedEnvironmentVariable config("XDG_CONFIG_HOME", "/cfg");
        EXPECT_EQ(RegistryStore::HivePath(RegistryHive::CurrentUser), "/cfg/orv/HKCU.xml");
    }
    {
        ScopedEnvironmentVariable config("XDG_CONFIG_HOME", "relative");  // ignored, as the XDG rules say
        EXPECT_EQ(RegistryStore::HivePath(RegistryHive::CurrentUser), "/home/teacher/.config/orv/HKCU.xml");
    }
    // With XDG_CONFIG_HOME unset as well, only HOME decides the folder.
    ScopedEnvironmentVariable config("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(RegistryStore::HivePath(RegistryHive::CurrentUser), "/home/teacher/.config/orv/HKCU.xml");
}

// A missing hive behaves as empty until the first SetValue creates the file and its missing parent
// folders. Key paths take slashes or backslashes, and names match without regard to case.
TEST(RegistryStore, AMissingHiveIsEmptyAndTheFirstWriteCreatesIt) {
    TemporaryRegistry registry;
    const std::string path = registry.Folder() + "/deep/folder/HKLM.xml";
    RegistryStore store(path);
    EXPECT_EQ(store.KeyExists("SOFTWARE"), RegistryStatus::NotFound);
    RegistryValue value;
    EXPECT_EQ(store.QueryValue("SOFTWARE", "x", value), RegistryStatus::NotFound);
    EXPECT_EQ(store.DeleteValue("SOFTWARE", "x"), RegistryStatus::NotFound);
    // None of the three calls above may create the hive file.
    EXPECT_FALSE(std::filesystem::exists(path));

    ASSERT_EQ(store.SetValue("SOFTWARE/ORV/VANDEL", Dword("KvActive", 1)), RegistryStatus::Ok);
    // The key was written with slashes and is read with backslashes in lower case; both must reach
    // the same key, and its parent counts as existing.
    EXPECT_EQ(store.KeyExists("software\\orv"), RegistryStatus::Ok);
    ASSERT_EQ(store.QueryValue("SOFTWARE\\ORV\\VANDEL", "kvactive", value), RegistryStatus::Ok);
    // The stored name keeps the case it was written with, even though the query used lower case.
    EXPECT_EQ(value.name, "KvActive");
    // Dword("KvActive", 1) produced these four bytes, so the data come back unchanged.
    EXPECT_EQ(value.data, std::string("\x01\0\0\0", 4));
    ASSERT_EQ(store.DeleteValue("SOFTWARE\\ORV\\VANDEL", "KVACTIVE"), RegistryStatus::Ok);
    EXPECT_EQ(store.QueryValue("SOFTWARE\\ORV\\VANDEL", "KvActive", value), RegistryStatus::NotFound);

    // Nothing but the hive and its lock file is left in the folder.
    std::vector<std::string> names;
    // Any temporary or backup file left behind by a write would show up in this listing; only the
    // lock file may stay beside the hive.
    for (const auto& entry : std::filesystem::directory_iterator(registry.Folder() + "/deep/folder")) {
        names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified, so the names are sorted before comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"HKLM.xml", "HKLM.xml.lock"}));
}

// Many stores reading an unchanged hive share a single parse. Any change to the file, even one
// that keeps its size and perhaps its times, causes exactly one new parse.
TEST(RegistryStore, ReadsParseAHiveOncePerVersionOfItsFile) {
    TemporaryRegistry registry;
    const std::string path = registry.Folder() + "/HKLM.xml";
    ASSERT_EQ(RegistryStore(path).SetValue("SOFTWARE\\ORV\\VANDEL", Dword("KvActive", 1)), RegistryStatus::Ok);

    // Only the difference from this count is checked, so parses in earlier tests or in the
    // SetValue above do not matter.
    const uint64_t before = RegistryHiveParses();
    RegistryValue value;
    for (int i = 0; i < 100; ++i) {
        // A new store each time, as the registry key class makes one per call.
        RegistryStore store(path);
        ASSERT_EQ(store.QueryValue("SOFTWARE\\ORV\\VANDEL", "KvActive", value), RegistryStatus::Ok);
        ASSERT_EQ(store.KeyExists("SOFTWARE\\ORV"), RegistryStatus::Ok);
    }
    // The 100 queries and 100 key checks, each through a new store, cost one parse in total.
    EXPECT_EQ(RegistryHiveParses() - before, 1u);

    // An editor that rewrites the file in place at once, to the same size,
    // may leave its time stamps as they were; the change is still seen.
    std::string text = ReadFile(path);
    // Swaps the stored 1 for 2 in place. The replaced text data="1" is 8 characters long, the same
    // as its replacement, so the file keeps its size.
    text.replace(text.find("data=\"1\""), 8, "data=\"2\"");
    WriteFile(path, text);
    RegistryStore store(path);
    ASSERT_EQ(store.QueryValue("SOFTWARE\\ORV\\VANDEL", "KvActive", value), RegistryStatus::Ok);
    EXPECT_EQ(value, Dword("KvActive", 2));
    // Only the edited file was parsed again: one parse before the edit and one after it.
    EXPECT_EQ(RegistryHiveParses() - before, 2u);

    // A write is seen by the next read.
    ASSERT_EQ(store.SetValue("SOFTWARE\\ORV\\VANDEL", Dword("KvActive", 3)), RegistryStatus::Ok);
    // A fresh store must see what the other store just wrote.
    ASSERT_EQ(RegistryStore(path).QueryValue("SOFTWARE\\ORV\\VANDEL", "KvActive", value), RegistryStatus::Ok);
    EXPECT_EQ(value, Dword("KvActive", 3));

    // Once the file is gone, a new store must find nothing rather than answer from an earlier
    // parse.
    std::filesystem::remove(path);
    EXPECT_EQ(RegistryStore(path).KeyExists("SOFTWARE"), RegistryStatus::NotFound);
}

// The hive of 160,000 one-value keys is written directly as XML. Every 997th key, 161 in all, is
// then read through a new store, and those reads plus two key checks must share one parse.
TEST(RegistryStore, AHiveOfManyKeysIsParsedOnceForAllItsReads) {
    // 160,000 keys took 38 s to parse, and every access parsed again.
    TemporaryRegistry registry;
    const std::string path = registry.Folder() + "/HKLM.xml";
    constexpr int kKeys = 160000;
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Registry>\n";
    for (int i = 0; i < kKeys; ++i) {
        // Key K<i> holds a dword N whose text is i, so each value read back can be checked against
        // its index.
        text += "  <Key path=\"SOFTWARE\\Many\\K" + std::to_string(i) + "\"><Value name=\"N\" type=\"REG_DWORD\" data=\"" +
                std::to_string(i) + "\"/></Key>\n";
    }
    text += "</Registry>\n";
    WriteFile(path, text);

    const uint64_t before = RegistryHiveParses();
    for (int i = 0; i < kKeys; i += 997) {
        RegistryValue value;
        // Lower-case path and name check that case-insensitive lookup also works on a file the
        // store did not write itself.
        const std::string key = "software\\many\\k" + std::to_string(i);
        ASSERT_EQ(RegistryStore(path).QueryValue(key, "n", value), RegistryStatus::Ok) << key;
        EXPECT_EQ(value, Dword("N", static_cast<std::uint32_t>(i)));
    }
    EXPECT_EQ(RegistryStore(path).KeyExists("SOFTWARE\\Many"), RegistryStatus::Ok);
    // K160000 is one past the last key written, so it must be NotFound.
    EXPECT_EQ(RegistryStore(path).KeyExists("SOFTWARE\\Many\\K" + std::to_string(kKeys)), RegistryStatus::NotFound);
    EXPECT_EQ(RegistryHiveParses() - before, 1u);
}

// A search for repeated keys through every key read before made a read
// quadratic in the keys: four times the keys cost sixteen times the time.
// Names of one length, so that a compare of two never stops at their sizes.
TEST(RegistryStore, ReadingAHiveCostsInProportionToItsKeys) {
    // Pads the index to eight digits, so 42 gives K00000042 and every name is nine characters
    // long.
    const auto KeyName = [](size_t i) {
        const std::string digits = std::to_string(i);
        return "K" + std::string(8 - digits.size(), '0') + digits;
    };
    TemporaryRegistry registry;
    constexpr int kRuns = 5;
    int version = 0;
    // Each call writes a hive with the given number of keys to a new file and returns the work to
    // be timed: a single query of the last key. The ratio from GrowthRatio must stay below
    // kLinearGrowthLimit.
    const orvtest::GrowthWork read = [&](size_t keys) {
        const std::string path = registry.Folder() + "/HKLM-" + std::to_string(keys) + ".xml";
        // Each timing gets a file it has not read yet, so that it parses.
        std::string text = "<Registry>\n<Key path=\"SOFTWARE\\Version\"><Value name=\"N\" type=\"REG_DWORD\" data=\"" +
                           std::to_string(++version) + "\"/></Key>\n";
        for (size_t i = 0; i < keys; ++i) {
            text += "<Key path=\"SOFTWARE\\Many\\" + KeyName(i) + "\"><Value name=\"N\" type=\"REG_DWORD\" data=\"" +
                    std::to_string(i) + "\"/></Key>\n";
        }
        text += "</Registry>\n";
        // Writing to a side file and renaming it over the path makes the hive appear only once it
        // is complete.
        WriteFile(path + ".new", text);
        std::filesystem::rename(path + ".new", path);
        return [path, keys, KeyName] {
            RegistryValue value;
            const std::string last = "SOFTWARE\\Many\\" + KeyName(keys - 1);
            ASSERT_EQ(RegistryStore(path).QueryValue(last, "N", value), RegistryStatus::Ok);
            EXPECT_EQ(value, Dword("N", static_cast<std::uint32_t>(keys - 1)));
        };
    };
    const uint64_t before = RegistryHiveParses();
    EXPECT_LT(orvtest::GrowthRatio(read, 5000, kRuns), orvtest::kLinearGrowthLimit);
    // Two parses are expected for each of the kRuns runs, which shows that every timed read parsed
    // a new file and none reused an earlier parse.
    EXPECT_EQ(RegistryHiveParses() - before, 2u * kRuns);
}

// A doubled separator leaves an empty key segment and gives BadPath. A value name containing a
// newline, or a byte that is not valid UTF-8, gives BadName.
TEST(RegistryStore, RejectsPathsAndNamesTheFileCannotHold) {
    TemporaryRegistry registry;
    RegistryStore store(registry.LocalMachineFile());
    EXPECT_EQ(store.CreateKey("A\\\\B"), RegistryStatus::BadPath);
    EXPECT_EQ(store.SetValue("A", RegistryValue{"bad\nname", kRegSz, ""}), RegistryStatus::BadName);
    EXPECT_EQ(store.SetValue("A", RegistryValue{"\xFF", kRegSz, ""}), RegistryStatus::BadName);
}

TEST(RegistryStore, AWriteKeepsTheModeTheInstallerGaveTheHive) {
    TemporaryRegistry registry;
    RegistryStore store(registry.LocalMachineFile());
    ASSERT_EQ(store.CreateKey("SOFTWARE\\ORV\\VANDEL"), RegistryStatus::Ok);
    // The mode is changed after the file exists, so the following write has to carry 0664 over to
    // the rewritten file.
    ASSERT_EQ(::chmod(store.Path().c_str(), 0664), 0);
    ASSERT_EQ(store.SetValue("SOFTWARE\\ORV\\VANDEL", Dword("KvOnly", 0)), RegistryStatus::Ok);
    struct stat info {};
    ASSERT_EQ(::stat(store.Path().c_str(), &info), 0);
    // Masking with 07777 keeps the permission, set-id and sticky bits and drops the file-type
    // bits.
    EXPECT_EQ(info.st_mode & 07777, 0664u);
}

// The text is not a complete document. Every call then reports Damaged, and the file must stay
// exactly as written, so a write never replaces a hive it could not read.
TEST(RegistryStore, ADamagedHiveIsNeverOverwritten) {
    TemporaryRegistry registry;
    const std::string damaged = "<Registry><Key path=\"SOFTWARE\\ORV\\VANDEL\"><Value name=\"KvOnly\" type=\"4\" data=\"1\"/>";
    WriteFile(registry.LocalMachineFile(), damaged);
    RegistryStore store(registry.LocalMachineFile());

    EXPECT_EQ(store.KeyExists("SOFTWARE\\ORV\\VANDEL"), RegistryStatus::Damaged);
    // After a failed parse, ParseError must hold an explanation.
    EXPECT_FALSE(store.ParseError().empty());
    RegistryValue value;
    EXPECT_EQ(store.QueryValue("SOFTWARE\\ORV\\VANDEL", "KvOnly", value), RegistryStatus::Damaged);
    EXPECT_EQ(store.SetValue("SOFTWARE\\ORV\\VANDEL", Dword("KvActive", 1)), RegistryStatus::Damaged);
    EXPECT_EQ(store.CreateKey("SOFTWARE\\Other"), RegistryStatus::Damaged);
    EXPECT_EQ(store.DeleteValue("SOFTWARE\\ORV\\VANDEL", "KvOnly"), RegistryStatus::Damaged);

    EXPECT_EQ(ReadFile(registry.LocalMachineFile()), damaged);
}

TEST(RegistryStore, AChangeThatWouldMakeTheHiveTooLargeIsRefused) {
    TemporaryRegistry registry;
    RegistryStore store(registry.LocalMachineFile());
    ASSERT_EQ(store.SetValue("A", Dword("small", 1)), RegistryStatus::Ok);
    const std::string before = ReadFile(store.Path());
    // The data of this value alone are kMaxRegistryFileSize bytes, so the file with it would
    // exceed the limit. The store must answer IoError and leave the file as it was.
    const RegistryValue huge{"huge", kRegSz, std::string(kMaxRegistryFileSize, 'x')};
    EXPECT_EQ(store.SetValue("A", huge), RegistryStatus::IoError);
    EXPECT_EQ(ReadFile(store.Path()), before);
}

TEST(RegistryStore, AHiveThatIsASymbolicLinkIsNotFollowed) {
    TemporaryRegistry registry;
    const std::string target = registry.Folder() + "/elsewhere.xml";
    const std::string original = "<Registry/>\n";
    WriteFile(target, original);
    // The hive name becomes a symbolic link to another file. The store must report Damaged and
    // leave the link's target untouched.
    ASSERT_EQ(::symlink(target.c_str(), registry.LocalMachineFile().c_str()), 0);
    RegistryStore store(registry.LocalMachineFile());
    EXPECT_EQ(store.SetValue("A", Dword("v", 1)), RegistryStatus::Damaged);
    EXPECT_EQ(ReadFile(target), original);
}

// Two processes change the same hive at once; each change must survive.
TEST(RegistryStore, ConcurrentWritersFromTwoProcessesLoseNothing) {
    TemporaryRegistry registry;
    constexpr int kWrites = 200;
    const std::string path = registry.LocalMachineFile();
    pid_t children[2] = {-1, -1};
    for (int child = 0; child < 2; ++child) {
        // Each child writes 200 values to the same key through its own store, using the prefix A
        // or B so that no name is shared.
        children[child] = ::fork();
        ASSERT_NE(children[child], -1);
        if (children[child] == 0) {
            RegistryStore store(path);
            // Counts the writes that did not return Ok. The child exits with 1 if there was any,
            // and _exit keeps the child from running the parent's atexit handlers.
            int failures = 0;
            for (int i = 0; i < kWrites; ++i) {
                const std::string name = std::string(child == 0 ? "A" : "B") + std::to_string(i);
                if (store.SetValue("SOFTWARE\\ORV\\Test", Dword(name, static_cast<std::uint32_t>(i))) !=
                    RegistryStatus::Ok) {
                    ++failures;
                }
            }
            ::_exit(failures == 0 ? 0 : 1);
        }
    }
    // The parent waits for both children and requires each to exit normally with status 0.
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    RegistryDocument document;
    // The final file is parsed directly, without the store. It must hold one key with all 400
    // values, so no write may drop a value the other process added in between.
    ASSERT_TRUE(ParseRegistryDocument(ReadFile(path), document));
    ASSERT_EQ(document.keys.size(), 1u);
    EXPECT_EQ(document.keys[0].values.size(), 2u * kWrites);
    for (const char* prefix : {"A", "B"}) {
        for (int i = 0; i < kWrites; ++i) {
            const std::string name = prefix + std::to_string(i);
            const RegistryValue* value = document.keys[0].FindValue(name);
            ASSERT_NE(value, nullptr) << name;
            EXPECT_EQ(*value, Dword(name, static_cast<std::uint32_t>(i)));
        }
    }
}

}  // namespace
