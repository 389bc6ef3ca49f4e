/*
 * Builds and drives the single splash window held in frmSplash. ShowSplash creates it and sets the
 * title and mode lines, ShowSplashProgress sets the progress line, shows the window and runs
 * pending events, and SplashWaitUntil keeps serving events until a deadline. Because those event
 * runs can reach CloseSplash, a busy counter defers freeing the window until the outermost
 * SplashBusy scope ends. CloseSplash clears frmSplash at once either way, so later calls see no
 * splash.
 */
#include "console/startup/Splash.h"

#include "base/ProgramVersion.h"
#include "console/startup/ProgramMode.h"
#include "schooldata/SettingsCatalogue.h"
#include "ui/PlainText.h"
#include "ui/TerminationWatcher.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QScreen>
#include <QTimer>

#include <chrono>

TfrmSplash* frmSplash = nullptr;

namespace {

constexpr const char* kSplashTitle = "ORV-Vandel 2019";
constexpr int kLabelMargin = 12;
constexpr int kProgressBottomGap = 6;
constexpr int kProgressMinimumGap = 4;

QString BigBold(const std::string& text) {
    return QStringLiteral("<font size=\"+6\"><b>%1</b></font>").arg(EscapedMarkup(QString::fromUtf8(text.c_str())));
}

// Labels span the client width less a margin on each side: 450 - 2 * 12 = 426 pixels, with centred
// text.
QLabel* MakeLabel(QWidget* parent, const char* name, int top, int height) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::RichText);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    label->setGeometry(kLabelMargin, top, TfrmSplash::kClientWidth - 2 * kLabelMargin, height);
    return label;
}

// Showing the splash and letting its progress paint run events; a close
// requested from one of them (the end of the program, a timer) must not free
// the window under Qt's own show, so it is hidden then and freed once the
// show has returned.
int g_splashBusy = 0;
TfrmSplash* g_closedWhileBusy = nullptr;

struct SplashBusy {
    SplashBusy() { ++g_splashBusy; }
    // Only the outermost scope frees a window closed meanwhile; nested scopes just count down.
    ~SplashBusy() {
        if (--g_splashBusy > 0)
            return;
        delete g_closedWhileBusy;
        g_closedWhileBusy = nullptr;
    }
    SplashBusy(const SplashBusy&) = delete;
    SplashBusy& operator=(const SplashBusy&) = delete;
};

}  // namespace

TfrmSplash::TfrmSplash()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmSplash"));
    setFixedSize(kClientWidth, kClientHeight);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    lblLine1 = MakeLabel(this, "lblLine1", 60, 50);
    lblLine2 = MakeLabel(this, "lblLine2", 120, 50);
    lblVersion = MakeLabel(this, "lblVersion", 190, 30);
    lblProgress = MakeLabel(this, "lblProgress", 0, 30);
    // Pins the progress label to the bottom: 400 - 30 - 6 = 364 for its top.
    lblProgress->move(kLabelMargin, kClientHeight - lblProgress->height() - kProgressBottomGap);
    // Centres on the primary screen's available area; without a screen the window keeps its
    // default place.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Clears the global only when it still points here, so a window already detached by CloseSplash
// leaves a newer splash untouched.
TfrmSplash::~TfrmSplash() {
    if (frmSplash == this)
        frmSplash = nullptr;
}

void TfrmSplash::showEvent(QShowEvent* event) {
    // The build line is set on every show from the four parts of kProgramVersion.
    SetMarkup(*lblVersion, QStringLiteral("<font size=\"+2\">Build: %1.%2.%3.%4</font>")
                            .arg(kProgramVersion[0])
                            .arg(kProgramVersion[1])
                            .arg(kProgramVersion[2])
                            .arg(kProgramVersion[3]));
    QWidget::showEvent(event);
}

void ShowSplash(const std::string& modeWord) {
    if (!glbKvMode && ReadSettingBool(settings::NoSplashScreen))
        return;
    // An existing splash is reused; only its texts change.
    if (frmSplash == nullptr)
        frmSplash = new TfrmSplash();
    SetMarkup(*frmSplash->lblLine1, BigBold(kSplashTitle));
    SetMarkup(*frmSplash->lblLine2, BigBold(modeWord));
    QLabel* progress = frmSplash->lblProgress;
    progress->move(progress->x(), frmSplash->height() - progress->height() - kProgressBottomGap);
}

void ShowSplashProgress(const std::string& text) {
    if (frmSplash == nullptr)
        return;
    QLabel* progress = frmSplash->lblProgress;
    SetMarkup(*progress, QStringLiteral("<font size=\"+2\"><i><b>%1</b></i></font>")
                             .arg(EscapedMarkup(QString::fromUtf8(text.c_str()))));
    // Keeps at least kProgressMinimumGap below the label: with height 30, lowest is 400 - 34 =
    // 366, so the default top 364 stays put.
    const int lowest = frmSplash->height() - (progress->height() + kProgressMinimumGap);
    if (progress->y() > lowest)
        progress->move(progress->x(), lowest);
    // The busy scope covers both show and processEvents, either of which can dispatch a
    // CloseSplash.
    SplashBusy busy;
    if (!frmSplash->isVisible())
        frmSplash->show();
    QCoreApplication::processEvents();
}

void SplashWaitUntil(uint64_t tickMs) {
    // frmSplash is checked again on each round, because events run by the loop may have closed the
    // splash.
    while (frmSplash != nullptr && !TerminationRequested()) {
        const uint64_t now = SplashTickCount();
        if (now >= tickMs)
            return;
        // Sleeps in the event loop instead of spinning; a termination request
        // wakes it through its socket notifier.
        QEventLoop loop;
        // The timer gets the time still left, e.g. a deadline of 5000 at tick 4200 gives 800 ms;
        // an earlier wake-up just loops again.
        QTimer::singleShot(static_cast<int>(tickMs - now), &loop, &QEventLoop::quit);
        // A splash closed meanwhile ends the wait at once.
        QObject::connect(frmSplash, &QObject::destroyed, &loop, &QEventLoop::quit);
        // Without a watcher only the timer and the splash's destruction end the wait.
        if (TerminationWatcher* watcher = TerminationWatcher::Current())
            QObject::connect(watcher, &TerminationWatcher::Requested, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

void CloseSplash() {
    TfrmSplash* splash = frmSplash;
    frmSplash = nullptr;
    if (splash == nullptr)
        return;
    // Outside any busy scope the window is freed at once; inside one it is hidden and left for the
    // scope to free.
    if (g_splashBusy == 0) {
        delete splash;
        return;
    }
    splash->hide();
    g_closedWhileBusy = splash;
}

void HideSplash() {
    if (frmSplash != nullptr)
        frmSplash->hide();
}

void GetSplashPosition(int& top, int& left) {
    if (frmSplash == nullptr) {
        top = 50;
        left = 50;
        return;
    }
    top = frmSplash->y();
    left = frmSplash->x();
}

uint64_t SplashTickCount() {
    using namespace std::chrono;
    // The steady clock keeps the waits unaffected by changes to the wall clock.
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
