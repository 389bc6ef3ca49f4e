/*
 * Points the process-wide log interface at a fresh temporary directory for the object's lifetime.
 * The constructor writes an INI file, hands it to the logger and opens the log. Text flushes the
 * log and reads the captured file, and the destructor closes the log, restores standard error and
 * removes the directory.
 */
#include "tests/support/LogCapture.h"

#include "base/AutoLogger.h"
#include "base/LogIntf.h"

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

LogCapture::LogCapture(Output output) {
    char pattern[] = "/tmp/orv_logcapture_XXXXXX";
    const char* made = mkdtemp(pattern);
    m_dir = made != nullptr ? made : std::filesystem::temp_directory_path();
    CLogIntf& log = GlobalLogIntf();
    if (output == Output::File || output == Output::FileDebug) {
        m_captured = m_dir / "prog.log";
        // The mask is named either way: an INI without it keeps the last one.
        std::ofstream(m_dir / "prog.ini") << "[syslog]\nEnable=1\nUseFile=1\nIdent=ORV\nMask="
                                          << (output == Output::FileDebug ? 255 : CLogIntf::kDefaultMask) << "\n";
    } else {
        m_captured = m_dir / "stderr.txt";
        m_fd = open(m_captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        std::ofstream(m_dir / "prog.ini") << "[syslog]\nEnable=1\nPError=1\nMask=255\nIdent=ORV\n";
        // In StdErr mode the log writes its standard-error output into this file instead of
        // descriptor 2.
        log.SetStdErrFd(m_fd);
    }
    log.SetIniPath((m_dir / "prog.ini").string());
    log.SetDefaultLogPath((m_dir / "prog.log").string());
    OpenLog(false);
}

LogCapture::~LogCapture() {
    // The log is closed before descriptor 2 is handed back and the capture descriptor is closed,
    // so no record goes to a closed descriptor.
    CloseLog();
    GlobalLogIntf().SetStdErrFd(2);
    if (m_fd >= 0) close(m_fd);
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
}

std::string LogCapture::Text() const {
    // What the log's writer thread has written of every record so far.
    GlobalLogIntf().Flush(60000);
    std::ifstream in(m_captured, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}
