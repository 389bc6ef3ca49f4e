#pragma once
// The plain Base64 encoder, one alphabet look-up per 6 bits: short enough to
// check by eye, so the tests and the fuzz target can hold the fast encoders
// against it character for character. Header-only, so that fuzz targets can
// use it without the test libraries.

#include "base/Base64Encoders.h"

#include <cstddef>
#include <cstdint>
#include <string>

inline std::string ReferenceBase64Encode(const unsigned char* in, size_t length) {
    std::string out;
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const uint32_t group = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8) | in[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) out += kBase64Alphabet[(group >> shift) & 63];
    }
    const size_t rest = length - i;
    if (rest == 0) return out;
    const uint32_t group = (uint32_t{in[i]} << 16) | (rest == 2 ? uint32_t{in[i + 1]} << 8 : 0u);
    out += kBase64Alphabet[group >> 18];
    out += kBase64Alphabet[(group >> 12) & 63];
    out += rest == 2 ? kBase64Alphabet[(group >> 6) & 63] : '=';
    out += '=';
    return out;
}
