#pragma once
// Screenshots of the student PCs: the requests a view sends, the assembly of
// the JPEG that a student returns block by block, and the hand-over of each
// finished picture to the view that shows it.
//
// Threads: the assembly runs on the server thread and alone touches the
// entry's ScreenShot buffer. A finished picture reaches the views as a copy
// of its bytes, queued to the main thread, so that the next picture can be
// assembled while the views have this one decoded; an answer that is refused
// or a connection that ends reaches them the same way, so that a view need
// not wait out its time for a picture that will not come.

#include <cstddef>
#include <cstdint>
#include <string>

class CKemUser;
class TKemCmd;
class TKemCmdList;
class TKemSrvConn;
class TTcpConn;

// Block length asked for with each request.
inline constexpr int32_t kScreenBlockSize = 32768;
// Decoded bytes accepted from one SetScreen element; a longer body counts as
// no bytes.
inline constexpr int kScreenBodyMax = 65536;
// Largest picture a student may announce. A full-screen JPEG is a small part
// of this; the bound keeps a student from making the console allocate at will.
inline constexpr int64_t kScreenShotMaxSize = 16 * 1024 * 1024;
// The wait for the student to accept a request.
inline constexpr unsigned kScreenRequestWaitMs = 2000;

// GetScreen for a new picture of w x h pixels: id 0, pos -1, one block.
std::string BuildGetScreenCmd(int32_t w, int32_t h);
// GetScreen for the block at pos of picture id.
std::string BuildGetScreenNextCmd(int32_t id, int32_t pos, int32_t count);

// A view's picture area.
struct TScreenRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};
void ClearRect(TScreenRect& rect);

// The two views as the hand-over sees them. Every function is called on the
// main thread only.
class IScreenshotSink {
public:
    virtual ~IScreenshotSink() = default;
    virtual bool IsMosaicVisible() = 0;
    virtual bool IsScreenFormVisible() = 0;
    // The mosaic's tile of user shows jpeg.
    virtual void ShowMosaicScreenshot(CKemUser* user, const std::string& jpeg) = 0;
    // The single-screen view shows jpeg; false when it could not.
    virtual bool ShowScreenFormScreenshot(CKemUser* user, const std::string& jpeg) = 0;
    virtual void ShowScreenForm() = 0;
    // The picture a view asked user for will not come: his answer was
    // refused, or his connection ended.
    virtual void ScreenshotFailed(CKemUser* user) = 0;
};

// Main thread: the views that take finished pictures (null: none); returns
// the previous sink. Pictures finished while there is none stay in the
// entry's buffer only.
IScreenshotSink* SetScreenshotSink(IScreenshotSink* sink);

// Server thread (or whichever thread ends the connection): user's connection
// has ended. A view that waits for his picture learns it at once.
void ScreenShotPeerGone(TKemSrvConn* conn, CKemUser* user);

// The handler of SetScreen; called with three null arguments it registers
// itself in glbKemCmdHandler.
void SrvSetScreenHandler(TTcpConn* conn, TKemCmd* cmd, TKemCmdList* commands);
