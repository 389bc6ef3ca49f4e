#pragma once
// The server thread's side of file transfers: each answer of a student
// carries its chain on by one block, through the student's transfer list
// (FileList.h), which checks everything the student sends. Called with three
// null arguments a handler registers itself in glbKemCmdHandler under its
// element name (CommandHandlers.h).

class TKemCmd;
class TKemCmdList;
class TTcpConn;

// ListFile: the student's listing, which starts a collection; taken only
// from a student to whom a collect was sent.
void SrvListFileHandler(TTcpConn* conn, TKemCmd* cmd, TKemCmdList* commands);
// WriteFile: a block of a collected file.
void SrvFileWriteHandler(TTcpConn* conn, TKemCmd* cmd, TKemCmdList* commands);
// ReadFile: the student asks for the next block of a distributed or
// returned file.
void SrvFileReadHandler(TTcpConn* conn, TKemCmd* cmd, TKemCmdList* commands);

// The change notice of the connection's student row, when it has a server
// and an entry.
void NotifyConnChanged(TTcpConn* conn);
