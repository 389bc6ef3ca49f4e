#pragma once
// The one QApplication of a widget test program, made on first use and
// destroyed when the tests have run, so that no test depends on the order in
// which the suites tear down. Include only from tests that link Qt Widgets.

#include <gtest/gtest.h>

#include <QApplication>

namespace orvtest {

// Deletes the application after the last test, while the program still
// runs: the font database is only given back when the application goes.
class GuiApplicationEnvironment : public ::testing::Environment {
public:
    void TearDown() override { delete QApplication::instance(); }
};

inline QApplication& GuiApplication() {
    static int argc = 1;
    static char name[] = "orv_gui_test";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr) {
        new QApplication(argc, argv);
        ::testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment);
    }
    return *qobject_cast<QApplication*>(QApplication::instance());
}

}  // namespace orvtest
