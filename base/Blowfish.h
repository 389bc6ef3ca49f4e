#pragma once
// The Blowfish block cipher in electronic-codebook mode, in place. Each
// 8-byte block is two 32-bit halves stored least significant byte first, so a
// published test vector matches only with each half's bytes reversed. No
// padding: callers hand over whole blocks. This is obfuscation for the CSV
// reader's encrypted lines, not protection.

#include <cstdint>
#include <string>

class CBlowfish {
public:
    static constexpr unsigned kBlockSize = 8;

    CBlowfish();
    ~CBlowfish();
    CBlowfish(const CBlowfish&) = delete;
    CBlowfish& operator=(const CBlowfish&) = delete;

    // Back to the initial tables, as if no key had been set.
    void Reset();
    // An empty key leaves the unkeyed initial tables in place; bytes after the
    // 72nd never reach the schedule.
    void SetKey(const std::string& key);

    // False, with the buffer unchanged, when length is not a multiple of 8.
    bool Encrypt(void* buffer, unsigned length) const;
    bool Decrypt(void* buffer, unsigned length) const;

private:
    static constexpr int kRounds = 16;

    uint32_t F(uint32_t x) const;
    void EncryptBlock(uint32_t& left, uint32_t& right) const;
    void DecryptBlock(uint32_t& left, uint32_t& right) const;

    uint32_t m_p[kRounds + 2];
    uint32_t m_s[4][256];
};
