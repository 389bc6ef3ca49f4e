/*
 * Turns store calls into room operations for the dialog. ImportRoomComputerFile picks a reader by
 * extension and passes the lines it reads to ImportComputers. ImportComputers splits each line at
 * '=', adds it through AddRoomComputer and reports each added name to the callback. Failures
 * become a message box or a log entry and a result of -1.
 */
#include "console/dialogs/RoomConfigActions.h"

#include "base/Logger.h"
#include "base/StringFunctions.h"
#include "console/dialogs/DialogTexts.h"
#include "console/dialogs/RoomConfigStore.h"
#include "schooldata/MessageBoxes.h"

#include <exception>
#include <new>

namespace {

enum class ImportKind { Ini, Csv, Unknown };

// Only a dot after the last '/' counts as the extension, so "/x/Room.Csv" gives Csv, while
// "/a.b/list" gives Unknown.
ImportKind KindOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return ImportKind::Unknown;
    const std::string extension = StrToUpper(path.substr(dot));
    if (extension == ".INI") return ImportKind::Ini;
    if (extension == ".CSV") return ImportKind::Csv;
    return ImportKind::Unknown;
}

// Splits at the first '=': "PC07=00:11" gives "PC07" and "00:11". A line without '=' is all name
// with an empty MAC list.
void SplitLine(const std::string& line, std::string& name, std::string& macText) {
    const size_t equals = line.find('=');
    name = line.substr(0, equals);
    macText = equals == std::string::npos ? std::string() : line.substr(equals + 1);
}

}  // namespace

std::vector<std::string> RoomComputerNames(const IRoomConfigStore& store) {
    std::vector<std::string> names;
    std::string name;
    // Stops at the first index the store refuses. Empty names are skipped without ending the walk.
    for (int index = 0; store.GetComputerName(index, name); ++index) {
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

std::string AddRoomComputer(IRoomConfigStore& store, const std::string& name, const std::string& macText) {
    const std::string trimmed = Trim(name);
    if (trimmed.empty()) return std::string();
    // The true asks the store to save with the addition.
    if (!store.AddComputer(trimmed, macText, true)) {
        LogWarning("Room configuration: computer '%s' could not be added", trimmed.c_str());
        return std::string();
    }
    return trimmed;
}

void DeleteRoomComputers(IRoomConfigStore& store, const std::vector<std::string>& names) {
    for (const std::string& name : names) store.DeleteComputer(name);
    store.SaveSystemConfig();
}

int ImportComputers(IRoomConfigStore& store, const std::vector<std::string>& lines, const ComputerAdded& added) {
    // An empty import is reported to the teacher and counts as 0.
    if (lines.empty()) {
        PlainMessageBox(kWarningCaption, kNoComputersImported);
        return 0;
    }
    std::string firstName;
    try {
        for (const std::string& line : lines) {
            std::string name;
            std::string macText;
            SplitLine(line, name, macText);
            const std::string shown = AddRoomComputer(store, name, macText);
            if (!shown.empty() && added) added(shown);
            // Only the one-line message uses this: " PC07=..." gives "PC07".
            if (firstName.empty()) firstName = Trim(name);
        }
    } catch (const std::exception& error) {
        LogError("Room configuration: import failed: %s", error.what());
        return -1;
    }
    std::string message;
    // The count is the number of lines, including lines whose name was empty or whose add failed.
    if (lines.size() == 1)
        FormatString(message, kOneComputerImported, firstName.c_str());
    else
        FormatString(message, kComputersImported, static_cast<int>(lines.size()));
    PlainMessageBox(kInformationCaption, message);
    return static_cast<int>(lines.size());
}

int ImportRoomComputerFile(IRoomConfigStore& store, const std::string& path, const ComputerAdded& added) {
    std::vector<std::string> lines;
    int result = -1;
    try {
        switch (KindOf(path)) {
        case ImportKind::Ini: result = store.ReadIniRoomComputerFile(lines, path); break;
        case ImportKind::Csv: result = store.ReadCsvRoomComputerFile(lines, path); break;
        case ImportKind::Unknown: break;
        }
    } catch (const std::bad_alloc&) {
        PlainMessageBox(kErrorCaptionText, kOutOfMemory);
        return -1;
    } catch (const std::exception& error) {
        LogError("Room configuration: '%s' could not be read: %s", path.c_str(), error.what());
        result = -1;
    }
    // An Unknown extension leaves result at -1, so it is reported here as a file that cannot be
    // read.
    if (result < 0) {
        PlainMessageBox(kErrorCaptionText, kImportReadError);
        return -1;
    }
    return ImportComputers(store, lines, added);
}
