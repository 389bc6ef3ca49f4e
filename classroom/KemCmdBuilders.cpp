/*
 * Turns each console command into its finished wire text. Every builder starts from a fresh
 * element made by Named, sets its attributes in the order the protocol lists them, may add a
 * Base64 body, and returns GetText. A set attribute moves to the end of the attribute text, so the
 * order of the Set calls is the order on the wire. Builders share no state: each works on its own
 * local element.
 */
#include "classroom/KemCmdBuilders.h"

#include "classroom/KemCmd.h"

namespace {

// An element that carries only its name. Pong, GetBlock and CloseShare send it this way, with no
// attributes and no body.
TKemCmd Named(const char* name) {
    TKemCmd cmd;
    cmd.Name = name;
    return cmd;
}

// The element has only 32-bit setters, so a 64-bit value goes through std::to_string. For example,
// -5 travels as the Base64 of "-5".
void SetAttrInt64(TKemCmd& cmd, const char* name, int64_t value) { cmd.SetAttr(name, std::to_string(value)); }

// A flag travels as "1" when set and not at all otherwise.
void SetFlag(TKemCmd& cmd, const char* name, bool set) {
    // A false flag leaves the element untouched, so the attribute is absent and a reader using
    // GetAttrBool gets its own default.
    if (set) cmd.SetAttr(name, "1");
}

// Shutdown and Reboot differ only in the element name. Both write timeout, then force, then the
// message as the body.
std::string BuildPowerCmd(const char* name, const std::string& text, int32_t timeout, bool force) {
    TKemCmd cmd = Named(name);
    cmd.SetAttrInt("timeout", timeout);
    cmd.SetAttrBool("force", force);
    cmd.SetBodyText(text);
    return cmd.GetText();
}

}  // namespace

std::string BuildPingCmd(uint32_t pingTime) {
    TKemCmd cmd = Named("Ping");
    cmd.SetAttrUInt("pingtime", pingTime);
    return cmd.GetText();
}

std::string BuildPongCmd() { return Named("Pong").GetText(); }

std::string BuildGetIdentifyCmd(bool force) {
    TKemCmd cmd = Named("GetIdentify");
    cmd.SetAttrBool("force", force);
    return cmd.GetText();
}

// identified is written before timeout. The accept and reject builders differ only in this flag.
std::string BuildIdentifyCmd(const std::string& text, int32_t timeout, bool identified) {
    TKemCmd cmd = Named("Identify");
    cmd.SetAttrBool("identified", identified);
    cmd.SetAttrInt("timeout", timeout);
    cmd.SetBodyText(text);
    return cmd.GetText();
}

std::string BuildIdentifyAcceptCmd(const std::string& text, int32_t timeout) {
    return BuildIdentifyCmd(text, timeout, true);
}

std::string BuildIdentifyRejectCmd(const std::string& text, int32_t timeout) {
    return BuildIdentifyCmd(text, timeout, false);
}

// The name comes from the caller, so an empty name makes GetText return "". The body is set only
// for a non-empty text, so a plain block or unblock carries no body.
std::string BuildBlockCmd(const std::string& name, bool block, const std::string& text) {
    TKemCmd cmd;
    cmd.Name = name;
    cmd.SetAttrBool("block", block);
    if (!text.empty()) cmd.SetBodyText(text);
    return cmd.GetText();
}

std::string BuildBlockPcCmd(bool block, const std::string& text) { return BuildBlockCmd("BlockPc", block, text); }
std::string BuildBlockPrinterCmd(bool block, const std::string& text) {
    return BuildBlockCmd("BlockPrinter", block, text);
}
std::string BuildBlockSoundCmd(bool block, const std::string& text) { return BuildBlockCmd("BlockSound", block, text); }
std::string BuildBlockCDCmd(bool block, const std::string& text) { return BuildBlockCmd("BlockCD", block, text); }
std::string BuildBlockUSBCmd(bool block, const std::string& text) { return BuildBlockCmd("BlockUSB", block, text); }
std::string BuildBlockInternetCmd(bool block, const std::string& text) {
    return BuildBlockCmd("BlockInternet", block, text);
}
std::string BuildBlockKlausurCmd(bool block, const std::string& text) {
    return BuildBlockCmd("BlockKlausur", block, text);
}

