#pragma once
// The console's transfer engine for the files tab, over the student list:
// the counts, the package and the starts of distribution, collection and
// return. Before anything goes out it checks that every name the students
// would be told can travel: the student program takes Windows-1252 text
// only, and a name it receives with "?" in place of a character never
// matches what the console expects back, so such a transfer is refused with
// the name that stands in the way. A return only holds back the files with
// such names (the report lists them) and sends the others.
//
// Main thread.

#include "console/files/TransferEngine.h"

#include <string>

class CKemUserList;

class ConsoleTransferEngine : public ITransferEngine {
public:
    // list null: glbKemUserList at each call.
    explicit ConsoleTransferEngine(CKemUserList* list = nullptr) : m_list(list) {}

    int CountLoggedOn() override;
    int CountTransferSelected() override;
    void ClearTransfersAll() override;
    void CancelTransfersAll() override;
    void StopScreenStreamsAll() override;
    void DeletePackage() override;
    TransferOutcome Distribute(const std::vector<std::string>& lines, IExchangeSteps& steps) override;
    TransferOutcome Collect() override;
    TransferOutcome Return(const std::string& returnFolder, IExchangeSteps& steps) override;
    // In turn with the boxes of the server that the students are connected
    // to (the session's).
    bool ShowAfterStudentBoxes(std::function<void()> show) override;

private:
    CKemUserList* List() const;

    CKemUserList* m_list;
};

// True when the text travels to a student PC unchanged (every character is
// one of Windows-1252).
bool CanSendToStudents(const std::string& text);
// The file a distribution of these lines sends: the one compressed file of a
// single "Datei: " line, else the package.
std::string DistributedFilePath(const std::vector<std::string>& lines);
