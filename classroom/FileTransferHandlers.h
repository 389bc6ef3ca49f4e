#pragma once
// The server thread's side of file transfers: each answer of a student
// carries its chain on by one block. Called with three null arguments a
// handler registers itself in glbKemCmdHandler under its element name.
//
// Every name and number that a student sends is checked before use: names
// become one cleaned file name inside the class's collect folder, positions
// must continue the file where it stands, blocks must fit the block size.
// A collected file is written under a hidden temporary name in its target
// folder and renamed to its target only when its last block has arrived.

class TKemCmd;
class TKemCmdHandler;
class TKemCmdList;
class TTcpConn;

// ListFile: the student's listing, which starts a collection.
void SrvListFileHandler(TTcpConn* conn, TKemCmd* cmd, TKemCmdList* commands);
// WriteFile: a block of a collected file.
void SrvFileWriteHandler(TTcpConn* conn, TKemCmd* cmd, TKemCmdList* commands);
// ReadFile: the student asks for the next block of a distributed or
// returned file.
void SrvFileReadHandler(TTcpConn* conn, TKemCmd* cmd, TKemCmdList* commands);

// The three handlers in table under "WriteFile", "ReadFile", "ListFile".
void RegisterFileTransferHandlers(TKemCmdHandler& table);

// The change notice of the connection's server, when it has one.
void NotifyConnChanged(TTcpConn* conn);
