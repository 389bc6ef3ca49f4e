#pragma once
// What the files tab needs of the file transfers: the counts of its start
// checks, and the start of a distribution, a collection or a return with
// the students' transfer lists. The tab's controller calls it through this
// interface so that its rules can be tested with a fake; ConsoleTransferEngine
// is the console's own, over the student list.
//
// Main thread. The sends to students happen inside the starts, after the
// student list's lock is left; a wait window goes around each slow step
// (IExchangeSteps).

#include "classroom/FileExchange.h"

#include <functional>
#include <string>
#include <vector>

struct TransferOutcome {
    // What the start did; not run when it was refused.
    TExchangeOutcome exchange;
    // A name the student PCs cannot receive stood in the way: nothing was
    // sent. path is the local path that cannot be named to the students,
    // student the one whose name cannot (the owner tag of his files).
    bool refused = false;
    std::string path;
    std::string student;
};

class ITransferEngine {
public:
    virtual ~ITransferEngine() = default;

    // Entries from index 1 that are logged on; of those, the selected ones.
    virtual int CountLoggedOn() = 0;
    virtual int CountTransferSelected() = 0;
    virtual void ClearTransfersAll() = 0;
    virtual void CancelTransfersAll() = 0;
    virtual void StopScreenStreamsAll() = 0;
    // The temporary distribution package, when there is one.
    virtual void DeletePackage() = 0;

    // The lines ("Datei: " or "Verz.: " + path) packed when needed and
    // handed to every logged-on, selected student.
    virtual TransferOutcome Distribute(const std::vector<std::string>& lines, IExchangeSteps& steps) = 0;
    // A listing of every logged-on, selected student's exchange folder; the
    // answers start the per-file transfers into the collect folder.
    virtual TransferOutcome Collect() = 0;
    // Every file of the return folder that carries a logged-on, selected
    // student's owner tag goes back to that student; one whose name the
    // students cannot receive stays, listed in the outcome's report.
    virtual TransferOutcome Return(const std::string& returnFolder, IExchangeSteps& steps) = 0;

    // show (a box about the transfer) on the main thread once the boxes of
    // the students' errors and questions, open or waiting, are answered, and
    // before any later one of theirs opens. False, with show not taken, when
    // no student server runs (there are no such boxes).
    virtual bool ShowAfterStudentBoxes(std::function<void()> show) = 0;
};
