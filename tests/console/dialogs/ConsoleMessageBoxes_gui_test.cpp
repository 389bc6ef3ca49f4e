/*
 * Checks that a confirmation asked from a worker thread is shown on the main thread, which the
 * test pumps until the worker finishes. While the invoker is closing, the same question is
 * answered no and no box is shown. The presenter's exec function stands in for a user and clicks
 * Yes.
 */
#include "console/dialogs/ConsoleMessageBoxes.h"

#include "classroom/MainThreadInvoker.h"
#include "tests/support/GuiApplication.h"

#include <gtest/gtest.h>

#include <QAbstractButton>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(ConsoleMessageBoxes, ServerThreadQuestionIsAnsweredOnTheMainThreadAndNoWhileClosing) {
    orvtest::GuiApplication();
    MainThreadInvoker().BindToCurrentThread();
    auto presenter = MakeConsoleMessageBoxPresenter();
    int shown = 0;
    presenter->SetExecFunction([&](QMessageBox& box) {
        ++shown;
        box.button(QMessageBox::Yes)->click();
    });
    MessageBoxPresenter* previous = SetMessageBoxPresenter(presenter.get());

    for (bool closing : {false, true}) {
        SCOPED_TRACE(closing);
        MainThreadInvoker().SetClosing(closing);
        std::atomic<bool> done{false};
        bool answer = closing;  // the opposite of what is expected
        std::thread server([&] {
            answer = ConfirmBox("Schüler aufnehmen?");
            done = true;
        });
        EXPECT_TRUE(MainThreadInvoker().PumpUntil([&] { return done.load(); }, 20s));
        server.join();
        EXPECT_EQ(answer, !closing);
    }
    // Only the pass with closing false reaches the exec function; the closing pass returns false
    // without building a box.
    EXPECT_EQ(shown, 1);
    MainThreadInvoker().SetClosing(false);
    // Restores the presenter and the closing flag, so later tests on the same invoker and process
    // start from the usual state.
    SetMessageBoxPresenter(previous);
}

}  // namespace
