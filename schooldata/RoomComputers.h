#pragma once
// The rooms and their computers in the system configuration.
//
// A room is a child element of Root named "ROOM" in any case; its "name"
// attribute is compared without regard to case, and a room without that
// attribute serves every room name. Its "COMPUTER" children (any case) carry
// the computer's network name in "name" and its MAC list, several addresses
// separated by ";", in "mac". The current room is the one found for
// glbRoomName.
//
// Every function holds the system configuration's document lock for its own
// duration, because the console's server thread reads the selection and the
// MAC lists while the main thread edits the room. Nothing here saves the file
// unless it says so, and without a loaded system configuration every function
// returns an empty node, 0, false or "".

#include "schooldata/XmlNode.h"

#include <string>
#include <vector>

inline constexpr const char* kRoomTag = "ROOM";
inline constexpr const char* kNewRoomTag = "Room";
inline constexpr const char* kComputerTag = "COMPUTER";
inline constexpr const char* kRoomNameAttribute = "name";
inline constexpr const char* kComputerNameAttribute = "name";
inline constexpr const char* kComputerMacAttribute = "mac";
// Longer names are cut when they are stored; network names are far shorter.
inline constexpr size_t kMaxComputerNameBytes = 255;
inline constexpr size_t kMaxMacTextBytes = 1024;

// The room's computers come from an import file (the console's station
// mode): AddComputerNode without forced and RemoveComputerNode then leave the
// room alone. Set by the program's start-up before any other thread runs.
void SetRoomComputersImported(bool imported);
bool RoomComputersImported();

// The text compared "without regard to case": a-z and ä, ö, ü folded.
bool SameTextNoCase(const std::string& a, const std::string& b);


// The room element for the name ("" means glbRoomName): the first child of
// Root in document order named ROOM without regard to case that has no name
// attribute or one equal to the name without regard to case.
IXMLNode FindRoomNode(const std::string& roomName);

// Selection greater than 0: only the listed computers may log on.
bool GetRoomSelection(const std::string& roomName);
// Writes Selection as 1 or 0 when the room exists and saves the system
// configuration in any case; false when the save fails.
bool SetRoomSelection(bool on, const std::string& roomName);
// The room's Comment, "0" when the room has none, "" without a room.
std::string GetRoomComment(const std::string& roomName);

// The index-th computer of the current room (negative counts as 0), counting
// only the computer elements with a non-empty name.
IXMLNode GetComputerNode(int index);
// The number of computer elements of the current room with a non-empty name.
int GetComputerCount();
// The computer of the current room whose name equals the trimmed name without
// regard to case.
IXMLNode FindComputerNode(const std::string& computerName);
// The computer found by name (its MAC text unchanged), or a new one appended
// to the current room. In station mode a new one is added only when forced.
// Without any room element a nameless "Room" is made under Root first; with
// rooms for other names only, nothing is added.
IXMLNode AddComputerNode(const std::string& computerName, const std::string& macText, bool forced);
// False in station mode or when the computer is not found.
bool RemoveComputerNode(const std::string& computerName);
