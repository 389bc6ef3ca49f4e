#include "base/NetText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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
        {"a\nb\nc\nd", 255, 2, "a\r\nb …"},
        // Cut to its bytes: after the last whole line, and marked.
        {"erste\r\n" + std::string(300, 'x'), 20, 10, "erste …"},
        {"erste\r\nzweite\r\ndritte", 17, 10, "erste\r\nzweite …"},
        {"erste\r\nzweite\r\ndritte", 16, 10, "erste …"},
        {"erste\r\nzweite\r\ndritte", 21, 10, "erste\r\nzweite\r\ndritte"},
        // A first line too long for the cap is cut within, on a whole
        // character.
        {std::string(300, 'x'), 20, 10, std::string(16, 'x') + " …"},
        {"\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\r\nb", 9, 10, "\xC3\xA4\xC3\xA4 …"},
        {"abc\r\ndef", 4, 10, "abc"},  // no room for the mark; a cut never leaves half a break
        {"", 255, 10, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.out, CleanStoredLines(c.in, c.maxBytes, c.maxLines)) << c.in;
}

// Lines left out are marked also where the lines kept come within the
// mark's length of the cap on bytes: the cut makes room for the mark
// instead of taking it, and the line that leaves none goes whole.
TEST(NetText, TheMarkOfLinesLeftOutSurvivesTheByteCap) {
    const size_t room = 1024 - std::strlen(kCutMark);
    for (size_t joined = 1016; joined <= 1024; ++joined) {
        SCOPED_TRACE(joined);
        // Eleven lines "a" and a twelfth that brings them to joined bytes.
        std::string text;
        for (int i = 0; i < 11; ++i) text += "a\r\n";
        text += std::string(joined - text.size(), 'z');
        text += "\r\nmehr";
        const std::string kept = CleanStoredLines(text, 1024, 12);
        EXPECT_LE(kept.size(), 1024u);
        const bool twelfthFits = joined <= room;
        EXPECT_TRUE(kept.ends_with(std::string(twelfthFits ? "z" : "a") + kCutMark)) << kept.substr(kept.size() - 10);
        EXPECT_EQ(twelfthFits ? 12u : 11u, SplitLines(kept).size());
    }
}

// A text of many lines cut to its bytes, however its lines are broken,
// ends in the mark after its last whole line; one that fits has none.
TEST(NetText, ATextCutToItsBytesEndsInTheMarkAfterItsLastWholeLine) {
    for (const char* brk : {"\r\n", "\n", "\xE2\x80\xA8"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(brk)));
        std::string text;
        for (int i = 1; i <= 300; ++i) text += "Zeile " + std::to_string(i) + brk;
        const std::string kept = CleanStoredLines(text, 1024, std::string::npos);
        EXPECT_LE(kept.size(), 1024u);
        EXPECT_GT(kept.size(), 1024u - 16);
        ASSERT_TRUE(kept.ends_with(kCutMark)) << kept;
        const std::vector<std::string_view> lines = SplitLines(kept);
        const std::string_view last = lines.back().substr(0, lines.back().size() - std::strlen(kCutMark));
        EXPECT_EQ("Zeile " + std::to_string(lines.size()), last);

        const std::string fits = "Zeile 1" + std::string(brk) + "Zeile 2";
        EXPECT_EQ("Zeile 1\r\nZeile 2", CleanStoredLines(fits, 1024, std::string::npos));
    }
}

// Every kind of line break is one break, for splitting, for the cap on
// lines and for joining: none lets a text escape the cap.
const char* const kEveryBreak[] = {"\r\n", "\r", "\n", "\v", "\f", "\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"};

TEST(NetText, EveryKindOfLineBreakSplitsOnce) {
    for (const char* brk : kEveryBreak) {
        SCOPED_TRACE(testing::PrintToString(std::string(brk)));
        const std::string text = std::string("a") + brk + "b" + brk + brk + "c";
        EXPECT_EQ(std::strlen(brk), LineBreakLength(text, 1));
        EXPECT_EQ(0u, LineBreakLength(text, 0));
        EXPECT_EQ((std::vector<std::string_view>{"a", "b", "", "c"}), SplitLines(text));
        EXPECT_EQ("a | b |  | c", JoinLines(text));
    }
    EXPECT_EQ((std::vector<std::string_view>{""}), SplitLines(""));
    EXPECT_EQ((std::vector<std::string_view>{"a", ""}), SplitLines("a\r\n"));
    // Near misses: an ellipsis, a broken sequence, a lone C2.
    for (const char* text : {"\xE2\x80\xA6", "\xE2\x80", "\xC2"})
        EXPECT_EQ(1u, SplitLines(text).size()) << testing::PrintToString(std::string(text));
}

TEST(NetText, TheLineCapCountsEveryKindOfLineBreak) {
    for (const char* brk : kEveryBreak) {
        SCOPED_TRACE(testing::PrintToString(std::string(brk)));
        std::string text;
        for (int i = 1; i <= 300; ++i) text += "Zeile " + std::to_string(i) + brk;
        const std::string kept = CleanStoredLines(text, 1024, 12);
        EXPECT_EQ(12u, SplitLines(kept).size()) << kept;
        EXPECT_TRUE(kept.ends_with("\r\nZeile 12 …")) << kept;
        // Nothing but separators: no line at all.
        std::string only;
        for (int i = 0; i < 300; ++i) only += brk;
        EXPECT_EQ("", CleanStoredLines(only, 1024, 12));
    }
}

// A text of one line keeps no line break of any kind.
TEST(NetText, OneLineCleanersKeepNoSeparator) {
    EXPECT_EQ("ab", CleanStoredText("a\xE2\x80\xA8" "b\xE2\x80\xA9", 255));
    EXPECT_EQ("a?b?", CleanNetText("a\xE2\x80\xA8" "b\xE2\x80\xA9"));
}

TEST(NetText, JoinedLinesAreSeparatedVisibly) {
    EXPECT_EQ("Boom | zweite Zeile", JoinLines("Boom\r\nzweite Zeile"));
    EXPECT_EQ("a | b | c |  | d", JoinLines("a\rb\nc\n\nd"));
    EXPECT_EQ("a", JoinLines("a"));
    // Joined, the cleaner for a log line keeps the separator.
    EXPECT_EQ("Boom | zweite", CleanNetText(JoinLines("Boom\r\nzweite"), 64));
}

}  // namespace
