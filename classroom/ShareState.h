#pragma once
// The exchange share as the students are told about it: written by the main
// window, read by the share notice that each log-on sends on the server
// thread. Kept by the student list of the session; read and written whole
// under one lock, so that a notice never pairs the open flag of one state
// with the name of another.

#include <string>

struct ShareState {
    bool Open = false;     // the exchange share exists
    std::string Dir;       // the exchange folder
    std::string Name;      // what the students connect to
    std::string LinkName;  // the shortcut name sent with the share
};
