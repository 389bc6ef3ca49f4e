/*
 * Tests reading values from os-release text with shell-style quoting, and choosing an edition name
 * from those values.
 */
#include "platform/OsRelease.h"

#include <gtest/gtest.h>

namespace {

TEST(OsRelease, ValuesFollowTheShellQuotingOfTheFile) {
    // Double quotes allow backslash escapes of a quote, a backslash and a dollar sign, and single
    // quotes are literal. An unclosed quote, text after a closing quote, or blanks around the key
    // all give an empty value. A CR LF line end is accepted.
    const char* text =
        "# comment\n"
        "NAME=Fedora\n"
        "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\r\n"
        "VARIANT='Workstation Edition'\n"
        "ESCAPED=\"say \\\"hi\\\" \\\\ \\$HOME\"\n"
        "UNCLOSED=\"open\n"
        "TRAILING=\"a\"b\n"
        "  ID = x\n";
    struct Case { const char* key; const char* value; };
    const Case cases[] = {
        {"NAME", "Fedora"},
        {"PRETTY_NAME", "Debian GNU/Linux 12 (bookworm)"},
        {"VARIANT", "Workstation Edition"},
        {"ESCAPED", "say \"hi\" \\ $HOME"},
        {"UNCLOSED", ""},
        {"TRAILING", ""},
        {"ID", ""},  // a blank before "=" makes no assignment
        {"MISSING", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(plat::OsReleaseValue(text, c.key), c.value) << c.key;
}

TEST(OsRelease, EditionNamePrefersTheVariant) {
    // The order is VARIANT, then PRETTY_NAME, then NAME, and "Linux" when none is set.
    EXPECT_EQ(plat::EditionNameFrom("NAME=Fedora\nVARIANT=\"Server Edition\"\nPRETTY_NAME=\"Fedora 39\"\n"),
              "Server Edition");
    EXPECT_EQ(plat::EditionNameFrom("NAME=Debian\nPRETTY_NAME=\"Debian 12\"\n"), "Debian 12");
    EXPECT_EQ(plat::EditionNameFrom("NAME=Debian\n"), "Debian");
    EXPECT_EQ(plat::EditionNameFrom(""), "Linux");
    // This reads the running machine's own file, so only a non-empty result is checked.
    EXPECT_FALSE(plat::SystemEditionName().empty());
}

}  // namespace
