#include "base/Base64.h"

#include "base/Base64Encoders.h"

#include <array>
#include <cassert>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <new>

namespace {

// Decoding classes, stored above the 64 character values so that one
// comparison (value > 63) separates data from everything else.
constexpr unsigned char kPad = 0x60;
constexpr unsigned char kSkip = 0x61;
constexpr unsigned char kBad = 0x62;
constexpr unsigned char kEnd = 0x63;

constexpr std::array<unsigned char, 256> MakeClassTable() {
    std::array<unsigned char, 256> table{};
    for (auto& entry : table) entry = kBad;
    for (unsigned char value = 0; value < 64; ++value) table[static_cast<unsigned char>(kBase64Alphabet[value])] = value;
    table['='] = kPad;
    table['\t'] = kSkip;
    table['\n'] = kSkip;
    table['\r'] = kSkip;
    table[' '] = kSkip;
    table[0] = kEnd;
    return table;
}

constexpr std::array<unsigned char, 256> kClass = MakeClassTable();

// What one walk over a text learns: data and pad characters counted, the pad
// characters that end the text directly, and whether any byte was invalid.
struct Scan {
    int64_t counted = 0;
    int64_t trailingPads = 0;
    bool invalid = false;
};

// end, when given, bounds a text that is not NUL-terminated (a view); a
// NUL inside it still ends it.
template <bool kBounded>
Scan ScanRange(const unsigned char* p, const unsigned char* end) {
    Scan scan;
    for (;; ++p) {
        if (kBounded && p == end) return scan;
        const unsigned char c = kClass[*p];
        if (c < 64) {
            ++scan.counted;
            scan.trailingPads = 0;
        } else if (c == kPad) {
            ++scan.counted;
            ++scan.trailingPads;
        } else if (c == kSkip) {
            scan.trailingPads = 0;
        } else if (c == kEnd) {
            return scan;
        } else {
            scan.invalid = true;
            return scan;
        }
    }
}

Scan ScanText(const char* text) {
    if (text == nullptr) return {};
    return ScanRange<false>(reinterpret_cast<const unsigned char*>(text), nullptr);
}

// The expected count; 0 for invalid text and for counts an int cannot hold.
int ExpectedSize(const Scan& scan) {
    if (scan.invalid || scan.counted == 0) return 0;
    const int64_t size = 3 * (scan.counted - scan.trailingPads) / 4;
    return size > INT_MAX ? 0 : static_cast<int>(size);
}

// Writes the 4 * ceil(length / 3) characters of the encoding, no NUL.
void EncodeInto(char* out, const unsigned char* in, size_t length) { Base64EncodeFast(out, in, length); }

size_t EncodedChars(size_t length) { return (length + 2) / 3 * 4; }

// The group state machine. off counts the bytes written; every write is
// preceded by a check that off has not reached expected, so the output is
// never written beyond expected bytes whatever the text holds.
// end bounds the text as in ScanRange.
template <bool kBounded>
int DecodeGroups(unsigned char* out, const unsigned char* p, const unsigned char* end, int expected, int& off) {
    const auto next = [&p, end]() {
        unsigned char c;
        do {
            if (kBounded && p == end) return kEnd;
            c = kClass[*p++];
        } while (c == kSkip);
        return c;
    };
    for (;;) {
        // Most of a protocol block is whole groups without white space; decode
        // them without the per-character checks of the general step below.
        // Three bytes of room keep every expected-count check of that step true.
        while (expected - off >= 3 && (!kBounded || end - p >= 4)) {
            const unsigned a = kClass[p[0]];
            if (a > 63) break;
            const unsigned b = kClass[p[1]];
            if (b > 63) break;
            const unsigned c = kClass[p[2]];
            if (c > 63) break;
            const unsigned d = kClass[p[3]];
            if (d > 63) break;
            out[off] = static_cast<unsigned char>((a << 2) | (b >> 4));
            out[off + 1] = static_cast<unsigned char>((b << 4) | (c >> 2));
            out[off + 2] = static_cast<unsigned char>((c << 6) | d);
            off += 3;
            p += 4;
        }

        const unsigned char a = next();
        if (a == kBad) return TBase64::kInvalid;
        if (a == kEnd || a == kPad) return off == expected ? TBase64::kComplete : TBase64::kIncomplete;

        const unsigned char b = next();
        if (b == kBad) return TBase64::kInvalid;
        if (b == kEnd || b == kPad) return TBase64::kIncomplete;
        if (off == expected) return TBase64::kInvalid;  // more data than expected
        assert(off < expected);
        out[off++] = static_cast<unsigned char>((a << 2) | (b >> 4));

        const unsigned char c = next();
        if (c == kBad) return TBase64::kInvalid;
        if (c == kEnd) return TBase64::kIncomplete;
        if (off == expected) return c == kPad ? TBase64::kComplete : TBase64::kInvalid;
        if (c == kPad) return TBase64::kIncomplete;
        assert(off < expected);
        out[off++] = static_cast<unsigned char>((b << 4) | (c >> 2));

        const unsigned char d = next();
        if (d == kBad) return TBase64::kInvalid;
        if (d == kEnd) return TBase64::kIncomplete;
        if (off == expected) return d == kPad ? TBase64::kComplete : TBase64::kInvalid;
        if (d == kPad) return TBase64::kIncomplete;
        assert(off < expected);
        out[off++] = static_cast<unsigned char>((c << 6) | d);
    }
}

}  // namespace

