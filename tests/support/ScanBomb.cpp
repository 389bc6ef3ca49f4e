#include "tests/support/ScanBomb.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace orvtest {
namespace {

constexpr int kComponents = 3;
// The lowest bit position of the first AC scan; each refinement scan then
// brings one bit more, down to bit 0.
constexpr int kFirstBit = 13;
// An end-of-band run code covers at most 2^15 - 1 blocks.
constexpr int kLongestRunBits = 14;

// The entropy-coded data of one scan: bits from the most significant on,
// with the 0x00 that must follow every 0xFF byte, padded with 1 bits.
class BitWriter {
public:
    void Put(uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            m_byte = static_cast<uint8_t>((m_byte << 1) | ((value >> i) & 1u));
            if (++m_filled == 8) Flush();
        }
    }
    std::string Finish() {
        while (m_filled != 0) Put(1, 1);
        return std::move(m_out);
    }

private:
    void Flush() {
        m_out.push_back(static_cast<char>(m_byte));
        if (m_byte == 0xFF) m_out.push_back('\0');
        m_byte = 0;
        m_filled = 0;
    }

    std::string m_out;
    uint8_t m_byte = 0;
    int m_filled = 0;
};

void PutMarker(std::string& out, uint8_t marker, const std::vector<uint8_t>& payload) {
    out.push_back('\xFF');
    out.push_back(static_cast<char>(marker));
    const size_t length = payload.size() + 2;
    out.push_back(static_cast<char>(length >> 8));
    out.push_back(static_cast<char>(length & 0xFF));
    out.append(payload.begin(), payload.end());
}

void PutUint16(std::vector<uint8_t>& out, int value) {
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value & 0xFF));
}

// DC table 0: the one symbol "difference 0" as the code 0. AC table 0: the
// fifteen end-of-band runs EOBn (symbol n << 4), each as the 4-bit code n.
std::vector<uint8_t> HuffmanTables() {
    std::vector<uint8_t> tables;
    tables.push_back(0x00);
    for (int length = 1; length <= 16; ++length) tables.push_back(length == 1 ? 1 : 0);
    tables.push_back(0x00);
    tables.push_back(0x10);
    for (int length = 1; length <= 16; ++length) tables.push_back(length == 4 ? 15 : 0);
    for (int n = 0; n <= kLongestRunBits; ++n) tables.push_back(static_cast<uint8_t>(n << 4));
    return tables;
}

std::vector<uint8_t> ScanHeader(const std::vector<int>& components, int first, int last, int high, int low) {
    std::vector<uint8_t> header;
    header.push_back(static_cast<uint8_t>(components.size()));
    for (int component : components) {
        header.push_back(static_cast<uint8_t>(component + 1));
        header.push_back(0x00);
    }
    header.push_back(static_cast<uint8_t>(first));
    header.push_back(static_cast<uint8_t>(last));
    header.push_back(static_cast<uint8_t>((high << 4) | low));
    return header;
}

// Every block of a component skipped by end-of-band runs of the longest kind
// and one for the rest.
std::string EmptyBandData(uint64_t blocks) {
    BitWriter bits;
    while (blocks > 0) {
        int n = kLongestRunBits;
        while ((uint64_t{1} << n) > blocks) --n;
        const uint64_t run = std::min<uint64_t>(blocks, (uint64_t{1} << (n + 1)) - 1);
        bits.Put(static_cast<uint32_t>(n), 4);
        if (n > 0) bits.Put(static_cast<uint32_t>(run - (uint64_t{1} << n)), n);
        blocks -= run;
    }
    return bits.Finish();
}

}  // namespace

std::string MakeScanBomb(int w, int h) {
    const uint64_t blocks = static_cast<uint64_t>((w + 7) / 8) * static_cast<uint64_t>((h + 7) / 8);
    std::string out("\xFF\xD8", 2);
    std::vector<uint8_t> quantisation{0x00};
    quantisation.insert(quantisation.end(), 64, 1);
    PutMarker(out, 0xDB, quantisation);
    std::vector<uint8_t> frame{8};
    PutUint16(frame, h);
    PutUint16(frame, w);
    frame.push_back(kComponents);
    for (int c = 0; c < kComponents; ++c) frame.insert(frame.end(), {static_cast<uint8_t>(c + 1), 0x11, 0x00});
    PutMarker(out, 0xC2, frame);
    PutMarker(out, 0xC4, HuffmanTables());

    // The DC coefficients of all components, interleaved: a zero difference
    // for every block.
    PutMarker(out, 0xDA, ScanHeader({0, 1, 2}, 0, 0, 0, 0));
    BitWriter dc;
    for (uint64_t i = 0; i < blocks * kComponents; ++i) dc.Put(0, 1);
    out += dc.Finish();

    const std::string band = EmptyBandData(blocks);
    for (int c = 0; c < kComponents; ++c) {
        PutMarker(out, 0xDA, ScanHeader({c}, 1, 63, 0, kFirstBit));
        out += band;
    }
    for (int bit = kFirstBit; bit >= 1; --bit) {
        for (int c = 0; c < kComponents; ++c) {
            PutMarker(out, 0xDA, ScanHeader({c}, 1, 63, bit, bit - 1));
            out += band;
        }
    }
    out.append("\xFF\xD9", 2);
    return out;
}

}  // namespace orvtest
