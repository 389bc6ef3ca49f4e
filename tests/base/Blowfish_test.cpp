/*
 * Checks CBlowfish against published test vectors after reordering their bytes. It also covers the
 * key-length limit, round trips over whole blocks, refusal of partial blocks, block-by-block
 * encryption of equal blocks, and the unkeyed state. Each test keys a cipher with SetKey from a
 * std::string of raw bytes. Encrypt and Decrypt work in place on a buffer whose length is a
 * multiple of eight.
 */
#include "base/Blowfish.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using Block = std::array<unsigned char, 8>;

// Two hex digits make one byte; an odd trailing digit is dropped.
std::vector<unsigned char> FromHex(const std::string& hex) {
    std::vector<unsigned char> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// The published vectors write each block as two big-endian words; this cipher
// stores each word least significant byte first.
Block ToCipherOrder(const std::string& hex) {
    const std::vector<unsigned char> bytes = FromHex(hex);
    Block block{};
    // Reverses each four-byte half: "0123456789ABCDEF" becomes 67 45 23 01 EF CD AB 89.
    for (int half = 0; half < 2; ++half) {
        for (int i = 0; i < 4; ++i) block[half * 4 + i] = bytes[half * 4 + 3 - i];
    }
    return block;
}

// The key keeps its raw bytes, zeros included, because a std::string carries its length.
std::string KeyFromHex(const std::string& hex) {
    const std::vector<unsigned char> bytes = FromHex(hex);
    return std::string(bytes.begin(), bytes.end());
}

struct Vector {
    const char* key;
    const char* plain;
    const char* cipher;
};

// Eric Young's ECB vectors and the first of his variable-length key vectors.
const Vector kVectors[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    {"0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4"},
    {"FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC"},
    {"0123456789ABCDEF", "0000000000000000", "245946885754369A"},
    {"0123456789ABCDEFFEDCBA9876543210", "0123456789ABCDEF", "2FA4107FB809C976"},
    {"F0", "FEDCBA9876543210", "F9AD597C49DB005E"},
    {"F0E1D2C3B4A5968778695A4B3C2D1E0F", "FEDCBA9876543210", "93142887EE3BE15C"},
    {"F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677", "FEDCBA9876543210", "05044B62FA52D080"},
};

TEST(Blowfish, MatchesPublishedVectorsWithHalvesByteReversed) {
    for (const Vector& v : kVectors) {
        CBlowfish cipher;
        // The key lengths range from one byte to 24 bytes, so shorter keys are tested as well as
        // full ones.
        cipher.SetKey(KeyFromHex(v.key));
        Block block = ToCipherOrder(v.plain);
        ASSERT_TRUE(cipher.Encrypt(block.data(), 8));
        EXPECT_EQ(block, ToCipherOrder(v.cipher)) << v.key << " " << v.plain;
        ASSERT_TRUE(cipher.Decrypt(block.data(), 8));
        EXPECT_EQ(block, ToCipherOrder(v.plain)) << v.key << " " << v.plain;
    }
}

TEST(Blowfish, KeyBytesBeyondTheSeventySecondAreIgnored) {
    // Keys that agree in their first 72 bytes must encrypt alike.
    const std::string key72(72, 'k');
    CBlowfish a;
    CBlowfish b;
    a.SetKey(key72);
    b.SetKey(key72 + "anything after");
    Block x{1, 2, 3, 4, 5, 6, 7, 8};
    Block y = x;
    a.Encrypt(x.data(), 8);
    b.Encrypt(y.data(), 8);
    EXPECT_EQ(x, y);
}

TEST(Blowfish, RoundTripsAnyWholeNumberOfBlocks) {
    std::mt19937 random(7);
    // The empty key and the 100-byte key, which is longer than the 72 bytes used, must round-trip
    // too.
    for (const std::string& key : {std::string(), std::string("a"), std::string("Schluessel"), std::string(100, 'z')}) {
        CBlowfish cipher;
        cipher.SetKey(key);
        std::vector<unsigned char> data(64);
        for (unsigned char& byte : data) byte = static_cast<unsigned char>(random());
        std::vector<unsigned char> work = data;
        ASSERT_TRUE(cipher.Encrypt(work.data(), 64));
        // A changed buffer shows that Encrypt did transform the data.
        EXPECT_NE(work, data) << key;
        ASSERT_TRUE(cipher.Decrypt(work.data(), 64));
        EXPECT_EQ(work, data) << key;
    }
}

TEST(Blowfish, RefusesPartialBlocksAndLeavesTheBufferUnchanged) {
    CBlowfish cipher;
    cipher.SetKey("key");
    // Lengths 9 and 15 hold one whole block plus a remainder, and the unchanged buffer shows that
    // not even that first block is processed.
    for (unsigned length : {1u, 7u, 9u, 15u}) {
        std::vector<unsigned char> data(length, 0x5A);
        const std::vector<unsigned char> original = data;
        EXPECT_FALSE(cipher.Encrypt(data.data(), length)) << length;
        EXPECT_FALSE(cipher.Decrypt(data.data(), length)) << length;
        EXPECT_EQ(data, original) << length;
    }
    unsigned char none = 0;
    // Zero bytes is a whole number of blocks, so it succeeds.
    EXPECT_TRUE(cipher.Encrypt(&none, 0));
    EXPECT_TRUE(cipher.Decrypt(&none, 0));
}

TEST(Blowfish, EqualBlocksGiveEqualCipherBlocks) {
    CBlowfish cipher;
    cipher.SetKey("key");
    std::array<unsigned char, 16> data{};
    for (int i = 0; i < 8; ++i) data[i] = data[i + 8] = static_cast<unsigned char>('A' + i);
    ASSERT_TRUE(cipher.Encrypt(data.data(), 16));
    // Identical plain blocks give identical cipher blocks, so each block is encrypted on its own
    // without chaining.
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 8, data.begin() + 8));
    EXPECT_NE(data[0], 'A');
}

TEST(Blowfish, EmptyKeyRunsOnTheInitialTablesAndDiffersFromKeyedCiphers) {
    CBlowfish unkeyed;
    CBlowfish keyed;
    CBlowfish rekeyed;
    keyed.SetKey("a");
    rekeyed.SetKey("a");
    rekeyed.SetKey("");  // resets to the unkeyed tables
    Block a{}, b{}, c{};
    unkeyed.Encrypt(a.data(), 8);
    keyed.Encrypt(b.data(), 8);
    rekeyed.Encrypt(c.data(), 8);
    EXPECT_NE(a, b);
    // An empty key after a real key gives the same tables as a cipher that was never keyed.
    EXPECT_EQ(a, c);
    EXPECT_NE(a, Block{});
}

}  // namespace
