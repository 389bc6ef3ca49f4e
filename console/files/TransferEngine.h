#pragma once
// What the files tab needs of the file transfers: the counts of its start
// checks, and the start of a distribution, a collection or a return with
// the students' transfer lists. The tab's controller calls it through this
// interface so that its rules can be tested with a fake; ConsoleTransferEngine
// is the console's own, over the student list.
//
// Main thread. The sends to students happen inside the starts, after the
// student list's lock is left.

#include <string>
#include <vector>

enum class TransferStep {
    Packing,       // the distribution package is written
    Initialising,  // the students' transfer lists are set up
};

// A wait window around each slow step of a start.
class ITransferSteps {
public:
    virtual ~ITransferSteps() = default;
    virtual void BeginStep(TransferStep step) = 0;
    virtual void EndStep(TransferStep step) = 0;
};

enum class TransferStart {
    Started,         // count students (distribute, collect) or items (return) are under way
    NoFiles,         // distribute: no line chosen
    PackageFailed,   // distribute: the files could not be prepared
    NoRecipient,     // no logged-on, selected student took part
    NoReturnFolder,  // return: the class has no return folder
    NoReturnFiles,   // return: the return folder holds no file
    Unsendable,      // a name the student PCs cannot receive: nothing was sent
};

struct TransferOutcome {
    TransferStart result = TransferStart::NoRecipient;
    int count = 0;
    // Unsendable: the local path that cannot be named to the students, or
    // the student whose name cannot (the owner tag of his files).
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
    virtual TransferOutcome Distribute(const std::vector<std::string>& lines, ITransferSteps& steps) = 0;
    // A listing of every logged-on, selected student's exchange folder; the
    // answers start the per-file transfers into the collect folder.
    virtual TransferOutcome Collect() = 0;
    // Every file of the return folder that carries a logged-on, selected
    // student's owner tag goes back to that student.
    virtual TransferOutcome Return(const std::string& returnFolder, ITransferSteps& steps) = 0;
};
