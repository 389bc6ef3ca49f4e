/*
 * Keeps the installed starter in an atomic pointer and sends each program start to it, or to the
 * default starter when none is installed.
 */
#include "schooldata/ProgramStarter.h"

#include <atomic>

namespace {

std::atomic<ProgramStarter*> g_starter{nullptr};

}  // namespace

ProgramStarter* SetProgramStarter(ProgramStarter* starter) { return g_starter.exchange(starter); }

void RunProgram(const std::string& path, const std::string& parameters, bool wait) {
    if (path.empty())
        return;
    ProgramStarter* starter = g_starter.load();
    (starter ? *starter : DefaultProgramStarter()).Start(path, parameters, wait);
}
