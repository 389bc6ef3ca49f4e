#pragma once
// The start of the Kv mode: a room session with the room's computers, row 0
// carrying the locks that the system configuration sets for them, and the
// room dialog when the room has no computer yet.
//
// Main thread only.

#include <string>

class IKvStartSteps {
public:
    virtual ~IKvStartSteps() = default;
    // The room dialog, modal, its top-left corner at top, left.
    virtual void ShowRoomConfig(int top, int left) = 0;
    virtual std::string GetNetShareDir() = 0;
    virtual std::string SessionRoom() = 0;
    // The server and its adverts for the room, without class or chosen
    // computers; false when it cannot start (a competing console).
    virtual bool StartService(const std::string& room) = 0;
    virtual void CloseSplash() = 0;
};

// glbKemUserList anew: row 0 "Alle" with the system's locks 1 to 6, then
// every computer of the room; sorted. The number of rows.
int LoadKvRoomList();
// False ends the program: no computer even after the room dialog (said in
// a box), or no server.
bool StartKvMode(IKvStartSteps& steps);
