#include "base/Base64Encoders.h"

#include "base/Base64.h"
#include "tests/support/ReferenceBase64Encoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

struct Encoder {
    const char* name;
    void (*encode)(char*, const unsigned char*, size_t);
};

const Encoder kEncoders[] = {
    {"pairs", Base64EncodeByPairs},
    {"vectors", Base64EncodeByVectors},
    {"fast", Base64EncodeFast},
};

// The input in a buffer of exactly its size (a read past it is caught by
// the address checker), the output in one of exactly the encoded size.
std::string Encode(const Encoder& encoder, const std::vector<unsigned char>& in) {
    std::vector<char> out((in.size() + 2) / 3 * 4);
    encoder.encode(out.data(), in.data(), in.size());
    return std::string(out.begin(), out.end());
}

std::vector<unsigned char> RandomBytes(size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<unsigned char> bytes(count);
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(random());
    return bytes;
}

std::vector<unsigned char> Decode(const std::string& text, size_t expected) {
    std::vector<unsigned char> out(expected + 1);
    int size = static_cast<int>(out.size());
    EXPECT_EQ(TBase64::kComplete, TBase64::DecodeToBuffer(out.data(), size, text));
    out.resize(static_cast<size_t>(size));
    return out;
}

// Every length up to a few vector steps past the first one, and the sizes
// that the protocol sends, so that each tail and each start of the vector
// path is met.
TEST(Base64Encoders, EveryEncoderWritesTheReferenceTextAndItDecodesBack) {
    std::vector<size_t> lengths;
    for (size_t length = 0; length <= 200; ++length) lengths.push_back(length);
    for (size_t length : {1023u, 1024u, 1025u, 32766u, 32767u, 32768u, 100001u}) lengths.push_back(length);
    for (const size_t length : lengths) {
        const std::vector<unsigned char> in = RandomBytes(length, static_cast<uint32_t>(length));
        const std::string expected = ReferenceBase64Encode(in.data(), in.size());
        for (const Encoder& encoder : kEncoders) {
            const std::string encoded = Encode(encoder, in);
            ASSERT_EQ(expected, encoded) << encoder.name << " length " << length;
            ASSERT_EQ(in, Decode(encoded, length)) << encoder.name << " length " << length;
        }
    }
}

// Every 6-bit value in every one of the four places of a group, through the
// vector path's ranges (letters, digits, "+", "/"). A step takes eight
// groups, four in each half of the register: the pattern is repeated eight
// times, each copy one group further on, so that every value passes every
// position of a step; zero bytes after it keep the tail away from it.
TEST(Base64Encoders, EverySixBitValueInEveryPlaceMapsToItsCharacter) {
    std::vector<unsigned char> in;
    for (int copy = 0; copy < 8; ++copy) {
        in.insert(in.end(), 3, 0);
        for (unsigned value = 0; value < 64; ++value) {
            for (int place = 0; place < 4; ++place) {
                const uint32_t group = value << (18 - 6 * place);
                in.push_back(static_cast<unsigned char>(group >> 16));
                in.push_back(static_cast<unsigned char>(group >> 8));
                in.push_back(static_cast<unsigned char>(group));
            }
        }
    }
    in.insert(in.end(), 96, 0);
    const std::string expected = ReferenceBase64Encode(in.data(), in.size());
    for (const Encoder& encoder : kEncoders) EXPECT_EQ(expected, Encode(encoder, in)) << encoder.name;
}

// A block read into a larger buffer starts anywhere in it: the vector loads
// must not depend on the alignment of the input or the output.
TEST(Base64Encoders, InputAndOutputAtAnyOffsetEncodeAlike) {
    const std::vector<unsigned char> bytes = RandomBytes(4096 + 64, 7);
    for (size_t offset = 0; offset < 32; ++offset) {
        const size_t length = 4096 - offset;
        const std::string expected = ReferenceBase64Encode(bytes.data() + offset, length);
        for (const Encoder& encoder : kEncoders) {
            std::vector<char> out(expected.size() + 32 + offset, '#');
            encoder.encode(out.data() + offset, bytes.data() + offset, length);
            EXPECT_EQ(expected, std::string(out.data() + offset, expected.size())) << encoder.name << " " << offset;
            // Nothing is written past the encoding.
            for (size_t i = offset + expected.size(); i < out.size(); ++i)
                ASSERT_EQ('#', out[i]) << encoder.name << " " << offset;
            for (size_t i = 0; i < offset; ++i) ASSERT_EQ('#', out[i]) << encoder.name << " " << offset;
        }
    }
}

TEST(Base64Encoders, TheCodecEncodesThroughTheFastestAndKeepsItsSizes) {
    const std::vector<unsigned char> in = RandomBytes(32768, 3);
    const std::string expected = ReferenceBase64Encode(in.data(), in.size());
    EXPECT_EQ(expected, TBase64::EncodeToString(in.data(), static_cast<int>(in.size())));
    std::vector<char> out(static_cast<size_t>(TBase64::EncodedSize(static_cast<int>(in.size()))), '#');
    ASSERT_EQ(0, TBase64::Encode(out.data(), static_cast<int>(out.size()), in.data(), static_cast<int>(in.size())));
    EXPECT_EQ(expected, std::string(out.data()));
}

}  // namespace
