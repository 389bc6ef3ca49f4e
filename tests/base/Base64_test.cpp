/*
 * Tests TBase64 against fixed cases: known encodings, round trips, the encoded-size formula and
 * its overflow limits, output-size checks, and decoding with whitespace, missing or early padding,
 * invalid characters, views and null texts. The decode result constants kComplete, kIncomplete and
 * kInvalid appear in the tables as 2, 1 and 0. DecodeToBuffer takes the buffer capacity in its
 * size argument and sets it to the bytes written, or to the size needed.
 */
#include "base/Base64.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds the string by length so that zero bytes inside the data still compare and print.
std::string Bytes(const unsigned char* data, int length) {
    return std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
}

TEST(Base64, EncodesKnownTexts) {
    struct Case { const char* plain; const char* encoded; };
    // Covers each amount of padding and the last two alphabet characters. 0xFF's top six bits are
    // 63 ("/"), and 0xFB 0xEF 0xBE splits into four 62s ("+").
    const Case cases[] = {
        {"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {"abcd", "YWJjZA=="},
        {"\xFF\xFE\xFD", "//79"}, {"\xFB\xEF\xBE", "++++"},
    };
    for (const Case& c : cases) EXPECT_EQ(TBase64::EncodeString(c.plain), c.encoded) << c.plain;
}

TEST(Base64, EveryLengthUpToSevenRoundTrips) {
    // The source includes zero, high and sign-boundary bytes.
    const std::string source("\x00\xFF\x10\x80\x7F\x01\xAA", 7);
    for (int length = 0; length <= 7; ++length) {
        const std::string plain = std::string(source.data(), static_cast<size_t>(length));
        const std::string encoded = TBase64::EncodeToString(plain.data(), length);
        // Four characters per started group of three bytes; for example, length 4 gives (6 / 3) *
        // 4 = 8.
        EXPECT_EQ(encoded.size(), static_cast<size_t>((length + 2) / 3 * 4)) << length;
        // EncodedSize counts the terminating NUL, so 4 gives 9. EncodedSize(0) is 5, which is why
        // the zero case compares against 1 instead.
        EXPECT_EQ(static_cast<int>(encoded.size()) + 1, length == 0 ? 1 : TBase64::EncodedSize(length)) << length;

        int size = length;
        // One extra byte holding 0xEE detects a write past the decoded data.
        std::vector<unsigned char> out(static_cast<size_t>(length) + 1, 0xEE);
        EXPECT_EQ(TBase64::DecodeToBuffer(out.data(), size, encoded), TBase64::kComplete) << length;
        EXPECT_EQ(size, length);
        EXPECT_EQ(Bytes(out.data(), size), plain) << length;
        EXPECT_EQ(out[static_cast<size_t>(length)], 0xEE) << "wrote beyond the data at length " << length;
    }
}

TEST(Base64, AllByteValuesRoundTrip) {
    unsigned char all[256];
    for (int i = 0; i < 256; ++i) all[i] = static_cast<unsigned char>(i);
    const std::unique_ptr<char[]> encoded = TBase64::EncodeAlloc(all, 256);
    ASSERT_TRUE(encoded);
    EXPECT_EQ(std::strlen(encoded.get()) + 1, static_cast<size_t>(TBase64::EncodedSize(256)));
    int length = -1;
    const std::unique_ptr<unsigned char[]> decoded = TBase64::DecodeAlloc(&length, encoded.get());
    ASSERT_TRUE(decoded);
    ASSERT_EQ(length, 256);
    EXPECT_EQ(std::memcmp(decoded.get(), all, 256), 0);
    // DecodeAlloc leaves a zero after the decoded bytes.
    EXPECT_EQ(decoded[256], 0);
}

TEST(Base64, EncodedSizeFollowsTheFormulaAndRejectsWhatItCannotHold) {
    struct Case { int length; int size; };
    // Lengths 0 to 3 need 5 (four characters plus NUL); negative lengths and lengths whose size
    // exceeds INT_MAX give 0. For 1610612733: (1610612735 / 3) * 4 + 1 = 2147483645. For
    // 1610612736 the product would be 2147483648, so the result is 0.
    const Case cases[] = {
        {0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 9}, {6, 9}, {7, 13},
        {-1, 0}, {INT_MIN, 0}, {INT_MAX, 0}, {1610612733, 2147483645}, {1610612736, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(TBase64::EncodedSize(c.length), c.size) << c.length;
}

TEST(Base64, EncodeChecksItsOutputSize) {
    struct Case { int outSize; int length; int result; const char* text; };
    // Encode returns 0 on success and 1 on failure. Four bytes cannot hold "YWJj" plus its NUL; on
    // that failure out still becomes an empty string, and a zero-length input needs only the NUL.
    const Case cases[] = {
        {5, 3, 0, "YWJj"}, {4, 3, 1, ""}, {5, 1, 0, "YQ=="}, {1, 0, 0, ""},
        {5, -1, 1, ""}, {5, INT_MAX, 1, ""},
    };
    for (const Case& c : cases) {
        char out[16];
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(TBase64::Encode(out, c.outSize, "abc", c.length), c.result) << c.outSize << "/" << c.length;
        EXPECT_STREQ(out, c.text);
    }
}

TEST(Base64, EncodeWithNoRoomWritesNothing) {
    char out[4] = {'x', 'x', 'x', '\0'};
    // With outSize 0 not even the terminator is written, and a null output or a negative length
    // also fails.
    EXPECT_EQ(TBase64::Encode(out, 0, "abc", 3), 1);
    EXPECT_EQ(TBase64::Encode(out, 0, "", 0), 1);
    EXPECT_STREQ(out, "xxx");
    EXPECT_EQ(TBase64::Encode(nullptr, 10, "abc", 3), 1);
    EXPECT_EQ(TBase64::EncodeToString("abc", -3), "");
    EXPECT_EQ(TBase64::EncodeAlloc("abc", -3), nullptr);
}

TEST(Base64, DecodesWithResultBytesAndSize) {
    struct Case { const char* text; int result; std::string bytes; int decodedSize; };
    // DecodedSize is worked out from the text alone and can exceed the bytes written, as
    // "YQ==\r\n" shows (3 against 1). A missing pad gives incomplete but keeps the bytes, and an
    // invalid character gives 0 with nothing kept.
    const Case cases[] = {
        {"YWJj", 2, "abc", 3},
        {" YW\r\nJj ", 2, "abc", 3},
        {"YWI", 1, "ab", 2},
        {"YWI=", 2, "ab", 2},
        {"YQ==", 2, "a", 1},
        {"YQ", 1, "a", 1},
        {"YW*j", 0, "", 0},
        {"YWJj\x80", 0, "", 0},
        {"YQ==\r\n", 1, "a", 3},    // the pad no longer ends the text: expected 3, one byte written
        {"YQ==YQ==", 1, "a", 4},    // padded early
        {"YQ= =", 1, "a", 2},
        {"", 2, "", 0},
        {"====", 2, "", 0},
        {"YWJjYQ", 1, "abca", 4},   // unpadded tail
        {"AGEA", 2, std::string("\0a\0", 3), 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TBase64::DecodedSize(c.text), c.decodedSize) << c.text;
        unsigned char out[16];
        std::memset(out, 0xEE, sizeof out);
        int size = static_cast<int>(sizeof out);
        EXPECT_EQ(TBase64::DecodeToBuffer(out, size, c.text), c.result) << c.text;
        EXPECT_EQ(Bytes(out, size), c.bytes) << c.text;
        // The sentinel after the expected bytes shows that nothing else was written.
        EXPECT_EQ(out[c.bytes.size()], 0xEE) << c.text;

        int length = -1;
        const std::unique_ptr<unsigned char[]> buffer = TBase64::DecodeAlloc(&length, c.text);
        // For invalid text DecodeAlloc returns null and sets length to 0.
        if (c.result == 0) {
            EXPECT_EQ(buffer, nullptr) << c.text;
            EXPECT_EQ(length, 0) << c.text;
            continue;
        }
        ASSERT_TRUE(buffer) << c.text;
        EXPECT_EQ(Bytes(buffer.get(), length), c.bytes) << c.text;
        // The allocated buffer is zeroed from the data's end through index decodedSize, so it
        // holds at least decodedSize + 1 bytes.
        for (int i = length; i <= c.decodedSize; ++i) EXPECT_EQ(buffer[i], 0) << c.text << " tail byte " << i;
    }
}

// A view (a value inside a receive buffer) decodes as its own NUL-terminated
// copy would, and nothing after its end is read.
TEST(Base64, AViewDecodesAsItsTerminatedCopy) {
    // The literal "YW\0Jj" stops at its NUL, so its copy is "YW".
    const char* const texts[] = {"YWJj", " YW\r\nJj ", "YWI", "YWI=", "YQ==", "YQ", "YW*j", "YQ==\r\n", "YQ==YQ==",
                                 "YQ= =", "", "====", "YWJjYQ", "AGEA", "YW\0Jj"};
    for (const char* text : texts) {
        const std::string copy(text);
        // Each suffix would change the result if read: a pad, a non-Base64 byte, more valid text,
        // and a NUL.
        for (const char* after : {"", "\"", "<x", "YWJj", "\0"}) {
            const std::string buffer = copy + after;
            const std::string_view view(buffer.data(), copy.size());
            unsigned char expected[16];
            unsigned char got[16];
            int expectedSize = static_cast<int>(sizeof expected);
            int gotSize = static_cast<int>(sizeof got);
            EXPECT_EQ(TBase64::DecodeToBuffer(got, gotSize, view), TBase64::DecodeToBuffer(expected, expectedSize, copy))
                << text << " + " << after;
            EXPECT_EQ(Bytes(got, gotSize), Bytes(expected, expectedSize)) << text << " + " << after;
            // With zero capacity, the view and the copy must report the same result and the same
            // needed size.
            int small = 0;
            int needed = 0;
            EXPECT_EQ(TBase64::DecodeToBuffer(got, small, view), TBase64::DecodeToBuffer(expected, needed, copy));
            EXPECT_EQ(small, needed) << text;
        }
    }
}

TEST(Base64, DecodeReportsIncompleteAfterOneByteWhenPadIsFollowedBySpace) {
    const char* text = "YQ==\r\n";
    const int expected = TBase64::DecodedSize(text);
    ASSERT_EQ(expected, 3);
    unsigned char out[3] = {0, 0xEE, 0xEE};
    int written = -1;
    // The third argument caps the bytes written. Decoding stops at the pad after one byte, short
    // of the 3 expected, so the result is incomplete.
    EXPECT_EQ(TBase64::Decode(out, text, expected, &written), TBase64::kIncomplete);
    EXPECT_EQ(written, 1);
    EXPECT_EQ(out[0], 'a');
    EXPECT_EQ(out[1], 0xEE);
}

TEST(Base64, DecodeNeverWritesBeyondExpected) {
    struct Case { const char* text; int expected; int result; int written; };
    // Text beyond the cap gives 0 with exactly the cap written, and a negative cap writes nothing.
    // A cap above the decodable bytes (4 against 3) gives incomplete.
    const Case cases[] = {
        {"YWJjYWJj", 3, 0, 3},
        {"YWJj", 2, 0, 2},
        {"YWJj", 1, 0, 1},
        {"YWJj", 0, 0, 0},
        {"YWI=", 1, 0, 1},
        {"YQ==", 0, 0, 0},
        {"YWJj", -1, 0, 0},
        {"YWJj", 4, 1, 3},
    };
    for (const Case& c : cases) {
        unsigned char out[8];
        std::memset(out, 0xEE, sizeof out);
        int written = -1;
        EXPECT_EQ(TBase64::Decode(out, c.text, c.expected, &written), c.result) << c.text << "/" << c.expected;
        EXPECT_EQ(written, c.written) << c.text << "/" << c.expected;
        for (int i = c.written; i < 8; ++i) EXPECT_EQ(out[i], 0xEE) << c.text << "/" << c.expected;
    }
}

TEST(Base64, DecodeToBufferRefusesASmallBufferAndNamesTheNeed) {
    unsigned char out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    int size = 2;
    // Too small a buffer returns -1, sets size to the 3 bytes needed, and writes nothing.
    EXPECT_EQ(TBase64::DecodeToBuffer(out, size, "YWJj"), -1);
    EXPECT_EQ(size, 3);
    EXPECT_EQ(out[0], 0xEE);

    size = 3;
    EXPECT_EQ(TBase64::DecodeToBuffer(out, size, std::string("YWJj")), TBase64::kComplete);
    EXPECT_EQ(size, 3);
    EXPECT_EQ(Bytes(out, 3), "abc");
    EXPECT_EQ(out[3], 0xEE);

    size = 3;
    // Invalid text sets size to 0, even when the invalid byte follows a pad.
    EXPECT_EQ(TBase64::DecodeToBuffer(out, size, "YW*j"), TBase64::kInvalid);
    EXPECT_EQ(size, 0);
    size = 3;
    EXPECT_EQ(TBase64::DecodeToBuffer(out, size, "=*"), TBase64::kInvalid);
    EXPECT_EQ(size, 0);
}

TEST(Base64, DecodeStringStopsAtTheFirstZeroByteAndFailsToEmpty) {
    struct Case { const char* text; const char* plain; };
    const Case cases[] = {
        {"YWJj", "abc"}, {" YW\r\nJj ", "abc"}, {"YWI", "ab"}, {"YW*j", ""},
        {"YQBi", "a"},   // "a\0b"
        {"YQ==\r\n", "a"}, {"", ""},
    };
    // DecodeString returns an empty string on failure, which looks the same as a successful empty
    // decode.
    for (const Case& c : cases) EXPECT_EQ(TBase64::DecodeString(c.text), c.plain) << c.text;
}

TEST(Base64, NullTextsCountAsEmpty) {
    // A null text decodes as complete with zero bytes, and DecodeAlloc still returns a non-null
    // buffer.
    EXPECT_EQ(TBase64::DecodedSize(nullptr), 0);
    int size = 0;
    EXPECT_EQ(TBase64::DecodeToBuffer(nullptr, size, static_cast<const char*>(nullptr)), TBase64::kComplete);
    EXPECT_EQ(size, 0);
    int length = -1;
    EXPECT_TRUE(TBase64::DecodeAlloc(&length, static_cast<const char*>(nullptr)));
    EXPECT_EQ(length, 0);
}

TEST(Base64, LongTextWithLineBreaksRoundTrips) {
    std::string plain;
    // Multiplying by 7919 and shifting spreads the byte values across the whole range.
    for (int i = 0; i < 65536; ++i) plain.push_back(static_cast<char>((i * 7919) >> 3));
    const std::string encoded = TBase64::EncodeString(plain);
    std::string broken;
    // Line breaks between lines only: after the final pad they would raise the
    // expected count (see the "YQ==\r\n" case).
    for (size_t i = 0; i < encoded.size(); i += 76) broken += (i == 0 ? "" : "\r\n") + encoded.substr(i, 76);
    // Both the unbroken text and the text split into 76-character lines must decode completely to
    // the same bytes.
    for (const std::string& text : {encoded, broken}) {
        std::vector<unsigned char> out(plain.size());
        int size = static_cast<int>(out.size());
        EXPECT_EQ(TBase64::DecodeToBuffer(out.data(), size, text), TBase64::kComplete);
        ASSERT_EQ(size, static_cast<int>(plain.size()));
        EXPECT_EQ(Bytes(out.data(), size), plain);
    }
}

}  // namespace
