/*
 * Tests small text, path and window-size helpers through case tables, each input checked against
 * its exact output. ExpandSchulenPath reads a global directory, which the test sets and then
 * restores.
 */
#include "schooldata/TextHelpers.h"

#include "schooldata/AppPaths.h"

#include <gtest/gtest.h>

namespace {

// Only runs of spaces collapse. The ends are trimmed of blanks and control characters, while a tab
// inside the name stays.
TEST(TextHelpersTest, NormalizeNameTrimsEndsAndCollapsesBlankRuns) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"  Anna    Maria ", "Anna Maria"},
        {"\t\x01Jürgen\r\n", "Jürgen"},
        {"Anna\tMaria", "Anna\tMaria"},  // tabs inside stay: stored logins rely on it
        {"   ", ""},
        {"", ""},
        {"a     b  c", "a b c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalizeName(c.text), c.expected) << c.text;
}

// Replacing repeats while matches remain, so "aaaa" goes to "aa" and then "a". When the
// replacement holds the search text, one pass is made. An empty search leaves the text as it is.
TEST(TextHelpersTest, ReplaceAllCollapsesRunsAndEndsWhenTheReplacementHoldsTheSearch) {
    struct Case {
        const char* text;
        const char* search;
        const char* replacement;
        const char* expected;
    };
    const Case cases[] = {
        {"aaaa", "aa", "a", "a"},
        {"x    y", "  ", " ", "x y"},
        {"abcabc", "b", "", "acac"},
        {"x", "x", "xx", "xx"},        // would never end when repeated
        {"axbx", "x", "yxy", "ayxybyxy"},
        {"abc", "", "z", "abc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceAll(c.text, c.search, c.replacement), c.expected) << c.text;
}

TEST(TextHelpersTest, RemoveQuotesDeletesEveryDoubleQuote) {
    // The doubled quote at the end is removed too.
    std::string text = "\"/home/x y\"\"";
    RemoveQuotes(text);
    EXPECT_EQ(text, "/home/x y");
}

// Reserved characters, control bytes, DEL and NUL each become '_'. A name made only of dots is
// replaced whole and an empty name becomes "_", but "..x" stays. Multi-byte characters pass
// unchanged.
TEST(TextHelpersTest, SafeFileNameNeverNamesAParentOrASubFolder) {
    struct Case {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"5a/b: Latein", "5a_b_ Latein"},
        {"\"*/:<>?\\|", "_________"},
        {"..", "__"},
        {".", "_"},
        {"...", "___"},
        {"", "_"},
        {"..x", "..x"},
        {"a\nb\x7f", "a_b_"},
        {std::string("a\0b", 3), "a_b"},
        {"Łukasz €", "Łukasz €"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SafeFileName(c.text), c.expected) << c.text;
}

// Both parts are normalised first, then joined directly: " Anna  Maria" plus "Meier" gives "Anna
// MariaMeier".
TEST(TextHelpersTest, MakeLoginJoinsNormalisedNamesWithoutSeparator) {
    EXPECT_EQ(MakeLogin(" Anna  Maria", "Meier"), "Anna MariaMeier");
    EXPECT_EQ(MakeLogin("Łukasz ", " Kowalski"), "ŁukaszKowalski");
}

// Only a ".\" or "./" prefix is replaced by the directory, and backslashes after it become
// slashes. "..\x", drive and absolute paths and a bare "." stay as they are.
TEST(TextHelpersTest, ExpandSchulenPathExpandsOnlyDotSlashPrefixes) {
    const std::string saved = glbSchulenDir;
    glbSchulenDir = "/data/Schulen";
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {".\\Austausch", "/data/Schulen/Austausch"},
        {".\\Material\\5a", "/data/Schulen/Material/5a"},
        {"./Austausch", "/data/Schulen/Austausch"},
        {"..\\x", "..\\x"},
        {"C:\\x", "C:\\x"},
        {"/abs/x", "/abs/x"},
        {".", "."},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandSchulenPath(c.text), c.expected) << c.text;
    // The EXPECT calls above never return early, so this restore always runs.
    glbSchulenDir = saved;
}

// The size is cut to the desktop, then the position is moved back so the far edge fits: 1000+100
// exceeds 1024, so left becomes 924, and 700+100 exceeds 768, so top becomes 668. Negative
// positions are kept.
TEST(TextHelpersTest, FitToDesktopShrinksAndMovesIntoTheDesktop) {
    struct Case {
        int left, top, width, height;
        int expectLeft, expectTop, expectWidth, expectHeight;
    };
    const Case cases[] = {
        {10, 10, 100, 100, 10, 10, 100, 100},      // fits
        {0, 0, 2000, 1000, 0, 0, 1024, 768},       // too large
        {1000, 700, 100, 100, 924, 668, 100, 100},  // past right and bottom
        {-50, -20, 100, 100, -50, -20, 100, 100},  // negative kept
    };
    for (const Case& c : cases) {
        int left = c.left, top = c.top, width = c.width, height = c.height;
        FitToDesktop(left, top, width, height, 1024, 768);
        EXPECT_EQ(left, c.expectLeft);
        EXPECT_EQ(top, c.expectTop);
        EXPECT_EQ(width, c.expectWidth);
        EXPECT_EQ(height, c.expectHeight);
    }
}

}  // namespace
