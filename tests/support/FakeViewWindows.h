#pragma once
// Stand-ins for the console's view windows (the single-screen view, the
// mosaic and the lock bar), each recording what reaches it into one shared
// log with the words of the views object's routes, and keeping its shown
// flag as a real window would.

#include "classroom/KemUser.h"
#include "console/views/ConsoleViews.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvtest {

inline std::string ViewUserName(CKemUser* user) {
    if (!user) return "first";
    if (user->IsAll) return "Alle";
    return user->Name.empty() ? user->Pc : user->Name;
}

class FakeScreenView : public IScreenView {
public:
    explicit FakeScreenView(std::vector<std::string>& log) : m_log(log) {}
    bool IsShown() const override { return shown; }
    void Show() override {
        shown = true;
        m_log.push_back("ShowScreenForm");
    }
    void ShowUser(CKemUser* user) override {
        shown = true;
        m_log.push_back("ShowScreenView " + ViewUserName(user));
    }
    void Close() override {
        shown = false;
        m_log.push_back("CloseScreenView");
        if (onClose) onClose();
    }
    bool ShowScreenshot(CKemUser* user, const std::string& jpeg) override {
        m_log.push_back("ScreenViewPicture " + ViewUserName(user) + " " + jpeg);
        return accepts;
    }
    void ScreenshotFailed(CKemUser* user) override { m_log.push_back("ScreenViewFailed " + ViewUserName(user)); }

    bool shown = false;
    bool accepts = true;
    // Runs after each close, as a window's close handler would.
    std::function<void()> onClose;

private:
    std::vector<std::string>& m_log;
};

class FakeMosaic : public IMosaicView {
public:
    explicit FakeMosaic(std::vector<std::string>& log) : m_log(log) {}
    bool IsShown() const override { return shown; }
    void Show() override {
        shown = true;
        m_log.push_back("ShowMosaic");
    }
    void Close() override {
        shown = false;
        m_log.push_back("CloseMosaic");
    }
    void ShowScreenshot(CKemUser* user, const std::string& jpeg) override {
        m_log.push_back("MosaicPicture " + ViewUserName(user) + " " + jpeg);
    }
    void ScreenshotFailed(CKemUser* user) override { m_log.push_back("MosaicFailed " + ViewUserName(user)); }

    bool shown = false;

private:
    std::vector<std::string>& m_log;
};

class FakeBar : public IBarView {
public:
    explicit FakeBar(std::vector<std::string>& log) : m_log(log) {}
    bool IsShown() const override { return shown; }
    void Show() override {
        shown = true;
        m_log.push_back("ShowBar");
    }
    void Close() override {
        shown = false;
        m_log.push_back("CloseBar");
    }
    void Layout() override { m_log.push_back("LayoutBar"); }

    bool shown = false;

private:
    std::vector<std::string>& m_log;
};

// All three windows, for a views object that takes them over; the pointers
// stay valid while that object lives.
struct FakeViewWindows {
    explicit FakeViewWindows(std::vector<std::string>& log) {
        auto screenView = std::make_unique<FakeScreenView>(log);
        auto mosaicView = std::make_unique<FakeMosaic>(log);
        auto barView = std::make_unique<FakeBar>(log);
        screen = screenView.get();
        mosaic = mosaicView.get();
        bar = barView.get();
        windows.screenView = std::move(screenView);
        windows.mosaic = std::move(mosaicView);
        windows.bar = std::move(barView);
    }

    FakeScreenView* screen = nullptr;
    FakeMosaic* mosaic = nullptr;
    FakeBar* bar = nullptr;
    ViewWindows windows;
};

}  // namespace orvtest
