#pragma once
// The console's main window, made by main() after the data module and the
// advertiser, shown, and destroyed before them.

#include <QMainWindow>

#include <memory>

std::unique_ptr<QMainWindow> CreateMainWindow();
