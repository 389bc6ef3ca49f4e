#pragma once
// The console's answers to what a student program sends about itself: its
// log-on, its lock state and keep-alives; and the registration of every
// student handler. (The clean-up of the student list is the console
// context's DoneServer, which owns the list.)
//
// Handlers run on the server thread, one element at a time. Called with
// three null arguments a handler registers itself in glbKemCmdHandler under
// its element name.

#include <cstdint>
#include <string>

class CKemUser;
class TKemCmd;
class TKemCmdList;
class TKemSrvConn;
class TTcpConn;

// Once at start-up, after glbKemUserList exists: the ping time-out of new
// connections and the registration of every handler.
void InitCommandHandler();
// The system configuration's TcpPingTimeout in seconds: 0 stays 0 (no
// pings), 1 to 4 become 5, a negative value gives the default.
uint32_t ReadTcpPingTimeout();

void SrvPingHandler(TTcpConn* conn, TKemCmd* cmd, TKemCmdList* commands);
void SrvPongHandler(TTcpConn* conn, TKemCmd* cmd, TKemCmdList* commands);
void SrvMsgHandler(TTcpConn* conn, TKemCmd* cmd, TKemCmdList* commands);
void SrvBlockStatusHandler(TTcpConn* conn, TKemCmd* cmd, TKemCmdList* commands);
void SrvClearDataPartitionHandler(TTcpConn* conn, TKemCmd* cmd, TKemCmdList* commands);
void SrvIdentifyHandler(TTcpConn* conn, TKemCmd* cmd, TKemCmdList* commands);

// Steps of the log-on; failures inside are logged and swallowed.
void AcceptIdentify(CKemUser* entry, TKemSrvConn* conn);
void AcceptIdentifyKv(CKemUser* entry, TKemSrvConn* conn);
void SendLogonBlocks(CKemUser* entry);
// What SendLogonBlocks sends (share state and locks), after it has marked
// the entry logged on, loaded its locks and moved it to its place in the
// list.
std::string LogonBlocksText(CKemUser* entry);
void SrvIdentifyKv(TKemSrvConn* conn, const std::string& pc, const std::string& user, const std::string& mac);

