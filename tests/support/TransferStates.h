#pragma once
// Brings transfer lists into the states that real transfers give them,
// through the list's own operations (no state is set from outside): a
// distribution of one file of which the student confirmed some bytes, the
// same cancelled or failed, a list that ended with nothing to do, and a
// student's error that the teacher is told of.

#include "classroom/TeacherQuestions.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <string>

class TFileList;

namespace orvtest {

class TransferStates {
public:
    // A distribution of one file of total bytes whose student confirmed
    // done of them (done == total ends the list).
    void Distribution(TFileList& list, int64_t total, int64_t done);
    // The same, then cancelled by the teacher.
    void Cancelled(TFileList& list, int64_t total, int64_t done);
    // The same, then the student's connection ended.
    void ConnectionLost(TFileList& list, int64_t total, int64_t done);
    // Started with nothing to do, so finished at once.
    static void FinishedEmpty(TFileList& list);
    // The text of the box that tells the teacher of a student's error: the
    // student of the given first name and surname answers the distribution
    // of one file with errmsg.
    std::string StudentErrorBox(const std::string& vorname, const std::string& name, const std::string& errmsg);
    // The same box's text and details, as the teacher gets them.
    TStudentErrorText StudentError(const std::string& vorname, const std::string& name, const std::string& errmsg);

private:
    TempDir m_dir;
    int m_files = 0;
};

}  // namespace orvtest
