#include "classroom/FileTransferHandlers.h"

#include "base/Base64.h"
#include "base/Logger.h"
#include "base/NetText.h"
#include "classroom/CommandHandlers.h"
#include "classroom/FileList.h"
#include "classroom/KemCmd.h"
#include "classroom/KemSrvConn.h"
#include "classroom/KemTcpServer.h"
#include "classroom/KemUserList.h"
#include "classroom/ServerConstants.h"
#include "classroom/TeacherQuestions.h"
#include "classroom/TransferConstants.h"
#include "classroom/TransferNames.h"
#include "schooldata/KemXml.h"

#include <vector>

namespace {

// The student behind a connection, with the texts that the logs and boxes
// need, copied under the list's lock so that the handler can leave it.
struct Student {
    TKemSrvConn* conn = nullptr;
    CKemUserRef user;
    TTransferPeer peer;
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
            out.peer.vorname = user->Vorname;
            out.peer.display = user->GetDisplayName();
            out.peer.owner = user->GetTransferName();
            out.peer.id = user;
        }
    }
    if (!out.user || !out.user->FileList) {
        LogError("%s: KemUser not found", handler);
        return false;
    }
    return true;
}

// What the list decided, done after its lock is left: the error box, the
// next element and the change notice of this student's row. The box is shown
// without stopping the server: this student's transfer goes on once the
// teacher has closed it, the others' meanwhile.
void Carry(const Student& student, const TTransferReply& reply) {
    RefPtr<TKemSrvConn> conn = RefPtr<TKemSrvConn>::Share(student.conn);
    auto goOn = [conn, user = student.user, send = reply.send, notice = reply.notice] {
        if (send) conn->SendShared(send, kSendTimeoutMs);
        if (notice) {
            if (TKemTcpServer* server = conn->Server()) server->NotifyChanged(user.Get());
        }
    };
    if (!reply.errorBox.empty()) {
        TellTeacher(student.conn, {reply.errorBox, reply.errorDetails}, [goOn, user = student.user] {
            user->FileList->TeacherAnswered();
            goOn();
        });
        return;
    }
    goOn();
}

// The collect folder of the current class with its "/"; "" without one.
std::string CollectFolder() {
    if (glbKemXml == nullptr) return {};
    std::string folder = glbKemXml->GetEinsammelnDir();
    if (folder.empty()) return {};
    if (folder.back() != '/') folder += '/';
    return folder;
}

// The block of a WriteFile: false for a body that is not valid Base64 or
// larger than one block. An absent body is the end of the file (no bytes).
bool DecodeBlock(const TKemCmd& cmd, std::vector<unsigned char>& bytes) {
    bytes.clear();
    if (cmd.Body().empty()) return true;
    bytes.assign(kBlockDecodeBuffer, 0);
    int length = kBlockDecodeBuffer;
    const int result = cmd.GetBodyBytes(bytes.data(), length);
    if (result != TBase64::kComplete || length < 0 || length > kTransferBlockSize) {
        bytes.clear();
        return false;
    }
    bytes.resize(static_cast<size_t>(length));
    return true;
}

}  // namespace

void NotifyConnChanged(TTcpConn* conn) {
    auto* srv = dynamic_cast<TKemSrvConn*>(conn);
    if (srv == nullptr) return;
    TKemTcpServer* server = srv->Server();
    if (server == nullptr) return;
    CKemUserRef user;
    if (CKemUserList* list = glbKemUserList) {
        CAutoCritSec guard(&list->LockSection());
        CKemUser* linked = srv->GetUser();
        if (linked != nullptr && list->Contains(linked)) user = CKemUserRef::Share(linked);
    }
    if (user) server->NotifyChanged(user.Get());
}

void SrvFileReadHandler(TTcpConn* conn, TKemCmd* cmd, TKemCmdList* commands) {
    if (RegisterSelf(conn, cmd, commands, SrvFileReadHandler)) return;
    Student student;
    if (cmd == nullptr || !FindStudent(conn, "SrvFileReadHandler", student)) return;
    TReadRequest request;
    request.from = cmd->GetAttr("from");
    request.pos = cmd->GetAttrInt64("pos", 0);
    request.count = cmd->GetAttrInt64("count", 0);
    request.errmsg = cmd->GetAttr("errmsg");
    Carry(student, student.user->FileList->AnswerRead(request, student.peer));
}

void SrvFileWriteHandler(TTcpConn* conn, TKemCmd* cmd, TKemCmdList* commands) {
    if (RegisterSelf(conn, cmd, commands, SrvFileWriteHandler)) return;
    Student student;
    if (cmd == nullptr || !FindStudent(conn, "SrvFileWriteHandler", student)) return;
    TWriteRequest request;
    request.to = cmd->GetAttr("to");
    request.pos = cmd->GetAttrInt64("pos", 0);
    request.errmsg = cmd->GetAttr("errmsg");
    request.decoded = DecodeBlock(*cmd, request.bytes);
    Carry(student, student.user->FileList->AnswerWrite(request, student.peer));
}

void SrvListFileHandler(TTcpConn* conn, TKemCmd* cmd, TKemCmdList* commands) {
    if (RegisterSelf(conn, cmd, commands, SrvListFileHandler)) return;
    Student student;
    if (cmd == nullptr || !FindStudent(conn, "SrvListFileHandler", student)) return;
    TListing listing;
    listing.remoteFolder = WireFolder(cmd->GetAttr("mask"));
    listing.collectFolder = CollectFolder();
    listing.body = cmd->GetBodyText();
    TTransferReply reply;
    if (!student.user->FileList->TakeListing(listing, student.peer, reply)) {
        LogWarning("SrvListFileHandler: Dateiliste von %s nicht angefordert, übergangen",
                   CleanNetText(student.peer.display).c_str());
        return;
    }
    Carry(student, reply);
}
