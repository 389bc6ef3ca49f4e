/*
 * Starts one private X display for the whole test binary: Xvfb as the server, then Openbox as the
 * window manager on it. DISPLAY and QT_QPA_PLATFORM are set so the application's windows open
 * there. Display owns both processes and a TempDir for their logs and the ready marker, and its
 * destructor ends them. StartWindowManagerDisplay tries this once, hands the Display to a gtest
 * environment whose TearDown destroys it, and answers every later call with the first result.
 */
#include "tests/support/WindowManagerDisplay.h"

#include "platform/Process.h"
#include "platform/RunCommand.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace orvtest {
namespace {

// Bounds both start-up waits: for Xvfb's display number and for Openbox's ready marker.
constexpr int kStartLimitMs = 20000;
// Waited once after the end request and once more after a kill.
constexpr uint32_t kEndLimitMs = 3000;
// Openbox's own configuration as the package installs it, so that a
// developer's personal one changes nothing here.
constexpr const char* kOpenboxConfig = "/etc/xdg/openbox/rc.xml";

class Display {
public:
    ~Display() {
        // The window manager first: it is a client of the server.
        End(m_manager);
        End(m_server);
    }

    bool Start(std::string& error, int width, int height) {
        const std::string server = plat::FindInSearchPath("Xvfb");
        const std::string manager = plat::FindInSearchPath("openbox");
        if (server.empty() || manager.empty()) {
            error = "Xvfb or openbox is not installed (scripts/dev.sh installs the packages xvfb and openbox)";
            return false;
        }
        std::string number;
        if (!StartServer(server, std::to_string(width) + "x" + std::to_string(height) + "x24", number, error))
            return false;
        // Set only after Xvfb has named its display, so "99" gives ":99", and before Openbox
        // starts.
        setenv("DISPLAY", (":" + number).c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        return StartManager(manager, error);
    }

private:
    static void End(plat::ProcessHandle& process) {
        if (!process.Valid()) return;
        process.RequestEnd();
        // The process is killed only when it has not exited within kEndLimitMs of the request.
        if (process.Wait(kEndLimitMs) != plat::WaitResult::Exited) {
            process.Kill();
            process.Wait(kEndLimitMs);
        }
    }

    int LogFile(const std::string& name) const {
        // Returns -1 on failure; callers close only a valid descriptor.
        return open(m_folder.Path(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    }

    std::string LogText(const std::string& name) const { return m_folder.ReadFile(name); }

    // The server writes the number of the display it took to its standard
    // output once it accepts clients.
    bool StartServer(const std::string& program, const std::string& screen, std::string& number, std::string& error) {
        int pipeFds[2];
        if (pipe2(pipeFds, O_CLOEXEC) != 0) {
            error = std::string("pipe: ") + std::strerror(errno);
            return false;
        }
        const int log = LogFile("xvfb.log");
        plat::SpawnRequest request;
        request.path = program;
        // -displayfd 1 makes Xvfb choose a free display and write its number to descriptor 1,
        // which is the pipe. -noreset keeps the server up when its last client leaves.
        request.argv = {program, "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
        request.stdoutFd = pipeFds[1];
        request.stderrFd = log;
        const int spawnError = plat::ProcessHandle::Spawn(request, m_server);
        // The parent closes its copy of the write end, so ReadLine sees end of file if Xvfb exits
        // without writing.
        close(pipeFds[1]);
        if (log >= 0) close(log);
        if (spawnError != 0) {
            close(pipeFds[0]);
            error = std::string("Xvfb not started: ") + std::strerror(spawnError);
            return false;
        }
        const bool read = ReadLine(pipeFds[0], number);
        close(pipeFds[0]);
        if (!read || number.empty()) {
            error = "Xvfb gave no display number: " + LogText("xvfb.log");
            return false;
        }
        return true;
    }

    // Polls in 100 ms steps so the deadline is checked even while nothing arrives. The newline is
    // not stored. End of file, a read error or the deadline gives false.
    static bool ReadLine(int fd, std::string& line) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartLimitMs);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd entry{fd, POLLIN, 0};
            if (poll(&entry, 1, 100) <= 0) continue;
            char c = 0;
            const ssize_t got = read(fd, &c, 1);
            if (got <= 0) return false;
            if (c == '\n') return true;
            line.push_back(c);
        }
        return false;
    }

    // Openbox runs its start-up command once it manages the screen.
    bool StartManager(const std::string& program, std::string& error) {
        const std::string ready = m_folder.Path("ready");
        const int log = LogFile("openbox.log");
        plat::SpawnRequest request;
        request.path = program;
        // The --startup command creates the ready file once Openbox manages the screen.
        request.argv = {program, "--sm-disable", "--startup", "touch " + ready};
        if (std::filesystem::exists(kOpenboxConfig)) {
            // Inserted after the program name, so argv[0] stays first.
            request.argv.insert(request.argv.begin() + 1, {"--config-file", kOpenboxConfig});
        }
        request.stdoutFd = log;
        request.stderrFd = log;
        const int spawnError = plat::ProcessHandle::Spawn(request, m_manager);
        if (log >= 0) close(log);
        if (spawnError != 0) {
            error = std::string("openbox not started: ") + std::strerror(spawnError);
            return false;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartLimitMs);
        while (!std::filesystem::exists(ready)) {
            // An Openbox that has ended fails at once instead of after the whole limit.
            if (m_manager.HasEnded() || std::chrono::steady_clock::now() >= deadline) {
                error = "openbox did not start: " + LogText("openbox.log");
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    TempDir m_folder;
    plat::ProcessHandle m_server;
    plat::ProcessHandle m_manager;
};

// Registered before the application's own environment, so it is torn down
// after it: the application must let go of the display first.
class DisplayEnvironment : public ::testing::Environment {
public:
    explicit DisplayEnvironment(std::unique_ptr<Display> display) : m_display(std::move(display)) {}
    // Destroying the Display ends Openbox and then Xvfb.
    void TearDown() override { m_display.reset(); }

private:
    std::unique_ptr<Display> m_display;
};

}  // namespace

bool StartWindowManagerDisplay(std::string& error, int width, int height) {
    // Static, so only the first call's width and height count; later calls get the same result and
    // error without starting anything.
    static bool started = false;
    static bool tried = false;
    static std::string firstError;
    if (!tried) {
        tried = true;
        auto display = std::make_unique<Display>();
        // The environment gets the Display even when Start failed, so whatever did start is ended
        // at teardown.
        started = display->Start(firstError, width, height);
        ::testing::AddGlobalTestEnvironment(new DisplayEnvironment(std::move(display)));
    }
    error = firstError;
    return started;
}

}  // namespace orvtest
