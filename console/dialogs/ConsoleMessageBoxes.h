#pragma once
// The console's message box presenter: boxes asked for on the server thread
// reach the windows through the program's main-thread invoker, and while the
// console closes they get their default answer without being shown.

#include "ui/QtMessageBoxPresenter.h"

#include <memory>

std::unique_ptr<QtMessageBoxPresenter> MakeConsoleMessageBoxPresenter();
