#pragma once
// The one route by which the handlers of what student PCs send come into a
// handler table: a single list of element names and handlers. The console
// fills its global table from it at start-up; a server with a table of its
// own (a test, a benchmark) is filled the same way. A handler that is called
// with three null arguments registers itself through it too.

#include "classroom/KemCmdHandler.h"

// Every student handler in table, under its element names.
void RegisterCommandHandlers(TKemCmdHandler& table);

// True for the registration call (three null arguments), after self has
// been registered in glbKemCmdHandler under its names; the handler then
// returns at once.
bool RegisterSelf(TTcpConn* conn, TKemCmd* cmd, TKemCmdList* commands, TKemCmdHandlerFunc self);
