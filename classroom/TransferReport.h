#pragma once
// What went wrong or changed in one transfer, for the one box the teacher
// gets when it ends: per student the files that failed and why, the
// collected files that had to be stored under another name than the one the
// student listed, and the files of a return that were not sent at all.
// Every student's transfer list of one transfer records into the same
// report as things happen, so that a student who leaves the list meanwhile
// (a guest whose connection ended) is still in it.
//
// Any thread; its own lock (taken under a transfer list's lock, nothing is
// taken under it).

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

// A file of one student that did not arrive; file is empty when the
// student's transfer failed before any file was known (a collect whose
// listing never came).
struct TTransferFailure {
    std::string student;
    std::string file;
    std::string reason;
};

// A collected file stored under another name than the one listed.
struct TTransferRename {
    std::string student;
    std::string listed;
    std::string stored;
};

// A file that was not sent, with the reason.
struct TTransferRefusal {
    std::string file;
    std::string reason;
};

class CTransferReport {
public:
    // Entries kept of each kind; a student with thousands of files cannot
    // make the report (and the box) grow without bound. Those beyond are
    // only counted.
    static constexpr size_t kMaxEntries = 500;

    void Failed(const std::string& student, const std::string& file, const std::string& reason);
    void Renamed(const std::string& student, const std::string& listed, const std::string& stored);
    void Refused(const std::string& file, const std::string& reason);

    std::vector<TTransferFailure> Failures() const;
    std::vector<TTransferRename> Renames() const;
    std::vector<TTransferRefusal> Refusals() const;
    // Entries recorded beyond kMaxEntries, over all kinds.
    size_t Dropped() const;
    bool Empty() const;
    // Failures or refusals: something the teacher expected did not happen.
    bool HasProblems() const;

private:
    mutable std::mutex m_mutex;  // guards everything below
    std::vector<TTransferFailure> m_failures;
    std::vector<TTransferRename> m_renames;
    std::vector<TTransferRefusal> m_refusals;
    size_t m_dropped = 0;
};
