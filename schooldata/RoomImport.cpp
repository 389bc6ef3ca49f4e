/*
 * Reads the computers of this PC's room from an INI or CSV file into lines "<computer>=<MAC list>"
 * and puts them into the current room of the system configuration. ReadRoomComputerFile picks the
 * reader by the file's extension, and Guarded turns any exception in a reader into -1 and a log
 * entry. Both list readers settle glbRoomName from this PC's own entry before they collect the
 * other computers. ReplaceRoomComputers finds the room through glbRoomName, so it fills the room
 * that the file named. ImportRoomComputerFile runs read, replace and save in that order.
 */
#include "schooldata/RoomImport.h"

#include "base/CsvFile.h"
#include "base/FileFunctions.h"
#include "base/IniFile.h"
#include "base/Logger.h"
#include "base/Paths.h"
#include "base/StringFunctions.h"
#include "schooldata/AppPaths.h"
#include "schooldata/ConfigFiles.h"
#include "base/NetText.h"
#include "schooldata/RoomComputers.h"
#include "schooldata/XmlTools.h"

#include <exception>
#include <mutex>
#include <set>

namespace {

bool StartsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

// The first alias in table order that the header holds wins; -1 when the header holds none of
// them.
template <size_t N>
int FindColumn(const CCSV& table, const char* const (&aliases)[N]) {
    for (const char* alias : aliases) {
        const int column = table.header.Find(alias, false);
        if (column >= 0)
            return column;
    }
    return -1;
}

// Holds the system configuration's document lock across a replacement, so
// that the server thread never sees the room half emptied.
std::unique_lock<CCheckedRecursiveMutex> LockDocument(const IXMLNode& root) {
    // Without a document state the returned lock owns no mutex. The same thread takes this mutex
    // again in RemoveRoomComputers and FindRoomNode while ReplaceRoomComputers holds it.
    if (!root.DocState())
        return {};
    return std::unique_lock<CCheckedRecursiveMutex>(root.DocState()->mutex);
}

int ReadIniRoomComputersOrThrow(std::vector<std::string>& list, const IniFile& ini) {
    list.clear();
    const std::string me = StrToUpper(GetLocalComputerName());
    const std::string own = kRoomPcSectionPrefix + me;
    // Two passes: the own section may stand anywhere in the file, so glbRoomName is settled from
    // it before any section is matched against the room.
    std::vector<std::string> candidates;
    for (const std::string& section : ini.SectionNames()) {
        const std::string s = StrToUpper(section);
        if (!StartsWith(s, kRoomPcSectionPrefix))
            continue;
        if (s == own) {
            const std::string room = ini.ReadString(own, kIniRoomKey, "");
            if (!room.empty())
                glbRoomName = room;
            continue;
        }
        if (ini.ReadInteger(s, kIniNoJolKey, 0) == 1)
            continue;
        candidates.push_back(s);
    }
    if (candidates.empty())
        return 0;
    const std::string room = glbRoomName;
    for (const std::string& s : candidates) {
        // With no room name known, only a section whose logon PC is this PC belongs.
        const bool belongs = SameTextNoCase(ini.ReadString(s, kIniLogonPcKey, ""), me) ||
                             (!room.empty() && SameTextNoCase(ini.ReadString(s, kIniRoomKey, ""), room));
        if (!belongs)
            continue;
        const std::string computer = ini.ReadString(s, kIniComputerKey, "");
        if (!computer.empty())
            list.push_back(computer + "=" + ini.ReadString(s, kIniMacKey, ""));
    }
    // Counts candidates, not lines: three candidate sections give 4 whether one of them belongs or
    // none, so ImportRoomComputerFile still empties the room for a file that names none of its
    // computers. With no candidate the result is 0, though glbRoomName may already have changed.
    return static_cast<int>(candidates.size()) + 1;
}

int ReadCsvRoomComputersOrThrow(std::vector<std::string>& list, const CCSV& table) {
    list.clear();
    const int computerColumn = FindColumn(table, kCsvComputerAliases);
    const int roomColumn = FindColumn(table, kCsvRoomAliases);
    const int macColumn = FindColumn(table, kCsvMacAliases);
    if (table.header.Empty() || computerColumn < 0 || roomColumn < 0)
        return 0;
    const auto cell = [&table](size_t row, int column) {
        return table.Get(static_cast<unsigned>(row), static_cast<unsigned>(column));
    };
    const std::string me = GetLocalComputerName();
    // Only the first row naming this PC counts; an empty room cell there keeps the earlier
    // glbRoomName.
    for (size_t row = 0; row < table.rows.size(); ++row) {
        if (!SameTextNoCase(cell(row, computerColumn), me))
            continue;
        const std::string room = cell(row, roomColumn);
        if (!room.empty())
            glbRoomName = room;
        break;
    }
    const std::string room = glbRoomName;
    for (size_t row = 0; row < table.rows.size(); ++row) {
        const std::string computer = cell(row, computerColumn);
        const std::string computerRoom = cell(row, roomColumn);
        // With glbRoomName empty no row matches, so the result is 0 and the import changes
        // nothing.
        if (computer.empty() || SameTextNoCase(computer, me) || computerRoom.empty() ||
            !SameTextNoCase(computerRoom, room))
            continue;
        list.push_back(computer + "=" + (macColumn >= 0 ? cell(row, macColumn) : std::string()));
    }
    return static_cast<int>(list.size());
}

template <class Read>
int Guarded(const char* what, Read read) {
    try {
        // A reader's own -1 passes through unchanged; any exception is logged under the given name
        // and also gives -1.
        return read();
    } catch (const std::exception& e) {
        LogError("%s failed: %s\n", what, e.what());
    } catch (...) {
        LogError("%s failed\n", what);
    }
    return -1;
}

}  // namespace

