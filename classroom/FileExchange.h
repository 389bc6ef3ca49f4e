#pragma once
// The one entry that starts the file exchange with the students: distribute
// ("Austeilen"), collect ("Einsammeln") and return ("Zurückgeben"). The
// files tab, the tests and the benchmark all start transfers here; the
// chains then run in the server thread's handlers, and each student's
// transfer list (FileList.h) tells how far it got.
//
// Main thread. Each entry first clears every student's transfer list (a new
// transfer replaces the last one), takes the students that are logged on and
// selected, and sends their first element after leaving the student list's
// lock. The caller shows the outcome (the texts are the window's) and, while
// a step runs, a wait window if it likes.

#include "classroom/DistributionPackage.h"

#include <memory>
#include <string>
#include <vector>

class CKemUserList;
class CTransferReport;

// The slow steps, for a wait window around each.
enum class TExchangeStep {
    Packing,       // the distribution package is written
    Initialising,  // the students' transfer lists are set up
};

class IExchangeSteps {
public:
    virtual ~IExchangeSteps() = default;
    virtual void BeginStep(TExchangeStep step) = 0;
    virtual void EndStep(TExchangeStep step) = 0;
};

enum class TExchangeResult {
    Started,         // count students (distribute, collect) or items (return) are under way
    NoFiles,         // distribute: no line chosen (the package is deleted)
    PackageFailed,   // distribute: the files could not be prepared
    NoRecipient,     // no logged-on, selected student took part
    NoReturnFolder,  // return: the class has no return folder
    NoReturnFiles,   // return: the return folder holds no file
};

struct TExchangeOutcome {
    TExchangeResult result = TExchangeResult::NoRecipient;
    int count = 0;
    std::string path;  // distribute: the file sent (the package or the one compressed file)
    // PackageFailed: the chosen files and folders that could not be read.
    std::vector<std::string> unreadable;
    // What fails or changes in the transfer, for the teacher at its end;
    // already holds the files a return did not send.
    std::shared_ptr<CTransferReport> report;
};

// A file of the return folder that is not to be sent, and why.
struct TWithheldFile {
    std::string path;
    std::string reason;
};

// The distribution list's lines ("Datei: " or "Verz.: " + path) packed when
// needed (PrepareDistributionPackage) and handed to every logged-on, selected
// student.
TExchangeOutcome DistributeFiles(CKemUserList& list, const std::vector<std::string>& lines,
                                 IExchangeSteps* steps = nullptr, const TPackingRules& rules = {});
// A ListFile for the student's exchange folder to every logged-on, selected
// student; their listings start the per-file transfers, into one collect.
TExchangeOutcome CollectFiles(CKemUserList& list);
// Every file of the return folder that carries a logged-on, selected
// student's owner tag goes back to that student, but those withheld and
// every link (never followed, whatever FollowLinks says: the return sends by
// owner tag, not what the teacher chose), which fail that student's row:
// one file that cannot go does not hold up the others. The report lists
// each file that was not sent, also those of students who are not logged on
// or not selected.
TExchangeOutcome ReturnFiles(CKemUserList& list, const std::string& returnFolder, IExchangeSteps* steps = nullptr,
                             const std::vector<TWithheldFile>& withheld = {});
