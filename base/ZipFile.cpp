/*
 * Implements the entry stream declared in the header on top of zlib's raw deflate, with CZipFile
 * sitting between the archive and a delegate stream. Open picks the mode and sets up the matching
 * zlib state and a 1024-byte staging buffer. Write or Read then move data through that buffer
 * while keeping the CRC of the uncompressed side, and Close or EndStream tear the stream down.
 * m_error carries the last zlib or I/O result from one call to the next, and Failed errors block
 * later reads and seeks. ChooseEntryMode, at the end, samples a source to decide between storing
 * and deflating it.
 */
#include "base/ZipFile.h"

#include "base/ZipFormat.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

constexpr int kWindowBits = -15;  // raw deflate: no header, no trailer
// Open and DeflatedSize both use these settings, so a sample's trial deflate matches what an entry
// stream would produce.
constexpr int kMemoryLevel = 8;

}  // namespace

CZipFile::CZipFile() : CReaderWriter(static_cast<CReaderWriter*>(nullptr)) {}

// Only ends zlib and does not finish it: the final deflate block is written by Close, so a write
// stream destroyed without Close leaves its compressed data incomplete.
CZipFile::~CZipFile() { EndStream(); }

bool CZipFile::Open(CReaderWriter* stream, char mode, int level, int strategy) {
    // Any stream still open is ended first, so one object can be reopened on a new delegate.
    EndStream();
    m_zs = z_stream{};
    if (!SetDelegate(stream)) return false;
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(mode)));
    bool ok = false;
    if (lower == 'c') {
        ok = true;
    } else if (lower == 'r') {
        // The buffers outlive EndStream, so a reopened stream reuses them.
        if (!m_input) m_input.reset(new (std::nothrow) unsigned char[kBufferSize]);
        ok = m_input && inflateInit2(&m_zs, kWindowBits) == Z_OK;
        m_zlibActive = ok;
    } else if (lower == 'w') {
        ok = deflateInit2(&m_zs, level, Z_DEFLATED, kWindowBits, kMemoryLevel, strategy) == Z_OK;
        m_zlibActive = ok;
        if (!m_output) m_output.reset(new (std::nothrow) unsigned char[kBufferSize]);
        ok = ok && m_output;
        m_zs.next_out = m_output.get();
        m_zs.avail_out = kBufferSize;
    }
    if (!ok) {
        m_mode = lower == 'r' || lower == 'w' ? lower : 0;  // lets EndStream end what was started
        EndStream();
        return false;
    }
    m_mode = lower;
    return true;
}

int CZipFile::EndStream() {
    // The error is read before it is reset below, so a failure seen while writing or reading
    // outlives the teardown; Z_STREAM_END is positive, so a finished read reports the end call's
    // result instead.
    const int remembered = m_error;
    int result = Z_OK;
    if (m_zlibActive) {
        // m_mode must still hold the mode here, which is why Open sets it before calling EndStream
        // on failure.
        result = m_mode == 'w' ? deflateEnd(&m_zs) : inflateEnd(&m_zs);
        m_zlibActive = false;
    }
    m_mode = 0;
    m_zs = z_stream{};
    m_crc = 0;
    m_error = Z_OK;
    m_atEndOfInput = false;
    CReaderWriter::Close();
    return remembered < 0 ? remembered : result;
}

bool CZipFile::Close() {
    // Z_FINISH emits the last block; a failed write there sets m_error to Z_ERRNO, which EndStream
    // returns, so Close gives false.
    if (m_mode == 'w') DeflateFlush(Z_FINISH);
    return EndStream() >= 0;
}

int CZipFile::Write(const void* buffer, int length) {
    if (m_mode == 'c') {
        int n = CReaderWriter::Write(buffer, length);
        if (n > 0) m_crc = crc32(m_crc, static_cast<const Bytef*>(buffer), static_cast<uInt>(n));
        return n;
    }
    if (m_mode != 'w' || length < 0) return -1;
    // An empty write succeeds without touching zlib and clears any earlier error.
    if (length == 0) {
        m_error = Z_OK;
        return 0;
    }
    m_zs.next_in = static_cast<Bytef*>(const_cast<void*>(buffer));
    m_zs.avail_in = static_cast<uInt>(length);
    // Each pass empties a full output buffer into the delegate before deflate runs, so deflate has
    // room on every call.
    while (m_zs.avail_in != 0) {
        if (m_zs.avail_out == 0) {
            if (CReaderWriter::Write(m_output.get(), kBufferSize) != kBufferSize) {
                m_error = Z_ERRNO;
                break;
            }
            m_zs.next_out = m_output.get();
            m_zs.avail_out = kBufferSize;
        }
        m_error = deflate(&m_zs, Z_NO_FLUSH);
        if (m_error != Z_OK) break;
    }
    if (m_error != Z_OK) return -1;
    // The CRC counts the caller's bytes only once all were accepted; after an error none are
    // counted, even if some were compressed.
    m_crc = crc32(m_crc, static_cast<const Bytef*>(buffer), static_cast<uInt>(length));
    // avail_in is 0 here, so this equals length.
    return length - static_cast<int>(m_zs.avail_in);
}

