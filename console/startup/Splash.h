#pragma once
// The splash window of the start-up (and of the Info box later): a borderless
// stay-on-top window with the program's name, the mode word, a progress line
// and the build number. One at a time, held in frmSplash; every operation
// does nothing while none exists unless it says otherwise.

#include "console/startup/InitServer.h"

#include <QWidget>

#include <cstdint>
#include <string>

class QLabel;

class TfrmSplash : public QWidget {
public:
    static constexpr int kClientWidth = 450;
    static constexpr int kClientHeight = 400;

    TfrmSplash();
    ~TfrmSplash() override;

    QLabel* lblLine1 = nullptr;
    QLabel* lblLine2 = nullptr;
    QLabel* lblProgress = nullptr;
    QLabel* lblVersion = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

extern TfrmSplash* frmSplash;

// Creates the splash with the mode word, not shown yet. Outside the Kv mode
// nothing happens when the per-program setting NoSplashScreen is true (at
// start-up the settings are not loaded yet, so it reads false).
void ShowSplash(const std::string& modeWord);
// Sets the progress line and shows the splash.
void ShowSplashProgress(const std::string& text);
// Serves the window system until the tick count (SplashTickCount) is
// reached, or until the program is asked to end.
void SplashWaitUntil(uint64_t tickMs);
void CloseSplash();
// Hides the splash without freeing it, so that a box shown now cannot end up
// behind it; the next progress line shows it again.
void HideSplash();
// The splash's top and left; 50 and 50 when none exists.
void GetSplashPosition(int& top, int& left);
// Milliseconds of the monotonic clock.
uint64_t SplashTickCount();

// The start-up's view of the splash: the functions above.
class SplashProgress : public IStartupProgress {
public:
    void ShowSplash(const std::string& modeWord) override { ::ShowSplash(modeWord); }
    void ShowSplashProgress(const std::string& text) override { ::ShowSplashProgress(text); }
    void SplashWaitUntil(uint64_t tickMs) override { ::SplashWaitUntil(tickMs); }
    uint64_t TickCount() override { return SplashTickCount(); }
};
