#pragma once
// The byte layout of the zip records this archive reads and writes: one disk,
// 32-bit sizes and offsets, methods 0 (stored) and 8 (raw deflate). All
// numbers are little-endian.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zipformat {

inline constexpr uint32_t kLocalSignature = 0x04034b50;
inline constexpr uint32_t kCentralSignature = 0x02014b50;
inline constexpr uint32_t kEndSignature = 0x06054b50;
inline constexpr size_t kLocalHeaderSize = 30;
inline constexpr size_t kCentralHeaderSize = 46;
inline constexpr size_t kEndRecordSize = 22;

inline constexpr uint16_t kLocalVersionNeeded = 20;
inline constexpr uint16_t kCentralVersionMadeBy = 20;  // host 0: MS-DOS/FAT
inline constexpr uint16_t kCentralVersionMadeByUnix = 0x0300 | 20;
inline constexpr uint16_t kCentralVersionNeeded = 10;
inline constexpr uint16_t kMethodStored = 0;
inline constexpr uint16_t kMethodDeflated = 8;
inline constexpr uint16_t kFlagDataDescriptor = 0x0008;
inline constexpr uint16_t kFlagUtf8Name = 0x0800;

inline constexpr uint32_t kAttributeReadOnly = 0x01;
inline constexpr uint32_t kAttributeDirectory = 0x10;
inline constexpr uint32_t kAttributeArchive = 0x20;
inline constexpr uint32_t kDosAttributeMask = 0x3F;

// Sources up to this size are stored; longer ones are deflated.
inline constexpr int64_t kStoreThreshold = 14;
inline constexpr int kDeflateLevel = 6;
inline constexpr size_t kCopyBufferSize = 65536;
// A source longer than one copy buffer is deflated only when deflating its
// first buffer's worth saves at least this share (in percent): photos,
// videos and archives would otherwise cost the whole packing time and come
// out a little larger than they went in.
inline constexpr size_t kStoreSampleBytes = kCopyBufferSize;
inline constexpr unsigned kStoreMinimumSavingPercent = 3;
inline constexpr size_t kNameBlockSize = 1024;

// The 32-bit and 16-bit fields' limits. 0xFFFFFFFF and 0xFFFF mean "see the
// ZIP64 record" to readers, so they are never written as values.
inline constexpr int64_t kMaxSize = 0xFFFFFFFELL;
inline constexpr int64_t kMaxOffset = 0xFFFFFFFELL;
inline constexpr size_t kMaxEntries = 0xFFFE;
inline constexpr size_t kMaxNameBytes = 0xFFFF;

struct LocalHeader {
    uint32_t signature = 0;
    uint16_t versionNeeded = 0;
    uint16_t flags = 0;
    uint16_t method = 0;
    uint16_t dosTime = 0;
    uint16_t dosDate = 0;
    uint32_t crc = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    uint16_t nameLength = 0;
    uint16_t extraLength = 0;
};

void Put16(unsigned char* out, uint16_t value);
void Put32(unsigned char* out, uint32_t value);
uint16_t Get16(const unsigned char* in);
uint32_t Get32(const unsigned char* in);

void WriteLocalHeader(const LocalHeader& header, unsigned char out[kLocalHeaderSize]);
LocalHeader ReadLocalHeader(const unsigned char in[kLocalHeaderSize]);

// A name or comment as stored: code page 850 when every character fits, else
// UTF-8 and utf8 set (the caller then sets the UTF-8 flag).
std::string EncodeText(std::string_view text, bool& utf8);
// Back to UTF-8. The stored bytes end at the first zero byte.
std::string DecodeText(std::string_view stored, bool utf8);

}  // namespace zipformat
