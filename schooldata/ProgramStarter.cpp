#include "schooldata/ProgramStarter.h"

#include <atomic>

namespace {

std::atomic<IProgramStarter*> g_starter{nullptr};

}  // namespace

IProgramStarter* SetProgramStarter(IProgramStarter* starter) { return g_starter.exchange(starter); }

void RunProgram(const std::string& path, const std::string& parameters, bool wait) {
    if (path.empty())
        return;
    IProgramStarter* starter = g_starter.load();
    (starter ? *starter : DefaultProgramStarter()).Start(path, parameters, wait);
}
