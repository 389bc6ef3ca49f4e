/*
 * Implements IRoomConfigStore over public fields that a test sets and reads directly.
 * GetComputerName indexes computers, and Find searches it for the add and delete paths. Every call
 * that would write the configuration adds one to saves, so a test can count the writes an action
 * caused. failAdd and throwOnAdd make adding fail. The two import readers log which reader ran on
 * which path, then hand out the scripted lines from files.
 */
#pragma once
// The room's computers in memory for the room configuration tests: one
// computer per name (case ignored, as in the system configuration), counted
// saves, and import files answered from a script by path.

#include "console/dialogs/RoomConfigStore.h"

#include "base/StringFunctions.h"

#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace orvtest {

class FakeRoomConfigStore : public IRoomConfigStore {
public:
    struct Computer {
        std::string name;
        std::string macText;
    };

    bool GetComputerName(int index, std::string& name) const override {
        if (index < 0 || index >= static_cast<int>(computers.size())) return false;
        name = computers[static_cast<size_t>(index)].name;
        return true;
    }
    // failAdd is checked before throwOnAdd, so with both set the call returns false and does not
    // throw. A name already present (by Find, case ignored) is neither added nor counted, yet the
    // call still returns true. With save false the computer is added but no save is counted.
    bool AddComputer(const std::string& name, const std::string& macText, bool save) override {
        if (failAdd) return false;
        if (throwOnAdd) throw std::runtime_error("broken configuration");
        if (Find(name) < 0) {
            computers.push_back({name, macText});
            if (save) ++saves;
        }
        return true;
    }
    // An unknown name does nothing: no save is counted and deleted gets no entry.
    void DeleteComputer(const std::string& name) override {
        const int index = Find(name);
        if (index < 0) return;
        computers.erase(computers.begin() + index);
        ++saves;
        deleted.push_back(name);
    }
    bool GetRoomSelection() const override { return selection; }
    // Counts a save and a selection write on every call, even when on equals the current
    // selection.
    bool SetRoomSelection(bool on) override {
        selection = on;
        ++saves;
        ++selectionWrites;
        return true;
    }
    bool SaveSystemConfig() override {
        ++saves;
        return true;
    }
    int ReadIniRoomComputerFile(std::vector<std::string>& lines, const std::string& path) override {
        readers.push_back("ini " + path);
        return Read(lines, path);
    }
    int ReadCsvRoomComputerFile(std::vector<std::string>& lines, const std::string& path) override {
        readers.push_back("csv " + path);
        return Read(lines, path);
    }

    // Compares upper-cased copies, so "pc1" finds "PC1". Returns the index of the first match, or
    // -1.
    int Find(const std::string& name) const {
        for (size_t i = 0; i < computers.size(); ++i) {
            if (StrToUpper(computers[i].name) == StrToUpper(name)) return static_cast<int>(i);
        }
        return -1;
    }

    std::vector<Computer> computers;
    bool selection = false;
    bool failAdd = false;
    bool throwOnAdd = false;
    int saves = 0;
    int selectionWrites = 0;
    std::vector<std::string> deleted;
    std::vector<std::string> readers;  // "ini <path>" or "csv <path>"
    // path -> (result, lines); a path not listed reads as -1.
    std::map<std::string, std::pair<int, std::vector<std::string>>> files;

private:
    // Appends the scripted lines to what lines already holds. A listed path returns its scripted
    // result as it stands, so a test can hand back lines together with a failure code.
    int Read(std::vector<std::string>& lines, const std::string& path) {
        const auto file = files.find(path);
        if (file == files.end()) return -1;
        lines.insert(lines.end(), file->second.second.begin(), file->second.second.end());
        return file->second.first;
    }
};

}  // namespace orvtest
