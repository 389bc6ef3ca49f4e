// The hot path of the log: one record per call, formatted in the caller's
// stack buffer without heap allocation and queued for the writer thread.
#include "base/LogIntf.h"

#include "platform/LocalTime.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cstdio>

namespace {

// Fixed, never the locale's: a German locale would give "Dez".
constexpr char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";

bool IsTrailingSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Texts come from the network (student, computer and file names): a line
// break inside one would forge a further record, so every control
// character but the tab becomes a blank. Only the record's own end is CR LF.
void NeutraliseControls(char* bytes, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if ((c < 0x20 && c != '\t') || c == 0x7F) bytes[i] = ' ';
    }
}

}  // namespace

void CLogIntf::LogLine(bool askNet, bool askFile, bool askStdErr, int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Log(askNet, askFile, askStdErr, level, format, args);
    va_end(args);
}

void CLogIntf::Log(bool askNet, bool askFile, bool askStdErr, int level, const char* format, va_list args) {
    askNet = askNet && IsNetOpen();
    askFile = askFile && IsFileOpen();
    askStdErr = askStdErr && IsStdErrOpen();
    if (!askNet && !askFile && !askStdErr) return;
    if (!format) return;

    char record[kRecordBufferBytes];
    const size_t length = FormatRecord(record, sizeof record, level, format, args);
    if (length > 0) WriteRecord(record, length);
}

size_t CLogIntf::FormatRecord(char* record, size_t capacity, int level, const char* format, va_list args) {
    const size_t limit = capacity - 3;  // CR, LF and NUL always fit
    level &= 0x3FF;
    if ((m_mask & (1 << (level & 7))) == 0) return 0;
    if ((level & 0x3F8) == 0) level |= m_facility;

    std::tm now{};
    const ClockFunction clock = m_clock;
    (clock ? clock : plat::LocalTimeNow)(now);
    const int month = now.tm_mon >= 0 && now.tm_mon < 12 ? now.tm_mon : 0;

    size_t length = 0;
    {
        std::lock_guard lock(m_textMutex);
        const int n = std::snprintf(record, limit + 1, "<%d>%.3s%3d %02d:%02d:%02d %s ", level, kMonths + 3 * month,
                                    now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec, m_host.c_str());
        if (n < 0) return 0;
        length = std::min(static_cast<size_t>(n), limit);
        if (!m_tag.empty()) {
            if (length + m_tag.size() + 2 >= limit) return 0;
            m_tag.copy(record + length, m_tag.size());
            length += m_tag.size();
            record[length++] = ':';
            record[length++] = ' ';
        }
    }
    if (length >= limit) return 0;

    const int n = std::vsnprintf(record + length, limit - length + 1, format, args);
    if (n > 0) {
        const size_t room = limit - length;
        size_t textLength = static_cast<size_t>(n);
        // The text went on beyond the buffer; its last byte there is the NUL.
        if (textLength > room) textLength = plat::Utf8CutPoint(std::string_view(record + length, room + 1), room);
        length += textLength;
    }

    NeutraliseControls(record, length);
    while (length > 0 && IsTrailingSpace(record[length - 1])) --length;
    if (length == 0) return 0;
    record[length++] = '\r';
    record[length++] = '\n';
    record[length] = '\0';
    return length;
}

size_t CLogIntf::FormatLine(char* record, size_t capacity, int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const size_t length = FormatRecord(record, capacity, level, format, args);
    va_end(args);
    return length;
}

void CLogIntf::WriteRecord(const char* record, size_t length) {
    // Records that found the writer's queue full are said first, once there
    // is room: the gap in the log is marked where it is.
    if (const uint64_t unsaid = m_writer.DroppedUnsaid()) {
        char line[256];
        const size_t n = FormatLine(line, sizeof line, kSeverityWarning,
                                    "LogLimit: %llu lines were dropped, the log could not be written as fast",
                                    static_cast<unsigned long long>(unsaid));
        if (n > 0) m_writer.PostDroppedLine(line, n, unsaid);
    }
    m_writer.Post(record, length);
}
