#pragma once
// A MAC address read from text as people write it: pairs of hexadecimal
// digits with any separators (":", "-", blanks) or none, either case.

#include <cstdint>
#include <string>

class CMacAddr {
public:
    static constexpr int kMaxBytes = 16;

    CMacAddr() = default;
    explicit CMacAddr(const std::string& text) { Parse(text); }

    // Every character that is not a hexadecimal digit separates; a digit
    // followed by another forms one byte with it, a lone digit is a byte of
    // its own ("1:2:3" gives 01 02 03). A text of more than kMaxBytes bytes
    // leaves the address empty.
    void Parse(const std::string& text);
    void Clear();

    const uint8_t* GetBytes() const { return m_bytes; }
    // 0 for an empty address.
    int GetCount() const { return m_count; }

private:
    uint8_t m_bytes[kMaxBytes] = {};
    int m_count = 0;
};
