/*
 * Keeps the bytes in the public data string with a single position shared by reads and writes, so
 * a test can seed input, seek, and then inspect exactly what was written.
 */
#pragma once
// A CReaderWriter over a string, for tests of the stream stack; it can be
// told to fail writes past a byte count, like a full disk.

#include "base/ReaderWriter.h"

#include <algorithm>
#include <cstring>
#include <string>

class MemoryStream : public CReaderWriter {
public:
    explicit MemoryStream(std::string data = {}, std::string name = "memory")
        : CReaderWriter(std::move(name)), data(std::move(data)) {}

    int Read(void* buffer, int length) override {
        if (length < 0) return -1;
        // At or past the end, a read returns 0, the end of the stream.
        if (position >= data.size()) return 0;
        size_t n = std::min<size_t>(length, data.size() - position);
        std::memcpy(buffer, data.data() + position, n);
        position += n;
        return static_cast<int>(n);
    }
    int Write(const void* buffer, int length) override {
        if (length < 0) return -1;
        // A write that would go past writeLimit fails whole with -1, and nothing of it is stored.
        if (position + length > writeLimit) return -1;
        // Writing after a seek beyond the end first fills the gap with zero bytes.
        if (data.size() < position + length) data.resize(position + length);
        std::memcpy(data.data() + position, buffer, length);
        position += length;
        return length;
    }
    bool IsOpen() override { return true; }
    bool SetEnd() override {
        data.resize(position);
        return true;
    }
    int64_t GetSize() override { return static_cast<int64_t>(data.size()); }
    int64_t GetPosition() override { return static_cast<int64_t>(position); }
    int GetError() override { return 0; }
    bool Seek(int64_t offset, bool fromCurrent) override {
        int64_t target = fromCurrent ? static_cast<int64_t>(position) + offset : offset;
        // Only a negative target is refused; a position past the end is allowed.
        if (target < 0) return false;
        position = static_cast<size_t>(target);
        return true;
    }

    std::string data;
    size_t position = 0;
    // The largest size_t, so by default writes are never limited.
    size_t writeLimit = static_cast<size_t>(-1);

protected:
    // Protected, so a MemoryStream cannot be a stack object or be deleted through a MemoryStream
    // pointer.
    ~MemoryStream() override = default;
};
