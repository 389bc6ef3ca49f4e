#pragma once
// The encoders behind TBase64's encoding. Every one writes the standard
// alphabet with "=" padding, 4 * ceil(length / 3) characters, no NUL and no
// line break, byte for byte the same text; they differ only in speed. A
// distribution encodes every block it hands out, so the encoder sets how
// fast the server can build them.

#include <cstddef>

// The standard alphabet (RFC 4648), NUL-terminated.
inline constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Two characters per 12 bits from one table: works on every processor.
void Base64EncodeByPairs(char* out, const unsigned char* in, size_t length);

// True when the processor has the vector instructions (AVX2) that
// Base64EncodeByVectors needs.
bool HasBase64Vectors();
// 24 bytes per step in vector registers, the rest by pairs. Only where
// HasBase64Vectors holds; elsewhere it encodes by pairs.
void Base64EncodeByVectors(char* out, const unsigned char* in, size_t length);

// The fastest of the above on this processor.
void Base64EncodeFast(char* out, const unsigned char* in, size_t length);
