#include "ui/DesktopOpener.h"

#include "base/Logger.h"
#include "base/Process.h"
#include "base/StringFunctions.h"
#include "platform/RunCommand.h"
#include "schooldata/MessageBoxes.h"

#include <QCoreApplication>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <memory>

namespace {

std::string NotOpenedText(const std::string& target, OpenedKind kind, const std::string& why) {
    return std::string(kind == OpenedKind::Page ? kPageNotOpened : kFileNotOpened) + "\r\n" + target + "\r\n" + why;
}

std::string FailedText(int exitCode) {
    std::string text;
    FormatString(text, kOpenerFailed, exitCode);
    return text;
}

// Waits for one opener's end, for at most kOpenerWatchMs, and tells a
// failure. Owned by the application; deletes itself.
class OpenerWatch : public QObject {
public:
    OpenerWatch(std::unique_ptr<CProcess> process, std::string target, OpenedKind kind)
        : QObject(QCoreApplication::instance()), m_process(std::move(process)), m_target(std::move(target)),
          m_kind(kind) {
        m_ended = new QSocketNotifier(static_cast<qintptr>(m_process->ProcessFd()), QSocketNotifier::Read, this);
        connect(m_ended, &QSocketNotifier::activated, this, [this] { Ended(); });
        m_timer = new QTimer(this);
        m_timer->setSingleShot(true);
        connect(m_timer, &QTimer::timeout, this, [this] { Finish(); });
        m_timer->start(kOpenerWatchMs);
    }
    // The notifier goes before the descriptor it watches (the application
    // may end while an opener still runs).
    ~OpenerWatch() override { delete m_ended; }
    OpenerWatch(const OpenerWatch&) = delete;
    OpenerWatch& operator=(const OpenerWatch&) = delete;

private:
    void Ended() {
        Finish();
        if (m_process->Wait(0)) return;
        const int code = m_process->ExitCode();
        if (code == 0) return;
        LogError("OpenWithDesktop( '%s'): xdg-open ended with %d", m_target.c_str(), code);
        ErrorBox(NotOpenedText(m_target, m_kind, FailedText(code)));
    }

    // Stops watching before anything else, so nothing fires again while a
    // box is open.
    void Finish() {
        m_ended->setEnabled(false);
        m_timer->stop();
        deleteLater();
    }

    std::unique_ptr<CProcess> m_process;  // lets a still running opener go
    const std::string m_target;
    const OpenedKind m_kind;
    QSocketNotifier* m_ended = nullptr;
    QTimer* m_timer = nullptr;
};

}  // namespace

std::string QuoteArgument(const std::string& text) {
    // The inverse of the Windows-style split: backslashes count only in front
    // of a quote, where each is doubled and the quote escaped.
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : text) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            out.append(backslashes * 2 + 1, '\\');
        } else {
            out.append(backslashes, '\\');
        }
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\');
    out += '"';
    return out;
}

bool OpenWithDesktop(const std::string& target, OpenedKind kind) {
    LogInfo("OpenWithDesktop( '%s')", target.c_str());
    const std::string opener = plat::FindInSearchPath(kDocumentOpener);
    if (opener.empty()) {
        LogError("OpenWithDesktop( '%s'): no xdg-open in PATH", target.c_str());
        ErrorBox(NotOpenedText(target, kind, kOpenerMissing));
        return false;
    }
    auto process = std::make_unique<CProcess>();
    if (!process->Run(opener, QuoteArgument(target), "", "", "", "", "")) {
        LogError("OpenWithDesktop( '%s'): '%s' not started, err=%u", target.c_str(), opener.c_str(),
                 process->LastError());
        ErrorBox(NotOpenedText(target, kind, kOpenerNotStarted));
        return false;
    }
    if (QCoreApplication::instance() != nullptr) {
        new OpenerWatch(std::move(process), target, kind);
        return true;
    }
    // No event loop to come back to: the watch is a bounded wait here.
    if (!process->Wait(kOpenerWatchMs) && process->ExitCode() != 0) {
        ErrorBox(NotOpenedText(target, kind, FailedText(process->ExitCode())));
    }
    return true;
}
