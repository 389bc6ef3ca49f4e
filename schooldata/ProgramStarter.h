#pragma once
// How the school data starts another program (the configuration editor).
// The programs use the base library's process starter; tests install a
// recording fake.

#include <string>

class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    // Starts path with the Windows-style argument line parameters; with wait
    // the call returns only when the program has ended. True when the start
    // succeeded.
    virtual bool Start(const std::string& path, const std::string& parameters, bool wait) = 0;
};

// The starter over the base library's RunProcessAndWait and RunProcess.
ProgramStarter& DefaultProgramStarter();

// Installs the starter (nullptr puts the default back) and returns the
// previous one, nullptr when that was the default. The starter must outlive
// every start made through it.
ProgramStarter* SetProgramStarter(ProgramStarter* starter);

// Starts the program through the installed starter; nothing when the path is
// empty.
void RunProgram(const std::string& path, const std::string& parameters, bool wait);
