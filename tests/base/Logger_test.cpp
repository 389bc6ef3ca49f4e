/*
 * Checks the free logging front ends and AutoLogger, which all go through the one CLogIntf
 * returned by GlobalLogIntf. The fixture points that shared object at a temporary INI file and at
 * a file standing for standard error, and it fixes the clock and the host. TearDown closes the log
 * and gives the object descriptor 2 back, because the object outlives each test.
 */
#include "base/Logger.h"

#include "base/AutoLogger.h"
#include "base/LogIntf.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

void FixedTime(std::tm& now) {
    now = std::tm{};
    // Month 2 counts from 0, so every header reads "Mar 14 23:59:01".
    now.tm_mon = 2;
    now.tm_mday = 14;
    now.tm_hour = 23;
    now.tm_min = 59;
    now.tm_sec = 1;
}

// The program's own writer, pointed at a temporary INI file and a file that
// stands for standard error.
class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("logger_" + std::to_string(getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
        m_stdErrFd = open((m_dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // Mask=255 sets bit 7, so LogDebug is written, and Ident gives the "ORV:" tag.
        std::ofstream(m_dir / "prog.ini") << "[syslog]\nEnable=1\nPError=1\nMask=255\nIdent=ORV\n";
        CLogIntf& log = GlobalLogIntf();
        log.SetIniPath((m_dir / "prog.ini").string());
        log.SetDefaultLogPath((m_dir / "prog.log").string());
        log.SetHost("PC1");
        log.SetClock(FixedTime);
        log.SetStdErrFd(m_stdErrFd);
    }
    void TearDown() override {
        CloseLog();
        GlobalLogIntf().SetStdErrFd(2);
        close(m_stdErrFd);
        std::filesystem::remove_all(m_dir);
    }
    std::string StdErr() {
        GlobalLogIntf().Flush(60000);
        std::ifstream in(m_dir / "stderr.txt", std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    std::filesystem::path m_dir;
    int m_stdErrFd = -1;
};

TEST_F(LoggerTest, FrontEndsCarryTheirSeverities) {
    OpenLog(true);
    LogError("e %d", 1);
    LogWarning("w");
    LogInfo("i");
    LogDebug("d");
    // The Str forms log their text as given: "%d" stays literal, and empty text leaves the record
    // ending at the colon.
    LogErrorStr("es %d");
    LogInfoStr("");
    LogDebugStr("ds");
    EXPECT_EQ(StdErr(),
              "<11>Mar 14 23:59:01 PC1 ORV: e 1\r\n"
              "<12>Mar 14 23:59:01 PC1 ORV: w\r\n"
              "<14>Mar 14 23:59:01 PC1 ORV: i\r\n"
              "<15>Mar 14 23:59:01 PC1 ORV: d\r\n"
              "<11>Mar 14 23:59:01 PC1 ORV: es %d\r\n"
              "<14>Mar 14 23:59:01 PC1 ORV:\r\n"
              "<15>Mar 14 23:59:01 PC1 ORV: ds\r\n");
}

TEST_F(LoggerTest, AutoLoggerOpensAndClosesAndLaterRecordsAreDropped) {
    // Logged before AutoLogger opens the log, so it is dropped; "after" is dropped too, once
    // AutoLogger's end has closed the log and written the LogEnd StdErr notice.
    LogInfo("before");
    {
        AutoLogger logger;
        LogInfo("inside");
    }
    LogInfo("after");
    EXPECT_EQ(StdErr(),
              "<14>Mar 14 23:59:01 PC1 ORV: inside\r\n"
              "<13>Mar 14 23:59:01 PC1 ORV: LogEnd StdErr\r\n");
}

}  // namespace