// The seven flags are written in a fixed order. The short form below sends the same element name
// with only the first three, so cd, usb, printer and klausur are absent there.
std::string BuildSetBlockCmd(bool pc, bool sound, bool inet, bool cd, bool usb, bool printer, bool klausur) {
    TKemCmd cmd = Named("SetBlock");
    cmd.SetAttrBool("pc", pc);
    cmd.SetAttrBool("sound", sound);
    cmd.SetAttrBool("inet", inet);
    cmd.SetAttrBool("cd", cd);
    cmd.SetAttrBool("usb", usb);
    cmd.SetAttrBool("printer", printer);
    cmd.SetAttrBool("klausur", klausur);
    return cmd.GetText();
}

std::string BuildSetBlockShortCmd(bool pc, bool sound, bool inet) {
    TKemCmd cmd = Named("SetBlock");
    cmd.SetAttrBool("pc", pc);
    cmd.SetAttrBool("sound", sound);
    cmd.SetAttrBool("inet", inet);
    return cmd.GetText();
}

std::string BuildGetBlockCmd() { return Named("GetBlock").GetText(); }

std::string BuildShutdownCmd(const std::string& text, int32_t timeout, bool force) {
    return BuildPowerCmd("Shutdown", text, timeout, force);
}

std::string BuildRebootCmd(const std::string& text, int32_t timeout, bool force) {
    return BuildPowerCmd("Reboot", text, timeout, force);
}

// SetAttr removes an attribute whose value is empty, so an empty remote or lnk is left out
// entirely.
std::string BuildOpenShareCmd(const std::string& remote, const std::string& lnk) {
    TKemCmd cmd = Named("OpenShare");
    cmd.SetAttr("remote", remote);
    cmd.SetAttr("lnk", lnk);
    return cmd.GetText();
}

std::string BuildCloseShareCmd() { return Named("CloseShare").GetText(); }

std::string BuildClearDataPartitionCmd(uint32_t flags) {
    TKemCmd cmd = Named("ClearDataPartition");
    cmd.SetAttrUInt("flags", flags);
    return cmd.GetText();
}

std::string BuildListFileCmd(const std::string& mask, const std::string& text) {
    TKemCmd cmd = Named("ListFile");
    cmd.SetAttr("mask", mask);
    cmd.SetBodyText(text);
    return cmd.GetText();
}

// The two numbers come first, then pack and del, which appear only when true.
std::string BuildReadFileCmd(const std::string& from, const std::string& to, bool pack, int64_t pos, int32_t count,
                             bool del) {
    TKemCmd cmd = Named("ReadFile");
    cmd.SetAttr("from", from);
    cmd.SetAttr("to", to);
    SetAttrInt64(cmd, "pos", pos);
    cmd.SetAttrInt("count", count);
    SetFlag(cmd, "pack", pack);
    SetFlag(cmd, "del", del);
    return cmd.GetText();
}

std::string BuildWriteFileCmd(const std::string& from, const std::string& to, bool unpack, int64_t pos, int64_t size,
                              const void* data, int length) {
    TKemCmd cmd = Named("WriteFile");
    cmd.SetAttr("from", from);
    cmd.SetAttr("to", to);
    SetAttrInt64(cmd, "pos", pos);
    SetAttrInt64(cmd, "size", size);
    SetFlag(cmd, "unpack", unpack);
    // A zero or negative length, or a null data pointer, sends the element without a body.
    if (length > 0 && data != nullptr) cmd.SetBodyBytes(data, length);
    return cmd.GetText();
}
