#pragma once
// The CRC-32 of zip and zlib (reflected polynomial 0xEDB88320).

#include <cstdint>

uint32_t Crc32Init();
uint32_t Crc32Update(uint32_t crc, const void* bytes, unsigned length);
uint32_t Crc32Final(uint32_t crc);
uint32_t Crc32(const void* bytes, int length);
