/*
 * Tests CRegKey and the ReadMub helpers against a TemporaryRegistry member, which gtest builds
 * anew for each test. Typed values must round trip, and a read of the wrong type or size falls
 * back to the caller's default. Failures set Win32 codes in LastError. Key paths and value names
 * ignore case and accept / as a separator. A damaged hive reads as ERROR_BADDB and is not
 * rewritten. LocalMachineFile lets one test write bytes straight into the store behind
 * HKEY_LOCAL_MACHINE.
 */
#include "base/RegKey.h"

#include "tests/support/TemporaryRegistry.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using testsupport::TemporaryRegistry;

constexpr const char* kVandel = "SOFTWARE\\ORV\\VANDEL";

// Returns the file's bytes as stored; binary mode keeps line endings untranslated, so the damaged
// text can be compared exactly.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class RegKeyTest : public ::testing::Test {
protected:
    TemporaryRegistry registry_;
};

TEST_F(RegKeyTest, TypedValuesRoundTrip) {
    CRegKey key;
    ASSERT_TRUE(key.Create(HKEY_LOCAL_MACHINE, kVandel));
    ASSERT_TRUE(key.SetDword("KvActive", 0xDEADBEEF));
    ASSERT_TRUE(key.SetString("Raum", "R\xC3\xA4ume \xC3\xB6\xC3\xBC\xC3\x9F 1"));
    // The length 8 covers the eight characters and no NUL.
    ASSERT_TRUE(key.SetValue("Path", REG_EXPAND_SZ, "%HOME%\\x", 8));
    // The explicit length 3 is needed because the leading zero byte would end a C string.
    ASSERT_TRUE(key.SetValue("Blob", REG_BINARY, "\x00\x01\x02", 3));
    // Four bytes, including a trailing NUL.
    ASSERT_TRUE(key.SetValue("WithNul", REG_SZ, "abc\0", 4));

    CRegKey reader;
    ASSERT_TRUE(reader.Open(HKEY_LOCAL_MACHINE, kVandel, KEY_READ));
    DWORD number = 0;
    // The value exists, so the default 7 is not used.
    EXPECT_TRUE(reader.GetDword("KvActive", number, 7));
    EXPECT_EQ(number, 0xDEADBEEFu);
    EXPECT_EQ(reader.GetValueType("KvActive"), REG_DWORD);
    EXPECT_EQ(reader.GetValueSize("KvActive"), 4u);

    struct Case { const char* name; DWORD type; DWORD size; const char* text; };
    const Case cases[] = {
        {"Raum", REG_SZ, 15, "R\xC3\xA4ume \xC3\xB6\xC3\xBC\xC3\x9F 1"},  // stored without NUL
        {"Path", REG_EXPAND_SZ, 8, "%HOME%\\x"},                           // not expanded
        {"WithNul", REG_SZ, 4, "abc"},                                     // cut at the NUL
    };
    for (const Case& c : cases) {
        std::string text;
        EXPECT_TRUE(reader.GetString(c.name, text, "default")) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
        // A successful read leaves LastError at ERROR_SUCCESS.
        EXPECT_EQ(reader.LastError(), ERROR_SUCCESS) << c.name;
        EXPECT_EQ(reader.GetValueType(c.name), c.type) << c.name;
        EXPECT_EQ(reader.GetValueSize(c.name), c.size) << c.name;
    }
    char blob[3] = {};
    DWORD type = 0;
    // size goes in as the buffer capacity and comes back as the length of the data.
    DWORD size = sizeof blob;
    EXPECT_TRUE(reader.QueryValue("Blob", &type, blob, &size));
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(std::string(blob, size), std::string("\x00\x01\x02", 3));
}

