#pragma once
// The table that runs the console's handler for each element a student sends,
// chosen by the element's name without regard to case.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class TKemCmd;
class TKemCmdList;
class TTcpConn;

// A protocol handler: runs on the server thread for one element of one
// connection; commands is that connection's queue.
using TKemCmdHandlerFunc = void (*)(TTcpConn* conn, TKemCmd* cmd, TKemCmdList* commands);

// Logs the element's name as unknown; nothing goes back to the student.
void UnknownCommandHandler(TTcpConn* conn, TKemCmd* cmd, TKemCmdList* commands);

class TKemCmdHandler {
public:
    TKemCmdHandler() = default;
    virtual ~TKemCmdHandler() = default;
    TKemCmdHandler(const TKemCmdHandler&) = delete;
    TKemCmdHandler& operator=(const TKemCmdHandler&) = delete;

    // Returns the previous default handler.
    virtual TKemCmdHandlerFunc SetDefaultHandler(TKemCmdHandlerFunc handler);
    virtual TKemCmdHandlerFunc GetDefaultHandler() const;
    // The handler registered under name (case ignored), or null.
    virtual TKemCmdHandlerFunc FindHandler(const std::string& name) const;
    // A known name gets the new handler in place, a new one is appended.
    // Returns the handler registered before, or null; an empty name or a null
    // handler changes nothing.
    virtual TKemCmdHandlerFunc AddHandler(const std::string& name, TKemCmdHandlerFunc handler);
    // Runs the element's handler, or the default one; nothing for an empty
    // element. A handler's exception goes to the caller.
    virtual void Dispatch(TTcpConn* conn, TKemCmd* cmd, TKemCmdList* commands);
    // Runs every queued element in arrival order, each before the next is
    // taken from the queue.
    virtual void DispatchAll(TTcpConn* conn, TKemCmdList* commands);
    // The same for at most limit elements; true when it stopped with
    // elements possibly left (the limit reached, or the connection held).
    bool DispatchSome(TTcpConn* conn, TKemCmdList* commands, size_t limit);

private:
    // Filled on the main thread before any server exists and only read
    // afterwards, so no lock.
    TKemCmdHandlerFunc m_defaultHandler = UnknownCommandHandler;
    std::vector<std::pair<std::string, TKemCmdHandlerFunc>> m_handlers;  // registration order
};

// The one table of the program, built on first use so that no order of
// static construction matters.
TKemCmdHandler& glbKemCmdHandler();
