/*
 * Checks the text helpers. These are printf-style formatting into a std::string under a byte limit
 * that never splits a UTF-8 character, system error texts, and case folding that touches only
 * ASCII letters and the UTF-8 forms of äöü. They also include an ASCII-only case-insensitive
 * compare, HTML escaping, UTF-8/wide conversion, hex encoding and decoding, and trimming. Several
 * tests check one function against another, such as StrEqualsUpper against comparing two
 * StrToUpper results over every short text from a small byte alphabet. Table rows print their
 * input on failure.
 */
#include "base/StringFunctions.h"

#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(FormatString, FormatsAndReturnsTheLength) {
    std::string out = "old";
    // 12 is the byte count of "err=5 (0xff)". The old contents "old" are replaced, not appended
    // to.
    EXPECT_EQ(FormatString(out, "%s=%d (0x%x)", "err", 5, 255u), 12);
    EXPECT_EQ(out, "err=5 (0xff)");
}

TEST(FormatString, NullOrEmptyFormatGivesEmptyText) {
    std::string out = "old";
    const char* empty = "";
    // A null format is treated like an empty one: out is cleared and 0 is returned in both cases.
    EXPECT_EQ(FormatString(out, empty), 0);
    EXPECT_EQ(out, "");
    out = "old";
    const char* none = nullptr;
    EXPECT_EQ(FormatString(out, none), 0);
    EXPECT_EQ(out, "");
}

TEST(FormatString, CutsLongOutputAt4095BytesOnACharacterBoundary) {
    struct Case { std::string text; std::string expected; };
    const std::string a4094(4094, 'a');
    // The limit is 4095 bytes. With 4094 'a's the two-byte ä would take bytes 4095 and 4096, so it
    // is dropped whole. With 4092 'a's the three-byte € ends exactly at byte 4095 and stays. The
    // return value is the length after the cut.
    const Case cases[] = {
        {std::string(5000, 'x'), std::string(4095, 'x')},
        {std::string(4095, 'x'), std::string(4095, 'x')},
        {a4094 + "\xC3\xA4" + "tail", a4094},                  // ä would straddle the cut
        {a4094 + "b\xC3\xA4", a4094 + "b"},                    // ä starts after the cut
        {std::string(4093, 'a') + "\xE2\x82\xAC" + "x", std::string(4093, 'a')},  // € would straddle
        {std::string(4092, 'a') + "\xE2\x82\xAC" + "x", std::string(4092, 'a') + "\xE2\x82\xAC"},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(FormatString(out, "%s", c.text.c_str()), static_cast<int>(c.expected.size())) << c.text.size();
        EXPECT_EQ(out, c.expected) << c.text.size();
        EXPECT_TRUE(plat::IsValidUtf8(out));
    }
}

TEST(FormatString, EndsAtAZeroCharacter) {
    std::string out;
    // %c with 0 writes a NUL into the formatted text, and the result stops there. The length is
    // therefore 2, not 5.
    EXPECT_EQ(FormatString(out, "ab%cde", 0), 2);
    EXPECT_EQ(out, "ab");
}

TEST(Win32ErrorText, GivesTheTrimmedSystemText) {
    // ENOENT's text is compared exactly, so no surrounding whitespace may remain. An unknown code
    // must still give some text.
    const std::string text = Win32ErrorText(ENOENT);
    EXPECT_EQ(text, "No such file or directory");
    EXPECT_FALSE(Win32ErrorText(123456).empty());
    EXPECT_EQ(Win32ErrorText(-1), Trim(Win32ErrorText(-1)));
}

TEST(Case, ToUpperUmlautFoldsOnlyAsciiLettersAndThreeUmlauts) {
    struct Case { int in; int out; };
    // Works on a code point. Only a–z and ä ö ü (0xE4, 0xF6, 0xFC) move to upper case. ß, é,
    // letters already upper case and anything above 0xFF stay as they are.
    const Case cases[] = {
        {'a', 'A'}, {'z', 'Z'}, {'A', 'A'}, {'{', '{'}, {'`', '`'}, {'1', '1'},
        {0xE4, 0xC4}, {0xF6, 0xD6}, {0xFC, 0xDC},
        {0xDF, 0xDF}, {0xE9, 0xE9}, {0xC4, 0xC4}, {0x00FF, 0x00FF}, {0x0101, 0x0101},
    };
    for (const Case& c : cases) EXPECT_EQ(ToUpperUmlaut(c.in), c.out) << c.in;
}

