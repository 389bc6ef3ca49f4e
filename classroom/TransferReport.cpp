/*
 * Gathers a transfer's failures, renames, refusals and cancels for the box at the end, each kind
 * in its own vector behind one mutex. Every entry is charged its texts' bytes plus a fixed
 * overhead against a per-student and an overall budget. An entry that would pass either budget is
 * not kept but counted, along with whether it was a problem. The getters return copies taken under
 * the lock.
 */
#include "classroom/TransferReport.h"

namespace {

// What an entry costs beside its texts: its place in a vector and a line of
// the box.
constexpr size_t kEntryOverhead = 64;

// For student "Bo", file "a.txt" and reason "zu groß" (8 bytes in UTF-8), this gives 2 + 5 + 8 +
// 64 = 79.
size_t Bytes(const std::string& a, const std::string& b, const std::string& c) {
    return a.size() + b.size() + c.size() + kEntryOverhead;
}

}  // namespace

// Callers already hold m_mutex. A student seen for the first time gets a zero entry that stays
// even when refused, and a refused entry charges neither budget.
bool CTransferReport::Fits(const std::string& student, size_t bytes, bool problem) {
    size_t& own = m_studentBytes[student];
    if (own + bytes > kMaxStudentBytes || m_bytes + bytes > kMaxBytes) {
        ++m_dropped;
        m_droppedProblem = m_droppedProblem || problem;
        return false;
    }
    own += bytes;
    m_bytes += bytes;
    return true;
}

void CTransferReport::Failed(const std::string& student, const std::string& file, const std::string& reason) {
    std::lock_guard lock(m_mutex);
    if (Fits(student, Bytes(student, file, reason), true)) m_failures.push_back({student, file, reason});
}

void CTransferReport::Renamed(const std::string& student, const std::string& listed, const std::string& stored) {
    std::lock_guard lock(m_mutex);
    if (Fits(student, Bytes(student, listed, stored), false)) m_renames.push_back({student, listed, stored});
}

void CTransferReport::Refused(const std::string& file, const std::string& reason) {
    Refused(TTransferRefusal{file, reason});
}

void CTransferReport::Refused(const TTransferRefusal& refusal) {
    std::lock_guard lock(m_mutex);
    if (Fits(refusal.student, Bytes(refusal.student, refusal.file, refusal.reason), refusal.problem))
        m_refusals.push_back(refusal);
}

void CTransferReport::Cancelled(const std::string& student, const std::string& file, const std::string& reason) {
    std::lock_guard lock(m_mutex);
    if (Fits(student, Bytes(student, file, reason), false)) m_cancels.push_back({student, file, reason});
}

std::vector<TTransferFailure> CTransferReport::Failures() const {
    std::lock_guard lock(m_mutex);
    return m_failures;
}

std::vector<TTransferRename> CTransferReport::Renames() const {
    std::lock_guard lock(m_mutex);
    return m_renames;
}

std::vector<TTransferRefusal> CTransferReport::Refusals() const {
    std::lock_guard lock(m_mutex);
    return m_refusals;
}

std::vector<TTransferFailure> CTransferReport::Cancels() const {
    std::lock_guard lock(m_mutex);
    return m_cancels;
}

size_t CTransferReport::Dropped() const {
    std::lock_guard lock(m_mutex);
    return m_dropped;
}

// A report whose entries were all dropped still counts as not empty, so the teacher learns that
// something was left out.
bool CTransferReport::Empty() const {
    std::lock_guard lock(m_mutex);
    return m_failures.empty() && m_renames.empty() && m_refusals.empty() && m_cancels.empty() && m_dropped == 0;
}

// Renames and cancels never count as problems, and refusals count only when flagged. Any dropped
// failure or flagged refusal also counts.
bool CTransferReport::HasProblems() const {
    std::lock_guard lock(m_mutex);
    if (!m_failures.empty() || m_droppedProblem) return true;
    for (const TTransferRefusal& refusal : m_refusals)
        if (refusal.problem) return true;
    return false;
}
