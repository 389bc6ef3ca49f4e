/*
 * Builds and runs the wait window: two rich-text labels, a busy bar and a hidden cancel button,
 * re-laid out by ArrangeWaitWindow after every change. A single-shot timer measures the minimum
 * showing time; Start arms it and shows the window, and WaitAndFree runs a local event loop until
 * the timer's handler has set the done flag. Each window registers itself in a list in creation
 * order, which Current searches from the newest end.
 */
#include "ui/WaitWindow.h"
#include "ui/PlainText.h"

#include "ui/WaitWindowLayout.h"
#include "ui/WindowPlacement.h"

#include "base/FormTools.h"
#include "base/Logger.h"
#include "base/StringFunctions.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdarg>
#include <new>
#include <vector>

namespace {

// Every wait window alive, in the order they were made (main thread only).
std::vector<TfrmWaitMsgWindow*>& LiveWindows() {
    // A function-local static, so the list exists before the first window registers; windows add
    // themselves in the constructor and remove themselves in the destructor.
    static std::vector<TfrmWaitMsgWindow*> windows;
    return windows;
}

constexpr QSize kDesignClient(285, 145);
constexpr QSize kAnimationSize(240, 18);

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QLabel* MakeHtmlLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::RichText);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

void Place(QWidget* part, QPoint at) {
    part->move(at);
    part->resize(part->sizeHint());
}

std::unique_ptr<TfrmWaitMsgWindow> MakeWindow(int animation, const std::string& caption, const char* format,
                                              va_list args) {
    std::string message;
    // The arguments are formatted here, before the window is made, so the va_list is read at most
    // once; a null format leaves the message empty.
    if (format != nullptr) FormatStringV(message, format, args);
    try {
        auto window = std::make_unique<TfrmWaitMsgWindow>();
        window->SetAnimation(animation);
        window->SetTexts(caption, message, kWaitBottomText);
        return window;
    } catch (const std::bad_alloc&) {
        LogError("ShowWaitWindow: the window could not be made");
        return nullptr;
    }
}

}  // namespace

TfrmWaitMsgWindow::TfrmWaitMsgWindow()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmWaitMsgWindow"));
    setModal(false);
    m_top = MakeHtmlLabel(this, "lbTop");
    m_animation = new QProgressBar(this);
    m_animation->setObjectName(QStringLiteral("Animate1"));
    // A 0..0 range makes the bar an endless busy indicator instead of a percentage.
    m_animation->setRange(0, 0);
    m_animation->setTextVisible(false);
    m_animation->setFixedSize(kAnimationSize);
    m_animation->hide();
    m_bottom = MakeHtmlLabel(this, "lbBottom");
    SetMarkup(*m_bottom, QString::fromUtf8(kWaitBottomText));
    m_cancel = new QPushButton(QString::fromUtf8(kWaitCancelText), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_cancel->setAutoDefault(false);
    m_cancel->hide();
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (!m_onCancel) return;
        m_cancel->setEnabled(false);  // one cancel is enough
        m_onCancel();
    });
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_timer->stop();
        m_done = true;
    });
    setFixedSize(kDesignClient);
    LiveWindows().push_back(this);
}

TfrmWaitMsgWindow::~TfrmWaitMsgWindow() { std::erase(LiveWindows(), this); }

TfrmWaitMsgWindow* TfrmWaitMsgWindow::Current() {
    const auto& windows = LiveWindows();
    // Searched from the newest end, so when several windows show, the one made last wins; hidden
    // ones are skipped.
    const auto shown = std::find_if(windows.rbegin(), windows.rend(), [](auto* w) { return w->isVisible(); });
    return shown == windows.rend() ? nullptr : *shown;
}

void TfrmWaitMsgWindow::OfferCancel(std::function<void()> onCancel) {
    m_onCancel = std::move(onCancel);
    // Enabled again because an earlier click or WithdrawCancel disabled it; the layout is redone
    // only when the button first appears, since it stays afterwards.
    m_cancel->setEnabled(true);
    if (m_cancel->isHidden()) {
        m_cancel->show();
        Arrange();
    }
    if (windowModality() == Qt::ApplicationModal) return;
    // Modality takes effect only when a window is shown: shown again in its
    // place, it is the topmost modal window, above the dialog that waits.
    const bool shown = isVisible();
    if (shown) {
        // Cleared so showEvent does not centre it again and it reappears where it was; it stays
        // off for later shows too.
        m_centred = false;
        hide();
    }
    setWindowModality(Qt::ApplicationModal);
    if (shown) show();
}

