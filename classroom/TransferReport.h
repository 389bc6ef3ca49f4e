#pragma once
// What went wrong or changed in one transfer, for the one box the teacher
// gets when it ends: per student the files that failed and why, the
// collected files that had to be stored under another name than the one the
// student listed, the files of a return that were not sent, and what a
// cancel left undone. Every student's transfer list of one transfer records
// into the same report as things happen, so that a student who leaves the
// list meanwhile (a guest whose connection ended) is still in it.
//
// Any thread; its own lock (taken under a transfer list's lock, nothing is
// taken under it).

#include "base/LockDiscipline.h"

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// A file of one student that did not arrive (or, after a cancel, was not
// delivered or collected); file is empty when the student's transfer ended
// before any file was known (a collect whose listing never came).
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

// A file of a return that was not sent, with the reason, for student (""
// when it belongs to nobody of the class). problem: the teacher expected it
// to go (it was withheld); otherwise it only stayed where it is because its
// student was not there to take it.
struct TTransferRefusal {
    std::string file;
    std::string reason;
    std::string student{};
    bool problem = true;
};

class CTransferReport {
public:
    // The text the report keeps, in bytes: one student's entries at most
    // kMaxStudentBytes (a student whose thousands of listed files all fail
    // fills only his own share, never the others'), all together at most
    // kMaxBytes. Entries beyond are only counted. A class's real transfers
    // stay far below (a few hundred entries of less than a hundred bytes),
    // and the whole list stays small enough to show in the box at once.
    static constexpr size_t kMaxStudentBytes = 128 * 1024;
    static constexpr size_t kMaxBytes = 1024 * 1024;

    void Failed(const std::string& student, const std::string& file, const std::string& reason);
    void Renamed(const std::string& student, const std::string& listed, const std::string& stored);
    // A file withheld from the return, belonging to no one student.
    void Refused(const std::string& file, const std::string& reason);
    void Refused(const TTransferRefusal& refusal);
    // What a cancel left undone for the student.
    void Cancelled(const std::string& student, const std::string& file, const std::string& reason);

    std::vector<TTransferFailure> Failures() const;
    std::vector<TTransferRename> Renames() const;
    std::vector<TTransferRefusal> Refusals() const;
    std::vector<TTransferFailure> Cancels() const;
    // Entries not kept for the bounds, over all kinds.
    size_t Dropped() const;
    bool Empty() const;
    // Failures or withheld files: something the teacher expected did not
    // happen.
    bool HasProblems() const;

private:
    // Whether an entry of this many bytes for student still fits; counts it
    // in when it does, else counts it as dropped.
    bool Fits(const std::string& student, size_t bytes, bool problem);

    mutable CCheckedMutex m_mutex;  // guards everything below
    std::vector<TTransferFailure> m_failures;
    std::vector<TTransferRename> m_renames;
    std::vector<TTransferRefusal> m_refusals;
    std::vector<TTransferFailure> m_cancels;
    std::map<std::string, size_t> m_studentBytes;
    size_t m_bytes = 0;
    size_t m_dropped = 0;
    bool m_droppedProblem = false;
};
