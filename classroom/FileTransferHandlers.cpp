#include "classroom/FileTransferHandlers.h"

#include "base/Base64.h"
#include "base/FileFunctions.h"
#include "base/Logger.h"
#include "base/StringFunctions.h"
#include "classroom/KemCmd.h"
#include "classroom/KemCmdBuilders.h"
#include "classroom/KemCmdHandler.h"
#include "classroom/KemSrvConn.h"
#include "classroom/KemTcpServer.h"
#include "classroom/KemUserList.h"
#include "classroom/ListFileParser.h"
#include "classroom/MainThreadInvoker.h"
#include "base/NetText.h"
#include "classroom/ServerConstants.h"
#include "classroom/TransferConstants.h"
#include "classroom/TransferNames.h"
#include "schooldata/KemXml.h"
#include "schooldata/MessageBoxes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// A student's error text in a box: control characters dropped, bounded.
constexpr size_t kErrMsgMaxBytes = 1024;
// A path in a log line.
constexpr size_t kLogPathMax = 260;

bool IsRegistration(TTcpConn* conn, TKemCmd* cmd, TKemCmdList* commands) {
    return conn == nullptr && cmd == nullptr && commands == nullptr;
}

// The student behind a connection, with the texts that the logs and boxes
// need, copied under the list's lock so that the handler can leave it.
struct Student {
    TKemSrvConn* conn = nullptr;
    CKemUserRef user;
    std::string vorname;
    std::string display;
    std::string owner;  // GetTransferName
};

bool FindStudent(TTcpConn* conn, const char* handler, Student& out) {
    out.conn = dynamic_cast<TKemSrvConn*>(conn);
    if (out.conn == nullptr) {
        LogError("%s: KemSrvConn not found", handler);
        return false;
    }
    CKemUserList* list = glbKemUserList;
    if (list != nullptr) {
        CAutoCritSec guard(&list->LockSection());
        CKemUser* user = out.conn->GetUser();
        // The link is a plain pointer: only an entry still in the list is alive.
        if (user != nullptr && list->Contains(user)) {
            out.user = CKemUserRef::Share(user);
            out.vorname = user->Vorname;
            out.display = user->GetDisplayName();
            out.owner = user->GetTransferName();
        }
    }
    if (!out.user || !out.user->FileList) {
        LogError("%s: KemUser not found", handler);
        return false;
    }
    return true;
}

std::string StudentErrorText(const Student& student, const std::string& errmsg) {
    return "Fehler von " + student.vorname + " " + student.display + "\r\n" + CleanStoredText(errmsg, kErrMsgMaxBytes);
}

// What a handler decided under the transfer list's lock and does after
// leaving it: the error box (blocking, on the main thread), the next element
// and the change notice.
struct Actions {
    std::string errorBox;
    std::string send;
    bool notice = false;
};

void Carry(const Student& student, Actions& actions) {
    if (!actions.errorBox.empty()) {
        TKemTcpServer* server = student.conn->Server();
        CMainThreadInvoker& invoker = server ? server->Invoker() : MainThreadInvoker();
        const std::string text = actions.errorBox;
        if (!invoker.Invoke([text] { ErrorBox(text, true); })) LogInfo("Fehlermeldung nicht gezeigt: Programmende");
    }
    if (!actions.send.empty()) student.conn->SendText(actions.send, kSendTimeoutMs);
    if (actions.notice) NotifyConnChanged(student.conn);
}

std::string LogPath(const std::string& path) { return CleanNetText(path, kLogPathMax); }

// Moves Current past the items when cancelled, into range when negative;
// true when no item is left (the list is then finished).
bool SkipToCurrent(TFileList& list) {
    if (list.Cancel) list.Current = list.Count();
    if (list.Current < 0) list.Current = 0;
    if (list.Current < list.Count()) return false;
    list.Finished = true;
    return true;
}

// ----- distribution and return -------------------------------------------

