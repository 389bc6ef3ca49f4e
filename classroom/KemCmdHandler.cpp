/*
 * Routes each received element to a handler function, chosen by its name without regard to case,
 * and falls back to a replaceable default that logs the name. DispatchSome drives one connection's
 * queue: it pops an element, dispatches it, and passes it to Recycle before taking the next. It
 * stops early when the connection closes or is held.
 */
#include "classroom/KemCmdHandler.h"

#include "base/LockDiscipline.h"
#include "base/Logger.h"
#include "base/NetText.h"
#include "base/StringFunctions.h"
#include "classroom/KemCmd.h"
#include "classroom/KemCmdList.h"
#include "classroom/TcpConn.h"

#include <cstdint>

void UnknownCommandHandler(TTcpConn*, TKemCmd* cmd, TKemCmdList*) {
    if (cmd == nullptr) return;
    LogError("Unknown command=<%s> ", CleanNetText(cmd->Name).c_str());
}

TKemCmdHandlerFunc TKemCmdHandler::SetDefaultHandler(TKemCmdHandlerFunc handler) {
    return std::exchange(m_defaultHandler, handler);
}

TKemCmdHandlerFunc TKemCmdHandler::GetDefaultHandler() const { return m_defaultHandler; }

// A linear scan in registration order. AddHandler replaces a name that matches without regard to
// case, so at most one entry can match.
TKemCmdHandlerFunc TKemCmdHandler::FindHandler(const std::string& name) const {
    for (const auto& [key, handler] : m_handlers) {
        if (StrEqualsUpper(key, name)) return handler;
    }
    return nullptr;
}

TKemCmdHandlerFunc TKemCmdHandler::AddHandler(const std::string& name, TKemCmdHandlerFunc handler) {
    if (name.empty() || handler == nullptr) return nullptr;
    for (auto& [key, registered] : m_handlers) {
        if (StrEqualsUpper(key, name)) return std::exchange(registered, handler);
    }
    m_handlers.emplace_back(name, handler);
    return nullptr;
}

// When there is neither a named handler nor a default one (after SetDefaultHandler(nullptr)), the
// element is dropped silently.
void TKemCmdHandler::Dispatch(TTcpConn* conn, TKemCmd* cmd, TKemCmdList* commands) {
    if (cmd == nullptr || cmd->Name.empty()) return;
    TKemCmdHandlerFunc handler = FindHandler(cmd->Name);
    if (handler == nullptr) handler = m_defaultHandler;
    if (handler == nullptr) return;
    lockcheck::Unlocked("a command handler");
    handler(conn, cmd, commands);
}

void TKemCmdHandler::DispatchAll(TTcpConn* conn, TKemCmdList* commands) {
    DispatchSome(conn, commands, SIZE_MAX);
}

bool TKemCmdHandler::DispatchSome(TTcpConn* conn, TKemCmdList* commands, size_t limit) {
    if (commands == nullptr) return false;
    // A handler that waits for the teacher's answer holds the connection:
    // its later elements keep their turn until the answer has been handled.
    // Nothing after an element that closed the connection is handled.
    for (size_t handled = 0; handled < limit; ++handled) {
        // Closing is checked before every pop, so a handler that closes the connection stops the
        // loop at once. The result is false even when elements remain.
        if (conn && conn->IsClosing()) return false;
        if (conn && conn->IsHeld()) return true;
        std::unique_ptr<TKemCmd> cmd = commands->Pop();
        if (!cmd) return false;
        Dispatch(conn, cmd.get(), commands);
        // Recycle may clear the element and reuse it for a later one, so a handler must not keep
        // cmd after it returns.
        commands->Recycle(std::move(cmd));
    }
    return true;
}

TKemCmdHandler& glbKemCmdHandler() {
    static TKemCmdHandler table;
    return table;
}
