// Reading side of the zip archive: the directory of an existing archive,
// look-ups and the search by pattern. Every number read is outside data: a
// damaged archive ends in a refused open, never in a long loop or a large
// allocation.
#include "base/ZipArchiv.h"

#include "base/StringFunctions.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <unordered_set>

using namespace zipformat;

namespace {

void SetNames(SZipFileEntry& entry, const std::string& name) {
    entry.name = name;
    std::replace(entry.name.begin(), entry.name.end(), '\\', '/');
    entry.simpleName = entry.name;
    size_t slash = entry.name.rfind('/');
    entry.path = slash == std::string::npos ? std::string() : entry.name.substr(0, slash + 1);
}

bool ReadExactly(CReaderWriter& stream, std::string& out, size_t count) {
    out.resize(count);
    if (count == 0) return true;
    return stream.Read(out.data(), static_cast<int>(count)) == static_cast<int>(count);
}

}  // namespace

const SZipFileEntry* CZipArchiv::GetEntry(size_t index) const {
    return index < m_entries.size() ? &m_entries[index] : nullptr;
}

void CZipArchiv::SortEntries() {
    if (m_sorted || m_entries.size() < 2) return;
    // std::string compares bytes as unsigned values, shorter name first.
    std::sort(m_entries.begin(), m_entries.end(),
              [](const SZipFileEntry& a, const SZipFileEntry& b) { return a.simpleName < b.simpleName; });
    m_sorted = true;
}

int CZipArchiv::FindEntry(const std::string& name) {
    std::string key = name;
    std::replace(key.begin(), key.end(), '\\', '/');
    SortEntries();
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                               [](const SZipFileEntry& entry, const std::string& k) { return entry.simpleName < k; });
    if (it == m_entries.end() || it->simpleName != key) return -1;
    return static_cast<int>(it - m_entries.begin());
}

bool CZipArchiv::ReadLocalHeader(SZipFileEntry& entry) {
    entry.header = LocalHeader{};
    entry.dataPosition = 0;
    entry.headerPosition = m_stream->GetPosition();
    unsigned char bytes[kLocalHeaderSize];
    const LocalHeader header = m_stream->Read(bytes, kLocalHeaderSize) == static_cast<int>(kLocalHeaderSize)
                                   ? zipformat::ReadLocalHeader(bytes)
                                   : LocalHeader{};
    // Sizes in a trailing data descriptor are not read: such an entry ends the
    // chain like a missing header, and the archive does not open.
    if (header.signature != kLocalSignature || (header.flags & kFlagDataDescriptor)) {
        m_stream->Seek(entry.headerPosition, false);
        return false;
    }
    std::string stored;
    if (!ReadExactly(*m_stream, stored, header.nameLength)) {
        m_stream->Seek(entry.headerPosition, false);
        return false;
    }
    // A name that is empty (or starts with a zero byte) names nothing; such a
    // header ends the chain like a damaged one.
    const std::string name = DecodeText(stored, (header.flags & kFlagUtf8Name) != 0);
    if (name.empty()) {
        m_stream->Seek(entry.headerPosition, false);
        return false;
    }
    entry.header = header;
    SetNames(entry, name);
    if (!m_stream->Seek(header.extraLength, true)) return false;
    entry.dataPosition = m_stream->GetPosition();
    entry.fileTime = plat::DosDateTimeToFileTime(header.dosDate, header.dosTime);
    return m_stream->Seek(header.compressedSize, true);
}

int64_t CZipArchiv::FindDataEnd(std::vector<int64_t>* headers) {
    if (!m_stream->Seek(0, false)) return -1;
    SZipFileEntry scratch;
    while (ReadLocalHeader(scratch)) {
        if (headers) headers->push_back(scratch.headerPosition);
    }
    const int64_t end = scratch.headerPosition;
    return m_stream->Seek(end, false) ? end : -1;
}