TEST_F(RegKeyTest, AValueOfAnotherTypeNeverLeaksIntoTheResult) {
    CRegKey key;
    ASSERT_TRUE(key.Create(HKEY_LOCAL_MACHINE, kVandel));
    ASSERT_TRUE(key.SetString("Text", "1"));
    ASSERT_TRUE(key.SetDword("Number", 1));
    // Only a REG_DWORD of exactly 4 bytes is read as a number; 2 or 8 bytes are refused even
    // though the type is right.
    ASSERT_TRUE(key.SetValue("ShortDword", REG_DWORD, "\x05\x00", 2));
    ASSERT_TRUE(key.SetValue("LongDword", REG_DWORD, "\x05\x00\x00\x00\x00\x00\x00\x00", 8));
    ASSERT_TRUE(key.SetValue("Binary", REG_BINARY, "\x05\x00\x00\x00", 4));

    for (const char* name : {"Text", "ShortDword", "LongDword", "Binary", "Missing"}) {
        // number starts at 1234, so the test shows the default 42 is written out rather than the
        // variable being left alone.
        DWORD number = 1234;
        EXPECT_FALSE(key.GetDword(name, number, 42)) << name;
        EXPECT_EQ(number, 42u) << name;
    }
    // Text reads refuse DWORD and binary values and hand back the default.
    for (const char* name : {"Number", "Binary", "Missing"}) {
        std::string text = "unchanged";
        EXPECT_FALSE(key.GetString(name, text, "default")) << name;
        EXPECT_EQ(text, "default") << name;
    }
}

