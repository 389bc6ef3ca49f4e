/*
 * Checks the CRC-32 helpers: the one-shot Crc32 against fixed expected values, the running
 * Init/Update/Final sequence against the one-shot result for several chunk sizes, and that empty
 * or null updates leave the running value unchanged.
 */
#include "base/Crc32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(Crc32, MatchesTheStandardCheckValues) {
    struct Case { std::string data; uint32_t crc; };
    const Case cases[] = {
        {"", 0x00000000u},
        {"123456789", 0xCBF43926u},
        {"a", 0xE8B7BE43u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
        {std::string(1, '\0'), 0xD202EF8Du},
    };
    for (const Case& c : cases) EXPECT_EQ(Crc32(c.data.data(), static_cast<int>(c.data.size())), c.crc) << c.data;
}

TEST(Crc32, ChunkedUpdateEqualsOneShot) {
    std::string data;
    for (int i = 0; i < 10000; ++i) data.push_back(static_cast<char>(i * 31 + (i >> 5)));
    const uint32_t whole = Crc32(data.data(), static_cast<int>(data.size()));
    // 10000 is no multiple of 3, 64 or 4097, so each run ends on a short chunk; with 4097 the
    // chunks are 4097, 4097 and 1806.
    for (const size_t chunk : {size_t{1}, size_t{3}, size_t{64}, size_t{4097}}) {
        uint32_t crc = Crc32Init();
        for (size_t pos = 0; pos < data.size(); pos += chunk) {
            const size_t n = std::min(chunk, data.size() - pos);
            crc = Crc32Update(crc, data.data() + pos, static_cast<unsigned>(n));
        }
        EXPECT_EQ(Crc32Final(crc), whole) << chunk;
    }
}

TEST(Crc32, EmptyUpdatesLeaveTheRunningValue) {
    uint32_t crc = Crc32Update(Crc32Init(), "1234", 4);
    crc = Crc32Update(crc, nullptr, 0);
    // A null pointer is expected to be ignored even with a non-zero length.
    crc = Crc32Update(crc, nullptr, 5);
    crc = Crc32Update(crc, "56789", 0);
    crc = Crc32Update(crc, "56789", 5);
    EXPECT_EQ(Crc32Final(crc), 0xCBF43926u);
    EXPECT_EQ(Crc32Init(), 0xFFFFFFFFu);
    EXPECT_EQ(Crc32("abc", -1), 0u);
}

}  // namespace
