#include "base/Crc32.h"

#include <zlib.h>

// zlib's crc32() takes and returns the finished value (already complemented),
// while our running value is the raw register, so both ends are complemented.
// zlib is used for its speed; the result is the same reflected 0xEDB88320 CRC.

uint32_t Crc32Init() { return 0xFFFFFFFFu; }

uint32_t Crc32Update(uint32_t crc, const void* bytes, unsigned length) {
    // zlib answers a null buffer with its initial value, which would reset a
    // running checksum; nothing to add leaves it as it is.
    if (bytes == nullptr || length == 0) return crc;
    return ~static_cast<uint32_t>(::crc32(~crc & 0xFFFFFFFFu, static_cast<const Bytef*>(bytes), length));
}

uint32_t Crc32Final(uint32_t crc) { return ~crc; }

uint32_t Crc32(const void* bytes, int length) {
    const unsigned count = length > 0 ? static_cast<unsigned>(length) : 0u;
    return Crc32Final(Crc32Update(Crc32Init(), bytes, count));
}
