// The room-computer import reads files of the station administration: the
// first input byte chooses the INI or the CSV reader, the rest is the file.
// No input may crash the readers or make them hang.
#include "base/CsvFile.h"
#include "base/IniFile.h"
#include "schooldata/AppPaths.h"
#include "schooldata/RoomImport.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<std::string> lines;
    glbRoomName = "R1";
    if (data[0] & 1) {
        CCsvFile csv(kRoomCsvSeparator);
        csv.LoadFromBytes(bytes);
        (void)ReadCsvRoomComputers(&lines, &csv);
    } else {
        IniFile ini;
        ini.Parse(bytes);
        (void)ReadIniRoomComputers(&lines, &ini);
    }
    return 0;
}
