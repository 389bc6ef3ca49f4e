#pragma once
// Recording stand-ins for the data module's process starter and exchange
// share. The starter is installed for its lifetime; the share is handed to
// the data module through a factory and reports to a shared log that the test
// keeps.

#include "schooldata/ExchangeShare.h"
#include "schooldata/ProgramStarter.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvtest {

class RecordingProgramStarter : public IProgramStarter {
public:
    struct Call {
        std::string path;
        std::string parameters;
        bool wait = false;
    };

    RecordingProgramStarter();
    ~RecordingProgramStarter() override;
    RecordingProgramStarter(const RecordingProgramStarter&) = delete;
    RecordingProgramStarter& operator=(const RecordingProgramStarter&) = delete;

    bool Start(const std::string& path, const std::string& parameters, bool wait) override;

    std::vector<Call> calls;
    // Runs inside Start, standing for the started program's run (a waiting
    // start returns only after it).
    std::function<void()> whileRunning;
    bool result = true;

private:
    IProgramStarter* previous_ = nullptr;
};

// One shared log of share operations: "create <name> <folder> <remark>",
// "connect <path>", "remove".
struct ShareLog {
    std::vector<std::string> operations;
    bool failCreate = false;
    bool failConnect = false;
    bool failRemove = false;
    // What the fake holds: "" or the share name / remote path.
    std::string held;
};

// The log that MakeRecordingShare's shares write to; reset by each test.
ShareLog& RecordingShareLog();
std::unique_ptr<IExchangeShare> MakeRecordingShare();

}  // namespace orvtest
