#pragma once
// Brings transfer lists into the states that real transfers give them,
// through the list's own operations (no state is set from outside): a
// distribution of one file of which the student confirmed some bytes, the
// same cancelled or failed, and a list that ended with nothing to do.

#include "tests/support/TempDir.h"

#include <cstdint>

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

private:
    TempDir m_dir;
    int m_files = 0;
};

}  // namespace orvtest
