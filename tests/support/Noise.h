#pragma once
// Bytes that do not compress, the same for the same seed: stand-ins for the
// photos, videos and archives that a packing stores instead of deflating.

#include <cstddef>
#include <string>

namespace orvtest {

inline std::string Noise(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    return bytes;
}

}  // namespace orvtest
