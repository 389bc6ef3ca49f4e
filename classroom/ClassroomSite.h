#pragma once
// What the student list and the log-on need from the rest of the console:
// this computer's name, the mode, the room's selection flag and the room
// configuration's MAC lists. Kept narrow so that the server side can be
// tested without the whole console; the console installs its own site when
// it starts, tests install fakes. Called from the server thread as well as
// the main thread: implementations guard their own state. Called with no lock
// held: the console's site works on the school data under the document's
// own lock (the lock order is in base/LockDiscipline.h).

#include <string>

class IClassroomSite {
public:
    virtual ~IClassroomSite() = default;
    // This computer's network name ("" when unknown).
    virtual std::string LocalComputerName() = 0;
    // The compact mode that knows computers only.
    virtual bool IsKvMode() = 0;
    // Only the room's own computers may log on.
    virtual bool GetRoomSelection() = 0;
    // The room configuration's MAC text of a computer, "" when unknown.
    virtual std::string GetComputerMac(const std::string& pc) = 0;
    // Stores a non-empty MAC text for a computer of the room.
    virtual void SetComputerMac(const std::string& pc, const std::string& macText) = 0;
};

// The site in use: the installed one, else the console's own, which asks
// the shared data module and the current room.
IClassroomSite& ClassroomSite();
// Installs a site (null: the default again) and returns the previous one.
// The site must outlive its use; install it before any server runs.
IClassroomSite* SetClassroomSite(IClassroomSite* site);
