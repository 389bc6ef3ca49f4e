/*
 * Drives CLogIntf end to end against real files, a FIFO and a UDP receiver, and checks the exact
 * bytes of each syslog record it writes. Each test writes an INI file into its own temporary
 * folder, opens the log from it, logs through LogLine, and then calls Flush before reading,
 * because records reach their outputs through a writer thread. The fixture fixes the clock and the
 * host so that every record header is predictable, and it hands CLogIntf a file that stands for
 * standard error. Tests that run several cases truncate that file between cases, and some also
 * call CloseLog, so that each case sees only its own output.
 */
#include "base/LogIntf.h"

#include "tests/support/UdpReceiver.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <poll.h>
#include <sys/stat.h>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Fixed clock: tm_mon counts from 0, so 11 is December, and the reset zeroes every other field;
// the result is the header time "Dec 10 09:05:03".
void TenDecember(std::tm& now) {
    now = std::tm{};
    now.tm_mon = 11;
    now.tm_mday = 10;
    now.tm_hour = 9;
    now.tm_min = 5;
    now.tm_sec = 3;
}

// Same time as TenDecember but month 0 and day 5, which gives the one-digit day that
// SingleDigitDayIsRightAligned checks.
void FifthJanuary(std::tm& now) {
    TenDecember(now);
    now.tm_mon = 0;
    now.tm_mday = 5;
}

// Header of an error record that has no tag: priority 11, the fixed clock, then the host and a
// space, 24 bytes in all.
constexpr const char* kPrefix = "<11>Dec 10 09:05:03 PC1 ";

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Restarts the search one byte after each hit, so overlapping matches count too; no match gives 0.
size_t Count(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++count;
    return count;
}


class LogIntfTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name holds the process id and the test name so that concurrent runs and tests
        // never share files, and leftovers from an earlier run are removed first.
        m_dir = std::filesystem::temp_directory_path() /
                ("logintf_" + std::to_string(getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        // O_APPEND makes each write land at the current end, so after ftruncate to 0 the next
        // record starts at byte 0 again.
        m_stdErrFd = open((m_dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        m_log.SetIniPath((m_dir / "prog.ini").string());
        m_log.SetDefaultLogPath((m_dir / "prog.log").string());
        m_log.SetHost("PC1");
        m_log.SetClock(TenDecember);
        m_log.SetStdErrFd(m_stdErrFd);
    }
    void TearDown() override {
        // CloseLog runs while the standard-error descriptor is still open, so the log's last lines
        // still have somewhere to go.
        m_log.CloseLog();
        close(m_stdErrFd);
        std::filesystem::remove_all(m_dir);
    }
    void WriteIni(const std::string& keys) {
        // Lines end in CR LF under a [SYSLOG] section; the Logger tests write a lowercase section
        // with plain LF, so both forms are expected to be read.
        std::ofstream(m_dir / "prog.ini", std::ios::binary) << "[SYSLOG]\r\n" << keys;
    }
    // What the writer thread has written of everything logged so far.
    std::string StdErr() {
        m_log.Flush(kWaitMs);
        return ReadFile(m_dir / "stderr.txt");
    }
    std::string LogFile() {
        m_log.Flush(kWaitMs);
        return ReadFile(m_dir / "prog.log");
    }
    // Upper bound in milliseconds on each Flush, so a stuck writer fails the test instead of
    // hanging it.
    static constexpr unsigned kWaitMs = 60000;
    // Logs at error severity through "%s", so text that contains % is written as it stands.
    void Error(const char* text) { m_log.LogLine(true, true, true, CLogIntf::kSeverityError, "%s", text); }

    std::filesystem::path m_dir;
    int m_stdErrFd = -1;
    CLogIntf m_log;
};

// level is handed to LogLine unchanged; expected is the whole record as it must appear on standard
// error.
struct RecordCase {
    const char* name;
    int level;
    std::string text;
    std::string expected;
};

TEST_F(LogIntfTest, RecordsHaveTheExactSyslogForm) {
    // Priority is facility times 8 plus severity, as in syslog: a plain level 3 gets facility 1
    // and becomes 11, while 0x83 already carries facility bits and gives 131. CR and LF become
    // spaces so no second record can start, other control bytes except tab become spaces, and
    // UTF-8 bytes pass unchanged.
    const RecordCase cases[] = {
        {"error", 3, "x", "<11>Dec 10 09:05:03 PC1 ORV: x\r\n"},
        {"warning", 4, "w", "<12>Dec 10 09:05:03 PC1 ORV: w\r\n"},
        {"info", 6, "i", "<14>Dec 10 09:05:03 PC1 ORV: i\r\n"},
        {"facility bits kept", 0x83, "f", "<131>Dec 10 09:05:03 PC1 ORV: f\r\n"},
        {"level cut to 10 bits", 0x403, "c", "<11>Dec 10 09:05:03 PC1 ORV: c\r\n"},
        {"trailing white space", 3, "a \t\r\n  ", "<11>Dec 10 09:05:03 PC1 ORV: a\r\n"},
        {"empty text", 3, "", "<11>Dec 10 09:05:03 PC1 ORV:\r\n"},
        {"line break cannot forge a record", 3, "one\r\n<11>Dec 10 09:05:03 PC1 ORV: forged",
         "<11>Dec 10 09:05:03 PC1 ORV: one  <11>Dec 10 09:05:03 PC1 ORV: forged\r\n"},
        {"control characters blanked", 3, "a\x1b[31m\x7f\x01z\tq", "<11>Dec 10 09:05:03 PC1 ORV: a [31m  z\tq\r\n"},
        {"utf-8 kept", 6, "Schüler ä", "<14>Dec 10 09:05:03 PC1 ORV: Schüler ä\r\n"},
    };
    WriteIni("Enable=1\r\nPError=1\r\nIdent=ORV\r\n");
    ASSERT_TRUE(m_log.OpenLog(true));
    for (const auto& c : cases) {
        // Empties the standard-error file so that StdErr returns only this case's record.
        ftruncate(m_stdErrFd, 0);
        m_log.LogLine(true, true, true, c.level, "%s", c.text.c_str());
        EXPECT_EQ(StdErr(), c.expected) << c.name;
    }
}

TEST_F(LogIntfTest, SingleDigitDayIsRightAligned) {
    WriteIni("Enable=1\r\nPError=1\r\nIdent=ORV\r\n");
    m_log.SetClock(FifthJanuary);
    m_log.OpenLog(true);
    Error("x");
    // The day is padded to two places with a space, as syslog timestamps are, which gives "Jan
    // 5".
    EXPECT_EQ(StdErr(), "<11>Jan  5 09:05:03 PC1 ORV: x\r\n");
}

TEST_F(LogIntfTest, LongTextIsCutToTheBuffer) {
    WriteIni("Enable=1\r\nPError=1\r\n");
    m_log.OpenLog(true);
    Error(std::string(10000, 'x').c_str());
    const std::string record = StdErr();
    // The record fills the buffer except for its terminating byte, and the cut falls inside the
    // text, so CR LF still closes the line.
    EXPECT_EQ(record.size(), CLogIntf::kRecordBufferBytes - 1);
    EXPECT_EQ(record.substr(record.size() - 3), "x\r\n");
}

TEST_F(LogIntfTest, LongTextIsNotCutInsideACharacter) {
    WriteIni("Enable=1\r\nPError=1\r\n");
    m_log.OpenLog(true);
    std::string text;
    while (text.size() < 10000) text += "ä";
    const std::string prefix = kPrefix;
    Error(text.c_str());
    const std::string record = StdErr();
    ASSERT_GT(record.size(), prefix.size() + 2);
    // Drops the 24-byte header and the closing CR LF, leaving only the text.
    const std::string body = record.substr(prefix.size(), record.size() - prefix.size() - 2);
    EXPECT_EQ(body.size() % 2, 0u);
    EXPECT_EQ(body.find_first_not_of("\xC3\xA4"), std::string::npos);
}

TEST_F(LogIntfTest, DebugNeedsMaskBitSeven) {
    struct Case {
        const char* mask;
        bool written;
    };
    // Debug needs bit 7 (0x80) of Mask. Decimal 255 and hex 0xFF both set it, 383 is 0x17F whose
    // low byte 0x7F leaves it clear, and with no Mask key debug stays off.
    const Case cases[] = {{"", false}, {"Mask=255\r\n", true}, {"Mask=0xFF\r\n", true}, {"Mask=383\r\n", false}};
    for (const auto& c : cases) {
        WriteIni(std::string("Enable=1\r\nPError=1\r\nIdent=T\r\n") + c.mask);
        m_log.OpenLog(true);
        ftruncate(m_stdErrFd, 0);
        m_log.LogLine(true, true, true, CLogIntf::kSeverityDebug, "%s", "d");
        EXPECT_EQ(StdErr(), c.written ? "<15>Dec 10 09:05:03 PC1 T: d\r\n" : "") << c.mask;
        m_log.CloseLog();
    }
}

TEST_F(LogIntfTest, TagComesFromIdentThenTag) {
    struct Case {
        const char* keys;
        const char* expected;
    };
    // Ident wins over Tag; with neither set, or both empty, the record has no tag and no colon,
    // only the host and then the text.
    const Case cases[] = {
        {"", "<11>Dec 10 09:05:03 PC1 x\r\n"},
        {"Ident=\r\nTag=\r\n", "<11>Dec 10 09:05:03 PC1 x\r\n"},
        {"Tag=T\r\n", "<11>Dec 10 09:05:03 PC1 T: x\r\n"},
        {"Ident=I\r\nTag=T\r\n", "<11>Dec 10 09:05:03 PC1 I: x\r\n"},
    };
    for (const auto& c : cases) {
        WriteIni(std::string("Enable=1\r\nPError=1\r\n") + c.keys);
        m_log.OpenLog(true);
        ftruncate(m_stdErrFd, 0);
        Error("x");
        EXPECT_EQ(StdErr(), c.expected) << c.keys;
        m_log.CloseLog();
    }
}

TEST_F(LogIntfTest, OnlyEnableOneSwitchesLoggingOn) {
    // Enable must be exactly 1: a value of 2 opens no file even though UseFile is set.
    WriteIni("Enable=2\r\nUseFile=1\r\n");
    m_log.OpenLog(true);
    Error("x");
    EXPECT_FALSE(std::filesystem::exists(m_dir / "prog.log"));
    EXPECT_FALSE(m_log.IsFileOpen());
}

TEST_F(LogIntfTest, DisabledLogWithPErrorWritesOnlyTheStdErrEnd) {
    WriteIni("Enable=0\r\nPError=1\r\n");
    m_log.OpenLog(true);
    Error("x");
    // The only output is the LogEnd StdErr notice at priority 13; the error record itself is not
    // written.
    EXPECT_EQ(StdErr(), "<13>Dec 10 09:05:03 PC1 LogEnd StdErr\r\n");
}

TEST_F(LogIntfTest, MissingIniKeepsLoggingOff) {
    // With no INI file at all, nothing reaches any output.
    m_log.OpenLog(true);
    Error("x");
    EXPECT_EQ(StdErr(), "");
    EXPECT_FALSE(m_log.IsFileOpen());
}

TEST_F(LogIntfTest, FileGetsMarkersAndRecords) {
    WriteIni("Enable=1\r\nUseFile=1\r\nIdent=ORV\r\n");
    // Without Append, the old content is dropped when the log opens.
    std::ofstream(m_dir / "prog.log") << "old\r\n";
    m_log.OpenLog(true);
    Error("x");
    m_log.CloseLog();
    Error("after close");
    // LogStart and LogEnd are notices (priority 13) around the records; the record logged after
    // CloseLog is not written.
    EXPECT_EQ(LogFile(), "<13>Dec 10 09:05:03 PC1 ORV: --- LogStart\r\n"
                         "<11>Dec 10 09:05:03 PC1 ORV: x\r\n"
                         "<13>Dec 10 09:05:03 PC1 ORV: --- LogEnd\r\n");
}

// The file opened again while the writer still has lines of it to write:
// they go to the file before it is emptied, never after.
TEST_F(LogIntfTest, AFileOpenedAgainIsEmptiedAfterWhatWasQueuedForItBefore) {
    WriteIni("Enable=1\r\nUseFile=1\r\nIdent=ORV\r\n");
    m_log.OpenLog(true);
    // The 2000 records give the writer a backlog, so CloseFile and OpenFile come while lines for
    // the first open may still be queued.
    for (int i = 0; i < 2000; ++i) Error("before");
    m_log.CloseFile();
    ASSERT_TRUE(m_log.OpenFile());
    Error("after");
    // Neither the "before" lines nor the first LogStart remain, because they were written ahead of
    // the emptying.
    EXPECT_EQ(LogFile(), "<13>Dec 10 09:05:03 PC1 ORV: --- LogStart\r\n"
                         "<11>Dec 10 09:05:03 PC1 ORV: after\r\n");
}

TEST_F(LogIntfTest, AppendKeepsTheLogBehindThreeSeparators) {
    WriteIni("Enable=1\r\nUseFile=1\r\nAppend=1\r\nIdent=ORV\r\n");
    std::ofstream(m_dir / "prog.log") << "old\r\n";
    m_log.OpenLog(true);
    // Each separator is 77 dashes and CR LF; the old text stays first and the new LogStart follows
    // the three separators.
    const std::string separator = std::string(77, '-') + "\r\n";
    EXPECT_EQ(LogFile(), "old\r\n" + separator + separator + separator + "<13>Dec 10 09:05:03 PC1 ORV: --- LogStart\r\n");
}

// A second console empties the log only when no running program holds it:
// it starts its own log before it finds the first console and ends.
TEST_F(LogIntfTest, ASecondProgramNeverEmptiesTheLogOfARunningOne) {
    WriteIni("Enable=1\r\nUseFile=1\r\nIdent=ORV\r\n");
    std::ofstream(m_dir / "prog.log") << "last run\r\n";
    m_log.OpenLog(true);
    Error("the running console");
    {
        // A second instance on the same INI and log path, with no SetStdErrFd, standing for
        // another program.
        CLogIntf second;
        second.SetIniPath((m_dir / "prog.ini").string());
        second.SetDefaultLogPath((m_dir / "prog.log").string());
        second.SetHost("PC1");
        second.SetClock(TenDecember);
        second.OpenLog(true);
        second.LogLine(true, true, true, CLogIntf::kSeverityError, "%s", "the second console");
        second.CloseLog();
    }
    Error("still running");
    const std::string text = LogFile();
    EXPECT_EQ(text.find("last run"), std::string::npos);  // emptied by the first, alone at its start
    EXPECT_NE(text.find("the running console"), std::string::npos);
    EXPECT_NE(text.find("the second console"), std::string::npos);
    EXPECT_NE(text.find("still running"), std::string::npos);
    m_log.CloseLog();

    // Alone again: the next start empties it.
    m_log.OpenLog(true);
    // Once both instances have closed, the next OpenLog empties the file again, leaving only its
    // own LogStart.
    EXPECT_EQ(LogFile(), "<13>Dec 10 09:05:03 PC1 ORV: --- LogStart\r\n");
}

TEST_F(LogIntfTest, FilePathIsTrimmedExpandedAndItsFolderCreated) {
    setenv("ORV_LOGTEST_DIR", m_dir.c_str(), 1);
    // The leading space and tab and the trailing space are trimmed, %ORV_LOGTEST_DIR% is taken
    // from the environment, and backslashes become slashes; the folders sub and deeper do not
    // exist yet.
    WriteIni("Enable=1\r\nUseFile=1\r\nFile= \t%ORV_LOGTEST_DIR%\\sub\\deeper/a.log \r\n");
    m_log.OpenLog(true);
    // The path was expanded inside OpenLog, so the variable can be removed at once.
    unsetenv("ORV_LOGTEST_DIR");
    EXPECT_EQ(m_log.LogFilePath(), (m_dir / "sub/deeper/a.log").string());
    m_log.Flush(kWaitMs);
    EXPECT_NE(ReadFile(m_dir / "sub/deeper/a.log").find("--- LogStart"), std::string::npos);
}

TEST_F(LogIntfTest, FailedOpenKeepsTheExistingLog) {
    for (const char* append : {"0", "1"}) {
        // A path that names the existing log as a folder: the open fails
        // whatever the permissions (the tests run as root).
        WriteIni(std::string("Enable=1\r\nUseFile=1\r\nPError=1\r\nFile=") + (m_dir / "prog.log").string() +
                 "/\r\nAppend=" + append + "\r\n");
        std::ofstream(m_dir / "prog.log") << "keep me\r\n";
        // Opening fails in both Append modes, and the test expects the existing log to stay
        // untouched either way.
        m_log.OpenLog(false);
        EXPECT_FALSE(m_log.IsFileOpen()) << append;
        Error("x");  // the other outputs still work
        EXPECT_EQ(LogFile(), "keep me\r\n") << append;
        // No Ident is set, so the record ends with "PC1 x" and carries no tag.
        EXPECT_NE(StdErr().find("PC1 x\r\n"), std::string::npos);
        m_log.CloseLog();
    }
}

TEST_F(LogIntfTest, ServerGetsDatagramsAndMarkersReachEveryOpenOutput) {
    orvtest::UdpReceiver receiver;
    // ServerIP carries port 9, yet the datagrams are expected at the receiver's port given by
    // ServerPort.
    WriteIni("Enable=1\r\nUseFile=1\r\nPError=1\r\nIdent=ORV\r\nServerIP=127.0.0.1:9\r\nServerPort=" +
             std::to_string(receiver.Port()) + "\r\n");
    m_log.OpenLog(true);
    Error("x");
    m_log.CloseLog();
    // Drained after CloseLog, so the LogEnd datagram has already been sent.
    const auto datagrams = receiver.Drain();
    ASSERT_EQ(datagrams.size(), 3u);
    EXPECT_EQ(datagrams[0], "<13>Dec 10 09:05:03 PC1 ORV: --- LogStart\r\n");
    EXPECT_EQ(datagrams[1], "<11>Dec 10 09:05:03 PC1 ORV: x\r\n");
    EXPECT_EQ(datagrams[2], "<13>Dec 10 09:05:03 PC1 ORV: --- LogEnd\r\n");
    // The file and standard error each carry two LogStart lines and standard error one LogEnd
    // StdErr line, while the server gets a single LogStart.
    EXPECT_EQ(Count(LogFile(), "--- LogStart"), 2u);
    EXPECT_EQ(Count(StdErr(), "--- LogStart"), 2u);
    EXPECT_EQ(Count(StdErr(), "LogEnd StdErr"), 1u);
}

TEST_F(LogIntfTest, ServerPortDefaultsTo514) {
    struct Case {
        const char* keys;
        uint32_t address;
        int port;
    };
    const Case cases[] = {
        {"ServerIP=127.0.0.1\r\n", htonl(INADDR_LOOPBACK), 514},
        {"ServerIP=127.0.0.1\r\nServerPort=0\r\n", htonl(INADDR_LOOPBACK), 514},
        {"ServerIP=127.0.0.1\r\nServerPort=70000\r\n", htonl(INADDR_LOOPBACK), 514},
        {"ServerIP=127.0.0.1\r\nServerPort=600\r\n", htonl(INADDR_LOOPBACK), 600},
        {"ServerPort=600\r\n", 0, 0},
    };
    for (const auto& c : cases) {
        WriteIni(std::string("Enable=1\r\n") + c.keys);
        m_log.OpenLog(false);
        const sockaddr_in server = m_log.ServerAddress();
        EXPECT_EQ(server.sin_addr.s_addr, c.address) << c.keys;
        EXPECT_EQ(ntohs(server.sin_port), c.port) << c.keys;
        EXPECT_FALSE(m_log.IsNetOpen());  // without network asked for
        m_log.CloseLog();
    }
}

// The writer lock guards the configuration; a record never waits for it,
// so a thread that logs is never held up by another that configures.
TEST_F(LogIntfTest, RecordsDoNotWaitForTheWriterLock) {
    WriteIni("Enable=1\r\nPError=1\r\n");
    m_log.OpenLog(true);
    std::promise<void> held, done;
    // held tells the main thread that the lock is taken, and done keeps it taken until after the
    // first record. If LogLine waited for the lock, Error would never return, since done is only
    // set after it.
    std::thread holder([&] {
        m_log.WriterLock().Enter();
        held.set_value();
        done.get_future().wait();
        m_log.WriterLock().Leave();
    });
    held.get_future().wait();
    Error("while held");
    done.set_value();
    holder.join();
    Error("after");
    // No Ident is set, so neither record has a tag; the one logged while the lock was held comes
    // first.
    EXPECT_EQ(StdErr(), "<11>Dec 10 09:05:03 PC1 while held\r\n<11>Dec 10 09:05:03 PC1 after\r\n");
}

TEST_F(LogIntfTest, ConcurrentRecordsStayWholeLines) {
    WriteIni("Enable=1\r\nUseFile=1\r\nIdent=ORV\r\n");
    m_log.OpenLog(true);
    constexpr int kThreads = 8;
    constexpr int kRecords = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Each thread's tail is 100 copies of its own letter, so a line that mixes two records
        // fails the tail check.
        threads.emplace_back([this, t] {
            for (int i = 0; i < kRecords; ++i) {
                m_log.LogLine(true, true, true, CLogIntf::kSeverityInfo, "thread %d record %d %s", t, i,
                              std::string(100, 'a' + t).c_str());
            }
        });
    }
    for (auto& thread : threads) thread.join();
    m_log.CloseLog();
    const std::string prefix = "Dec 10 09:05:03 PC1 ORV: ";
    std::istringstream in(LogFile());
    std::string text;
    int records = 0;
    while (std::getline(in, text)) {
        // The shortest valid line is a 4-byte priority, the prefix, one text byte and the CR that
        // getline leaves when it splits on LF.
        ASSERT_GE(text.size(), 5 + prefix.size() + 1);
        ASSERT_EQ(text.back(), '\r') << text;
        text.pop_back();
        const std::string priority = text.substr(0, 4);
        ASSERT_TRUE(priority == "<13>" || priority == "<14>") << text;
        ASSERT_EQ(text.compare(4, prefix.size(), prefix), 0) << text;
        const std::string body = text.substr(4 + prefix.size());
        if (body == "--- LogStart" || body == "--- LogEnd") continue;
        int thread = -1;
        int record = -1;
        char tail[128] = {};
        // %127s stops at white space and leaves room for the terminator in tail, so the 100-letter
        // tail fits whole.
        ASSERT_EQ(std::sscanf(body.c_str(), "thread %d record %d %127s", &thread, &record, tail), 3) << text;
        ASSERT_TRUE(thread >= 0 && thread < kThreads) << text;
        EXPECT_EQ(std::string(tail), std::string(100, static_cast<char>('a' + thread))) << text;
        ++records;
    }
    EXPECT_GT(records, 0);
    // Only an upper bound is checked: records that found the writer's queue full are dropped, not
    // delayed.
    EXPECT_LE(records, kThreads * kRecords);
}

// A log file on a disk that stalls (here a pipe whose reader stops, with one
// page of buffer): logging goes on at once, what the writer's queue cannot
// hold is counted, and the count is the log's next line once the file takes
// bytes again, before what was logged after.
TEST_F(LogIntfTest, AStalledLogFileHoldsUpNobodyAndTheGapIsSaid) {
    const std::filesystem::path fifo = m_dir / "stalled.log";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The reader end is opened first and without blocking, so the log's later open of the FIFO for
    // writing does not wait for a reader.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    // One page of pipe buffer, so the FIFO stops taking bytes after 4096 of them while nobody
    // reads.
    ASSERT_GE(fcntl(reader, F_SETPIPE_SZ, 4096), 0);
    WriteIni("Enable=1\r\nUseFile=1\r\nFile=" + fifo.string() + "\r\n");
    m_log.OpenLog(false);
    ASSERT_TRUE(m_log.IsFileOpen());

    // Each record is 110 bytes: the 24-byte header, "record ", six digits, a space, 70 dots and CR
    // LF. So 2 × kQueueBytes / 100 records carry about 2.2 queues' worth, and some must be
    // dropped.
    const int records = static_cast<int>(2 * CLogWriter::kQueueBytes / 100);
    for (int i = 0; i < records; ++i) m_log.LogLine(true, true, true, CLogIntf::kSeverityInfo, "record %06d %s", i,
                                                     std::string(70, '.').c_str());
    const uint64_t dropped = m_log.RecordsDropped();
    EXPECT_GT(dropped, 0u);

    std::string text;
    std::thread drain([&] {
        fcntl(reader, F_SETFL, 0);  // from now on a read waits for bytes
        char buffer[65536];
        // read returns 0 only once the log's write end is closed after CloseLog, so the loop ends
        // after LogEnd.
        for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    });
    ASSERT_TRUE(m_log.Flush(kWaitMs));
    Error("after the stall");
    m_log.CloseLog();
    drain.join();
    close(reader);

    // The drop count is announced as a LogLimit line, ahead of the record logged after the stall.
    const std::string said = "LogLimit: " + std::to_string(dropped) + " lines were dropped";
    const size_t saidAt = text.find(said);
    ASSERT_NE(saidAt, std::string::npos) << said;
    EXPECT_LT(saidAt, text.find("after the stall"));
    EXPECT_LT(text.find("--- LogEnd"), std::string::npos);
    // What was queued is all there, in order, up to the gap.
    int kept = 0;
    // Record numbers before the LogLimit line must run 0, 1, 2 and so on without a gap; at + 7
    // skips "record " to reach the six digits.
    for (size_t at = text.find("record "); at != std::string::npos && at < saidAt; at = text.find("record ", at + 1)) {
        EXPECT_EQ(std::stoi(text.substr(at + 7, 6)), kept);
        ++kept;
    }
    // Every record was either written or counted as dropped, so none was lost without being
    // counted.
    EXPECT_EQ(static_cast<uint64_t>(kept) + dropped, static_cast<uint64_t>(records));
}

}  // namespace
