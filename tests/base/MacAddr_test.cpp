/*
 * Checks how CMacAddr turns text into bytes: hex digits are read in pairs, any other byte
 * separates them, and the result is read back through GetBytes and GetCount.
 */
#include "base/MacAddr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<int> BytesOf(const CMacAddr& mac) {
    // Widens each byte to int so that gtest compares and prints the list as numbers.
    return std::vector<int>(mac.GetBytes(), mac.GetBytes() + mac.GetCount());
}

TEST(MacAddr, ParsesEverySpellingOfAnAddress) {
    const std::vector<int> expected = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0xEF};
    const char* const spellings[] = {
        "00-1A-2B-3C-4D-EF", "00:1A:2B:3C:4D:EF", "00:1a:2b:3c:4d:ef", "001A2B3C4DEF",
        "001a2b3c4def",      " 00 1A 2B 3C 4D EF ", "00.1a.2b.3c.4d.ef", "00-1a:2B 3c,4D;eF",
    };
    for (const char* text : spellings) {
        EXPECT_EQ(BytesOf(CMacAddr(text)), expected) << text;
    }
}

TEST(MacAddr, ReadsOddTextsDigitByDigit) {
    struct Case {
        const char* text;
        std::vector<int> bytes;
    };
    const std::string seventeen = "01:02:03:04:05:06:07:08:09:0a:0b:0c:0d:0e:0f:10:11";
    const std::string sixteen = "01:02:03:04:05:06:07:08:09:0a:0b:0c:0d:0e:0f:10";
    // A separator ends a byte early, so "1-23-456" yields 01 23 45 06 and "abc" yields AB 0C. In
    // "MAC: 00-11" the A and C are hex digits, giving AC. Sixteen bytes are accepted, while
    // seventeen leave the address empty.
    const Case cases[] = {
        {"1:2:3", {1, 2, 3}},
        {"", {}},
        {"---", {}},
        {"xyz", {}},
        {"abc", {0xAB, 0x0C}},
        {"F", {0x0F}},
        {"1-23-456", {0x01, 0x23, 0x45, 0x06}},
        {"MAC: 00-11", {0xAC, 0x00, 0x11}},  // letters that are digits count
        {"\xc3\xa4" "0a", {0x0A}},           // other bytes separate
        {seventeen.c_str(), {}},
        {sixteen.c_str(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BytesOf(CMacAddr(c.text)), c.bytes) << c.text;
    }
}

TEST(MacAddr, ParseReplacesTheEarlierAddress) {
    CMacAddr mac("00:11:22:33:44:55");
    mac.Parse("66:77");
    EXPECT_EQ(BytesOf(mac), (std::vector<int>{0x66, 0x77}));
    // A text too long for an address leaves it empty rather than keeping 66 77.
    mac.Parse("01:02:03:04:05:06:07:08:09:0a:0b:0c:0d:0e:0f:10:11");
    EXPECT_EQ(mac.GetCount(), 0);
    mac.Parse("aa");
    mac.Clear();
    EXPECT_EQ(mac.GetCount(), 0);
}

}  // namespace
