#pragma once
// A stream over one regular file. Only regular files open: a FIFO or a device
// in a file's place is refused at once instead of blocking a read for ever.

#include "base/ReaderWriter.h"
#include "platform/DosTime.h"
#include "platform/FileHandle.h"

#include <cstdint>
#include <string>

class CFile : public CReaderWriter {
public:
    // Opens at once; callers test IsOpen. With noFollow a link in the last
    // component of path is refused (archives in shared temporary folders).
    CFile(const std::string& path, bool readOnly, plat::OpenDisposition disposition, bool noFollow = false);

    // Closes any open file first. When the open fails because the folder is
    // missing and the disposition may create the file, the folder is made
    // with its parents and the open tried once more. On failure the name is
    // emptied and GetError gives errno.
    bool Open(const std::string& path, bool readOnly, plat::OpenDisposition disposition, bool noFollow = false);
    // Takes over an open descriptor under the given name.
    void Attach(int fd, const std::string& name);

    // Windows-style attributes of the open file: 0x20 (archive) for a file,
    // 0x10 for a folder, 0x01 when the owner may not write it; 0 when closed.
    uint32_t GetAttributes();
    // The last-write time of the open file; false (and 0) when closed.
    bool GetLastWriteTime(plat::FileTime& out);
    // Device and inode, to recognise the same file under another name.
    bool GetIdentity(uint64_t& device, uint64_t& inode);
    int Descriptor() const { return m_fd; }

    bool Close() override;
    int Read(void* buffer, int length) override;
    int Write(const void* buffer, int length) override;
    bool IsOpen() override;
    bool SetEnd() override;
    int64_t GetSize() override;
    int64_t GetPosition() override;
    int GetError() override;
    bool Seek(int64_t offset, bool fromCurrent) override;

protected:
    ~CFile() override;

private:
    void CloseDescriptor();

    int m_fd = -1;
    int m_lastError = 0;  // errno of the last failed open
};