bool CZipArchiv::ReadCentralEntry(SZipFileEntry& entry, const std::vector<int64_t>& chain) {
    const int64_t start = m_stream->GetPosition();
    unsigned char bytes[kCentralHeaderSize];
    if (m_stream->Read(bytes, kCentralHeaderSize) != static_cast<int>(kCentralHeaderSize) ||
        Get32(bytes) != kCentralSignature) {
        m_stream->Seek(start, false);
        return false;
    }
    const uint16_t flags = Get16(bytes + 8);
    const uint16_t nameLength = Get16(bytes + 28);
    const uint16_t extraLength = Get16(bytes + 30);
    const uint16_t commentLength = Get16(bytes + 32);
    if (!m_stream->Seek(start + static_cast<int64_t>(kCentralHeaderSize) + nameLength + extraLength, false)) {
        return false;
    }
    std::string comment;
    if (!ReadExactly(*m_stream, comment, commentLength)) return false;
    const int64_t after = m_stream->GetPosition();
    const int64_t localOffset = Get32(bytes + 42);
    // Only a header on the chain of entries is an entry of this archive. One
    // that lies inside another entry's data would let entries share their
    // bytes, so that a small archive extracts to many times its size.
    if (!std::binary_search(chain.begin(), chain.end(), localOffset) || !m_stream->Seek(localOffset, false))
        return false;
    const bool ok = ReadLocalHeader(entry);
    // Only the DOS bits: archives made on Unix keep a file mode above them.
    entry.attributes = Get32(bytes + 38) & kDosAttributeMask;
    entry.fileTime = plat::DosDateTimeToFileTime(Get16(bytes + 14), Get16(bytes + 12));
    entry.comment = DecodeText(comment, (flags & kFlagUtf8Name) != 0);
    return m_stream->Seek(after, false) && ok;
}

bool CZipArchiv::ReadDirectory() {
    m_entries.clear();
    m_sorted = false;
    std::vector<int64_t> chain;
    m_dataEnd = FindDataEnd(&chain);
    bool ok = m_dataEnd >= 0;
    // Each local header may be named by one central entry only, so the names
    // held in memory never add up to more than the file's size.
    std::unordered_set<int64_t> headers;
    SZipFileEntry entry;
    while (ok && ReadCentralEntry(entry, chain)) {
        if (!headers.insert(entry.headerPosition).second || m_entries.size() > kMaxEntries) {
            ok = false;
            break;
        }
        m_entries.push_back(std::move(entry));
        entry = SZipFileEntry{};
    }
    unsigned char end[kEndRecordSize];
    ok = ok && m_stream->Read(end, kEndRecordSize) == static_cast<int>(kEndRecordSize) &&
         Get32(end) == kEndSignature && Get16(end + 10) == static_cast<uint16_t>(m_entries.size());
    std::string comment;
    ok = ok && ReadExactly(*m_stream, comment, Get16(end + 20));
    ok = ok && m_stream->GetPosition() == m_stream->GetSize();
    if (ok) {
        m_comment = DecodeText(comment, false);
        SortEntries();
        for (size_t i = 1; i < m_entries.size() && ok; ++i) {
            ok = m_entries[i - 1].simpleName != m_entries[i].simpleName;
        }
    }
    if (!ok) {
        m_entries.clear();
        m_comment.clear();
        m_dataEnd = 0;
    }
    return ok;
}

std::string CZipArchiv::FindNext(const std::string& pattern, int& index) {
    for (size_t i = static_cast<size_t>(std::max(index, 0)); i < m_entries.size(); ++i) {
        if (ZipWildcardMatch(m_entries[i].name, pattern, true)) {
            index = static_cast<int>(i) + 1;
            return m_entries[i].simpleName;
        }
    }
    return std::string();
}

namespace {

std::u32string Folded(const std::string& text, bool ignoreCase) {
    std::string prepared = ignoreCase ? StrToUpper(text) : text;
    std::replace(prepared.begin(), prepared.end(), '\\', '/');
    std::u32string out;
    for (size_t pos = 0; pos < prepared.size();) out.push_back(plat::NextCodePoint(prepared, pos));
    return out;
}

}  // namespace

bool ZipWildcardMatch(const std::string& name, const std::string& pattern, bool ignoreCase) {
    if (name.empty()) return false;
    if (pattern.empty() || pattern == "*") return true;
    const std::u32string n = Folded(name, ignoreCase);
    const std::u32string p = Folded(pattern, ignoreCase);
    // Greedy with one backtrack point at the last "*": linear for one star and
    // never exponential, and "a.txt.txt" matches "*.txt".
    size_t i = 0, j = 0, starPattern = std::u32string::npos, starName = 0;
    while (i < n.size()) {
        if (j < p.size() && (p[j] == U'?' || (p[j] != U'*' && p[j] == n[i]))) {
            ++i;
            ++j;
        } else if (j < p.size() && p[j] == U'*') {
            starPattern = j++;
            starName = i;
        } else if (starPattern != std::u32string::npos) {
            j = starPattern + 1;
            i = ++starName;
        } else {
            return false;
        }
    }
    while (j < p.size() && p[j] == U'*') ++j;
    return j == p.size();
}
