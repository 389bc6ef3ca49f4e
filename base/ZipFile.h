#pragma once
// The stream through which the zip archive writes or reads one entry's data.
// Its delegate is the stream below: 'w' deflates what is written to it into
// the delegate, 'r' inflates what it reads from the delegate, 'c' copies
// either way. Raw deflate (no zlib or gzip wrapper), as the zip format wants.
// In every mode it keeps the CRC-32 of the uncompressed bytes.

#include "base/ReaderWriter.h"

#include <zlib.h>

#include <cstdint>
#include <memory>

class CZipFile : public CReaderWriter {
public:
    static constexpr int kBufferSize = 1024;
    static constexpr int kDefaultLevel = 6;

    CZipFile();

    // mode is 'w', 'r' or 'c' in either case; level matters only for 'w'.
    bool Open(CReaderWriter* stream, char mode, int level, int strategy);
    // Writes out what deflate holds; Z_FINISH ends the compressed data.
    bool DeflateFlush(int flush);
    // Ends the zlib stream and drops the delegate; the first negative error
    // seen, else the end call's result.
    int EndStream();
    // Read mode only: inflation starts again from the first stored byte.
    bool Rewind();

    uint32_t Crc() const { return m_crc; }
    char Mode() const { return m_mode; }

    // In 'w' the compressed data is finished first; true when no error was
    // seen.
    bool Close() override;
    int Read(void* buffer, int length) override;
    int Write(const void* buffer, int length) override;
    bool Eof() override;
    bool SetEnd() override;
    int64_t GetPosition() override;
    int GetError() override;
    void Flush() override;
    bool Seek(int64_t offset, bool fromCurrent) override;

protected:
    ~CZipFile() override;

private:
    bool Failed() const { return m_error == Z_ERRNO || m_error == Z_DATA_ERROR; }
    bool Skip(uint64_t distance);

    z_stream m_zs{};
    bool m_zlibActive = false;
    char m_mode = 0;
    std::unique_ptr<unsigned char[]> m_input;
    std::unique_ptr<unsigned char[]> m_output;
    uint32_t m_crc = 0;
    int m_error = Z_OK;
    bool m_atEndOfInput = false;
};

// The mode in which the archive writes an entry of size bytes from source:
// 'c' (stored) up to kStoreThreshold bytes and when deflating the first
// kStoreSampleBytes saves too little, else 'w' (deflated). buffer holds
// kCopyBufferSize bytes. Reads the sample from the start of source and leaves
// source at its start again; a sample that cannot be read leaves the choice
// to deflate, whose copy then reports the error.
char ChooseEntryMode(CReaderWriter& source, int64_t size, unsigned char* buffer);

