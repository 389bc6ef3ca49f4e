#include "classroom/ScreenShots.h"

#include "base/Logger.h"
#include "classroom/CommandHandlers.h"
#include "classroom/KemCmd.h"
#include "classroom/KemCmdHandler.h"
#include "classroom/KemSrvConn.h"
#include "classroom/KemTcpServer.h"
#include "classroom/KemUserList.h"
#include "classroom/MainThreadInvoker.h"

#include <atomic>
#include <cstring>
#include <exception>
#include <utility>
#include <vector>

namespace {

std::atomic<IScreenshotSink*> g_sink{nullptr};

// The entry linked to the connection, with a reference; empty when none.
CKemUserRef LinkedUser(TKemSrvConn* conn) {
    CKemUserList* list = glbKemUserList;
    if (list == nullptr) return {};
    CAutoCritSec guard(&list->LockSection());
    CKemUser* user = conn->GetUser();
    // The link is a plain pointer: only an entry still in the list is alive.
    if (user == nullptr || !list->Contains(user)) return {};
    return CKemUserRef::Share(user);
}

std::string NameCommaFirstName(CKemUser* user) {
    CAutoCritSec guard(KemUserListLock());
    return user->GetNameCommaFirstName();
}

std::string FirstNameName(CKemUser* user) {
    CAutoCritSec guard(KemUserListLock());
    return user->GetFirstNameName();
}

// Ends the assembly: the buffer is emptied and every block that follows is
// refused until the student starts a new picture at position 0.
void AbandonPicture(CKemUser* user) {
    user->ScreenShot.clear();
    user->ScreenShotNext = -1;
}

// Main thread: the finished picture goes to the mosaic when it is shown,
// else to the single-screen view when that is shown, else nowhere.
void ShowScreenshot(CKemUser* user, const std::string& jpeg) {
    IScreenshotSink* sink = g_sink.load();
    if (sink == nullptr) return;
    // The view that asked for it has been switched off meanwhile.
    if (user->ScreenShotBreak) return;
    if (sink->IsMosaicVisible()) {
        sink->ShowMosaicScreenshot(user, jpeg);
        return;
    }
    if (!sink->IsScreenFormVisible()) return;
    if (!sink->ShowScreenFormScreenshot(user, jpeg)) {
        LogError("SrvSetScreenHandler: [%s] InitScreen  FAILED", FirstNameName(user).c_str());
        return;
    }
    if (!sink->IsScreenFormVisible()) sink->ShowScreenForm();
}

// Main thread: the answer that a view waits for will not come.
void ReportFailure(CKemUser* user) {
    IScreenshotSink* sink = g_sink.load();
    if (sink == nullptr) return;
    // No view waits for him (any more).
    if (user->ScreenShotBreak) return;
    sink->ScreenshotFailed(user);
}

CMainThreadInvoker& InvokerOf(TKemSrvConn* conn) {
    TKemTcpServer* server = conn != nullptr ? conn->Server() : nullptr;
    return server ? server->Invoker() : MainThreadInvoker();
}

void HandOver(TKemSrvConn* conn, CKemUser* user) {
    if (g_sink.load() == nullptr) return;
    // One picture per student waits for the main thread: while it is busy, a
    // student who sends picture after picture unasked would fill its queue
    // with copies of up to kScreenShotMaxSize bytes each.
    if (user->ScreenShotQueued.exchange(true)) {
        LogInfo("SrvSetScreenHandler[%s]: picture dropped, the last one still waits to be shown",
                NameCommaFirstName(user).c_str());
        return;
    }
    InvokerOf(conn).Post([keep = CKemUserRef::Share(user), jpeg = user->ScreenShot] {
        keep->ScreenShotQueued = false;
        ShowScreenshot(keep.Get(), jpeg);
    });
}

// Tells the views that wait for the student's picture that it will not
// come, so they need not wait out their time. Like a picture, one notice per
// student waits for the main thread; with a picture or a notice waiting
// already, the views learn enough.
void HandOverFailure(TKemSrvConn* conn, CKemUser* user) {
    if (g_sink.load() == nullptr || user->ScreenShotBreak) return;
    if (user->ScreenShotQueued.exchange(true)) return;
    InvokerOf(conn).Post([keep = CKemUserRef::Share(user)] {
        keep->ScreenShotQueued = false;
        ReportFailure(keep.Get());
    });
}

// The answer is refused: what was assembled goes, and the views hear of it.
void RefusePicture(TKemSrvConn* conn, CKemUser* user) {
    AbandonPicture(user);
    HandOverFailure(conn, user);
}

// Whether a block that does not start a picture continues the one being
// assembled: the position asked for, of the same picture, of the same size.
bool ContinuesPicture(const CKemUser* user, int32_t id, int64_t pos, int64_t size) {
    return user->ScreenShotNext >= 0 && pos == user->ScreenShotNext && id == user->ScreenShotId &&
           size == static_cast<int64_t>(user->ScreenShot.size());
}

void AssembleBlock(TKemSrvConn* conn, CKemUser* user, const TKemCmd& cmd) {
    if (user->ScreenShotBreak) {
        LogInfo("SrvSetScreenHandler[%s]: FAILED ScreenShotBreak", NameCommaFirstName(user).c_str());
        return;
    }
    const int32_t id = cmd.GetAttrInt("id", -1);
    const int64_t pos = cmd.GetAttrInt64("pos", -1);
    const int64_t size = cmd.GetAttrInt64("size", -1);
    if (pos < 0 || size < 0) {
        RefusePicture(conn, user);
        LogError("SrvSetScreenHandler[%s]: FAILED pos or size < 0", NameCommaFirstName(user).c_str());
        return;
    }
    if (size > kScreenShotMaxSize || pos > size) {
        RefusePicture(conn, user);
        LogError("SrvSetScreenHandler[%s]: FAILED pos=%lld size=%lld out of range", NameCommaFirstName(user).c_str(),
                 static_cast<long long>(pos), static_cast<long long>(size));
        return;
    }
    if (pos == 0) {
        // A new picture replaces one still being assembled.
        if (size > 0) {
            user->ScreenShot.resize(static_cast<size_t>(size));
            LogInfo("SrvSetScreenHandler[%s]: set size=%u", NameCommaFirstName(user).c_str(),
                    static_cast<unsigned>(size));
        } else if (user->ScreenShotNext >= 0) {
            // An empty picture hands the buffer over as it stood, but never
            // the front part of an unfinished one.
            user->ScreenShot.clear();
        }
        user->ScreenShotId = id;
        user->ScreenShotNext = 0;
    } else if (!ContinuesPicture(user, id, pos, size)) {
        RefusePicture(conn, user);
        LogError("SrvSetScreenHandler[%s]: FAILED unexpected block id=%d pos=%lld size=%lld",
                 NameCommaFirstName(user).c_str(), id, static_cast<long long>(pos),
                 static_cast<long long>(size));
        return;
    }

    thread_local std::vector<char> buffer(kScreenBodyMax);
    int n = kScreenBodyMax;
    if (cmd.GetBodyBytes(buffer.data(), n) < 0) n = 0;
    if (n > 0) {
        if (pos + n > size) {
            RefusePicture(conn, user);
            LogError("SrvSetScreenHandler[%s]: FAILED block of %d bytes at pos=%lld past size=%lld",
                     NameCommaFirstName(user).c_str(), n, static_cast<long long>(pos), static_cast<long long>(size));
            return;
        }
        std::memcpy(user->ScreenShot.data() + pos, buffer.data(), static_cast<size_t>(n));
    }
    const int64_t next = pos + n;
    if (next < size) {
        // Asking for the same position again would never end.
        if (n == 0) {
            RefusePicture(conn, user);
            LogError("SrvSetScreenHandler[%s]: FAILED empty block at pos=%lld", NameCommaFirstName(user).c_str(),
                     static_cast<long long>(pos));
            return;
        }
        user->ScreenShotNext = next;
        conn->SendText(BuildGetScreenNextCmd(id, static_cast<int32_t>(next), kScreenBlockSize),
                       kScreenRequestWaitMs);
        LogInfo("SrvSetScreenHandler: [%s] get next block pos(%u) < size(%u)", NameCommaFirstName(user).c_str(),
                static_cast<unsigned>(next), static_cast<unsigned>(size));
        return;
    }
    user->ScreenShotNext = -1;
    HandOver(conn, user);
}

}  // namespace

