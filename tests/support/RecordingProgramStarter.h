#pragma once
// A recording stand-in for the program starter of the school data,
// installed for its lifetime.

#include "schooldata/ProgramStarter.h"

#include <functional>
#include <string>
#include <vector>

namespace orvtest {

class RecordingProgramStarter : public ProgramStarter {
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
    ProgramStarter* previous_ = nullptr;
};

}  // namespace orvtest