void ReadNextBlocks(const Student& student, TFileList& list, std::string from, int64_t pos, int64_t count,
                    Actions& actions) {
    for (;;) {
        TFileItem* item = list.Item(list.Current);
        if (item == nullptr) {
            list.Finished = true;
            LogInfo("SrvFileReadHandler: FINISH");
            actions.notice = true;
            return;
        }
        const int64_t base = list.Done - item->Done;
        if (item->Size == 0) {
            item->Size = GetFileSize64(item->Source);
            list.Total += item->Size;
        }
        int64_t position = StrCompareNoCase(from, item->Source) == 0 ? pos : 0;
        if (position < 0) position = 0;
        bool ended = false;
        // Only what was handed out may be asked for again: a position past it
        // (or past the file) would skip data, and for a return it would
        // delete the teacher's copy of a file the student never received.
        if (position > item->Sent || position > item->Size) {
            LogError("SrvFileReadHandler: Position %lld von <%s> ungültig (gesendet %lld, Größe %lld)",
                     static_cast<long long>(position), LogPath(item->Source).c_str(),
                     static_cast<long long>(item->Sent), static_cast<long long>(item->Size));
            item->Error = true;
            ended = true;
        } else {
            item->Done = position;
            if (position == 0)
                LogDebug("Austeilen/Zurückgeben( %s %s) Create(%s -> %s)", student.vorname.c_str(),
                         student.display.c_str(), item->Source.c_str(), item->Target.c_str());
        }
        if (count < 1 || count > kTransferBlockSize) count = kTransferBlockSize;
        if (!ended && item->Done < item->Size) {
            const int length = static_cast<int>(std::min<int64_t>(count, item->Size - item->Done));
            std::vector<char> block(static_cast<size_t>(length));
            const int read = ReadFileAt(item->Source, block.data(), length, item->Done);
            if (read > 0) {
                list.Done = base + item->Done;
                item->Sent = std::max(item->Sent, item->Done + read);
                actions.send = BuildWriteFileCmd(item->Source, item->Target, false, item->Done, item->Size,
                                                 block.data(), read);
                actions.notice = true;
                return;
            }
            // Missing, unreadable, or shorter now than when it was measured:
            // asking again would bring the same nothing for ever.
            LogError("SrvFileReadHandler: %s", ("Kann die Datei <" + item->Source + "> nicht lesen!").c_str());
            item->Error = true;
            actions.notice = true;
        }
        if (item->CanDeleteSource()) {
            LogDebug("Austeilen/Zurückgeben( %s %s) Delete(%s)", student.vorname.c_str(), student.display.c_str(),
                     item->Source.c_str());
            if (unlink(item->Source.c_str()) != 0) LogError("SrvFileReadHandler: %s nicht gelöscht", item->Source.c_str());
        }
        list.Done = base + item->Size;
        ++list.Current;
        if (list.Current >= list.Count()) list.Finished = true;
        actions.notice = true;
        if (list.Finished) return;
        from.clear();
        pos = 0;
        count = kTransferBlockSize;
    }
}

// ----- collection --------------------------------------------------------

std::string BuildCollectRead(const TFileItem& item, int64_t pos) {
    return BuildReadFileCmd(item.Source, item.Target, false, pos, kTransferBlockSize, true);
}

// A fresh, empty file for the blocks of item: a hidden name of its own in
// the target's folder (so the final rename stays on one file system), or
// the one it has, emptied.
bool StartPartial(TFileItem& item) {
    if (!item.Partial.empty()) return CreateEmptyFile(item.Partial);
    const size_t cut = item.Target.rfind('/');
    const std::string folder = cut == std::string::npos ? std::string(".") : item.Target.substr(0, cut);
    if (!ForceDir(folder)) return false;
    std::string pattern = folder + "/.orvpart-XXXXXX";
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return false;
    // The usual mode of a new file, not the private one of a temporary file.
    fchmod(fd, 0644);
    close(fd);
    item.Partial = pattern;
    return true;
}

