#pragma once
// The console's command vocabulary: one builder per command it sends to a
// student PC, each returning the finished element text for TTcpConn::SendText.
// Attributes are written in the order listed; an empty value is left out.

#include <cstdint>
#include <string>

std::string BuildPingCmd(uint32_t pingTime);
std::string BuildPongCmd();
std::string BuildGetIdentifyCmd(bool force);
std::string BuildIdentifyCmd(const std::string& text, int32_t timeout, bool identified);
std::string BuildIdentifyAcceptCmd(const std::string& text, int32_t timeout);
std::string BuildIdentifyRejectCmd(const std::string& text, int32_t timeout);

std::string BuildBlockCmd(const std::string& name, bool block, const std::string& text);
std::string BuildBlockPcCmd(bool block, const std::string& text);
std::string BuildBlockPrinterCmd(bool block, const std::string& text);
std::string BuildBlockSoundCmd(bool block, const std::string& text);
std::string BuildBlockCDCmd(bool block, const std::string& text);
std::string BuildBlockUSBCmd(bool block, const std::string& text);
std::string BuildBlockInternetCmd(bool block, const std::string& text);
std::string BuildBlockKlausurCmd(bool block, const std::string& text);
std::string BuildSetBlockCmd(bool pc, bool sound, bool inet, bool cd, bool usb, bool printer, bool klausur);
std::string BuildSetBlockShortCmd(bool pc, bool sound, bool inet);
std::string BuildGetBlockCmd();

std::string BuildShutdownCmd(const std::string& text, int32_t timeout, bool force);
std::string BuildRebootCmd(const std::string& text, int32_t timeout, bool force);
std::string BuildOpenShareCmd(const std::string& remote, const std::string& lnk);
std::string BuildCloseShareCmd();
std::string BuildClearDataPartitionCmd(uint32_t flags);

std::string BuildListFileCmd(const std::string& mask, const std::string& text);
std::string BuildReadFileCmd(const std::string& from, const std::string& to, bool pack, int64_t pos, int32_t count,
                             bool del);
// data may be null when length is 0; a length of 0 writes no body.
std::string BuildWriteFileCmd(const std::string& from, const std::string& to, bool unpack, int64_t pos, int64_t size,
                              const void* data, int length);
