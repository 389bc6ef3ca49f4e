#include "base/Base64Encoders.h"

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define ORV_BASE64_VECTORS 1
#endif

namespace {

// The two characters of every 12-bit value: one look-up where the plain
// encoder makes two, and an 8 KiB table that stays in the first-level cache.
using CharPair = std::array<char, 2>;

constexpr std::array<CharPair, 4096> MakePairTable() {
    std::array<CharPair, 4096> table{};
    for (unsigned value = 0; value < 4096; ++value) {
        table[value][0] = kBase64Alphabet[value >> 6];
        table[value][1] = kBase64Alphabet[value & 63];
    }
    return table;
}

constexpr std::array<CharPair, 4096> kPairs = MakePairTable();

void PutPair(char* out, unsigned value) { std::memcpy(out, kPairs[value].data(), 2); }

#if ORV_BASE64_VECTORS

// Below this many bytes the vector set-up does not pay off; it also leaves
// room for the first step's load, which starts 4 bytes before its data.
constexpr size_t kVectorMinimum = 64;

// Each 128-bit half of the register holds four groups of 3 bytes; every
// group is spread over a 32-bit word as the bytes b1 b0 b2 b1, so that its
// four 6-bit values can be cut out with two masks, a multiply-high and a
// multiply-low on 16-bit halves. The low half of the register was loaded 4
// bytes before its data, the high half right at its data.
__attribute__((target("avx2"))) inline __m256i SpreadGroups(__m256i in) {
    const __m256i order = _mm256_setr_epi8(5, 4, 6, 5, 8, 7, 9, 8, 11, 10, 12, 11, 14, 13, 15, 14,  //
                                           1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
    const __m256i words = _mm256_shuffle_epi8(in, order);
    // The first and third value, at the top of their 16-bit halves, moved
    // down by the multiply-high: 6 and 10 bits.
    const __m256i firstThird = _mm256_mulhi_epu16(_mm256_and_si256(words, _mm256_set1_epi32(0x0FC0FC00)),
                                                  _mm256_set1_epi32(0x04000040));
    // The second and fourth value, moved up into the upper byte of their
    // halves: 4 and 8 bits.
    const __m256i secondFourth = _mm256_mullo_epi16(_mm256_and_si256(words, _mm256_set1_epi32(0x003F03F0)),
                                                    _mm256_set1_epi32(0x01000010));
    return _mm256_or_si256(firstThird, secondFourth);
}

// Values 0..63 to the alphabet: five ranges, each shifted by its own
// offset, the offset chosen by an index computed from the value.
__attribute__((target("avx2"))) inline __m256i ToAlphabet(__m256i values) {
    // Range index: 0 for A-Z, 1 for a-z, 2..11 for the digits, 12 for "+",
    // 13 for "/".
    __m256i index = _mm256_subs_epu8(values, _mm256_set1_epi8(51));
    index = _mm256_sub_epi8(index, _mm256_cmpgt_epi8(values, _mm256_set1_epi8(25)));
    const __m256i offsets = _mm256_setr_epi8('A', 'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                             '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63,
                                             0, 0,  //
                                             'A', 'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                             '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63,
                                             0, 0);
    return _mm256_add_epi8(values, _mm256_shuffle_epi8(offsets, index));
}

// The bytes [from, end) in steps of 24, from must be at least 4 (the load
// starts 4 bytes early) and a multiple of 3; returns where it stopped. Every
// load stays inside the input: a step runs only while 28 bytes are left
// from its start.
__attribute__((target("avx2"))) size_t EncodeVectorSteps(char* out, const unsigned char* in, size_t from,
                                                        size_t length) {
    size_t i = from;
    char* o = out + i / 3 * 4;
    for (; i + 28 <= length; i += 24, o += 32) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i - 4));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), ToAlphabet(SpreadGroups(bytes)));
    }
    return i;
}

bool DetectVectors() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

#endif

}  // namespace

void Base64EncodeByPairs(char* out, const unsigned char* in, size_t length) {
    size_t i = 0;
    for (; i + 3 <= length; i += 3, out += 4) {
        const unsigned group = (unsigned{in[i]} << 16) | (unsigned{in[i + 1]} << 8) | in[i + 2];
        PutPair(out, group >> 12);
        PutPair(out + 2, group & 0xFFF);
    }
    const size_t rest = length - i;
    if (rest == 0) return;
    const unsigned group = (unsigned{in[i]} << 16) | (rest == 2 ? unsigned{in[i + 1]} << 8 : 0u);
    PutPair(out, group >> 12);
    out[2] = rest == 2 ? kBase64Alphabet[(group >> 6) & 63] : '=';
    out[3] = '=';
}

bool HasBase64Vectors() {
#if ORV_BASE64_VECTORS
    static const bool has = DetectVectors();
    return has;
#else
    return false;
#endif
}

void Base64EncodeByVectors(char* out, const unsigned char* in, size_t length) {
#if ORV_BASE64_VECTORS
    if (length >= kVectorMinimum && HasBase64Vectors()) {
        // The first two groups by pairs, so that the first vector load,
        // 4 bytes before its data, starts inside the input.
        constexpr size_t kLead = 6;
        Base64EncodeByPairs(out, in, kLead);
        const size_t done = EncodeVectorSteps(out, in, kLead, length);
        Base64EncodeByPairs(out + done / 3 * 4, in + done, length - done);
        return;
    }
#endif
    Base64EncodeByPairs(out, in, length);
}

void Base64EncodeFast(char* out, const unsigned char* in, size_t length) {
    if (HasBase64Vectors()) {
        Base64EncodeByVectors(out, in, length);
        return;
    }
    Base64EncodeByPairs(out, in, length);
}
