/*
 * Tests conversions between UTF-8 and the single-byte code pages 1252 and 850, along with UTF-8
 * validity checks, text-file decoding and cut points. Every one of the 256 bytes of each code page
 * must survive a round trip through UTF-8 with the lossless flag set. Characters a code page
 * lacks, and invalid bytes, each become one question mark and clear the flag.
 */
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace plat;

TEST(TextCodec, EveryCp1252ByteRoundTrips) {
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const std::string utf8 = Cp1252ToUtf8(byte);
        EXPECT_TRUE(IsValidUtf8(utf8)) << b;
        // Starts false, so only the converter can make the check pass.
        bool lossless = false;
        EXPECT_EQ(Utf8ToCp1252(utf8, &lossless), byte) << b;
        EXPECT_TRUE(lossless) << b;
    }
}

TEST(TextCodec, EveryCp850ByteRoundTrips) {
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const std::string utf8 = Cp850ToUtf8(byte);
        bool lossless = false;
        EXPECT_EQ(Utf8ToCp850(utf8, &lossless), byte) << b;
        EXPECT_TRUE(lossless) << b;
    }
}

TEST(TextCodec, KnownCharactersMapToTheirBytes) {
    struct Case { const char* utf8; const char* cp1252; const char* cp850; };
    const Case cases[] = {
        {"abc", "abc", "abc"},
        {"\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F", "\xE4\xF6\xFC\xDF", "\x84\x94\x81\xE1"},  // äöüß
        {"\xC3\x84\xC3\x96\xC3\x9C", "\xC4\xD6\xDC", "\x8E\x99\x9A"},                  // ÄÖÜ
        {"\xE2\x82\xAC", "\x80", "?"},                                                 // € not in 850
        {"\xE2\x94\x82", "?", "\xB3"},                                                 // │ not in 1252
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
        EXPECT_EQ(Utf8ToCp850(c.utf8), c.cp850) << c.utf8;
    }
}

// Plain ASCII takes a shortcut; one byte above it anywhere, even after a long
// ASCII run, must still send the whole text through the conversion.
TEST(TextCodec, ConvertsTextsOfAsciiWithOrWithoutOtherCharacters) {
    const std::string run(100, 'x');
    struct Case { std::string cp1252; std::string utf8; };
    const Case cases[] = {
        {"", ""},
        {std::string("a\0b\x7F", 4), std::string("a\0b\x7F", 4)},
        {run, run},
        {"\xE4" + run, "\xC3\xA4" + run},
        {run + "\x80", run + "\xE2\x82\xAC"},
        {run + "\xFF" + run, run + "\xC3\xBF" + run},
    };
    // Each case is checked in both directions, and the way back must report that nothing was lost.
    for (const Case& c : cases) {
        EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8) << testing::PrintToString(c.cp1252);
        bool lossless = false;
        EXPECT_EQ(Utf8ToCp1252(c.utf8, &lossless), c.cp1252) << testing::PrintToString(c.utf8);
        EXPECT_TRUE(lossless);
    }
    // Starts true, so the converter itself must clear it.
    bool lossless = true;
    // The three bytes of one character outside 1252 become a single question mark, even after 100
    // ASCII bytes.
    EXPECT_EQ(Utf8ToCp1252(run + "\xE4\xB8\xAD", &lossless), run + "?");
    EXPECT_FALSE(lossless);
}

TEST(TextCodec, UnmappableCharactersBecomeQuestionMarks) {
    bool lossless = true;
    // A Chinese character, an emoji and a lone invalid byte.
    EXPECT_EQ(Utf8ToCp1252("a\xE4\xB8\xAD" "b\xF0\x9F\x98\x80" "c\xFF", &lossless), "a?b?c?");
    EXPECT_FALSE(lossless);
}

TEST(TextCodec, Utf8ValidityRejectsMalformedSequences) {
    struct Case { std::string_view text; bool valid; };
    const Case cases[] = {
        {"", true},
        {"plain", true},
        {"\xC3\xA4", true},
        {"\xEF\xBF\xBD", true},          // U+FFFD itself
        {"\xF0\x9F\x98\x80", true},
        {"\xC3", false},                 // cut short
        {"\xC0\xAF", false},             // overlong "/"
        {"\xED\xA0\x80", false},         // surrogate
        {"\xF4\x90\x80\x80", false},     // past U+10FFFF
        {"\x80", false},
        {"\xE4\xF6\xFC", false},         // Windows-1252 umlauts
    };
    // PrintToString shows the bytes escaped in a failure message.
    for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.text), c.valid) << testing::PrintToString(c.text);
}

TEST(TextCodec, TextFilesAreUtf8WhenValidElseCp1252) {
    // A leading UTF-8 byte order mark is dropped. Text that is not valid UTF-8 is read as 1252 and
    // converted, and an empty file gives an empty string.
    EXPECT_EQ(DecodeTextFile("\xEF\xBB\xBFR\xC3\xA4ume"), "R\xC3\xA4ume");
    EXPECT_EQ(DecodeTextFile("R\xE4ume"), "R\xC3\xA4ume");
    EXPECT_EQ(DecodeTextFile(""), "");
}

TEST(TextCodec, CutPointNeverSplitsACharacter) {
    const std::string text = "a\xC3\xA4" "b";  // a ä b
    EXPECT_EQ(Utf8CutPoint(text, 0), 0u);
    EXPECT_EQ(Utf8CutPoint(text, 1), 1u);
    // A cut at 2 would fall inside the two bytes of ä, so it moves back to 1. A cut at 3 lies
    // after ä and stays, and any limit past the end gives the size.
    EXPECT_EQ(Utf8CutPoint(text, 2), 1u);
    EXPECT_EQ(Utf8CutPoint(text, 3), 3u);
    EXPECT_EQ(Utf8CutPoint(text, 99), text.size());
}

}  // namespace
