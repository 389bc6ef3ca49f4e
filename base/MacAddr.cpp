/*
 * Parses a MAC address from text into at most kMaxBytes bytes: Parse clears the address first and
 * copies its bytes in only once the whole text has fit, so a text that is too long leaves it
 * empty.
 */
#include "base/MacAddr.h"

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

void CMacAddr::Parse(const std::string& text) {
    Clear();
    uint8_t bytes[kMaxBytes] = {};
    int count = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        const int high = HexValue(text[pos++]);
        if (high < 0) {
            continue;
        }
        int value = high;
        if (pos < text.size()) {
            const int low = HexValue(text[pos]);
            if (low >= 0) {
                value = high * 16 + low;
                ++pos;
            }
        }
        // A byte beyond kMaxBytes returns before the copy, leaving the address cleared.
        if (count == kMaxBytes) {
            return;
        }
        bytes[count++] = static_cast<uint8_t>(value);
    }
    for (int i = 0; i < count; ++i) {
        m_bytes[i] = bytes[i];
    }
    m_count = count;
}

void CMacAddr::Clear() {
    for (uint8_t& byte : m_bytes) {
        byte = 0;
    }
    m_count = 0;
}