bool CZipFile::DeflateFlush(int flush) {
    if (m_mode != 'w') return false;
    m_zs.avail_in = 0;
    bool done = false;
    for (;;) {
        // Bytes deflate has put in the buffer since it was last emptied.
        const uInt pending = kBufferSize - m_zs.avail_out;
        if (pending != 0) {
            if (CReaderWriter::Write(m_output.get(), static_cast<int>(pending)) != static_cast<int>(pending)) {
                m_error = Z_ERRNO;
                return false;
            }
            m_zs.next_out = m_output.get();
            m_zs.avail_out = kBufferSize;
        }
        // done is set after the last deflate call, so one more pass runs to write out what that
        // call produced.
        if (done) break;
        m_error = deflate(&m_zs, flush);
        // Nothing left to give is no error when nothing was pending.
        if (pending == 0 && m_error == Z_BUF_ERROR) m_error = Z_OK;
        // Spare room means deflate had nothing more for this flush; a full buffer may hide more,
        // so the loop empties it and calls again. Example: finishing 3000 compressed bytes fills
        // 1024 twice, then 952 with Z_STREAM_END, and the last pass writes those 952.
        done = m_zs.avail_out != 0 || m_error == Z_STREAM_END;
        if (m_error != Z_OK && m_error != Z_STREAM_END) break;
    }
    // deflate reports Z_STREAM_END only for Z_FINISH, so a sync flush returns false even when it
    // worked; Flush ignores the result.
    return m_error == Z_STREAM_END;
}

void CZipFile::Flush() { DeflateFlush(Z_SYNC_FLUSH); }

int CZipFile::Read(void* buffer, int length) {
    if (m_mode == 'c') {
        int n = CReaderWriter::Read(buffer, length);
        if (n > 0) m_crc = crc32(m_crc, static_cast<const Bytef*>(buffer), static_cast<uInt>(n));
        return n;
    }
    if (m_mode != 'r' || length < 0) return -1;
    // Once the deflate data has ended, reads return 0 without calling zlib again.
    if (m_error == Z_STREAM_END) return 0;
    if (Failed()) return -1;
    Bytef* start = static_cast<Bytef*>(buffer);
    m_zs.next_out = start;
    m_zs.avail_out = static_cast<uInt>(length);
    while (m_zs.avail_out != 0) {
        // The delegate is read only after inflate has used all buffered input; a read of 0 or less
        // marks the end of input, and a negative one is an I/O error.
        if (m_zs.avail_in == 0 && !m_atEndOfInput) {
            int n = CReaderWriter::Read(m_input.get(), kBufferSize);
            if (n <= 0) {
                m_atEndOfInput = true;
                if (n < 0) {
                    m_error = Z_ERRNO;
                    break;
                }
            }
            m_zs.next_in = m_input.get();
            m_zs.avail_in = static_cast<uInt>(std::max(n, 0));
        }
        m_error = inflate(&m_zs, Z_NO_FLUSH);
        if (m_error == Z_STREAM_END) {
            // The CRC is taken at the stream end because inflate stops there; start moves up so
            // the update after the loop does not count these bytes twice.
            m_crc = crc32(m_crc, start, static_cast<uInt>(m_zs.next_out - start));
            start = m_zs.next_out;
        }
        // Z_BUF_ERROR also ends the loop, but it is not a Failed error, so the bytes produced so
        // far are returned.
        if (m_error != Z_OK || m_atEndOfInput) break;
    }
    m_crc = crc32(m_crc, start, static_cast<uInt>(m_zs.next_out - start));
    if (Failed()) return -1;
    return length - static_cast<int>(m_zs.avail_out);
}

bool CZipFile::Eof() { return m_mode == 'r' && (m_atEndOfInput || m_error == Z_STREAM_END); }

bool CZipFile::SetEnd() { return false; }

int64_t CZipFile::GetPosition() {
    if (Failed()) return 0;
    // Positions count uncompressed bytes: those given to deflate when writing, those produced by
    // inflate when reading.
    if (m_mode == 'w') return static_cast<int64_t>(m_zs.total_in);
    if (m_mode == 'r') return static_cast<int64_t>(m_zs.total_out);
    return 0;
}

