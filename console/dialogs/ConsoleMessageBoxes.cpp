/*
 * Builds the console's message box presenter, which runs each box task through MainThreadInvoker
 * and returns its result.
 */
#include "console/dialogs/ConsoleMessageBoxes.h"

#include "classroom/MainThreadInvoker.h"

std::unique_ptr<QtMessageBoxPresenter> MakeConsoleMessageBoxPresenter() {
    return std::make_unique<QtMessageBoxPresenter>(
        [](std::function<void()> task) { return MainThreadInvoker().Invoke(std::move(task)); });
}
