#include "tests/support/RecordingServices.h"

namespace orvtest {

RecordingProgramStarter::RecordingProgramStarter() : previous_(SetProgramStarter(this)) {}

RecordingProgramStarter::~RecordingProgramStarter() { SetProgramStarter(previous_); }

bool RecordingProgramStarter::Start(const std::string& path, const std::string& parameters, bool wait) {
    calls.push_back({path, parameters, wait});
    if (whileRunning)
        whileRunning();
    return result;
}

namespace {

// Behaves like the share of the base library: one resource at a time.
class RecordingShare : public IExchangeShare {
public:
    bool CreateShare(const std::string& shareName, const std::string& folder, const std::string& remark) override {
        ShareLog& log = RecordingShareLog();
        log.operations.push_back("create " + shareName + " " + folder + " " + remark);
        if (log.failCreate || !log.held.empty())
            return false;
        log.held = shareName;
        return true;
    }
    bool Connect(const std::string& remoteName) override {
        ShareLog& log = RecordingShareLog();
        log.operations.push_back("connect " + remoteName);
        if (log.failConnect || !log.held.empty())
            return false;
        log.held = remoteName;
        return true;
    }
    bool Remove() override {
        ShareLog& log = RecordingShareLog();
        if (log.held.empty())
            return true;
        log.operations.push_back("remove " + log.held);
        if (log.failRemove)
            return false;
        log.held.clear();
        return true;
    }
};

}  // namespace

ShareLog& RecordingShareLog() {
    static ShareLog log;
    return log;
}

std::unique_ptr<IExchangeShare> MakeRecordingShare() { return std::make_unique<RecordingShare>(); }

}  // namespace orvtest
