/*
 * Mode globals; their defaults mean the full console without a station import.
 */
#include "console/startup/ProgramMode.h"

bool glbKvMode = false;
bool glbStationMode = false;
std::string glbImportFile;