void DropPartial(TFileItem& item) {
    if (item.Partial.empty()) return;
    unlink(item.Partial.c_str());
    item.Partial.clear();
}

// The item is over: a complete one takes its name, a failed one leaves
// nothing behind; then the next item is asked for.
void EndCollectItem(TFileList& list, TFileItem& item, int64_t base, Actions& actions) {
    if (!item.Error) {
        if (item.Partial.empty() && !StartPartial(item)) {
            LogError("SrvFileWriteHandler: %s", ("Kann die Datei <" + item.Target + "> nicht schreiben!").c_str());
            item.Error = true;
        } else if (rename(item.Partial.c_str(), item.Target.c_str()) != 0) {
            // The student may have deleted its copy already: the data stays
            // under the temporary name rather than being lost.
            LogError("SrvFileWriteHandler: %s (Daten in <%s>)",
                     ("Kann die Datei <" + item.Target + "> nicht schreiben!").c_str(), item.Partial.c_str());
            item.Error = true;
            item.Partial.clear();
        } else {
            item.Partial.clear();
        }
    }
    DropPartial(item);
    list.Done = base + item.Done;
    ++list.Current;
    if (TFileItem* next = list.Item(list.Current)) {
        actions.send = BuildCollectRead(*next, 0);
    } else {
        list.Finished = true;
    }
    actions.notice = true;
}

// The block of a WriteFile: true with the bytes, or false for a body that
// is not valid Base64 or larger than one block. An absent body is the end of
// the file (no bytes, true).
bool DecodeBlock(const TKemCmd& cmd, std::vector<unsigned char>& bytes) {
    bytes.assign(kBlockDecodeBuffer, 0);
    int length = kBlockDecodeBuffer;
    if (cmd.Body().empty()) {
        bytes.clear();
        return true;
    }
    const int result = cmd.GetBodyBytes(bytes.data(), length);
    if (result != TBase64::kComplete || length < 0 || length > kTransferBlockSize) return false;
    bytes.resize(static_cast<size_t>(length));
    return true;
}

