#pragma once
// Reference-counted byte streams with 64-bit sizes and positions, used by the
// zip archive. The base class forwards every operation to an optional
// delegate, so streams stack: the zip entry stream compresses into, or
// inflates from, a view of the archive file.
//
// The views share their base stream's single cursor; only one stream of a
// stack may be in use at a time. Nothing here locks, logs or throws: failures
// are results (-1, false, 0).

#include "base/RefCounter.h"

#include <cstdint>
#include <string>

class CReaderWriter : public CBaseRefCounter {
public:
    explicit CReaderWriter(CReaderWriter* delegate);
    explicit CReaderWriter(std::string name);

    virtual std::string GetName();
    // Drops the delegate. The result means something only for the entry
    // stream (whether its data was finished without error).
    virtual bool Close();
    // Bytes read or written, 0 for length 0, -1 on failure or for a negative
    // length.
    virtual int Read(void* buffer, int length);
    virtual int Write(const void* buffer, int length);
    virtual bool Eof();
    virtual bool IsOpen();
    // Cuts the stream at its current position.
    virtual bool SetEnd();
    virtual int64_t GetSize();
    virtual int64_t GetPosition();
    virtual int GetError();
    virtual void Flush();
    // To offset from the start, or from the current position.
    virtual bool Seek(int64_t offset, bool fromCurrent);
    bool Seek(uint32_t low, int32_t high, bool fromCurrent) {
        return Seek(static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | low),
                    fromCurrent);
    }

    // Replaces the delegate; false for the stream itself or null (then no
    // delegate is left). The new one is taken before the old one is given
    // back, so a stream kept alive only by the old delegate survives.
    bool SetDelegate(CReaderWriter* stream);
    CReaderWriter* GetDelegate() const { return m_delegate; }

protected:
    ~CReaderWriter() override;
    void SetOwnName(std::string name) { m_name = std::move(name); }
    void DropDelegate();

private:
    std::string m_name;
    CReaderWriter* m_delegate = nullptr;
};

// A view whose positions count from where the base stood when the view was
// made. The zip archive writes one entry's data through it.
class COffsetFile : public CReaderWriter {
public:
    COffsetFile(CReaderWriter* base, std::string name);

    int Read(void* buffer, int length) override;
    int Write(const void* buffer, int length) override;
    bool IsOpen() override;
    bool SetEnd() override;
    int64_t GetSize() override;
    int64_t GetPosition() override;
    int GetError() override;
    bool Seek(int64_t offset, bool fromCurrent) override;

protected:
    ~COffsetFile() override;

private:
    CReaderWriter* m_base = nullptr;
    int64_t m_start = 0;
};

// A read window of a fixed length starting where the base stood when the
// window was made. The zip archive reads one entry's data through it. A read
// never passes the window's ends, even when someone else moved the base.
class CPartialReadFile : public CReaderWriter {
public:
    CPartialReadFile(CReaderWriter* base, int64_t length, std::string name);

    int Read(void* buffer, int length) override;
    bool IsOpen() override;
    bool SetEnd() override;
    int64_t GetSize() override;
    int64_t GetPosition() override;
    int GetError() override;
    // Targets from 0 to length - 1; the window's end itself is refused.
    bool Seek(int64_t offset, bool fromCurrent) override;

protected:
    ~CPartialReadFile() override;

private:
    CReaderWriter* m_base = nullptr;
    int64_t m_length = 0;
    int64_t m_start = 0;
};
