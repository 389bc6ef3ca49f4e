#pragma once
// The one route to the console's views: the single-screen view, the mosaic
// and the lock bar face. The student list, the menu commands, the class
// session's end and the screenshot hand-over all show, close and ask
// through this object, so that a view window plugs in at one place and no
// route can miss it. It is also the screenshot sink of the server's
// hand-over: it installs itself when made and removes itself before its
// windows go.
//
// A window plugs in by implementing its interface below and being handed
// over in ViewWindows when the views are made: MakeViewWindows gives the
// program's (the single-screen view TScreenForm and the mosaic TfrmMosaik),
// and the main window, which owns the views, makes them before anything that
// uses them. A view whose window is not given (a test's) is never shown; the
// bar's menu items are disabled while the program has no bar (HasBar).
//
// Main thread only.

#include "classroom/ScreenShots.h"

#include <memory>
#include <string>

class CKemUser;
class IStudentCommands;

// The single-screen view: one student's desktop at a time.
class IScreenView {
public:
    virtual ~IScreenView() = default;
    virtual bool IsShown() const = 0;
    // Shows the view as it is.
    virtual void Show() = 0;
    // Shows the view for the student; null: the first student whose view
    // flag is set.
    virtual void ShowUser(CKemUser* user) = 0;
    virtual void Close() = 0;
    // A finished picture of the student; false when it could not be shown.
    virtual bool ShowScreenshot(CKemUser* user, const std::string& jpeg) = 0;
    // The picture asked of the student will not come.
    virtual void ScreenshotFailed(CKemUser* user) = 0;
};

// The mosaic: a tile per student whose view flag is set.
class IMosaicView {
public:
    virtual ~IMosaicView() = default;
    virtual bool IsShown() const = 0;
    // Shows the mosaic, or restarts its cycle when it is shown already.
    virtual void Show() = 0;
    virtual void Close() = 0;
    virtual void ShowScreenshot(CKemUser* user, const std::string& jpeg) = 0;
    // The picture asked of the student will not come.
    virtual void ScreenshotFailed(CKemUser* user) = 0;
};

// The main window shrunk to its lock bar (or the compact Kv mode's bar).
class IBarView {
public:
    virtual ~IBarView() = default;
    virtual bool IsShown() const = 0;
    virtual void Show() = 0;
    virtual void Close() = 0;
    // Places the buttons and sets their states; every list refresh in the
    // bar face asks for it.
    virtual void Layout() = 0;
};

// The windows of the views; any may be missing.
struct ViewWindows {
    std::unique_ptr<IScreenView> screenView;
    std::unique_ptr<IMosaicView> mosaic;
    std::unique_ptr<IBarView> bar;
};

// The program's view windows.
ViewWindows MakeViewWindows();

class ConsoleViews : public IScreenshotSink {
public:
    // students stops the screen streams before a view opens; it must outlive
    // this object.
    ConsoleViews(IStudentCommands& students, ViewWindows windows);
    ~ConsoleViews() override;
    ConsoleViews(const ConsoleViews&) = delete;
    ConsoleViews& operator=(const ConsoleViews&) = delete;

    // The bar exists in this program.
    bool HasBar() const { return m_windows.bar != nullptr; }

    bool IsScreenViewShown() const;
    bool IsMosaicShown() const;
    bool IsBarShown() const;

    // Stops every screen stream, closes the mosaic and opens the view for
    // the student (null: the first student whose view flag is set).
    void ShowScreenView(CKemUser* user);
    // Stops every screen stream, closes the screen view, then shows the
    // mosaic or restarts its cycle when it is shown.
    void ShowMosaic();
    void ShowBar();
    // Each closes its view when it is shown.
    void CloseScreenView();
    void CloseMosaic();
    void CloseBar();
    void LayoutBar();

    // The hand-over of finished screenshots.
    bool IsMosaicVisible() override;
    bool IsScreenFormVisible() override;
    void ShowMosaicScreenshot(CKemUser* user, const std::string& jpeg) override;
    bool ShowScreenFormScreenshot(CKemUser* user, const std::string& jpeg) override;
    void ShowScreenForm() override;
    // To the mosaic when it is shown, else to the single-screen view when
    // that is shown.
    void ScreenshotFailed(CKemUser* user) override;

private:
    bool HasScreenView() const { return m_windows.screenView != nullptr; }
    bool HasMosaic() const { return m_windows.mosaic != nullptr; }

    IStudentCommands& m_students;
    ViewWindows m_windows;
    IScreenshotSink* m_previousSink = nullptr;
};