std::string BuildGetScreenCmd(int32_t w, int32_t h) {
    TKemCmd cmd;
    cmd.Name = "GetScreen";
    cmd.SetAttrInt("id", 0);
    cmd.SetAttrInt("w", w);
    cmd.SetAttrInt("h", h);
    cmd.SetAttrInt("pos", -1);
    cmd.SetAttrInt("count", kScreenBlockSize);
    return cmd.GetText();
}

std::string BuildGetScreenNextCmd(int32_t id, int32_t pos, int32_t count) {
    TKemCmd cmd;
    cmd.Name = "GetScreen";
    cmd.SetAttrInt("id", id);
    cmd.SetAttrInt("pos", pos);
    cmd.SetAttrInt("count", count);
    return cmd.GetText();
}

void ClearRect(TScreenRect& rect) { rect = TScreenRect{}; }

IScreenshotSink* SetScreenshotSink(IScreenshotSink* sink) { return g_sink.exchange(sink); }

void SrvSetScreenHandler(TTcpConn* conn, TKemCmd* cmd, TKemCmdList* commands) {
    if (RegisterSelf(conn, cmd, commands, SrvSetScreenHandler)) return;
    auto* srv = dynamic_cast<TKemSrvConn*>(conn);
    if (srv == nullptr || cmd == nullptr) return;
    CKemUserRef user = LinkedUser(srv);
    if (!user) return;
    try {
        AssembleBlock(srv, user.Get(), *cmd);
    } catch (const std::exception&) {
        RefusePicture(srv, user.Get());
        LogError("SrvSetScreenHandler: FAILED catch Exeption");
    }
}

void ScreenShotPeerGone(TKemSrvConn* conn, CKemUser* user) {
    if (user != nullptr) HandOverFailure(conn, user);
}
