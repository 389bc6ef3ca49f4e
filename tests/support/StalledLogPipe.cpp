/*
 * Sets up a named pipe in a fresh temporary directory as the program's log file, points the global
 * log at it through a generated ini, and drains it on a background thread that tests can pause.
 * While the thread is paused, the pipe's shrunken buffer fills and the log's writes block; Resume
 * lets the thread take everything again. The destructor resumes, closes the log so the reader sees
 * end of file, joins the thread and removes the directory.
 */
#include "tests/support/StalledLogPipe.h"

#include "base/AutoLogger.h"
#include "base/LogIntf.h"

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

StalledLogPipe::StalledLogPipe(bool debugLines) {
    char pattern[] = "/tmp/orv_stalledlog_XXXXXX";
    const char* made = mkdtemp(pattern);
    // Each early return leaves m_open false and starts no reader, which IsOpen reports and the
    // destructor's joinable check allows for.
    if (made == nullptr) return;
    m_dir = made;
    const std::filesystem::path fifo = m_dir / "prog.log";
    if (mkfifo(fifo.c_str(), 0600) != 0) return;
    // Opened before the log opens it, so that the log's open finds a reader.
    m_fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // The pipe is cut to kPipeBytes so that a few log lines are enough to fill it once reading
    // stops.
    if (m_fd < 0 || fcntl(m_fd, F_SETPIPE_SZ, kPipeBytes) < 0) return;
    std::ofstream(m_dir / "prog.ini") << "[syslog]\nEnable=1\nUseFile=1\nIdent=ORV\nMask="
                                      << (debugLines ? 255 : CLogIntf::kDefaultMask) << "\n";
    CLogIntf& log = GlobalLogIntf();
    log.SetIniPath((m_dir / "prog.ini").string());
    log.SetDefaultLogPath(fifo.string());
    // The read end opened above lets the log's open of the pipe for writing succeed without
    // waiting for a reader.
    OpenLog(false);
    m_open = log.IsFileOpen();
    m_reader = std::thread([this] { Read(); });
}

StalledLogPipe::~StalledLogPipe() {
    Resume();
    CloseLog();  // the log's end closes the pipe's writing end: the reader sees it
    // Set only after the log is closed, so the reader also stops at its next quiet 20 ms poll when
    // no end of file reaches it.
    m_ending = true;
    if (m_reader.joinable()) m_reader.join();
    if (m_fd >= 0) close(m_fd);
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
}

void StalledLogPipe::Stop() { m_reading = false; }

void StalledLogPipe::Resume() { m_reading = true; }

int StalledLogPipe::Unread() const {
    int unread = 0;
    // -1 when the pipe never opened or the query fails.
    if (m_fd < 0 || ioctl(m_fd, FIONREAD, &unread) != 0) return -1;
    return unread;
}

std::string StalledLogPipe::Text() const {
    std::lock_guard lock(m_mutex);
    return m_text;
}

void StalledLogPipe::Read() {
    char buffer[65536];
    for (;;) {
        // While stopped, the thread never touches the pipe and only sleeps in 5 ms steps, so the
        // writer's bytes pile up in the buffer.
        if (!m_reading) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        pollfd entry{m_fd, POLLIN, 0};
        const int ready = poll(&entry, 1, 20);
        if (ready < 0) return;
        if (ready == 0) {
            if (m_ending) return;
            continue;
        }
        // Takes up to 64 KiB at once; Text reads m_text under the same lock.
        const ssize_t n = read(m_fd, buffer, sizeof buffer);
        if (n > 0) {
            std::lock_guard lock(m_mutex);
            m_text.append(buffer, static_cast<size_t>(n));
            continue;
        }
        // No writer any more (the log closed): what was there is read.
        if (n == 0 || m_ending) return;
    }
}
