// The default program starter: the base library's one-shot starts.
#include "schooldata/ProgramStarter.h"

#include "base/Process.h"

namespace {

class ProcessStarter : public ProgramStarter {
public:
    bool Start(const std::string& path, const std::string& parameters, bool wait) override {
        return wait ? RunProcessAndWait(path, parameters) : RunProcess(path, parameters);
    }
};

}  // namespace

ProgramStarter& DefaultProgramStarter() {
    static ProcessStarter starter;
    return starter;
}
