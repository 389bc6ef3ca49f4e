#include "base/LogWriter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

constexpr unsigned kWaitMs = 60000;  // only so that a fault cannot hang the run

// A pipe whose ends the test and the writer hold; the writer closes the end
// it is given, the test the rest.
struct Pipe {
    Pipe() {
        int fds[2];
        EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
        read = fds[0];
        write = fds[1];
    }
    ~Pipe() {
        if (read >= 0) close(read);
    }
    // Everything until the write end is closed.
    std::string ReadToEnd() const {
        std::string text;
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(read, buffer, sizeof buffer);
            if (n <= 0) return text;
            text.append(buffer, static_cast<size_t>(n));
        }
    }
    int read = -1;
    int write = -1;
};

std::string Numbered(int i) {
    std::string line = "record " + std::to_string(i) + " ";
    line.resize(99, '.');
    return line + "\n";
}

TEST(LogWriter, RecordsGoInOrderToTheOutputsOpenWhenTheyWerePosted) {
    Pipe file;
    Pipe stdErr;
    {
        CLogWriter writer;
        EXPECT_FALSE(writer.Post("nowhere\n", 8));  // no output yet
        ASSERT_TRUE(writer.SetFile(file.write));
        ASSERT_TRUE(writer.SetStdErr(stdErr.write));
        EXPECT_TRUE(writer.Post("both\n", 5));
        EXPECT_TRUE(writer.Post("file only\n", 10, CLogWriter::kOutputFile));
        EXPECT_TRUE(writer.Post("last of the file\n", 17));
        writer.SetFile(-1);  // the writer closes it after what came before
        EXPECT_TRUE(writer.Post("after the file\n", 15));
        EXPECT_EQ(writer.Outputs(), CLogWriter::kOutputStdErr);
        EXPECT_TRUE(writer.Flush(kWaitMs));
        // The file's end came with its hand-back, before the writer ended.
        EXPECT_EQ(file.ReadToEnd(), "both\nfile only\nlast of the file\n");
    }
    close(stdErr.write);  // standard error is never the writer's to close
    EXPECT_EQ(stdErr.ReadToEnd(), "both\nlast of the file\nafter the file\n");
}

// A disk or pipe that stops taking bytes holds up the writer alone: posting
// never waits, what finds the queue full is counted, and what was queued
// is written, whole and in order, once the output takes bytes again.
TEST(LogWriter, AStalledOutputNeverHoldsUpThePosterAndLosesNothingQueued) {
    Pipe file;
    ASSERT_GE(fcntl(file.write, F_SETPIPE_SZ, 4096), 0);
    std::string expected;
    int posted = 0;
    int refused = 0;
    {
        CLogWriter writer;
        ASSERT_TRUE(writer.SetFile(file.write));
        const int records = static_cast<int>(2 * CLogWriter::kQueueBytes / 100);
        for (int i = 0; i < records; ++i) {
            const std::string line = Numbered(i);
            if (writer.Post(line.data(), line.size())) {
                expected += line;
                ++posted;
            } else {
                ++refused;
            }
        }
        EXPECT_GT(refused, 0);
        EXPECT_EQ(writer.Dropped(), static_cast<uint64_t>(refused));
        EXPECT_EQ(writer.DroppedUnsaid(), static_cast<uint64_t>(refused));
        // Saying the drops takes the unsaid count down by what was said.
        std::thread reader([&] { EXPECT_EQ(file.ReadToEnd(), expected + "dropped\n"); });
        ASSERT_TRUE(writer.Flush(kWaitMs));
        writer.PostDroppedLine("dropped\n", 8, 3);
        EXPECT_EQ(writer.DroppedUnsaid(), static_cast<uint64_t>(refused - 3));
        EXPECT_TRUE(writer.Flush(kWaitMs));
        writer.SetFile(-1);
        EXPECT_TRUE(writer.Flush(kWaitMs));
        reader.join();
    }
    EXPECT_GT(posted, 0);
}

// A writer whose output never comes back does not keep its owner from
// ending: it is left to finish on its own, and still writes what it holds.
TEST(LogWriter, EndingWithAnOutputHeldUpReturnsAndTheRecordsFollowLater) {
    Pipe file;
    ASSERT_GE(fcntl(file.write, F_SETPIPE_SZ, 4096), 0);
    std::string expected;
    {
        CLogWriter writer;
        ASSERT_TRUE(writer.SetFile(file.write));
        for (int i = 0; i < 200; ++i) {  // beyond the pipe's page
            const std::string line = Numbered(i);
            ASSERT_TRUE(writer.Post(line.data(), line.size()));
            expected += line;
        }
    }
    // The writer closes the file when its last write has returned.
    EXPECT_EQ(file.ReadToEnd(), expected);
}

}  // namespace