void WriteBlock(const Student& student, TFileList& list, const TKemCmd& cmd, Actions& actions) {
    const std::string to = cmd.GetAttr("to");
    const int64_t pos = cmd.GetAttrInt64("pos", 0);
    const std::string errmsg = cmd.GetAttr("errmsg");
    bool restart = false;
    if (SkipToCurrent(list)) {
        actions.notice = true;
        return;
    }
    if (!errmsg.empty()) {
        actions.errorBox = StudentErrorText(student, errmsg);
        LogError("SrvFileWriteHandler: %s", CleanNetText(actions.errorBox, kErrMsgMaxBytes).c_str());
        if (TFileItem* failed = list.Item(list.Current)) {
            failed->Error = true;
            DropPartial(*failed);
        }
        ++list.Current;
        if (list.Current >= list.Count()) {
            list.Finished = true;
            actions.notice = true;
            return;
        }
        restart = true;
    }
    TFileItem* item = list.Item(list.Current);
    if (item == nullptr) {
        list.Finished = true;
        actions.notice = true;
        return;
    }
    const int64_t base = list.Done - item->Done;
    if (restart || StrCompareNoCase(to, item->Target) != 0 || pos < 0) {
        list.Done = base;
        item->Done = 0;
        actions.send = BuildCollectRead(*item, 0);
        actions.notice = true;
        return;
    }
    std::vector<unsigned char> bytes;
    const bool decoded = DecodeBlock(cmd, bytes);
    // Blocks must continue the file where it stands: a block elsewhere would
    // leave a gap of zeros or let a student grow a file without bound.
    if (pos != item->Done) {
        LogError("SrvFileWriteHandler: Block an Position %lld für <%s> abgelehnt, erwartet %lld",
                 static_cast<long long>(pos), LogPath(item->Target).c_str(), static_cast<long long>(item->Done));
        item->Error = true;
        EndCollectItem(list, *item, base, actions);
        return;
    }
    if (pos == 0) {
        LogDebug("Einsammeln( %s %s) Create(%s -> %s)", student.vorname.c_str(), student.display.c_str(),
                 item->Source.c_str(), item->Target.c_str());
        if (!StartPartial(*item)) {
            LogError("SrvFileWriteHandler: %s", ("Kann die Datei <" + item->Target + "> nicht schreiben!").c_str());
            item->Error = true;
            EndCollectItem(list, *item, base, actions);
            return;
        }
    }
    if (!decoded) {
        // A damaged block is no end of file: the file would be cut short
        // and reported complete.
        LogError("SrvFileWriteHandler: ungültiger Block für <%s>", LogPath(item->Target).c_str());
        item->Error = true;
        EndCollectItem(list, *item, base, actions);
        return;
    }
    if (bytes.empty()) {
        EndCollectItem(list, *item, base, actions);
        return;
    }
    const int count = static_cast<int>(bytes.size());
    if (item->Done + count > kMaxCollectFileSize) {
        LogError("SrvFileWriteHandler: <%s> größer als %lld Bytes", LogPath(item->Target).c_str(),
                 static_cast<long long>(kMaxCollectFileSize));
        item->Error = true;
        EndCollectItem(list, *item, base, actions);
        return;
    }
    if (WriteFileAt(item->Partial, bytes.data(), count, pos) != count) {
        LogError("SrvFileWriteHandler: %s", ("Kann die Datei <" + item->Target + "> nicht schreiben!").c_str());
        item->Error = true;
        EndCollectItem(list, *item, base, actions);
        return;
    }
    item->Done += count;
    if (item->Done > item->Size) {
        list.Total += item->Done - item->Size;
        item->Size = item->Done;
    }
    list.Done = base + item->Done;
    actions.send = BuildCollectRead(*item, item->Done);
    if (++list.BlockCounter >= kCollectNoticeBlocks) {
        list.BlockCounter = 0;
        actions.notice = true;
    }
}

// The collect folder of the current class with its "/"; "" without one.
std::string CollectFolder() {
    if (glbKemXml == nullptr) return {};
    std::string folder = glbKemXml->GetEinsammelnDir();
    if (folder.empty()) return {};
    if (folder.back() != '/') folder += '/';
    return folder;
}

bool IsSkippedName(const std::string& name) {
    return StrToUpper(name) == kClientIniUpper || name == "." || name == "..";
}

}  // namespace

void NotifyConnChanged(TTcpConn* conn) {
    auto* srv = dynamic_cast<TKemSrvConn*>(conn);
    if (srv == nullptr) return;
    if (TKemTcpServer* server = srv->Server()) server->NotifyChanged();
}

void RegisterFileTransferHandlers(TKemCmdHandler& table) {
    table.AddHandler("WriteFile", SrvFileWriteHandler);
    table.AddHandler("ReadFile", SrvFileReadHandler);
    table.AddHandler("ListFile", SrvListFileHandler);
}