TEST(Case, StrToUpperWorksOnUtf8) {
    struct Case { std::string in; std::string out; };
    // Works on UTF-8 bytes, and only complete two-byte sequences for ä ö ü change. A lone Latin-1
    // byte or a cut-off lead byte is copied unchanged, and an embedded NUL does not end the text.
    const Case cases[] = {
        {"", ""},
        {"abc XYZ 09_", "ABC XYZ 09_"},
        {"\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\xA9", "\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F\xC3\xA9"},  // äöüßé -> ÄÖÜßé
        {"m\xC3\xBCller", "M\xC3\x9CLLER"},
        {"\xE4\xF6\xFC", "\xE4\xF6\xFC"},                  // Windows-1252 bytes are not UTF-8: unchanged
        {"\xC3" "a\xC3", "\xC3" "A\xC3"},                   // broken sequences pass through
        {"\xE2\x82\xAC", "\xE2\x82\xAC"},
        {std::string("a\0b", 3), std::string("A\0B", 3)},
    };
    for (const Case& c : cases) EXPECT_EQ(StrToUpper(c.in), c.out) << c.in;
}

TEST(Case, StrToLowerFoldsTheSameLettersBack) {
    struct Case { std::string in; std::string out; };
    const Case cases[] = {
        {"", ""},
        {"ABC xyz 09_@[", "abc xyz 09_@["},
        // ÄÖÜßÉ -> äöüßÉ
        {"\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F\xC3\x89", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\x89"},
        {"M\xC3\x9CLLER", "m\xC3\xBCller"},
        {"\xC4\xD6\xDC", "\xC4\xD6\xDC"},                  // Windows-1252 bytes are not UTF-8: unchanged
        {"\xC3" "A\xC3", "\xC3" "a\xC3"},                   // broken sequences pass through
        {std::string("A\0B", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StrToLower(c.in), c.out) << c.in;
        // Lower then upper must equal upper alone, which holds only if both functions fold the
        // same set of letters.
        EXPECT_EQ(StrToUpper(StrToLower(c.in)), StrToUpper(c.in)) << c.in;
    }
}

TEST(Case, StrEqualsUpperIsEqualityAfterStrToUpper) {
    struct Case { std::string a; std::string b; bool equal; };
    const Case cases[] = {
        {"", "", true}, {"abc", "ABC", true}, {"m\xC3\xBCller", "M\xC3\x9CLLER", true},
        {"\xC3\xA4\xC3\xB6", "\xC3\x84\xC3\x96", true}, {"\xC3\x9F", "SS", false}, {"\xC3\xA9", "\xC3\x89", false},
        {"\xE4", "\xC4", false}, {"a", "ab", false}, {"\xC3\xC3\xA4", "\xC3\xC3\x84", true}, {"x\xA4", "x\x84", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StrEqualsUpper(c.a, c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(StrEqualsUpper(c.a, c.b), StrToUpper(c.a) == StrToUpper(c.b)) << c.a << " / " << c.b;
    }
    // Every pair of short texts over the bytes that matter.
    const std::string alphabet = std::string("aAz\xC3\xA4\x84\xB6\x96") + '\0';
    std::vector<std::string> texts{""};
    // Extends only the texts of the previous length, so every text of length 1 to 3 appears once.
    // That gives 1 + 9 + 81 + 729 = 820 texts, compared in all 672400 ordered pairs.
    for (int length = 1; length <= 3; ++length) {
        std::vector<std::string> longer;
        for (const std::string& text : texts)
            if (text.size() == static_cast<size_t>(length - 1))
                for (char c : alphabet) longer.push_back(text + c);
        texts.insert(texts.end(), longer.begin(), longer.end());
    }
    for (const std::string& a : texts)
        for (const std::string& b : texts) ASSERT_EQ(StrEqualsUpper(a, b), StrToUpper(a) == StrToUpper(b));
}

TEST(Case, StrCompareNoCaseFoldsOnlyAscii) {
    struct Case { std::string a; std::string b; int sign; };
    // Folds to lower case like stricmp, so '_' (0x5F) sorts below 'a' (0x61). Folding to upper
    // case would instead put 'A' (0x41) below '_'. Non-ASCII bytes are compared as they are.
    const Case cases[] = {
        {"", "", 0}, {"", "x", -1}, {"x", "", 1},
        {"ABC", "abc", 0}, {"abc", "abd", -1}, {"abd", "ABC", 1},
        {"ab", "abc", -1}, {"abc", "AB", 1},
        {"_", "a", -1},                                   // folded to lower case like stricmp
        {"\xC3\xA4", "\xC3\x84", 1},                      // ä and Ä differ
    };
    // Only the sign of the result is part of the contract, so the magnitude is reduced to -1, 0 or
    // 1.
    const auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const Case& c : cases) EXPECT_EQ(sign(StrCompareNoCase(c.a, c.b)), c.sign) << c.a << " / " << c.b;
}

TEST(Case, StrCompareNoCaseIgnoresTheLocale) {
    // The locale name is copied before switching, because the pointer setlocale returns may be
    // overwritten by the next call.
    const char* previous = std::setlocale(LC_CTYPE, nullptr);
    const std::string saved = previous ? previous : "C";
    // Under a Latin-1 locale the C library treats 0xE4 and 0xC4 as a case pair. The checks below
    // confirm that neither function follows the locale.
    if (std::setlocale(LC_CTYPE, "de_DE.ISO-8859-1") == nullptr && std::setlocale(LC_CTYPE, "de_DE") == nullptr) {
        GTEST_SKIP() << "no Latin-1 locale installed";
    }
    EXPECT_NE(StrCompareNoCase("\xE4", "\xC4"), 0);
    EXPECT_EQ(StrToUpper("\xE4"), "\xE4");
    std::setlocale(LC_CTYPE, saved.c_str());
}

TEST(EscapeHtml, WritesTheFourMarkupCharactersAsEntities) {
    struct Case { std::string in; std::string out; };
    const Case cases[] = {
        {"", ""},
        {"Klasse 5a", "Klasse 5a"},
        {"<B>&\"x\"</B>", "&lt;B&gt;&amp;&quot;x&quot;&lt;/B&gt;"},
        {"&amp;", "&amp;amp;"},
        {"'M\xC3\xBCller'", "'M\xC3\xBCller'"},  // apostrophes and UTF-8 pass
    };
    // Only <, >, & and the double quote become entities. An existing entity has its & escaped
    // again.
    for (const Case& c : cases) EXPECT_EQ(EscapeHtml(c.in), c.out) << c.in;
}

TEST(WideText, ConvertsBetweenUtf8AndWide) {
    struct Case { std::string utf8; std::wstring wide; };
    const Case cases[] = {
        {"", L""},
        {"abc", L"abc"},
        {"\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", L"\u00E4\u20AC\U0001F600"},
    };
    // Each row is checked in both directions, and also through the const char* overload.
    for (const Case& c : cases) {
        EXPECT_EQ(AnsiToWide(c.utf8), c.wide) << c.utf8;
        EXPECT_EQ(AnsiToWide(c.utf8.c_str()), c.wide) << c.utf8;
        EXPECT_EQ(WideToAnsi(c.wide), c.utf8) << c.utf8;
    }
    EXPECT_EQ(AnsiToWide(static_cast<const char*>(nullptr)), L"");
    // An invalid UTF-8 byte becomes U+FFFD, and a wide value beyond U+10FFFF becomes the UTF-8
    // form of U+FFFD. A wide NUL ends the conversion.
    EXPECT_EQ(AnsiToWide("a\xFF" "b"), L"a\uFFFDb");
    EXPECT_EQ(WideToAnsi(std::wstring(1, static_cast<wchar_t>(0x110000))), "\xEF\xBF\xBD");
    EXPECT_EQ(WideToAnsi(std::wstring(L"ab\0cd", 5)), "ab");
}

TEST(Hex, EncodesUpperCase) {
    const unsigned char bytes[] = {0x0A, 0xFF};
    char out[5] = "xxxx";
    // The output needs two characters per byte. Two bytes need 4, so a size of 3 fails and returns
    // 0.
    EXPECT_EQ(HexEncode(out, 4, bytes, 2), 4u);
    EXPECT_STREQ(out, "0AFF");  // no NUL written: the fifth byte is still the old one
    EXPECT_EQ(HexEncode(out, 3, bytes, 2), 0u);
    std::string text = "old";
    EXPECT_EQ(HexEncodeToString(text, bytes, 2), 4u);
    EXPECT_EQ(text, "0AFF");
    EXPECT_EQ(HexEncodeToString(text, bytes, 0), 0u);
    EXPECT_EQ(text, "");
}

TEST(Hex, EncodesAndDecodesInPlace) {
    unsigned char buffer[8] = {0x01, 0x23, 0xAB, 0xEF, 0, 0, 0, 0};
    // Input and output share one buffer. This passes only if encoding reads each input byte before
    // its hex pair overwrites it, and decoding writes each byte without clobbering pairs not yet
    // read.
    EXPECT_EQ(HexEncode(reinterpret_cast<char*>(buffer), 8, buffer, 4), 8u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 8), "0123ABEF");
    EXPECT_EQ(HexDecode(buffer, 8, reinterpret_cast<char*>(buffer), 8), 4u);
    const unsigned char expected[] = {0x01, 0x23, 0xAB, 0xEF};
    EXPECT_EQ(std::memcmp(buffer, expected, 4), 0);
}

TEST(Hex, DecodeAcceptsBothCasesAndRejectsBadText) {
    struct Case { const char* text; unsigned outSize; unsigned result; std::string bytes; };
    // An odd length, a non-hex digit, an output smaller than length/2 bytes and an empty text all
    // return 0. Upper and lower case digits both decode.
    const Case cases[] = {
        {"0aff", 2, 2, "\x0A\xFF"},
        {"0AFF", 4, 2, "\x0A\xFF"},
        {"0af", 4, 0, ""},
        {"0G", 4, 0, ""},
        {"0aff", 1, 0, ""},
        {"", 4, 0, ""},
    };
    for (const Case& c : cases) {
        unsigned char out[4] = {};
        const unsigned length = static_cast<unsigned>(std::strlen(c.text));
        EXPECT_EQ(HexDecode(out, c.outSize, c.text, length), c.result) << c.text;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), c.result), c.bytes) << c.text;
    }
    unsigned char out[2] = {};
    EXPECT_EQ(HexDecode(out, 2, "41zz", 4), 0u);
    EXPECT_EQ(out[0], 0x41);  // bytes before the bad pair stay written
}

TEST(Trim, RemovesTheSetFromEitherEnd) {
    struct Case { std::string result; std::string expected; };
    const std::string padded = " \t\r\nin side\n\r\t ";
    // The third argument caps how many characters come off: 1 and 2 stop after that many, while 0
    // or a negative value removes every match. A null set removes nothing, and an embedded NUL is
    // a character, not the end of the text.
    const Case cases[] = {
        {Trim(padded), "in side"},
        {TrimLeft(padded), "in side\n\r\t "},
        {TrimRight(padded), " \t\r\nin side"},
        {Trim(" \t \r\n"), ""},
        {Trim(""), ""},
        {TrimRight("abc", "c", 1), "ab"},
        {TrimRight("abcc", "c", 1), "abc"},
        {TrimRight("abcc", "c", 0), "ab"},
        {TrimRight("abcc", "c", -3), "ab"},
        {TrimLeft("xxxa", "x", 2), "xa"},
        {TrimLeft("xyxa", "xy", 0), "a"},
        {TrimLeft("abc", nullptr, 0), "abc"},
        {TrimLeft(std::string("\0a", 2), "x", 0), std::string("\0a", 2)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, c.expected);
}

}  // namespace
