#include "classroom/TransferReport.h"

namespace {

template <typename Entry>
void Keep(std::vector<Entry>& entries, Entry&& entry, size_t& dropped) {
    if (entries.size() >= CTransferReport::kMaxEntries) {
        ++dropped;
        return;
    }
    entries.push_back(std::move(entry));
}

}  // namespace

void CTransferReport::Failed(const std::string& student, const std::string& file, const std::string& reason) {
    std::lock_guard lock(m_mutex);
    Keep(m_failures, TTransferFailure{student, file, reason}, m_dropped);
}

void CTransferReport::Renamed(const std::string& student, const std::string& listed, const std::string& stored) {
    std::lock_guard lock(m_mutex);
    Keep(m_renames, TTransferRename{student, listed, stored}, m_dropped);
}

void CTransferReport::Refused(const std::string& file, const std::string& reason) {
    std::lock_guard lock(m_mutex);
    Keep(m_refusals, TTransferRefusal{file, reason}, m_dropped);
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

size_t CTransferReport::Dropped() const {
    std::lock_guard lock(m_mutex);
    return m_dropped;
}

bool CTransferReport::Empty() const {
    std::lock_guard lock(m_mutex);
    return m_failures.empty() && m_renames.empty() && m_refusals.empty() && m_dropped == 0;
}

bool CTransferReport::HasProblems() const {
    std::lock_guard lock(m_mutex);
    return !m_failures.empty() || !m_refusals.empty();
}
