#pragma once
// Keeps the console's mode (Kv mode, station mode and its import file, and
// the school data's imported-room switch that follows the station mode) for
// a test and puts it back afterwards, so that a test may set any mode.

#include "console/startup/ProgramMode.h"
#include "schooldata/RoomComputers.h"

#include <string>

namespace orvtest {

class ProgramModeScope {
public:
    ProgramModeScope() = default;
    ~ProgramModeScope() {
        glbKvMode = m_kvMode;
        glbStationMode = m_stationMode;
        glbImportFile = m_importFile;
        SetRoomComputersImported(m_imported);
    }
    ProgramModeScope(const ProgramModeScope&) = delete;
    ProgramModeScope& operator=(const ProgramModeScope&) = delete;

private:
    bool m_kvMode = glbKvMode;
    bool m_stationMode = glbStationMode;
    std::string m_importFile = glbImportFile;
    bool m_imported = RoomComputersImported();
};

}  // namespace orvtest
