/*
 * Writes and parses zip fields byte by byte in little-endian order, whatever the host's byte
 * order, and moves the 30-byte local header between its struct and its stored form at fixed
 * offsets. Names and comments pass between the program's UTF-8 and their stored form through the
 * platform's code page 850 codec.
 */
#include "base/ZipFormat.h"

#include "platform/TextCodec.h"

namespace zipformat {

// Low byte first: 0x1234 is stored as 34 12.
void Put16(unsigned char* out, uint16_t value) {
    out[0] = static_cast<unsigned char>(value);
    out[1] = static_cast<unsigned char>(value >> 8);
}

void Put32(unsigned char* out, uint32_t value) {
    // Byte i holds bits 8i to 8i+7, so 0x12345678 becomes 78 56 34 12.
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint16_t Get16(const unsigned char* in) { return static_cast<uint16_t>(in[0] | (in[1] << 8)); }

uint32_t Get32(const unsigned char* in) {
    return static_cast<uint32_t>(in[0]) | (static_cast<uint32_t>(in[1]) << 8) | (static_cast<uint32_t>(in[2]) << 16) |
           (static_cast<uint32_t>(in[3]) << 24);
}

void WriteLocalHeader(const LocalHeader& header, unsigned char out[kLocalHeaderSize]) {
    // The last field, at offset 28, ends at byte 30, the full kLocalHeaderSize.
    Put32(out + 0, header.signature);
    Put16(out + 4, header.versionNeeded);
    Put16(out + 6, header.flags);
    Put16(out + 8, header.method);
    Put16(out + 10, header.dosTime);
    Put16(out + 12, header.dosDate);
    Put32(out + 14, header.crc);
    Put32(out + 18, header.compressedSize);
    Put32(out + 22, header.uncompressedSize);
    Put16(out + 26, header.nameLength);
    Put16(out + 28, header.extraLength);
}

LocalHeader ReadLocalHeader(const unsigned char in[kLocalHeaderSize]) {
    LocalHeader header;
    header.signature = Get32(in + 0);
    header.versionNeeded = Get16(in + 4);
    header.flags = Get16(in + 6);
    header.method = Get16(in + 8);
    header.dosTime = Get16(in + 10);
    header.dosDate = Get16(in + 12);
    header.crc = Get32(in + 14);
    header.compressedSize = Get32(in + 18);
    header.uncompressedSize = Get32(in + 22);
    header.nameLength = Get16(in + 26);
    header.extraLength = Get16(in + 28);
    return header;
}

std::string EncodeText(std::string_view text, bool& utf8) {
    bool lossless = true;
    // lossless reports whether every character had a code page 850 form; if any did not, the UTF-8
    // text is stored as given and utf8 tells the caller to flag it.
    std::string oem = plat::Utf8ToCp850(text, &lossless);
    utf8 = !lossless;
    return lossless ? oem : std::string(text);
}

std::string DecodeText(std::string_view stored, bool utf8) {
    size_t zero = stored.find('\0');
    // Bytes from the first zero on are dropped before any conversion.
    if (zero != std::string_view::npos) stored = stored.substr(0, zero);
    // A flagged name that is not UTF-8 after all is read as the code page, so
    // the program never holds invalid UTF-8.
    if (utf8 && plat::IsValidUtf8(stored)) return std::string(stored);
    return plat::Cp850ToUtf8(stored);
}

}  // namespace zipformat