TEST_F(RegKeyTest, FailuresReportTheirWin32Codes) {
    CRegKey key;
    DWORD number = 0;
    std::string text;
    // No key open.
    EXPECT_FALSE(key.GetDword("KvOnly", number, 0));
    EXPECT_EQ(key.LastError(), ERROR_CANTREAD);
    EXPECT_FALSE(key.SetDword("KvOnly", 1));
    EXPECT_EQ(key.LastError(), ERROR_CANTREAD);
    // A missing key.
    EXPECT_FALSE(key.Open(HKEY_LOCAL_MACHINE, kVandel, KEY_READ));
    EXPECT_EQ(key.LastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(key.IsOpen());

    ASSERT_TRUE(key.Create(HKEY_LOCAL_MACHINE, kVandel));
    EXPECT_EQ(key.LastError(), ERROR_SUCCESS);
    // A missing value.
    EXPECT_FALSE(key.DeleteValue("KvActive"));
    EXPECT_EQ(key.LastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(key.ValueExists("KvActive"));
    // A missing value reports type 0 and size 0.
    EXPECT_EQ(key.GetValueType("KvActive"), 0u);
    EXPECT_EQ(key.GetValueSize("KvActive"), 0u);
    // An empty name leaves the last error as it was.
    EXPECT_FALSE(key.SetDword("", 1));
    EXPECT_FALSE(key.GetString("", text, ""));
    EXPECT_FALSE(key.DeleteValue(""));
    EXPECT_FALSE(key.ValueExists(""));
    EXPECT_EQ(key.LastError(), ERROR_FILE_NOT_FOUND);
    // A buffer too small for the data.
    ASSERT_TRUE(key.SetString("Raum", "123456"));
    char small[2];
    DWORD size = sizeof small;
    // "123456" is stored as 6 bytes, so a 2-byte buffer gives ERROR_MORE_DATA and size is set to
    // the 6 bytes needed.
    EXPECT_FALSE(key.QueryValue("Raum", nullptr, small, &size));
    EXPECT_EQ(key.LastError(), ERROR_MORE_DATA);
    EXPECT_EQ(size, 6u);
    // The failed query leaves the value in place.
    EXPECT_TRUE(key.ValueExists("Raum"));
    // A key opened for reading cannot be written.
    CRegKey reader;
    ASSERT_TRUE(reader.Open(HKEY_LOCAL_MACHINE, kVandel, KEY_READ));
    // A handle opened with KEY_READ refuses writes and deletes with ERROR_ACCESS_DENIED.
    EXPECT_FALSE(reader.SetDword("KvActive", 1));
    EXPECT_EQ(reader.LastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(reader.DeleteValue("Raum"));
    EXPECT_EQ(reader.LastError(), ERROR_ACCESS_DENIED);
    // A path with an empty part.
    EXPECT_FALSE(reader.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\\\ORV", KEY_READ));
    EXPECT_EQ(reader.LastError(), ERROR_BAD_PATHNAME);
}

TEST_F(RegKeyTest, KeysAndNamesIgnoreCaseAndSlashesSeparateSubkeys) {
    CRegKey writer;
    // Forward slashes separate subkeys just as backslashes do.
    ASSERT_TRUE(writer.Create(HKEY_LOCAL_MACHINE, "SOFTWARE/ORV/VANDEL"));
    ASSERT_TRUE(writer.SetDword("KvOnly", 1));
    ASSERT_TRUE(writer.SetDword("KVONLY", 2));  // the same value

    CRegKey reader;
    ASSERT_TRUE(reader.Open(HKEY_LOCAL_MACHINE, "Software\\orv\\vandel", KEY_READ));
    DWORD number = 0;
    EXPECT_TRUE(reader.GetDword("kvonly", number, 0));
    // 2 shows that the second write replaced the first.
    EXPECT_EQ(number, 2u);
    // Create also made SOFTWARE/ORV, so the shorter path opens.
    EXPECT_TRUE(reader.Open(HKEY_LOCAL_MACHINE, "software/orv", KEY_READ));
    // HKEY_CURRENT_USER is a separate hive, so the same path is missing there.
    EXPECT_FALSE(reader.Open(HKEY_CURRENT_USER, "SOFTWARE\\ORV\\VANDEL", KEY_READ));
}

TEST_F(RegKeyTest, ValuesChangedElsewhereAreSeenAtOnce) {
    CRegKey first;
    CRegKey second;
    ASSERT_TRUE(first.Create(HKEY_LOCAL_MACHINE, kVandel));
    ASSERT_TRUE(second.Open(HKEY_LOCAL_MACHINE, kVandel, KEY_ALL_ACCESS));
    ASSERT_TRUE(first.SetDword("KvActive", 1));
    // Each handle sees the other's set and delete at once, with no stale copy.
    EXPECT_TRUE(second.ValueExists("KvActive"));
    ASSERT_TRUE(second.DeleteValue("KvActive"));
    EXPECT_FALSE(first.ValueExists("KvActive"));
}

TEST_F(RegKeyTest, ADamagedHiveReadsAsMissingAndIsNotOverwritten) {
    const std::string damaged = "<Registry><Key path=\"SOFTWARE\\ORV\\MUB\"><Value name=\"Active\"";
    // The text stops in the middle of an element; it is written straight over the local-machine
    // store.
    std::ofstream(registry_.LocalMachineFile(), std::ios::binary) << damaged;

    CRegKey key;
    EXPECT_FALSE(key.Open(HKEY_LOCAL_MACHINE, kVandel, KEY_READ));
    EXPECT_EQ(key.LastError(), ERROR_BADDB);
    // Create on a damaged hive fails too, instead of replacing it.
    EXPECT_FALSE(key.Create(HKEY_LOCAL_MACHINE, kVandel));
    EXPECT_EQ(key.LastError(), ERROR_BADDB);
    EXPECT_EQ(ReadMubDword("Active", 0), 0u);
    // The damaged bytes are still there, unchanged.
    EXPECT_EQ(ReadFile(registry_.LocalMachineFile()), damaged);
    // The other hive is unaffected.
    EXPECT_TRUE(key.Create(HKEY_CURRENT_USER, kVandel));
}

TEST_F(RegKeyTest, MubValuesFallBackToTheirDefaults) {
    EXPECT_EQ(ReadMubDword("Active", 3), 3u);
    EXPECT_EQ(ReadMubString("Room", "none"), "none");

    CRegKey key;
    ASSERT_TRUE(key.Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\ORV\\MUB"));
    // The key exists but the value does not, so the default 3 is returned.
    EXPECT_EQ(ReadMubDword("Active", 3), 3u);
    ASSERT_TRUE(key.SetDword("Active", 1));
    ASSERT_TRUE(key.SetString("Room", "R\xC3\xA4um 12"));
    ASSERT_TRUE(key.SetDword("Group", 5));
    ASSERT_TRUE(key.SetString("Empty", ""));
    EXPECT_EQ(ReadMubDword("Active", 0), 1u);
    EXPECT_EQ(ReadMubString("Room", ""), "R\xC3\xA4um 12");
    EXPECT_EQ(ReadMubString("Group", "none"), "none");  // a DWORD is no text
    EXPECT_EQ(ReadMubDword("Room", 9), 9u);             // a text is no DWORD
    // An empty stored string counts as present, so "" comes back instead of the default.
    EXPECT_EQ(ReadMubString("Empty", "none"), "");
}

}  // namespace