int TBase64::EncodedSize(int length) {
    if (length < 0) return 0;
    // Truncating division makes an empty input need 5 bytes, as callers expect.
    const int64_t size = (int64_t{length} - 1) / 3 * 4 + 5;
    return size > INT_MAX ? 0 : static_cast<int>(size);
}

int TBase64::Encode(char* out, int outSize, const void* bytes, int length) {
    if (out == nullptr || outSize <= 0) return 1;
    out[0] = '\0';
    if (length == 0) return 0;
    const int needed = EncodedSize(length);
    if (needed == 0 || bytes == nullptr || outSize < needed) return 1;
    EncodeInto(out, static_cast<const unsigned char*>(bytes), static_cast<size_t>(length));
    out[needed - 1] = '\0';
    return 0;
}

std::unique_ptr<char[]> TBase64::EncodeAlloc(const void* bytes, int length) {
    const int size = EncodedSize(length);
    if (size == 0) return nullptr;
    std::unique_ptr<char[]> text(new (std::nothrow) char[static_cast<size_t>(size)]);
    if (!text || Encode(text.get(), size, bytes, length) != 0) return nullptr;
    return text;
}

std::string TBase64::EncodeToString(const void* bytes, int length) {
    if (length <= 0 || bytes == nullptr || EncodedSize(length) == 0) return {};
    try {
        std::string text(EncodedChars(static_cast<size_t>(length)), '\0');
        EncodeInto(text.data(), static_cast<const unsigned char*>(bytes), static_cast<size_t>(length));
        return text;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

std::string TBase64::EncodeString(const std::string& text) {
    if (text.size() > static_cast<size_t>(INT_MAX)) return {};
    return EncodeToString(text.data(), static_cast<int>(text.size()));
}

int TBase64::DecodedSize(const char* text) { return ExpectedSize(ScanText(text)); }

int TBase64::Decode(unsigned char* out, const char* text, int expected, int* written) {
    int off = 0;
    int result = kInvalid;
    if (expected >= 0 && (out != nullptr || expected == 0)) {
        const char* start = text != nullptr ? text : "";
        result = DecodeGroups<false>(out, reinterpret_cast<const unsigned char*>(start), nullptr, expected, off);
    }
    if (written != nullptr) *written = off;
    return result;
}

int TBase64::DecodeToBuffer(void* out, int& size, const char* text) {
    return DecodeToBuffer(out, size, text != nullptr ? std::string_view(text) : std::string_view());
}

int TBase64::DecodeToBuffer(void* out, int& size, const std::string& text) {
    return DecodeToBuffer(out, size, text.c_str());
}

int TBase64::DecodeToBuffer(void* out, int& size, std::string_view text) {
    const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = begin + text.size();
    const Scan scan = ScanRange<true>(begin, end);
    if (scan.invalid) {
        size = 0;
        return kInvalid;
    }
    const int expected = ExpectedSize(scan);
    if (size < expected) {
        size = expected;
        return -1;
    }
    int written = 0;
    const int result = expected >= 0 && (out != nullptr || expected == 0)
                           ? DecodeGroups<true>(static_cast<unsigned char*>(out), begin, end, expected, written)
                           : kInvalid;
    size = written;
    return result;
}

std::unique_ptr<unsigned char[]> TBase64::DecodeAlloc(int* outLength, const char* text) {
    if (outLength != nullptr) *outLength = 0;
    const Scan scan = ScanText(text);
    if (scan.invalid) return nullptr;
    const int expected = ExpectedSize(scan);
    // Zero-filled, so that bytes a short text leaves unwritten hold no old data
    // and the buffer always ends in a NUL.
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[static_cast<size_t>(expected) + 1]());
    if (!buffer) return nullptr;
    int written = 0;
    if (Decode(buffer.get(), text, expected, &written) == kInvalid && expected != 0) return nullptr;
    if (outLength != nullptr) *outLength = written;
    return buffer;
}

std::unique_ptr<unsigned char[]> TBase64::DecodeAlloc(int* outLength, const std::string& text) {
    return DecodeAlloc(outLength, text.c_str());
}

std::string TBase64::DecodeString(const std::string& text) {
    const std::unique_ptr<unsigned char[]> buffer = DecodeAlloc(nullptr, text);
    if (!buffer) return {};
    return std::string(reinterpret_cast<const char*>(buffer.get()));
}
