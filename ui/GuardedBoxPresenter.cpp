/*
 * Each request is logged first. Then the terminating check may answer it without a box. Otherwise
 * beforeShow runs, but only on the main thread, and the request goes on to the inner presenter.
 */
#include "ui/GuardedBoxPresenter.h"

#include "base/Logger.h"
#include "base/NetText.h"
#include "ui/QtMessageBoxPresenter.h"

#include <QCoreApplication>
#include <QThread>

GuardedBoxPresenter::GuardedBoxPresenter(MessageBoxPresenter& inner, std::function<void()> beforeShow,
                                         std::function<bool()> terminating, Answer whileEnding)
    : m_inner(inner),
      m_beforeShow(std::move(beforeShow)),
      m_terminating(std::move(terminating)),
      m_whileEnding(std::move(whileEnding)) {}

int GuardedBoxPresenter::ShowMessageBox(const MessageBoxRequest& request) {
    // One record: the box's lines apart, not run together.
    LogInfo("MessageBox( %s): %s", request.caption.c_str(), JoinLines(request.text).c_str());
    if (m_terminating && m_terminating()) {
        // With no whileEnding, the answer is QtMessageBoxPresenter's default: No for a yes/no box,
        // Cancel for any other.
        const int answer = m_whileEnding ? m_whileEnding(request) : QtMessageBoxPresenter::DefaultResult(request.flags);
        LogInfo("MessageBox not shown, the program ends: answered %d", answer);
        return answer;
    }
    const QCoreApplication* app = QCoreApplication::instance();
    // Off the main thread, or with no application object, beforeShow is skipped, but the inner
    // presenter still gets the request.
    if (m_beforeShow && app != nullptr && QThread::currentThread() == app->thread())
        m_beforeShow();
    return m_inner.ShowMessageBox(request);
}
