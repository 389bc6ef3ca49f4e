// The console's wait for the editor it starts, with a stand-in editor that
// runs until the test lets it end: the console's window goes on painting,
// takes nothing (not even a close), and the console goes on only once the
// editor has ended.

#include "console/startup/EditorWaitStarter.h"

#include "schooldata/AppPaths.h"
#include "tests/console/MainWindowGuiFixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QEvent>
#include <QTimer>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The stand-in editor: it marks its start, waits until the test lets it end
// (at most 30 s, so that a console that never paints ends the test too) and
// marks its end. The data folder comes as "/path=<folder>".
constexpr const char* kStandInEditor =
    "#!/bin/sh\n"
    "dir=\"${1#/path=}\"\n"
    ": > \"$dir/editor-started\"\n"
    "i=0\n"
    "while [ ! -e \"$dir/editor-may-end\" ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i+1)); done\n"
    ": > \"$dir/editor-ended\"\n";

class PaintCounter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
    int paints = 0;
};

class EditorWaitStarterTest : public orvtest::MainWindowGuiFixture {
protected:
    bool Marked(const char* name) const { return fs::exists(DataDir() + "/" + name); }
};

TEST_F(EditorWaitStarterTest, TheWindowRepaintsAndTakesNothingWhileTheEditorRuns) {
    AddSchool("a", "Gym", {{"5a", {{"Anna", "Berg"}}, ""}, {"6b", {}, ""}});
    AddSchool("b", "Real", {{"7c", {}, ""}});
    root().WriteFile("prog/OrvVandelK", kStandInEditor);
    fs::permissions(root().Path("prog/OrvVandelK"), fs::perms::owner_all);
    glbConfigProgram = root().Path("prog/OrvVandelK");
    EditorWaitStarter starter;
    CreateWindow();
    window->show();
    ASSERT_TRUE(WaitFor([&] { return !Child<QListWidget>("lv")->findItems("Gym", Qt::MatchExactly).isEmpty(); }));
    services.whileEditorRuns = [&] { context->DataModule().StartConfigProgram(); };

    // Runs only while the main thread serves events: inside the wait.
    PaintCounter counter;
    window->installEventFilter(&counter);
    bool running = false;
    int paintsWhileRunning = -1;
    bool disabledWhileRunning = false;
    bool closedWhileRunning = true;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (!Marked("editor-started") || Marked("editor-ended"))
            return;
        if (!running) {
            running = true;
            paintsWhileRunning = counter.paints;
            disabledWhileRunning = !window->isEnabled();
            closedWhileRunning = window->close();
        }
        window->update();
        if (counter.paints > paintsWhileRunning)
            root().WriteFile("data/editor-may-end", "");
    });
    probe.start(20);
    window->FindAction("mmKonfiguration")->trigger();
    probe.stop();

    EXPECT_TRUE(Marked("editor-ended")) << "the console went on before the editor ended";
    EXPECT_TRUE(Marked("editor-may-end")) << "the window did not repaint while the editor ran";
    EXPECT_TRUE(running);
    EXPECT_TRUE(disabledWhileRunning);
    EXPECT_FALSE(closedWhileRunning);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isEnabled());
    window->removeEventFilter(&counter);
}

}  // namespace
