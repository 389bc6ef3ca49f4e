// Base64 text arrives straight from student PCs in every attribute and body.
// The decoders must stay inside the sizes they report, keep their results in
// range, and every encoding must decode back to its bytes.

#include "base/Base64.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr unsigned char kGuard = 0xEE;
constexpr size_t kGuardBytes = 16;

void Check(bool condition) {
    if (!condition) std::abort();
}

void DecodeArbitraryText(const std::string& text) {
    const int expected = TBase64::DecodedSize(text.c_str());
    Check(expected >= 0);
    Check(static_cast<size_t>(expected) <= text.size());

    // A buffer of exactly the reported size, followed by guard bytes that must
    // survive (ASan catches writes past the vector's own storage as well).
    std::vector<unsigned char> buffer(static_cast<size_t>(expected) + kGuardBytes, kGuard);
    int size = expected;
    const int result = TBase64::DecodeToBuffer(buffer.data(), size, text);
    Check(result >= TBase64::kInvalid && result <= TBase64::kComplete);
    Check(size >= 0 && size <= expected);
    for (size_t i = static_cast<size_t>(size); i < buffer.size(); ++i) Check(buffer[i] == kGuard);

    // One byte too few must be refused without a write.
    if (expected > 0) {
        std::vector<unsigned char> small(kGuardBytes, kGuard);
        int smallSize = expected - 1;
        Check(TBase64::DecodeToBuffer(small.data(), smallSize, text) == -1);
        Check(smallSize == expected);
        for (unsigned char b : small) Check(b == kGuard);
    }

    int length = -1;
    const std::unique_ptr<unsigned char[]> decoded = TBase64::DecodeAlloc(&length, text);
    if (decoded) {
        Check(length == size);
        Check(std::memcmp(decoded.get(), buffer.data(), static_cast<size_t>(size)) == 0);
        for (int i = length; i <= expected; ++i) Check(decoded[i] == 0);
    } else {
        Check(length == 0);
        Check(result == TBase64::kInvalid);
    }

    // The same text as a view into a longer buffer decodes the same way.
    const std::string longer = text + "QUJD";
    std::vector<unsigned char> viewBuffer(static_cast<size_t>(expected) + kGuardBytes, kGuard);
    int viewSize = expected;
    Check(TBase64::DecodeToBuffer(viewBuffer.data(), viewSize, std::string_view(longer.data(), text.size())) == result);
    Check(viewSize == size && std::memcmp(viewBuffer.data(), buffer.data(), static_cast<size_t>(size)) == 0);
    for (size_t i = static_cast<size_t>(viewSize); i < viewBuffer.size(); ++i) Check(viewBuffer[i] == kGuard);

    const std::string plain = TBase64::DecodeString(text);
    Check(plain.size() <= static_cast<size_t>(size));
}

void RoundTrip(const uint8_t* data, size_t size) {
    const int length = static_cast<int>(size);
    const std::string encoded = TBase64::EncodeToString(data, length);
    Check(encoded.size() == (size + 2) / 3 * 4);
    std::vector<unsigned char> out(size + kGuardBytes, kGuard);
    int outSize = length;
    Check(TBase64::DecodeToBuffer(out.data(), outSize, encoded) == TBase64::kComplete);
    Check(outSize == length);
    Check(size == 0 || std::memcmp(out.data(), data, size) == 0);
    for (size_t i = size; i < out.size(); ++i) Check(out[i] == kGuard);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    DecodeArbitraryText(std::string(reinterpret_cast<const char*>(data), size));
    RoundTrip(data, size);
    return 0;
}