void TfrmWaitMsgWindow::WithdrawCancel() {
    m_onCancel = nullptr;
    m_cancel->setEnabled(false);
}

void TfrmWaitMsgWindow::SetAnimation(int index) {
    m_animation->setVisible(index != 0);
    Arrange();
}

void TfrmWaitMsgWindow::SetTexts(const std::string& caption, const std::string& top, const std::string& bottom) {
    setWindowTitle(FromUtf8(caption));
    SetMarkup(*m_top, FromUtf8(TextToHtmlLines(top)));
    SetMarkup(*m_bottom, FromUtf8(TextToHtmlLines(bottom)));
    Arrange();
}

void TfrmWaitMsgWindow::SetTopText(const std::string& text) {
    SetMarkup(*m_top, FromUtf8(TextToHtmlLines(text)));
    Arrange();
}

void TfrmWaitMsgWindow::SetBottomText(const std::string& text) {
    SetMarkup(*m_bottom, FromUtf8(TextToHtmlLines(text)));
    Arrange();
}

void TfrmWaitMsgWindow::Arrange() {
    // isVisibleTo: the indicator's own flag, whether or not the window shows.
    const bool animated = m_animation->isVisibleTo(this);
    const bool cancellable = m_cancel->isVisibleTo(this);
    // Example: labels 200 and 150 wide with no bar or button give a client 250 wide, because 200 +
    // 10 is below the minimum.
    const WaitWindowLayout layout = ArrangeWaitWindow(
        m_top->sizeHint(), m_bottom->sizeHint(), animated ? std::optional<QSize>(m_animation->size()) : std::nullopt,
        cancellable ? std::optional<QSize>(m_cancel->sizeHint()) : std::nullopt);
    Place(m_top, layout.top);
    if (layout.animation) m_animation->move(*layout.animation);
    Place(m_bottom, layout.bottom);
    if (layout.cancel) Place(m_cancel, *layout.cancel);
    setFixedSize(layout.client);
}

void TfrmWaitMsgWindow::ShowFor(int seconds) { Start(WaitMsForSeconds(seconds)); }

void TfrmWaitMsgWindow::ShowForMs(int ms) { Start(ClampWaitMs(ms)); }

void TfrmWaitMsgWindow::Start(int ms) {
    // Reset first, so a restarted window is not taken as done from its earlier run; a time of 0
    // from ShowFor(0) marks it done without a timer, while ShowForMs never passes less than 100.
    m_done = false;
    m_timer->stop();
    if (ms > 0)
        m_timer->start(ms);
    else
        m_done = true;
    show();
    // Lets the window paint before the caller starts its work on the main thread; user input stays
    // queued, so no other command runs meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmWaitMsgWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centres over the active window; CenterWindow does nothing when there is none or it is this
    // window, and keeps the window on its screen.
    if (m_centred) CenterWindow(this);
}

// Ignored so that a close request from the window manager cannot remove it; it goes only when its
// owner frees it.
void TfrmWaitMsgWindow::closeEvent(QCloseEvent* event) { event->ignore(); }

std::unique_ptr<TfrmWaitMsgWindow> ShowWaitWindow(int seconds, int animation, const std::string& caption,
                                                  const char* format, ...) {
    va_list args;
    va_start(args, format);
    auto window = MakeWindow(animation, caption, format, args);
    va_end(args);
    if (window) window->ShowFor(seconds);
    return window;
}

std::unique_ptr<TfrmWaitMsgWindow> ShowWaitWindowMs(int ms, int animation, const std::string& caption,
                                                    const char* format, ...) {
    va_list args;
    va_start(args, format);
    auto window = MakeWindow(animation, caption, format, args);
    va_end(args);
    // Milliseconds are clamped to at least 100, so unlike ShowWaitWindow with 0 seconds this one
    // always waits.
    if (window) window->ShowForMs(ms);
    return window;
}

void WaitAndFree(std::unique_ptr<TfrmWaitMsgWindow> window) {
    // A window already done, from a zero time or a time that ran out while the caller worked,
    // returns at once; it is freed when the pointer leaves scope.
    if (!window || window->IsDone()) return;
    QEventLoop loop;
    // Queued, so the window's own handler has set the flag when the loop ends.
    QObject::connect(window->Timer(), &QTimer::timeout, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    while (!window->IsDone()) {
        // Once the program leaves its event loops (the system ends it), a
        // loop returns at once without running the timer; nobody is left to
        // read the message, and waiting on would spin for ever.
        if (loop.exec(QEventLoop::ExcludeUserInputEvents) != 0) return;
    }
}