int CZipFile::GetError() { return m_error; }

bool CZipFile::Rewind() {
    if (m_mode != 'r') return false;
    m_error = Z_OK;
    m_atEndOfInput = false;
    m_zs.avail_in = 0;
    m_crc = 0;
    // With the delegate back at 0 and the CRC at 0, the next Read inflates from the first stored
    // byte.
    inflateReset(&m_zs);
    return CReaderWriter::Seek(0, false);
}

bool CZipFile::Skip(uint64_t distance) {
    if (distance == 0) return true;
    if (!m_output) m_output.reset(new (std::nothrow) unsigned char[kBufferSize]);
    if (!m_output) return false;
    // The discard buffer is the output buffer, unused in read mode.
    while (distance != 0) {
        int chunk = static_cast<int>(std::min<uint64_t>(distance, kBufferSize));
        int n = Read(m_output.get(), chunk);
        // Fails if the data ends before distance bytes were produced; the position stays where
        // reading stopped.
        if (n <= 0) return false;
        distance -= static_cast<uint64_t>(n);
    }
    return true;
}

bool CZipFile::Seek(int64_t offset, bool fromCurrent) {
    if (m_mode == 'c') return CReaderWriter::Seek(offset, fromCurrent);
    if (Failed()) return false;
    if (m_mode == 'w') {
        // Writing can only move forward by writing zeros. Example: at position 100, Seek(150,
        // false) becomes an offset of 50 and writes 50 zero bytes, which also enter the CRC.
        if (!fromCurrent) offset -= GetPosition();
        if (offset < 0) return false;
        if (offset > 0 && !m_input) {
            m_input.reset(new (std::nothrow) unsigned char[kBufferSize]);
            if (!m_input) return false;
        }
        // The zeros come from the input buffer, unused in write mode.
        if (m_input) std::memset(m_input.get(), 0, kBufferSize);
        while (offset > 0) {
            int chunk = static_cast<int>(std::min<int64_t>(offset, kBufferSize));
            if (Write(m_input.get(), chunk) <= 0) return false;
            offset -= chunk;
        }
        return true;
    }
    if (m_mode == 'r') {
        int64_t target = fromCurrent ? offset + GetPosition() : offset;
        if (target < 0) return false;
        int64_t current = GetPosition();
        // Going back means inflating again from the start: at position 500, a seek to 200 rewinds
        // and then skips 200 bytes.
        if (target < current) {
            if (!Rewind()) return false;
            current = 0;
        }
        return Skip(static_cast<uint64_t>(target - current));
    }
    return false;
}

namespace {

// The bytes a raw deflate of data makes, with the archive's own settings.
size_t DeflatedSize(const unsigned char* data, size_t size) {
    z_stream zs{};
    if (deflateInit2(&zs, zipformat::kDeflateLevel, Z_DEFLATED, kWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK)
        return 0;
    unsigned char out[4096];
    size_t total = 0;
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = static_cast<uInt>(size);
    int result = Z_OK;
    do {
        zs.next_out = out;
        zs.avail_out = sizeof out;
        result = deflate(&zs, Z_FINISH);
        total += sizeof out - zs.avail_out;
    } while (result == Z_OK);
    deflateEnd(&zs);
    return result == Z_STREAM_END ? total : 0;
}

}  // namespace

char ChooseEntryMode(CReaderWriter& source, int64_t size, unsigned char* buffer) {
    using zipformat::kStoreSampleBytes;
    // Tiny sources are stored without sampling.
    if (size <= zipformat::kStoreThreshold) return 'c';
    // A source no longer than the sample is deflated without the trial.
    if (static_cast<uint64_t>(size) <= kStoreSampleBytes || buffer == nullptr) return 'w';
    if (!source.Seek(0, false)) return 'w';
    size_t sampled = 0;
    while (sampled < kStoreSampleBytes) {
        const int n = source.Read(buffer + sampled, static_cast<int>(kStoreSampleBytes - sampled));
        if (n <= 0) break;
        sampled += static_cast<size_t>(n);
    }
    // The seek back is checked too, since the copy that follows reads from the start.
    if (!source.Seek(0, false) || sampled < kStoreSampleBytes) return 'w';
    const size_t deflated = DeflatedSize(buffer, sampled);
    if (deflated == 0) return 'w';
    // Integer form of deflated <= 97% of sampled. Example with a full 65536-byte sample: 63569
    // deflated bytes gives 6356900 <= 6356992, so 'w'; 63570 gives 6357000, so 'c'.
    const bool savesEnough = deflated * 100 <= sampled * (100 - zipformat::kStoreMinimumSavingPercent);
    return savesEnough ? 'w' : 'c';
}
