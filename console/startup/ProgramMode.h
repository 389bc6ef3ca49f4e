#pragma once
// The console's mode: the compact Kv mode (the program started as OrvKv),
// the station mode, whose room computers come from an import file, and that
// file. Decided once by the start-up (InitProgramMode) before any other
// thread runs, and only read afterwards.

#include <string>

extern bool glbKvMode;
extern bool glbStationMode;
extern std::string glbImportFile;
