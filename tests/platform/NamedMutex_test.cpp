/*
 * Tests a named mutex whose Windows-style name becomes a socket name, with backslashes turned into
 * slashes under a prefix taken from ORV_MUTEX_PREFIX, or "orv/" when it is unset. Holding across
 * processes is checked with MutexHolder. It forks a child that creates the mutex, sends back over
 * a pipe whether it created it and the pid of any program it started, and then either waits to be
 * killed or exits. The tests then try Create from the parent while the holder lives and after it
 * ends.
 */
#include "platform/NamedMutex.h"

#include "tests/support/TemporaryRegistry.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawn so the sleeper gets the child's environment.
extern char** environ;

namespace {

using plat::NamedMutex;
using testsupport::ScopedEnvironmentVariable;
using testsupport::TemporaryRegistry;

// The holder child and the tests use this same name, so both reach the same mutex.
constexpr const char* kName = "Global\\AdminVandel_Mutex";

// A child process that takes the mutex, tells the parent the outcome over a
// pipe and then does what the test asks of it.
class MutexHolder {
public:
    // WaitForKill keeps the holder alive until End; SpawnSleeperAndExit leaves a started program
    // running after the holder exits.
    enum class Then { WaitForKill, SpawnSleeperAndExit };

    explicit MutexHolder(Then then) {
        int fds[2];
        // O_CLOEXEC keeps both pipe ends out of the program started by posix_spawn.
        EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            NamedMutex mutex;
            // Byte 0 is 1 only if this child created the mutex; the bytes after it carry the
            // sleeper's pid, or -1 when none was started.
            char report[1 + sizeof(pid_t)] = {static_cast<char>(mutex.Create(kName) == NamedMutex::Result::Created)};
            pid_t sleeper = -1;
            if (then == Then::SpawnSleeperAndExit) {
                const char* argv[] = {"/bin/sleep", "30", nullptr};
                ::posix_spawn(&sleeper, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ);
            }
            std::memcpy(report + 1, &sleeper, sizeof sleeper);
            (void)!::write(fds[1], report, sizeof report);
            // pause keeps the process, and the mutex it holds, alive until End sends SIGKILL.
            if (then == Then::WaitForKill) ::pause();
            ::_exit(0);
        }
        ::close(fds[1]);
        char report[1 + sizeof(pid_t)] = {};
        // Blocks until the child has written its report, so Created() is known when the
        // constructor returns.
        EXPECT_EQ(::read(fds[0], report, sizeof report), static_cast<ssize_t>(sizeof report));
        ::close(fds[0]);
        created_ = report[0] == 1;
        std::memcpy(&sleeper_, report + 1, sizeof sleeper_);
    }

    ~MutexHolder() {
        End();
        // The sleeper is killed separately because killing the holder does not end it.
        if (sleeper_ > 0) {
            ::kill(sleeper_, SIGKILL);
            // The sleeper is our grandchild; init reaps it.
        }
    }

    bool Created() const { return created_; }

    void End() {
        // Calling End again does nothing once pid_ is -1, which lets a test end the holder early
        // and the destructor call End once more.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    pid_t sleeper_ = -1;
    bool created_ = false;
};

TEST(NamedMutex, TheNameIsAnAbstractSocketUnderThePrefix) {
    {
        // std::nullopt unsets the variable, which gives the default "orv/" prefix.
        ScopedEnvironmentVariable prefix("ORV_MUTEX_PREFIX", std::nullopt);
        EXPECT_EQ(NamedMutex::SocketName("Global\\AdminVandelSRV_Mutex"), "orv/Global/AdminVandelSRV_Mutex");
    }
    ScopedEnvironmentVariable prefix("ORV_MUTEX_PREFIX", "test7/");
    EXPECT_EQ(NamedMutex::SocketName("Global\\AdminVandel_Mutex"), "test7/Global/AdminVandel_Mutex");
}

TEST(NamedMutex, ASecondCreateInTheSameProcessFindsItAndKeepsItHeld) {
    TemporaryRegistry isolation;
    NamedMutex first;
    ASSERT_EQ(first.Create(kName), NamedMutex::Result::Created);
    // Create on an object that already holds the mutex returns AlreadyExists but it stays held;
    // another object in the same process only gets it after the first calls Close.
    EXPECT_EQ(first.Create(kName), NamedMutex::Result::AlreadyExists);
    EXPECT_TRUE(first.IsHeld());
    NamedMutex second;
    EXPECT_EQ(second.Create(kName), NamedMutex::Result::AlreadyExists);
    EXPECT_FALSE(second.IsHeld());
    first.Close();
    EXPECT_EQ(second.Create(kName), NamedMutex::Result::Created);
}

TEST(NamedMutex, AMutexHeldByAnotherProcessExistsUntilThatProcessDies) {
    TemporaryRegistry isolation;
    MutexHolder holder(MutexHolder::Then::WaitForKill);
    ASSERT_TRUE(holder.Created());
    NamedMutex mutex;
    EXPECT_EQ(mutex.Create(kName), NamedMutex::Result::AlreadyExists);
    holder.End();  // killed, as a crash would end it
    EXPECT_EQ(mutex.Create(kName), NamedMutex::Result::Created);
}

TEST(NamedMutex, AProgramStartedByTheHolderDoesNotKeepTheMutex) {
    TemporaryRegistry isolation;
    MutexHolder holder(MutexHolder::Then::SpawnSleeperAndExit);
    ASSERT_TRUE(holder.Created());
    // The holder exits while its sleeper keeps running, and the mutex is free afterwards, so the
    // started program does not keep it.
    holder.End();
    NamedMutex mutex;
    EXPECT_EQ(mutex.Create(kName), NamedMutex::Result::Created);
}

TEST(NamedMutex, ANameTooLongForASocketFails) {
    TemporaryRegistry isolation;
    NamedMutex mutex;
    EXPECT_EQ(mutex.Create(std::string(200, 'x')), NamedMutex::Result::Failed);
    // A 200-character name fails, and LastError gives ENAMETOOLONG.
    EXPECT_EQ(mutex.LastError(), ENAMETOOLONG);
}

}  // namespace
