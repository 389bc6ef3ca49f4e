#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks), the
// encoding of every attribute value and body of the student protocol. Texts
// are NUL-terminated unless given as views; white space inside is skipped
// when decoding.

#include <memory>
#include <string>
#include <string_view>

class TBase64 {
public:
    // Decode results.
    static constexpr int kInvalid = 0;
    static constexpr int kIncomplete = 1;
    static constexpr int kComplete = 2;

    // Bytes needed for the encoded text and its NUL.
    static int EncodedSize(int length);
    // 0 done, 1 output too small.
    static int Encode(char* out, int outSize, const void* bytes, int length);
    static std::unique_ptr<char[]> EncodeAlloc(const void* bytes, int length);
    static std::string EncodeToString(const void* bytes, int length);
    static std::string EncodeString(const std::string& text);

    // Bytes the text decodes to; 0 when any character is invalid.
    static int DecodedSize(const char* text);
    // kInvalid, kIncomplete or kComplete; written, when given, receives the
    // number of bytes actually written (never more than expected).
    static int Decode(unsigned char* out, const char* text, int expected, int* written = nullptr);
    // -1 when size is too small (size set to the need); else Decode's result
    // with size set to the bytes actually written.
    static int DecodeToBuffer(void* out, int& size, const char* text);
    static int DecodeToBuffer(void* out, int& size, const std::string& text);
    // The same for a text that is not NUL-terminated (a view into a receive
    // buffer): it ends at its size, or at a NUL within it.
    static int DecodeToBuffer(void* out, int& size, std::string_view text);
    // Buffer of the decoded bytes plus a NUL, or null when the text is invalid;
    // outLength, when given, receives the bytes actually written.
    static std::unique_ptr<unsigned char[]> DecodeAlloc(int* outLength, const char* text);
    static std::unique_ptr<unsigned char[]> DecodeAlloc(int* outLength, const std::string& text);
    // Decoded bytes up to the first zero byte; "" on failure.
    static std::string DecodeString(const std::string& text);
};
