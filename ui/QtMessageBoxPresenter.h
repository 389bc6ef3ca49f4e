#pragma once
// Shows the shared message boxes with Qt. Texts are always plain text, never
// rich text, because many of them carry names that arrive from student PCs.
//
// Boxes asked for from another thread are carried to the main thread by the
// invoker the program passes in (the console passes its main-thread invoker;
// the configuration editor has no other thread and passes none). When the
// invoker refuses because the program is closing, or there is none, the box
// is not shown and the caller gets the answer of a box closed without a
// choice: "No" for a question, "Cancel" otherwise.

#include "schooldata/MessageBoxes.h"

#include <QMessageBox>

#include <functional>
#include <memory>

class QtMessageBoxPresenter : public MessageBoxPresenter {
public:
    // Runs the task on the main thread and returns once it has run; false,
    // without running it, when it cannot.
    using Invoker = std::function<bool(std::function<void()>)>;
    // Shows the prepared box modally. Tests replace it to answer by clicking
    // one of the box's buttons without opening a modal loop.
    using ExecFunction = std::function<void(QMessageBox&)>;

    explicit QtMessageBoxPresenter(Invoker invoker = {});
    ~QtMessageBoxPresenter() override;
    QtMessageBoxPresenter(const QtMessageBoxPresenter&) = delete;
    QtMessageBoxPresenter& operator=(const QtMessageBoxPresenter&) = delete;

    int ShowMessageBox(const MessageBoxRequest& request) override;

    void SetExecFunction(ExecFunction exec);

    // The box for a request, not yet shown: caption, plain text, details,
    // buttons, icon and the top-most request taken from the Windows flags.
    // The one builder of the programs' boxes: its text is bounded in width
    // and rows for the screen it opens on (every kind of line break counts;
    // a listing is cut between whole entries and counts those it leaves
    // out), what that cuts is whole in its details, and the box keeps
    // itself inside the screen (FittedMessageBox.h).
    static std::unique_ptr<QMessageBox> BuildBox(const MessageBoxRequest& request);
    // The Windows result for the button the box was closed with.
    static int ResultOf(const QMessageBox& box, unsigned flags);
    // The answer of a box that could not be shown.
    static int DefaultResult(unsigned flags);

private:
    int ShowOnMainThread(const MessageBoxRequest& request);

    Invoker m_invoker;
    ExecFunction m_exec;
};
