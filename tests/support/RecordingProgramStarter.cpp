#include "tests/support/RecordingProgramStarter.h"

namespace orvtest {

RecordingProgramStarter::RecordingProgramStarter() : previous_(SetProgramStarter(this)) {}

RecordingProgramStarter::~RecordingProgramStarter() { SetProgramStarter(previous_); }

bool RecordingProgramStarter::Start(const std::string& path, const std::string& parameters, bool wait) {
    calls.push_back({path, parameters, wait});
    if (whileRunning)
        whileRunning();
    return result;
}

}  // namespace orvtest
