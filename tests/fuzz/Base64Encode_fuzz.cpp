// The fast Base64 encoders against the plain one, on any bytes: the same
// text, nothing read past the input or written past the encoding, and the
// text decodes back to the bytes.

#include "base/Base64.h"
#include "base/Base64Encoders.h"
#include "tests/support/ReferenceBase64Encoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr char kGuard = '#';
constexpr size_t kGuardBytes = 32;

void Check(bool condition) {
    if (!condition) std::abort();
}

void CheckEncoder(void (*encode)(char*, const unsigned char*, size_t), const uint8_t* data, size_t size,
                  const std::string& expected) {
    // An exact-size copy, so that a read past the input is caught.
    std::unique_ptr<unsigned char[]> in(new unsigned char[size == 0 ? 1 : size]);
    if (size > 0) std::memcpy(in.get(), data, size);
    std::vector<char> out(expected.size() + kGuardBytes, kGuard);
    encode(out.data(), in.get(), size);
    Check(std::memcmp(out.data(), expected.data(), expected.size()) == 0);
    for (size_t i = expected.size(); i < out.size(); ++i) Check(out[i] == kGuard);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    const std::string expected = ReferenceBase64Encode(data, size);
    CheckEncoder(Base64EncodeByPairs, data, size, expected);
    CheckEncoder(Base64EncodeByVectors, data, size, expected);
    CheckEncoder(Base64EncodeFast, data, size, expected);

    std::vector<unsigned char> decoded(size + 1);
    int length = static_cast<int>(decoded.size());
    Check(TBase64::DecodeToBuffer(decoded.data(), length, expected) == TBase64::kComplete);
    Check(static_cast<size_t>(length) == size);
    Check(size == 0 || std::memcmp(decoded.data(), data, size) == 0);
    return 0;
}
