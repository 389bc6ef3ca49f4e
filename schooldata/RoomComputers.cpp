/*
 * Reads and changes the rooms and computers of the system configuration document. Each public
 * function holds the document lock, finds the room by name, or the current room when the name is
 * empty, and works on that room's named computers. Count, index and search use the same list of
 * named computer elements, so an index below the count always finds one. A process-wide flag marks
 * the computers as imported; while it is set, computers are added only when forced and never
 * removed.
 */
#include "schooldata/RoomComputers.h"

#include "base/NetText.h"
#include "base/StringFunctions.h"
#include "platform/TextCodec.h"
#include "schooldata/AppPaths.h"
#include "schooldata/ConfigFiles.h"
#include "schooldata/SettingsCatalogue.h"
#include "schooldata/XmlTools.h"

#include <atomic>
#include <mutex>
#include <optional>

namespace {

std::atomic<bool> g_roomComputersImported{false};

// Holds the system configuration's document lock while a function walks or
// changes the rooms, so that no save or edit of the other thread lands
// between the steps of one walk. The lock is recursive: the node operations
// inside take it again.
class SystemConfigLock {
public:
    SystemConfigLock() : root_(SystemConfigRoot()) {
        // Without document state no lock is taken and lock_ stays empty.
        if (root_.DocState())
            lock_ = std::unique_lock<CCheckedRecursiveMutex>(root_.DocState()->mutex);
    }
    const IXMLRootType& root() const { return root_; }

private:
    IXMLRootType root_;
    std::unique_lock<CCheckedRecursiveMutex> lock_;
};

bool IsTag(const IXMLNode& node, const char* tag) { return SameTextNoCase(node.LocalName(), tag); }

std::string NameOf(const IXMLNode& node) { return node.Attribute(kComputerNameAttribute).value_or(""); }

IXMLNode FindRoomIn(const IXMLNode& root, const std::string& roomName) {
    // An element without a name attribute matches any name, so it wins if it comes first: with
    // rooms (nameless, "A"), searching "A" returns the nameless one.
    const std::string name = roomName.empty() ? glbRoomName : roomName;
    for (const IXMLNode& child : root.ChildElements()) {
        if (!IsTag(child, kRoomTag))
            continue;
        std::optional<std::string> attribute = child.Attribute(kRoomNameAttribute);
        if (!attribute || SameTextNoCase(*attribute, name))
            return child;
    }
    return {};
}

// The computers of a room with a non-empty name, in document order. A
// nameless or empty-named element is skipped rather than ending the walk or
// counting twice, so that the index, the count and the search agree.
std::vector<IXMLNode> NamedComputers(const IXMLNode& room) {
    std::vector<IXMLNode> computers;
    for (const IXMLNode& child : room.ChildElements()) {
        if (IsTag(child, kComputerTag) && !NameOf(child).empty())
            computers.push_back(child);
    }
    return computers;
}

IXMLNode FindComputerIn(const IXMLNode& room, const std::string& name) {
    if (name.empty())
        return {};
    for (const IXMLNode& computer : NamedComputers(room)) {
        if (SameTextNoCase(NameOf(computer), name))
            return computer;
    }
    return {};
}

// Only the room part is set, so settings are read from and written to the room node.
SettingScope RoomScope(const IXMLNode& room) { return SettingScope{IXMLNode(), IXMLNode(), room}; }

}  // namespace

void SetRoomComputersImported(bool imported) { g_roomComputersImported = imported; }

bool RoomComputersImported() { return g_roomComputersImported; }

bool SameTextNoCase(const std::string& a, const std::string& b) {
    // Compares the uppercased texts, so "pc1" and "PC1" are equal.
    return StrToUpper(a) == StrToUpper(b);
}

IXMLNode FindRoomNode(const std::string& roomName) {
    SystemConfigLock lock;
    if (!lock.root())
        return {};
    return FindRoomIn(lock.root(), roomName);
}

bool GetRoomSelection(const std::string& roomName) {
    SystemConfigLock lock;
    const IXMLNode room = FindRoomNode(roomName);
    // Values above 0 count as selected; FindRoomNode takes the recursive lock again inside.
    return room && ReadSettingInt(settings::RoomSelection, RoomScope(room)) > 0;
}

bool SetRoomSelection(bool on, const std::string& roomName) {
    {
        SystemConfigLock lock;
        if (const IXMLNode room = FindRoomNode(roomName))
            WriteSettingInt(settings::RoomSelection, on ? 1 : 0, RoomScope(room));
    }
    // The save runs after the block has released the lock, and runs even when no room was found.
    return SaveSystemConfig();
}

std::string GetRoomComment(const std::string& roomName) {
    SystemConfigLock lock;
    const IXMLNode room = FindRoomNode(roomName);
    return room ? ReadSettingText(settings::RoomComment, RoomScope(room)) : std::string();
}

IXMLNode GetComputerNode(int index) {
    SystemConfigLock lock;
    const IXMLNode room = FindRoomNode("");
    if (!room)
        return {};
    const std::vector<IXMLNode> computers = NamedComputers(room);
    // A negative index is treated as 0, so -1 gives the first computer.
    const size_t position = index < 0 ? 0 : static_cast<size_t>(index);
    return position < computers.size() ? computers[position] : IXMLNode();
}

int GetComputerCount() {
    SystemConfigLock lock;
    const IXMLNode room = FindRoomNode("");
    return room ? static_cast<int>(NamedComputers(room).size()) : 0;
}

IXMLNode FindComputerNode(const std::string& computerName) {
    SystemConfigLock lock;
    const IXMLNode room = FindRoomNode("");
    if (!room)
        return {};
    // Cleaned as AddComputerNode cleans a name before storing it, so a search finds what was
    // stored.
    return FindComputerIn(room, CleanStoredText(computerName, kMaxComputerNameBytes));
}

IXMLNode AddComputerNode(const std::string& computerName, const std::string& macText, bool forced) {
    const std::string name = CleanStoredText(computerName, kMaxComputerNameBytes);
    if (name.empty())
        return {};
    SystemConfigLock lock;
    if (!lock.root())
        return {};
    // An existing computer of the name is returned even while the list counts as imported.
    if (IXMLNode existing = FindComputerNode(name))
        return existing;
    // An imported list is extended only when forced.
    if (RoomComputersImported() && !forced)
        return {};
    IXMLNode room = FindRoomIn(lock.root(), "");
    if (!room) {
        // Finds a room named exactly "Room" (which then belongs to another
        // room name) or makes a nameless one, which serves every name.
        XmlNodeByPath(lock.root(), kNewRoomTag);
        room = FindRoomIn(lock.root(), "");
    }
    if (!room)
        return {};
    IXMLNode computer = room.AppendChild(kComputerTag);
    if (!computer)
        return {};
    computer.SetAttribute(kComputerNameAttribute, name);
    // The MAC text is cleaned with its own length limit before it is stored.
    computer.SetAttribute(kComputerMacAttribute, CleanStoredText(macText, kMaxMacTextBytes));
    return computer;
}

bool RemoveComputerNode(const std::string& computerName) {
    // Refused while imported; unlike adding, there is no forced removal.
    if (RoomComputersImported())
        return false;
    SystemConfigLock lock;
    const IXMLNode computer = FindComputerNode(computerName);
    if (!computer)
        return false;
    return computer.Parent().RemoveChild(computer);
}
