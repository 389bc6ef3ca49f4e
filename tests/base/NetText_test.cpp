#include "base/NetText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NetText, StoredTextLosesWhatMayNotPassAndIsTrimmedAndCutWhole) {
    struct Case {
        std::string in;
        size_t max;
        std::string out;
    };
    const Case cases[] = {
        {"  Meyer  ", 255, "Meyer"},
        {"A\r\nB\tC\x7F", 255, "ABC"},
        {"M\xC2\x85" "eyer", 255, "Meyer"},      // C1 control (NEL)
        {"M\xFF\xC3" "eyer\xE2\x82", 255, "Meyer"},  // bytes that are not UTF-8
        {"\xEF\xBF\xBD", 255, "\xEF\xBF\xBD"},    // a real replacement character stays
        {std::string(300, 'x'), 255, std::string(255, 'x')},
        {"ab\xC3\xA4", 3, "ab"},                  // an umlaut is never split
        {"a \xE2\x82\xAC", 4, "a"},               // cut, then trimmed again
        {std::string(300, ' ') + "Meyer", 255, "Meyer"},
        {"", 255, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.out, CleanStoredText(c.in, c.max)) << c.in;
}

TEST(NetText, LogTextMarksWhatMayNotPassAndEndsACutWithDots) {
    struct Case {
        std::string in;
        size_t max;
        std::string out;
    };
    const Case cases[] = {
        {"Unknown", 64, "Unknown"},
        {"a\r\nForged: record", 64, "a??Forged: record"},
        {"M\xC3\xBCller\x85", 64, "M\xC3\xBCller?"},
        {"\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", 2, "\xE2\x82\xAC\xE2\x82\xAC..."},  // characters, not bytes
        {std::string(100, 'x'), 64, std::string(64, 'x') + "..."},
        {"", 64, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.out, CleanNetText(c.in, c.max)) << c.in;
}

// A student's message of several lines keeps them in a box, joined by CR LF,
// without empty lines and never taller than the bound.
TEST(NetText, StoredLinesKeepTheirBreaksCleanedAndBounded) {
    struct Case {
        std::string in;
        size_t maxBytes;
        size_t maxLines;
        std::string out;
    };
    const Case cases[] = {
        {"Boom\r\nzweite Zeile", 255, 10, "Boom\r\nzweite Zeile"},
        {"a\nb\rc", 255, 10, "a\r\nb\r\nc"},
        {"\r\n\r\n  a  \r\n\r\n\r\nb\x7F\r\n", 255, 10, "a\r\nb"},
        {"a\nb\nc\nd", 255, 2, "a\r\nb c d"},
        {"erste\r\n" + std::string(300, 'x'), 20, 10, "erste\r\n" + std::string(13, 'x')},
        {"abc\r\ndef", 4, 10, "abc"},  // a cut never leaves half a break
        {"", 255, 10, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.out, CleanStoredLines(c.in, c.maxBytes, c.maxLines)) << c.in;
}

TEST(NetText, JoinedLinesAreSeparatedVisibly) {
    EXPECT_EQ("Boom | zweite Zeile", JoinLines("Boom\r\nzweite Zeile"));
    EXPECT_EQ("a | b | c |  | d", JoinLines("a\rb\nc\n\nd"));
    EXPECT_EQ("a", JoinLines("a"));
    // Joined, the cleaner for a log line keeps the separator.
    EXPECT_EQ("Boom | zweite", CleanNetText(JoinLines("Boom\r\nzweite"), 64));
}

}  // namespace
