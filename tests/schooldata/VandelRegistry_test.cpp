/*
 * Tests the registry helpers on a temporary registry. Strings are read from REG_SZ and
 * REG_EXPAND_SZ values without expansion, and DWORD reads fall back to their default for other
 * types. Writing creates the key, and deleting a missing key or value still reports success. A
 * second installer key supplies its own string and DWORD values.
 */
#include "schooldata/VandelRegistry.h"

#include "base/RegKey.h"
#include "tests/support/TemporaryRegistry.h"

#include <gtest/gtest.h>

namespace {

void SetString(const char* name, DWORD type, const std::string& text) {
    CRegKey key;
    ASSERT_TRUE(key.Create(HKEY_LOCAL_MACHINE, kVandelRegistryKey));
    // The byte count excludes a terminating NUL, and the string reads still return the full text.
    ASSERT_TRUE(key.SetValue(name, type, text.data(), static_cast<DWORD>(text.size())));
}

TEST(VandelRegistryTest, ReadsOnlyValuesOfTheRightType) {
    // Each test gets a fresh registry, so the first reads find no key and return their defaults.
    testsupport::TemporaryRegistry registry;
    EXPECT_EQ(RegReadVandelString(kRegValueRaum, "def"), "def");  // no key at all
    EXPECT_EQ(RegReadVandelDword(kRegValueKvOnly, 0), 0);
    SetString(kRegValueRaum, REG_SZ, "Raum 1.07");
    SetString(kRegValueGruppe, REG_EXPAND_SZ, "%G%");
    SetString(kRegValueKvOnly, REG_SZ, "1");
    EXPECT_EQ(RegReadVandelString(kRegValueRaum, "def"), "Raum 1.07");
    EXPECT_EQ(RegReadVandelString(kRegValueGruppe, "def"), "%G%");
    EXPECT_EQ(RegReadVandelDword(kRegValueKvOnly, 7), 7);  // REG_SZ is no DWORD
    ASSERT_TRUE(RegWriteVandelDword(kRegValueKvActive, 1));
    // A DWORD value is never read as a string, so the default comes back.
    EXPECT_EQ(RegReadVandelString(kRegValueKvActive, "def"), "def");
    EXPECT_EQ(RegReadVandelDword(kRegValueKvActive, 0), 1);
}

TEST(VandelRegistryTest, WriteCreatesTheKeyAndDeleteOfMissingValueIsTrue) {
    testsupport::TemporaryRegistry registry;
    EXPECT_TRUE(RegDeleteVandelValue(kRegValueKvActive));  // no key
    // -1 is written and read back unchanged.
    ASSERT_TRUE(RegWriteVandelDword(kRegValueKvActive, -1));
    EXPECT_EQ(RegReadVandelDword(kRegValueKvActive, 0), -1);
    EXPECT_TRUE(RegDeleteVandelValue(kRegValueKvOnly));  // no value: unchanged
    EXPECT_EQ(RegReadVandelDword(kRegValueKvActive, 0), -1);
    EXPECT_TRUE(RegDeleteVandelValue(kRegValueKvActive));
    EXPECT_EQ(RegReadVandelDword(kRegValueKvActive, 5), 5);
}

TEST(VandelRegistryTest, MubValuesAreReadUnderTheInstallerKey) {
    testsupport::TemporaryRegistry registry;
    CRegKey key;
    ASSERT_TRUE(key.Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\ORV\\MUB"));
    ASSERT_TRUE(key.SetString(kRegValueMubRoom, "R2"));
    ASSERT_TRUE(key.SetDword(kRegValueMubActive, 1));
    EXPECT_EQ(ReadMubString(kRegValueMubRoom, ""), "R2");
    EXPECT_EQ(ReadMubString(kRegValueMubGroup, "g"), "g");
    // ReadMubDword returns an unsigned value, hence the 1u.
    EXPECT_EQ(ReadMubDword(kRegValueMubActive, 0), 1u);
}

}  // namespace