void SrvFileReadHandler(TTcpConn* conn, TKemCmd* cmd, TKemCmdList* commands) {
    if (IsRegistration(conn, cmd, commands)) {
        glbKemCmdHandler().AddHandler("ReadFile", SrvFileReadHandler);
        return;
    }
    Student student;
    if (cmd == nullptr || !FindStudent(conn, "SrvFileReadHandler", student)) return;
    TFileList& list = *student.user->FileList;
    std::string from = cmd->GetAttr("from");
    int64_t pos = cmd->GetAttrInt64("pos", 0);
    const int64_t count = cmd->GetAttrInt64("count", 0);
    const std::string errmsg = cmd->GetAttr("errmsg");
    Actions actions;
    {
        CAutoCritSec guard(&list.Lock);
        if (SkipToCurrent(list)) {
            LogInfo("SrvFileReadHandler: FINISH");
            actions.notice = true;
        } else {
            bool more = true;
            if (!errmsg.empty()) {
                actions.errorBox = StudentErrorText(student, errmsg);
                LogError("SrvFileReadHandler: %s", CleanNetText(actions.errorBox, kErrMsgMaxBytes).c_str());
                if (TFileItem* failed = list.Item(list.Current)) failed->Error = true;
                ++list.Current;
                if (list.Current >= list.Count()) {
                    list.Finished = true;
                    LogInfo("SrvFileReadHandler: FINISH");
                    actions.notice = true;
                    more = false;
                }
                // The next item starts from its beginning.
                from.clear();
                pos = 0;
            }
            if (more) ReadNextBlocks(student, list, from, pos, count, actions);
        }
    }
    Carry(student, actions);
}

void SrvFileWriteHandler(TTcpConn* conn, TKemCmd* cmd, TKemCmdList* commands) {
    if (IsRegistration(conn, cmd, commands)) {
        glbKemCmdHandler().AddHandler("WriteFile", SrvFileWriteHandler);
        return;
    }
    Student student;
    if (cmd == nullptr || !FindStudent(conn, "SrvFileWriteHandler", student)) return;
    TFileList& list = *student.user->FileList;
    Actions actions;
    {
        CAutoCritSec guard(&list.Lock);
        WriteBlock(student, list, *cmd, actions);
    }
    Carry(student, actions);
}

void SrvListFileHandler(TTcpConn* conn, TKemCmd* cmd, TKemCmdList* commands) {
    if (IsRegistration(conn, cmd, commands)) {
        glbKemCmdHandler().AddHandler("ListFile", SrvListFileHandler);
        return;
    }
    Student student;
    if (cmd == nullptr || !FindStudent(conn, "SrvListFileHandler", student)) return;
    TFileList& list = *student.user->FileList;
    list.Clear();
    const std::string collectFolder = CollectFolder();
    const std::string remoteFolder = WireFolder(cmd->GetAttr("mask"));
    Actions actions;
    {
        CAutoCritSec guard(&list.Lock);
        if (collectFolder.empty()) {
            // Without a class there is no place that the files may go to.
            LogError("SrvListFileHandler: kein Ordner zum Einsammeln");
            list.Finished = true;
        } else {
            for (const std::string& line : SplitLines(cmd->GetBodyText())) {
                ListLine entry;
                if (!ParseListLine(line, entry)) continue;
                if (IsSkippedName(entry.name) || entry.type != kListTypeFile) continue;
                const std::string fileName = StudentFileName(entry.name);
                if (fileName.empty() || IsSkippedName(fileName)) {
                    LogWarning("SrvListFileHandler: Name <%s> übergangen", CleanNetText(entry.name).c_str());
                    continue;
                }
                const std::string source = remoteFolder + entry.name;
                const std::string target = collectFolder + MakeCollectTargetName(fileName, student.owner);
                list.AddOrFind(source, target, entry.size, kTransferCollect);
                LogDebug("Einsammeln( %s %s) Add (%s -> %s)", student.vorname.c_str(), student.display.c_str(),
                         CleanNetText(source, kLogPathMax).c_str(), target.c_str());
            }
            if (TFileItem* first = list.Item(0)) {
                LogDebug("Einsammeln( %s %s) Start (%s -> %s)", student.vorname.c_str(), student.display.c_str(),
                         CleanNetText(first->Source, kLogPathMax).c_str(), first->Target.c_str());
                actions.send = BuildCollectRead(*first, 0);
            } else {
                LogDebug("Einsammeln( %s %s) keine Dateien (remote) vorhanden", student.vorname.c_str(),
                         student.display.c_str());
                list.Finished = true;
            }
        }
    }
    actions.notice = true;
    Carry(student, actions);
}
