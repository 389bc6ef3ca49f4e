/*
 * Holds the single list of student element names and their handlers and fills handler tables from
 * it, either a whole table at start-up or one handler's names when it is called for registration.
 */
#include "classroom/CommandHandlers.h"

#include "classroom/FileTransferHandlers.h"
#include "classroom/ScreenShots.h"
#include "classroom/SrvCmdHandler.h"

#include <iterator>

namespace {

struct HandlerEntry {
    const char* name;
    TKemCmdHandlerFunc handler;
};

// In the order of registration at start-up.
constexpr HandlerEntry kStudentHandlers[] = {
    {"Ping", SrvPingHandler},
    {"Pong", SrvPongHandler},
    {"ErrorMsg", SrvMsgHandler},
    {"InfoMsg", SrvMsgHandler},
    {"BlockStatus", SrvBlockStatusHandler},
    {"Identify", SrvIdentifyHandler},
    {"WriteFile", SrvFileWriteHandler},
    {"ReadFile", SrvFileReadHandler},
    {"ListFile", SrvListFileHandler},
    {"SetScreen", SrvSetScreenHandler},
    {"ClearDataPartition", SrvClearDataPartitionHandler},
};

}  // namespace

void RegisterCommandHandlers(TKemCmdHandler& table) {
    // A handler listed under several names, such as SrvMsgHandler for ErrorMsg and InfoMsg, is
    // added once for each.
    for (const HandlerEntry& entry : kStudentHandlers) table.AddHandler(entry.name, entry.handler);
}

bool RegisterSelf(TTcpConn* conn, TKemCmd* cmd, TKemCmdList* commands, TKemCmdHandlerFunc self) {
    // Any non-null argument means a real command: nothing is registered and the handler goes on.
    if (conn != nullptr || cmd != nullptr || commands != nullptr) return false;
    for (const HandlerEntry& entry : kStudentHandlers)
        if (entry.handler == self) glbKemCmdHandler().AddHandler(entry.name, self);
    return true;
}