int ReadIniRoomComputerFile(std::vector<std::string>* list, const std::string& path) {
    return Guarded("ReadIniRoomComputerFile", [&] {
        IniFile ini;
        if (list == nullptr || path.empty() || !IsExistingFile(path) || !ini.Load(path)) {
            LogError("ReadIniRoomComputerFile( '%s') cannot read the file\n", path.c_str());
            return -1;
        }
        return ReadIniRoomComputers(list, &ini);
    });
}

int ReadIniRoomComputers(std::vector<std::string>* list, const IniFile* ini) {
    if (list == nullptr || ini == nullptr)
        return -1;
    return Guarded("ReadIniRoomComputers", [&] { return ReadIniRoomComputersOrThrow(*list, *ini); });
}

int ReadCsvRoomComputerFile(std::vector<std::string>* list, const std::string& path) {
    return Guarded("ReadCsvRoomComputerFile", [&] {
        CCsvFile csv(kRoomCsvSeparator);
        if (list == nullptr || path.empty() || !csv.Load(path)) {
            LogError("ReadCsvRoomComputerFile( '%s') cannot read the file\n", path.c_str());
            return -1;
        }
        return ReadCsvRoomComputers(list, &csv);
    });
}

int ReadCsvRoomComputers(std::vector<std::string>* list, const CCSV* table) {
    if (list == nullptr)
        return -1;
    // A null table counts as an empty one: the list is cleared and 0 returned, not -1.
    if (table == nullptr) {
        list->clear();
        return 0;
    }
    return Guarded("ReadCsvRoomComputers", [&] { return ReadCsvRoomComputersOrThrow(*list, *table); });
}

int ReadRoomComputerFile(std::vector<std::string>* list, const std::string& path) {
    const std::string extension = StrToUpper(ExtractFileName(path));
    // Only the last four characters of the file name decide, in any case: "rooms.Csv" goes to the
    // table reader, "rooms.csv.bak" to the INI reader.
    const bool csv = extension.size() >= 4 && extension.compare(extension.size() - 4, 4, ".CSV") == 0;
    return csv ? ReadCsvRoomComputerFile(list, path) : ReadIniRoomComputerFile(list, path);
}

void RemoveRoomComputers() {
    const IXMLRootType root = SystemConfigRoot();
    const auto lock = LockDocument(root);
    IXMLNode room = FindRoomNode("");
    if (!room)
        return;
    for (const IXMLNode& child : room.ChildElements()) {
        if (SameTextNoCase(child.LocalName(), kComputerTag))
            room.RemoveChild(child);
    }
}

int ReplaceRoomComputers(const std::vector<std::string>& lines) {
    const IXMLRootType root = SystemConfigRoot();
    if (!root)
        return -1;
    const auto lock = LockDocument(root);
    RemoveRoomComputers();
    IXMLNode room = FindRoomNode("");
    if (!room && !lines.empty()) {
        XmlNodeByPath(root, kNewRoomTag);
        // The room is looked up again by FindRoomNode's rules; when that still finds none for
        // glbRoomName, the lines are dropped with a warning and 0 is returned.
        room = FindRoomNode("");
    }
    if (!room) {
        if (!lines.empty())
            LogWarning("ReplaceRoomComputers: no room element for '%s'\n", glbRoomName.c_str());
        return 0;
    }
    // Appended directly rather than through AddComputerNode, whose search
    // would make a large import quadratic; the first of doubles wins as there.
    std::set<std::string> seen;
    for (const std::string& line : lines) {
        const size_t equals = line.find('=');
        // Split at the first "=": "PC01=00-11;00-22" gives name PC01 and MAC text "00-11;00-22";
        // "PC02" gives empty MAC text; "=x" gives an empty name and is skipped.
        const std::string name = CleanStoredText(line.substr(0, equals), kMaxComputerNameBytes);
        const std::string mac =
            equals == std::string::npos ? std::string() : CleanStoredText(line.substr(equals + 1), kMaxMacTextBytes);
        // Doubles are found on the upper-cased cleaned name, so "pc01" after "PC01" is skipped;
        // the size of seen is therefore the number of computers appended.
        if (name.empty() || !seen.insert(StrToUpper(name)).second)
            continue;
        IXMLNode computer = room.AppendChild(kComputerTag);
        computer.SetAttribute(kComputerNameAttribute, name);
        computer.SetAttribute(kComputerMacAttribute, mac);
    }
    return static_cast<int>(seen.size());
}

int ImportRoomComputerFile(const std::string& path, std::vector<std::string>* lines) {
    std::vector<std::string> own;
    std::vector<std::string>& list = lines ? *lines : own;
    const int result = ReadRoomComputerFile(&list, path);
    // -1 and 0 leave the configuration untouched, though the reader may already have set
    // glbRoomName.
    if (result <= 0)
        return result;
    // A room that could not be found or made still leads to a save; -1 comes only without a system
    // configuration or when saving fails.
    if (ReplaceRoomComputers(list) < 0 || !SaveSystemConfig()) {
        LogError("ImportRoomComputerFile( '%s') could not store the computers\n", path.c_str());
        return -1;
    }
    if (list.empty())
        LogWarning("ImportRoomComputerFile( '%s'): no computers for room '%s'\n", path.c_str(), glbRoomName.c_str());
    return result;
}
