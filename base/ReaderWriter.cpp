/*
 * Provides a reference-counted stream base and two views over another stream. CReaderWriter
 * forwards each operation to an optional delegate and otherwise reports a closed, empty stream; it
 * holds one reference on its delegate, taken in SetDelegate and given back in DropDelegate.
 * COffsetFile and CPartialReadFile each hold a reference on a base stream and take the base's
 * position at construction as their zero, shifting positions and seeks by that start while reads
 * and writes go to the base's current position. CPartialReadFile also limits reads to a fixed
 * length.
 */
#include "base/ReaderWriter.h"

#include <algorithm>

CReaderWriter::CReaderWriter(CReaderWriter* delegate) { SetDelegate(delegate); }

CReaderWriter::CReaderWriter(std::string name) : m_name(std::move(name)) {}

// Overrides cannot be reached from here; each derived class cleans up its own
// resources in its own destructor.
CReaderWriter::~CReaderWriter() { DropDelegate(); }

void CReaderWriter::DropDelegate() {
    // The field is cleared before Release, so nothing Release triggers still sees the old delegate
    // here.
    if (CReaderWriter* old = m_delegate) {
        m_delegate = nullptr;
        old->Release();
    }
}

bool CReaderWriter::SetDelegate(CReaderWriter* stream) {
    // Setting the current delegate again keeps its single reference instead of taking a second.
    if (stream && stream == m_delegate) return true;
    // Delegating to itself would make every forwarding call recurse; it is refused and leaves no
    // delegate.
    if (stream == this) {
        DropDelegate();
        return false;
    }
    // The new reference is taken before the old one is released, in case the old delegate held the
    // only other reference to the new stream.
    if (stream) stream->AddRef();
    DropDelegate();
    m_delegate = stream;
    // Passing null just drops the current delegate and returns false.
    return stream != nullptr;
}

std::string CReaderWriter::GetName() { return m_delegate ? m_delegate->GetName() : m_name; }

bool CReaderWriter::Close() {
    DropDelegate();
    return false;
}

int CReaderWriter::Read(void* buffer, int length) { return m_delegate ? m_delegate->Read(buffer, length) : -1; }

int CReaderWriter::Write(const void* buffer, int length) {
    return m_delegate ? m_delegate->Write(buffer, length) : -1;
}

bool CReaderWriter::Eof() {
    if (m_delegate) return m_delegate->Eof();
    // Without a delegate the end follows from the overridable IsOpen, GetPosition and GetSize, so
    // the views inherit it: a window of 50 at position 50 is at its end.
    if (!IsOpen()) return true;
    return GetPosition() == GetSize();
}

bool CReaderWriter::IsOpen() { return m_delegate ? m_delegate->IsOpen() : false; }
bool CReaderWriter::SetEnd() { return m_delegate ? m_delegate->SetEnd() : false; }
int64_t CReaderWriter::GetSize() { return m_delegate ? m_delegate->GetSize() : 0; }
int64_t CReaderWriter::GetPosition() { return m_delegate ? m_delegate->GetPosition() : 0; }
int CReaderWriter::GetError() { return m_delegate ? m_delegate->GetError() : -1; }

void CReaderWriter::Flush() {
    if (m_delegate) m_delegate->Flush();
}

bool CReaderWriter::Seek(int64_t offset, bool fromCurrent) {
    return m_delegate ? m_delegate->Seek(offset, fromCurrent) : false;
}

// ---------------------------------------------------------------------------

COffsetFile::COffsetFile(CReaderWriter* base, std::string name) : CReaderWriter(std::move(name)), m_base(base) {
    if (!m_base) return;
    m_base->AddRef();
    // The base's position now is the view's offset 0.
    m_start = m_base->GetPosition();
}

COffsetFile::~COffsetFile() {
    if (m_base) m_base->Release();
}

int COffsetFile::Read(void* buffer, int length) { return m_base ? m_base->Read(buffer, length) : -1; }
int COffsetFile::Write(const void* buffer, int length) { return m_base ? m_base->Write(buffer, length) : -1; }
bool COffsetFile::IsOpen() { return m_base != nullptr; }
bool COffsetFile::SetEnd() { return false; }

// Clamped at 0: the base may have been cut below the view's start.
int64_t COffsetFile::GetSize() { return m_base ? std::max<int64_t>(0, m_base->GetSize() - m_start) : 0; }
// Started at base position 100, a base position of 130 reads as 30; a base moved below 100 reads
// negative.
int64_t COffsetFile::GetPosition() { return m_base ? m_base->GetPosition() - m_start : 0; }
int COffsetFile::GetError() { return m_base ? 0 : 1; }

bool COffsetFile::Seek(int64_t offset, bool fromCurrent) {
    if (!m_base) return false;
    // Relative seeks add to the view position, and targets before the view's start are refused;
    // Seek(10) with start 100 moves the base to 110.
    int64_t target = fromCurrent ? offset + GetPosition() : offset;
    if (target < 0) return false;
    return m_base->Seek(target + m_start, false);
}

// ---------------------------------------------------------------------------

CPartialReadFile::CPartialReadFile(CReaderWriter* base, int64_t length, std::string name)
    : CReaderWriter(std::move(name)), m_base(base) {
    if (!m_base) return;
    m_base->AddRef();
    // A negative length becomes an empty window.
    m_length = std::max<int64_t>(0, length);
    m_start = m_base->GetPosition();
}

CPartialReadFile::~CPartialReadFile() {
    if (m_base) m_base->Release();
}

int CPartialReadFile::Read(void* buffer, int length) {
    if (!IsOpen() || length < 0) return -1;
    int64_t position = GetPosition();
    if (position < 0) return -1;  // the base was moved before the window
    // Reads are cut at the window's end: length 50, position 40 and a request of 20 read 10 bytes;
    // at or past the end nothing is read and 0 is returned.
    int64_t left = std::max<int64_t>(0, m_length - position);
    int wanted = static_cast<int>(std::min<int64_t>(length, left));
    if (wanted == 0) return 0;
    return m_base->Read(buffer, wanted);
}

// Unlike COffsetFile, open also requires the base itself to be open.
bool CPartialReadFile::IsOpen() { return m_base != nullptr && m_base->IsOpen(); }
bool CPartialReadFile::SetEnd() { return false; }
int64_t CPartialReadFile::GetSize() { return m_length; }
int64_t CPartialReadFile::GetPosition() { return m_base ? m_base->GetPosition() - m_start : 0; }
int CPartialReadFile::GetError() { return m_base ? 0 : 1; }

bool CPartialReadFile::Seek(int64_t offset, bool fromCurrent) {
    if (!IsOpen()) return false;
    int64_t target = fromCurrent ? offset + GetPosition() : offset;
    // The target is checked before the base is moved, so a refused seek leaves the base where it
    // was.
    if (target < 0 || target >= m_length) return false;
    return m_base->Seek(target + m_start, false);
}
